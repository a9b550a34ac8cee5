#!/usr/bin/env bash
# Fails when a binary of the release links a library that NOTICES.txt does
# not cover for that binary. For every binary that ships
# (scripts/shipped-binaries.sh), each archive and object that the linker's
# map names (scripts/map-inputs.sh) must stand on a "Linked into BINARY:"
# line of NOTICES.txt, or be our own (marked "own" in
# scripts/third-party-notices.txt). The other way round, NOTICES.txt must
# name nothing that a binary does not link and no binary that does not
# ship; and each library's section must carry a license text.
# NAME=MAP arguments hold the binary NAME against another map (the tests
# feed maps with a library added).
# usage: check-notices.sh WIN32_BUILD_DIR NOTICES [NAME=MAP...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1 notices=$2
shift 2
declare -A other_map
for pair in "$@"; do other_map[${pair%%=*}]=${pair#*=}; done

table="$here/scripts/third-party-notices.txt"
own_entries=$(grep -v '^#' "$table" | awk -F'|' '$4 ~ /^ *own *$/')
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }

# "objects" stands for the objects that a binary's own build compiled.
shown() { if [ "$1" = objects ]; then echo "the objects compiled by its own build"; else echo "$1"; fi; }

# Words of one field of the own entries, one a line.
own_field() { awk -F'|' -v f="$1" '{ print $f }' <<<"$own_entries" | tr ' ' '\n' | grep . || true; }

shipped=()
while read -r name path map; do
  shipped+=("$name")
  map=${other_map[$name]:-$map}
  linked=$("$here/scripts/map-inputs.sh" "$map")
  [ -n "$linked" ] || { fail "$name: $map names no archive or object"; continue; }
  covered=$(sed -n "s/^Linked into $name: //p" "$notices" | tr ' ' '\n' | grep . | LC_ALL=C sort -u || true)
  own=$(own_field 3)
  if own_field 2 | grep -qxF "$name"; then own=$(printf '%s\nobjects' "$own"); fi
  while read -r file; do
    fail "$name links $(shown "$file"), which no notice in $(basename "$notices") covers for $name"
  done < <(comm -23 <(echo "$linked") <(printf '%s\n%s\n' "$covered" "$own" | grep . | LC_ALL=C sort -u))
  while read -r file; do
    fail "$(basename "$notices") says $name links $(shown "$file"), which its map does not name"
  done < <(comm -13 <(echo "$linked") <(echo "$covered") | grep .)
done < <("$here/scripts/shipped-binaries.sh" "$build")

while read -r name; do
  printf '%s\n' "${shipped[@]}" | grep -qxF "$name" ||
    fail "$(basename "$notices") names $name, which the release does not hold"
done < <(sed -n 's/^Linked into \([^:]*\):.*/\1/p' "$notices" | sort -u)

# Each section: a rule, the title and its lines, a rule, then text up to
# the next section; short sections mean a license text went missing.
short=$(awk -v rule='==============================================================================' '
  $0 == rule { if (inhead) { inhead = 0; next } if (name != "" && lines < 5) print name; inhead = 1; lines = 0; getline name; next }
  !inhead { lines++ }
  END { if (name != "" && lines < 5) print name }' "$notices")
[ -z "$short" ] || fail "sections of $(basename "$notices") without a license text: $short"

if [ "$failures" -gt 0 ]; then
  echo "add each library to scripts/third-party-notices.txt and build the win32 preset again"
  exit 1
fi
echo "${#shipped[@]} binaries: every archive and object that they link is covered"
