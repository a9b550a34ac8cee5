// The simulated host's "wav" decoder, on libsndfile: a maintained reader of
// every WAV variant that authors put in a bank (PCM 8/16/24/32-bit, float,
// WAVE_FORMAT_EXTENSIBLE, extra chunks), which reads through callbacks over
// the memory stream. Raw little-endian PCM and float data are delivered as
// stored; other encodings (ADPCM, u-law, ...) as PCM 16-bit. The header
// announces the length, so a streaming decoder knows it at Open.
#pragma once

#include <sndfile.h>

#include "simhost/StreamDecoder.h"

namespace simhost {

class WavDecoder final : public StreamDecoder {
public:
    WavDecoder(DecodeMode mode, DecodeReads reads) : StreamDecoder(mode, reads) {}

private:
    ~WavDecoder() override = default;
    bool OpenSource(MemoryStream& stream) override;
    bool CountSourceFrames(uint64_t& frames) override;
    void CloseSource() override;
    bool RewindSource() override;
    uint32_t ReadSourceBytes(uint8_t* buffer, uint32_t size) override;

    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    bool raw_ = false;  // stored bytes delivered as they are
};

}  // namespace simhost
