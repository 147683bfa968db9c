#!/usr/bin/env bash
# Installs what the test suites need (Debian packages) and runs every suite.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
  libvterm-dev pkg-config)
# The Windows build, its tests run under Wine (64-bit alone: no i386 needed).
packages+=(g++-mingw-w64-x86-64 googletest wine wine64 python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

cmake --workflow --preset default
# A few minutes of random play against the game's rules and memory, once.
ctest --preset soak
# The same toolkit and game tests built for Windows, run under Wine.
cmake --workflow --preset windows
cmake --workflow --preset sanitize
# Every warning an error, so that none slips in unseen.
cmake --workflow --preset werror
# Bounded runs of every fuzz target.
cmake --workflow --preset fuzz
# The benchmarks are built, so that they keep compiling; running them is
# a separate step (see the README).
cmake --workflow --preset bench
