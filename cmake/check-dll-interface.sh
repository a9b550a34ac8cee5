#!/usr/bin/env bash
# Checks what Tornello.mfx shows the outside: exactly the exports named in
# the .def file, and imports only from system DLLs and, by ordinal only,
# from MMFS2.dll.
# usage: check-dll-interface.sh <objdump> <dll> <def>
set -euo pipefail
objdump=$1 dll=$2 def=$3
dump=$("$objdump" -p "$dll")

exports=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on=1; next}
               on && /^$/ {exit}
               on {print $NF}' <<<"$dump" | sort)
expected=$(grep -E '^  [A-Za-z]' "$def" | awk '{print $1}' | sort)
if [ "$exports" != "$expected" ]; then
  echo "exports differ from $def:"
  diff <(echo "$expected") <(echo "$exports") || true
  exit 1
fi

# DLL names are case-insensitive.
allowed=" KERNEL32.DLL USER32.DLL WINMM.DLL MSVCRT.DLL MMFS2.DLL "
for dll_name in $(awk '/DLL Name:/ {print $3}' <<<"$dump"); do
  case "$allowed" in
    *" ${dll_name^^} "*) ;;
    *) echo "unexpected import of $dll_name"; exit 1 ;;
  esac
done

# Entries of the MMFS2.dll block: "vma  ordinal  <none>" for an ordinal-only import.
mmfs2=$(awk '/DLL Name: MMFS2.dll/ {on=1; getline; next}
             on && /^$/ {exit}
             on {print}' <<<"$dump")
total=$(grep -c . <<<"$mmfs2" || true)
by_ordinal=$(grep -cE '^\s*[0-9a-f]+\s+[0-9]+\s+<none>' <<<"$mmfs2" || true)
if [ "$total" -eq 0 ] || [ "$total" -ne "$by_ordinal" ]; then
  echo "MMFS2.dll must be imported by ordinal only:"
  echo "$mmfs2"
  exit 1
fi
echo "$(wc -l <<<"$exports") exports as in $(basename "$def"); $by_ordinal MMFS2.dll imports, all by ordinal"
