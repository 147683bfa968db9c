# Writes the site's page and the game's script. The page holds in line its
# style sheet, the watch over the game's start and its own script (page.js,
# with the page's font, its cell, the bytes' glyphs and the numbers it
# shares with the game ahead of it); the game's script, with its wasm, is a
# file beside the page. Measured (bench/page_measure.mjs): the page's own
# script runs while the page is read, before the game's script has come
# from disk, and the board came sooner so than with both scripts in the
# file; a script of the game's size in line held up the page's parsing.
#
#   cmake -DPAGE=index.html -DSTYLE=page.css -DWATCH=watch.js -DSCRIPT=page.js -DFONT=font.base64
#         -DBOUNDARY=page_boundary.js -DCELL=page_cell.js -DGLYPHS=page_glyphs.js -DGAME=versie4_oef4.js
#         -DWASM=versie4_oef4.wasm.base64 -DOUT=site -P site_page.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${PAGE} page)
file(READ ${STYLE} style)
file(READ ${WATCH} watch)
file(READ ${SCRIPT} script)
file(READ ${BOUNDARY} boundary)
file(READ ${CELL} cell)
file(READ ${GLYPHS} glyphs)
file(READ ${FONT} font)
file(READ ${GAME} game)
file(READ ${WASM} wasm)
string(STRIP "${wasm}" wasm)
if(NOT wasm MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "${WASM} is not base64")
endif()

# Replaces the one `tag` of the page by `text` inside `element`; a script
# that would end its element early cannot go in line.
function(put_in_line tag element text)
  string(FIND "${page}" "${tag}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${tag} to put in line")
  endif()
  string(TOLOWER "${text}" lower)
  foreach(bad "</${element}" "<!--" "<script")
    string(FIND "${lower}" "${bad}" found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "what goes in place of ${tag} holds ${bad}: it cannot go in line")
    endif()
  endforeach()
  string(REPLACE "${tag}" "<${element}>\n${text}</${element}>" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

put_in_line("<link rel=\"stylesheet\" href=\"page.css\">" style "${style}")
put_in_line("<script src=\"watch.js\"></script>" script "${watch}")
string(STRIP "${font}" font)
# The numbers the page's script shares with the game's, its cell and the
# bytes' glyphs go first.
put_in_line("<script src=\"page.js\"></script>" script "var PAGE_FONT = '${font}';\n${boundary}${cell}${glyphs}${script}")
string(FIND "${page}" "<script src=\"versie4_oef4.js\"></script>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} does not load versie4_oef4.js")
endif()
file(WRITE ${OUT}/index.html "${page}")
# The wasm goes ahead of the program as the comment of a function, which
# pre.js reads back through the function's source text; base64 holds no
# `*/`. Measured: a script with 200 kB of comment is run some 7 ms sooner
# than one with the same in a string (headless Chromium, a script from
# disk, median of 40 loads), and the board came 5 ms sooner so (124 ->
# 119 ms).
file(WRITE ${OUT}/versie4_oef4.js
  "// The program's wasm, as base64 (read by pre.js).\nfunction pageWasm() {/*${wasm}*/}\n${game}")
