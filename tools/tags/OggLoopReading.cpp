#include "tools/tags/OggLoopReading.h"

#include <algorithm>

#include "ogg/OggChain.h"
#include "ogg/OggLoopTags.h"
#include "tools/tags/OggStreamCheck.h"
#include "tools/sound/Failure.h"

namespace play {
namespace {

// Frames decoded from the end of the stream to check its announced total.
constexpr int64_t kEndFrames = 4096;

// A decode makes room at once for the announced length only up to this
// many samples per byte of the file (digital silence at the lowest quality
// decodes to about 65): a damaged last page may announce any length.
constexpr uint64_t kMostSamplesPerOggByte = 512;

// The first link's comments, tags and format.
void ReadHeaders(OggVorbis_File* link, OggTagFacts& facts) {
    if (const vorbis_comment* comments = ov_comment(link, -1)) {
        for (int i = 0; i < comments->comments; ++i) {
            if (comments->user_comments[i] != nullptr) facts.comments.emplace_back(comments->user_comments[i]);
        }
        const tornello::LoopTags tags = tornello::ReadLoopTags(comments);
        facts.loopStart = tags.start;
        facts.loopLength = tags.length;
    }
    if (const vorbis_info* info = ov_info(link, -1)) {
        facts.channels = static_cast<uint16_t>(info->channels);
        facts.rate = static_cast<uint32_t>(info->rate);
    }
}

// The stream's announced length in frames, when the image is one whole
// stream and its last frames decode up to exactly that length (a last page
// may announce more or less than its packets give); else -1. The check
// decodes on a decoder of its own, so that a whole decode after it starts
// from the beginning as the module's does.
int64_t BorneOutTotal(const SoundFile& file, uint16_t channels, const OggPageWalk& pages) {
    const auto size = static_cast<uint32_t>(file.bytes.size());
    if (channels == 0 || !pages.OneWholeStream()) return -1;
    tornello::OpenedOggLink link(file.bytes.data(), {0, size});
    if (!link.Opened()) return -1;
    const ogg_int64_t total = ov_pcm_total(link.File(), -1);
    if (total < 0) return -1;
    const int64_t from = std::max<int64_t>(0, total - kEndFrames);
    if (ov_pcm_seek(link.File(), from) != 0) return -1;
    int64_t frames = 0;
    uint8_t buffer[tornello::kOggReadLength];
    for (;;) {
        const long n = link.Read(buffer);
        if (n < 0) return -1;
        if (n == 0) break;
        frames += n / (2 * channels);
    }
    return from + frames == total ? total : -1;
}

// Decodes the sound whole, link by link, as the module does, straight into
// samples: room for the length the first link announces is made at once,
// where that length is in proportion with the file.
Pcm16 DecodeWhole(tornello::OggChainReader& ogg, const OggTagFacts& facts, size_t fileBytes) {
    Pcm16 pcm{facts.channels, facts.rate, {}};
    const ogg_int64_t announced = ov_pcm_total(ogg.FirstLink(), -1);
    const uint64_t samples = announced > 0 ? static_cast<uint64_t>(announced) * facts.channels : 0;
    if (samples <= kMostSamplesPerOggByte * fileBytes) pcm.samples.reserve(static_cast<size_t>(samples));
    uint8_t buffer[tornello::kOggReadLength];
    for (;;) {
        const long n = ogg.Read(buffer);
        if (n <= 0) break;
        for (long i = 0; i + 1 < n; i += 2) {
            pcm.samples.push_back(static_cast<int16_t>(static_cast<uint16_t>(buffer[i] | buffer[i + 1] << 8)));
        }
    }
    // Whole frames only.
    if (facts.channels != 0) pcm.samples.resize(pcm.samples.size() / facts.channels * facts.channels);
    return pcm;
}

}  // namespace

OggLoopReading ReadOggLoop(const SoundFile& file, OggSound sound) {
    OggLoopReading reading;
    OggTagFacts& facts = reading.facts;
    const auto size = static_cast<uint32_t>(file.bytes.size());
    tornello::OggChainReader ogg(file.bytes.data(), size);
    if (!ogg.Opened()) throw Failure(file.path + " is no Ogg Vorbis stream that can be decoded");
    ReadHeaders(ogg.FirstLink(), facts);
    facts.pages = WalkOggPages(file.bytes.data(), file.bytes.size());
    const int64_t total =
        sound == OggSound::kLengthOnly ? BorneOutTotal(file, facts.channels, facts.pages) : -1;
    if (total >= 0) {
        reading.lengthFrom = OggLengthFrom::kAnnounced;
        facts.frames = static_cast<uint64_t>(total);
        facts.links = ogg.Links();
        facts.links.front().samples = facts.frames * facts.channels;
    } else {
        reading.pcm = DecodeWhole(ogg, facts, file.bytes.size());
        facts.frames = reading.pcm.Frames();
        facts.links = ogg.Links();
    }
    // Cut where the module cuts a sound of that many samples.
    const tornello::LoopCut cut = tornello::CutAtLoopTags(
        {facts.loopStart, facts.loopLength}, facts.channels, facts.frames * facts.channels);
    if (facts.channels != 0) {
        facts.introFrames = cut.introEnd / facts.channels;
        facts.loopFrames = cut.hasLoop ? (cut.loopEnd - cut.introEnd) / facts.channels : 0;
    }
    return reading;
}

}  // namespace play
