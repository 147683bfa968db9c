#!/usr/bin/env bash
# The packages as a player gets them, after the package and package-windows
# workflows, scripts/debian_package.sh and the default build:
# - the Debian package (scripts/debian_package.sh) unpacked into a scratch
#   folder, its game played in a terminal to the complete board and the
#   closing screen (the pictures test, run against that game) and its
#   autopkgtests run on it, its manual page read, its menu entry and
#   metainfo validated (desktop-file-validate, appstreamcli), its icons
#   measured and drawn by two renderers, lintian's verdict;
# - the .tar.gz listed;
# - the .zip listed, unpacked, its .exe's imports, hardening and resources
#   (version, icon, manifest) read, and the .exe played under Wine to the
#   closing screen.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lintian_clean.sh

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

step "its autopkgtests (debian/tests), run on the unpacked game"
VERSIE4_GAME=$game debian/tests/options
VERSIE4_GAME=$game debian/tests/play

step "the description names the command"
dpkg-deb --field "$deb" Description | grep -qw versie4_oef4 ||
  { echo "the package's description does not name the command versie4_oef4" >&2; exit 1; }
echo "it does"

step "its manual page"
man6=$scratch/deb/usr/share/man/man6
# Under the command's name and under the package's: the same page.
for name in versie4_oef4 versie4-oef4; do
  found=$(MANPATH=$scratch/deb/usr/share/man man -w "$name")
  [[ $found == "$man6"/* && $(readlink -f "$found") == "$man6"/versie4_oef4.6.gz ]] ||
    { echo "man $name finds '$found', not the game's page" >&2; exit 1; }
done
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man6"/versie4_oef4.6.gz 2>&1 >/dev/null)
if [[ -n $warnings ]]; then
  echo "$warnings" >&2
  exit 1
fi
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man6"/versie4_oef4.6.gz 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "EXIT STATUS" FILES "SEE ALSO"; do
  grep -qx "$section" <<<"$page" || { echo "the manual page has no section $section" >&2; exit 1; }
done
for option in --help --version; do
  grep -q -- "$option" <<<"$page" || { echo "the manual page does not name $option" >&2; exit 1; }
done
echo "found by man under both names, read without warnings, every section there"

step "its menu entry, icon and metainfo"
apps=$scratch/deb/usr/share/applications
entries=("$apps"/*.desktop)
entry=$(the_one "${entries[@]}")
id=$(basename "$entry" .desktop)
said=$(desktop-file-validate "$entry" 2>&1) || { echo "$said" >&2; exit 1; }
[[ -z $said ]] || { echo "desktop-file-validate: $said" >&2; exit 1; }
echo "desktop-file-validate: no errors, warnings or hints"
# The value of a key of the menu entry, the key taken literally ([nl] and all).
field() {
  local line
  while IFS= read -r line; do
    [[ $line == "$1="* ]] && { echo "${line#"$1="}"; return; }
  done <"$entry"
}
[[ $(field Terminal) == true ]] || { echo "the menu entry does not start a terminal" >&2; exit 1; }
categories=";$(field Categories)"
[[ $categories == *";Game;"* && $categories == *";ArcadeGame;"* ]] ||
  { echo "the menu entry's categories: $(field Categories)" >&2; exit 1; }
[[ -x $scratch/deb/usr/games/$(field Exec) ]] ||
  { echo "the menu entry starts '$(field Exec)', not a program of the package" >&2; exit 1; }
for key in Name Comment GenericName[nl] Comment[nl]; do
  [[ -n $(field "$key") ]] || { echo "the menu entry has no $key" >&2; exit 1; }
done
icons=$scratch/deb/usr/share/icons/hicolor
icon=$(field Icon)
[[ -f $icons/scalable/apps/$icon.svg ]] || { echo "no scalable icon $icon.svg" >&2; exit 1; }
for size in 16 22 24 32 48 64 128 256; do
  png=$icons/${size}x$size/apps/$icon.png
  [[ $(file -b "$png") == "PNG image data, $size x $size,"* ]] ||
    { echo "icon ${size}x$size: $(file -b "$png" 2>&1)" >&2; exit 1; }
done
echo "icon $icon: SVG and PNGs of 16 to 256 pixels"
# Drawn alike by librsvg (GNOME, the PNGs above) and Qt (KDE), with Debian's
# interpreter, which sees PyQt5.
/usr/bin/python3 scripts/check_icon.py "$icons/scalable/apps/$icon.svg" 16 32 64 256
metainfo=$scratch/deb/usr/share/metainfo/$id.metainfo.xml
said=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || { echo "$said" >&2; exit 1; }
echo "$said"
if grep -q '^[IWEP]: ' <<<"$said"; then
  echo "appstreamcli has remarks" >&2
  exit 1
fi
version=$(dpkg-deb --field "$deb" Version)
for wanted in "<id>$id</id>" "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
  "<release version=\"$version\"" "<screenshot type=\"default\">" "<binary>versie4_oef4</binary>"; do
  grep -qF "$wanted" "$metainfo" || { echo "the metainfo lacks $wanted" >&2; exit 1; }
done
echo "metainfo of $id, release $version"

step "the players' README"
# What the game needs, as the game itself says it: the newest symbol
# versions it takes from the C library and libstdc++.
newest() { objdump -T "$game" | grep -o "$1[0-9.]*" | sed "s/^$1//" | sort -uV | tail -1; }
glibc=$(newest GLIBC_)
glibcxx=$(newest GLIBCXX_)
readme=$scratch/deb/usr/share/doc/versie4-oef4/README
[[ ! -e $scratch/deb/usr/share/doc/versie4-oef4/README.md ]] ||
  { echo "the developers' README is in the package" >&2; exit 1; }
for wanted in "glibc $glibc or later" "(GLIBCXX_$glibcxx) or later" "versie4_oef4 --help" \
  "66 columns" "31 rows" "E (up), F (right), C (down), S (left)" "arrow keys" "Escape" \
  "Exit status" "man versie4_oef4" "Toetsen" "pijltjestoetsen"; do
  grep -qF "$wanted" "$readme" || { echo "the README does not say: $wanted" >&2; exit 1; }
done
if grep -nE '\.(svg|png|jpe?g|gif)\b' "$readme"; then
  echo "the README names a picture the package does not carry" >&2
  exit 1
fi
echo "for players, in Dutch and English; needs glibc $glibc and libstdc++ with GLIBCXX_$glibcxx"
# Where releases are found: the README's address (the build's
# VERSIE4_RELEASES) is the one debian/watch looks in.
releases=$(awk '/^version=/ { getline; print $1; exit }' debian/watch)
grep -qF "${releases%/}" "$readme" || { echo "the README does not name $releases" >&2; exit 1; }
echo "releases: $releases, as debian/watch has it"

step "lintian"
lintian_clean "$deb"
echo "lintian -I --pedantic: no errors, warnings, notes, informational or pedantic tags"

step "$tgz"
tar -tzvf "$tgz"
listing=$(tar -tzf "$tgz")
for f in bin/versie4_oef4 share/man/man6/versie4_oef4.6.gz share/man/man6/versie4-oef4.6.gz \
  share/doc/versie4-oef4/README share/doc/versie4-oef4/LICENSE \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  "share/icons/hicolor/scalable/apps/$icon.svg" "share/icons/hicolor/48x48/apps/$icon.png"; do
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
for wanted in "mode con cols=80 lines=32" "66 columns by 31 rows" "Window size" "Launch size" \
  "versie4_oef4.exe --help"; do
  grep -qF "$wanted" "$scratch/zip/$folder/README.txt" ||
    { echo "README.txt does not say: $wanted" >&2; exit 1; }
done

step "its .exe: version, icon, manifest, hardening"
exe=$scratch/zip/$folder/versie4_oef4.exe
objdump=x86_64-w64-mingw32-objdump
headers=$($objdump -p "$exe")
dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | sort -f | tr '\n' ' ')
echo "imports from: $dlls"
for dll in $dlls; do
  [[ ${dll,,} == @(kernel32|msvcrt|advapi32|user32).dll ]] ||
    { echo "the .exe needs $dll beside it" >&2; exit 1; }
done
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
  grep -qw "$flag" <<<"$headers" || { echo "the .exe is not marked $flag" >&2; exit 1; }
done
echo "marked DYNAMIC_BASE, HIGH_ENTROPY_VA, NX_COMPAT (ASLR, DEP)"
# libssp linked in: its stack protector's and FORTIFY's messages.
for wanted in "stack smashing detected" "buffer overflow detected"; do
  grep -qaF "$wanted" "$exe" || { echo "no '$wanted' in the .exe: no libssp" >&2; exit 1; }
done
echo "stack protector and FORTIFY (libssp) linked in"
resources=$(wrestool -l "$exe")
echo "$resources"
for type in 14 16 24; do
  grep -q -- "--type=$type " <<<"$resources" || { echo "the .exe has no resource of type $type" >&2; exit 1; }
done
wrestool -x -t14 "$exe" >"$scratch/exe.ico"
sizes=$(icotool -l "$scratch/exe.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
echo "icon sizes: $sizes"
for size in 16 32 48 256; do
  [[ " $sizes" == *" $size "* ]] || { echo "the .exe's icon has no ${size}x$size picture" >&2; exit 1; }
done
strings=$(wrestool -x --raw -t16 "$exe" | iconv -f UTF-16LE -t UTF-8 -c | tr -c '[:print:]' '\n' | grep -v '^$')
echo "version information:"
for wanted in ProductName ProductVersion FileVersion FileDescription CompanyName LegalCopyright \
  OriginalFilename; do
  value=$(grep -A1 -x "$wanted" <<<"$strings" | tail -1)
  [[ -n $value && $value != "$wanted" ]] || { echo "the version information has no $wanted" >&2; exit 1; }
  printf '  %-16s %s\n' "$wanted" "$value"
done
[[ $(grep -A1 -x FileVersion <<<"$strings" | tail -1) == "$version" ]] ||
  { echo "the .exe's FileVersion is not $version" >&2; exit 1; }
manifest=$(wrestool -x --raw -t24 "$exe")
grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" ||
  { echo "the .exe's manifest does not run it asInvoker" >&2; exit 1; }
grep -q "version=\"$version.0\"" <<<"$manifest" ||
  { echo "the .exe's manifest is not of version $version" >&2; exit 1; }
echo "manifest: asInvoker, version $version.0, Windows 7 to 11"

step "its .exe, played under Wine"
# Debian's interpreter: the one that sees python3-pyte.
PYTHONPATH=tests/harness /usr/bin/python3 tests/e2e/wine_game.py --prefix "$wineprefix" "$scratch/zip/$folder/versie4_oef4.exe"

step "the README's steps to install from a fresh clone"
# The commands under "from a fresh clone:", run as written in a clone of the
# committed tree, installing into a scratch root instead of the system's.
steps=$(awk '/from a fresh clone:$/ { on = 1; next } on && /^    / { sub(/^    /, ""); print; next }
  on && NF { exit }' README.md)
[[ -n $steps ]] || { echo "README.md has no steps under 'from a fresh clone:'" >&2; exit 1; }
echo "$steps"
git clone -q . "$scratch/clone"
(cd "$scratch/clone" && export DESTDIR=$scratch/root && while IFS= read -r line; do
  eval "${line#sudo }" >"$scratch/steps.log" 2>&1 || { cat "$scratch/steps.log" >&2; exit 1; }
done <<<"$steps")
root=$scratch/root/usr/local
for f in bin/versie4_oef4 share/man/man6/versie4_oef4.6.gz share/man/man6/versie4-oef4.6.gz \
  share/doc/versie4-oef4/README share/applications/"$id".desktop share/metainfo/"$id".metainfo.xml \
  share/icons/hicolor/48x48/apps/"$icon".png; do
  [[ -e $root/$f ]] || { echo "the README's steps did not install $f" >&2; exit 1; }
done
[[ $("$root"/bin/versie4_oef4 --version) == "versie4_oef4 $version" ]] ||
  { echo "the installed game is not version $version" >&2; exit 1; }
echo "they work as written"

step "sizes"
for f in "$deb" "$tgz" "$zip"; do printf '%8d bytes  %s\n' "$(stat -c %s "$f")" "$(basename "$f")"; done
