// A decoder for tests that promises more than it delivers: GetDataSize
// answers `promisedBytes` of PCM 44100 Hz mono 16-bit, but the reads stop
// after `deliveredBytes`. The bytes it delivers are never zero (1, 2, ...
// 255, 1, ...), so that what was not delivered shows as zeros. It always
// streams: only a decoder that decodes as it is read can announce a size
// its reads then fall short of. Its reads deliver all they ask for or less,
// as `reads` says.
#pragma once

#include "simhost/StreamDecoder.h"

namespace simhost {

class ShortDecoder final : public StreamDecoder {
public:
    ShortDecoder(uint32_t promisedBytes, uint32_t deliveredBytes,
                 DecodeReads reads = kDefaultDecodeReads);

    // The byte delivered at `offset`.
    static uint8_t Pattern(uint32_t offset) { return static_cast<uint8_t>(offset % 255 + 1); }

private:
    ~ShortDecoder() override = default;
    bool OpenSource(MemoryStream& stream) override;
    bool CountSourceFrames(uint64_t& frames) override;
    void CloseSource() override {}
    bool RewindSource() override;
    uint32_t ReadSourceBytes(uint8_t* buffer, uint32_t size) override;

    uint32_t promised_;
    uint32_t delivered_;
    uint32_t position_ = 0;
};

}  // namespace simhost
