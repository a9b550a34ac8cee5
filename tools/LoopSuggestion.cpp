/*
 * Searches lengths near a loop's current one for the length whose end best matches its start.
 * Mismatch compares the frames around each candidate end with those around the start, and the
 * lowest mean squared difference wins. LoopToLoopJoin then builds, for both the current and the
 * suggested length, a short sound of the loop's tail followed by its head, which ScoreJoin rates
 * as a seam.
 */
#include "tools/LoopSuggestion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "tools/ToolError.h"

namespace play {
namespace {

// Mean squared difference between the frames around `loopEnd` and those
// around `loopStart`, over up to `half` frames on each side that exist on
// both; none when nothing can be compared.
std::optional<double> Mismatch(const Pcm16& sound, uint64_t loopStart, uint64_t loopEnd,
                               uint64_t half) {
    const uint64_t frames = sound.Frames();
    // The window before the ends is also capped by loopStart, so i never goes below frame 0. For
    // example, half 100, loopStart 50, loopEnd 1050 and 1100 frames give before 50 and after 50,
    // comparing frames 0..99 with 1000..1099.
    const uint64_t before = std::min({half, loopStart, loopEnd});
    const uint64_t after = std::min(half, frames - loopEnd);
    double sum = 0;
    uint64_t count = 0;
    for (uint64_t i = loopStart - before, j = loopEnd - before; i < loopStart + after; ++i, ++j) {
        for (uint16_t c = 0; c < sound.channels; ++c) {
            const double difference = double(sound.At(j, c)) - sound.At(i, c);
            sum += difference * difference;
        }
        ++count;
    }
    // Nothing is compared only when loopStart is 0 and loopEnd equals the sound's frame count.
    if (count == 0) return std::nullopt;
    return sum / double(count * sound.channels);
}

}  // namespace

LoopJoin LoopToLoopJoin(const Pcm16& sound, uint64_t loopStart, uint64_t loopLength) {
    const auto context = static_cast<uint64_t>(std::lround(sound.rate * kJoinContextSeconds));
    // At 44100 Hz the 20 ms context is 882 frames. A shorter loop gives only its own length on
    // each side, so the tail starts no earlier than loopStart.
    const uint64_t side = std::min(context, loopLength);
    LoopJoin join{{sound.channels, sound.rate, {}}, side};
    const auto frameAt = [&](uint64_t frame) {
        return sound.samples.begin() + static_cast<std::ptrdiff_t>(frame * sound.channels);
    };
    const uint64_t loopEnd = loopStart + loopLength;
    // The loop's last side frames come first and its first side frames follow, so the join at
    // frame side is where playback wraps from the loop end back to its start.
    join.sound.samples.assign(frameAt(loopEnd - side), frameAt(loopEnd));
    join.sound.samples.insert(join.sound.samples.end(), frameAt(loopStart), frameAt(loopStart + side));
    return join;
}

LoopSuggestion SuggestLoopLength(const Pcm16& sound, uint64_t loopStart, uint64_t loopLength,
                                 uint64_t searchFrames) {
    const uint64_t frames = sound.Frames();
    if (loopLength == 0 || loopStart >= frames || loopLength > frames - loopStart) {
        throw ToolError("there is no loop inside the sound to improve");
    }
    const auto half = std::max<uint64_t>(1, std::llround(sound.rate * kMatchSeconds));
    // The floor of 1 keeps the shortest candidate from reaching zero or wrapping below it.
    const uint64_t shortest = loopLength > searchFrames ? loopLength - searchFrames : 1;
    const uint64_t longest = std::min(loopLength + searchFrames, frames - loopStart);

    LoopSuggestion suggestion;
    suggestion.loopStart = loopStart;
    suggestion.currentLength = loopLength;
    suggestion.suggestedLength = loopLength;
    double best = std::numeric_limits<double>::infinity();
    for (uint64_t length = shortest; length <= longest; ++length) {
        const std::optional<double> mismatch = Mismatch(sound, loopStart, loopStart + length, half);
        if (!mismatch) continue;
        if (length == loopLength) suggestion.currentMismatch = std::sqrt(*mismatch);
        const auto distance = [loopLength](uint64_t l) { return l > loopLength ? l - loopLength : loopLength - l; };
        // Ties go to the length closer to the current one; of two lengths equally far, the
        // shorter, found first, is kept.
        if (*mismatch < best ||
            (*mismatch == best && distance(length) < distance(suggestion.suggestedLength))) {
            best = *mismatch;
            suggestion.suggestedLength = length;
        }
    }
    suggestion.suggestedMismatch = std::isinf(best) ? suggestion.currentMismatch : std::sqrt(best);

    const LoopJoin current = LoopToLoopJoin(sound, loopStart, loopLength);
    suggestion.currentJoin = ScoreJoin(current.sound, current.joinFrame);
    const LoopJoin suggested = LoopToLoopJoin(sound, loopStart, suggestion.suggestedLength);
    suggestion.suggestedJoin = ScoreJoin(suggested.sound, suggested.joinFrame);
    return suggestion;
}

}  // namespace play
