# Extra sources of the wine test host exe: both RIFF writers, so that a test
# can compare the portable writer's bytes with WINMM's.
set(WIN32_TEST_EXTRA_SOURCES
  ${CMAKE_SOURCE_DIR}/src/platform/native/PortableRiffWriter.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/win32/RiffWriterWin32.cpp)
