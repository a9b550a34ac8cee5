// The simulated host's "mp3" decoder, on libmpg123: a maintained, complete
// MPEG audio decoder (layers I-III, ID3 tags, gapless trimming from the
// encoder's tag). It reads the memory stream through callbacks and decodes
// to PCM 16-bit at the stream's own rate and channel count. A streaming
// decoder learns the exact length at Open from libmpg123's scan of the
// frame headers, which decodes nothing.
#pragma once

#include <mpg123.h>

#include "simhost/StreamDecoder.h"

namespace simhost {

class Mp3Decoder final : public StreamDecoder {
public:
    Mp3Decoder(DecodeMode mode, DecodeReads reads) : StreamDecoder(mode, reads) {}

private:
    ~Mp3Decoder() override = default;
    bool OpenSource(MemoryStream& stream) override;
    bool CountSourceFrames(uint64_t& frames) override;
    void CloseSource() override;
    bool RewindSource() override;
    uint32_t ReadSourceBytes(uint8_t* buffer, uint32_t size) override;

    MemoryStream* stream_ = nullptr;
    mpg123_handle* handle_ = nullptr;
};

}  // namespace simhost
