#!/usr/bin/env bash
# Fails when Tornello.mfx links a library that NOTICES.txt does not cover:
# every archive from which the linker took a member, and every object file
# from outside our build, as the linker's map names them, must be listed on
# a "Linked into Tornello.mfx:" line of NOTICES.txt or be marked as our own
# in scripts/third-party-notices.txt; and each library's section must carry
# a license text.
# usage: check-notices.sh MAP NOTICES
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
map=$1 notices=$2

# Archives: the first column of "Archive member included ..." entries;
# objects: LOAD lines of .o files (ours are .obj).
linked=$( {
  awk '/^Archive member included/ { on = 1; next }
       /^(Discarded input sections|Memory Configuration)/ { on = 0 }
       on && /^[^ \t]/ { sub(/\(.*/, "", $1); print $1 }' "$map"
  awk '$1 == "LOAD" && $2 ~ /\.o$/ { print $2 }' "$map"
} | xargs -n1 basename | sort -u)
[ -n "$linked" ] || { echo "no archive or object found in $map"; exit 1; }

covered=$(sed -n 's/^Linked into Tornello.mfx: //p' "$notices" | tr ' ' '\n' | grep . | sort -u || true)
own=$(grep -v '^#' "$here/scripts/third-party-notices.txt" |
      awk -F'|' '$3 ~ /^ *own *$/ { print $2 }' | tr ' ' '\n' | grep . | sort -u || true)

missing=$(comm -23 <(echo "$linked") <(printf '%s\n%s\n' "$covered" "$own" | grep . | sort -u))
if [ -n "$missing" ]; then
  echo "linked into Tornello.mfx but without a notice in $(basename "$notices"):"
  echo "$missing"
  echo "add each library to scripts/third-party-notices.txt"
  exit 1
fi

# Each section: a rule, the title, From:, Linked into:, a rule, then text
# up to the next section; short sections mean a license text went missing.
short=$(awk -v rule='==============================================================================' '
  $0 == rule { if (inhead) { inhead = 0; next } if (name != "" && lines < 5) print name; inhead = 1; lines = 0; getline name; next }
  !inhead { lines++ }
  END { if (name != "" && lines < 5) print name }' "$notices")
if [ -n "$short" ]; then
  echo "sections of $(basename "$notices") without a license text:"
  echo "$short"
  exit 1
fi
echo "$(wc -l <<<"$linked") archives and objects linked, each covered"
