// The split of a tagged Ogg Vorbis sample while its music plays. One decode
// (OggSplitStream) of a private copy of the tagged image fills the intro's
// image and then the loop's; each half is a StreamedSource of a pair, whose
// image is stored in the bank, over the placeholder that holds its
// generated sample's handle, once it is whole. The bank then holds the very
// images a split before the merge adds.
//
// When the decoded sound bears out no sized split (a hole, a file shorter
// than it announces), the image is split anew the way a split before the
// merge does, those images are stored over the placeholders still there,
// and both halves fail: the music that started from the sized images ends
// as data lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "bank/SampleBank.h"
#include "host/HostSnapshot.h"
#include "ogg/OggSplitStream.h"
#include "wav/StreamedSource.h"
#include "wav/WavImage.h"

namespace tornello {

class TaggedSplit : public std::enable_shared_from_this<TaggedSplit> {
public:
    // Copies the stored image of `source` and sizes the split. Null when it
    // is not an Ogg image, or the sized split does not apply to it, or it
    // gives no loop: the sample is then split whole first.
    static std::shared_ptr<TaggedSplit> Open(const HostSnapshot& host, SampleHandle source);

    // The image each generated sample is added as first: the split's
    // format, no PCM.
    const WavImage& Placeholder() const { return placeholder_; }

    // The halves, once the generated samples holding the placeholder are
    // `intro` and `loop`, named as given.
    std::unique_ptr<StreamedSource> IntroHalf(SampleHandle intro, const char16_t* name);
    std::unique_ptr<StreamedSource> LoopHalf(SampleHandle loop, const char16_t* name);

private:
    class Half;
    friend class Half;
    enum class Part { kIntro, kLoop };

    TaggedSplit() = default;
    std::unique_ptr<StreamedSource> MakeHalf(Part part, SampleHandle handle, const char16_t* name);
    void Decode(uint32_t bytes);
    // Stores the split made anew over the placeholders still in the bank.
    void StoreGrown();

    HostSnapshot host_;
    StoredImageCopy tagged_;  // the private copy the decode reads
    std::unique_ptr<OggSplitStream> stream_;
    WavImage placeholder_;
    HostFormatRecord format_{};
    // Per half: its sample, name, and whether the bank holds its image.
    struct Stored {
        SampleHandle handle = 0;
        char16_t name[kSampleNameCapacity] = {};
        bool settled = false;
    };
    Stored intro_;
    Stored loop_;
    std::atomic<size_t> filled_{0};
    std::atomic<OggSplitStream::State> state_{OggSplitStream::State::kDecoding};
};

}  // namespace tornello
