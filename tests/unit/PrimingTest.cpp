/*
 * Tests how the head of a ring buffer is primed from an intro stream and a loop stream. The first
 * ring length of the intro-then-loop stream is copied, along with the write and read positions
 * that follow. Copying that head piece by piece with CopyHead must give the same bytes and,
 * through PositionsAfterHead, the same positions as one PrimeRing call. GeometryFits is checked
 * against a set of cases, each moving one offset, size or stored length across the edge of what
 * fits.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "playback/Priming.h"

namespace tornello {
namespace {

TEST(Priming, CopiesTheStreamsFirstRingLength) {
    const struct {
        int32_t introSize, ringSize;
        PrimedPositions positions;
    } cases[] = {
        {100, 300, {0, 200, 1}},    // intro shorter: the loop's beginning follows
        {200, 200, {200, 200, 0}},  // equal: the intro alone
        {500, 200, {200, 200, 0}},  // intro longer: its first ring length
        {0, 50, {0, 50, 1}},        // no intro: the loop alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.introSize << " / " << c.ringSize);
        std::vector<uint8_t> intro(static_cast<size_t>(c.introSize) + 1);
        std::vector<uint8_t> loop(static_cast<size_t>(c.ringSize));
        std::iota(intro.begin(), intro.end(), uint8_t{1});
        std::iota(loop.begin(), loop.end(), uint8_t{101});
        // One guard byte on each side of the ring.
        std::vector<uint8_t> merged(static_cast<size_t>(c.ringSize) + 2, 0xEE);

        // The ring starts one byte into `merged`, just past the leading guard.
        const PrimedPositions got =
            PrimeRing(merged.data() + 1, intro.data(), loop.data(), c.introSize, c.ringSize);
        EXPECT_EQ(got.writePos, c.positions.writePos);
        EXPECT_EQ(got.sourceReadPos, c.positions.sourceReadPos);
        EXPECT_EQ(got.introShorter, c.positions.introShorter);

        EXPECT_EQ(merged.front(), 0xEE);
        EXPECT_EQ(merged.back(), 0xEE);
        // `n` bytes come from the intro and the rest from the loop's start: with 100 and 300, ring
        // bytes 0 to 99 are intro[0..99] and bytes 100 to 299 are loop[0..199].
        const int32_t n = std::min(c.introSize, c.ringSize);
        for (int32_t i = 0; i < c.ringSize; ++i) {
            const uint8_t expected = i < n ? intro[i] : loop[i - n];
            ASSERT_EQ(merged[1 + i], expected) << i;
        }
    }
}

// The head written in pieces, as a start that plays while it decodes
// writes it, gives the very ring that one whole priming gives.
TEST(Priming, AHeadWrittenInPiecesIsTheWholeHead) {
    const struct {
        int32_t introSize, ringSize;
        std::vector<int32_t> cuts;  // where one piece ends and the next begins
    } cases[] = {
        {100, 300, {50, 100, 101, 250}},  // a cut inside the intro, at its end, in the loop
        {500, 200, {1, 199}},
        {200, 200, {200}},
        {0, 40, {10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.introSize << " / " << c.ringSize);
        std::vector<uint8_t> intro(static_cast<size_t>(c.introSize) + 1);
        std::vector<uint8_t> loop(static_cast<size_t>(c.ringSize));
        std::iota(intro.begin(), intro.end(), uint8_t{1});
        std::iota(loop.begin(), loop.end(), uint8_t{101});
        std::vector<uint8_t> whole(static_cast<size_t>(c.ringSize), 0xEE);
        std::vector<uint8_t> pieces(whole);
        const PrimedPositions primed =
            PrimeRing(whole.data(), intro.data(), loop.data(), c.introSize, c.ringSize);
        int32_t from = 0;
        for (int32_t cut : c.cuts) {
            // Each piece fills the ring from `from` up to `cut`, starting where the previous piece
            // ended, so the pieces together cover the ring once with no gap.
            CopyHead(pieces.data(), intro.data(), loop.data(), c.introSize, c.ringSize, from, cut);
            from = cut;
        }
        CopyHead(pieces.data(), intro.data(), loop.data(), c.introSize, c.ringSize, from,
                 c.ringSize + 7);  // a piece past the ring stops at its end
        EXPECT_EQ(pieces, whole);
        // From the two sizes alone, PositionsAfterHead must give the positions that PrimeRing
        // returned. A start written in pieces then carries on exactly as a whole priming would.
        const PrimedPositions after = PositionsAfterHead(c.introSize, c.ringSize);
        EXPECT_EQ(after.writePos, primed.writePos);
        EXPECT_EQ(after.sourceReadPos, primed.sourceReadPos);
        EXPECT_EQ(after.introShorter, primed.introShorter);
    }
}

TEST(Priming, GeometryMustFitEveryStoredImage) {
    // In the usual build the intro runs from offset 46 for 1000 bytes and ends at 1046, inside its
    // 1047-byte image. The ring runs from 46 for 4000 bytes and ends at 4046, inside the 4047-byte
    // merged and loop images.
    const MergeGeometry usual{46, 1000, 46, 4000};
    const StoredLengths lengths{4047, 1047, 4047};
    const struct {
        const char* what;
        MergeGeometry geometry;
        StoredLengths lengths;
        bool fits;
    } cases[] = {
        {"as built", usual, lengths, true},
        {"ring up to the image's last byte", {46, 1000, 46, 4001}, lengths, true},
        {"ring past the merged image", {46, 1000, 46, 4002}, lengths, false},
        {"ring past a shorter loop image", usual, {4047, 1047, 4045}, false},
        {"ring past a shorter merged image", usual, {4045, 1047, 4047}, false},
        {"intro past its image", {46, 1002, 46, 4000}, lengths, false},
        {"intro's image replaced by a smaller one", usual, {4047, 100, 4047}, false},
        {"empty ring: not built", {46, 1000, 46, 0}, lengths, false},
        {"empty intro", {46, 0, 46, 4000}, lengths, true},
        {"negative offset", {-2, 1000, 46, 4000}, lengths, false},
        {"negative size", {46, -1, 46, 4000}, lengths, false},
        {"offset and size whose sum overflows 32 bits", {46, 1000, 0x7FFFFFFF, 0x7FFFFFFF},
         lengths, false},
        {"nothing recorded", {}, lengths, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeometryFits(c.geometry, c.lengths), c.fits) << c.what;
    }
}

}  // namespace
}  // namespace tornello
