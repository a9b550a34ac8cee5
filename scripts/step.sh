#!/usr/bin/env bash
# Runs one step of the set-up or the build with all its output in a log
# file, so that the terminal shows one line per step: what runs and how it
# ended. When the step fails, the lines that say why (from the log) and the
# log's path follow, and the step's status is passed on.
# Usage: step.sh LABEL LOG COMMAND [ARGUMENT...]
set -uo pipefail

label=$1
log=$2
shift 2
mkdir -p "$(dirname "$log")" || exit 1

printf '%s ... ' "$label"
start=$SECONDS
"$@" >"$log" 2>&1 </dev/null
status=$?
if [ "$status" -eq 0 ]; then
  echo "done ($((SECONDS - start)) s)"
  exit 0
fi

echo "FAILED (status $status)"
# ninja marks the first command that failed with "FAILED:" and the
# compiler's first error follows it; anything else ends with its reason.
first=$(grep -n -m 1 '^FAILED: ' "$log" | cut -d: -f1)
if [ -n "$first" ]; then
  sed -n "${first},$((first + 59))p" "$log"
else
  tail -n 25 "$log"
fi
echo "The whole output of \"$label\" is in $log"
exit "$status"
