#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "ogg/OggMemorySource.h"

namespace tornello {
namespace {

constexpr std::array<uint8_t, 10> kImage = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};

OggMemorySource SourceAt(uint32_t position) { return {kImage.data(), kImage.size(), position}; }

TEST(OggMemoryRead, CopiesWhatIsLeftAndCountsBytes) {
    constexpr size_t kHuge = std::numeric_limits<size_t>::max();
    const struct {
        uint32_t position;
        size_t elementSize, elementCount;
        size_t copied;
    } cases[] = {
        {0, 1, 4, 4},             // from the start
        {3, 1, 4, 4},             // from inside
        {8, 1, 4, 2},             // only what is left
        {10, 1, 4, 0},            // at the end
        {20, 1, 4, 0},            // past the end (after a seek)
        {0xFFFFFFFF, 1, 4, 0},    // far past the end
        {0, 2, 3, 6},             // size times count, as a byte count
        {0, 0, 5, 0},             // nothing asked
        {0, 5, 0, 0},
        {0, 0x10000, 0x10000, 10},  // 2^32 does not wrap to nothing
        {4, kHuge, 2, 6},           // nor does a product past size_t
        {4, 2, kHuge, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.elementSize << "x" << c.elementCount);
        OggMemorySource source = SourceAt(c.position);
        std::array<uint8_t, 16> destination;
        destination.fill(0xEE);
        EXPECT_EQ(OggMemoryRead(destination.data(), c.elementSize, c.elementCount, &source), c.copied);
        EXPECT_EQ(source.position, c.position + c.copied);
        for (size_t i = 0; i < destination.size(); ++i) {
            const uint8_t expected = i < c.copied ? kImage[c.position + i] : 0xEE;
            EXPECT_EQ(destination[i], expected) << "byte " << i;
        }
    }
}

TEST(OggMemoryRead, ReadsTheImageThroughToTheEnd) {
    OggMemorySource source = SourceAt(0);
    std::array<uint8_t, 3> chunk{};
    std::vector<uint8_t> all;
    size_t n = 0;
    while ((n = OggMemoryRead(chunk.data(), 1, chunk.size(), &source)) != 0) {
        all.insert(all.end(), chunk.begin(), chunk.begin() + static_cast<ptrdiff_t>(n));
    }
    EXPECT_EQ(all, std::vector<uint8_t>(kImage.begin(), kImage.end()));
    EXPECT_EQ(source.position, 10u);
}

TEST(OggMemorySeek, MovesByTheLow32BitsWithoutBounds) {
    const struct {
        uint32_t position;
        int64_t offset;
        int origin;
        uint32_t moved;
    } cases[] = {
        {3, 5, 0, 5},                          // from the start
        {3, 100, 0, 100},                      // past the end is kept
        {3, 0x100000005LL, 0, 5},              // low 32 bits only
        {3, -1, 0, 0xFFFFFFFF},
        {4, 3, 1, 7},                          // from the current position
        {4, -2, 1, 2},
        {2, -5, 1, 0xFFFFFFFD},                // wraps below 0
        {0xFFFFFFFF, 2, 1, 1},                 // and above 2^32
        {4, 0, 2, 10},                         // from the end
        {4, -3, 2, 7},
        {4, 6, 2, 16},
        {4, -11, 2, 0xFFFFFFFF},
        {4, 5, 3, 4},                          // other origins change nothing
        {4, 5, -1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.offset << " " << c.origin);
        OggMemorySource source = SourceAt(c.position);
        EXPECT_EQ(OggMemorySeek(&source, c.offset, c.origin), 0);
        EXPECT_EQ(source.position, c.moved);
        EXPECT_EQ(source.size, 10u);
        EXPECT_EQ(source.data, kImage.data());
    }
}

TEST(OggMemorySource, TellsThePositionAndClosesNothing) {
    OggMemorySource source = SourceAt(0);
    EXPECT_EQ(OggMemoryTell(&source), 0);
    OggMemorySeek(&source, 0, 2);
    EXPECT_EQ(OggMemoryTell(&source), 10);
    OggMemorySeek(&source, 25, 0);
    EXPECT_EQ(OggMemoryTell(&source), 25);  // past the end, as the seek left it

    EXPECT_EQ(OggMemoryClose(&source), 0);
    EXPECT_EQ(source.data, kImage.data());
    EXPECT_EQ(source.size, 10u);
    EXPECT_EQ(source.position, 25u);
}

}  // namespace
}  // namespace tornello
