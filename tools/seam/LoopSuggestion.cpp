#include "tools/seam/LoopSuggestion.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <optional>

#include "tools/sound/Failure.h"
#include "tools/sound/TextFormat.h"

namespace play {
namespace {

// A suggestion is kept only if its join scores at most this, or no worse
// than the current one: a length that matches the waveform around the join
// best overall can still step at the join itself where nothing near the
// end resembles the start (a sweep, say).
constexpr double kAcceptedScore = 1.0;

// Weighted mean squared difference between the frames around `loopEnd` and
// those around `loopStart`, over up to `half` frames after each and, when
// `before` is set, also up to `half` frames before each; the weight falls
// linearly from the join outwards, so that what meets at the join counts
// most. None when nothing can be compared.
std::optional<double> Mismatch(const Pcm16& sound, uint64_t loopStart, uint64_t loopEnd,
                               uint64_t half, bool before) {
    const uint64_t lead = before ? std::min(half, loopStart) : 0;
    const uint64_t after = std::min(half, sound.Frames() - loopEnd);
    double sum = 0, weights = 0;
    for (uint64_t i = loopStart - lead, j = loopEnd - lead; i < loopStart + after; ++i, ++j) {
        const double fromJoin = i < loopStart ? double(loopStart - i) - 0.5 : double(i - loopStart) + 0.5;
        const double weight = 1 - fromJoin / double(half + 1);
        for (uint16_t c = 0; c < sound.channels; ++c) {
            const double difference = double(sound.At(j, c)) - sound.At(i, c);
            sum += weight * difference * difference;
        }
        weights += weight * sound.channels;
    }
    if (weights == 0) return std::nullopt;
    return sum / weights;
}

}  // namespace

LoopSuggestion SuggestLoopLength(const Pcm16& sound, uint64_t loopStart, uint64_t loopLength,
                                 uint64_t searchFrames) {
    const uint64_t frames = sound.Frames();
    if (loopLength == 0 || loopStart >= frames || loopLength > frames - loopStart) {
        throw Failure("there is no loop inside the sound to improve");
    }
    const auto half = std::max<uint64_t>(1, std::llround(sound.rate * kMatchSeconds));
    const uint64_t shortest = loopLength > searchFrames ? loopLength - searchFrames : 1;
    const uint64_t longest = std::min(loopLength + searchFrames, frames - loopStart);

    LoopSuggestion suggestion;
    suggestion.loopStart = loopStart;
    suggestion.currentLength = loopLength;
    suggestion.suggestedLength = loopLength;
    suggestion.shortestTried = shortest;
    suggestion.longestTried = longest;
    // What follows the loop's end in the file, where there is enough of it
    // for every length tried, is compared with what follows the loop's
    // start: the music the loop should go on with. A loop that ends with
    // the file is compared on what leads into its end and its start too.
    const bool before = loopStart + longest + half > frames;
    double best = std::numeric_limits<double>::infinity();
    for (uint64_t length = shortest; length <= longest; ++length) {
        const std::optional<double> mismatch = Mismatch(sound, loopStart, loopStart + length, half, before);
        if (!mismatch) continue;
        if (length == loopLength) suggestion.currentMismatch = std::sqrt(*mismatch);
        const auto distance = [loopLength](uint64_t l) { return l > loopLength ? l - loopLength : loopLength - l; };
        if (*mismatch < best ||
            (*mismatch == best && distance(length) < distance(suggestion.suggestedLength))) {
            best = *mismatch;
            suggestion.suggestedLength = length;
        }
    }
    suggestion.suggestedMismatch = std::isinf(best) ? suggestion.currentMismatch : std::sqrt(best);

    suggestion.currentJoin = ScoreLoopJoin(sound, loopStart, loopStart + loopLength, frames);
    suggestion.suggestedJoin = ScoreLoopJoin(sound, loopStart, loopStart + suggestion.suggestedLength, frames);
    if (suggestion.suggestedJoin.score > std::max(kAcceptedScore, suggestion.currentJoin.score)) {
        suggestion.suggestedLength = loopLength;
        suggestion.suggestedMismatch = suggestion.currentMismatch;
        suggestion.suggestedJoin = suggestion.currentJoin;
    }
    return suggestion;
}

}  // namespace play

namespace play {

std::string LoopSuggestionText(const LoopSuggestion& s, const Pcm16& sound, double searchMs,
                               bool beingWritten) {
    const auto frames = [](uint64_t n) { return static_cast<unsigned long long>(n); };
    const uint32_t rate = sound.rate;
    char line[512];
    std::string text;
    std::snprintf(line, sizeof line,
                  "suggestion: searched %g ms around the loop's end (lengths %llu to %llu) for "
                  "the join that best matches the loop's start, in the file as decoded (%u Hz "
                  "%u ch)\n",
                  searchMs, frames(s.shortestTried), frames(s.longestTried), rate, sound.channels);
    text += line;
    if (s.loopStart + s.longestTried == sound.Frames() && s.longestTried < s.currentLength + 1) {
        text += "  (the loop ends with the file: no longer length could be tried)\n";
    }
    // No length in reach joins cleanly: the loop's points are further off
    // than the search reaches, or the music joins nowhere near them.
    const std::string noneClean =
        s.suggestedJoin.verdict == SeamVerdict::kClean
            ? std::string()
            : Format("  no length within %g ms of the loop's end joins cleanly (the best %s, score %.2f): "
                     "the loop's points may be off by more than that. A wider --search-ms (up to 1000) "
                     "may reach the right length; --find-loop searches the whole track for its loop\n",
                     searchMs, VerdictName(s.suggestedJoin.verdict), s.suggestedJoin.score);
    if (s.suggestedLength == s.currentLength) {
        if (s.currentJoin.verdict == SeamVerdict::kClean) {
            std::snprintf(line, sizeof line,
                          "  the loop length is already the best in reach: LOOPSTART=%llu "
                          "LOOPLENGTH=%llu (score %.2f, clean)\n",
                          frames(s.loopStart), frames(s.currentLength), s.currentJoin.score);
        } else {
            std::snprintf(line, sizeof line,
                          "  no length in reach joins better than LOOPLENGTH=%llu (score %.2f, %s)\n",
                          frames(s.currentLength), s.currentJoin.score,
                          VerdictName(s.currentJoin.verdict));
        }
        return text + line + noneClean;
    }
    const bool longer = s.suggestedLength > s.currentLength;
    const uint64_t by = longer ? s.suggestedLength - s.currentLength : s.currentLength - s.suggestedLength;
    std::snprintf(line, sizeof line,
                  "  write LOOPSTART=%llu and LOOPLENGTH=%llu (%llu frames, %.2f ms %s than now)\n",
                  frames(s.loopStart), frames(s.suggestedLength), frames(by), by * 1000.0 / rate,
                  longer ? "longer" : "shorter");
    text += line;
    std::snprintf(line, sizeof line,
                  "  loop -> loop join: score %.2f (%s) -> %.2f (%s); waveform difference around "
                  "the join %.0f -> %.0f (RMS, 16-bit steps)\n",
                  s.currentJoin.score, VerdictName(s.currentJoin.verdict), s.suggestedJoin.score,
                  VerdictName(s.suggestedJoin.verdict), s.currentMismatch, s.suggestedMismatch);
    text += line + noneClean;
    return beingWritten ? text : text + "  (nothing was written to the file)\n";
}

}  // namespace play
