// The writing side of a source decoded straight into its stored image (see
// BeginDecodeInPlace): the image placed in the bank, the bytes written
// into it after its header, and their digest, taken as they are written so
// that the finished image is recorded without reading it again. A writer
// destroyed before it is finished puts the source back.
//
// One thread at a time writes; others may read Written() and InBank().
#pragma once

#include <atomic>
#include <cstdint>

#include "bank/SampleBank.h"
#include "core/ImageHash.h"

namespace tornello {

class InPlaceWriter {
public:
    InPlaceWriter() = default;
    ~InPlaceWriter();
    InPlaceWriter(const InPlaceWriter&) = delete;
    InPlaceWriter& operator=(const InPlaceWriter&) = delete;

    // Stores `image` (`length` bytes, the first `headerLength` written, the
    // rest zero) in place of `source` under `handle`. False, with nothing
    // changed, when the bank no longer holds the very source.
    bool Begin(SampleContext context, SampleHandle handle, const char16_t* name,
               const uint8_t* image, uint32_t length, uint32_t headerLength, SharedSource source);
    // Writes the next `count` bytes after those written so far.
    InPlaceWrite Write(const uint8_t* bytes, uint32_t count);
    // The rest of the image stays zero: the decode is done, and others read
    // the image from now on.
    void Finish();

    bool Placed() const { return image_.held; }
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    uint32_t Written() const { return written_.load(std::memory_order_acquire); }
    SettledImage InBank() const { return {image_.held, image_.place, image_.generation}; }

private:
    SampleContext context_{};
    SampleHandle handle_ = 0;
    InPlaceImage image_;
    uint32_t headerLength_ = 0;
    ImageHasher hasher_;
    std::atomic<uint32_t> written_{0};
    std::atomic<bool> finished_{false};
};

}  // namespace tornello
