/*
 * Tests ReadPcmLayout, which finds the format and data chunks of a RIFF WAVE image, and
 * WavDurationMs, which turns an image into milliseconds. Fixtures come from PcmWav; each case
 * changes a few bytes at fixed header offsets and checks the layout the reader returns or that it
 * refuses the image.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "simhost/PcmLayout.h"
#include "simhost/Player.h"
#include "tests/unit/PcmWavFixture.h"

namespace simhost {
namespace {

using fixtures::PcmWav;
using fixtures::PcmWavShape;

// Data follows the fmt chunk, so a larger format chunk or an extra chunk moves the data offset:
// 18-byte format gives 46 instead of 44, and the LIST chunk adds 14 bytes.
TEST(PcmLayout, FindsFormatAndDataChunkByChunk) {
    const struct {
        const char* name;
        PcmWavShape shape;
        uint32_t dataOffset;
    } cases[] = {
        {"plain 44-byte header", {44100, 1, 100, 0, 16, false}, 44},
        {"18-byte format", {44100, 1, 100, 0, 18, false}, 46},
        {"padded LIST chunk before data", {22050, 2, 10, 0, 16, true}, 44 + 14},
    };
    for (const auto& c : cases) {
        const auto image = PcmWav(c.shape);
        const auto layout = ReadPcmLayout(image.data(), image.size());
        ASSERT_TRUE(layout) << c.name;
        EXPECT_EQ(layout->dataOffset, c.dataOffset) << c.name;
        EXPECT_EQ(layout->dataSize, c.shape.frames * 2u * c.shape.channels) << c.name;
        EXPECT_EQ(layout->sampleRate, c.shape.rate) << c.name;
        EXPECT_EQ(layout->channels, c.shape.channels) << c.name;
        EXPECT_EQ(layout->blockAlign, 2u * c.shape.channels) << c.name;
        EXPECT_EQ(layout->Frames(), c.shape.frames) << c.name;
    }
}

TEST(PcmLayout, RefusesImagesWithoutPlayablePcm) {
    const auto good = PcmWav({44100, 1, 8, 0, 16, false});
    auto broken = [&good](auto change) {
        std::vector<uint8_t> image = good;
        change(image);
        return ReadPcmLayout(image.data(), image.size()).has_value();
    };
    // Offsets in the plain 44-byte header: 0 RIFF id, 8 form type, 12 fmt id, 16 fmt size, 24
    // sample rate, 36 data id. Cutting the image to 40 bytes leaves the data chunk header
    // incomplete.
    EXPECT_FALSE(broken([](auto& image) { std::memcpy(&image[0], "RIFX", 4); }));
    EXPECT_FALSE(broken([](auto& image) { std::memcpy(&image[8], "AVI ", 4); }));
    EXPECT_FALSE(broken([](auto& image) { std::memcpy(&image[12], "junk", 4); }));  // no format
    EXPECT_FALSE(broken([](auto& image) { std::memcpy(&image[24], "\0\0\0\0", 4); }));  // rate 0
    EXPECT_FALSE(broken([](auto& image) { std::memcpy(&image[36], "date", 4); }));  // no data
    EXPECT_FALSE(broken([](auto& image) { image.resize(40); }));
    EXPECT_FALSE(ReadPcmLayout(nullptr, 0).has_value());
    // A chunk size that would run far past the image ends the walk.
    EXPECT_FALSE(broken([](auto& image) { std::memcpy(&image[16], "\xF0\xFF\xFF\xFF", 4); }));
}

// 10 stereo 16-bit frames make 40 bytes; after the cut only 37 remain, so dataSize is clamped to
// 37. A zeroed block align is derived as 2 bytes times 2 channels = 4, and 37 / 4 gives 9 whole
// frames.
TEST(PcmLayout, CutsTheDataToTheImageAndDerivesAMissingFrameSize) {
    auto image = PcmWav({1000, 2, 10, 0, 16, false});
    image.resize(image.size() - 3);  // 37 of 40 bytes: 9 whole frames
    std::memcpy(&image[32], "\0\0", 2);  // block align 0
    const auto layout = ReadPcmLayout(image.data(), image.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->dataSize, 37u);
    EXPECT_EQ(layout->blockAlign, 4u);
    EXPECT_EQ(layout->Frames(), 9u);
}

// Milliseconds round down: 88244 frames at 44100 Hz is 2000.997 ms and gives 2000, while 88245
// gives 2001. A null image gives 0.
TEST(PcmLayout, DurationCountsWholeFrames) {
    const struct {
        uint32_t rate, frames, expectedMs;
    } cases[] = {
        {44100, 44100, 1000},
        {44100, 88200 + 44, 2000},  // 44 frames are less than a millisecond
        {44100, 88200 + 45, 2001},
        {1000, 100, 100},
        {48000, 24000, 500},
    };
    for (const auto& c : cases) {
        const auto image = PcmWav({c.rate, 1, c.frames, 0, 16, false});
        EXPECT_EQ(WavDurationMs(image.data(), image.size()), c.expectedMs) << c.rate << " " << c.frames;
    }
    EXPECT_EQ(WavDurationMs(nullptr, 0), 0u);
}

}  // namespace
}  // namespace simhost
