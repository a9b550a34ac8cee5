// Where the links of a chained Ogg image lie. A chained image holds
// logical streams one after another: each link begins with the
// beginning-of-stream pages of its streams, and ends where the next one's
// begin. The links are found by walking the pages as libogg finds them
// (checksums verified, bytes between pages skipped), without decoding.
#pragma once

#include <cstdint>

namespace tornello {

// The bytes of one link: from its first page (for the first link, from the
// start of the image) up to the next link's first page or the end.
struct OggLinkBytes {
    uint32_t offset = 0;
    uint32_t size = 0;

    uint32_t End() const { return offset + size; }
};

// The link that begins at `from` (0, or where an earlier link ends). A
// beginning-of-stream page that follows a page of another kind begins the
// next link, whatever its serial number: a stream that begins again under
// the same number is a link of its own too. An incomplete page ends the
// walk, as it ends a read.
OggLinkBytes OggLinkAt(const uint8_t* data, uint32_t size, uint32_t from);

}  // namespace tornello
