# The libFuzzer build (preset fuzz): all our code is compiled with
# libFuzzer's coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer, so that fuzzing sees and checks the module and
# not only the harness; the fuzz targets link libFuzzer itself
# (tests/fuzz). Ogg is decoded by libogg and libvorbisfile instrumented the
# same way (scripts/build-fuzz-vorbis.sh).
if(NOT CMAKE_C_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TORNELLO_LIBFUZZER needs clang and clang++: use cmake --preset fuzz")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)

set(FUZZ_DEPS_PREFIX ${CMAKE_SOURCE_DIR}/build/deps/fuzz-prefix CACHE PATH
    "Instrumented static builds of libogg and libvorbis (scripts/build-fuzz-vorbis.sh)")
include(${CMAKE_SOURCE_DIR}/cmake/StaticVorbisfile.cmake)
tornello_static_vorbisfile(native_vorbisfile ${FUZZ_DEPS_PREFIX} scripts/build-fuzz-vorbis.sh m)
