# The sources of tornello-play, room by room, for both builds of the tool
# (tools/CMakeLists.txt natively, cmake/Win32Tool.cmake for Windows). Each
# room includes only rooms below it (scripts/check-tool-layers.sh):
#   cli -> page -> loops -> seam, tags -> host -> sound
# Where the platforms differ, a room names its native and its Windows files
# apart.
set(TOOL_ROOMS_DIR ${CMAKE_CURRENT_LIST_DIR})
set(tool_room_sound SoundFile.cpp Pcm16.cpp SoundLimits.cpp SourceFormats.cpp WavWriter.cpp OutputPath.cpp
                    MonoMix.cpp)
set(tool_room_host Audition.cpp)
set(tool_room_host_native PlayHostNative.cpp)
set(tool_room_host_win32 PlayHostWin32.cpp HostStreamsWin32.cpp)
set(tool_room_seam SeamScore.cpp LoopJoinScore.cpp ClickSpectrum.cpp SoundOnset.cpp HeardJoins.cpp LoopSuggestion.cpp
                   SeamPicture.cpp SeamReport.cpp)
set(tool_room_seam_native DrawingCachesFontconfig.cpp)
set(tool_room_seam_win32 DrawingCachesWin32.cpp)
set(tool_room_tags TagExplanation.cpp OggLoopReading.cpp OggStreamCheck.cpp LoopTagWriter.cpp)
set(tool_room_loops LoopFinder.cpp HeardOnce.cpp BeatGrid.cpp Fftw.cpp RepeatRuns.cpp SpectralFrames.cpp WaveformRepeat.cpp
                    WholeTrack.cpp)
set(tool_room_page JoinExcerpts.cpp PageHtml.cpp PageAssets.cpp Base64.cpp WavBytes.cpp)
set(tool_room_cli PlayOptions.cpp AuditionPageContent.cpp FoundLoopsReport.cpp ReportJson.cpp LoopTagsWrittenReport.cpp
                  TagExplanationText.cpp Json.cpp TrackSource.cpp TrackSearch.cpp BatchInputs.cpp
                  LoopSearchBatch.cpp)

# tool_room_sources(OUT ROOM PLATFORM): the room's sources, with their
# paths, for the platform (native or win32).
function(tool_room_sources out room platform)
  set(files ${tool_room_${room}} ${tool_room_${room}_${platform}})
  list(TRANSFORM files PREPEND ${TOOL_ROOMS_DIR}/${room}/)
  set(${out} ${files} PARENT_SCOPE)
endfunction()
