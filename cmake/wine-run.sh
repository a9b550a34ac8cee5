#!/bin/sh
# Runs a Windows program under wine for ctest. Wine may start helper
# processes (services, devices) that outlive the program and would keep
# ctest's output pipe open; the program's output goes through a file
# instead, which is printed once the program has ended.
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
wine "$@" >"$log" 2>&1 </dev/null
rc=$?
cat "$log"
exit $rc
