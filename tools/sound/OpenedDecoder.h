// A decoder of the simulated host opened on a sound file's bytes, as the
// host opens one to convert a sample; the tool reads formats and lengths
// through it, and the whole PCM where it searches a track (WholeTrack.h).
#pragma once

#include "host/HostRuntime.h"
#include "simhost/SoundFormatRegistry.h"
#include "tools/sound/SoundFile.h"

namespace play {

// The registry name of the decoder for a type of file.
inline const char16_t* DecoderName(SoundType type) {
    switch (type) {
        case SoundType::kWav: return u"wav";
        case SoundType::kOgg: return u"ogg";
        case SoundType::kMp3: return u"mp3";
    }
    return u"";
}

// The decoder that the simulated host's registry has for a file's type,
// opened on the file's bytes and let go on every way out. Not opened when
// the registry has no decoder for the type or the decoder refuses the file.
class OpenedDecoder {
public:
    explicit OpenedDecoder(const SoundFile& file) : data_(file.bytes.data()) {
        const simhost::SoundFormatRegistry::Factory create =
            simhost::SoundFormatRegistry::DecoderFor(DecoderName(file.type));
        if (!create) return;
        decoder_ = create();
        tornello::HostMemStreamInit(&stream_);
        tornello::HostMemStreamAttach(&stream_, data_, static_cast<uint32_t>(file.bytes.size()));
        opened_ = decoder_->Open(&stream_) != 0;
    }
    ~OpenedDecoder() {
        if (!decoder_) return;
        tornello::HostMemStreamDetach(&stream_, data_);
        decoder_->Close();
        decoder_->Release();
        tornello::HostMemStreamDestroy(&stream_);
    }
    OpenedDecoder(const OpenedDecoder&) = delete;
    OpenedDecoder& operator=(const OpenedDecoder&) = delete;

    bool Opened() const { return opened_; }
    // The stream's format, and its PCM bytes in that format; only for an
    // opened decoder.
    const tornello::HostFormatRecord& Format() const { return decoder_->streamFormat; }
    uint32_t DataSize() const { return decoder_->GetDataSize(); }

    // PCM in the stream's format, or, once SetOutputFormat has named one, as
    // the host converts it to that format; 0 at the end.
    void SetOutputFormat(const tornello::HostFormatRecord& format) { decoder_->SetOutputFormat(&format); }
    uint32_t Read(void* buffer, uint32_t size) {
        uint32_t read = 0;
        if (decoder_->Read(buffer, size, &read) == 0) return 0;
        return read;
    }
    uint32_t ReadConverted(void* buffer, uint32_t size) {
        uint32_t read = 0;
        if (tornello::HostDecoderReadConverted(decoder_, buffer, size, &read) == 0) return 0;
        return read;
    }

private:
    tornello::HostSoundDecoder* decoder_ = nullptr;
    const uint8_t* data_;
    tornello::HostMemStream stream_{};
    bool opened_ = false;
};

}  // namespace play
