#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/seam/LoopSuggestion.h"
#include "tools/tests/Signals.h"

namespace play {
namespace {

using signals::Joined;
using signals::Noise;
using signals::Sine;

constexpr uint32_t kRate = 44100;

// A phrase of music that does not repeat within itself but follows itself
// seamlessly: a chord of whole cycles over a bed of noise.
Pcm16 Phrase(uint64_t frames, uint32_t seed) {
    Pcm16 phrase = Noise(kRate, 2, frames, 400, seed);
    for (double cycles : {100.0, 126.0, 150.0}) {
        const double hz = cycles * kRate / double(frames);
        const Pcm16 tone = Sine(kRate, 2, frames, hz, seed * 0.7, 6000);
        for (size_t i = 0; i < phrase.samples.size(); ++i) phrase.samples[i] = static_cast<int16_t>(phrase.samples[i] + tone.samples[i]);
    }
    return phrase;
}

// An intro, then the same phrase three times: the loop is the second
// phrase, and what follows it is its own start again.
struct RepeatedPhrase {
    Pcm16 sound;
    uint64_t loopStart, loopLength;
};

RepeatedPhrase MakeRepeatedPhrase(bool tailAfterLoop) {
    const uint64_t length = 20000;
    const Pcm16 intro = Phrase(9000, 1), phrase = Phrase(length, 2);
    Pcm16 sound = Joined(Joined(intro, phrase), phrase);
    if (tailAfterLoop) sound = Joined(sound, phrase);
    return {sound, 9000 + length, length};
}

TEST(SuggestLoopLength, RecoversTheTrueLengthFromAShiftedOne) {
    const uint64_t search = kRate / 100;  // 10 ms
    for (const bool tail : {true, false}) {
        const RepeatedPhrase music = MakeRepeatedPhrase(tail);
        for (const int64_t shift : {-9, -3, -1, 1, 4, 7}) {
            if (!tail && shift > 0) continue;  // the loop cannot run past the sound
            const uint64_t tagged = music.loopLength + static_cast<uint64_t>(shift);
            const LoopSuggestion s = SuggestLoopLength(music.sound, music.loopStart, tagged, search);
            EXPECT_EQ(s.suggestedLength, music.loopLength) << "shift " << shift << " tail " << tail;
            EXPECT_EQ(s.currentLength, tagged);
            EXPECT_EQ(s.suggestedMismatch, 0.0);
            EXPECT_GT(s.currentMismatch, 100.0);
            EXPECT_EQ(s.suggestedJoin.verdict, SeamVerdict::kClean) << s.suggestedJoin.score;
            // A frame played twice or skipped moves no more than the music does.
            if (std::abs(shift) >= 3) {
                EXPECT_LT(s.suggestedJoin.score, s.currentJoin.score) << shift;
            }
        }
    }
}

TEST(SuggestLoopLength, LooksAtWhatFollowsTheLoopsEndWhenTheIntroLeadsInDifferently) {
    // An intro unlike the loop's end, then the loop and its repeat: only
    // what follows the loop's end matches what follows its start.
    const uint64_t length = 20000;
    const Pcm16 phrase = Phrase(length, 2);
    const Pcm16 sound = Joined(Joined(Sine(kRate, 2, 9000, 330, 0, 12000), phrase), phrase);
    for (const int64_t shift : {-8, 5}) {
        const LoopSuggestion s =
            SuggestLoopLength(sound, 9000, length + static_cast<uint64_t>(shift), kRate / 100);
        EXPECT_EQ(s.suggestedLength, length) << shift;
    }
}

TEST(SuggestLoopLength, KeepsALengthThatIsAlreadyBestAndStaysWithinTheSearch) {
    const RepeatedPhrase music = MakeRepeatedPhrase(true);
    const LoopSuggestion same = SuggestLoopLength(music.sound, music.loopStart, music.loopLength, 441);
    EXPECT_EQ(same.suggestedLength, music.loopLength);
    EXPECT_EQ(same.currentMismatch, 0.0);

    // The true length lies 300 frames away, beyond a search of 100.
    const LoopSuggestion narrow =
        SuggestLoopLength(music.sound, music.loopStart, music.loopLength + 300, 100);
    EXPECT_GE(narrow.suggestedLength, music.loopLength + 200);
    EXPECT_LE(narrow.suggestedLength, music.loopLength + 400);
}

TEST(SuggestLoopLength, PrefersTheNearestOfEqualLengths) {
    // A sine of exactly 100 frames a period: every whole number of periods
    // joins as well as any other.
    const Pcm16 sine = Sine(kRate, 1, 50000, 441, 0, 10000);
    const LoopSuggestion s = SuggestLoopLength(sine, 10000, 20030, 441);
    EXPECT_EQ(s.suggestedLength, 20000u);
    EXPECT_EQ(s.currentJoin.verdict, SeamVerdict::kClicks);
    EXPECT_EQ(s.suggestedJoin.verdict, SeamVerdict::kClean);
}

TEST(SuggestLoopLength, RefusesALoopOutsideTheSound) {
    const Pcm16 sine = Sine(kRate, 1, 1000, 441, 0, 10000);
    EXPECT_THROW(SuggestLoopLength(sine, 100, 0, 10), std::exception);
    EXPECT_THROW(SuggestLoopLength(sine, 1000, 10, 10), std::exception);
    EXPECT_THROW(SuggestLoopLength(sine, 100, 901, 10), std::exception);
}

}  // namespace
}  // namespace play
