/*
 * Reads a chained Ogg image as one sound with a single open decoder at a time. Each link opens on
 * its own bytes, and a zero read moves on to the next link. Each link read gets a report, and
 * Links() adds the unread links after them.
 */
#include "ogg/OggChain.h"

namespace tornello {

OpenedOggLink::OpenedOggLink(const uint8_t* image, OggLinkBytes bytes)
    : source_{image + bytes.offset, bytes.size, 0},
      opened_(ov_open_callbacks(&source_, &file_, nullptr, 0, OggMemoryCallbacks()) >= 0) {}

OpenedOggLink::~OpenedOggLink() {
    if (opened_) ov_clear(&file_);
}

long OpenedOggLink::Read(uint8_t* into) {
    int link = 0;
    // Arguments 0, 2, 1 ask for little-endian, 2-byte, signed samples.
    return ov_read(&file_, reinterpret_cast<char*>(into), kOggReadLength, 0, 2, 1, &link);
}

OggChainReader::OggChainReader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {
    if (!Open(OggLinkAt(data, size, 0))) ended_ = true;
}

long OggChainReader::Read(uint8_t* into) {
    while (!ended_) {
        const long n = current_->Read(into);
        if (n > 0) {
            // Bytes halve into 16-bit samples over all channels: 4096 bytes add 2048.
            links_.back().samples += static_cast<uint64_t>(n) / 2;
            return n;
        }
        if (n < 0) {
            links_.back().fate = OggLinkFate::kBrokeOff;
            ended_ = true;
            return n;
        }
        // A zero read ends this link; in a 12000-byte image, a link at 0 of size 5000 leads to one
        // opened at 5000.
        const uint32_t next = links_.back().bytes.End();
        if (next >= size_ || !Open(OggLinkAt(data_, size_, next))) ended_ = true;
    }
    return 0;
}

bool OggChainReader::Open(OggLinkBytes bytes) {
    // The link before is done with: one decoder is open at a time.
    current_.reset();
    current_.emplace(data_, bytes);
    OggLinkReport& report = links_.emplace_back();
    report.bytes = bytes;
    if (!current_->Opened()) {
        report.fate = OggLinkFate::kNotVorbis;
        return false;
    }
    report.serial = ov_serialnumber(current_->File(), -1);
    if (const vorbis_info* info = ov_info(current_->File(), -1)) {
        report.channels = static_cast<uint32_t>(info->channels);
        report.rate = static_cast<uint32_t>(info->rate);
    }
    // For the first link, first is report itself, so it is always taken.
    const OggLinkReport& first = links_.front();
    const bool sameFormat = report.channels == first.channels && report.rate == first.rate;
    report.fate = sameFormat ? OggLinkFate::kTaken : OggLinkFate::kOtherFormat;
    return sameFormat;
}

std::vector<OggLinkReport> OggChainReader::Links() const {
    std::vector<OggLinkReport> all = links_;
    // Links past the last opened one keep the default fate kNotRead.
    for (uint32_t from = all.back().bytes.End(); from < size_;) {
        OggLinkReport later;
        later.bytes = OggLinkAt(data_, size_, from);
        all.push_back(later);
        from = later.bytes.End();
    }
    return all;
}

}  // namespace tornello
