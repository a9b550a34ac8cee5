# An interface target NAME for the static libvorbisfile, libvorbis and
# libogg that a set-up script built into PREFIX; configuring stops and
# names SCRIPT when they are not there. Further arguments are linked after
# the three.
function(tornello_static_vorbisfile name prefix script)
  if(NOT EXISTS ${prefix}/lib/libvorbisfile.a)
    message(FATAL_ERROR "Run ${script} first: ${prefix} has no libvorbisfile.a")
  endif()
  add_library(${name} INTERFACE)
  target_include_directories(${name} SYSTEM INTERFACE ${prefix}/include)
  target_link_libraries(${name} INTERFACE ${prefix}/lib/libvorbisfile.a
                        ${prefix}/lib/libvorbis.a ${prefix}/lib/libogg.a ${ARGN})
endfunction()
