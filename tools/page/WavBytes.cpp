#include "tools/page/WavBytes.h"

#include <string_view>

namespace play {
namespace {

void Put(std::vector<uint8_t>& to, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Put(std::vector<uint8_t>& to, std::string_view tag) { to.insert(to.end(), tag.begin(), tag.end()); }

}  // namespace

std::vector<uint8_t> WavBytes(const Pcm16& sound) {
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    const uint32_t frameBytes = sound.channels * 2u;
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    Put(wav, "RIFF");
    Put(wav, 36 + dataBytes, 4);
    Put(wav, "WAVEfmt ");
    Put(wav, 16, 4);
    Put(wav, 1, 2);  // PCM
    Put(wav, sound.channels, 2);
    Put(wav, sound.rate, 4);
    Put(wav, sound.rate * frameBytes, 4);
    Put(wav, frameBytes, 2);
    Put(wav, 16, 2);
    Put(wav, "data");
    Put(wav, dataBytes, 4);
    for (const int16_t sample : sound.samples) Put(wav, static_cast<uint16_t>(sample), 2);
    return wav;
}

}  // namespace play
