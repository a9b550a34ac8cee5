#!/usr/bin/env bash
# Checks that tornello-play's rooms depend only downward:
#   cli -> page -> loops -> seam, tags -> host -> sound
# A file of a room may include its own room's headers and those of any room
# below it, never one of its own level or above (seam and tags know nothing
# of each other), nor the tests' helpers. Every source lies in a room.
# Usage: check-tool-layers.sh [TOOLS_DIR]   (default: the repo's tools/)
set -euo pipefail

tools=${1:-"$(cd "$(dirname "$0")/.." && pwd)/tools"}
declare -A layer=([cli]=5 [page]=4 [loops]=3 [seam]=2 [tags]=2 [host]=1 [sound]=0)
failures=0

while IFS= read -r file; do
  relative=${file#"$tools"/}
  room=${relative%%/*}
  [ "$room" = tests ] && continue
  own=${layer[$room]:-}
  if [ "$relative" = "$room" ] || [ -z "$own" ]; then
    echo "$relative: lies in no room"; failures=$((failures + 1)); continue
  fi
  while IFS=: read -r line target; do
    to=${target#tools/}
    to=${to%%/*}
    [ "$to" = "$room" ] && continue
    theirs=${layer[$to]:-}
    if [ -z "$theirs" ]; then
      echo "$relative:$line: includes $target, of no room"; failures=$((failures + 1))
    elif [ "$theirs" -ge "$own" ]; then
      echo "$relative:$line: $room includes $target, which is not below it"
      failures=$((failures + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"tools/' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
done < <(find "$tools" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$failures" -ne 0 ]; then
  echo "check-tool-layers: $failures file(s) or include(s) out of place in $tools"
  exit 1
fi
echo "check-tool-layers: every include in $tools points down"
