#!/usr/bin/env bash
# Fails when a binary in the tool's folder imports a DLL that is neither in
# that folder nor one of the Windows system DLLs below, which every Windows
# has: such a tool would not start on an author's machine. Tornello.mfx
# sits in the folder too, so its import of the host runtime MMFS2.dll is
# checked against the stand-in there.
# usage: check-imports.sh FOLDER
set -euo pipefail
folder=$1
objdump=i686-w64-mingw32-objdump

# KERNEL32, USER32, msvcrt: the C runtime and the process; WINMM: the
# module's sound timing; SHLWAPI: libmpg123's paths; GDI32 and MSIMG32:
# cairo's Windows drawing; ADVAPI32: the random guard of the stack
# protector in cairo's DLL. Compared in capitals: DLL names ignore case.
system_dlls=" KERNEL32.DLL USER32.DLL MSVCRT.DLL WINMM.DLL SHLWAPI.DLL GDI32.DLL MSIMG32.DLL ADVAPI32.DLL "
beside=" $(find "$folder" -maxdepth 1 -type f -printf '%f\n' | tr '[:lower:]' '[:upper:]' | tr '\n' ' ') "

failures=0 binaries=0
while IFS= read -r binary; do
  binaries=$((binaries + 1))
  imports=$("$objdump" -p "$binary" | awk '/DLL Name:/ { print $3 }')
  [ -n "$imports" ] || { echo "$(basename "$binary"): objdump finds no imports"; failures=$((failures + 1)); }
  for dll in $imports; do
    case "$system_dlls$beside" in
      *" ${dll^^} "*) ;;
      *) echo "$(basename "$binary") imports $dll, which is neither beside it nor a system DLL"
         failures=$((failures + 1)) ;;
    esac
  done
done < <(find "$folder" -maxdepth 1 -type f \( -iname '*.exe' -o -iname '*.dll' -o -iname '*.mfx' \) | sort)

[ "$binaries" -gt 0 ] || { echo "no binary in $folder"; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "$binaries binaries in $(basename "$folder"): every DLL they import is beside them or the system's"
