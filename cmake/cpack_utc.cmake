# Read by CPack as it packs (CPACK_PROJECT_CONFIG_FILE). A zip keeps its
# members' times as DOS times, the clock of the local time zone: packed in
# UTC, the same SOURCE_DATE_EPOCH gives the same zip whatever TZ the build
# runs under.
set(ENV{TZ} UTC)
