# The wine side of the tests: the scenario suite built as a test host exe
# that loads the real Tornello.mfx beside the stand-in MMFS2.dll, plus a
# check of the DLL's exports and imports. One persistent wineserver, in a
# dedicated prefix, serves every wine test.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

include(${CMAKE_SOURCE_DIR}/cmake/SimhostDecoders.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/Win32TestExtras.cmake)

file(GLOB WIN32_DRIVER_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/driver/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/driver/win32/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp
  ${CMAKE_SOURCE_DIR}/simhost/win32/*.cpp)
# The module's own thread start, tested in the test host (tests/win32).
list(APPEND WIN32_DRIVER_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/win32/ModuleThreadWin32.cpp)
# The Ogg unit tests, on the split's own sources as MinGW builds them for
# the DLL (32-bit sizes, the cross-built libvorbisfile): the sized and the
# growing split held against each other here too.
set(WIN32_OGG_UNIT_SOURCES
  ${CMAKE_SOURCE_DIR}/src/ogg/OggChain.cpp
  ${CMAKE_SOURCE_DIR}/src/ogg/OggLinks.cpp
  ${CMAKE_SOURCE_DIR}/src/ogg/OggLoopSplit.cpp
  ${CMAKE_SOURCE_DIR}/src/ogg/OggSplitStream.cpp
  ${CMAKE_SOURCE_DIR}/src/ogg/OggLoopTags.cpp
  ${CMAKE_SOURCE_DIR}/src/ogg/OggMemorySource.cpp
  ${CMAKE_SOURCE_DIR}/src/wav/WavImage.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/AudioFixtures.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/OggTestFixtures.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/OggChainTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/OggLoopSplitTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/OggLoopSplitPathsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/OggLoopTagsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/unit/OggMemorySourceTest.cpp)
add_executable(scenarios_win32 ${SCENARIO_SOURCES} ${WIN32_DRIVER_SOURCES}
               ${TORNELLO_SIMHOST_SOURCES} ${WIN32_TEST_EXTRA_SOURCES} ${WIN32_OGG_UNIT_SOURCES})
target_compile_definitions(scenarios_win32 PRIVATE TORNELLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_include_directories(scenarios_win32 PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(scenarios_win32 PRIVATE gtest mmfs2_standin simhost_decoder_libs winmm
                                              user32 ${WIN32_DEPS_PREFIX}/lib/libvorbisenc.a
                                              win32_vorbisfile)
target_link_options(scenarios_win32 PRIVATE ${WIN32_STATIC_RUNTIME})
add_dependencies(scenarios_win32 Tornello)
tornello_warnings(scenarios_win32)
tornello_embed_files(scenarios_win32 ScenarioFixtures.h ${SCENARIO_FIXTURES})

set(WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(WINE_ENV "WINEPREFIX=${WINE_PREFIX}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml="
             "DISPLAY=")

add_test(NAME wine_server_start COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-server.sh start)
add_test(NAME wine_server_stop COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-server.sh stop)
set_tests_properties(wine_server_start PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${WINE_ENV}")
set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine ENVIRONMENT "${WINE_ENV}")

# One ctest entry per test suite, so that a failure names its suite: each
# runs the test host with a filter (a parameterised suite has a prefix).
# The suites are read from the sources, which re-run this when they change.
set(WIN32_SUITES)
set(WIN32_SCENARIO_SUITES)
foreach(source IN LISTS SCENARIO_SOURCES WIN32_DRIVER_SOURCES WIN32_OGG_UNIT_SOURCES)
  if(NOT source MATCHES "\\.cpp$")
    continue()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(STRINGS ${source} declarations REGEX "^TEST(_F|_P)?\\(")
  foreach(declaration IN LISTS declarations)
    string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${declaration}")
    list(APPEND WIN32_SUITES ${suite})
    if(source IN_LIST SCENARIO_SOURCES)
      list(APPEND WIN32_SCENARIO_SUITES ${suite})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES WIN32_SUITES)
list(REMOVE_DUPLICATES WIN32_SCENARIO_SUITES)
# Runs each of `suites` under wine as its own ctest entry,
# win32.<prefix><suite>, with `extra_env` appended to wine's environment.
# At least one test must have run: a filter that matches nothing fails.
function(add_win32_suite_runs prefix suites extra_env)
  foreach(suite IN LISTS suites)
    add_test(NAME win32.${prefix}${suite}
             COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh $<TARGET_FILE:scenarios_win32>
                     --gtest_filter=${suite}.*:*/${suite}.*
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(win32.${prefix}${suite} PROPERTIES FIXTURES_REQUIRED wine
      ENVIRONMENT "${WINE_ENV}${extra_env}"
      PASS_REGULAR_EXPRESSION "test host: [1-9][0-9]* ran, 0 failed")
  endforeach()
endfunction()

add_win32_suite_runs("" "${WIN32_SUITES}" "")
# The same again for the suites that run in the other decode mode too.
add_win32_suite_runs("${OTHER_DECODE_MODE}." "${OTHER_DECODE_MODE_SUITES}"
                     ";TORNELLO_DECODE_MODE=${OTHER_DECODE_MODE}")
# The same again for every suite of the scenario suite, with short reads,
add_win32_suite_runs("short-reads." "${WIN32_SCENARIO_SUITES}"
                     ";TORNELLO_DECODE_READS=${SHORT_DECODE_READS}")
# and with a converter that starts afresh at every converting read.
add_win32_suite_runs("fresh-converter." "${WIN32_SCENARIO_SUITES}"
                     ";TORNELLO_DECODE_CONVERTER=${FRESH_DECODE_CONVERTER}")

add_test(NAME dll_interface COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-dll-interface.sh
  i686-w64-mingw32-objdump $<TARGET_FILE:Tornello> ${CMAKE_SOURCE_DIR}/src/resources/Tornello.def)

# Every library linked into a binary of the release, as the linker's maps
# name them, has its license in NOTICES.txt; and the check fails, naming
# the library, when one is linked without (tests/release).
add_test(NAME release_notices COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-notices.sh
  ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/NOTICES.txt)
add_test(NAME release_checks_catch_faults
  COMMAND ${CMAKE_SOURCE_DIR}/tests/release/checks-catch-faults.sh ${CMAKE_BINARY_DIR})

# The DLL's version resource says the version of the VERSION file.
add_test(NAME dll_version COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-version.sh dll
  $<TARGET_FILE:Tornello> ${CMAKE_SOURCE_DIR}/VERSION)

# A crash in the test host must fail the test, whatever wine's debugger does.
add_test(NAME wine_crash_is_failure COMMAND ${CMAKE_SOURCE_DIR}/cmake/expect-exit.sh 3
         ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh $<TARGET_FILE:scenarios_win32> --crash-on-purpose)
set_tests_properties(wine_crash_is_failure PROPERTIES FIXTURES_REQUIRED wine
  ENVIRONMENT "${WINE_ENV}")

# tornello-play.exe runs under wine from the release zip's own tool folder,
# in `make check-dist` (scripts/check-dist.sh), not here.
