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

namespace tornello {
namespace {

// The sized path trusts a stream's announced length only up to this many
// PCM bytes per byte of the Ogg image (digital silence at the lowest
// quality decodes to about 130): a damaged or hostile last page may
// announce any length, and an image sized from it could take far more
// memory than the sound that is really there. Beyond it the growing path
// decodes, with the same result.
constexpr uint64_t kMostPcmBytesPerOggByte = 1024;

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

// The images of the sized path, and how far the decoded stream has filled
// them: the stream's bytes go first into the intro's samples, then into the
// loop's.
class SizedImages {
public:
    SizedImages(const StreamHeader& header, const LoopCut& cut)
        : intro_(NewWavImage(2 * cut.introEnd, header.channels, header.rate)),
          loop_(cut.hasLoop ? NewWavImage(2 * (cut.loopEnd - cut.introEnd), header.channels,
                                          header.rate)
                            : WavImage{}) {}

    // Bytes of the stream that the two images hold in all.
    size_t Capacity() const { return IntroBytes() + LoopBytes(); }
    size_t Filled() const { return filled_; }
    size_t Room() const { return Capacity() - filled_; }

    // Where the next stream byte goes, and how many bytes in a row fit
    // there.
    uint8_t* Next(size_t& contiguous) {
        if (filled_ < IntroBytes()) {
            contiguous = IntroBytes() - filled_;
            return intro_.data() + kWavHeaderSizeA + filled_;
        }
        contiguous = Capacity() - filled_;
        return contiguous == 0 ? nullptr : loop_.data() + kWavHeaderSizeA + (filled_ - IntroBytes());
    }
    // `count` bytes were written at Next().
    void Advance(size_t count) { filled_ += count; }
    // Copies up to Room() bytes of `bytes` in; returns how many.
    size_t Put(const uint8_t* bytes, size_t count) {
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

    // The stream bytes written so far, in order, as a growing PCM buffer;
    // the images are released.
    std::vector<uint8_t> TakeDecoded() {
        std::vector<uint8_t> pcm;
        pcm.reserve(filled_);
        const size_t fromIntro = std::min(filled_, IntroBytes());
        const uint8_t* intro = intro_.data() + kWavHeaderSizeA;
        pcm.insert(pcm.end(), intro, intro + fromIntro);
        if (filled_ > fromIntro) {
            const uint8_t* loop = loop_.data() + kWavHeaderSizeA;
            pcm.insert(pcm.end(), loop, loop + (filled_ - fromIntro));
        }
        intro_ = WavImage{};
        loop_ = WavImage{};
        return pcm;
    }

    LoopSplitImages Take() { return {std::move(intro_), std::move(loop_)}; }

private:
    size_t IntroBytes() const { return intro_.size() - kWavHeaderSizeA; }
    size_t LoopBytes() const { return loop_.empty() ? 0 : loop_.size() - kWavHeaderSizeA; }

    WavImage intro_;
    WavImage loop_;
    size_t filled_ = 0;
};

// The length in samples (frames x channels) that the stream announces, when
// the sized path can trust it: the image holds one link, whose seekable
// open gives a total, the images it implies can be addressed (32-bit sizes
// in the headers) and it is not out of proportion with the image's size.
bool AnnouncedSamples(OggChainReader& ogg, const StreamHeader& header, uint32_t imageSize,
                      size_t& samples) {
    if (ogg.Chained()) return false;
    const ogg_int64_t frames = ov_pcm_total(ogg.FirstLink(), -1);
    if (frames < 0 || header.channels == 0) return false;
    const uint64_t limit =
        std::min<uint64_t>(UINT32_MAX - kWavHeaderSizeA, kMostPcmBytesPerOggByte * imageSize);
    if (static_cast<uint64_t>(frames) > limit / 2 / header.channels) return false;
    const uint64_t bytes = static_cast<uint64_t>(frames) * header.channels * 2;
    if (bytes > SIZE_MAX / 2) return false;
    samples = static_cast<size_t>(bytes / 2);
    return true;
}

// Decodes straight into images sized from the announced length and the
// tags. The decoded sound must bear out what the cut assumed: at least up
// to the tagged loop end, or exactly the announced length when the cut
// ends with the sound. Otherwise (a hole, a truncated file) the bytes
// decoded so far go on along the growing path, which gives the result it
// always gives.
SplitOutcome DecodeSized(OggChainReader& ogg, const StreamHeader& header, const LoopCut& cut,
                         SizedImages& images) {
    // The bytes decoded so far, and `extra` just read past them, go on
    // along the growing path.
    auto fallBack = [&](std::span<const uint8_t> extra, bool ended) -> SplitOutcome {
        std::vector<uint8_t> pcm = images.TakeDecoded();
        pcm.insert(pcm.end(), extra.begin(), extra.end());
        return {FinishGrowing(ogg, header, pcm, ended), SplitPath::kFellBack, {}};
    };
    uint8_t buffer[kOggReadLength];
    while (images.Room() != 0) {
        size_t contiguous = 0;
        uint8_t* at = images.Next(contiguous);
        if (contiguous >= static_cast<size_t>(kOggReadLength)) {
            const long n = ogg.Read(at);
            if (n <= 0) break;
            images.Advance(static_cast<size_t>(n) & ~size_t{1});
            continue;
        }
        // Near the end of an image: through the buffer, so that the read
        // asks for the same length as every other.
        const long n = ogg.Read(buffer);
        if (n <= 0) break;
        const size_t bytes = static_cast<size_t>(n) & ~size_t{1};
        const size_t placed = images.Put(buffer, bytes);
        if (placed == bytes) continue;
        // More sound than the images hold. Past a tagged loop end it is the
        // tail, which belongs to neither image; when the cut ends with the
        // sound, the sound is longer than announced.
        if (!cut.endsWithSound) break;
        return fallBack(std::span<const uint8_t>(buffer + placed, bytes - placed), false);
    }
    // The sound ended (or broke off) before the cut's end.
    if (images.Room() != 0) return fallBack({}, true);
    if (cut.endsWithSound) {
        // The sound must end here: the next read gives nothing (the end, or
        // an error, which ends the sound just as well).
        const long n = ogg.Read(buffer);
        if (n > 0) {
            return fallBack(std::span<const uint8_t>(buffer, static_cast<size_t>(n) & ~size_t{1}),
                            false);
        }
    }
    return {images.Take(), SplitPath::kSized, {}};
}

enum class Way { kSized, kGrowing };

// The sound of an opened image, split the way asked for.
SplitOutcome Split(Way way, OggChainReader& ogg, uint32_t size) {
    const StreamHeader header = ReadHeader(ogg.FirstLink());
    size_t announced = 0;
    if (way == Way::kSized && AnnouncedSamples(ogg, header, size, announced)) {
        const LoopCut cut = CutAtLoopTags(header.tags, header.channels, announced);
        std::optional<SizedImages> images;
        try {
            images.emplace(header, cut);
        } catch (const std::bad_alloc&) {
            // Images of the announced length cannot be had, perhaps for a
            // length that is not there at all. Nothing is decoded yet, and
            // the growing path needs only what is.
        } catch (const std::length_error&) {
        }
        if (images) return DecodeSized(ogg, header, cut, *images);
    }
    std::vector<uint8_t> pcm;
    return {FinishGrowing(ogg, header, pcm, false), SplitPath::kGrowing, {}};
}

SplitOutcome SplitBy(Way way, const uint8_t* data, uint32_t size) {
    if (data == nullptr || size == 0) return {};
    try {
        OggChainReader ogg(data, size);
        SplitOutcome outcome = ogg.Opened() ? Split(way, ogg, size) : SplitOutcome{};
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
