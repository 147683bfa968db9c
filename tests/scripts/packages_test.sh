#!/usr/bin/env bash
# ensure_packages from scripts/packages.sh against stand-ins for dpkg-query,
# apt-get and sudo that log their calls: a table of machines, and for each
# what gets installed, what is said, and that the script goes on.
set -uo pipefail
helper="$(cd "$(dirname "$0")/../../scripts" && pwd)/packages.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# Makes a bin folder holding bash, grep, env, an id that answers FAKE_UID
# and the named stand-ins.
# installed: the packages dpkg-query reports as installed.
machine() {
  local bin=$scratch/bin tool
  rm -rf "$bin" "$scratch/log"
  mkdir -p "$bin"
  for tool in bash grep env; do ln -s "$(command -v $tool)" "$bin/$tool"; done
  printf '#!/bin/bash\necho "$FAKE_UID"\n' >"$bin/id"
  chmod +x "$bin/id"
  for tool in "$@"; do
    case $tool in
      dpkg-query)
        printf '#!/bin/bash\ncase " $INSTALLED " in *" ${@: -1} "*) printf "install ok installed";; *) exit 1;; esac\n' \
          >"$bin/dpkg-query" ;;
      apt-get) printf '#!/bin/bash\necho "apt-get $*" >>"%s/log"\n' "$scratch" >"$bin/apt-get" ;;
      sudo) printf '#!/bin/bash\necho "sudo" >>"%s/log"\n"$@"\n' "$scratch" >"$bin/sudo" ;;
    esac
    chmod +x "$bin/$tool" 2>/dev/null || true
  done
}

# check NAME UID INSTALLED TOOLS -- expected log, expected words in the message
check() {
  local name=$1 uid=$2 installed=$3 tools=$4 want_log=$5 want_said=$6
  machine $tools
  local said status
  said=$(PATH=$scratch/bin INSTALLED=$installed FAKE_UID=$uid \
    "$scratch/bin/bash" -c 'set -e; . "$1"; ensure_packages cmake g++; echo "went on"' \
    _ "$helper" 2>&1)
  status=$?
  local log=""
  [[ -f $scratch/log ]] && log=$(tr '\n' '|' <"$scratch/log")
  if ((status != 0)) || [[ $said != *"went on" ]]; then
    echo "FAILED $name: status $status, said: $said"; ((failures++))
  elif [[ $log != "$want_log" ]]; then
    echo "FAILED $name: calls '$log', expected '$want_log'"; ((failures++))
  elif [[ -n $want_said && $said != *"$want_said"* ]]; then
    echo "FAILED $name: said '$said', expected it to say '$want_said'"; ((failures++))
  elif [[ -z $want_said && $said != *"installing"* && $said != "went on" ]]; then
    echo "FAILED $name: said '$said', expected nothing"; ((failures++))
  fi
}

#     machine                    uid  installed    tools                   calls                                                                    says
check "no apt-get"               0    ""           ""                      ""                                                                       "cmake g++"
check "dpkg but no apt-get"      0    ""           "dpkg-query"            ""                                                                       "cmake g++"
check "everything installed"     0    "cmake g++"  "dpkg-query apt-get"    ""                                                                       ""
check "root, one missing"        0    "cmake"      "dpkg-query apt-get"    "apt-get update -qq|apt-get install -y -qq g++|"                         "installing: g++"
check "user with sudo"           1000 ""           "dpkg-query apt-get sudo" "sudo|apt-get update -qq|sudo|apt-get install -y -qq cmake g++|"       "installing: cmake g++"
check "user without sudo"        1000 "g++"        "dpkg-query apt-get"    ""                                                                       "apt-get install cmake"

exit $((failures > 0))
