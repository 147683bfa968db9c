# The Windows .exe's resources (included by the top CMakeLists.txt for a
# Windows build): the version information from the project's one version,
# the game's icon and an application manifest, compiled by the RC compiler
# (MinGW-w64's windres) into the game.
#
# The .ico is drawn from the menu entry's SVG by Debian's tools: rsvg-convert
# (librsvg2-bin) at the sizes Explorer shows, joined by icotool (icoutils),
# the 256-pixel one kept as PNG. Without them the .exe goes without an icon.
enable_language(RC)

set(VERSIE4_VENDOR "the versie4_oef4 developers")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE VERSIE4_COPYRIGHT REGEX "^Copyright ")
set(resources ${PROJECT_BINARY_DIR}/packaging/windows)
set(VERSIE4_MANIFEST ${resources}/versie4_oef4.exe.manifest)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/versie4_oef4.exe.manifest.in ${VERSIE4_MANIFEST}
               @ONLY)

find_program(VERSIE4_RSVG_CONVERT rsvg-convert)
find_program(VERSIE4_ICOTOOL icotool)
set(icon_svg ${PROJECT_SOURCE_DIR}/packaging/desktop/icon.svg)
set(VERSIE4_ICO ${resources}/versie4_oef4.ico)
set(rc_in ${PROJECT_SOURCE_DIR}/packaging/windows/versie4_oef4.rc.in)
if(VERSIE4_RSVG_CONVERT AND VERSIE4_ICOTOOL)
  set(pngs)
  set(icotool_args)
  foreach(size 16 20 24 32 40 48 64 256)
    set(png ${resources}/icon-${size}.png)
    add_custom_command(OUTPUT ${png}
                       COMMAND ${VERSIE4_RSVG_CONVERT} --width ${size} --height ${size} --output ${png}
                               ${icon_svg}
                       DEPENDS ${icon_svg} VERBATIM)
    list(APPEND pngs ${png})
    # The 256-pixel picture stays PNG inside the .ico, as Windows takes it.
    if(size EQUAL 256)
      list(APPEND icotool_args --raw=${png})
    else()
      list(APPEND icotool_args ${png})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${VERSIE4_ICO}
                     COMMAND ${VERSIE4_ICOTOOL} --create --output=${VERSIE4_ICO} ${icotool_args}
                     DEPENDS ${pngs} VERBATIM)
else()
  message(STATUS "rsvg-convert (librsvg2-bin) or icotool (icoutils) not found: the .exe goes without an icon")
  file(READ ${rc_in} rc_text)
  string(REGEX REPLACE "\n1 ICON [^\n]*" "" rc_text "${rc_text}")
  set(rc_in ${resources}/versie4_oef4.rc.noicon.in)
  file(WRITE ${rc_in} "${rc_text}")
  set(VERSIE4_ICO)
endif()
configure_file(${rc_in} ${resources}/versie4_oef4.rc @ONLY)
target_sources(versie4_oef4 PRIVATE ${resources}/versie4_oef4.rc)
# The resource compiler reads the icon and the manifest by name: rebuild
# the resources when either changes.
set_source_files_properties(${resources}/versie4_oef4.rc PROPERTIES
                            OBJECT_DEPENDS "${VERSIE4_ICO};${VERSIE4_MANIFEST}")
