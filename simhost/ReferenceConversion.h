// What the module's conversion of a source must store, made the one way that
// is exact under every setting of the simulated host's decoders: the
// decoder of the source's type read plainly until it ends, and, where the
// PCM is to be brought to another 16-bit shape, the "wav" decoder's
// converting read asked once for the whole size with a converter that keeps
// its state. Tests compare the bank's images with it, so that a module that
// reads converted PCM piece by piece fails where the host's converter
// starts afresh at every read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace simhost {

struct ReferencePcm {
    std::vector<uint8_t> pcm;
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 0;
};

// The PCM of `image` (WAV, Ogg or MP3) in its decoder's format.
std::optional<ReferencePcm> DecodePlainly(std::span<const uint8_t> image);

// The PCM of `image` as 16-bit PCM of `channels` at `sampleRate`: its
// decoder's PCM, converted in one read when it is not that already.
std::optional<ReferencePcm> ConvertInOneRead(std::span<const uint8_t> image, uint16_t channels,
                                             uint32_t sampleRate);

}  // namespace simhost
