#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "tools/seam/SeamScore.h"
#include "tools/seam/SoundOnset.h"
#include "tools/tests/Signals.h"

namespace play {
namespace {

using signals::Joined;
using signals::Noise;
using signals::Sine;

constexpr uint32_t kRate = 44100;
constexpr uint64_t kHalf = 4410;  // 100 ms on each side of the join

Pcm16 Silence() { return Sine(kRate, 1, kHalf, 1, 0, 0); }

// A sine of `hz` that reaches the join at phase `endPhase` and goes on from
// `startPhase`: equal phases (one step on) continue it seamlessly.
Pcm16 SineJoin(double hz, double endPhase, double startPhase, uint16_t channels = 1,
               double amplitude = 16000) {
    const double step = 2 * M_PI * hz / kRate;
    const double firstPhase = endPhase - step * double(kHalf);
    return Joined(Sine(kRate, channels, kHalf, hz, firstPhase, amplitude),
                  Sine(kRate, channels, kHalf, hz, startPhase, amplitude));
}

TEST(ScoreJoin, Calibration) {
    const struct {
        const char* what;
        std::function<Pcm16()> make;
        SeamVerdict verdict;
    } cases[] = {
        {"sine 440 Hz cut at a zero crossing in phase", [] { return SineJoin(440, 0, 0); },
         SeamVerdict::kClean},
        {"sine 440 Hz continued at any phase", [] { return SineJoin(440, 1.0, 1.0); },
         SeamVerdict::kClean},
        {"sine 440 Hz peak to trough", [] { return SineJoin(440, M_PI / 2, 3 * M_PI / 2); },
         SeamVerdict::kClicks},
        {"sine 440 Hz zero crossing to peak", [] { return SineJoin(440, 0, M_PI / 2); },
         SeamVerdict::kClicks},
        {"sine 440 Hz a quarter turn out", [] { return SineJoin(440, 1.0, 1.0 + M_PI / 2); },
         SeamVerdict::kClicks},
        // A step 2.7 times the sine's own, with a broadband burst 32 dB over
        // anything around it: a click.
        {"sine 440 Hz 20 degrees out", [] { return SineJoin(440, 1.0, 1.0 + M_PI / 9); },
         SeamVerdict::kClicks},
        {"sine 440 Hz reversed at a zero crossing", [] { return SineJoin(440, 0, M_PI); },
         SeamVerdict::kMayClick},
        {"sine 60 Hz a quarter turn out", [] { return SineJoin(60, 0.3, 0.3 + M_PI / 2); },
         SeamVerdict::kClicks},
        {"stereo sine 440 Hz out of phase", [] { return SineJoin(440, 0, M_PI / 2, 2); },
         SeamVerdict::kClicks},
        {"white noise to other white noise",
         [] { return Joined(Noise(kRate, 2, kHalf, 12000, 1), Noise(kRate, 2, kHalf, 12000, 2)); },
         SeamVerdict::kClean},
        {"silence", [] { return Sine(kRate, 1, 2 * kHalf, 440, 0, 0); }, SeamVerdict::kClean},
        {"a step of 8 in silence",
         [] { return Joined(Sine(kRate, 1, kHalf, 1, 0, 0), Sine(kRate, 1, kHalf, 0, M_PI / 2, 8)); },
         SeamVerdict::kClean},
        {"a step of 2000 in silence",
         [] { return Joined(Sine(kRate, 1, kHalf, 1, 0, 0), Sine(kRate, 1, kHalf, 0, M_PI / 2, 2000)); },
         SeamVerdict::kClicks},
        // A new note that starts at the join with no step and goes on: its
        // attack raises the broadband energy, but it is music, not a click.
        {"silence, then a note from a zero crossing",
         [] { return Joined(Silence(), Sine(kRate, 1, kHalf, 440, 0, 16000)); },
         SeamVerdict::kClean},
        {"a quiet note, then a louder one from a zero crossing",
         [] { return Joined(Sine(kRate, 1, kHalf, 330, 0, 2000), Sine(kRate, 1, kHalf, 440, 0, 16000)); },
         SeamVerdict::kClean},
        // A step into a new sound is a click however the sound goes on.
        {"silence, then a note from its crest",
         [] { return Joined(Silence(), Sine(kRate, 1, kHalf, 440, M_PI / 2, 16000)); },
         SeamVerdict::kClicks},
        // A loud note cut off for a quieter one: no sound starts, the
        // corner's burst is the edit's.
        {"a loud note, then a quieter one from a zero crossing",
         [] { return Joined(Sine(kRate, 1, kHalf, 330, 0, 16000), Sine(kRate, 1, kHalf, 440, 0, 2000)); },
         SeamVerdict::kMayClick},
    };
    for (const auto& c : cases) {
        const JoinScore score = ScoreJoin(c.make(), kHalf);
        std::printf("%-45s score %7.2f  broadband %6.1f dB (%u of %u bands)  %s\n", c.what,
                    score.score, score.broadband.medianDb, score.broadband.bandsRaised,
                    score.broadband.bands, VerdictName(score.verdict));
        EXPECT_EQ(VerdictName(score.verdict), std::string(VerdictName(c.verdict))) << c.what;
    }
}

TEST(MeasureOnset, ASoundThatStartsAndGoesOnIsTheOnlyOnset) {
    const uint64_t context = 882;  // 20 ms
    const Pcm16 note = Sine(kRate, 1, kHalf, 440, 0, 16000);
    // 3 ms of a note, then silence: a burst that dies within a few
    // milliseconds.
    Pcm16 burst = note;
    for (size_t i = 132; i < burst.samples.size(); ++i) burst.samples[i] = 0;
    const struct {
        const char* what;
        Pcm16 sound;
        bool startsSound;
    } cases[] = {
        {"silence, then a note", Joined(Silence(), note), true},
        {"a quiet note, then one 18 dB louder", Joined(Sine(kRate, 1, kHalf, 330, 0, 2000), note), true},
        {"a note going on", Joined(note, note), false},
        {"a note, then a quieter one", Joined(note, Sine(kRate, 1, kHalf, 330, 0, 2000)), false},
        {"silence, then 3 ms of a note", Joined(Silence(), burst), false},
        {"silence", Joined(Silence(), Silence()), false},
    };
    for (const auto& c : cases) {
        const SoundOnset onset = MeasureOnset(c.sound, kHalf, context, 0);
        EXPECT_EQ(onset.startsSound, c.startsSound)
            << c.what << ": " << onset.beforeDb << " dB before, " << onset.afterDb << " dB after";
    }
}

}  // namespace
}  // namespace play
