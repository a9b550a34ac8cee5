#include "ogg/OggLinks.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace tornello {
namespace {

// Bytes handed to the page finder at a time: its buffer holds at most a
// page (under 64 KiB) and this, never a copy of the whole image.
constexpr uint32_t kFeedBytes = 4096;

// libogg's page finder over a part of the image, fed as it asks.
class PageWalk {
public:
    PageWalk(const uint8_t* data, uint32_t size, uint32_t from)
        : data_(data), size_(size), fed_(from), at_(from) {
        ogg_sync_init(&sync_);
    }
    ~PageWalk() { ogg_sync_clear(&sync_); }
    PageWalk(const PageWalk&) = delete;
    PageWalk& operator=(const PageWalk&) = delete;

    // The next whole page with a good checksum, and its offset in the
    // image; false at the end of the image or on an incomplete page.
    bool Next(ogg_page& page, uint32_t& offset) {
        for (;;) {
            const long result = ogg_sync_pageseek(&sync_, &page);
            if (result > 0) {
                offset = at_;
                at_ += static_cast<uint32_t>(result);
                return true;
            }
            if (result < 0) {
                at_ += static_cast<uint32_t>(-result);  // bytes that are no page
                continue;
            }
            if (!Feed()) return false;
        }
    }

private:
    bool Feed() {
        const uint32_t count = std::min(kFeedBytes, size_ - fed_);
        if (count == 0) return false;
        char* buffer = ogg_sync_buffer(&sync_, count);
        if (buffer == nullptr) return false;
        std::memcpy(buffer, data_ + fed_, count);
        ogg_sync_wrote(&sync_, count);
        fed_ += count;
        return true;
    }

    const uint8_t* data_;
    uint32_t size_;
    uint32_t fed_;  // bytes of the image handed to the finder so far
    uint32_t at_;   // offset of the next byte the finder will look at
    ogg_sync_state sync_;
};

}  // namespace

OggLinkBytes OggLinkAt(const uint8_t* data, uint32_t size, uint32_t from) {
    if (data == nullptr || from >= size) return {from, 0};
    PageWalk walk(data, size, from);
    bool pastBeginnings = false;  // a page of another kind has been seen
    ogg_page page;
    uint32_t offset = 0;
    while (walk.Next(page, offset)) {
        if (ogg_page_bos(&page) == 0) {
            pastBeginnings = true;
        } else if (pastBeginnings) {
            return {from, offset - from};
        }
    }
    return {from, size - from};
}

}  // namespace tornello
