#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ogg/OggLoopSplit.h"
#include "tests/unit/AudioFixtures.h"
#include "tests/unit/OggTestFixtures.h"
#include "wav/WavImage.h"

namespace tornello {
namespace {

using fixtures::DecodeWithVorbisfile;
using fixtures::EncodeTaggedOgg;
using fixtures::Ramp;

constexpr uint32_t kRate = 8000;

LoopSplitImages Split(const std::vector<uint8_t>& ogg) {
    return SplitOggByLoopTags(ogg.data(), static_cast<uint32_t>(ogg.size()));
}

// The expected images, cut in frames from what libvorbisfile itself
// decodes from the same bytes. loopEnd 0: no loop, the intro is everything.
struct Cut {
    uint32_t loopStart;
    uint32_t loopEnd;
};

// Both ways of the split (OggLoopSplit.h) are held against the reference:
// SplitOggByLoopTags, which goes sized, and the growing path alone.
void ExpectSplit(const std::vector<uint8_t>& ogg, Cut cut) {
    const fixtures::DecodedPcm reference = DecodeWithVorbisfile(ogg);
    ASSERT_TRUE(reference.opened);
    const std::span<const uint8_t> pcm(reference.pcm);
    const uint32_t channels = static_cast<uint32_t>(reference.channels);
    const uint32_t rate = static_cast<uint32_t>(reference.rate);
    const size_t frameBytes = 2 * channels;
    const auto size = static_cast<uint32_t>(ogg.size());
    const struct {
        const char* name;
        LoopSplitImages images;
    } ways[] = {{"SplitOggByLoopTags", Split(ogg)},
                {"growing path", SplitOggGrowing(ogg.data(), size).images}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const LoopSplitImages& images = way.images;
        if (cut.loopEnd == 0) {
            EXPECT_EQ(images.intro, BuildWavImage(pcm, channels, rate));
            EXPECT_TRUE(images.loop.empty());
            continue;
        }
        ASSERT_LE(cut.loopEnd * frameBytes, pcm.size());
        EXPECT_EQ(images.intro,
                  BuildWavImage(pcm.first(cut.loopStart * frameBytes), channels, rate));
        EXPECT_EQ(images.loop,
                  BuildWavImage(pcm.subspan(cut.loopStart * frameBytes,
                                            (cut.loopEnd - cut.loopStart) * frameBytes),
                                channels, rate));
    }
}

TEST(SplitOggByLoopTags, CutsAtTheLoopTags) {
    // 1000 frames at 8000 Hz; a loop end of 0 means the whole sound is the
    // intro and the loop image is empty.
    const struct {
        uint16_t channels;
        std::vector<std::string> comments;
        Cut cut;
    } cases[] = {
        {1, {}, {0, 0}},                                        // no tags
        {1, {"TITLE=x"}, {0, 0}},
        {1, {"LOOPSTART=0", "LOOPLENGTH=50"}, {0, 0}},
        {1, {"LOOPSTART=1000"}, {0, 0}},                        // at the end
        {1, {"LOOPSTART=5000", "LOOPLENGTH=10"}, {0, 0}},       // past the end
        {1, {"LOOPSTART=-5"}, {0, 0}},                          // a huge unsigned start
        {1, {"LOOPSTART=100", "LOOPLENGTH=50"}, {100, 150}},    // 150..999 in neither
        {1, {"LOOPSTART=999"}, {999, 1000}},                    // the last frame alone
        {1, {"LOOPSTART=100"}, {100, 1000}},                    // no length: to the end
        {1, {"LOOPSTART=100", "LOOPLENGTH=0"}, {100, 1000}},
        {1, {"LOOPSTART=100", "LOOPLENGTH=-20"}, {100, 1000}},
        {1, {"LOOPSTART=100", "LOOPLENGTH=901"}, {100, 1000}},  // past the end
        {1, {"LOOPSTART=100", "LOOPLENGTH=900"}, {100, 1000}},  // exactly to the end
        {1, {"LOOPSTART=100", "LOOPLENGTH=899"}, {100, 999}},
        {1, {"loopstart=100", "looplength=50"}, {0, 0}},        // lower case: ignored
        {1, {"LOOPSTART= 100", "LOOPLENGTH=50"}, {100, 150}},
        {1, {"LOOPSTART=100abc", "LOOPLENGTH=50"}, {100, 150}},
        {1, {"LOOPSTART=abc", "LOOPLENGTH=50"}, {0, 0}},
        {1, {"LOOPSTART=100", "LOOPSTART=abc"}, {0, 0}},        // the last one wins
        {1, {"LOOPSTART=4294967396", "LOOPLENGTH=50"}, {100, 150}},  // low 32 bits: 100
        {1, {"LOOPSTART=100", "LOOPLENGTH=4294967246"}, {100, 1000}},  // end wraps to 50
        {2, {"LOOPSTART=100", "LOOPLENGTH=50"}, {100, 150}},    // samples [0,200), [200,300)
        {2, {"LOOPSTART=100"}, {100, 1000}},
        {2, {"LOOPSTART=-5"}, {0, 0}},
        {2, {}, {0, 0}},
        {3, {"LOOPSTART=100", "LOOPLENGTH=50"}, {100, 150}},
        // 1431655799 * 3 wraps to sample 101, inside frame 33: the cut is
        // brought down to the frame's start, so both images hold whole
        // frames.
        {3, {"LOOPSTART=1431655799"}, {33, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels "
                                        << testing::PrintToString(c.comments));
        const std::vector<uint8_t> ogg =
            EncodeTaggedOgg(c.channels, kRate, Ramp(c.channels, 1000), c.comments);
        ASSERT_EQ(DecodeWithVorbisfile(ogg).pcm.size(), 1000u * 2 * c.channels);
        ExpectSplit(ogg, c.cut);
        EXPECT_EQ(SplitOggSized(ogg.data(), static_cast<uint32_t>(ogg.size())).path,
                  SplitPath::kSized);
    }
}

TEST(SplitOggByLoopTags, ImagesCarryTheStreamFormat) {
    const std::vector<uint8_t> ogg =
        EncodeTaggedOgg(2, 22050, Ramp(2, 1000), {"LOOPSTART=100", "LOOPLENGTH=50"});
    const LoopSplitImages images = Split(ogg);
    for (const WavImage* image : {&images.intro, &images.loop}) {
        ASSERT_GE(image->size(), kWavHeaderSizeA);
        EXPECT_EQ(fixtures::Le16(*image, 22), 2);       // channels
        EXPECT_EQ(fixtures::Le32(*image, 24), 22050u);  // rate
        EXPECT_EQ(fixtures::Le16(*image, 34), 16);      // bits
    }
    EXPECT_EQ(fixtures::Le32(images.intro, 40), 100u * 4);
    EXPECT_EQ(fixtures::Le32(images.loop, 40), 50u * 4);
}

TEST(SplitOggByLoopTags, NothingToOpenGivesTwoEmptyImages) {
    const std::vector<uint8_t> good = EncodeTaggedOgg(1, kRate, Ramp(1, 1000), {"LOOPSTART=100"});
    std::vector<uint8_t> riff(200, 0);
    riff[0] = 'R', riff[1] = 'I', riff[2] = 'F', riff[3] = 'F';
    std::vector<uint8_t> pageHeaderOnly(good.begin(), good.begin() + 27);
    std::vector<uint8_t> damagedIdentification = good;
    damagedIdentification[40] ^= 0xFF;
    const struct {
        const char* name;
        const uint8_t* data;
        uint32_t size;
    } cases[] = {
        {"null data", nullptr, 100},
        {"size 0", good.data(), 0},
        {"RIFF bytes", riff.data(), static_cast<uint32_t>(riff.size())},
        {"one Ogg page header", pageHeaderOnly.data(), static_cast<uint32_t>(pageHeaderOnly.size())},
        {"first 100 bytes", good.data(), 100},
        {"damaged first page", damagedIdentification.data(),
         static_cast<uint32_t>(damagedIdentification.size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LoopSplitImages images = SplitOggByLoopTags(c.data, c.size);
        EXPECT_TRUE(images.intro.empty());
        EXPECT_TRUE(images.loop.empty());
    }
}

TEST(SplitOggByLoopTags, AStreamWithoutSamplesGivesAHeaderOnlyIntro) {
    const std::vector<uint8_t> ogg =
        EncodeTaggedOgg(2, 11025, {}, {"LOOPSTART=100", "LOOPLENGTH=50"});
    ASSERT_TRUE(DecodeWithVorbisfile(ogg).pcm.empty());
    const LoopSplitImages images = Split(ogg);
    EXPECT_EQ(images.intro, BuildWavImage({}, 2, 11025));
    EXPECT_TRUE(images.loop.empty());
}

TEST(SplitOggByLoopTags, ABrokenStreamEndsWhereDecodingStops) {
    // 5000 frames with the loop [1000, 5000); the stream is cut short or
    // has a damaged page at three quarters. What was decoded before is the
    // whole sound, and the loop runs to its end.
    const std::vector<uint8_t> ogg =
        EncodeTaggedOgg(1, kRate, Ramp(1, 5000), {"LOOPSTART=1000", "LOOPLENGTH=4000"});
    const size_t at = ogg.size() * 3 / 4;
    std::vector<uint8_t> truncated(ogg.begin(), ogg.begin() + static_cast<ptrdiff_t>(at));
    std::vector<uint8_t> damaged = ogg;
    damaged[at] ^= 0x55;
    for (const std::vector<uint8_t>* broken : {&truncated, &damaged}) {
        SCOPED_TRACE(broken == &truncated ? "truncated" : "damaged");
        const size_t frames = DecodeWithVorbisfile(*broken).pcm.size() / 2;
        ASSERT_GT(frames, 1000u);
        ASSERT_LT(frames, 5000u);
        ExpectSplit(*broken, {1000, static_cast<uint32_t>(frames)});
    }
}

}  // namespace
}  // namespace tornello
