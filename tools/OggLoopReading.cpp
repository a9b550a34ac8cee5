/*
 * Decodes a loop-tagged Ogg Vorbis file into 16-bit PCM and collects the facts a loop explanation
 * needs. These are the first link's comments, loop tags, channels and rate, the frame and link
 * counts, and the frames of the intro and loop images that the module's split produces.
 */
#include "tools/OggLoopReading.h"

#include "ogg/OggChain.h"
#include "ogg/OggLoopSplit.h"
#include "ogg/OggLoopTags.h"
#include "tools/ToolError.h"
#include "wav/WavImage.h"

namespace play {
namespace {

// Frames of 16-bit PCM in a split image (0 for an empty one).
uint64_t FramesIn(const tornello::WavImage& image, uint16_t channels) {
    uint32_t offset = 0, size = 0;
    // Zero channels would divide by zero below; a missing data chunk also counts as no frames.
    if (image.empty() || channels == 0 ||
        !tornello::FindWavData(image.data(), static_cast<uint32_t>(image.size()), offset, size)) {
        return 0;
    }
    // Two bytes per sample: 4000 data bytes in stereo give 1000 frames.
    return size / (2u * channels);
}

}  // namespace

OggLoopReading ReadOggLoop(const SoundFile& file) {
    OggLoopReading reading;
    OggTagFacts& facts = reading.facts;
    const auto size = static_cast<uint32_t>(file.bytes.size());
    {
        // Read as the module reads it: the first link's comments and
        // format, then the sound link by link until it ends.
        tornello::OggChainReader ogg(file.bytes.data(), size);
        if (!ogg.Opened()) throw ToolError(file.path + " is no Ogg Vorbis stream that can be decoded");
        if (const vorbis_comment* comments = ov_comment(ogg.FirstLink(), -1)) {
            for (int i = 0; i < comments->comments; ++i) {
                if (comments->user_comments[i] != nullptr) facts.comments.emplace_back(comments->user_comments[i]);
            }
            const tornello::LoopTags tags = tornello::ReadLoopTags(comments);
            facts.loopStart = tags.start;
            facts.loopLength = tags.length;
        }
        if (const vorbis_info* info = ov_info(ogg.FirstLink(), -1)) {
            facts.channels = static_cast<uint16_t>(info->channels);
            facts.rate = static_cast<uint32_t>(info->rate);
        }
        std::vector<uint8_t> bytes;
        uint8_t buffer[tornello::kOggReadLength];
        for (;;) {
            const long n = ogg.Read(buffer);
            // A read of zero or less, the end or a failure, stops decoding with what was read so
            // far.
            if (n <= 0) break;
            // An odd count is cut to even so only whole 16-bit samples are kept; 4095 bytes keep
            // 4094.
            bytes.insert(bytes.end(), buffer, buffer + (static_cast<size_t>(n) & ~size_t{1}));
        }
        reading.pcm = Pcm16FromBytes(bytes, facts.channels, facts.rate);
        facts.frames = reading.pcm.Frames();
        facts.links = ogg.Links();
    }
    const tornello::LoopSplitImages split = tornello::SplitOggByLoopTags(file.bytes.data(), size);
    facts.introFrames = FramesIn(split.intro, facts.channels);
    facts.loopFrames = FramesIn(split.loop, facts.channels);
    return reading;
}

}  // namespace play
