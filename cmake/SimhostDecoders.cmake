# Libraries behind the simulated host's sound decoders, as one interface
# target for either build.
add_library(simhost_decoder_libs INTERFACE)
if(WIN32)
  target_link_libraries(simhost_decoder_libs INTERFACE win32_vorbisfile)
else()
  target_link_libraries(simhost_decoder_libs INTERFACE PkgConfig::VORBISFILE PkgConfig::SNDFILE
                                                       PkgConfig::SOXR PkgConfig::MPG123)
endif()
