/*
 * Builds the ideal stream (the intro once, then the loop repeated) byte by byte and compares a
 * heard buffer with it, counting differing bytes and keeping only the first. IdealByte indexes the
 * stream directly. CompareWithIdeal walks it in runs, so that a matching stretch costs one memcmp.
 * DescribeIdealByte turns an offset into a phrase for reports.
 */
#include "simhost/IdealStream.h"

#include <algorithm>
#include <cstring>

namespace simhost {

std::optional<uint8_t> IdealByte(std::span<const uint8_t> intro, std::span<const uint8_t> loop,
                                 uint64_t t) {
    if (t < intro.size()) return intro[t];
    if (loop.empty()) return std::nullopt;
    // Example: intro 100, loop 40, t = 185 gives (185 - 100) % 40 = 5, so loop[5].
    return loop[(t - intro.size()) % loop.size()];
}

SeamComparison CompareWithIdeal(std::span<const uint8_t> heard, std::span<const uint8_t> intro,
                                std::span<const uint8_t> loop) {
    SeamComparison result;
    result.compared = heard.size();
    auto note = [&result, &heard](uint64_t t, std::optional<uint8_t> ideal) {
        // The post-increment counts every difference, but only the first one fills in the offset
        // and the two values.
        if (result.differing++ == 0) {
            result.firstDifference = t;
            result.heardByte = heard[t];
            result.idealByte = ideal;
        }
    };
    // Walk the heard stream in runs that each come from one stretch of the
    // intro or the loop; equal runs cost one memcmp.
    uint64_t t = 0;
    while (t < heard.size()) {
        std::span<const uint8_t> source;
        if (t < intro.size()) {
            source = intro.subspan(t);
        } else if (!loop.empty()) {
            // The run ends at the loop's end, so it never crosses a seam: intro 100, loop 40, t =
            // 130 starts at loop byte 30 and covers at most 10 bytes.
            source = loop.subspan((t - intro.size()) % loop.size());
        } else {
            // With an empty loop, every heard byte past the intro differs and has no ideal value.
            for (; t < heard.size(); ++t) note(t, std::nullopt);
            break;
        }
        const uint64_t run = std::min<uint64_t>(source.size(), heard.size() - t);
        // Only a run that fails the memcmp is scanned byte by byte.
        if (std::memcmp(heard.data() + t, source.data(), run) != 0) {
            for (uint64_t i = 0; i < run; ++i) {
                if (heard[t + i] != source[i]) note(t + i, source[i]);
            }
        }
        t += run;
    }
    return result;
}

std::string DescribeIdealByte(uint64_t t, uint64_t introSize, uint64_t loopSize) {
    if (t < introSize) return "intro byte " + std::to_string(t);
    if (loopSize == 0) return "past the intro, where the empty loop has nothing";
    const uint64_t inLoop = t - introSize;
    // Example: intro 100, loop 40, t = 185 gives inLoop 85, so "loop pass 3, byte 5".
    return "loop pass " + std::to_string(inLoop / loopSize + 1) + ", byte " +
           std::to_string(inLoop % loopSize);
}

}  // namespace simhost
