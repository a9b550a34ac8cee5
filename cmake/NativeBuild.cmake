# The native build: the module as a static library linked with the
# simulated host, for unit and scenario tests, sanitizers, fuzzing,
# benchmarks and tornello-play.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
find_package(Threads REQUIRED)

# With libFuzzer (preset fuzz) only the fuzz targets are built, all of it
# instrumented: the tests, tools and benchmarks encode with the system's
# libvorbis, which would clash with the instrumented one.
option(TORNELLO_LIBFUZZER "Build only the fuzz targets, instrumented for libFuzzer (clang)" OFF)
include(${CMAKE_SOURCE_DIR}/cmake/Sanitizers.cmake)
if(TORNELLO_LIBFUZZER)
  include(${CMAKE_SOURCE_DIR}/cmake/FuzzBuild.cmake)
else()
  if(TORNELLO_ADDRESS_SANITIZER)
    tornello_pinned_vorbisfile(native_vorbisfile)
  else()
    # libogg too: the module finds the links of a chained Ogg image itself.
    pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile ogg)
    add_library(native_vorbisfile INTERFACE)
    target_link_libraries(native_vorbisfile INTERFACE PkgConfig::VORBISFILE)
  endif()
  # Test fixtures encode Ogg Vorbis; the encoder needs libvorbis and libogg too.
  pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
  find_package(GTest REQUIRED)
  # ctest runs and names each test case on its own (gtest_discover_tests).
  include(GoogleTest)
endif()

include(${CMAKE_SOURCE_DIR}/cmake/SimhostDecoders.cmake)

# The links go one way: the module calls the host's services, which the
# simulated host's native binding provides; the simulated host walks menus
# and writes RIFF files through the native stand-ins of the platform's API,
# which know nothing of either.
file(GLOB PLATFORM_NATIVE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/native/*.cpp)
add_library(tornello_platform_native STATIC ${PLATFORM_NATIVE_SOURCES})
target_include_directories(tornello_platform_native PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tornello_platform_native PUBLIC Threads::Threads)
tornello_warnings(tornello_platform_native)

file(GLOB SIMHOST_NATIVE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/simhost/native/*.cpp)
add_library(tornello_simhost STATIC ${TORNELLO_SIMHOST_SOURCES} ${SIMHOST_NATIVE_SOURCES})
target_include_directories(tornello_simhost PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
target_link_libraries(tornello_simhost PUBLIC tornello_platform_native simhost_decoder_libs
                      Threads::Threads)
tornello_warnings(tornello_simhost)

add_library(tornello_module STATIC ${TORNELLO_MODULE_SOURCES})
target_include_directories(tornello_module PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tornello_module PUBLIC tornello_simhost tornello_platform_native
                      native_vorbisfile Threads::Threads)
tornello_warnings(tornello_module)

if(TORNELLO_LIBFUZZER)
  add_subdirectory(tests/fuzz)
else()
  add_subdirectory(tests)
  add_subdirectory(tools)
  add_subdirectory(bench)
endif()

if(TORNELLO_ADDRESS_SANITIZER)
  tornello_leak_suppressions_everywhere()
endif()
