// The simulated host's "ogg" decoder, on libvorbisfile (the library the
// module itself uses for Ogg Vorbis), reading through callbacks over the
// memory stream. Its stream format is PCM 16-bit at the stream's rate and
// channel count, as the first logical stream describes it (the links of a
// chained stream are delivered as libvorbisfile decodes them); libvorbisfile
// tells the length at Open from the last page's position, without decoding.
#pragma once

#include <vorbis/vorbisfile.h>

#include "simhost/StreamDecoder.h"

namespace simhost {

class OggDecoder final : public StreamDecoder {
public:
    OggDecoder(DecodeMode mode, DecodeReads reads) : StreamDecoder(mode, reads) {}

private:
    ~OggDecoder() override = default;
    bool OpenSource(MemoryStream& stream) override;
    bool CountSourceFrames(uint64_t& frames) override;
    void CloseSource() override;
    bool RewindSource() override;
    uint32_t ReadSourceBytes(uint8_t* buffer, uint32_t size) override;

    OggVorbis_File file_{};
    bool open_ = false;
};

}  // namespace simhost
