#!/usr/bin/env bash
# Every package made again, in a clone of the committed tree at another
# path, under another TZ and umask, and compared byte for byte with the
# ones the test command made first: the source tarball, the Debian package
# and its -dbgsym (scripts/debian_package.sh, in build/debian/), the Linux
# .tar.gz and the Windows .zip (the package and package-windows workflows,
# in build/package/), and the web .zip where the web workflow made one
# (built again without its browser tests, with the page's npm packages
# copied from web/node_modules).
#
# Both builds take SOURCE_DATE_EPOCH as set, else the last commit's time:
# the first must have had the same (the test command exports it first).
# The Debian package is built without its tests both times
# (DEB_BUILD_OPTIONS=nocheck): the suite runs in the default workflow.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export DEB_BUILD_OPTIONS=nocheck
tz=Pacific/Chatham
[[ ${TZ:-} != "$tz" ]] || tz=America/St_Johns
mask=0002
[[ $(umask) != 0002 ]] || mask=0027

first=(build/debian/versie4_oef4-*.tar.gz build/debian/versie4-oef4_*.deb build/debian/versie4-oef4-dbgsym_*.deb
  build/package/versie4_oef4-*-linux-*.tar.gz build/package/versie4_oef4-*-windows-*.zip)
for f in "${first[@]}"; do
  [[ -f $f ]] || { echo "not made yet: $f (run the package workflows and scripts/debian_package.sh first)" >&2; exit 1; }
done
if [[ -f $(echo build/package/versie4_oef4-*-web.zip) && -d web/node_modules ]]; then
  first+=(build/package/versie4_oef4-*-web.zip)
  web=yes
else
  echo "no web .zip made, or no web/node_modules: the web .zip is left out"
  web=
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
again=$scratch/elsewhere/a/longer/path/versie4_oef4
echo "again in $again, TZ=$tz, umask $mask, SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH (first: TZ=${TZ:-unset}, umask $(umask))"
git clone -q . "$again"
(
  umask "$mask"
  export TZ=$tz
  cd "$again"
  scripts/debian_package.sh >"$scratch/debian.log" 2>&1 || { cat "$scratch/debian.log" >&2; exit 1; }
  for preset in package package-windows; do
    cmake --workflow --preset "$preset" >"$scratch/$preset.log" 2>&1 || { cat "$scratch/$preset.log" >&2; exit 1; }
  done
  if [[ -n $web ]]; then
    cp -a "$here/web/node_modules" web/
    { cmake --preset web && cmake --build --preset web && cpack --preset web; } >"$scratch/web.log" 2>&1 ||
      { cat "$scratch/web.log" >&2; exit 1; }
  fi
)

differ=0
compare() {
  if cmp -s "$1" "$2"; then
    printf 'identical  %8d bytes  %s\n' "$(stat -c %s "$1")" "$(basename "$1")"
  else
    printf 'DIFFERENT  %s and %s\n' "$1" "$2"
    differ=1
  fi
}
for f in "${first[@]}"; do compare "$f" "$again/$f"; done
if ((differ)); then
  echo "the packages made again are not the same" >&2
  exit 1
fi
echo "every package the same, made again at another path under another TZ and umask"
