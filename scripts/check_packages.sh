#!/usr/bin/env bash
# The packages as a player gets them, after the package and package-windows
# workflows and the default build:
# - the Debian package unpacked into a scratch folder, its game played in a
#   terminal to the complete board and the closing screen (the pictures
#   test, run against that game), its manual page read, lintian's verdict;
# - the .tar.gz listed;
# - the .zip listed, unpacked, and its .exe played under Wine to the
#   closing screen.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=build/package
wineprefix=${WINEPREFIX_FOR_TESTS:-build/windows/wineprefix}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

the_one() {
  local found=("$@")
  if ((${#found[@]} != 1)) || [[ ! -f ${found[0]} ]]; then
    echo "expected one package, found: ${found[*]}" >&2
    exit 1
  fi
  echo "${found[0]}"
}
deb=$(the_one "$packages"/versie4-oef4_*_"$(dpkg --print-architecture)".deb)
tgz=$(the_one "$packages"/versie4_oef4-*-linux-*.tar.gz)
zip=$(the_one "$packages"/versie4_oef4-*-windows-*.zip)

step() { printf '\n== %s\n' "$*"; }

step "$deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
dpkg-deb -x "$deb" "$scratch/deb"
game=$scratch/deb/usr/games/versie4_oef4

step "the installed game, played in a terminal"
VERSIE4_GAME=$game build/default/tests/pictures/pictures_tests

step "its manual page"
[[ $(MANPATH=$scratch/deb/usr/share/man man -w versie4_oef4) == "$scratch"/deb/usr/share/man/man6/* ]]
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$scratch"/deb/usr/share/man/man6/versie4_oef4.6.gz 2>&1 >/dev/null)
if [[ -n $warnings ]]; then
  echo "$warnings" >&2
  exit 1
fi
echo "found by man, read without warnings"

step "lintian"
status=0
report=$(lintian --fail-on error,warning --info --pedantic "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
if ((status != 0)); then
  echo "lintian found errors or warnings" >&2
  exit 1
fi
echo "no errors, warnings, notes or pedantic remarks"

step "$tgz"
tar -tzvf "$tgz"
listing=$(tar -tzf "$tgz")
for f in bin/versie4_oef4 share/man/man6/versie4_oef4.6.gz share/doc/versie4-oef4/README.md \
  share/doc/versie4-oef4/LICENSE; do
  grep -qx "[^/]*/$f" <<<"$listing" || { echo "missing from $tgz: $f" >&2; exit 1; }
done

step "$zip"
unzip -l "$zip"
unzip -q "$zip" -d "$scratch/zip"
folder=$(basename "$zip" .zip)
for f in versie4_oef4.exe README.txt LICENSE.txt; do
  [[ -f $scratch/zip/$folder/$f ]] || { echo "missing from $zip: $folder/$f" >&2; exit 1; }
done
grep -q $'\r$' "$scratch/zip/$folder/README.txt" || { echo "README.txt without CRLF line ends" >&2; exit 1; }

step "its .exe, played under Wine"
# Debian's interpreter: the one that sees python3-pyte.
PYTHONPATH=scripts /usr/bin/python3 tests/e2e/wine_game.py --prefix "$wineprefix" "$scratch/zip/$folder/versie4_oef4.exe"

step "sizes"
for f in "$deb" "$tgz" "$zip"; do printf '%8d bytes  %s\n' "$(stat -c %s "$f")" "$(basename "$f")"; done
