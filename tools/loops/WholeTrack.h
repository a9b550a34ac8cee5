// A track decoded whole to 16-bit PCM for the loop search: an Ogg Vorbis
// file as the module decodes it (so that the frames found are the frames
// its loop tags count), a WAV or MP3 file through the simulated host's
// decoder, converted to 16-bit at the file's own rate and channels where
// the file holds another sample format.
#pragma once

#include "tools/sound/Pcm16.h"
#include "tools/sound/SoundFile.h"

namespace play {

// Throws Failure when no decoder opens the file, when it decodes to
// nothing, or when its 16-bit PCM would exceed kMaxSourceDecodedBytes
// (tools/SoundLimits.h); the caller checks the source's bounds first.
Pcm16 DecodeWholeTrack(const SoundFile& file);

}  // namespace play
