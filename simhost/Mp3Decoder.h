// The simulated host's "mp3" decoder, on libmpg123: a maintained, complete
// MPEG audio decoder (layers I-III, ID3 tags, gapless trimming from the
// encoder's tag). The whole block of the memory stream is fed to it and
// decoded on Open, as PCM 16-bit at the stream's own rate and channel
// count: MP3 samples in a bank are short, and the exact length is then
// known before the first read.
#pragma once

#include <vector>

#include "simhost/StreamDecoder.h"

namespace simhost {

class Mp3Decoder final : public StreamDecoder {
private:
    ~Mp3Decoder() override = default;
    bool OpenSource(MemoryStream& stream, uint64_t& frames) override;
    void CloseSource() override;
    bool RewindSource() override;
    uint32_t ReadSourceBytes(uint8_t* buffer, uint32_t size) override;
    size_t ReadSourceFloats(float* buffer, size_t frames) override;

    std::vector<uint8_t> pcm_;
    size_t position_ = 0;
};

}  // namespace simhost
