// What an Ogg image's pages say of it, found by walking them with libogg
// without decoding: whether it is one whole logical stream (what lets the
// tool trust the length the stream announces instead of decoding it all),
// and where it is damaged: cut short, a page whose checksum fails or that
// is missing, bytes that are no page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace play {

struct OggPageWalk {
    size_t bytes = 0;        // of the image
    long pages = 0;          // whole pages whose checksum holds
    long streams = 0;        // logical streams begun
    bool endsStream = false; // its last page ends a stream
    // Bytes at the image's end that are no whole page: a page cut short.
    size_t cutPageBytes = 0;
    // The first damage before that: bytes that are no page whose checksum
    // holds (a damaged page, or stray bytes), or a page number skipped.
    std::optional<size_t> damagedAt;  // byte offset in the image
    bool pageMissing = false;         // the first damage is a skipped page number
    size_t damagedBytes = 0;          // all bytes skipped between pages
    // The first stream's last granule position (frames decoded up to the
    // end of its last page), and that of its last page before the first
    // damage; -1 where none is known.
    int64_t lastGranule = -1;
    int64_t granuleBeforeDamage = -1;

    // Every byte lies in a page whose checksum holds, all pages belong to
    // one stream, numbered from 0 without a gap, the first begins the
    // stream and only the last ends it.
    bool OneWholeStream() const;
    // Cut short, or damaged on the way.
    bool Damaged() const { return !endsStream || cutPageBytes > 0 || damagedAt.has_value(); }
};

OggPageWalk WalkOggPages(const uint8_t* data, size_t size);

bool IsOneWholeOggStream(const uint8_t* data, size_t size);

// A sentence for the author of a damaged file: what is wrong, where the
// sound breaks off (`heardFrames` of `rate` Hz) against what the stream
// announces, and how much of the file that is. Empty for a file that is
// not damaged.
std::string OggDamageText(const OggPageWalk& walk, uint64_t heardFrames, uint32_t rate);

}  // namespace play
