// Ogg Vorbis images made in code for the tests, with the comments a test
// chooses, and a plain decode of any image straight through libvorbisfile
// to hold the module's results against.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// Encodes interleaved frames (full scale 1.0) with the given user comments,
// each a whole "NAME=value" string written as it is, in this order. Streams
// to be chained need different serial numbers.
std::vector<uint8_t> EncodeTaggedOgg(uint16_t channels, uint32_t rate,
                                     const std::vector<float>& frames,
                                     const std::vector<std::string>& comments, int serial = 1);

// What libvorbisfile decodes from an image: 16-bit signed little-endian
// interleaved PCM, read until the end or the first decoding error.
struct DecodedPcm {
    bool opened = false;
    int channels = 0;
    long rate = 0;
    std::vector<uint8_t> pcm;
};

DecodedPcm DecodeWithVorbisfile(const std::vector<uint8_t>& image);

// Ramp frames: a different value in every sample, so that a cut in the
// wrong place shows.
std::vector<float> Ramp(uint16_t channels, uint32_t frames);

}  // namespace fixtures
