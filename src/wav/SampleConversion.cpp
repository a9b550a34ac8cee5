#include "wav/SampleConversion.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "bank/SampleBank.h"
#include "platform/RiffWriter.h"
#include "core/LittleEndian.h"

namespace tornello {
namespace {

// Registry type names, indexed by the detected type.
constexpr int kTypeWav = 0;
constexpr const char16_t* kTypeNames[] = {u"wav", u"ogg", u"mp3"};

// What a WAV source is brought to: the byte rate the fill counts with.
constexpr HostFormatRecord kWavTarget{1, 1, 44100, 88200, 2, 16, 0};

// Header bytes and the trailing byte of a layout B image around its PCM.
constexpr uint32_t kImageOverhead = 47;

bool StartsWith(const uint8_t* image, uint32_t length, const char* prefix) {
    const size_t count = std::strlen(prefix);
    return length >= count && std::memcmp(image, prefix, count) == 0;
}

// The index into kTypeNames of the image's type, or -1 for another kind.
int DetectType(const uint8_t* image, uint32_t length) {
    if (StartsWith(image, length, "RIFF")) return 0;
    if (StartsWith(image, length, "OggS")) return 1;
    if (StartsWith(image, length, "ID3")) return 2;
    if (length >= 1 && image[0] == 0xFF) return 2;
    return -1;
}

bool SameName(const char16_t* a, const char16_t* b) {
    if (a == nullptr || b == nullptr) return false;
    while (*a != u'\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Position of the first registry entry named `typeName`, or -1 when there
// is none or the first one stands at position 0, which is not used. The
// count is asked again before each step.
int32_t FindFormat(HostSoundFormatRegistry& registry, const char16_t* typeName) {
    if (registry.FormatCount() <= 0) return -1;
    for (int32_t p = 0; p < registry.FormatCount(); ++p) {
        const HostFormatEntry* entry = registry.FormatEntry(p);
        if (entry != nullptr && SameName(entry->typeName, typeName)) return p == 0 ? -1 : p;
    }
    return -1;
}

bool SamePcmLayout(const HostFormatRecord& a, const HostFormatRecord& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels &&
           a.sampleRate == b.sampleRate && a.bitsPerSample == b.bitsPerSample;
}

// A decoder and the memory stream it reads the stored image through. Both
// are let go when the session ends, on every way out of the conversion.
class DecodingSession {
public:
    DecodingSession(HostSoundDecoder* decoder, const uint8_t* image, uint32_t length)
        : decoder_(decoder), image_(image) {
        HostMemStreamInit(&stream_);
        HostMemStreamAttach(&stream_, image, length);
    }
    ~DecodingSession() {
        HostMemStreamDetach(&stream_, image_);
        decoder_->Close();
        decoder_->Release();
        HostMemStreamDestroy(&stream_);
    }
    DecodingSession(const DecodingSession&) = delete;
    DecodingSession& operator=(const DecodingSession&) = delete;

    HostSoundDecoder& Decoder() { return *decoder_; }
    HostMemStream* Stream() { return &stream_; }

private:
    HostSoundDecoder* decoder_;
    const uint8_t* image_;
    HostMemStream stream_{};
};

struct FreeDeleter {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using ZeroedBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

ZeroedBuffer AllocateZeroed(size_t size) {
    return ZeroedBuffer(static_cast<uint8_t*>(std::calloc(size, 1)));
}

// The 18 bytes of a format chunk with its extra-size field.
struct FormatBytes {
    uint8_t bytes[18];
};

FormatBytes EncodeFormat(const HostFormatRecord& format) {
    FormatBytes out{};
    PutLe16(out.bytes + 0, format.formatTag);
    PutLe16(out.bytes + 2, format.channels);
    PutLe32(out.bytes + 4, format.sampleRate);
    PutLe32(out.bytes + 8, format.byteRate);
    PutLe16(out.bytes + 12, format.blockAlign);
    PutLe16(out.bytes + 14, format.bitsPerSample);
    PutLe16(out.bytes + 16, format.extraSize);
    return out;
}

// Writes the layout B image: RIFF "WAVE", "fmt " with the 18-byte format
// record, "data" with the PCM and, for an odd size, its pad byte.
bool WriteImage(uint8_t* image, uint32_t imageSize, const HostFormatRecord& format,
                const uint8_t* pcm, uint32_t pcmSize) {
    const FormatBytes formatBytes = EncodeFormat(format);
    RiffWriter writer;
    return writer.Open(image, imageSize) && writer.CreateRiffChunk(u"WAVE") &&
           writer.CreateChunk(u"fmt ") &&
           writer.Write(formatBytes.bytes, sizeof formatBytes.bytes) &&
           writer.Ascend() && writer.CreateChunk(u"data") && writer.Write(pcm, pcmSize) &&
           writer.Ascend() && writer.Ascend() && writer.Close();
}

// The sample's image decoded and written as a layout B image.
struct ConvertedImage {
    ZeroedBuffer bytes;
    uint32_t size = 0;
};

// Decodes the stored image of `handle` into a new layout B image; empty when
// it cannot be converted. The decoder reads a private copy of the stored
// image, so no rule of the bank is held while it decodes and no other
// object's replace of that sample can pull the bytes from under it.
ConvertedImage DecodeAsWav(const HostSnapshot& host, SampleHandle handle) {
    const StoredImageCopy source = CopyStoredImage(host.context, handle);
    if (!source) return {};
    const uint32_t length = source.length;
    const uint8_t* image = source.bytes.get();

    const int type = DetectType(image, length);
    if (type < 0) return {};

    HostSoundFormatRegistry* registry = host.registry;
    if (registry == nullptr) return {};
    const int32_t position = FindFormat(*registry, kTypeNames[type]);
    if (position < 0) return {};
    HostSoundDecoder* decoder = registry->CreateDecoder(position);
    if (decoder == nullptr) return {};

    DecodingSession session(decoder, image, length);
    session.Decoder().Open(session.Stream());

    HostFormatRecord format = session.Decoder().streamFormat;
    const uint32_t sizeBefore = session.Decoder().GetDataSize();
    // The converting read is used whenever the decoder has to change the
    // PCM, not only when the byte count changes: some sources keep their
    // byte count (22050 Hz stereo, 88200 Hz 8-bit mono, 11025 Hz stereo
    // float), and their PCM must not end up under a 44100 Hz mono header.
    bool converting = false;
    if (type == kTypeWav) {
        session.Decoder().SetOutputFormat(&kWavTarget);
        const HostFormatRecord streamFormat = format;
        format = session.Decoder().outputFormat;
        converting = !SamePcmLayout(streamFormat, format);
    }

    const uint32_t pcmSize = session.Decoder().GetDataSize();
    // Nothing decoded (also a decoder that could not open the image): the
    // stored sample stays as it was rather than becoming silence.
    if (pcmSize == 0 || pcmSize > UINT32_MAX - kImageOverhead) return {};
    if (type == kTypeWav && pcmSize != sizeBefore) converting = true;

    ZeroedBuffer pcm = AllocateZeroed(pcmSize);
    if (!pcm) return {};
    session.Decoder().SetPosition(0);
    uint32_t bytesRead = 0;
    if (converting) {
        HostDecoderReadConverted(&session.Decoder(), pcm.get(), pcmSize, &bytesRead);
    } else {
        session.Decoder().Read(pcm.get(), pcmSize, &bytesRead);
    }

    const uint32_t imageSize = pcmSize + kImageOverhead;
    ZeroedBuffer wav = AllocateZeroed(imageSize);
    if (!wav) return {};
    if (!WriteImage(wav.get(), imageSize, format, pcm.get(), pcmSize)) return {};
    return {std::move(wav), imageSize};
}

}  // namespace

bool ConvertSampleToWav(const HostSnapshot& host, SampleHandle handle, const char16_t* name) {
    const ConvertedImage converted = DecodeAsWav(host, handle);
    if (!converted.bytes) return false;
    // An image that is already exactly this is left alone, so that fills
    // reading it see no change.
    return ReplaceSourceImage(host.context, handle, name, converted.bytes.get(), converted.size);
}

}  // namespace tornello
