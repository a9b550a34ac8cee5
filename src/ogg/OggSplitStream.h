// The sized split of a tagged Ogg Vorbis image, decoded step by step: the
// two images are sized before decoding from the length the stream
// announces (ov_pcm_total) and the loop tags, and the decoded sound goes
// first into the intro's samples, then into the loop's. A caller may read
// each image up to what has been decoded into it while the decode goes on,
// so that the music can play from its first decoded moment.
//
// When the decoded sound differs from the announced length where it
// matters (holes, truncated files), the stream falls back: the image is
// split anew along the growing path, whose result (the one a split always
// gives) replaces the sized images.
//
// One thread at a time decodes; the image bytes already decoded stay where
// they are until the images are taken or released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ogg/OggChain.h"
#include "ogg/OggLinks.h"
#include "ogg/OggLoopSplit.h"
#include "ogg/OggLoopTags.h"
#include "wav/WavImage.h"

namespace tornello {

class OggSplitStream {
public:
    enum class State {
        kDecoding,  // the sized images are being filled
        kDone,      // the sized images hold the split
        kFellBack,  // the growing path's images hold the split
    };

    // Opens `data` (which must outlive the stream) and sizes the images.
    // Null when the sized split does not apply: nothing that libvorbisfile
    // opens, a chained image, no length announced or one out of proportion
    // with the image, or images that cannot be had.
    static std::unique_ptr<OggSplitStream> Open(const uint8_t* data, uint32_t size);
    ~OggSplitStream();
    OggSplitStream(const OggSplitStream&) = delete;
    OggSplitStream& operator=(const OggSplitStream&) = delete;

    uint32_t Channels() const { return channels_; }
    uint32_t Rate() const { return rate_; }
    bool HasLoop() const { return cut_.hasLoop; }
    // PCM bytes of each image.
    size_t IntroBytes() const { return introBytes_; }
    size_t LoopBytes() const { return loopBytes_; }
    // The layout A images being filled; null once released.
    const uint8_t* IntroImage() const { return intro_.empty() ? nullptr : intro_.data(); }
    const uint8_t* LoopImage() const { return loop_.empty() ? nullptr : loop_.data(); }
    // Stream bytes decoded into the images so far (all the images hold,
    // once the decode is done).
    size_t Filled() const { return filled_; }
    State Current() const { return state_; }

    // Decodes about `bytes` more (whole blocks of the decoder; SIZE_MAX for
    // all). Returns the state afterwards.
    State Decode(size_t bytes);
    // Lets go of an image that the caller no longer reads.
    void ReleaseIntro() { intro_ = WavImage{}; }
    void ReleaseLoop() { loop_ = WavImage{}; }
    // From now on the loop's bytes are handed out rather than written into
    // its image, which is let go (the caller writes them where the loop is
    // kept): each Decode leaves them in Pending(), and decodes nothing more
    // until the caller has taken them (TakePending). The loop bytes already
    // decoded are the first handed out.
    void HandOutLoop();
    const uint8_t* Pending() const { return pending_.data(); }
    size_t PendingCount() const { return pendingCount_; }
    void TakePending() { pendingCount_ = 0; }
    // The result, once the decode is not kDecoding: the sized images, or
    // the growing path's.
    LoopSplitImages TakeImages();
    // Every link of the image and what became of it.
    std::vector<OggLinkReport> Links() const { return grown_ ? grown_->links : reader_->Links(); }

private:
    OggSplitStream() = default;
    // Where the next stream byte goes, and how many bytes in a row fit.
    uint8_t* Next(size_t& contiguous);
    // Copies up to the room left of `bytes`; returns how many.
    size_t Put(const uint8_t* bytes, size_t count);
    // `count` more stream bytes are in place where Next pointed.
    void Advance(size_t count);
    size_t Room() const { return introBytes_ + loopBytes_ - filled_; }
    // The sized images do not hold the split: the growing path splits the
    // image anew, and its result stands.
    State FallBack();

    const uint8_t* data_ = nullptr;
    uint32_t size_ = 0;
    std::unique_ptr<OggChainReader> reader_;
    LoopTags tags_;
    uint32_t channels_ = 0;
    uint32_t rate_ = 0;
    LoopCut cut_{};
    size_t introBytes_ = 0;
    size_t loopBytes_ = 0;
    WavImage intro_;
    WavImage loop_;
    size_t filled_ = 0;
    State state_ = State::kDecoding;
    bool handOut_ = false;
    std::vector<uint8_t> pending_;
    size_t pendingCount_ = 0;
    std::optional<SplitOutcome> grown_;
};

}  // namespace tornello
