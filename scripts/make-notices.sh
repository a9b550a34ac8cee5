#!/usr/bin/env bash
# Writes NOTICES.txt: for each library of scripts/third-party-notices.txt
# that a binary of the release links, its version, the pinned source files
# it was built from, the archives and objects of it that each binary
# contains (as the linker's maps name them) and its license text, taken
# from the pinned source as unpacked under build/deps/src or from the
# installed Debian package's copyright file. A library that no map names
# is left out: it is not in the release.
# usage: make-notices.sh WIN32_BUILD_DIR OUT [TABLE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$1 out=$2
table=${3:-$here/scripts/third-party-notices.txt}
source "$here/scripts/pins.sh"

die() {
  echo "make-notices: $*" >&2
  exit 1
}

trim() { sed 's/^ *//; s/ *$//' <<<"$1"; }

# What each shipped binary links, from its map.
declare -A inputs
binaries=()
while read -r name path map; do
  binaries+=("$name")
  inputs[$name]=$("$here/scripts/map-inputs.sh" "$map") || die "cannot read the map of $name"
done < <("$here/scripts/shipped-binaries.sh" "$build")

rule='=============================================================================='
tmp="$out.new"
cat >"$tmp" <<'EOF'
The binaries of this release contain code of the libraries below. Each is
listed with its version, the source files it was built from (they are in
the source zip of the release, under build/deps/src), and for each binary
that contains it the files that the linker took from it: archives (.a),
objects (.o), "objects" for the objects compiled from its source into that
binary, and import libraries (.dll.a) through which a binary calls the
library's DLL. Its license text follows, as its source gives it.
EOF

while IFS='|' read -r title compiled archives origin; do
  title=$(trim "$title"); origin=$(trim "$origin")
  read -r kind what license_files <<<"$origin"
  [ "$kind" = own ] && continue

  linked_lines=""
  for name in "${binaries[@]}"; do
    files=$(comm -12 <(tr ' ' '\n' <<<"$archives" | grep . | LC_ALL=C sort -u) <(echo "${inputs[$name]}") | tr '\n' ' ')
    if grep -qxF objects <<<"${inputs[$name]}" && [[ " $compiled " == *" $name "* ]]; then
      files="objects $files"
    fi
    files=$(trim "$files")
    [ -n "$files" ] && linked_lines+="Linked into $name: $files"$'\n'
  done
  if [ -z "$linked_lines" ]; then
    echo "make-notices: $title is linked into no binary of the release, left out"
    continue
  fi

  case $kind in
    source)
      version=$(pinned_version "$what")
      [ -n "$version" ] || die "$what has no pin in $pins"
      sources=$(pinned_files "$what" | awk '{ print $2 }' | tr '\n' ' ')
      dir=$(unpacked "$what")
      [ -d "$dir" ] || die "$dir is missing: run scripts/setup.sh"
      if grep -qE '\.(debian\.tar\.[a-z0-9]+|diff\.gz)( |$)' <<<"$sources"; then
        from="Debian source package $what $version"
      else
        from="the upstream tarball of $what, as Debian's $version has it, without Debian's changes"
      fi
      names=($license_files)
      paths=()
      for f in "${names[@]}"; do
        [[ $f == /* ]] || f="$dir/$f"
        [ -s "$f" ] || die "$f is missing or empty"
        paths+=("$f")
      done
      ;;
    package)
      version=$(dpkg-query -W -f='${Version}' "$what" 2>/dev/null) ||
        die "Debian package $what is not installed"
      from="Debian package $what $version"
      sources=""
      paths=("/usr/share/doc/$what/copyright")
      names=("${paths[@]}")
      [ -s "${paths[0]}" ] || die "${paths[0]} is missing or empty"
      ;;
    *) die "unknown license origin \"$origin\" for $title in $table" ;;
  esac
  {
    printf '\n%s\n%s\n' "$rule" "$title"
    printf 'From: %s\n' "$from"
    [ -z "$sources" ] || printf 'Source package: %s\nSource files: %s\n' "$what" "$(trim "$sources")"
    printf '%s' "$linked_lines"
    printf '%s\n' "$rule"
    for i in "${!paths[@]}"; do
      printf '\n--- %s ---\n\n' "${names[$i]}"
      cat "${paths[$i]}"
    done
  } >>"$tmp"
done < <(grep -v '^#' "$table" | grep .)

mv "$tmp" "$out"
