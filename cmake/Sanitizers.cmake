# What the builds checked by AddressSanitizer share (native-asan, fuzz):
#
# - cmake/sanitizers/lsan-suppressions.txt, the one list of leaks not to
#   report, built into every program of the build (a default the leak
#   checker asks for), so the tests, the fuzzers and tornello-play run by
#   hand treat them alike;
# - for native-asan, libvorbisfile compiled from the pinned source with the
#   build's flags and debug information, in place of the system's stripped
#   library: its static functions then have names in a leak's stack, which
#   is how the list names them. (The fuzz build links its own instrumented
#   build of the same source.)

set(TORNELLO_SANITIZER_DIR ${CMAKE_CURRENT_LIST_DIR}/sanitizers)

# Whether this build is checked by AddressSanitizer.
if(TORNELLO_LIBFUZZER OR CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
  set(TORNELLO_ADDRESS_SANITIZER ON)
else()
  set(TORNELLO_ADDRESS_SANITIZER OFF)
endif()

# NAME: a static libvorbisfile from the pinned libvorbis source that the
# set-up unpacked, over the system's libvorbis and libogg.
function(tornello_pinned_vorbisfile name)
  file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/source-versions.txt pin REGEX "^libvorbis ")
  list(GET pin 0 pin)
  string(REGEX REPLACE "^libvorbis +([^ ]+) .*" "\\1" version "${pin}")
  set(source ${CMAKE_SOURCE_DIR}/build/deps/src/libvorbis-${version})
  if(NOT EXISTS ${source}/lib/vorbisfile.c)
    message(FATAL_ERROR "Run scripts/setup.sh first: ${source} holds no lib/vorbisfile.c")
  endif()
  pkg_check_modules(VORBIS_BELOW_FILE REQUIRED IMPORTED_TARGET vorbis ogg)
  add_library(${name} STATIC ${source}/lib/vorbisfile.c)
  # vorbisfile.c defines this itself; the project-wide definition would
  # redefine it.
  target_compile_options(${name} PRIVATE -UOV_EXCLUDE_STATIC_CALLBACKS)
  target_include_directories(${name} SYSTEM PUBLIC ${source}/include PRIVATE ${source}/lib)
  target_link_libraries(${name} PUBLIC PkgConfig::VORBIS_BELOW_FILE m)
endfunction()

# Links the built-in suppressions into every program defined in `dir` and
# the directories below it.
function(tornello_leak_suppressions_below dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_libraries(${target} PRIVATE tornello_leak_suppressions)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tornello_leak_suppressions_below(${subdirectory})
  endforeach()
endfunction()

function(tornello_leak_suppressions_everywhere)
  set(list ${TORNELLO_SANITIZER_DIR}/lsan-suppressions.txt)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(READ ${list} TORNELLO_LSAN_SUPPRESSIONS)
  configure_file(${TORNELLO_SANITIZER_DIR}/LeakSuppressions.cpp.in
                 ${CMAKE_BINARY_DIR}/LeakSuppressions.cpp @ONLY)
  add_library(tornello_leak_suppressions OBJECT ${CMAKE_BINARY_DIR}/LeakSuppressions.cpp)
  tornello_leak_suppressions_below(${CMAKE_SOURCE_DIR})
endfunction()
