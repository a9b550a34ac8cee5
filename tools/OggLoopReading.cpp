#include "tools/OggLoopReading.h"

#include "ogg/OggLoopSplit.h"
#include "ogg/OggLoopTags.h"
#include "ogg/OggMemorySource.h"
#include "tools/ToolError.h"
#include "wav/WavImage.h"

namespace play {
namespace {

class OpenedOgg {
public:
    explicit OpenedOgg(const SoundFile& file)
        : source_{file.bytes.data(), static_cast<uint32_t>(file.bytes.size()), 0} {
        if (ov_open_callbacks(&source_, &file_, nullptr, 0, tornello::OggMemoryCallbacks()) < 0) {
            throw ToolError(file.path + " is no Ogg Vorbis stream that can be decoded");
        }
    }
    ~OpenedOgg() { ov_clear(&file_); }
    OpenedOgg(const OpenedOgg&) = delete;
    OpenedOgg& operator=(const OpenedOgg&) = delete;

    OggVorbis_File* File() { return &file_; }

private:
    tornello::OggMemorySource source_;
    OggVorbis_File file_{};
};

// Frames of 16-bit PCM in a split image (0 for an empty one).
uint64_t FramesIn(const tornello::WavImage& image, uint16_t channels) {
    uint32_t offset = 0, size = 0;
    if (image.empty() || channels == 0 ||
        !tornello::FindWavData(image.data(), static_cast<uint32_t>(image.size()), offset, size)) {
        return 0;
    }
    return size / (2u * channels);
}

}  // namespace

OggLoopReading ReadOggLoop(const SoundFile& file) {
    OggLoopReading reading;
    OggTagFacts& facts = reading.facts;
    {
        OpenedOgg ogg(file);
        if (const vorbis_comment* comments = ov_comment(ogg.File(), -1)) {
            for (int i = 0; i < comments->comments; ++i) {
                if (comments->user_comments[i] != nullptr) facts.comments.emplace_back(comments->user_comments[i]);
            }
            const tornello::LoopTags tags = tornello::ReadLoopTags(comments);
            facts.loopStart = tags.start;
            facts.loopLength = tags.length;
        }
        if (const vorbis_info* info = ov_info(ogg.File(), -1)) {
            facts.channels = static_cast<uint16_t>(info->channels);
            facts.rate = static_cast<uint32_t>(info->rate);
        }
        // Decoded as the module decodes: 16-bit little-endian until the end
        // or the first error, every link under the first link's format.
        std::vector<uint8_t> bytes;
        char buffer[4096];
        int link = 0;
        for (;;) {
            const long n = ov_read(ogg.File(), buffer, sizeof buffer, 0, 2, 1, &link);
            if (n <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + (static_cast<size_t>(n) & ~size_t{1}));
        }
        reading.pcm = Pcm16FromBytes(bytes, facts.channels, facts.rate);
        facts.frames = reading.pcm.Frames();
    }
    const tornello::LoopSplitImages split =
        tornello::SplitOggByLoopTags(file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
    facts.introFrames = FramesIn(split.intro, facts.channels);
    facts.loopFrames = FramesIn(split.loop, facts.channels);
    return reading;
}

}  // namespace play
