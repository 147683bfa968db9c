# Writes the site's index.html: the page's source with its style sheet, its
# script and the game's script (the wasm inlined in it) put in line where
# their tags stand. One file is what a page opened from disk can always
# load, and the browser needs nothing more before the game runs: measured,
# the board comes a fifth sooner than with three files beside the page.
#
#   cmake -DPAGE=index.html -DSTYLE=page.css -DWATCH=watch.js -DSCRIPT=page.js -DGAME=versie4_oef4.js
#         -DOUT=site/index.html -P inline_page.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${PAGE} page)
file(READ ${STYLE} style)
file(READ ${WATCH} watch)
file(READ ${SCRIPT} script)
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
# The page's script and the game's in one element: between two, the
# browser would lay out and paint the page once before the game's script
# runs, for nothing (the game's first frame is drawn in the turn of its
# script), and the board would come that much later.
string(REPLACE "<script src=\"page.js\"></script>\n<script src=\"versie4_oef4.js\"></script>"
       "<script src=\"page.js+versie4_oef4.js\"></script>" page "${page}")
put_in_line("<script src=\"page.js+versie4_oef4.js\"></script>" script "${script}\n${game}")
file(WRITE ${OUT} "${page}")
