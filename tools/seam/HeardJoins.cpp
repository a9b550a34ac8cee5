/*
 * Finds the joins heard in a rendered stream that plays an intro once and then a repeating loop,
 * scores them with the LoopJoinScore functions, and describes them as text. ScoreHeardJoins yields
 * at most two joins: intro to loop at introFrames, and loop to loop at the first repeat, which
 * stands for every later repeat. HeardJoinsText formats that list, giving times in seconds at the
 * heard stream's rate.
 */
#include "tools/seam/HeardJoins.h"

#include <algorithm>
#include <cstdio>

#include "tools/seam/LoopJoinScore.h"

#include "tools/sound/TextFormat.h"

namespace play {

const char* JoinKindName(JoinKind kind) {
    return kind == JoinKind::kIntroToLoop ? "intro -> loop" : "loop -> loop";
}

std::vector<HeardJoin> ScoreHeardJoins(const Pcm16& heard, uint64_t introFrames, uint64_t loopFrames,
                                       const Pcm16* cutFrom) {
    std::vector<HeardJoin> joins;
    const uint64_t frames = heard.Frames();
    // Without a loop there is no join, and this also keeps the count below from dividing by zero.
    if (loopFrames == 0) return joins;
    const uint64_t firstRepeat = introFrames + loopFrames;
    // The cut sound's frames are the heard ones only at the same rate.
    if (cutFrom != nullptr && (cutFrom->rate != heard.rate || cutFrom->Frames() < firstRepeat)) cutFrom = nullptr;
    // The intro's join needs a non-empty intro and a heard frame after it.
    if (introFrames > 0 && introFrames < frames) {
        // With a cut sound, start == end takes ScoreLoopJoin's own-frames path, which is always
        // clean; otherwise the boundary is scored as a plain step.
        const JoinScore score = cutFrom != nullptr
                                    ? ScoreLoopJoin(heard, introFrames, introFrames, std::min(frames, firstRepeat))
                                    : ScoreJoin(heard, introFrames);
        joins.push_back({JoinKind::kIntroToLoop, introFrames, 1, 0, score});
    }
    if (firstRepeat < frames) {
        // Counts the join frames firstRepeat + n·loopFrames that fall below frames. For example,
        // firstRepeat 100, loop 50 and 201 frames give (200 − 100) / 50 + 1 = 3 joins, at 100, 150
        // and 200.
        const uint64_t times = (frames - 1 - firstRepeat) / loopFrames + 1;
        // What follows the loop's end in the heard stream is the loop
        // again, not the music's own way on: only the intro's end leads in.
        JoinScore score = ScoreLoopJoin(heard, introFrames, firstRepeat, firstRepeat);
        // The cut sound is consulted only when the heard score is not already clean and an intro
        // leads in.
        if (cutFrom != nullptr && score.verdict != SeamVerdict::kClean && introFrames > 0) {
            // The same join in the sound it was cut from, in that sound's
            // own channels, with the music that follows the loop there.
            const JoinScore inSound = ScoreLoopJoin(*cutFrom, introFrames, firstRepeat, cutFrom->Frames());
            // Its result is adopted only when within the noise; otherwise the heard score stands.
            if (inSound.againstMusic && inSound.againstMusic->withinNoise) {
                score.againstMusic = inSound.againstMusic;
                score.verdict = SeamVerdict::kClean;
            }
        }
        joins.push_back({JoinKind::kLoopToLoop, firstRepeat, times, loopFrames, score});
    }
    return joins;
}

std::string HeardJoinsText(const std::vector<HeardJoin>& joins, const Pcm16& heard) {
    if (joins.empty()) return "joins: none heard (the render ended before the loop began)\n";
    std::string text = "joins heard (score: the step across the join over the music's own "
                       "largest steps around it; about 1 or less is smooth):\n";
    for (const HeardJoin& join : joins) {
        const JoinScore& s = join.score;
        std::string where = Format("%s at %.3f s (heard frame %llu)", JoinKindName(join.kind),
                                   heard.Seconds(join.frame),
                                   static_cast<unsigned long long>(join.frame));
        if (join.kind == JoinKind::kLoopToLoop) {
            where += Format(", then every %.3f s (%llu in this render)", heard.Seconds(join.every),
                            static_cast<unsigned long long>(join.times));
        }
        text += Format("  %s: %s\n", where.c_str(), VerdictName(s.verdict));
        // The channel is printed counted from 1.
        text += Format("    score %.2f (step %.0f against %.0f on channel %u); broadband %+.1f dB "
                       "over the music around it (%u of %u bands raised)\n",
                       s.score, s.jump, s.movement, s.channel + 1, s.broadband.medianDb,
                       s.broadband.bandsRaised, s.broadband.bands);
        text += AgainstMusicText(s);
        // The attack note appears only when some band was actually raised.
        if (s.broadbandIsAttack && s.broadband.bandsRaised > 0) {
            text += Format("    a new sound starts at the join and goes on (%+.1f dB over what came "
                           "before): the broadband rise is its attack, not a click\n",
                           s.onset.afterDb - s.onset.beforeDb);
        }
    }
    return text;
}

}  // namespace play
