/*
 * Averages each frame's interleaved channels into one float by dividing their sum by 32768 times
 * the channel count; with no channels, Frames() is zero and the vector is empty.
 */
#include "tools/sound/MonoMix.h"

namespace play {

std::vector<float> MonoMix(const Pcm16& sound) {
    const uint64_t frames = sound.Frames();
    std::vector<float> mono(frames);
    const float scale = 1.0f / (32768.0f * float(sound.channels == 0 ? 1 : sound.channels));
    const int16_t* sample = sound.samples.data();
    for (uint64_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (uint16_t c = 0; c < sound.channels; ++c) sum += *sample++;
        mono[f] = float(sum) * scale;
    }
    return mono;
}

}  // namespace play
