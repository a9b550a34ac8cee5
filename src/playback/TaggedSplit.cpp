#include "playback/TaggedSplit.h"

#include <algorithm>
#include <cstring>

#include "bank/InPlaceWriter.h"
#include "core/ImageHash.h"
#include "playback/GeneratedName.h"
#include "wav/SourceDecode.h"

namespace tornello {

// One half of the split, as a source of the pair: the intro (the stream's
// first IntroBytes) or the loop (the rest).
class TaggedSplit::Half final : public StreamedSource {
public:
    Half(std::shared_ptr<TaggedSplit> split, Part part) : split_(std::move(split)), part_(part) {}

    SampleHandle Handle() const override { return Own().handle; }
    const HostFormatRecord& Format() const override { return split_->format_; }
    uint32_t PcmSize() const override {
        const OggSplitStream& stream = *split_->stream_;
        return static_cast<uint32_t>(part_ == Part::kIntro ? stream.IntroBytes()
                                                           : stream.LoopBytes());
    }
    // The placeholder: what the bank holds under the handle until the
    // image is stored there.
    SourceIdentity Source() const override {
        if (sourceDropped_) return {};
        const WavImage& placeholder = split_->placeholder_;
        return {ImageHash(placeholder.data(), placeholder.size()),
                static_cast<uint32_t>(placeholder.size()), placeholder.data()};
    }
    void DropSource() override { sourceDropped_ = true; }

    void DecodeMore(uint32_t bytes) override { split_->Decode(bytes); }
    bool Failed() const override {
        return split_->state_.load() == State::kFellBack || lost_.load(std::memory_order_acquire);
    }
    uint32_t Decoded() const override {
        if (inBank_.Placed()) return inBank_.Written();
        const size_t filled = split_->filled_.load(std::memory_order_acquire);
        const size_t intro = split_->stream_->IntroBytes();
        const size_t mine = part_ == Part::kIntro ? std::min(filled, intro)
                                                  : (filled > intro ? filled - intro : 0);
        return static_cast<uint32_t>(mine);
    }
    bool Done() const override {
        if (inBank_.Placed()) return inBank_.Finished();
        const State state = split_->state_.load(std::memory_order_acquire);
        if (part_ == Part::kLoop) return state == State::kDone;
        return state != State::kFellBack && Decoded() == PcmSize();
    }

    // The loop only, and only before more than a read or two of it is
    // decoded: its image is stored over the placeholder now, and the rest
    // of the decode is written into it there. Given up before it is done,
    // the placeholder goes back (InPlaceWriter).
    bool PlaceInBank(SampleContext context, const char16_t* name) override {
        OggSplitStream& stream = *split_->stream_;
        if (part_ != Part::kLoop || inBank_.Placed() || Failed() || Done() ||
            split_->state_.load() != State::kDecoding || stream.LoopImage() == nullptr ||
            Decoded() > kMostDecodedBeforePlacing) {
            return inBank_.Placed();
        }
        const SourceIdentity placeholder = Source();
        std::shared_ptr<uint8_t[]> copy(new uint8_t[placeholder.length]);
        std::memcpy(copy.get(), placeholder.bytes, placeholder.length);
        // The loop's image as it stands: its header written, its samples
        // not yet (what was decoded of them is handed out below).
        if (!inBank_.Begin(context, Handle(), name, stream.LoopImage(), ImageSize(),
                           kWavHeaderSizeA, {std::move(copy), placeholder.length, placeholder.hash})) {
            return false;
        }
        stream.HandOutLoop();
        return true;
    }
    SettledImage InBank() const override { return Failed() ? SettledImage{} : inBank_.InBank(); }
    bool Commit() override {
        if (!inBank_.Placed() || Done() || Failed()) return !Failed();
        OggSplitStream& stream = *split_->stream_;
        if (stream.PendingCount() > 0) {
            if (inBank_.Write(stream.Pending(), static_cast<uint32_t>(stream.PendingCount())) !=
                InPlaceWrite::kWritten) {
                // Nothing but this split writes a split's sample: its image
                // was replaced or deleted.
                lost_.store(true, std::memory_order_release);
                return false;
            }
            stream.TakePending();
        }
        if (split_->state_.load() == State::kDone && Decoded() == PcmSize()) inBank_.Finish();
        return true;
    }

    const uint8_t* Image() const override {
        const OggSplitStream& stream = *split_->stream_;
        return part_ == Part::kIntro ? stream.IntroImage() : stream.LoopImage();
    }
    uint32_t ImageSize() const override { return PcmSize() + kWavHeaderSizeA; }
    // The bank holds the image now.
    void DropImage() override {
        Own().settled = true;
        if (part_ == Part::kIntro) {
            split_->stream_->ReleaseIntro();
        } else {
            split_->stream_->ReleaseLoop();
        }
    }

private:
    using State = OggSplitStream::State;
    Stored& Own() const { return part_ == Part::kIntro ? split_->intro_ : split_->loop_; }
    // The loop bytes that may be decoded into its own image before it is
    // placed: the read that ends the intro may run on into the loop.
    static constexpr uint32_t kMostDecodedBeforePlacing = 1 << 16;

    std::shared_ptr<TaggedSplit> split_;
    Part part_;
    bool sourceDropped_ = false;
    // Decoding in place (the loop): the image the bank holds, and whether
    // it was lost.
    InPlaceWriter inBank_;
    std::atomic<bool> lost_{false};
};

std::shared_ptr<TaggedSplit> TaggedSplit::Open(const HostSnapshot& host, SampleHandle source) {
    std::shared_ptr<TaggedSplit> split(new TaggedSplit());
    split->host_ = host;
    // The decode reads a private copy, so nothing the game stores in the
    // bank meanwhile reaches it.
    split->tagged_ = CopyStoredImage(host.context, source);
    const StoredImageCopy& tagged = split->tagged_;
    if (!tagged || tagged.length < 4 || std::memcmp(tagged.bytes.get(), "OggS", 4) != 0) {
        return nullptr;
    }
    split->stream_ = OggSplitStream::Open(tagged.bytes.get(), tagged.length);
    const OggSplitStream* stream = split->stream_.get();
    if (stream == nullptr || !stream->HasLoop() || stream->Channels() == 0 ||
        stream->Channels() > 0xFFFF) {
        return nullptr;
    }
    split->placeholder_ = NewWavImage(0, stream->Channels(), stream->Rate());
    split->format_ = Pcm16Format(static_cast<uint16_t>(stream->Channels()), stream->Rate());
    return split;
}

std::unique_ptr<StreamedSource> TaggedSplit::IntroHalf(SampleHandle intro, const char16_t* name) {
    return MakeHalf(Part::kIntro, intro, name);
}

std::unique_ptr<StreamedSource> TaggedSplit::LoopHalf(SampleHandle loop, const char16_t* name) {
    return MakeHalf(Part::kLoop, loop, name);
}

std::unique_ptr<StreamedSource> TaggedSplit::MakeHalf(Part part, SampleHandle handle,
                                                      const char16_t* name) {
    Stored& stored = part == Part::kIntro ? intro_ : loop_;
    stored.handle = handle;
    CopySampleName(stored.name, name);
    return std::make_unique<Half>(shared_from_this(), part);
}

void TaggedSplit::Decode(uint32_t bytes) {
    if (state_.load() != OggSplitStream::State::kDecoding) return;
    const OggSplitStream::State state = stream_->Decode(bytes);
    filled_.store(stream_->Filled(), std::memory_order_release);
    if (state == OggSplitStream::State::kFellBack) StoreGrown();
    state_.store(state, std::memory_order_release);
}

void TaggedSplit::StoreGrown() {
    LoopSplitImages grown = stream_->TakeImages();
    auto store = [this](const Stored& half, const WavImage& image) {
        if (half.settled || half.handle <= 0) return;
        ReplaceSourceImage(host_.context, half.handle, half.name, image.data(),
                           static_cast<uint32_t>(image.size()), placeholder_.data(),
                           static_cast<uint32_t>(placeholder_.size()));
    };
    store(intro_, grown.intro);
    store(loop_, grown.loop);
}

}  // namespace tornello
