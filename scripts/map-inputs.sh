#!/usr/bin/env bash
# Prints what a binary took code from, as the GNU linker's map of it names
# it, one name a line, sorted:
#   - each archive from which a member was linked, by file name (libogg.a):
#     the members included to satisfy a reference, and any member with a
#     section in the memory map (whole archives);
#   - each object of the toolchain (a path under /usr), by file name
#     (crtbegin.o);
#   - "objects" when the binary's own build compiled objects into it.
# .def files that the linker reads, and its own "dll stuff", are no code.
# usage: map-inputs.sh MAP
set -euo pipefail
map=$1
[ -s "$map" ] || { echo "map-inputs: no linker map at $map" >&2; exit 1; }

awk '
  function archive(path) { sub(/\(.*/, "", path); n = split(path, p, "/"); print p[n] }
  /^Archive member included/ { section = "members"; next }
  /^(Discarded input sections|Memory Configuration)/ { section = ""; next }
  /^Linker script and memory map/ { section = "map"; next }
  section == "members" && /^[^ \t]/ { archive($1) }
  section == "map" && $1 == "LOAD" && NF == 2 {
    if ($2 ~ /\.(a|def)$/) next
    if ($2 ~ /^\/usr\//) { n = split($2, p, "/"); print p[n] } else print "objects"
    next
  }
  section == "map" && $NF ~ /\.a\([^)]*\)$/ { archive($NF) }
' "$map" | LC_ALL=C sort -u
