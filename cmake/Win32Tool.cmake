# tornello-play.exe: the author tool, playing through the real Tornello.mfx
# loaded beside the stand-in MMFS2.dll (tools/host/PlayHostWin32.cpp). Its LGPL
# libraries are DLLs from build/deps/win32-tool-prefix
# (scripts/build-win32-tool-libs.sh, scripts/build-win32-picture-libs.sh),
# copied beside it; aubio and FFTW are linked in statically, as are the C
# and C++ runtimes, into it and into each DLL.
set(WIN32_TOOL_PREFIX ${CMAKE_SOURCE_DIR}/build/deps/win32-tool-prefix CACHE PATH
    "i686 builds of the libraries of tornello-play.exe (scripts/build-win32-tool-libs.sh)")
set(WIN32_TOOL_IMPORT_LIBS sndfile soxr mpg123 tag cairo)
set(WIN32_TOOL_DLLS)
foreach(lib ${WIN32_TOOL_IMPORT_LIBS})
  # libtool names cairo's DLL after its interface version.
  file(GLOB dll ${WIN32_TOOL_PREFIX}/bin/lib${lib}.dll ${WIN32_TOOL_PREFIX}/bin/lib${lib}-[0-9].dll)
  if(NOT EXISTS ${WIN32_TOOL_PREFIX}/lib/lib${lib}.dll.a OR NOT dll)
    message(FATAL_ERROR "Run scripts/setup.sh first: ${WIN32_TOOL_PREFIX} has no lib${lib}.dll")
  endif()
  list(APPEND WIN32_TOOL_DLLS ${dll})
endforeach()
set(WIN32_TOOL_STATIC_LIBS ${WIN32_TOOL_PREFIX}/lib/libaubio.a ${WIN32_TOOL_PREFIX}/lib/libfftw3f.a
    ${WIN32_TOOL_PREFIX}/lib/libfftw3.a)
foreach(lib ${WIN32_TOOL_STATIC_LIBS})
  if(NOT EXISTS ${lib})
    message(FATAL_ERROR "Run scripts/setup.sh first: there is no ${lib}")
  endif()
endforeach()

include(${CMAKE_SOURCE_DIR}/tools/Rooms.cmake)
set(WIN32_TOOL_SOURCES)
foreach(room sound host seam tags loops page cli)
  tool_room_sources(sources ${room} win32)
  list(APPEND WIN32_TOOL_SOURCES ${sources})
endforeach()
add_executable(tornello-play
  ${CMAKE_SOURCE_DIR}/tools/cli/TornelloPlay.cpp ${WIN32_TOOL_SOURCES}
  # the simulated host, and the parts of the module that read Ogg loop tags
  # and chains for the tool's own reports (the module itself is the DLL)
  ${TORNELLO_SIMHOST_SOURCES} ${CMAKE_SOURCE_DIR}/simhost/win32/LoadedModule.cpp
  ${CMAKE_SOURCE_DIR}/simhost/win32/Win32Records.cpp
  ${CMAKE_SOURCE_DIR}/simhost/win32/MenuReaderWin32.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/win32/RiffWriterWin32.cpp
  ${CMAKE_SOURCE_DIR}/src/ogg/OggChain.cpp ${CMAKE_SOURCE_DIR}/src/ogg/OggLinks.cpp
  ${CMAKE_SOURCE_DIR}/src/ogg/OggLoopTags.cpp ${CMAKE_SOURCE_DIR}/src/ogg/OggMemorySource.cpp)
target_include_directories(tornello-play PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src
                                                ${TORNELLO_GENERATED_INCLUDE})
target_include_directories(tornello-play SYSTEM PRIVATE ${WIN32_TOOL_PREFIX}/include
                                                        ${WIN32_TOOL_PREFIX}/include/cairo
                                                        ${WIN32_DEPS_PREFIX}/include)
list(TRANSFORM WIN32_TOOL_IMPORT_LIBS PREPEND ${WIN32_TOOL_PREFIX}/lib/lib)
list(TRANSFORM WIN32_TOOL_IMPORT_LIBS APPEND .dll.a)
target_link_libraries(tornello-play PRIVATE ${WIN32_TOOL_IMPORT_LIBS} ${WIN32_TOOL_STATIC_LIBS}
                                            win32_vorbisfile winmm user32 shlwapi)
# The linker's map names what the tool takes code from, for the notices'
# check.
target_link_options(tornello-play PRIVATE ${WIN32_STATIC_RUNTIME}
                    -Wl,-Map=${CMAKE_BINARY_DIR}/tornello-play.map)
add_dependencies(tornello-play Tornello mmfs2_standin)
tornello_warnings(tornello-play)
# The libmpg123 DLL exports its functions that take file offsets with
# 64-bit offsets only (mpg123_open_handle_64 and so on): the MP3 decoder
# asks for those.
set_source_files_properties(${CMAKE_SOURCE_DIR}/simhost/Mp3Decoder.cpp TARGET_DIRECTORY tornello-play
                            PROPERTIES COMPILE_DEFINITIONS _FILE_OFFSET_BITS=64)
# The DLLs beside the tool, in the build folder as in a release.
add_custom_command(TARGET tornello-play POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${WIN32_TOOL_DLLS} ${CMAKE_BINARY_DIR}
  VERBATIM)
# Which DLLs ship beside the tool, for the test that runs it from a folder
# of its own (tools/tests/check-win32-tool.sh).
list(JOIN WIN32_TOOL_DLLS "\n" WIN32_TOOL_DLL_LINES)
file(WRITE ${CMAKE_BINARY_DIR}/tornello-play-dlls.txt "${WIN32_TOOL_DLL_LINES}\n")
