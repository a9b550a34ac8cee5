/*
 * Drives a decode into a stored image through the bank's in-place calls, keeping the write
 * position and a running digest of the header and the written bytes.
 */
#include "bank/InPlaceWriter.h"

namespace tornello {

InPlaceWriter::~InPlaceWriter() {
    // Puts the source back only when an image was placed and is not finished; a kDoneByAnother
    // result from Write counts as finished.
    if (image_.held && !Finished()) AbandonDecodeInPlace(context_, handle_, image_);
}

bool InPlaceWriter::Begin(SampleContext context, SampleHandle handle, const char16_t* name,
                          const uint8_t* image, uint32_t length, uint32_t headerLength,
                          SharedSource source) {
    image_ = BeginDecodeInPlace(context, handle, name, image, length, headerLength,
                                std::move(source));
    if (!image_.held) return false;
    context_ = context;
    handle_ = handle;
    headerLength_ = headerLength;
    hasher_.Update(image, headerLength);
    return true;
}

InPlaceWrite InPlaceWriter::Write(const uint8_t* bytes, uint32_t count) {
    const uint32_t written = Written();
    const InPlaceWrite result =
        WriteInPlace(context_, handle_, image_, headerLength_ + written, bytes, count);
    if (result == InPlaceWrite::kWritten) {
        hasher_.Update(bytes, count);
        written_.store(written + count, std::memory_order_release);
    } else if (result == InPlaceWrite::kDoneByAnother) {
        finished_.store(true, std::memory_order_release);
    }
    return result;
}

void InPlaceWriter::Finish() {
    // The unwritten tail stays zero in the image, so zeros are hashed for it: length 1000, header
    // 44 and 900 written gives 56.
    hasher_.UpdateZeros(image_.length - headerLength_ - Written());
    FinishDecodeInPlace(handle_, image_, hasher_.Final());
    finished_.store(true, std::memory_order_release);
}

}  // namespace tornello
