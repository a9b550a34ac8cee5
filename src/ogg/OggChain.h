// A chained Ogg image read as one sound, link by link, each link opened on
// its own bytes as if it were a file of its own, in its own format. The
// first link sets the format; the links after it that keep that format
// carry the sound on, and the first that does not (another channel count or
// rate, or no Vorbis stream that can be opened) ends it. Ending the sound
// there rather than converting such a link keeps every sample played one
// that the file holds: a conversion would resample or remix music in a way
// that its author never heard, and the loop tags count frames at the first
// link's rate.
//
// Opening each link on its own is what makes the sound the one a straight
// read of the links gives. libvorbisfile's seekable open of a whole chain
// reads the later links' headers before it seeks back to the first link's
// audio, which leaves its decoder in a state where that seek no longer
// knows the page it lands on as the link's first; when that page is also
// the link's last (a short link's audio in one page), it drops every
// packet of it, and the sound begins with the second link. It also takes
// links by serial number, so a link that reuses the number of the one
// before is decoded as part of it, with the wrong set-up.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "ogg/OggLinks.h"
#include "ogg/OggMemorySource.h"

namespace tornello {

// Every decode reads blocks of this many bytes of 16-bit PCM at most.
inline constexpr int kOggReadLength = 4096;

// What became of one link of the image.
enum class OggLinkFate {
    kTaken,        // decoded whole into the sound
    kBrokeOff,     // decoded up to a decoding error, where the sound ends
    kNotVorbis,    // no Vorbis stream that can be opened: the sound ends before it
    kOtherFormat,  // another channel count or rate than the first: the sound ends before it
    kNotRead,      // the sound ended at an earlier link
};

struct OggLinkReport {
    OggLinkBytes bytes;
    OggLinkFate fate = OggLinkFate::kNotRead;
    long serial = 0;         // of its Vorbis stream, when it was opened
    uint32_t channels = 0;   // its format, when it was opened
    uint32_t rate = 0;
    uint64_t samples = 0;    // 16-bit samples it gave to the sound
};

// One opened link: libvorbisfile's state over the link's bytes, released
// when it goes out of scope, also when an allocation throws mid-decode.
class OpenedOggLink {
public:
    // Opens the link with no initial bytes; Opened() is false when
    // libvorbisfile cannot.
    OpenedOggLink(const uint8_t* image, OggLinkBytes bytes);
    ~OpenedOggLink();
    OpenedOggLink(const OpenedOggLink&) = delete;
    OpenedOggLink& operator=(const OpenedOggLink&) = delete;

    bool Opened() const { return opened_; }
    OggVorbis_File* File() { return &file_; }

    // One ov_read of at most kOggReadLength bytes as 16-bit signed
    // little-endian PCM: the byte count, 0 at the end, negative on an
    // error.
    long Read(uint8_t* into);

private:
    OggMemorySource source_;
    OggVorbis_File file_;
    bool opened_;
};

class OggChainReader {
public:
    // Opens the first link; Opened() is false when there is none.
    OggChainReader(const uint8_t* data, uint32_t size);
    OggChainReader(const OggChainReader&) = delete;
    OggChainReader& operator=(const OggChainReader&) = delete;

    bool Opened() const { return current_.has_value() && current_->Opened(); }

    // The first link's decoder, for its comments, format and announced
    // length; only until a read has gone past the first link.
    OggVorbis_File* FirstLink() { return current_->File(); }

    // Whether the image holds more than its first link.
    bool Chained() const { return links_.front().bytes.End() < size_; }

    // The next block of the sound, read as OpenedOggLink::Read reads,
    // from one link after another: 0 at the end of the sound, negative on
    // a decoding error, which ends the sound just as well.
    long Read(uint8_t* into);

    // Every link of the image, in order: those read, the one that ended
    // the sound, and those after it.
    std::vector<OggLinkReport> Links() const;

private:
    // Opens the link of `bytes` in place of the current one and reports
    // it; false when it cannot carry the sound on.
    bool Open(OggLinkBytes bytes);

    const uint8_t* data_;
    uint32_t size_;
    std::vector<OggLinkReport> links_;  // those opened so far; the last is current
    std::optional<OpenedOggLink> current_;
    bool ended_ = false;
};

}  // namespace tornello
