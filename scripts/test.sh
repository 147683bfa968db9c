#!/usr/bin/env bash
# Installs what the test suites need (Debian packages) and runs every suite.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh

# clang's libFuzzer and sanitizer runtimes come apart from clang, in the
# package of its major version: Debian 12's clang is 14.
packages=(cmake ninja-build g++ clang "libclang-rt-$(clang_major 14)-dev" libgtest-dev libgmock-dev
  libbenchmark-dev libvterm-dev pkg-config)
# The Windows build, its tests run under Wine (64-bit alone: no i386 needed).
packages+=(g++-mingw-w64-x86-64 googletest wine wine64 python3 python3-pyte)
# The packages: made (dpkg-shlibdeps, file; the icon's PNGs drawn with
# rsvg-convert), checked (lintian, man, unzip; the menu entry and the
# metainfo by their validators; the icon drawn by Qt's renderer beside
# librsvg, through PyQt5).
packages+=(dpkg-dev file librsvg2-bin lintian man-db unzip desktop-file-utils appstream
  python3-pyqt5.qtsvg)
# The Debian source package's build (debhelper, and build-essential, which
# dpkg-buildpackage asks for beside the Build-Depends; the game's
# build-time tests need the suite's packages above) and the Windows .exe's
# icon, made and read back (icoutils: icotool, wrestool).
packages+=(build-essential debhelper icoutils)
# Real terminals on a virtual X server, keys typed through it; kitty draws
# with OpenGL, here Mesa's software renderer.
packages+=(xvfb xdotool kitty xterm libgl1-mesa-dri fonts-dejavu-core)
# The other terminals a Linux player uses, two terminal multiplexers, weston
# for the Wayland one, and xwd for the windows' pictures.
packages+=(rxvt-unicode stterm alacritty xfce4-terminal mlterm zutty foot weston tmux screen
  konsole x11-apps)
# A locale of a one-byte character set, made by the locale test from the
# sources Debian keeps in its locales package (seldom on a fresh machine).
packages+=(locales)
# Unicode's own table of East Asian widths, which the glyphs drawn wide are
# checked against.
packages+=(unicode-data)
ensure_packages "${packages[@]}"
# The web page: Emscripten and the page's npm packages, and for its tests
# Debian's Chromium, Firefox ESR and WebKitGTK (its WebDriver and
# MiniBrowser, on an X server of its own).
ensure_web_tools chromium firefox-esr webkit2gtk-driver xvfb

cmake --workflow --preset default
# A few minutes of random play against the game's rules and memory, once.
ctest --preset soak
# The same toolkit and game tests built for Windows, run under Wine; with
# them, random console calls compared with the native build's (the default
# build above makes that program).
cmake --workflow --preset windows
# The packages' time stamps from here on: as set, else the last commit's;
# the same for the packages made again at the end, which must come out
# byte for byte alike.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
# The source tarball; the Debian package from debian/, built from it with
# no network and held to lintian -I --pedantic, without its build-time
# tests (DEB_BUILD_OPTIONS=nocheck): they are the default workflow's suite
# above, less the real terminals and the soak, minutes more here. The
# .tar.gz and the Windows .zip; all checked as a player uses them.
scripts/source_tarball.sh
DEB_BUILD_OPTIONS=nocheck scripts/debian_package.sh
cmake --workflow --preset package
cmake --workflow --preset package-windows
scripts/check_packages.sh
cmake --workflow --preset sanitize
# The game as a web page, its site zipped, its tests in a real browser.
cmake --workflow --preset web
# Every package made again at another path, under another TZ and umask,
# and compared byte for byte with those above.
scripts/reproducible.sh
# Every warning an error, so that none slips in unseen.
cmake --workflow --preset werror
# Bounded runs of every fuzz target.
cmake --workflow --preset fuzz
# The benchmarks are built, so that they keep compiling; running them is
# a separate step (see the README).
cmake --workflow --preset bench
