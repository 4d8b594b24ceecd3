#!/usr/bin/env bash
# Debian's package checker finds nothing to report in the package built by cpack: no error and
# no warning at its default level. The package carries no overrides, so nothing is hidden.
set -u
outdir=$1
fail() { echo "FAIL: $*"; exit 1; }
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps installs it)"
debs=("$outdir"/quorvane_*.deb)
[ -f "${debs[0]}" ] || fail "no package in $outdir"
# Tags go to standard output; standard error carries only lintian's own notes (such as its
# advice not to run as root).
report=$(lintian --fail-on error,warning --no-tag-display-limit "${debs[0]}" 2>/dev/null)
status=$?
if [ -n "$report" ] || [ $status -ne 0 ]; then
    echo "$report"
    fail "lintian reports the package (exit status $status)"
fi
echo "lintian $(lintian --print-version): nothing to report on $(basename "${debs[0]}")"
