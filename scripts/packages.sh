# Sourced by the scripts that build: ensure_packages NAME... installs those
# of the named Debian packages that are missing. Where there is no apt-get,
# or no way to become root, it says what to install and goes on; the build
# that follows names anything still missing.

ensure_packages() {
  if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
    echo "no apt-get here: install these (Debian's names; the same tools under" \
      "your system's names), then run this again if the build fails:" >&2
    echo "  $*" >&2
    return 0
  fi
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  local as_root=()
  if [[ $(id -u) != 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "not root and no sudo: install these, then run this again if the build fails:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      return 0
    fi
    as_root=(sudo)
  fi
  echo "installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# The web page's tools: Debian's Emscripten (it brings Node.js), the font the
# page is cut from and fonttools to cut it (WOFF2 through python3-brotli),
# rsvg-convert for the installed page's icons,
# npm where Node.js came without it; then the page's npm packages, at the
# versions of web/package-lock.json.
ensure_web_tools() {
  local web=(emscripten nodejs fonts-dejavu-core fonttools python3-brotli librsvg2-bin "$@")
  command -v npm >/dev/null 2>&1 || web+=(npm)
  ensure_packages "${web[@]}"
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
}

# The major version of the clang that is installed, or of the one apt-get
# would install; the default when neither can be told.
clang_major() {
  local version
  version=$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n1)
  if [[ -z $version ]] && command -v apt-cache >/dev/null 2>&1; then
    version=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9]*\)$/\1/p' | head -n1)
  fi
  echo "${version:-$1}"
}
