// Brings decoded float frames to PCM 16-bit in another channel count and
// rate, for the decoders' converting read. Each output channel takes the
// matching input channel when the counts agree, and otherwise the mean of
// all input channels (stereo to mono: (L + R) / 2). A different rate is
// resampled by libsoxr: a maintained, well-tested resampler with a pull
// interface that streams in chunks, so that a long sample is converted in
// little memory; dither is off so that the output is reproducible.
// Samples are rounded to nearest and clipped to 16 bits.
//
// The output does not depend on how it is read: the source is taken in
// full chunks (kChunkFrames unless asked otherwise, however many frames each
// call of the source gives) and libsoxr is asked for blocks of that size,
// kept until the caller has taken them, so reads of any sizes see the bytes
// of one read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

struct soxr;

namespace simhost {

class OutputConverter {
public:
    // Reads up to `frames` interleaved float frames; returns the count, 0 at the end.
    using Source = std::function<size_t(float* frames, size_t count)>;

    static constexpr size_t kChunkFrames = 4096;

    // Delivers at most `outFrames` frames (see OutputFrames), taking the
    // source in chunks of `chunkFrames`.
    OutputConverter(Source source, uint16_t inChannels, uint32_t inRate, uint16_t outChannels,
                    uint32_t outRate, uint64_t outFrames, size_t chunkFrames = kChunkFrames);
    ~OutputConverter();
    OutputConverter(const OutputConverter&) = delete;
    OutputConverter& operator=(const OutputConverter&) = delete;

    // False when the resampler could not be set up.
    bool Ready() const { return ready_; }
    // Up to `size` bytes of the converted PCM; returns the count, 0 at the end.
    uint32_t Read(uint8_t* buffer, uint32_t size);

    // The frames that `inFrames` frames at `inRate` become at `outRate`:
    // the exact count rounded to nearest, halves up, as libsoxr delivers.
    static uint64_t OutputFrames(uint64_t inFrames, uint32_t inRate, uint32_t outRate);

private:
    static size_t SoxrInput(void* self, const void** data, size_t requested);

    // Reads and mixes kChunkFrames frames into mixed_, fewer only at the
    // end of the source; returns the count.
    size_t PullMixed();
    // Refills pending_ with the next chunk of output; false at the end.
    bool Produce();

    size_t chunkFrames_;
    Source source_;
    uint16_t inChannels_;
    uint16_t outChannels_;
    uint64_t framesLeft_;
    soxr* resampler_ = nullptr;
    bool ready_ = true;
    std::vector<float> input_;
    std::vector<float> mixed_;
    std::vector<int16_t> output_;
    std::vector<uint8_t> pending_;
    size_t pendingOffset_ = 0;
};

}  // namespace simhost
