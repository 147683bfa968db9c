#!/usr/bin/env bash
# The Debian package from debian/, built as a distribution builds it: from
# the source tarball (scripts/source_tarball.sh, the committed tree)
# unpacked in a folder of its own, with no network (unshare -n), by
# `dpkg-buildpackage -us -uc -b`, its build-time tests run (none with
# DEB_BUILD_OPTIONS=nocheck); lintian -I --pedantic on what it made, every
# tag a failure. The .deb and its -dbgsym stay in that folder, the .deb is
# copied to build/package/ too.
#
#   scripts/debian_package.sh [FOLDER]    # default build/debian
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lintian_clean.sh

folder=${1:-build/debian}
rm -rf "$folder"
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
tarball=$(scripts/source_tarball.sh "$folder")
tar -xzf "$tarball" -C "$folder"
source=${tarball%.tar.gz}

profiles=()
[[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* ]] && profiles=(-Pnocheck)
# No network: a user namespace of its own where not root.
offline=(unshare -n)
[[ $(id -u) == 0 ]] || offline=(unshare -rn)
(cd "$source" && "${offline[@]}" dpkg-buildpackage -us -uc -b -jauto "${profiles[@]}")

arch=$(dpkg --print-architecture)
version=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
changes=$folder/versie4-oef4_${version}_$arch.changes
deb=$folder/versie4-oef4_${version}_$arch.deb
[[ -f $changes && -f $deb ]] || { echo "dpkg-buildpackage made no $changes and $deb" >&2; exit 1; }

echo "== lintian -I --pedantic $(basename "$changes")"
lintian_clean "$changes"
echo "no errors, warnings, notes, informational or pedantic tags"
mkdir -p build/package
cp "$deb" build/package/
echo "build/package/$(basename "$deb")"
