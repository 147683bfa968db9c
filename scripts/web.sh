#!/usr/bin/env bash
# Builds the game's web page and prints where its index.html is: open that
# file in a browser, or serve its folder with any static server.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

ensure_packages cmake ninja-build
ensure_web_tools

cmake --preset web >/dev/null
cmake --build --preset web --target site >/dev/null
echo "$PWD/build/web/site/index.html"
