#!/usr/bin/env bash
# Checks that the module's sources depend only downward:
#   extension -> playback -> ogg -> wav -> bank -> platform -> host -> core, resources
# A file may include its own folder and any folder of a lower layer, never
# one of its own layer or above. Conditional compilation (#if, #ifdef,
# #ifndef) belongs to the two bindings to the outside, host and platform.
# Usage: check-layers.sh [SRC_DIR]   (default: the repo's src/)
set -euo pipefail

src=${1:-"$(cd "$(dirname "$0")/.." && pwd)/src"}
declare -A layer=([extension]=7 [playback]=6 [ogg]=5 [wav]=4 [bank]=3 [platform]=2 [host]=1
                  [core]=0 [resources]=0)
failures=0

while IFS= read -r file; do
  relative=${file#"$src"/}
  folder=${relative%%/*}
  own=${layer[$folder]:-}
  if [ -z "$own" ]; then
    echo "$relative: folder '$folder' has no layer"; failures=$((failures + 1)); continue
  fi
  while IFS=: read -r line target; do
    to=${target%%/*}
    [ "$to" = "$folder" ] && continue
    theirs=${layer[$to]:-}
    if [ -z "$theirs" ]; then
      echo "$relative:$line: includes $target, of no layer"; failures=$((failures + 1))
    elif [ "$theirs" -ge "$own" ]; then
      echo "$relative:$line: $folder includes $target, which is not below it"
      failures=$((failures + 1))
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
  if [ "$folder" != host ] && [ "$folder" != platform ]; then
    while IFS= read -r hit; do
      echo "$relative:${hit%%:*}: conditional compilation outside the host and platform bindings"
      failures=$((failures + 1))
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef)\b' "$file" || true)
  fi
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ "$failures" -ne 0 ]; then
  echo "check-layers: $failures include(s) or condition(s) out of place in $src"
  exit 1
fi
echo "check-layers: every include in $src points down"
