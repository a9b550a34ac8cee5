# The win32 build: Tornello.mfx for the real host, and under wine the
# stand-in MMFS2.dll with the test host and tornello-play.exe, which both
# load the real DLL.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(WIN32_DEPS_PREFIX ${CMAKE_SOURCE_DIR}/build/deps/win32-prefix CACHE PATH
    "Static i686 builds of libogg and libvorbis (scripts/build-win32-vorbis.sh)")
include(${CMAKE_SOURCE_DIR}/cmake/StaticVorbisfile.cmake)
tornello_static_vorbisfile(win32_vorbisfile ${WIN32_DEPS_PREFIX} scripts/setup.sh)

set(WIN32_STATIC_RUNTIME -static -static-libgcc -static-libstdc++)

# Import library of the host runtime: ordinals only, no names.
set(MMFS2_DEF ${CMAKE_SOURCE_DIR}/src/host/win32/MMFS2.def)
set(MMFS2_IMPORT_LIB ${CMAKE_BINARY_DIR}/libmmfs2_ordinals.a)
add_custom_command(OUTPUT ${MMFS2_IMPORT_LIB}
  COMMAND ${CMAKE_DLLTOOL} -d ${MMFS2_DEF} -D MMFS2.dll -l ${MMFS2_IMPORT_LIB}
  DEPENDS ${MMFS2_DEF} VERBATIM)
add_custom_target(mmfs2_import_lib DEPENDS ${MMFS2_IMPORT_LIB})

# The product.
file(GLOB PLATFORM_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/win32/*.cpp)
file(GLOB HOST_WIN32_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/host/win32/*.cpp)
add_library(Tornello SHARED ${TORNELLO_MODULE_SOURCES} ${PLATFORM_WIN32_SOURCES}
            ${HOST_WIN32_SOURCES} ${CMAKE_SOURCE_DIR}/src/resources/Tornello.rc
            ${CMAKE_SOURCE_DIR}/src/resources/Tornello.def)
set_target_properties(Tornello PROPERTIES PREFIX "" SUFFIX ".mfx" OUTPUT_NAME "Tornello")
# The generated include directory holds TornelloVersion.h for the version
# resource (windres gets the target's include directories too).
target_include_directories(Tornello PRIVATE ${CMAKE_SOURCE_DIR}/src ${TORNELLO_GENERATED_INCLUDE})
add_dependencies(Tornello mmfs2_import_lib)
# The linker's map names every archive and object that the DLL takes code
# from, for NOTICES.txt and the test release_notices.
target_link_options(Tornello PRIVATE ${WIN32_STATIC_RUNTIME} -Wl,--enable-stdcall-fixup
                    -Wl,-Map=${CMAKE_BINARY_DIR}/Tornello.map)
target_link_libraries(Tornello PRIVATE win32_vorbisfile ${MMFS2_IMPORT_LIB} winmm user32)
tornello_warnings(Tornello)
# GCC warns that thiscall on a free function is ignored, which it is not on
# i686: the host runtime's methods are declared as free functions taking
# their object first, and only this file declares and calls them.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/host/win32/HostRuntimeWin32.cpp
                            PROPERTIES COMPILE_OPTIONS -Wno-attributes)

add_subdirectory(simhost/win32)
include(${CMAKE_SOURCE_DIR}/cmake/Win32Tool.cmake)

# NOTICES.txt, at the top of the release zip: the license of every library
# linked into any binary of the release (scripts/third-party-notices.txt),
# as the linker's maps of Tornello.mfx, the tool, the stand-in and each
# library DLL name them.
set(WIN32_TOOL_DLL_MAPS ${WIN32_TOOL_DLLS})
list(TRANSFORM WIN32_TOOL_DLL_MAPS REPLACE "/bin/([^/]+)$" "/maps/\\1.map")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/NOTICES.txt
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/make-notices.sh ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/NOTICES.txt
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/make-notices.sh ${CMAKE_SOURCE_DIR}/scripts/map-inputs.sh
          ${CMAKE_SOURCE_DIR}/scripts/shipped-binaries.sh
          ${CMAKE_SOURCE_DIR}/scripts/third-party-notices.txt
          ${CMAKE_SOURCE_DIR}/scripts/source-versions.txt
          ${CMAKE_BINARY_DIR}/tornello-play-dlls.txt ${WIN32_TOOL_DLL_MAPS}
          Tornello tornello-play mmfs2_standin
  VERBATIM)
add_custom_target(notices ALL DEPENDS ${CMAKE_BINARY_DIR}/NOTICES.txt)

add_subdirectory(tests)
