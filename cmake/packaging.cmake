# Install rules and packages.
#
# `cmake --install` puts the game in the binary folder, the manual page in
# section 6 and the README and licence in the doc folder. CPack makes from
# the same rules a .tar.gz on Linux, and a .zip with the .exe and a short
# text on how to start it from the Windows build; debian/ makes the Debian
# package from them too.

# The doc folder carries the Debian package's name, which takes no
# underscore: the same folder for every way of installing. Our default only
# where none was given: one given on the command line without a type
# (-DCMAKE_INSTALL_DOCDIR=share/doc/x) is left to GNUInstallDirs, which
# keeps it relative to the prefix, where a cache entry set here would make
# it absolute against the current folder.
set(VERSIE4_PACKAGE_NAME versie4-oef4)
if(NOT DEFINED CACHE{CMAKE_INSTALL_DOCDIR})
  set(CMAKE_INSTALL_DOCDIR share/doc/${VERSIE4_PACKAGE_NAME} CACHE PATH "Documentation folder")
endif()
include(GNUInstallDirs)

# The game's addresses: its page, and where its releases are found (named
# in the players' README; debian/watch looks there too).
set(VERSIE4_HOMEPAGE https://example.org/versie4_oef4 CACHE STRING
    "The game's page; the metainfo's screenshot is board.png there")
set(VERSIE4_RELEASES ${VERSIE4_HOMEPAGE}/releases CACHE STRING
    "Where the releases are found: the source tarballs versie4_oef4-<version>.tar.gz and the packages")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the versie4_oef4 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player console game: movers collecting bonuses")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package CACHE PATH "Where the packages go")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_utc.cmake)
# Packages hold directories as 755 whatever the umask of the build.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # One folder to unpack: the .exe (statically linked), how to start it, the licence.
  set(VERSIE4_ZIP_FOLDER ${PROJECT_NAME}-${PROJECT_VERSION}-windows-x86_64)
  install(TARGETS versie4_oef4 RUNTIME DESTINATION . COMPONENT game)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt CONTENT "${licence}" @ONLY
       NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
          DESTINATION . COMPONENT game)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${VERSIE4_ZIP_FOLDER})
  include(CPack)
  return()
endif()

# A plain install and the .tar.gz: the game in the binary folder, the licence
# beside the README.
install(TARGETS versie4_oef4 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

# Both ways: the players' README and the manual page, compressed as man
# finds it; no time stamp or name in the gzip header, so that a rebuild
# makes the same bytes. The README says which C library and libstdc++ the
# game needs, as read off the game once it is linked.
find_program(VERSIE4_OBJDUMP NAMES ${CMAKE_OBJDUMP} objdump REQUIRED)
add_custom_command(OUTPUT packaging/README
                   COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:versie4_oef4>
                           -DOBJDUMP=${VERSIE4_OBJDUMP}
                           -DTEMPLATE=${PROJECT_SOURCE_DIR}/packaging/README.in
                           -DOUTPUT=${PROJECT_BINARY_DIR}/packaging/README
                           -DPROJECT_VERSION=${PROJECT_VERSION}
                           -DVERSIE4_RELEASES=${VERSIE4_RELEASES}
                           -DVERSIE4_MIN_COLS=${VERSIE4_MIN_COLS} -DVERSIE4_MIN_ROWS=${VERSIE4_MIN_ROWS}
                           -P ${PROJECT_SOURCE_DIR}/cmake/requirements.cmake
                   DEPENDS versie4_oef4 ${PROJECT_SOURCE_DIR}/packaging/README.in
                           ${PROJECT_SOURCE_DIR}/cmake/requirements.cmake VERBATIM)
add_custom_target(players_readme ALL DEPENDS packaging/README)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT docs)
find_program(VERSIE4_GZIP gzip)
set(manual ${PROJECT_SOURCE_DIR}/doc/versie4_oef4.6)
# The page names the version in its header; the project's version is the
# one that counts.
file(STRINGS ${manual} manual_header REGEX "^\\.TH ")
if(NOT manual_header MATCHES "\"${PROJECT_NAME} ${PROJECT_VERSION}\"")
  message(FATAL_ERROR "doc/versie4_oef4.6 is not the page of version ${PROJECT_VERSION}: ${manual_header}")
endif()
# It is read in the source tree as well, so it is written out, not made
# from a template: the board's smallest window it names is the console's.
file(READ ${manual} manual_text)
foreach(size "at least ${VERSIE4_MIN_COLS} columns by ${VERSIE4_MIN_ROWS} rows"
             "vergroot tot ${VERSIE4_MIN_COLS} x ${VERSIE4_MIN_ROWS}")
  string(FIND "${manual_text}" "${size}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "doc/versie4_oef4.6 does not say \"${size}\", the board's smallest window")
  endif()
endforeach()
if(VERSIE4_GZIP)
  add_custom_command(OUTPUT versie4_oef4.6.gz
                     COMMAND ${VERSIE4_GZIP} -9nc ${manual} > versie4_oef4.6.gz
                     DEPENDS ${manual} VERBATIM)
  add_custom_target(manual ALL DEPENDS versie4_oef4.6.gz)
  set(manual ${PROJECT_BINARY_DIR}/versie4_oef4.6.gz)
endif()
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT docs)
# The package's name finds the page too (`man versie4-oef4`): a link beside it.
get_filename_component(manual_name ${manual} NAME)
string(REPLACE ${PROJECT_NAME} ${VERSIE4_PACKAGE_NAME} manual_link ${manual_name})
file(CREATE_LINK ${manual_name} ${PROJECT_BINARY_DIR}/${manual_link} SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/${manual_link} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
        COMPONENT docs)

# The menu entry (component desktop): a .desktop file that starts the game in
# a terminal, its icon (the SVG, and the PNG sizes the icon theme looks for,
# drawn from that SVG by rsvg-convert), and AppStream's metainfo, whose
# screenshot is the README's picture of the board as published on the
# game's page (the target screenshot makes that PNG).
set(VERSIE4_APP_ID org.example.versie4_oef4 CACHE STRING
    "The game's id: the names of its .desktop file, icon and metainfo")
set(VERSIE4_RELEASE_DATE 2026-12-16)
set(desktop ${PROJECT_SOURCE_DIR}/packaging/desktop)
configure_file(${desktop}/game.desktop.in ${PROJECT_BINARY_DIR}/packaging/${VERSIE4_APP_ID}.desktop
               @ONLY)
configure_file(${desktop}/game.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${VERSIE4_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${VERSIE4_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${VERSIE4_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT desktop)
install(FILES ${desktop}/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VERSIE4_APP_ID}.svg COMPONENT desktop)
find_program(VERSIE4_RSVG_CONVERT rsvg-convert)
if(VERSIE4_RSVG_CONVERT)
  set(icons)
  foreach(size 16 22 24 32 48 64 128 256)
    set(folder icons/${size}x${size})
    add_custom_command(OUTPUT ${folder}/${VERSIE4_APP_ID}.png
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND ${VERSIE4_RSVG_CONVERT} --width ${size} --height ${size}
                               --output ${folder}/${VERSIE4_APP_ID}.png ${desktop}/icon.svg
                       DEPENDS ${desktop}/icon.svg VERBATIM)
    list(APPEND icons ${folder}/${VERSIE4_APP_ID}.png)
    install(FILES ${PROJECT_BINARY_DIR}/${folder}/${VERSIE4_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            COMPONENT desktop)
  endforeach()
  add_custom_target(icons ALL DEPENDS ${icons})
  add_custom_command(OUTPUT screenshot/board.png
                     COMMAND ${CMAKE_COMMAND} -E make_directory screenshot
                     COMMAND ${VERSIE4_RSVG_CONVERT} --output screenshot/board.png
                             ${PROJECT_SOURCE_DIR}/doc/board.svg
                     DEPENDS ${PROJECT_SOURCE_DIR}/doc/board.svg VERBATIM)
  add_custom_target(screenshot DEPENDS screenshot/board.png)
else()
  message(STATUS "rsvg-convert (Debian's librsvg2-bin) not found: the icon goes in as SVG alone")
endif()

# The Debian package is built from debian/ (dpkg-buildpackage, see
# scripts/debian_package.sh) with these same install rules; its version is
# the project's.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog debian_entry LIMIT_COUNT 1)
if(NOT debian_entry MATCHES "^${VERSIE4_PACKAGE_NAME} \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "debian/changelog's newest entry is not version ${PROJECT_VERSION}: ${debian_entry}")
endif()

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})

include(CPack)
