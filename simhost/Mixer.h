// The mixer of the simulated host: moves one playing sample forward in time
// and hands over the PCM bytes that a listener hears meanwhile, read from
// the sample's stored image at that moment. Positions are kept in whole
// frames, with the fraction of a frame that a step leaves carried to the
// next, so that any sequence of steps adding up to the same time plays the
// same bytes and reports the same position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simhost/PcmLayout.h"

namespace simhost {

// What a host's play clock may do that the module has to live with: round
// durations and positions to whole milliseconds in its own way, and report
// the position of a looping sample inside the current play (restarting at
// 0 on every play) or since the first play began.
struct HostClock {
    MsRounding duration = MsRounding::kDown;
    MsRounding position = MsRounding::kDown;
    bool positionAcrossPlays = false;
};

// One sample playing on a channel.
struct Voice {
    int32_t channel = 0;
    int32_t loopsLeft = 0;   // plays still to come after the current one; < 0 endless
    bool paused = false;
    uint64_t frame = 0;      // next frame to play, inside the current play
    uint64_t carry = 0;      // thousandths of a frame owed by earlier steps (below 1000)
    uint64_t playsDone = 0;  // plays that have ended and been followed by another
};

// Plays `milliseconds` of `voice` from the stored image: appends the bytes
// played to `heard`, starting each new play at the first byte of the data
// chunk again, and returns false once the voice has ended, because its last
// play reached the end of the data or the image holds no playable PCM. A
// paused voice neither moves nor sounds.
bool MixVoice(Voice& voice, const uint8_t* image, size_t length, uint32_t milliseconds,
              std::vector<uint8_t>& heard);

// Position of the voice in milliseconds, inside its current play or since
// its first play began as `clock` says, rounded as it says; 0 when the
// image holds no playable PCM.
uint32_t VoicePositionMs(const Voice& voice, const uint8_t* image, size_t length,
                         const HostClock& clock = {});

}  // namespace simhost
