# Writes the site's service worker from its source: the files it keeps,
# and as its version a digest of them, so that every change to the site is
# a new worker.
#
#   cmake -DSOURCE=sw.js -DFOLDER=site -DFILES="index.html;..." -P service_worker.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${SOURCE} worker)
set(digests "")
set(quoted "")
foreach(name ${FILES})
  file(SHA256 ${FOLDER}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)
list(JOIN quoted ", " quoted)
# The folder itself is the page: the address a visitor comes in by.
string(REPLACE "@FILES@" "'./', ${quoted}" worker "${worker}")
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
file(WRITE ${FOLDER}/sw.js "${worker}")
