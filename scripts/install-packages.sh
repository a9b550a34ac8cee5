#!/usr/bin/env bash
# Installs the Debian packages that every build and test needs, with the
# deb-src entry and the i386 architecture they rely on, as root.
# Safe to run again: each step checks whether its work is already done.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  sudo=sudo
else
  sudo=
fi

native_packages=(
  build-essential cmake ninja-build pkg-config git dpkg-dev
  googletest libgtest-dev
  libogg-dev libvorbis-dev libsndfile1-dev libsoxr-dev libmpg123-dev
  # tornello-play draws its seam pictures with cairo and writes loop tags
  # with TagLib (native build only)
  libcairo2-dev libtag1-dev
  # tornello-play's loop search: beats and onsets with aubio, spectra with
  # FFTW (native build only)
  libaubio-dev libfftw3-dev
  sox
  # make dist packs the release with zip; its check unpacks it with unzip
  zip unzip
  lame vorbis-tools
  # the test of tornello-play's page opens it in headless chromium, driven
  # through its DevTools protocol by Python's websocket client
  chromium python3 python3-websocket
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix mingw-w64-tools
  binutils-mingw-w64-i686
  wine
  # the fuzz preset (scripts/run-fuzz.sh): libFuzzer and the sanitizers'
  # runtimes, and llvm-symbolizer for their stacks and suppressions
  clang libclang-rt-14-dev llvm-14
)

missing_packages() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || echo "$p"
  done
}

# Source entries so that the win32 dependencies can be cross-built from
# Debian's own sources (scripts/cross-build-common.sh); kept in a file of
# their own.
src_list=/etc/apt/sources.list.d/tornello-deb-src.sources
lists_stale=no
if [ ! -f "$src_list" ]; then
  $sudo tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  lists_stale=yes
fi

# wine needs the 32-bit runtime to load a PE32 module.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  lists_stale=yes
fi

mapfile -t todo < <(missing_packages "${native_packages[@]}" wine32:i386)
if [ "${#todo[@]}" -gt 0 ] || [ "$lists_stale" = yes ]; then
  $sudo apt-get update
fi
if [ "${#todo[@]}" -gt 0 ]; then
  echo "installing: ${todo[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${todo[@]}"
else
  echo "every package is installed"
fi
