# Shared steps of the static builds from Debian's source packages: fetching
# a source package at its pinned version, checking every file of it against
# scripts/source-versions.txt, unpacking it and building it with CMake into
# a prefix; and the stamps that say what a prefix was built from. Sourced by
# the build-win32-*.sh scripts (i686 cross-builds) and by
# build-fuzz-vorbis.sh (native builds instrumented for libFuzzer).
#
# Every failure goes through `die`, explicitly: these functions are not to
# rely on `set -e`, which bash switches off inside command substitutions and
# conditions, where an unchecked failure would go on to build whatever was
# downloaded.

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps_dir="$here/build/deps"
src_dir="$deps_dir/src"
stamp_dir="$deps_dir/stamps"
source "$here/scripts/pins.sh"
mkdir -p "$src_dir" "$stamp_dir"

# What build_one builds: static i686 MinGW libraries into the win32 prefix.
# A script that builds for another target sets these after sourcing this
# file; build_name keeps each target's build directory apart.
build_name=win32
prefix="$deps_dir/win32-prefix"
target_args=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release)

die() {
  echo "error: $*" >&2
  exit 1
}

# Dies unless each pinned file of the package is in $src_dir with its
# pinned SHA-256.
verify_source() {
  local name=$1 sum file actual
  while read -r sum file; do
    [ -f "$src_dir/$file" ] ||
      die "$src_dir/$file was not downloaded: apt-get source did not find $name $(pinned_version "$name") (see above); if Debian no longer offers it, pin one it does in $pins"
    actual=$(sha256sum "$src_dir/$file") || die "cannot read $src_dir/$file"
    actual=${actual%% *}
    [ "$actual" = "$sum" ] ||
      die "$src_dir/$file does not match its pin in $pins: its SHA-256 is $actual, the pin says $sum. The download is damaged or is not the pinned release; nothing was built from it. Delete the file to download it again."
  done < <(pinned_files "$name")
}

# Dies unless every file that the (verified) .dsc lists is pinned with the
# same sum, so that dpkg-source unpacks nothing that was not checked. The
# upstream signature is not unpacked and need not be pinned.
verify_dsc_covered() {
  local name=$1 dsc=$2 sum file pinned
  pinned=$(pinned_files "$name")
  while read -r sum file; do
    case $file in *.asc) continue ;; esac
    grep -qxF "$sum $file" <<<"$pinned" ||
      die "$dsc lists $file, which has no pin in $pins with the sum $sum"
  done < <(dsc_checksums "$dsc")
}

# "sha256 file" for each file that the Checksums-Sha256 field of a .dsc
# lists.
dsc_checksums() {
  awk '/^Checksums-Sha256:/ { f = 1; next } /^[^ ]/ { f = 0 } f { print $1, $3 }' "$1"
}

# Whether any pinned file of a package is not in $src_dir yet.
some_file_missing() {
  local sum file
  while read -r sum file; do
    [ -f "$src_dir/$file" ] || return 0
  done < <(pinned_files "$1")
  return 1
}

# Downloads the pinned files of a package that are not in $src_dir yet,
# then dies unless every one is there with its pinned SHA-256. apt-get
# source fails when the mirror lacks a file that the .dsc lists (mpg123's
# upstream signature, the Debian changes of an upstream-only package),
# after it has fetched everything else; so its status is not what counts:
# files still missing mean stale package lists, and verify_source decides
# whether what came is right.
download_source() {
  local name=$1 version
  version=$(pinned_version "$name")
  if some_file_missing "$name"; then
    echo "downloading $name $version"
    (cd "$src_dir" && apt-get source --download-only "$name=$version") || true
  fi
  if some_file_missing "$name"; then
    apt-get update || die "apt-get update failed"
    (cd "$src_dir" && apt-get source --download-only "$name=$version") || true
  fi
  verify_source "$name"
}

# Downloads (when a file is missing), verifies and unpacks the pinned
# version of a source package into $(unpacked NAME), Debian's patches
# applied. Files already present are checked, never replaced: a damaged one
# stops the set-up until it is deleted.
fetch_source() {
  local name=$1 version dsc
  version=$(pinned_version "$name")
  [ -n "$version" ] || die "$name has no pin in $pins"
  dsc=$(pinned_files "$name" | awk '$2 ~ /\.dsc$/ { print $2 }')
  [ -n "$dsc" ] || die "$name has no .dsc pinned in $pins"
  dsc="$src_dir/$dsc"

  download_source "$name"
  verify_dsc_covered "$name" "$dsc"

  local dir
  dir=$(unpacked "$name")
  rm -rf "$dir"
  # Every file was checked against its pin above, so dpkg-source's own
  # checks (a maintainer key we do not have, the upstream signature that
  # may be missing) are not needed.
  dpkg-source --no-check -x "$dsc" "$dir" || die "dpkg-source could not unpack $dsc"
}

# The same as fetch_source for a package whose Debian changes the mirror no
# longer carries: only its .dsc and its upstream tarball are pinned, the
# tarball must be the one the .dsc names (same SHA-256), and it is unpacked
# as it is, without Debian's patches.
fetch_upstream_source() {
  local name=$1 version dsc orig sum
  version=$(pinned_version "$name")
  [ -n "$version" ] || die "$name has no pin in $pins"
  dsc=$(pinned_files "$name" | awk '$2 ~ /\.dsc$/ { print $2 }')
  orig=$(pinned_files "$name" | awk '$2 ~ /\.orig\.tar\./ { print $2 }')
  [ -n "$dsc" ] && [ -n "$orig" ] || die "$name needs a .dsc and an .orig tarball pinned in $pins"
  download_source "$name"
  sum=$(pinned_files "$name" | awk -v f="$orig" '$2 == f { print $1 }')
  dsc_checksums "$src_dir/$dsc" | grep -qxF "$sum $orig" ||
    die "$src_dir/$dsc does not name $orig with the pinned SHA-256"

  local dir
  dir=$(unpacked "$name")
  rm -rf "$dir"
  mkdir -p "$dir" || die "cannot make $dir"
  tar -xf "$src_dir/$orig" -C "$dir" --strip-components=1 || die "cannot unpack $src_dir/$orig"
}

# Configures, builds and installs one CMake project into $prefix, for the
# target that $target_args give.
# -Wno-dev: the dependencies' own CMake style is not ours to fix.
build_one() {
  local src=$1; shift
  local bld="$src/_build-$build_name"
  echo "building $src for $build_name"
  mkdir -p "$prefix" || die "cannot make $prefix"
  cmake -Wno-dev -S "$src" -B "$bld" -G Ninja \
    "${target_args[@]}" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING:BOOL=OFF \
    "$@" || die "configuring $src failed"
  cmake --build "$bld" || die "building $src failed"
  cmake --install "$bld" || die "installing $src failed"
}

# A stamp holds the pin lines of the packages that a build script built
# and the SHA-256 of the script itself and of any other recipe it adds to
# recipe_files: it is current only while neither the pins nor the way they
# are built has changed.
recipe_files=("$0")
stamp_text() {
  local name
  for name in "$@"; do
    awk -v p="$name" '$1 == p { print $1, $2, $3, $4 }' "$pins"
  done
  sha256sum "${recipe_files[@]}" | awk '{ print "recipe", $1 }'
}

stamp_is_current() { # stamp package...
  local stamp=$1; shift
  [ -f "$stamp" ] && [ "$(stamp_text "$@")" = "$(cat "$stamp")" ]
}

write_stamp() { # stamp package...
  local stamp=$1; shift
  stamp_text "$@" >"$stamp.new" && mv "$stamp.new" "$stamp" || die "cannot write $stamp"
}

# Builds libogg, then libvorbis and libvorbisfile against it, into $prefix
# for the current target, unless the stamp named $1 says that they were
# built from the pinned sources already; $2 names the build in messages.
build_ogg_vorbis() {
  local stamp="$stamp_dir/$1" label=$2
  local packages=(libogg libvorbis)
  if stamp_is_current "$stamp" "${packages[@]}"; then
    echo "$label libogg/libvorbis are up to date in $prefix"
    return 0
  fi
  fetch_source libogg
  fetch_source libvorbis
  build_one "$(unpacked libogg)" -DINSTALL_DOCS=OFF
  build_one "$(unpacked libvorbis)" -DINSTALL_DOCS=OFF -DOGG_INCLUDE_DIR="$prefix/include" \
    -DOGG_LIBRARY="$prefix/lib/libogg.a"
  write_stamp "$stamp" "${packages[@]}"
  echo "$label libogg/libvorbis ready in $prefix"
}
