#!/usr/bin/env bash
# Builds the game and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

packages=(cmake ninja-build g++)
ensure_packages "${packages[@]}"

cmake --workflow --preset game >/dev/null
exec ./build/game/versie4_oef4
