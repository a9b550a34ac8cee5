# Libraries behind the simulated host's sound decoders, as one interface
# target for either build: libsndfile reads WAV, libsoxr resamples,
# libvorbisfile decodes Ogg Vorbis and libmpg123 MP3.
add_library(simhost_decoder_libs INTERFACE)
if(WIN32)
  # Static i686 builds from scripts/build-win32-audio-libs.sh.
  foreach(lib sndfile soxr mpg123)
    if(NOT EXISTS ${WIN32_DEPS_PREFIX}/lib/lib${lib}.a)
      message(FATAL_ERROR "Run scripts/setup.sh first: ${WIN32_DEPS_PREFIX} has no lib${lib}.a")
    endif()
  endforeach()
  add_library(win32_decoder_libs INTERFACE)
  target_include_directories(win32_decoder_libs SYSTEM INTERFACE ${WIN32_DEPS_PREFIX}/include)
  target_link_libraries(win32_decoder_libs INTERFACE ${WIN32_DEPS_PREFIX}/lib/libsndfile.a
                        ${WIN32_DEPS_PREFIX}/lib/libsoxr.a ${WIN32_DEPS_PREFIX}/lib/libmpg123.a
                        shlwapi)
  target_link_libraries(simhost_decoder_libs INTERFACE win32_decoder_libs win32_vorbisfile)
else()
  target_link_libraries(simhost_decoder_libs INTERFACE native_vorbisfile PkgConfig::SNDFILE
                                                       PkgConfig::SOXR PkgConfig::MPG123)
endif()
