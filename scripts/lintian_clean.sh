# Sourced by the scripts that check the Debian package: lintian_clean FILE
# runs lintian on a .deb or .changes with every tag shown, the
# informational (I:) and pedantic (P:) ones too, and fails on any (an
# override that is no longer needed is an I: tag itself).
lintian_clean() {
  local report
  report=$(lintian -I --pedantic --info "$1" 2>&1) ||
    { echo "$report" >&2; echo "lintian failed" >&2; exit 1; }
  report=$(grep -v 'running with root privileges' <<<"$report" || true)
  if [[ -n $report ]]; then
    echo "$report" >&2
    echo "lintian has remarks" >&2
    exit 1
  fi
}
