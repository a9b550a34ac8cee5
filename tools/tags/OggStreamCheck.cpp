#include "tools/tags/OggStreamCheck.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace play {
namespace {

// The image goes to libogg in pieces of this many bytes.
constexpr size_t kPiece = 65536;

// libogg's sync state over the image, fed piece by piece, and cleared on
// every way out.
class PageSync {
public:
    PageSync(const uint8_t* data, size_t size) : data_(data), size_(size) { ogg_sync_init(&sync_); }
    ~PageSync() { ogg_sync_clear(&sync_); }
    PageSync(const PageSync&) = delete;
    PageSync& operator=(const PageSync&) = delete;

    // The next page: > 0 its length, < 0 bytes skipped (no page, or one
    // whose checksum fails), 0 when the rest of the image is no whole page.
    long Next(ogg_page& page) {
        for (;;) {
            const long n = ogg_sync_pageseek(&sync_, &page);
            if (n != 0 || fed_ == size_) return n;
            const size_t piece = std::min(kPiece, size_ - fed_);
            char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(piece));
            if (buffer == nullptr) return 0;
            std::memcpy(buffer, data_ + fed_, piece);
            ogg_sync_wrote(&sync_, static_cast<long>(piece));
            fed_ += piece;
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t fed_ = 0;
    ogg_sync_state sync_{};
};

}  // namespace

bool IsOneWholeOggStream(const uint8_t* data, size_t size) {
    PageSync sync(data, size);
    ogg_page page{};
    size_t walked = 0;
    long pages = 0, serial = 0;
    bool ended = false;
    for (;;) {
        const long n = sync.Next(page);
        if (n < 0) return false;
        if (n == 0) break;
        walked += static_cast<size_t>(n);
        if (ended) return false;  // a page after the end of the stream
        if (pages == 0) serial = ogg_page_serialno(&page);
        if (ogg_page_serialno(&page) != serial || ogg_page_pageno(&page) != pages ||
            (ogg_page_bos(&page) != 0) != (pages == 0)) {
            return false;
        }
        ended = ogg_page_eos(&page) != 0;
        ++pages;
    }
    return pages > 0 && ended && walked == size;
}

}  // namespace play
