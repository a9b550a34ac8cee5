// The simulated host's player as a listener hears it: what the mixer plays
// from the stored image as the virtual clock moves, and the positions it
// reports meanwhile.
#include <gtest/gtest.h>

#include <vector>

#include "simhost/PcmLayout.h"
#include "simhost/Player.h"
#include "simhost/SoundBank.h"
#include "tests/unit/PcmWavFixture.h"

namespace simhost {
namespace {

using fixtures::PcmOf;
using fixtures::PcmWav;
using fixtures::PcmWavShape;

// `count` copies of `pcm` one after the other, then the first `extra` bytes.
std::vector<uint8_t> Repeated(const std::vector<uint8_t>& pcm, int count, size_t extra = 0) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), pcm.begin(), pcm.end());
    // Appends the partial copy; `extra` is taken from the start of `pcm` and must not exceed its
    // size. For example, Repeated(pcm, 1, 20) gives 220 bytes: one whole 200-byte play and the
    // first ten frames of the next.
    out.insert(out.end(), pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(extra));
    return out;
}

// One bank and one player serve all of a test's samples, so handles, the clock and the heard
// streams build up over the whole test.
class PlayerMixer : public ::testing::Test {
protected:
    // 100 frames at 1000 Hz: one frame, two bytes, a millisecond.
    const PcmWavShape shape{1000, 1, 100, 7, 16, false};
    // 200 bytes, 100 frames of 2 bytes each, with byte i equal to PcmByte(i, 7); every expected
    // stream below is cut from it.
    const std::vector<uint8_t> pcm = PcmOf(shape);

    int32_t AddSample(const PcmWavShape& s) {
        const auto image = PcmWav(s);
        return bank.Add(u"sample", image.data(), static_cast<uint32_t>(image.size()));
    }
    uint8_t* PcmInBank(int32_t handle) {
        // Finds where the PCM starts inside the stored image, so writes through the returned
        // pointer land in the bytes the player reads.
        const auto layout = bank.Inspect(handle, ReadPcmLayout);
        return bank.Data(handle) + layout->dataOffset;
    }

    SoundBank bank;
    // The bank is declared first so that, by member order, it is constructed before the player
    // built from it.
    Player player{bank};
};

// At 1000 Hz a millisecond is one frame, 2 bytes. With 3 loops, 250 ms is two whole plays (200 ms)
// and 50 frames, 100 bytes, of the third. With one loop, 250 ms stops after 100 ms and hears
// nothing more.
TEST_F(PlayerMixer, PlaysEachLoopFromTheDataStartUntilTheLoopCountRunsOut) {
    const struct {
        int32_t loopCount;
        uint32_t advanceMs;
        int fullPlays;
        size_t extraBytes;
        bool playing;
    } cases[] = {
        {1, 60, 0, 120, true},
        {1, 100, 1, 0, false},  // the last play ends with its last frame
        {1, 250, 1, 0, false},
        {3, 250, 2, 100, true},
        {3, 300, 3, 0, false},
        {0, 1050, 10, 100, true},  // 0 or less: until stopped
        {-1, 300, 3, 0, true},
    };
    for (const auto& c : cases) {
        // A fresh bank and player for each case, so each case's clock and heard stream start
        // empty.
        SoundBank caseBank;
        Player casePlayer(caseBank);
        const auto image = PcmWav(shape);
        const int32_t handle =
            caseBank.Add(u"sample", image.data(), static_cast<uint32_t>(image.size()));
        // The loop count is the fourth field and the last is the channel whose stream Heard(2)
        // returns.
        casePlayer.Play({handle, 0, 16, c.loopCount, 2});
        casePlayer.Advance(c.advanceMs);
        EXPECT_EQ(casePlayer.Heard(2), Repeated(pcm, c.fullPlays, c.extraBytes))
            << c.loopCount << " " << c.advanceMs;
        EXPECT_EQ(casePlayer.IsPlaying(handle), c.playing) << c.loopCount << " " << c.advanceMs;
    }
}

TEST_F(PlayerMixer, PositionRestartsAtZeroOnEveryLoop) {
    const int32_t handle = AddSample(shape);
    player.Play({handle, 0, 16, 0, 1});
    EXPECT_EQ(player.DurationMs(handle), 100u);
    // The position wraps every 100 ms. 40 + 59 reaches 99, and one more millisecond makes 100,
    // which reads as 0. The 170 ms step goes from 130 to 300, again a whole number of plays. The
    // clock ends at 305 ms, three plays and 5 frames, 10 bytes.
    const struct {
        uint32_t stepMs, positionMs;
    } steps[] = {{0, 0}, {40, 40}, {59, 99}, {1, 0}, {30, 30}, {170, 0}, {5, 5}};
    for (const auto& step : steps) {
        player.Advance(step.stepMs);
        EXPECT_EQ(player.PositionMs(handle), step.positionMs) << player.NowMs();
    }
    EXPECT_EQ(player.NowMs(), 305u);
    EXPECT_EQ(player.Heard(1), Repeated(pcm, 3, 10));
}

TEST_F(PlayerMixer, FractionsOfAFrameCarryOverSoSmallStepsPlayWhatOneLargeStepPlays) {
    // 44.1 frames a millisecond: one second of a 44100 Hz sample.
    const PcmWavShape cd{44100, 1, 44100, 3, 16, false};
    const int32_t stepped = AddSample(cd);
    const int32_t whole = AddSample(cd);
    player.Play({stepped, 0, 16, 0, 1});
    player.Play({whole, 0, 16, 0, 2});
    // Pausing `whole` at once keeps it at zero while `stepped` takes 160 steps of 16 ms. The two
    // then swap, so both have played exactly 2560 ms.
    player.Pause(whole);
    for (int i = 0; i < 160; ++i) player.Advance(16);  // 705.6 frames each
    player.Pause(stepped);
    player.Resume(whole);
    player.Advance(2560);
    // 2560 ms = 112896 frames: two plays and 24696 frames (560 ms) into the third.
    EXPECT_EQ(player.HeardSize(1), 112896u * 2);
    // Equal streams show that the fractions carry over: dropping the 0.6 frame of each 16 ms step
    // would leave `stepped` 96 frames short.
    EXPECT_EQ(player.Heard(1), player.Heard(2));
    EXPECT_EQ(player.PositionMs(stepped), 560u);
    EXPECT_EQ(player.PositionMs(whole), 560u);
}

TEST_F(PlayerMixer, APausedVoiceNeitherMovesNorSounds) {
    const int32_t handle = AddSample(shape);
    player.Play({handle, 0, 16, 1, 1});
    player.Advance(10);
    player.Pause(handle);
    EXPECT_TRUE(player.IsPaused(handle));
    EXPECT_TRUE(player.IsPlaying(handle));
    player.Advance(500);
    EXPECT_EQ(player.PositionMs(handle), 10u);
    // Only the 10 ms before the pause are heard, 20 bytes; the 500 ms while paused add nothing.
    // The 15 ms after Resume bring the total to 25 ms, 50 bytes.
    EXPECT_EQ(player.HeardSize(1), 20u);
    player.Resume(handle);
    player.Advance(15);
    EXPECT_EQ(player.PositionMs(handle), 25u);
    EXPECT_EQ(player.Heard(1), Repeated(pcm, 0, 50));
}

TEST_F(PlayerMixer, StopAndANewPlayOnTheChannelEndTheVoice) {
    const int32_t first = AddSample(shape);
    const int32_t second = AddSample({1000, 1, 100, 99, 16, false});
    player.Play({first, 0, 16, 0, 1});
    player.Advance(10);
    // A new play on channel 1 ends the first voice after its 10 ms, 20 bytes.
    player.Play({second, 0, 16, 0, 1});
    EXPECT_FALSE(player.IsPlaying(first));
    player.Advance(10);
    player.Stop(second);
    player.Advance(10);
    EXPECT_FALSE(player.IsPlaying(second));
    // After Stop the position reads 0 and the 10 ms advance hears nothing more.
    EXPECT_EQ(player.PositionMs(second), 0u);
    std::vector<uint8_t> expected(pcm.begin(), pcm.begin() + 20);
    const auto secondPcm = PcmOf({1000, 1, 100, 99, 16, false});
    expected.insert(expected.end(), secondPcm.begin(), secondPcm.begin() + 20);
    EXPECT_EQ(player.Heard(1), expected);
    // Only the explicit Stop is recorded; the first voice, ended by a new play, is not.
    EXPECT_EQ(player.StopCalls(), std::vector<int32_t>{second});
}

TEST_F(PlayerMixer, EachChannelHasItsOwnHeardStream) {
    const int32_t left = AddSample(shape);
    const int32_t right = AddSample({1000, 1, 100, 50, 16, false});
    player.Play({left, 0, 16, 0, 1});
    player.Play({right, 0, 16, 0, 4});
    player.Advance(30);
    EXPECT_EQ(player.Heard(1), Repeated(pcm, 0, 60));
    EXPECT_EQ(player.Heard(4), Repeated(PcmOf({1000, 1, 100, 50, 16, false}), 0, 60));
    // Channel 3 never played, so its stream is empty.
    EXPECT_TRUE(player.Heard(3).empty());
    player.ClearHeard();
    EXPECT_EQ(player.HeardSize(1), 0u);
}

TEST_F(PlayerMixer, BytesWrittenIntoTheStoredImageWhilePlayingAreHeard) {
    const int32_t handle = AddSample(shape);
    player.Play({handle, 0, 16, 2, 1});
    player.Advance(10);
    uint8_t* ring = PcmInBank(handle);
    ring[30] = 0xA1;  // ahead of the position: heard in this play
    ring[4] = 0xB2;   // already played: heard in the next play
    // With 10 ms played the position is at byte 20. 100 ms more makes 110 ms, one whole play and
    // 20 bytes of the next. The bytes written at 30 and 4 are heard because the player reads the
    // stored image as it plays.
    player.Advance(100);
    std::vector<uint8_t> expected = Repeated(pcm, 1, 20);
    expected[30] = 0xA1;
    expected[200 + 4] = 0xB2;
    expected[200 + 30] = 0xA1;
    EXPECT_EQ(player.Heard(1), expected);
}

TEST_F(PlayerMixer, AVoiceEndsWhenItsSampleHasNoPlayablePcm) {
    const int32_t handle = AddSample(shape);
    // A RIFF header with a zero size and nothing after "WAVE", so the player finds no PCM in it.
    const uint8_t junk[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    const int32_t broken = bank.Add(u"junk", junk, sizeof junk);
    player.Play({handle, 0, 16, 0, 1});
    player.Play({broken, 0, 16, 0, 2});
    player.Advance(1);
    EXPECT_FALSE(player.IsPlaying(broken));
    EXPECT_EQ(player.DurationMs(broken), 0u);
    // Deleting a playing sample ends its voice at the next advance; the 2 bytes on channel 1 are
    // the one millisecond before the delete.
    bank.Delete(handle);
    player.Advance(1);
    EXPECT_FALSE(player.IsPlaying(handle));
    EXPECT_EQ(player.HeardSize(1), 2u);
}

TEST_F(PlayerMixer, ASampleReplacedByAShorterOneWhilePlayingGoesOnFromItsEnd) {
    const int32_t handle = AddSample(shape);
    player.Play({handle, 0, 16, 0, 1});
    player.Advance(80);
    const PcmWavShape shorter{1000, 1, 50, 9, 16, false};
    const auto image = PcmWav(shorter);
    // After 80 ms the position is 80 frames, past the end of the 50-frame replacement.
    bank.Replace(handle, u"sample", image.data(), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(player.PositionMs(handle), 0u);  // at its end, so at the next play's start
    player.Advance(10);
    std::vector<uint8_t> expected = Repeated(pcm, 0, 160);
    const auto shorterPcm = PcmOf(shorter);
    // 160 bytes come from the first sample, then the replacement's first 10 frames, 20 bytes, from
    // its start.
    expected.insert(expected.end(), shorterPcm.begin(), shorterPcm.begin() + 20);
    EXPECT_EQ(player.Heard(1), expected);
}

}  // namespace
}  // namespace simhost
