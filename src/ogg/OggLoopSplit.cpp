#include "ogg/OggLoopSplit.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "ogg/OggChain.h"
#include "ogg/OggLoopTags.h"
#include "ogg/OggSplitStream.h"

namespace tornello {
namespace {

// What the split needs of the stream's headers: the loop tags and the
// format of the first link.
struct StreamHeader {
    LoopTags tags;
    uint32_t channels = 0;
    uint32_t rate = 0;
};

// Loop tags, then the stream format, of the current logical stream.
StreamHeader ReadHeader(OggVorbis_File* file) {
    StreamHeader header;
    header.tags = ReadLoopTags(ov_comment(file, -1));
    if (const vorbis_info* info = ov_info(file, -1)) {
        header.channels = static_cast<uint32_t>(info->channels);
        header.rate = static_cast<uint32_t>(info->rate);
    }
    return header;
}

// Appends the rest of the sound to `pcm`, one block at a time, until its
// end or the first decoding error.
void DecodeRest(OggChainReader& ogg, std::vector<uint8_t>& pcm) {
    uint8_t buffer[kOggReadLength];
    for (;;) {
        const long n = ogg.Read(buffer);
        if (n <= 0) return;
        const size_t bytes = static_cast<size_t>(n) & ~size_t{1};
        pcm.insert(pcm.end(), buffer, buffer + bytes);
    }
}

// The intro and loop images of the PCM cut at `cut`.
LoopSplitImages ImagesOf(const StreamHeader& header, std::span<const uint8_t> pcm,
                         const LoopCut& cut) {
    auto image = [&](size_t first, size_t last) {
        return BuildWavImage(pcm.subspan(2 * first, 2 * (last - first)), header.channels,
                             header.rate);
    };
    if (!cut.hasLoop) return {image(0, cut.introEnd), WavImage{}};
    return {image(0, cut.introEnd), image(cut.introEnd, cut.loopEnd)};
}

// The growing path from where the decoder stands: `pcm` holds what has
// been decoded so far; the rest is appended (unless the stream has already
// ended) and the whole is cut.
LoopSplitImages FinishGrowing(OggChainReader& ogg, const StreamHeader& header,
                              std::vector<uint8_t>& pcm, bool ended) {
    if (!ended) DecodeRest(ogg, pcm);
    return ImagesOf(header, pcm, CutAtLoopTags(header.tags, header.channels, pcm.size() / 2));
}

enum class Way { kSized, kGrowing };

// The sized path, when it applies: decoded straight into images sized from
// the announced length and the tags (OggSplitStream), falling back to the
// growing path when the decoded sound differs where it matters.
std::optional<SplitOutcome> SplitSized(const uint8_t* data, uint32_t size) {
    const std::unique_ptr<OggSplitStream> stream = OggSplitStream::Open(data, size);
    if (!stream) return std::nullopt;
    const OggSplitStream::State state = stream->Decode(SIZE_MAX);
    SplitOutcome outcome;
    outcome.path = state == OggSplitStream::State::kDone ? SplitPath::kSized : SplitPath::kFellBack;
    outcome.links = stream->Links();
    outcome.images = stream->TakeImages();
    return outcome;
}

SplitOutcome SplitBy(Way way, const uint8_t* data, uint32_t size) {
    if (data == nullptr || size == 0) return {};
    try {
        if (way == Way::kSized) {
            if (std::optional<SplitOutcome> sized = SplitSized(data, size)) return std::move(*sized);
        }
        OggChainReader ogg(data, size);
        SplitOutcome outcome;
        if (ogg.Opened()) {
            const StreamHeader header = ReadHeader(ogg.FirstLink());
            std::vector<uint8_t> pcm;
            outcome = {FinishGrowing(ogg, header, pcm, false), SplitPath::kGrowing, {}};
        }
        outcome.links = ogg.Links();
        return outcome;
    } catch (const std::bad_alloc&) {
        // Out of memory while the PCM or an image grew: the decoder state is
        // already released, and no part of the result is handed on.
        return {};
    } catch (const std::length_error&) {
        return {};
    }
}

}  // namespace

LoopSplitImages SplitOggByLoopTags(const uint8_t* data, uint32_t size) {
    return SplitOggSized(data, size).images;
}

SplitOutcome SplitOggSized(const uint8_t* data, uint32_t size) {
    return SplitBy(Way::kSized, data, size);
}

SplitOutcome SplitOggGrowing(const uint8_t* data, uint32_t size) {
    return SplitBy(Way::kGrowing, data, size);
}

}  // namespace tornello
