// An audition: the module run in the simulated host as a game runs it, on
// the virtual clock in lockstep with the module's fill thread, and the
// sound that a listener hears meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "simhost/PcmLayout.h"
#include "tools/sound/SoundFile.h"

namespace play {

struct AuditionRequest {
    // Either an intro and a loop, played with PlayTornello, or one
    // loop-tagged Ogg Vorbis file, played with oggLoopTag.
    std::optional<SoundFile> intro, loop, taggedOgg;
    int32_t channel = 1;
    int32_t loops = 0;
    std::optional<uint64_t> renderMs;  // default: the intro and the loop twice
    // Called now and then with the milliseconds rendered and planned.
    std::function<void(uint64_t done, uint64_t planned)> progress;
};

// PCM as the bank holds it, with its format.
struct PcmClip {
    simhost::PcmLayout format;
    std::vector<uint8_t> pcm;
    uint64_t DurationMs() const;  // rounded up
};

// The host ticks its objects once a frame; at 60 frames a second a frame
// lasts about 16 ms. The render moves the clock a frame at a time.
inline constexpr uint32_t kFrameMs = 16;

// The shortest loop that the fill can follow when it sees the play position
// once a frame: it writes the bytes due one loop later only after a frame
// has been played past its first look, so a loop must last two frames.
inline constexpr uint32_t kShortestLoopMs = 2 * kFrameMs;

struct AuditionResult {
    // The intro and the loop as the module left them in the bank once they
    // were decoded (converted to PCM WAV), the ideal stream's two parts.
    PcmClip intro, loop;
    simhost::PcmLayout heardFormat;  // the merged sample's format
    std::vector<uint8_t> heard;
    uint64_t renderedMs = 0;
    bool playbackEnded = false;  // the loop count ran out within the render
    // The merged sample began to play before its sources were decoded
    // whole (else they were decoded first).
    bool startedWhileDecoding = false;
    // Nothing was decoded: both sources were 16-bit PCM WAVs, merged as
    // they are stored.
    bool startedAsStored = false;
    int contractErrors = 0;      // services called with arguments the host refuses
};

// Throws Failure when the module plays nothing, or its threads stop
// answering.
AuditionResult RunAudition(const AuditionRequest& request);

}  // namespace play
