#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tools/seam/LoopJoinScore.h"
#include "tools/tests/Signals.h"
#include "tools/tests/SyntheticMusic.h"

namespace play {
namespace {

using signals::Bars;
using signals::Groove;
using signals::Joined;
using signals::ThroughVorbis;

// An intro of three bars whose last bar is also the loop's last, then the
// loop of four bars, once: the loop's end leads into its start as the
// intro does. Every bar starts with a kick.
struct Track {
    Pcm16 sound;
    uint64_t start = 0, end = 0;
};

Track BarsTrack(const Groove& groove) {
    const Pcm16 lead = Bars(groove, 1, 300);
    const Pcm16 intro = Joined(Bars(groove, 2, 100), lead);
    const Pcm16 loop = Joined(Bars(groove, 3, 200), lead);
    return {Joined(intro, loop), intro.Frames(), intro.Frames() + loop.Frames()};
}

// A chord of three sines, whose loop of 22000 frames holds whole periods of
// each, after an intro of a chord of its own.
Track ChordTrack(uint64_t loopFrames) {
    Pcm16 chord = signals::Sine(44100, 1, 3 * 22000, 300.6818, 0, 4000);
    const Pcm16 notes[] = {signals::Sine(44100, 1, 3 * 22000, 441, 0, 4000),
                           signals::Sine(44100, 1, 3 * 22000, 555.2591, 0, 4000)};
    for (const Pcm16& note : notes) {
        for (size_t i = 0; i < chord.samples.size(); ++i) chord.samples[i] = int16_t(chord.samples[i] + note.samples[i]);
    }
    const Pcm16 intro = signals::Sine(44100, 1, 10000, 330, 0, 8000);
    return {Joined(intro, chord), 10000, 10000 + loopFrames};
}

// A low tone that runs on smoothly through intro and loop (whole periods of
// it in each), and in the loop's second half a quieter, higher tone over
// it (18 dB down, faded in) whose crest falls on the loop's last frame:
// what leads into the loop's end and into its start differ in content,
// not by noise, and the join steps from that crest to nothing.
Track VariedTrack() {
    const Pcm16 intro = signals::Sine(44100, 1, 8000, 55.125, 0, 8000);
    Pcm16 loop = signals::Sine(44100, 1, 24000, 55.125, 0, 8000);
    const Pcm16 over = signals::Sine(44100, 1, 24000, 441, M_PI / 2 + 2 * M_PI / 100, 1000);
    for (size_t i = 12000; i < loop.samples.size(); ++i) {
        const double fadeIn = std::min(1.0, double(i - 12000) / 2000);
        loop.samples[i] = int16_t(loop.samples[i] + std::lround(fadeIn * over.samples[i]));
    }
    return {Joined(intro, loop), 8000, 32000};
}

TEST(ScoreLoopJoin, TellsTheCodecsNoiseFromAClick) {
    const Groove groove{48000, 2, 123};
    const Track bars = BarsTrack(groove);
    const Pcm16 barsOgg = ThroughVorbis(bars.sound);
    const Track chordRight = ChordTrack(22000), chordOff = ChordTrack(22025);
    const Pcm16 chordOgg = ThroughVorbis(chordRight.sound);
    const Track varied = VariedTrack();
    const struct {
        const char* what;
        const Pcm16& sound;
        Track track;
        SeamVerdict step, verdict;
        bool withinNoise;
    } cases[] = {
        // The kick's attack through the codec steps as a click would, as
        // it does where the intro runs into the loop; the join adds only
        // the codec's noise to it.
        {"a true loop through Ogg Vorbis q5", barsOgg, bars, SeamVerdict::kMayClick, SeamVerdict::kClean, true},
        {"the same loop, as it was", bars.sound, bars, SeamVerdict::kClean, SeamVerdict::kClean, true},
        // Where the chord leaves the high bands empty, the step from one
        // play's noise to the other's raises them as a click would.
        {"a chord's true loop through Ogg Vorbis", chordOgg, chordRight, SeamVerdict::kMayClick, SeamVerdict::kClean,
         true},
        // A quarter period of its middle note too long: a click, through
        // the codec or not.
        {"a chord cut off its periods", chordOff.sound, chordOff, SeamVerdict::kClicks, SeamVerdict::kClicks, false},
        {"a chord cut off its periods through Ogg Vorbis", chordOgg, chordOff, SeamVerdict::kClicks,
         SeamVerdict::kClicks, false},
        // Aligned, and the difference far below the low tone, but it steps
        // further than the difference or the tone move anywhere near.
        {"two plays that differ where the music moves smoothly", varied.sound, varied, SeamVerdict::kClicks,
         SeamVerdict::kClicks, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const JoinScore score = ScoreLoopJoin(c.sound, c.track.start, c.track.end, c.sound.Frames());
        EXPECT_EQ(score.stepVerdict, c.step) << score.score;
        EXPECT_EQ(score.verdict, c.verdict);
        ASSERT_TRUE(score.againstMusic.has_value());
        EXPECT_EQ(score.againstMusic->withinNoise, c.withinNoise)
            << score.againstMusic->addedStep << " against " << score.againstMusic->noiseStep;
        EXPECT_FALSE(score.againstMusic->ownFrames);
    }
}

TEST(ScoreLoopJoin, TakesTheSoundsOwnFramesForNoJoin) {
    const Track bars = BarsTrack({48000, 2, 123});
    const Pcm16 ogg = ThroughVorbis(bars.sound);
    const JoinScore own = ScoreLoopJoin(ogg, bars.start, bars.start, ogg.Frames());
    EXPECT_NE(own.stepVerdict, SeamVerdict::kClean);  // the kick's attack through the codec
    EXPECT_EQ(own.verdict, SeamVerdict::kClean);
    ASSERT_TRUE(own.againstMusic.has_value());
    EXPECT_TRUE(own.againstMusic->ownFrames);
}

// In a heard stream the loop's end is followed by the loop again: taken as
// the music's own way on, it would match the loop's start exactly and
// excuse any join. Only frames before `musicEnd` are the yardstick.
TEST(ScoreLoopJoin, LeavesOutWhatFollowsTheMusic) {
    const Track off = ChordTrack(22025);
    const Pcm16 loop = signals::Slice(off.sound, off.start, off.end);
    const Pcm16 heard = Joined(Joined(signals::Slice(off.sound, 0, off.start), loop), loop);
    const JoinScore score = ScoreLoopJoin(heard, off.start, off.end, off.end);
    EXPECT_EQ(score.verdict, SeamVerdict::kClicks);
    EXPECT_EQ(ScoreLoopJoin(heard, off.start, off.end, heard.Frames()).verdict, SeamVerdict::kClean);
}

TEST(ScoreLoopJoin, RefusesAJoinOutsideTheSound) {
    const Pcm16 sine = signals::Sine(44100, 1, 1000, 441, 0, 8000);
    EXPECT_THROW(ScoreLoopJoin(sine, 600, 500, 1000), std::exception);
    EXPECT_THROW(ScoreLoopJoin(sine, 100, 1001, 1001), std::exception);
    EXPECT_THROW(ScoreLoopJoin(sine, 100, 900, 800), std::exception);
    EXPECT_THROW(ScoreLoopJoin(sine, 0, 0, 1000), std::exception);
}

}  // namespace
}  // namespace play
