// A decoder of the simulated host opened on a sound file's bytes, as the
// host opens one to convert a sample; the tool reads formats and lengths
// through it.
#pragma once

#include "host/HostRuntime.h"
#include "tools/SoundFile.h"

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

// A decoder of the simulated host opened on a file's bytes, let go on every
// way out.
class OpenedDecoder {
public:
    OpenedDecoder(tornello::HostSoundDecoder* decoder, const SoundFile& file)
        : decoder_(decoder), data_(file.bytes.data()) {
        tornello::HostMemStreamInit(&stream_);
        tornello::HostMemStreamAttach(&stream_, data_, static_cast<uint32_t>(file.bytes.size()));
        opened_ = decoder_->Open(&stream_) != 0;
    }
    ~OpenedDecoder() {
        tornello::HostMemStreamDetach(&stream_, data_);
        decoder_->Close();
        decoder_->Release();
        tornello::HostMemStreamDestroy(&stream_);
    }
    OpenedDecoder(const OpenedDecoder&) = delete;
    OpenedDecoder& operator=(const OpenedDecoder&) = delete;

    bool Opened() const { return opened_; }
    const tornello::HostFormatRecord& Format() const { return decoder_->streamFormat; }
    // PCM bytes of the whole stream in its own format.
    uint32_t DataSize() const { return decoder_->GetDataSize(); }

private:
    tornello::HostSoundDecoder* decoder_;
    const uint8_t* data_;
    tornello::HostMemStream stream_{};
    bool opened_ = false;
};

}  // namespace play
