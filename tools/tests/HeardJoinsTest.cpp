#include <gtest/gtest.h>

#include <cmath>

#include "tools/seam/HeardJoins.h"
#include "tools/tests/Signals.h"

namespace play {
namespace {

using signals::Joined;
using signals::Sine;
using signals::Slice;

constexpr uint32_t kRate = 44100;

// A heard stream of an intro (a 441 Hz sine of whole periods, ending where
// it began) and then a loop starting a quarter period on, of whole periods
// too: the intro's join jumps, the loop's own join is smooth.
Pcm16 Heard(uint64_t introFrames, uint64_t loopFrames, uint64_t frames) {
    const Pcm16 intro = Sine(kRate, 1, introFrames, 441, 0, 12000);
    const Pcm16 loop = Sine(kRate, 1, loopFrames, 441, M_PI / 2, 12000);
    Pcm16 heard = intro;
    while (heard.Frames() < frames) heard = Joined(heard, loop);
    return Slice(heard, 0, frames);
}

TEST(ScoreHeardJoins, FindsEachDistinctJoinOnceAndScoresItWhereItIs) {
    const Pcm16 heard = Heard(8800, 4400, 8800 + 2 * 4400 + 2000);
    const std::vector<HeardJoin> joins = ScoreHeardJoins(heard, 8800, 4400);
    ASSERT_EQ(joins.size(), 2u);
    EXPECT_EQ(joins[0].kind, JoinKind::kIntroToLoop);
    EXPECT_EQ(joins[0].frame, 8800u);
    EXPECT_EQ(joins[0].times, 1u);
    EXPECT_EQ(joins[0].score.verdict, SeamVerdict::kClicks);
    EXPECT_EQ(joins[1].kind, JoinKind::kLoopToLoop);
    EXPECT_EQ(joins[1].frame, 13200u);
    EXPECT_EQ(joins[1].times, 2u);  // at 13200 and 17600
    EXPECT_EQ(joins[1].every, 4400u);
    EXPECT_EQ(joins[1].score.verdict, SeamVerdict::kClean);

    const std::string text = HeardJoinsText(joins, heard);
    EXPECT_NE(text.find("intro -> loop at 0.200 s (heard frame 8800): clicks"), std::string::npos) << text;
    EXPECT_NE(text.find("loop -> loop at 0.299 s (heard frame 13200), then every 0.100 s (2 in this "
                        "render): clean"),
              std::string::npos) << text;
}

TEST(ScoreHeardJoins, CountsOnlyJoinsWithSoundAfterThem) {
    const struct {
        uint64_t heardFrames;
        size_t joins;
        uint64_t loopJoins;
    } cases[] = {
        {8800, 0, 0},          // the render ends at the seam
        {8801, 1, 0},          // one frame of the loop heard
        {13200, 1, 0},         // ends where the loop would start over
        {13201, 2, 1},
        {17601, 2, 2},
    };
    for (const auto& c : cases) {
        const std::vector<HeardJoin> joins = ScoreHeardJoins(Heard(8800, 4400, c.heardFrames), 8800, 4400);
        ASSERT_EQ(joins.size(), c.joins) << c.heardFrames;
        if (c.joins == 2) {
            EXPECT_EQ(joins[1].times, c.loopJoins) << c.heardFrames;
        }
    }
    EXPECT_TRUE(ScoreHeardJoins(Heard(8800, 4400, 20000), 8800, 0).empty());
    EXPECT_NE(HeardJoinsText({}, Heard(10, 10, 10)).find("none heard"), std::string::npos);
}

}  // namespace
}  // namespace play
