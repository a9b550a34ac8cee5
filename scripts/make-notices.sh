#!/usr/bin/env bash
# Writes NOTICES.txt: for each library in scripts/third-party-notices.txt,
# its name and version, the files of it that Tornello.mfx links, and its
# license text, taken from the pinned source package as unpacked under
# build/deps/src or from the installed Debian package's copyright file.
# usage: make-notices.sh OUT
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
table="$here/scripts/third-party-notices.txt"
pins="$here/scripts/source-versions.txt"
src_dir="$here/build/deps/src"
out=$1

die() {
  echo "make-notices: $*" >&2
  exit 1
}

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }

rule='=============================================================================='
tmp="$out.new"
{
  echo "Tornello.mfx contains code of the libraries below, linked in statically."
  echo "Each is listed with the files of it that the linker takes, and its"
  echo "license text as its own source or Debian package gives it."
} >"$tmp"

while IFS='|' read -r title files origin; do
  title=$(trim "$title"); files=$(trim "$files"); origin=$(trim "$origin")
  read -r kind what license_files <<<"$origin"
  case $kind in
    own) continue ;;
    source)
      version=$(awk -v p="$what" '$1 == p { print $2; exit }' "$pins")
      [ -n "$version" ] || die "$what has no pin in $pins"
      dir="$src_dir/$what-$version"
      [ -d "$dir" ] || die "$dir is missing: run scripts/setup.sh"
      from="Debian source package $what $version"
      paths=()
      for f in $license_files; do
        [ -s "$dir/$f" ] || die "$dir/$f is missing or empty"
        paths+=("$dir/$f")
      done
      ;;
    package)
      version=$(dpkg-query -W -f='${Version}' "$what" 2>/dev/null) ||
        die "Debian package $what is not installed"
      from="Debian package $what $version"
      paths=("/usr/share/doc/$what/copyright")
      [ -s "${paths[0]}" ] || die "${paths[0]} is missing or empty"
      ;;
    *) die "unknown license origin \"$origin\" for $title in $table" ;;
  esac
  {
    printf '\n%s\n%s\n' "$rule" "$title"
    printf 'From: %s\n' "$from"
    printf 'Linked into Tornello.mfx: %s\n' "$files"
    printf '%s\n\n' "$rule"
    cat "${paths[@]}"
  } >>"$tmp"
done < <(grep -v '^#' "$table" | grep .)

mv "$tmp" "$out"
