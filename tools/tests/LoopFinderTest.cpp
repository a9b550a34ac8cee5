#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tools/loops/LoopFinder.h"
#include "tools/loops/WaveformRepeat.h"
#include "tools/tests/Signals.h"
#include "tools/tests/SyntheticMusic.h"

namespace play {
namespace {

using signals::Bars;
using signals::Groove;
using signals::Joined;
using signals::Slice;
using signals::ThroughVorbis;
using signals::BarFrames;

// An intro, then the same loop played `plays` times.
struct LoopedTrack {
    Pcm16 sound;
    uint64_t introFrames = 0;
    uint64_t loopFrames = 0;
};

LoopedTrack MakeLoopedTrack(const Groove& groove, uint32_t introBars, uint32_t loopBars,
                            uint32_t plays = 3) {
    const Pcm16 intro = Bars(groove, introBars, 100), loop = Bars(groove, loopBars, 200);
    Pcm16 sound = intro;
    for (uint32_t play = 0; play < plays; ++play) sound = Joined(sound, loop);
    return {sound, intro.Frames(), loop.Frames()};
}

// Where the track starts to repeat a loop later: at the intro's end, or
// before it where the intro's last frames equal the loop's last ones to
// two steps (-84 dB: the notes of both fade to nothing at a bar line), for
// those repeat too. Every start from there to the end of the first loop
// plays the same music with the same length; the search reports the first.
uint64_t RepetitionStart(const Pcm16& sound, uint64_t introFrames, uint64_t loopFrames) {
    const auto same = [&](uint64_t t) {
        for (uint16_t c = 0; c < sound.channels; ++c) {
            if (std::abs(sound.At(t, c) - sound.At(t + loopFrames, c)) > 2) return false;
        }
        return true;
    };
    uint64_t start = introFrames;
    while (start > 0 && same(start - 1)) --start;
    return start;
}

struct FoundCase {
    const char* name;
    Groove groove;
    uint32_t introBars;
    bool throughVorbis;
    // How much later than where the repetition starts the search may
    // start the loop: where the codec's noise lets it find the start no
    // closer than that.
    uint64_t startSlack;
    uint32_t plays = 3;  // of the loop, after the intro
};

TEST(FindLoops, FindsTheLoopThatATrackRepeats) {
    const FoundCase cases[] = {
        {"44.1 kHz stereo", {44100, 2, 128}, 2, false, 2},
        {"48 kHz stereo", {48000, 2, 123}, 2, false, 2},
        {"22.05 kHz mono without intro", {22050, 1, 97}, 0, false, 2},
        {"44.1 kHz stereo through Ogg Vorbis", {44100, 2, 128}, 2, true, 1024},
        // Two plays of the loop are then heard again whole too: still the
        // loop itself comes first.
        {"44.1 kHz stereo, the loop four times", {44100, 2, 128}, 2, false, 2, 4},
    };
    for (const FoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LoopedTrack track = MakeLoopedTrack(c.groove, c.introBars, 4, c.plays);
        const Pcm16 sound = c.throughVorbis ? ThroughVorbis(track.sound) : track.sound;
        const LoopSearch search = FindLoops(sound);
        ASSERT_FALSE(search.candidates.empty());
        const LoopCandidate& best = search.candidates.front();

        // The loop is the music that repeats: its length is the period, and
        // it starts where the repetition starts.
        EXPECT_NEAR(double(best.length), double(track.loopFrames), 2);
        const uint64_t first = RepetitionStart(sound, track.introFrames, track.loopFrames);
        EXPECT_GE(best.start + 2, first);
        EXPECT_LE(best.start, first + c.startSlack);
        EXPECT_NEAR(first, double(track.introFrames), 0.001 * c.groove.rate);
        EXPECT_DOUBLE_EQ(best.startSeconds, double(best.start) / c.groove.rate);
        EXPECT_DOUBLE_EQ(best.lengthSeconds, double(best.length) / c.groove.rate);

        // Played twice over after its first time, to the track's end.
        EXPECT_GE(best.replayed, track.loopFrames);
        EXPECT_GT(best.similarity, c.throughVorbis ? 0.95 : 0.999);
        EXPECT_NEAR(best.coverage, double(sound.Frames() - best.start) / double(sound.Frames()), 0.01);
        EXPECT_TRUE(best.startOnBeat);
        EXPECT_TRUE(best.endOnBeat);
        EXPECT_EQ(best.beats, 16u);
        EXPECT_NEAR(search.bpm, c.groove.bpm, 0.005 * c.groove.bpm);
        EXPECT_EQ(best.loopJoin.verdict, SeamVerdict::kClean) << best.loopJoin.score;
        EXPECT_EQ(best.introJoin.has_value(), c.introBars > 0);
        if (best.introJoin) {
            EXPECT_EQ(best.introJoin->verdict, SeamVerdict::kClean);
        }

        // Twice the loop repeats too: it ranks lower (only part of it is
        // heard again), or it is the loop played twice, which goes after it.
        for (size_t i = 1; i < search.candidates.size(); ++i) {
            const LoopCandidate& other = search.candidates[i];
            const uint64_t rest = other.length % best.length;
            const bool plays =
                other.length > best.length && std::min(rest, best.length - rest) <= 4;
            EXPECT_TRUE(other.rank < best.rank || plays) << other.length;
            EXPECT_GT(std::llabs(int64_t(other.length) - int64_t(best.length)), 2);
        }
    }
}

// A track that holds its loop once, as authors ship them. The loop's last
// bar is the intro's last bar too, so that the loop's end leads into its
// start as the intro does.
enum class Shipped { kEndsAtLoopEnd, kEndsOneSecondIntoLoop, kWholeTrack };

struct ShippedCase {
    const char* name;
    Shipped shape;
    Groove groove;
    bool throughVorbis;
};

struct ShippedTrack {
    Pcm16 sound;
    uint64_t loopStart = 0;  // where the loop's first pass starts
    uint64_t loopFrames = 0;
};

ShippedTrack MakeShippedTrack(const ShippedCase& c) {
    const Pcm16 lead = Bars(c.groove, 1, 300);
    const Pcm16 intro = Joined(Bars(c.groove, 2, 100), lead);
    const Pcm16 loop = Joined(Bars(c.groove, 3, 200), lead);
    const uint64_t frames = loop.Frames();
    switch (c.shape) {
        case Shipped::kEndsAtLoopEnd: return {Joined(intro, loop), intro.Frames(), frames};
        case Shipped::kEndsOneSecondIntoLoop:
            return {Joined(Joined(intro, loop), Slice(loop, 0, c.groove.rate)), intro.Frames(), frames};
        case Shipped::kWholeTrack: {
            // The loop from the middle of a bar on, round to there: its end
            // goes on into its start as the music goes on.
            const uint64_t from = BarFrames(c.groove, 1) * 3 / 2 + 123;
            const Pcm16 twice = Joined(loop, loop);
            return {Slice(twice, from, from + frames), 0, frames};
        }
    }
    return {};
}

TEST(FindLoops, FindsTheLoopOfATrackThatHoldsItOnce) {
    const Groove cd{44100, 2, 128}, dvd{48000, 2, 123};
    std::vector<ShippedCase> cases;
    for (const Shipped shape : {Shipped::kEndsAtLoopEnd, Shipped::kEndsOneSecondIntoLoop, Shipped::kWholeTrack}) {
        for (const Groove& groove : {cd, dvd}) {
            for (const bool vorbis : {false, true}) cases.push_back({"", shape, groove, vorbis});
        }
    }
    for (const ShippedCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "shape " << int(c.shape) << ", " << c.groove.rate << " Hz"
                                          << (c.throughVorbis ? ", through Ogg Vorbis" : ""));
        const ShippedTrack track = MakeShippedTrack(c);
        const Pcm16 sound = c.throughVorbis ? ThroughVorbis(track.sound) : track.sound;
        const LoopSearch search = FindLoops(sound);
        ASSERT_FALSE(search.candidates.empty());
        const LoopCandidate& best = search.candidates.front();

        if (c.shape == Shipped::kWholeTrack) {
            // The module reads LOOPSTART=0 as no loop: from frame 1 to the end.
            EXPECT_EQ(best.kind, LoopKind::kWholeTrack);
            EXPECT_EQ(best.start, 1u);
            EXPECT_EQ(best.length, sound.Frames() - 1);
        } else {
            EXPECT_EQ(best.kind, LoopKind::kHeardOnce);
            // Through a lossy codec the waveform's correlation may land a
            // few frames off.
            EXPECT_NEAR(double(best.length), double(track.loopFrames), c.throughVorbis ? 16 : 2);
            EXPECT_GE(best.start + 2, track.loopStart);
            EXPECT_LT(best.start, track.loopStart + track.loopFrames);
            EXPECT_LE(best.start + best.length, sound.Frames());
            ASSERT_TRUE(best.introJoin.has_value());
            EXPECT_EQ(best.introJoin->verdict, SeamVerdict::kClean) << best.introJoin->score;
        }
        // Through Vorbis too: the codec's noise at the join is no click.
        EXPECT_EQ(best.loopJoin.verdict, SeamVerdict::kClean) << best.loopJoin.score;
    }
}

Pcm16 Sweep(uint32_t rate, uint64_t frames) {
    Pcm16 pcm{2, rate, {}};
    double phase = 0;
    for (uint64_t n = 0; n < frames; ++n) {
        phase += 2 * std::numbers::pi * 100 * std::pow(80.0, double(n) / double(frames)) / rate;
        const auto sample = static_cast<int16_t>(std::lround(12000 * std::sin(phase)));
        pcm.samples.insert(pcm.samples.end(), {sample, sample});
    }
    return pcm;
}

TEST(FindLoops, FindsNoLoopInSoundThatNeverRepeats) {
    const Groove groove{44100, 2, 120};
    struct Case {
        const char* name;
        Pcm16 sound;
    };
    const Case cases[] = {
        {"white noise", signals::Noise(44100, 2, 30 * 44100, 8000, 7)},
        {"a sweep from 100 Hz to 8 kHz", Sweep(44100, 30 * 44100)},
        {"bars that share drums and chords, never a melody", Bars(groove, 16, 1)},
        {"silence", signals::Sine(44100, 2, 20 * 44100, 440, 0, 0)},
        {"too short to hold a loop twice", Bars(groove, 1, 1)},
    };
    for (const Case& c : cases) {
        const LoopSearch search = FindLoops(c.sound);
        EXPECT_TRUE(search.candidates.empty()) << c.name << ": " << search.candidates.front().start << " + "
                                               << search.candidates.front().length;
    }
}

// A loop length matched to the join may be a few frames longer than the
// repetition was measured at; the frames whose later copy would lie past
// the sound's end are left out, not read.
TEST(WaveformSimilarity, ComparesOnlyFramesWhoseLaterCopyIsInTheSound) {
    const Pcm16 sine = signals::Sine(1000, 1, 1000, 10, 0, 8000);  // 100 frames a period
    const std::vector<float> mono(sine.samples.begin(), sine.samples.end());
    EXPECT_NEAR(WaveformSimilarity(mono, 100, 500, 600), 1.0, 1e-9);
    EXPECT_EQ(WaveformSimilarity(mono, 100, 500, 600), WaveformSimilarity(mono, 100, 500, 400));
    EXPECT_EQ(WaveformSimilarity(mono, 600, 500, 10), 0.0);
}

TEST(FindLoops, ReportsProgressFromStartToEnd) {
    const LoopedTrack track = MakeLoopedTrack({44100, 2, 128}, 2, 4);
    std::vector<std::string> stages;
    std::vector<double> done;
    FindLoops(track.sound, [&](const char* stage, double fraction) {
        if (stages.empty() || stages.back() != stage) stages.emplace_back(stage);
        done.push_back(fraction);
    });
    EXPECT_EQ(stages, (std::vector<std::string>{"beats", "spectra", "repeats", "waveform"}));
    ASSERT_GT(done.size(), 20u);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
    EXPECT_GE(done.front(), 0.0);
    EXPECT_EQ(done.back(), 1.0);
}

}  // namespace
}  // namespace play
