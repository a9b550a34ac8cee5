# Reads scripts/source-versions.txt: the version and the files that each
# source package is pinned to, and where the set-up unpacks it. Sourced by
# cross-build-common.sh and by the scripts that make and check the release.

pins="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/source-versions.txt"
pinned_sources_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/deps/src"

# The pinned version of a package, or nothing.
pinned_version() {
  awk -v p="$1" '$1 == p { print $2; exit }' "$pins"
}

# "sha256 file" for each pinned file of a package.
pinned_files() {
  awk -v p="$1" '$1 == p { print $3, $4 }' "$pins"
}

# Where a package is unpacked: a directory per version, so that a new pin
# never builds from the old sources.
# The epoch (zlib's "1:") is left out, as Debian leaves it out of its file
# names: a colon in a path confuses make.
unpacked() {
  local version
  version=$(pinned_version "$1")
  echo "$pinned_sources_dir/$1-${version#*:}"
}
