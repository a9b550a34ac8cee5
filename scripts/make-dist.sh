#!/usr/bin/env bash
# Packs the release into OUT-DIR (dist/ by default):
#   tornello-VERSION.zip: Tornello.mfx, GUIDE.txt, LICENSE and NOTICES.txt at
#     the top, for the host's extension folder; tornello-play/ holding the
#     author tool with everything it loads (its own copy of Tornello.mfx,
#     the stand-in MMFS2.dll, the libraries' DLLs) and COPYING, the GPL that
#     covers the tool with a preface on what it covers and why.
#   tornello-VERSION-source.zip: the tree's tracked files under
#     tornello-VERSION/, and under tornello-VERSION/build/deps/src every
#     pinned source file of every library that NOTICES.txt names.
# Both zips are the same bytes for the same files (scripts/pack-zip.sh),
# dated SOURCE_DATE_EPOCH or else the last commit. Needs the win32 build.
# usage: make-dist.sh [OUT-DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out_dir=$(realpath -m "${1:-$here/dist}")
version=$(head -n1 "$here/VERSION")
build="$here/build/win32"
source "$here/scripts/pins.sh"

die() {
  echo "make-dist: $*" >&2
  exit 1
}

cd "$here"
git rev-parse --verify -q HEAD >/dev/null || die "$here is no git work tree with a commit: the source zip holds its tracked files"
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
for f in "$build/Tornello.mfx" "$build/NOTICES.txt"; do
  [ -s "$f" ] || die "$f is missing: build the win32 preset first"
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out_dir"

# The binary zip.
bin="$stage/bin"
mkdir -p "$bin/tornello-play"
cp "$build/Tornello.mfx" "$build/NOTICES.txt" docs/GUIDE.txt LICENSE "$bin/"
while read -r name path map; do
  [ -s "$path" ] || die "$path is missing: build the win32 preset first"
  cp "$path" "$bin/tornello-play/$name"
done < <(scripts/shipped-binaries.sh "$build")
{
  sed "s/@VERSION@/$version/g" docs/tool-license-preface.txt
  cat /usr/share/common-licenses/GPL-3
} >"$bin/tornello-play/COPYING"
scripts/pack-zip.sh "$bin" "$out_dir/tornello-$version.zip"

# The source zip: the tree as built (tracked files, with any change not yet
# committed) and the pinned files of each library in NOTICES.txt.
tree="$stage/src/tornello-$version"
mkdir -p "$tree/build/deps/src"
git ls-files -z | while IFS= read -r -d '' file; do
  [ -f "$file" ] || die "$file is tracked but not in the tree"
  mkdir -p "$tree/$(dirname "$file")"
  cp "$file" "$tree/$file"
done
for package in $(sed -n 's/^Source package: //p' "$build/NOTICES.txt"); do
  files=$(pinned_files "$package" | awk '{ print $2 }')
  [ -n "$files" ] || die "NOTICES.txt names $package, which has no pin in $pins"
  for file in $files; do
    [ -f "$pinned_sources_dir/$file" ] || die "$pinned_sources_dir/$file is missing: run scripts/setup.sh"
    cp "$pinned_sources_dir/$file" "$tree/build/deps/src/"
  done
done
scripts/pack-zip.sh "$stage/src" "$out_dir/tornello-$version-source.zip"

for zip in "$out_dir/tornello-$version.zip" "$out_dir/tornello-$version-source.zip"; do
  echo "$zip: $(stat -c %s "$zip") bytes"
done
