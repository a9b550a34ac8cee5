#!/usr/bin/env bash
# The release's checks must fail, and name the fault, when
#   - a binary links a library without a notice: an archive member, a whole
#     archive in the memory map, an object of the toolchain, or a library
#     whose notice names other binaries only;
#   - NOTICES.txt says that a binary links a library which its map no
#     longer names;
#   - NOTICES.txt lacks a library's section: each library of the release in
#     turn, its notices made from the table without its entry;
#   - a binary of the tool's folder imports a DLL that is not there.
# The real maps, notices and folder pass first, so that each failure is
# the fault's own.
# usage: checks-catch-faults.sh WIN32_BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
notices="$build/NOTICES.txt"
table="$here/scripts/third-party-notices.txt"
check_notices="$here/scripts/check-notices.sh"
check_imports="$here/scripts/check-imports.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# expect_failure LABEL TEXT COMMAND...: the command exits 1 and prints TEXT.
expect_failure() {
  local label=$1 text=$2 output rc
  shift 2
  output=$("$@" 2>&1)
  rc=$?
  if [ "$rc" -eq 1 ] && grep -qF -- "$text" <<<"$output"; then
    echo "caught: $label"
  else
    echo "FAILED: $label: expected status 1 and \"$text\", got status $rc:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

map_of() { "$here/scripts/shipped-binaries.sh" "$build" | awk -v n="$1" '$1 == n { print $3 }'; }

"$check_notices" "$build" "$notices" >/dev/null ||
  { echo "FAILED: the release's own maps and notices do not pass"; exit 1; }

# A line added to a binary's map right after the line that starts with
# HEADER, and the file that the check must name.
while IFS='|' read -r binary header line name; do
  copy="$scratch/$binary.map"
  awk -v h="$header" -v l="$line" '{ print } index($0, h) == 1 { print l }' "$(map_of "$binary")" >"$copy"
  expect_failure "$binary linking $name" "$binary links $name, which no notice" \
    "$check_notices" "$build" "$notices" "$binary=$copy"
done <<'EOF'
tornello-play.exe|Archive member included|/opt/extra/lib/libextra.a(extra.o)|libextra.a
libsoxr.dll|Archive member included|/opt/extra/lib/libogg.a(framing.o)|libogg.a
Tornello.mfx|Linker script and memory map| .text          0x10001000       0x40 /opt/extra/lib/libwhole.a(whole.o)|libwhole.a
MMFS2.dll|Linker script and memory map|LOAD /usr/lib/gcc/i686-w64-mingw32/12-posix/crtfastmath.o|crtfastmath.o
EOF

# Tornello.mfx's map without libogg: its notice no longer holds.
grep -v 'libogg\.a(' "$(map_of Tornello.mfx)" >"$scratch/no-ogg.map"
expect_failure "a notice of a library no longer linked" "says Tornello.mfx links libogg.a, which its map does not name" \
  "$check_notices" "$build" "$notices" "Tornello.mfx=$scratch/no-ogg.map"

# Each library of the release without its entry in the table.
while IFS= read -r entry; do
  title=$(cut -d'|' -f1 <<<"$entry" | sed 's/ *$//')
  grep -qxF "$title" "$notices" || continue
  first=$(awk -v t="$title" '$0 == t { on = 1 } on && /^Linked into / { print; exit }' "$notices")
  binary=$(sed 's/^Linked into \([^:]*\): .*/\1/' <<<"$first")
  file=$(awk '{ print $4 }' <<<"$first")
  [ "$file" = objects ] && file="the objects compiled"
  grep -vxF "$entry" "$table" >"$scratch/table.txt"
  "$here/scripts/make-notices.sh" "$build" "$scratch/NOTICES.txt" "$scratch/table.txt" >/dev/null
  expect_failure "no entry for $title" "$binary links $file" \
    "$check_notices" "$build" "$scratch/NOTICES.txt"
done < <(grep -v '^#' "$table" | grep . | awk -F'|' '$4 !~ /^ *own *$/')

# The tool's folder without a DLL that a binary imports.
folder="$scratch/tornello-play"
mkdir "$folder"
while read -r name path map; do cp "$path" "$folder/$name"; done < <("$here/scripts/shipped-binaries.sh" "$build")
"$check_imports" "$folder" >/dev/null || { echo "FAILED: the release's own folder does not pass"; exit 1; }
for pair in tornello-play.exe:libsoxr.dll Tornello.mfx:MMFS2.dll; do
  importer=${pair%%:*} dll=${pair#*:}
  mv "$folder/$dll" "$scratch/"
  expect_failure "$dll missing" "$importer imports $dll, which is neither" "$check_imports" "$folder"
  mv "$scratch/$dll" "$folder/"
done

[ "$failures" -eq 0 ] || exit 1
echo "every fault was caught"
