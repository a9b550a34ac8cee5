#!/usr/bin/env bash
# Checks the release as an author and a reader of its source get it:
# make-dist.sh writes both zips into a scratch directory twice, the second
# time under another umask and time zone, and the two must be the same
# bytes. Unpacked, the binary zip holds exactly the files of the release,
# each identical to the build's; NOTICES.txt covers every library linked
# into each binary (check-notices.sh); every DLL that a binary of the tool's
# folder imports is there or the system's (check-imports.sh); the source
# zip holds the tree's tracked files and, stored and byte for byte, every
# pinned source file of each library in NOTICES.txt. Last, every case of
# tools/tests/check-win32-tool.sh runs tornello-play.exe under wine from the
# unpacked tool folder, against the Linux tool of the native preset.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
version=$(head -n1 "$here/VERSION")
build="$here/build/win32"
linux_tool="$here/build/native/tools/tornello-play"
source "$here/scripts/pins.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

[ -x "$linux_tool" ] || fail "no Linux tool at $linux_tool: build the native preset first"

# The same tree gives the same bytes, whatever the umask and time zone.
"$here/scripts/make-dist.sh" "$scratch/dist"
(umask 077 && TZ=Pacific/Kiritimati "$here/scripts/make-dist.sh" "$scratch/again" >/dev/null)
zip="$scratch/dist/tornello-$version.zip"
source_zip="$scratch/dist/tornello-$version-source.zip"
for z in "$zip" "$source_zip"; do
  cmp "$z" "$scratch/again/$(basename "$z")" || fail "two runs of make-dist.sh gave different $(basename "$z")"
done

# The binary zip: its entries in order, without Unix extra fields.
listed=$(zipinfo -1 "$zip")
[ "$listed" = "$(LC_ALL=C sort <<<"$listed")" ] || fail "the entries of $(basename "$zip") are not sorted"
if zipinfo -v "$zip" | grep 'length of extra field:' | grep -vq ' 0 bytes'; then
  fail "$(basename "$zip") has entries with extra fields"
fi
declare -A from=([GUIDE.txt]="$here/docs/GUIDE.txt" [LICENSE]="$here/LICENSE"
                 [NOTICES.txt]="$build/NOTICES.txt" [Tornello.mfx]="$build/Tornello.mfx")
while read -r name path map; do from[tornello-play/$name]=$path; done < <("$here/scripts/shipped-binaries.sh" "$build")
expected=$( (printf '%s\n' "${!from[@]}"; echo tornello-play/COPYING) | LC_ALL=C sort)
if [ "$listed" != "$expected" ]; then
  echo "the zip holds:"; echo "$listed"; echo "expected:"; echo "$expected"
  fail "$(basename "$zip") does not hold the release's files"
fi
unpacked="$scratch/unpacked"
unzip -q "$zip" -d "$unpacked"
for name in "${!from[@]}"; do
  cmp "$unpacked/$name" "${from[$name]}" || fail "$name in the zip differs from ${from[$name]}"
done
copying="$unpacked/tornello-play/COPYING"
grep -qF "tornello-$version-source.zip" "$copying" || fail "COPYING does not say where the source is"
tail -n "$(wc -l </usr/share/common-licenses/GPL-3)" "$copying" | cmp - /usr/share/common-licenses/GPL-3 ||
  fail "COPYING does not end with the GPL-3 text"
grep -qF -- "-source.zip" "$unpacked/GUIDE.txt" || fail "GUIDE.txt does not say where the source is"

"$here/scripts/check-notices.sh" "$build" "$unpacked/NOTICES.txt"
"$here/scripts/check-imports.sh" "$unpacked/tornello-play"

# The source zip: the tracked files, then exactly the pinned files of the
# libraries in NOTICES.txt, each with its pinned SHA-256 and stored as is.
sources="$scratch/source"
unzip -q "$source_zip" -d "$sources"
tree="$sources/tornello-$version"
[ "$(ls "$sources")" = "tornello-$version" ] || fail "the source zip's top is not tornello-$version/ alone"
tracked=$(cd "$here" && git ls-files | LC_ALL=C sort)
held=$(cd "$tree" && find . -type f ! -path './build/deps/src/*' | sed 's|^\./||' | LC_ALL=C sort)
[ "$tracked" = "$held" ] || { diff <(echo "$tracked") <(echo "$held") || true; fail "the source zip does not hold the tracked files"; }
while IFS= read -r file; do
  cmp "$here/$file" "$tree/$file" || fail "$file in the source zip differs from the tree's"
done <<<"$tracked"
wanted=""
for package in $(sed -n 's/^Source package: //p' "$unpacked/NOTICES.txt"); do
  while read -r sum file; do
    wanted+="$file"$'\n'
    [ -f "$tree/build/deps/src/$file" ] || fail "the source zip lacks $file of $package"
    [ "$(sha256sum <"$tree/build/deps/src/$file" | cut -d' ' -f1)" = "$sum" ] ||
      fail "$file in the source zip is not the pinned file"
    cmp "$tree/build/deps/src/$file" "$here/build/deps/src/$file" || fail "$file differs from the set-up's"
    case $file in
      *.tar.*) zipinfo "$source_zip" "tornello-$version/build/deps/src/$file" | grep -q ' stor ' ||
                 fail "$file is compressed again in the source zip" ;;
    esac
  done < <(pinned_files "$package")
done
[ "$(ls "$tree/build/deps/src" | LC_ALL=C sort)" = "$(printf '%s' "$wanted" | LC_ALL=C sort)" ] ||
  fail "the source zip's build/deps/src holds other files than the pinned ones of NOTICES.txt"

# tornello-play.exe from the unpacked tool folder under wine: every case
# that tools/tests/check-win32-tool.sh has, in a wine prefix of this check's own
# with one persistent server, as the win32 tests have theirs.
export WINEPREFIX="$here/build/check-dist/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
trap '"$here/cmake/wine-server.sh" stop; rm -rf "$scratch"' EXIT
"$here/cmake/wine-server.sh" start
cases=$(sed -n 's/^  \([a-z0-9_]*\))$/\1/p' "$here/tools/tests/check-win32-tool.sh")
[ -n "$cases" ] || fail "no case found in tools/tests/check-win32-tool.sh"
for case in $cases; do
  echo "== tornello-play.exe from the zip: $case"
  "$here/tools/tests/check-win32-tool.sh" "$linux_tool" "$build" "$scratch/tool-tests" "$case" \
    "$unpacked/tornello-play" || fail "the tool's case $case"
done

echo "$(basename "$zip"): $(tr '\n' ' ' <<<"$listed")"
echo "$(basename "$source_zip"): $(wc -l <<<"$tracked") tracked files and $(printf '%s' "$wanted" | wc -l) pinned source files"
