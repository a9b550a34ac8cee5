#!/usr/bin/env bash
# Checks that a damaged source tarball stops `make test` at the set-up, with
# a message that names the file, before anything is built from it.
#
# Works on a copy of the tree in a temporary directory, so that the real
# build/ is left alone. The copy's set-up finds libogg's pinned files
# already downloaded, with one byte of the upstream tarball changed (as a
# tampered mirror or a bad disk would leave it); they come from
# build/deps/src when the set-up has run here, otherwise apt-get source
# downloads them once. Runs as root, like the set-up, whose package step
# finds everything installed. `make test` runs it after the set-up.
set -euo pipefail

# Should the copy's set-up wrongly go on, its `make test` would come to this
# check again: it does not nest.
if [ -n "${TORNELLO_DAMAGED_SOURCE_CHECK:-}" ]; then
  echo "already inside the damaged-source check; not nesting"
  exit 0
fi
export TORNELLO_DAMAGED_SOURCE_CHECK=1

here=$(cd "$(dirname "$0")/.." && pwd)
pins="$here/scripts/source-versions.txt"
copy=$(mktemp -d "${TMPDIR:-/tmp}/tornello-damaged-source.XXXXXX")
trap 'rm -rf "$copy"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

tar -C "$here" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
src="$copy/build/deps/src"
mkdir -p "$src"

version=$(awk '$1 == "libogg" { print $2; exit }' "$pins")
mapfile -t files < <(awk '$1 == "libogg" { print $4 }' "$pins")
tarball=$(awk '$1 == "libogg" && $4 ~ /\.orig\.tar\./ { print $4 }' "$pins")
[ -n "$version" ] && [ -n "$tarball" ] || fail "$pins pins no libogg tarball"

for file in "${files[@]}"; do
  if [ -f "$here/build/deps/src/$file" ]; then cp "$here/build/deps/src/$file" "$src/"; fi
done
for file in "${files[@]}"; do
  if [ ! -f "$src/$file" ]; then
    # apt-get's status is not what counts (see cross-build-common.sh).
    (cd "$src" && apt-get source -qq --download-only "libogg=$version") || true
    break
  fi
done
for file in "${files[@]}"; do
  [ -f "$src/$file" ] || fail "could not get $file"
done

# One byte in the middle of the tarball changed to its complement: same
# size, different content.
damaged="$src/$tarball"
offset=$(($(stat -c %s "$damaged") / 2))
byte=$(od -An -tu1 -j "$offset" -N 1 "$damaged" | tr -d ' ')
printf "\\$(printf %03o $((255 - byte)))" |
  dd of="$damaged" bs=1 seek="$offset" count=1 conv=notrunc status=none
before=$(awk -v f="$tarball" '$4 == f { print $3 }' "$pins")
[ "$(sha256sum <"$damaged" | cut -d' ' -f1)" != "$before" ] || fail "the tarball did not change"

# Long enough for the set-up to fail; bounded in case it goes on to build.
status=0
timeout 300 env -u MAKEFLAGS -u MAKELEVEL make -C "$copy" --no-print-directory test \
  >"$copy/make-test.out" 2>&1 || status=$?
cat "$copy/make-test.out"
echo "(make test exited with status $status)"

[ "$status" -ne 0 ] || fail "make test passed with a damaged $tarball"
grep -q "does not match its pin in .*source-versions.txt" "$copy/make-test.out" ||
  fail "no message says that a file does not match its pin"
grep -q "error: .*/build/deps/src/$tarball does not match" "$copy/make-test.out" ||
  fail "the message does not name $tarball"
grep -q '^set-up: win32 libogg and libvorbis \.\.\. FAILED' "$copy/make-test.out" ||
  fail "the set-up step of libogg did not fail"
! grep -q '^build: ' "$copy/make-test.out" || fail "make test went on to build after the set-up failed"
[ ! -e "$copy/build/deps/win32-prefix/lib/libogg.a" ] || fail "libogg was built from the damaged tarball"
[ ! -e "$copy/build/deps/src/libogg-$version" ] || fail "the damaged tarball was unpacked"
echo "PASS: the damaged $tarball stopped make test at the set-up, named in its message"
