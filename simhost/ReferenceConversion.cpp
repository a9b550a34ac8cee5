/*
 * Makes reference PCM by opening the simulated host's decoders on a memory stream over the image.
 * DecodePlainly reads a decoder's own output until it has the reported data size or a read gives
 * nothing. ConvertInOneRead returns that output when it already is 16-bit PCM of the asked shape;
 * otherwise it opens a WAV image of it (the source itself when that is a WAV) and asks for the
 * whole target size in one converting read. OpenDecoder ties the decoder and its stream together
 * for the span of one conversion.
 */
#include "simhost/ReferenceConversion.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "host/HostRuntime.h"
#include "simhost/MemoryStream.h"
#include "simhost/SimServices.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/StreamDecoder.h"
#include "simhost/WavFileBytes.h"

namespace simhost {
namespace {

// The type is taken from the first bytes: "RIFF", "OggS", "ID3" or a leading 0xFF byte; anything
// else gives an empty type.
std::u16string_view TypeOf(std::span<const uint8_t> image) {
    auto starts = [&image](const char* prefix) {
        const size_t count = std::strlen(prefix);
        return image.size() >= count && std::memcmp(image.data(), prefix, count) == 0;
    };
    if (starts("RIFF")) return u"wav";
    if (starts("OggS")) return u"ogg";
    if (starts("ID3") || (!image.empty() && image[0] == 0xFF)) return u"mp3";
    return {};
}

// A decoder of the simulated host opened on `image`, which it reads until
// it is released.
class OpenDecoder {
public:
    explicit OpenDecoder(std::span<const uint8_t> image) {
        const auto make = SoundFormatRegistry::DecoderFor(TypeOf(image), DecodeMode::kAtOpen,
                                                          DecodeReads::kWhole);
        // With no decoder for the type, decoder_ stays null, Opened() gives null and the
        // destructor does nothing.
        if (!make) return;
        decoder_ = static_cast<StreamDecoder*>(make());
        decoder_->UseConverter(DecodeConverter::kCarried);
        MemStreamInit(&stream_);
        MemStreamAttach(&stream_, image.data(), static_cast<uint32_t>(image.size()));
        // Open answers nonzero on success; a failed open keeps the decoder for release but hides
        // it from Opened().
        opened_ = decoder_->Open(&stream_) != 0;
    }
    ~OpenDecoder() {
        // The stream is destroyed only when a decoder was made, since only then was it
        // initialised.
        if (decoder_ == nullptr) return;
        decoder_->Release();
        MemStreamDestroy(&stream_);
    }
    OpenDecoder(const OpenDecoder&) = delete;
    OpenDecoder& operator=(const OpenDecoder&) = delete;

    StreamDecoder* Opened() { return opened_ ? decoder_ : nullptr; }

private:
    StreamDecoder* decoder_ = nullptr;
    tornello::HostMemStream stream_{};
    bool opened_ = false;
};

}  // namespace

std::optional<ReferencePcm> DecodePlainly(std::span<const uint8_t> image) {
    OpenDecoder open(image);
    StreamDecoder* decoder = open.Opened();
    if (decoder == nullptr) return std::nullopt;
    ReferencePcm out;
    out.formatTag = decoder->streamFormat.formatTag;
    out.channels = decoder->streamFormat.channels;
    out.sampleRate = decoder->streamFormat.sampleRate;
    out.bitsPerSample = decoder->streamFormat.bitsPerSample;
    // The buffer is sized from the decoder's data size and zero-filled, so a decode that ends
    // early leaves zeros at its tail.
    out.pcm.resize(decoder->GetDataSize());
    decoder->SetPosition(0);
    uint32_t done = 0;
    while (done < out.pcm.size()) {
        uint32_t got = 0;
        decoder->Read(out.pcm.data() + done, static_cast<uint32_t>(out.pcm.size()) - done, &got);
        if (got == 0) break;
        done += got;
    }
    return out;
}

std::optional<ReferencePcm> ConvertInOneRead(std::span<const uint8_t> image, uint16_t channels,
                                             uint32_t sampleRate) {
    std::optional<ReferencePcm> plain = DecodePlainly(image);
    // A failed decode and PCM already of the target shape both return the plain result as it is.
    if (!plain || (plain->channels == channels && plain->sampleRate == sampleRate &&
                   plain->formatTag == 1 && plain->bitsPerSample == 16)) {
        return plain;
    }
    // What the module converts is a WAV image: the source itself, or the
    // image its first conversion made of an Ogg or MP3 source.
    std::vector<uint8_t> wav(image.begin(), image.end());
    if (TypeOf(image) != u"wav") {
        WavShape shape;
        shape.formatTag = plain->formatTag;
        shape.channels = plain->channels;
        shape.sampleRate = plain->sampleRate;
        shape.bitsPerSample = plain->bitsPerSample;
        // An Ogg or MP3 source becomes a WAV image of its decoded PCM in the decoder's own format.
        wav = WavFileBytes(shape, plain->pcm);
    }
    OpenDecoder open(wav);
    StreamDecoder* decoder = open.Opened();
    if (decoder == nullptr) return std::nullopt;
    // Two channels give 4 bytes per frame; at 44100 Hz that is 176400 bytes per second.
    const uint16_t blockAlign = static_cast<uint16_t>(channels * 2);
    const tornello::HostFormatRecord target{1, channels, sampleRate, sampleRate * blockAlign,
                                            blockAlign, 16, 0};
    decoder->SetOutputFormat(&target);
    ReferencePcm out;
    out.formatTag = 1;
    out.channels = channels;
    out.sampleRate = sampleRate;
    out.bitsPerSample = 16;
    // The size is asked for after the output format is set, so it is the decoder's answer for the
    // 16-bit target.
    out.pcm.resize(decoder->GetDataSize());
    decoder->SetPosition(0);
    uint32_t got = 0;
    // One ReadConverted for the whole buffer, so the converter runs once over the source with its
    // state carried through.
    decoder->ReadConverted(out.pcm.data(), static_cast<uint32_t>(out.pcm.size()), &got);
    return out;
}

}  // namespace simhost
