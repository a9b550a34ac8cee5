#!/usr/bin/env bash
# Checks that a built piece says the version of the VERSION file:
#   check-version.sh dll Tornello.mfx VERSION  - the DLL's version resource:
#     FILEVERSION and PRODUCTVERSION, and the FileVersion and ProductVersion
#     strings
#   check-version.sh tool tornello-play VERSION - tornello-play --version
set -euo pipefail
kind=$1 file=$2
version=$(head -n1 "$3")
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "VERSION holds \"$version\""; exit 1; }
major=${BASH_REMATCH[1]} minor=${BASH_REMATCH[2]} patch=${BASH_REMATCH[3]}

case $kind in
  tool)
    said=$("$file" --version)
    [ "$said" = "tornello-play $version" ] || { echo "tornello-play --version says \"$said\", VERSION $version"; exit 1; }
    ;;
  dll)
    # The resource's fixed-size record follows its signature 0xFEEF04BD and
    # the structure's version: file version then product version, each as
    # two 32-bit numbers (major << 16 | minor, patch << 16 | build), which
    # read as 16-bit halves give minor major build patch.
    offset=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$file" | head -n1 | cut -d: -f1)
    [ -n "$offset" ] || { echo "no version resource in $file"; exit 1; }
    # shellcheck disable=SC2207
    halves=($(od -An -tu2 -v -j $((offset + 8)) -N 16 "$file"))
    for which in 0 4; do
      got="${halves[which + 1]}.${halves[which]}.${halves[which + 3]}.${halves[which + 2]}"
      [ "$got" = "$major.$minor.$patch.0" ] ||
        { echo "the version resource's fixed version is $got, VERSION $version"; exit 1; }
    done
    # The strings are UTF-16: each key is followed by its value.
    texts=$(strings -el "$file")
    for key in FileVersion ProductVersion; do
      value=$(grep -A1 -x "$key" <<<"$texts" | sed -n 2p)
      [ "$value" = "$version" ] || { echo "the version resource's $key is \"$value\", VERSION $version"; exit 1; }
    done
    ;;
  *) echo "usage: check-version.sh dll|tool FILE VERSION"; exit 2 ;;
esac
echo "$kind $(basename "$file") says $version"
