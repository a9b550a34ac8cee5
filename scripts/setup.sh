#!/usr/bin/env bash
# Installs every build and test dependency on a Debian 12 machine, as root.
# Safe to run again: each step checks whether its work is already done.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps_dir="$here/build/deps"
stamp_dir="$deps_dir/stamps"
mkdir -p "$stamp_dir"

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi

native_packages=(
  build-essential cmake ninja-build pkg-config git dpkg-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libogg-dev libvorbis-dev libsndfile1-dev libsoxr-dev libmpg123-dev
  # tornello-play draws its seam pictures with cairo (native build only)
  libcairo2-dev
  sox
  lame vorbis-tools
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools
  binutils-mingw-w64-i686
  wine
)

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

apt_updated=no
apt_update_once() {
  if [ "$apt_updated" = no ]; then
    $sudo apt-get update -qq
    apt_updated=yes
  fi
}

# Source entries so that libogg and libvorbis can be cross-built from
# Debian's own sources; kept in a file of their own.
src_list=/etc/apt/sources.list.d/tornello-deb-src.sources
if [ ! -f "$src_list" ]; then
  $sudo tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt_updated=no
fi

# wine needs the 32-bit runtime to load a PE32 module.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  apt_updated=no
fi

mapfile -t todo < <(missing_packages "${native_packages[@]}" wine32:i386)
if [ "${#todo[@]}" -gt 0 ]; then
  apt_update_once
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${todo[@]}"
fi

# Static i686 builds of libogg and libvorbis(file) for the win32 module.
"$here/scripts/build-win32-vorbis.sh"
# Static i686 builds of libsndfile, libsoxr and libmpg123 for the win32 test host's decoders.
"$here/scripts/build-win32-audio-libs.sh"
