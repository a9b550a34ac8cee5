#include "simhost/Mixer.h"

#include <algorithm>

#include "simhost/PcmLayout.h"

namespace simhost {

bool MixVoice(Voice& voice, const uint8_t* image, size_t length, uint32_t milliseconds,
              std::vector<uint8_t>& heard) {
    const auto layout = ReadPcmLayout(image, length);
    if (!layout || layout->Frames() == 0) return false;
    if (voice.paused) return true;

    const uint64_t frames = layout->Frames();
    const uint64_t owed = voice.carry + static_cast<uint64_t>(milliseconds) * layout->sampleRate;
    uint64_t toPlay = owed / 1000;
    voice.carry = owed % 1000;
    // A sample replaced by a shorter one while it played goes on from its end.
    voice.frame = std::min(voice.frame, frames);

    const uint8_t* pcm = image + layout->dataOffset;
    while (toPlay > 0) {
        if (voice.frame == frames) {
            if (voice.loopsLeft == 0) return false;
            if (voice.loopsLeft > 0) --voice.loopsLeft;
            voice.frame = 0;
            ++voice.playsDone;
        }
        const uint64_t take = std::min(toPlay, frames - voice.frame);
        const uint8_t* from = pcm + voice.frame * layout->blockAlign;
        heard.insert(heard.end(), from, from + take * layout->blockAlign);
        voice.frame += take;
        toPlay -= take;
    }
    // The last play ends as its last frame is heard, not one step later.
    return !(voice.frame == frames && voice.loopsLeft == 0);
}

uint32_t VoicePositionMs(const Voice& voice, const uint8_t* image, size_t length,
                         const HostClock& clock) {
    const auto layout = ReadPcmLayout(image, length);
    if (!layout) return 0;
    // At the end of a play that another follows, the position is that of
    // the next play's start (also for a sample replaced by a shorter one).
    const uint64_t frames = layout->Frames();
    const bool atEnd = voice.frame >= frames;
    uint64_t frame = atEnd ? 0 : voice.frame;
    if (clock.positionAcrossPlays) frame += (voice.playsDone + (atEnd ? 1 : 0)) * frames;
    return static_cast<uint32_t>(
        std::min<uint64_t>(layout->FramesToMs(frame, clock.position), UINT32_MAX));
}

}  // namespace simhost
