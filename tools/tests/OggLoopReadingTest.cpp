#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ogg/OggLoopSplit.h"
#include "tests/unit/OggTestFixtures.h"
#include "tools/sound/TextFormat.h"
#include "tools/tags/OggLoopReading.h"
#include "tools/tags/OggStreamCheck.h"
#include "tools/tags/TagExplanation.h"
#include "wav/WavImage.h"

namespace play {
namespace {

constexpr uint32_t kRate = 8000;
constexpr uint32_t kFrames = 5000;

SoundFile OggFile(std::vector<uint8_t> bytes) {
    return {"fixture.ogg", u"fixture", SoundType::kOgg, std::move(bytes)};
}

// Frames in a split image of the module (0 for an empty one).
uint64_t FramesIn(const tornello::WavImage& image, uint16_t channels) {
    uint32_t offset = 0, size = 0;
    if (image.empty() || !tornello::FindWavData(image.data(), static_cast<uint32_t>(image.size()), offset, size)) {
        return 0;
    }
    return size / (2u * channels);
}

// The reading's length and cut are those of a whole decode, and its cut is
// the one the module's own split makes of the file.
void ExpectAsDecoded(const std::vector<uint8_t>& bytes, OggLengthFrom expected) {
    const OggLoopReading quick = ReadOggLoop(OggFile(bytes), OggSound::kLengthOnly);
    const OggLoopReading decoded = ReadOggLoop(OggFile(bytes), OggSound::kDecoded);
    EXPECT_EQ(quick.lengthFrom, expected);
    EXPECT_EQ(decoded.lengthFrom, OggLengthFrom::kDecoded);
    EXPECT_EQ(decoded.pcm.Frames(), decoded.facts.frames);
    EXPECT_EQ(quick.facts.frames, decoded.facts.frames);
    EXPECT_EQ(quick.facts.introFrames, decoded.facts.introFrames);
    EXPECT_EQ(quick.facts.loopFrames, decoded.facts.loopFrames);
    EXPECT_EQ(quick.facts.comments, decoded.facts.comments);
    ASSERT_EQ(quick.facts.links.size(), decoded.facts.links.size());
    for (size_t i = 0; i < quick.facts.links.size(); ++i) {
        EXPECT_EQ(quick.facts.links[i].fate, decoded.facts.links[i].fate) << "link " << i + 1;
        EXPECT_EQ(quick.facts.links[i].samples, decoded.facts.links[i].samples) << "link " << i + 1;
    }
    const tornello::LoopSplitImages split =
        tornello::SplitOggByLoopTags(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(quick.facts.introFrames, FramesIn(split.intro, quick.facts.channels));
    EXPECT_EQ(quick.facts.loopFrames, FramesIn(split.loop, quick.facts.channels));
}

TEST(ReadOggLoop, AWholeStreamIsNotDecodedForItsLength) {
    const struct {
        uint16_t channels;
        std::vector<std::string> comments;
        long pageFill;  // bytes of audio a page holds before the next begins
    } cases[] = {
        {1, {"LOOPSTART=1000", "LOOPLENGTH=2000"}, 256},
        {2, {"LOOPSTART=1000", "LOOPLENGTH=2000"}, 256},
        {2, {"LOOPSTART=1000"}, 256},
        {1, {"LOOPSTART=4000", "LOOPLENGTH=9000"}, 256},
        {2, {"LOOPSTART=1000", "LOOPLENGTH=2000"}, 1 << 20},  // the audio in one page
        {1, {}, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " ch, page fill " << c.pageFill << ", "
                                        << (c.comments.empty() ? "no tags" : c.comments.front()));
        ExpectAsDecoded(fixtures::EncodeTaggedOgg(c.channels, kRate, fixtures::Ramp(c.channels, kFrames),
                                                  c.comments, 1, c.pageFill),
                        OggLengthFrom::kAnnounced);
    }
}

TEST(ReadOggLoop, AFileWhoseTotalCannotBeTrustedIsDecoded) {
    const std::vector<std::string> tags = {"LOOPSTART=1000", "LOOPLENGTH=3000"};
    const std::vector<uint8_t> whole = fixtures::EncodeTaggedOgg(1, kRate, fixtures::Ramp(1, kFrames), tags);
    const size_t at = whole.size() * 3 / 4;
    std::vector<uint8_t> damaged = whole;
    damaged[at] ^= 0x55;
    std::vector<uint8_t> chained = whole;
    const std::vector<uint8_t> second = fixtures::EncodeTaggedOgg(1, kRate, fixtures::Ramp(1, 1000), {}, 2);
    chained.insert(chained.end(), second.begin(), second.end());
    std::vector<uint8_t> trailing = whole;
    trailing.insert(trailing.end(), {'n', 'o', 't', ' ', 'o', 'g', 'g'});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(at))},
        {"a damaged page", damaged},
        {"chained", chained},
        {"bytes after the stream", trailing},
        {"announces 700 frames less", fixtures::WithLastGranule(whole, -700)},
        {"announces 700 frames more", fixtures::WithLastGranule(whole, 700)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAsDecoded(c.bytes, OggLengthFrom::kDecoded);
    }
}

// The damage that the pages show, and the sentence that says it: a file
// cut short ends before its last page, inside a page or between two; a
// page whose bytes changed fails its checksum; a page taken out leaves a
// gap in the numbers. A whole file, or a chain of whole ones, is not
// damaged.
TEST(WalkOggPages, FindsWhereAFileIsCutShortOrDamaged) {
    const std::vector<uint8_t> whole =
        fixtures::EncodeTaggedOgg(1, kRate, fixtures::Ramp(1, kFrames), {"LOOPSTART=1000"}, 1, 256);
    const std::vector<fixtures::Page> pages = fixtures::PagesOf(whole);
    ASSERT_GT(pages.size(), 6u);
    const fixtures::Page& middle = pages[pages.size() / 2];
    const auto first = [&](size_t end) { return std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(end)); };
    std::vector<uint8_t> flipped = whole;
    flipped[middle.offset + middle.length / 2] ^= 0x55;
    std::vector<uint8_t> pageOut = first(middle.offset);
    pageOut.insert(pageOut.end(), whole.begin() + ptrdiff_t(middle.offset + middle.length), whole.end());
    std::vector<uint8_t> chained = whole;
    chained.insert(chained.end(), whole.begin(), whole.end());
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool damaged;
        const char* says;
    } cases[] = {
        {"whole", whole, false, ""},
        {"chained", chained, false, ""},
        {"cut inside a page", first(middle.offset + 20), true,
         "damaged: the stream ends before its last page (the file ends 20 bytes into a page): it breaks off at "},
        {"cut between pages", first(middle.offset), true,
         "damaged: the stream ends before its last page (no page ends it): it breaks off at "},
        {"a page whose bytes changed", flipped, true, "damaged: a page is damaged"},
        {"a page taken out", pageOut, true, "damaged: a page is missing at byte "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OggPageWalk walk = WalkOggPages(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(walk.Damaged(), c.damaged);
        const OggLoopReading reading = ReadOggLoop(OggFile(c.bytes), OggSound::kLengthOnly);
        const std::string text = OggDamageText(reading.facts.pages, reading.facts.frames, reading.facts.rate);
        EXPECT_EQ(text.rfind(c.says, 0), 0u) << text;
        // The damage is one of the tags' warnings, and the explanation
        // knows the file is damaged.
        const TagExplanation explanation = ExplainLoopTags(reading.facts);
        EXPECT_EQ(explanation.damaged, c.damaged);
        EXPECT_EQ(std::count_if(explanation.warnings.begin(), explanation.warnings.end(),
                                [](const TagNote& n) { return n.warning == TagWarning::kDamaged; }),
                  c.damaged ? 1 : 0);
    }
    // What the stream announced is set against what is heard where the
    // pages after the damage tell it.
    const OggPageWalk walk = WalkOggPages(flipped.data(), flipped.size());
    EXPECT_EQ(walk.lastGranule, int64_t{kFrames});
    EXPECT_NE(OggDamageText(walk, kFrames / 2, kRate).find(Format("of %.2f s announced (50%%)", double(kFrames) / kRate)),
              std::string::npos);
}

}  // namespace
}  // namespace play
