#include "wav/SampleConversion.h"

#include "bank/SampleBank.h"
#include "wav/SourceDecode.h"
#include "wav/WavFormat.h"

namespace tornello {

namespace {

// What the bank's image of a sample says of its PCM, read under the bank's
// reading rule: whether it is a WAV, with which format, and whether it
// holds plain 16-bit PCM.
struct StoredWav {
    bool wav = false;
    bool plainPcm16 = false;
    WavFormat format;
};

StoredWav ReadStoredWav(SampleContext context, SampleHandle handle) {
    const auto reading = LockBankForReading();
    const ImageToRead image = StoredImageToRead(context, handle);
    if (image.bytes == nullptr) return {};
    StoredWav stored;
    stored.wav = FindWavFormat(image.bytes, image.length, stored.format);
    stored.plainPcm16 = stored.wav && HoldsPlainPcm16(image.bytes, image.length, stored.format);
    return stored;
}

}  // namespace

bool StoredAsPlainPcm16(SampleContext context, SampleHandle handle,
                        std::optional<PcmShape> wavShape) {
    const StoredWav stored = ReadStoredWav(context, handle);
    if (!stored.plainPcm16) return false;
    return !wavShape || (wavShape->channels == stored.format.channels &&
                         wavShape->sampleRate == stored.format.sampleRate);
}

bool DecodableWhilePlaying(SampleContext context, SampleHandle handle) {
    const StoredWav stored = ReadStoredWav(context, handle);
    if (!stored.wav) return true;
    const bool pcm16 = stored.format.formatTag == 1 && stored.format.bitsPerSample == 16;
    return pcm16 && !stored.plainPcm16;
}

Conversion ConvertSample(const HostSnapshot& host, SampleHandle handle, const char16_t* name,
                         std::optional<PcmShape> wavShape) {
    // 16-bit PCM is what the merge copies: the game's own image is left as
    // it is, for every other use the game makes of it.
    if (StoredAsPlainPcm16(host.context, handle, wavShape)) return Conversion::kKeptAsStored;
    // The decoder reads a private copy of the stored image, so no rule of
    // the bank is held while it decodes and no other object's replace of
    // that sample can pull the bytes from under it.
    const std::unique_ptr<SourceDecode> decode = SourceDecode::Open(host, handle, wavShape);
    if (!decode) return Conversion::kUnchanged;
    const ConvertedImage converted = decode->DecodeWhole();
    if (!converted.bytes) return Conversion::kUnchanged;
    // An image that is already exactly this is left alone, so that fills
    // reading it see no change; one that is no longer what was read (the
    // game put a sample of its own there) is left alone too.
    switch (ReplaceSourceImage(host.context, handle, name, converted.bytes.get(), converted.size,
                               decode->SourceBytes(), decode->SourceLength())) {
        case SourceReplace::kReplaced:
            return Conversion::kReplaced;
        case SourceReplace::kAlreadyStored:
            return Conversion::kUnchanged;
        case SourceReplace::kChanged:
            break;
    }
    return Conversion::kSourceChanged;
}

bool ConvertSampleToWav(const HostSnapshot& host, SampleHandle handle, const char16_t* name,
                        std::optional<PcmShape> wavShape) {
    return ConvertSample(host, handle, name, wavShape) == Conversion::kReplaced;
}

}  // namespace tornello
