#!/usr/bin/env bash
# Builds libogg, libvorbis and libvorbisfile as static native libraries
# with clang, instrumented for libFuzzer (coverage) and checked by
# AddressSanitizer and UndefinedBehaviorSanitizer, from the same pinned
# Debian sources as the win32 build, into build/deps/fuzz-prefix. The fuzz
# preset links the module against them, so that fuzzing sees and checks the
# decoder too.
set -euo pipefail

source "$(dirname "$0")/cross-build-common.sh"
build_name=fuzz
prefix="$deps_dir/fuzz-prefix"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer"
target_args=(-DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_C_FLAGS=$flags")
build_ogg_vorbis fuzz-vorbis instrumented
