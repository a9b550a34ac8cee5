#include "ogg/OggSplitStream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tornello {
namespace {

// The sized path trusts a stream's announced length only up to this many
// PCM bytes per byte of the Ogg image (digital silence at the lowest
// quality decodes to about 130): a damaged or hostile last page may
// announce any length, and an image sized from it could take far more
// memory than the sound that is really there. Beyond it the growing path
// decodes, with the same result.
constexpr uint64_t kMostPcmBytesPerOggByte = 1024;

// The length in samples (frames x channels) that the stream announces, when
// the sized path can trust it: the image holds one link, whose seekable
// open gives a total, the images it implies can be addressed (32-bit sizes
// in the headers) and it is not out of proportion with the image's size.
bool AnnouncedSamples(OggChainReader& ogg, uint32_t channels, uint32_t imageSize,
                      size_t& samples) {
    if (ogg.Chained()) return false;
    const ogg_int64_t frames = ov_pcm_total(ogg.FirstLink(), -1);
    if (frames < 0 || channels == 0) return false;
    const uint64_t limit =
        std::min<uint64_t>(UINT32_MAX - kWavHeaderSizeA, kMostPcmBytesPerOggByte * imageSize);
    if (static_cast<uint64_t>(frames) > limit / 2 / channels) return false;
    const uint64_t bytes = static_cast<uint64_t>(frames) * channels * 2;
    if (bytes > SIZE_MAX / 2) return false;
    samples = static_cast<size_t>(bytes / 2);
    return true;
}

}  // namespace

OggSplitStream::~OggSplitStream() = default;

std::unique_ptr<OggSplitStream> OggSplitStream::Open(const uint8_t* data, uint32_t size) {
    if (data == nullptr || size == 0) return nullptr;
    std::unique_ptr<OggSplitStream> stream(new OggSplitStream());
    stream->data_ = data;
    stream->size_ = size;
    stream->reader_ = std::make_unique<OggChainReader>(data, size);
    OggChainReader& ogg = *stream->reader_;
    if (!ogg.Opened()) return nullptr;
    OggVorbis_File* file = ogg.FirstLink();
    stream->tags_ = ReadLoopTags(ov_comment(file, -1));
    if (const vorbis_info* info = ov_info(file, -1)) {
        stream->channels_ = static_cast<uint32_t>(info->channels);
        stream->rate_ = static_cast<uint32_t>(info->rate);
    }
    size_t announced = 0;
    if (!AnnouncedSamples(ogg, stream->channels_, size, announced)) return nullptr;
    const LoopCut cut = CutAtLoopTags(stream->tags_, stream->channels_, announced);
    stream->cut_ = cut;
    stream->introBytes_ = 2 * cut.introEnd;
    stream->loopBytes_ = cut.hasLoop ? 2 * (cut.loopEnd - cut.introEnd) : 0;
    try {
        stream->intro_ = NewWavImage(stream->introBytes_, stream->channels_, stream->rate_);
        if (cut.hasLoop) {
            stream->loop_ = NewWavImage(stream->loopBytes_, stream->channels_, stream->rate_);
        }
    } catch (const std::bad_alloc&) {
        // Images of the announced length cannot be had, perhaps for a
        // length that is not there at all: the growing path needs only what
        // is.
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
    return stream;
}

uint8_t* OggSplitStream::Next(size_t& contiguous) {
    if (filled_ < introBytes_) {
        contiguous = introBytes_ - filled_;
        return intro_.data() + kWavHeaderSizeA + filled_;
    }
    if (handOut_) {
        contiguous = std::min(Room(), pending_.size() - pendingCount_);
        return contiguous == 0 ? nullptr : pending_.data() + pendingCount_;
    }
    contiguous = Room();
    return contiguous == 0 ? nullptr : loop_.data() + kWavHeaderSizeA + (filled_ - introBytes_);
}

void OggSplitStream::Advance(size_t count) {
    if (handOut_ && filled_ >= introBytes_) pendingCount_ += count;
    filled_ += count;
}

void OggSplitStream::HandOutLoop() {
    if (handOut_ || loop_.empty()) return;
    const size_t decoded = filled_ > introBytes_ ? filled_ - introBytes_ : 0;
    pending_.assign(loop_.begin() + kWavHeaderSizeA,
                    loop_.begin() + static_cast<std::ptrdiff_t>(kWavHeaderSizeA + decoded));
    pendingCount_ = decoded;
    handOut_ = true;
    loop_ = WavImage{};
}

size_t OggSplitStream::Put(const uint8_t* bytes, size_t count) {
    const size_t total = std::min(count, Room());
    size_t done = 0;
    while (done < total) {
        size_t contiguous = 0;
        uint8_t* at = Next(contiguous);
        const size_t part = std::min(contiguous, total - done);
        std::memcpy(at, bytes + done, part);
        Advance(part);
        done += part;
    }
    return total;
}

OggSplitStream::State OggSplitStream::FallBack() {
    // The sized images stay until the stream goes: readers may still hold
    // their addresses.
    grown_ = SplitOggGrowing(data_, size_);
    state_ = State::kFellBack;
    return state_;
}

OggSplitStream::State OggSplitStream::Decode(size_t bytes) {
    if (state_ != State::kDecoding) return state_;
    if (handOut_) {
        // Room for all asked and one read more, so that no read is cut.
        if (pendingCount_ > 0) return state_;
        const size_t room = std::min(bytes, Room()) + kOggReadLength;
        if (pending_.size() < room) pending_.resize(room);
    }
    const size_t until = filled_ + std::min(bytes, Room());
    uint8_t buffer[kOggReadLength];
    bool ended = false;
    while (Room() != 0 && filled_ < until) {
        size_t contiguous = 0;
        uint8_t* at = Next(contiguous);
        if (contiguous >= static_cast<size_t>(kOggReadLength)) {
            const long n = reader_->Read(at);
            if (n <= 0) {
                ended = true;
                break;
            }
            Advance(static_cast<size_t>(n) & ~size_t{1});
            continue;
        }
        // Near the end of an image: through the buffer, so that the read
        // asks for the same length as every other.
        const long n = reader_->Read(buffer);
        if (n <= 0) {
            ended = true;
            break;
        }
        const size_t count = static_cast<size_t>(n) & ~size_t{1};
        if (Put(buffer, count) == count) continue;
        // More sound than the images hold. Past a tagged loop end it is the
        // tail, which belongs to neither image; when the cut ends with the
        // sound, the sound is longer than announced.
        if (cut_.endsWithSound) return FallBack();
        break;
    }
    // The sound ended (or broke off) before the cut's end.
    if (Room() != 0) return ended ? FallBack() : state_;
    if (cut_.endsWithSound) {
        // The sound must end here: the next read gives nothing (the end, or
        // an error, which ends the sound just as well).
        if (reader_->Read(buffer) > 0) return FallBack();
    }
    state_ = State::kDone;
    return state_;
}

LoopSplitImages OggSplitStream::TakeImages() {
    if (state_ == State::kFellBack && grown_) return std::move(grown_->images);
    if (state_ != State::kDone) return {};
    return {std::move(intro_), std::move(loop_)};
}

}  // namespace tornello
