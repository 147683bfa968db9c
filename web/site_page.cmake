# Writes the site's page and its one script. The page holds its style sheet
# and the watch over the game's start in line; the script is the page's own
# (page.js) with the page's font ahead of it and the game's script (the wasm
# inlined in it) after it, in one file beside the page. One script, so that
# the browser does not lay out and paint the page between the page's script
# and the game's for nothing (the game's first frame is drawn in the turn of
# its script); beside the page, not in line, so that the browser reads it
# apart from the page (an inline script of this size held up the page's
# parsing, measured: bench/page_measure.mjs).
#
#   cmake -DPAGE=index.html -DSTYLE=page.css -DWATCH=watch.js -DSCRIPT=page.js -DFONT=font.base64
#         -DBOUNDARY=page_boundary.js -DCELL=page_cell.js -DGAME=versie4_oef4.js -DOUT=site
#         -P site_page.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${PAGE} page)
file(READ ${STYLE} style)
file(READ ${WATCH} watch)
file(READ ${SCRIPT} script)
file(READ ${BOUNDARY} boundary)
file(READ ${CELL} cell)
file(READ ${FONT} font)
file(READ ${GAME} game)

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
string(FIND "${page}" "<script src=\"versie4_oef4.js\"></script>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${PAGE} does not load versie4_oef4.js")
endif()
string(STRIP "${font}" font)
file(WRITE ${OUT}/index.html "${page}")
# The numbers the page's script shares with the game's, and its cell, go
# first.
file(WRITE ${OUT}/versie4_oef4.js "var PAGE_FONT = '${font}';\n${boundary}${cell}${script}\n${game}")
