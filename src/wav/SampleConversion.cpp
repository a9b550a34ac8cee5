#include "wav/SampleConversion.h"

#include "bank/SampleBank.h"
#include "wav/SourceDecode.h"

namespace tornello {

bool ConvertSampleToWav(const HostSnapshot& host, SampleHandle handle, const char16_t* name) {
    // The decoder reads a private copy of the stored image, so no rule of
    // the bank is held while it decodes and no other object's replace of
    // that sample can pull the bytes from under it.
    const std::unique_ptr<SourceDecode> decode = SourceDecode::Open(host, handle);
    if (!decode) return false;
    const ConvertedImage converted = decode->DecodeWhole();
    if (!converted.bytes) return false;
    // An image that is already exactly this is left alone, so that fills
    // reading it see no change.
    return ReplaceSourceImage(host.context, handle, name, converted.bytes.get(), converted.size);
}

}  // namespace tornello
