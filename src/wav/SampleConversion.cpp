#include "wav/SampleConversion.h"

#include "bank/SampleBank.h"
#include "wav/SourceDecode.h"

namespace tornello {

Conversion ConvertSample(const HostSnapshot& host, SampleHandle handle, const char16_t* name,
                         std::optional<PcmShape> wavShape) {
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
