#!/usr/bin/env bash
# The source release: versie4_oef4-<version>.tar.gz of exactly the files
# git tracks in the commit checked out (HEAD), in one folder
# versie4_oef4-<version>/, made by `git archive`: every file with the
# commit's time, modes 644 and 755 whatever the umask, gzip without a name
# or time stamp, so that the same commit makes the same bytes anywhere.
# Changes not committed are not in it (a warning says so).
#
#   scripts/source_tarball.sh [FOLDER]     # default build/package
set -euo pipefail
cd "$(dirname "$0")/.."

folder=${1:-build/package}
version=$(sed -n 's/^project(versie4_oef4 VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
name=versie4_oef4-$version
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
  echo "warning: changes not committed are not in $name.tar.gz" >&2
fi
mkdir -p "$folder"
git -c tar.umask=022 archive --format=tar --prefix="$name/" HEAD | gzip -9n >"$folder/$name.tar.gz.new"
mv "$folder/$name.tar.gz.new" "$folder/$name.tar.gz"
echo "$folder/$name.tar.gz"
