/*
 * Walks an Ogg image page by page with libogg's sync layer, without decoding a packet, and records
 * in an OggPageWalk what the pages show: whole pages, streams begun, where the first damage lies,
 * bytes skipped, the first stream's granules and any cut page at the end. PageSync feeds the image
 * to libogg in pieces only as libogg asks for more, and hands back one page or one skip at a time.
 * WalkOggPages turns that sequence into the walk. OneWholeStream and OggDamageText then judge the
 * walk; neither reads the image again.
 */
#include "tools/tags/OggStreamCheck.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

#include "tools/sound/TextFormat.h"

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
            // A page or a skip is returned at once. Another piece is fed only when libogg needs
            // more bytes and some are left, so a 0 after the last piece means the buffered rest is
            // no whole page.
            if (n != 0 || fed_ == size_) return n;
            const size_t piece = std::min(kPiece, size_ - fed_);
            char* buffer = ogg_sync_buffer(&sync_, static_cast<long>(piece));
            // If libogg cannot make room, the walk ends as it does at the image's end, and the
            // bytes not yet fed count as cut page bytes.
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

// Decimal units, e.g. 2500000 gives "2.5 MB" and 12345 gives "12 kB".
std::string Size(size_t bytes) {
    if (bytes >= 1000 * 1000) return Format("%.1f MB", bytes / 1e6);
    if (bytes >= 1000) return Format("%.0f kB", bytes / 1e3);
    return Format("%zu bytes", bytes);
}

// Seconds to a tenth, or to a hundredth below ten seconds.
std::string Seconds(double seconds) { return Format(seconds < 10 ? "%.2f s" : "%.1f s", seconds); }

}  // namespace

bool OggPageWalk::OneWholeStream() const {
    return pages > 0 && streams == 1 && endsStream && cutPageBytes == 0 && !damagedAt && damagedBytes == 0;
}

OggPageWalk WalkOggPages(const uint8_t* data, size_t size) {
    OggPageWalk walk;
    walk.bytes = size;
    PageSync sync(data, size);
    ogg_page page{};
    size_t at = 0;
    // expected is checked only for pages after a begin-of-stream page, so the first page of a
    // stream is judged by the begin branch alone.
    long firstSerial = 0, serial = 0, expected = 0;
    bool inStream = false, firstStreamOver = false;
    for (;;) {
        const long n = sync.Next(page);
        if (n == 0) break;
        if (n < 0) {
            // Only the first skip sets damagedAt, but every skip adds to damagedBytes and moves
            // the offset, so later offsets still point into the image.
            if (!walk.damagedAt) walk.damagedAt = at;
            walk.damagedBytes += static_cast<size_t>(-n);
            at += static_cast<size_t>(-n);
            continue;
        }
        const long number = ogg_page_pageno(&page);
        if (ogg_page_bos(&page) != 0) {
            // A stream begin whose page number is not 0 is damage at its offset, though it still
            // starts a stream.
            if (number != 0 && !walk.damagedAt) walk.damagedAt = at;
            ++walk.streams;
            if (walk.streams == 1) firstSerial = ogg_page_serialno(&page);
            // From a second stream on, granules stop updating, even for a later page that carries
            // the first serial again.
            if (walk.streams > 1) firstStreamOver = true;
            serial = ogg_page_serialno(&page);
            inStream = true;
        } else if (!inStream || ogg_page_serialno(&page) != serial || number != expected) {
            // A page of no stream begun, of another, or after a gap.
            if (!walk.damagedAt) {
                walk.damagedAt = at;
                // Set only when the first damage is a later page of the current stream: expecting
                // page 5 and finding page 7 means a page is missing. A lower number, or another
                // serial, is plain damage.
                walk.pageMissing = inStream && ogg_page_serialno(&page) == serial && number > expected;
            }
        }
        // Set after every page, damaged or not, so a single gap is reported once and the pages
        // after it are checked against each other.
        expected = number + 1;
        const int64_t granule = ogg_page_granulepos(&page);
        // Pages with granule -1 (no packet ends on them) leave both granules as they were.
        if (!firstStreamOver && ogg_page_serialno(&page) == firstSerial && granule >= 0) {
            walk.lastGranule = granule;
            if (!walk.damagedAt) walk.granuleBeforeDamage = granule;
        }
        // Overwritten on each page, so after the loop it tells only whether the last whole page
        // ends a stream.
        walk.endsStream = ogg_page_eos(&page) != 0;
        if (walk.endsStream) inStream = false;
        ++walk.pages;
        at += static_cast<size_t>(n);
    }
    // at counts the bytes of pages and skips; what libogg never returned is a cut page. A
    // 1000-byte image with pages up to byte 960 gives 40.
    walk.cutPageBytes = size - std::min(size, at);
    return walk;
}

bool IsOneWholeOggStream(const uint8_t* data, size_t size) { return WalkOggPages(data, size).OneWholeStream(); }

std::string OggDamageText(const OggPageWalk& walk, uint64_t heardFrames, uint32_t rate) {
    // Empty for an undamaged walk, and also for a zero rate, which the divisions below could not
    // use.
    if (!walk.Damaged() || rate == 0) return "";
    const double heard = double(heardFrames) / rate;
    const double announced = walk.lastGranule > 0 ? double(walk.lastGranule) / rate : 0;
    const std::string ofAnnounced =
        announced > heard + 0.05 ? Format(" of %s announced (%.0f%%)", Seconds(announced).c_str(), 100 * heard / announced)
                                 : "";
    // Damage inside the image is reported first. The cut-end sentence below serves only a walk
    // whose sole fault is its end.
    if (walk.damagedAt) {
        const std::string what = walk.pageMissing ? "a page is missing" : "a page is damaged (its checksum fails, or bytes that are no page)";
        return Format("damaged: %s at byte %zu of %zu (%.0f%% into the file): the sound the module decodes ends "
                      "at %s%s",
                      what.c_str(), *walk.damagedAt, walk.bytes, 100.0 * double(*walk.damagedAt) / double(walk.bytes),
                      Seconds(heard).c_str(), ofAnnounced.c_str());
    }
    const std::string where =
        walk.cutPageBytes > 0 ? Format("the file ends %zu bytes into a page", walk.cutPageBytes) : "no page ends it";
    return Format("damaged: the stream ends before its last page (%s): it breaks off at %s%s; a file cut "
                  "at %s?",
                  where.c_str(), Seconds(heard).c_str(), ofAnnounced.c_str(), Size(walk.bytes).c_str());
}

}  // namespace play
