/*
 * Turns an AuditionResult into a SeamReport, with lines of text and the comparison's counts. Byte
 * positions become seconds through the heard format's bytes per second. The report ends one of
 * three ways: nothing heard; a first difference from the ideal, possibly after a warning that the
 * loop is too short to follow; or seamless. A seamless report then depends on whether the heard
 * bytes got past the intro.
 */
#include "tools/seam/SeamReport.h"

#include <cstdio>

#include "simhost/IdealStream.h"
#include "tools/sound/TextFormat.h"

namespace play {

SeamReport ReportSeam(const AuditionResult& result) {
    const auto& intro = result.intro.pcm;
    const auto& loop = result.loop.pcm;
    const double bytesPerSecond =
        static_cast<double>(result.heardFormat.sampleRate) * result.heardFormat.blockAlign;
    SeamReport report;
    report.heardBytes = result.heard.size();
    report.text += Format("rendered: %zu bytes heard, %.3f s\n", result.heard.size(),
                          static_cast<double>(result.heard.size()) / bytesPerSecond);
    report.text += Format("ideal: intro %zu bytes once, then loop %zu bytes repeated\n",
                          intro.size(), loop.size());
    // Returns before any comparison, so seamless, reachedLoop and the counts keep their defaults.
    if (result.heard.empty()) {
        report.text += "nothing was heard\n";
        return report;
    }

    const simhost::SeamComparison comparison = simhost::CompareWithIdeal(result.heard, intro, loop);
    report.compared = comparison.compared;
    report.differing = comparison.differing;
    report.firstDifference = comparison.firstDifference;
    // The loop is reached only with strictly more heard bytes than the intro holds.
    report.reachedLoop = result.heard.size() > intro.size();
    const double loopMs = static_cast<double>(loop.size()) * 1000 / bytesPerSecond;
    // An empty loop is left out, since its 0 ms would always count as too short. A 3528-byte loop
    // at 176400 bytes per second lasts 20 ms.
    const bool tooShort = !loop.empty() && loopMs < kShortestLoopMs;
    if (!comparison.Seamless()) {
        if (tooShort) {
            report.text += Format(
                "the loop lasts %.1f ms, less than two of the host's frames (%u ms): the fill, "
                "which sees the play position once a frame, cannot follow a loop that short\n",
                loopMs, kShortestLoopMs);
        }
        const uint64_t at = comparison.firstDifference;
        // "nothing" is printed when the comparison has no ideal byte at the first difference.
        const std::string ideal =
            comparison.idealByte ? Format("0x%02X", *comparison.idealByte) : std::string("nothing");
        report.text += Format(
            "NOT seamless: first difference at heard byte %llu (%.3f s), %s: heard 0x%02X, "
            "ideal %s; %llu of %llu bytes differ\n",
            static_cast<unsigned long long>(at), static_cast<double>(at) / bytesPerSecond,
            simhost::DescribeIdealByte(at, intro.size(), loop.size()).c_str(),
            comparison.heardByte, ideal.c_str(),
            static_cast<unsigned long long>(comparison.differing),
            static_cast<unsigned long long>(comparison.compared));
        return report;
    }
    report.seamless = true;
    // Seamless only over the intro, so passes stays at its default.
    if (result.heard.size() <= intro.size()) {
        report.text += result.playbackEnded
                           ? "seamless so far, but the loop count ended playback before the "
                             "seam: give more --loops to hear the loop\n"
                           : "seamless so far, but the render ended before the seam: give more "
                             "--seconds to hear the loop\n";
    } else {
        // Counts the passes over the loop, fractions included. Heard bytes of intro + 2.5 loops
        // give 2.50. An empty loop gives 0 instead of a division by zero.
        report.passes = loop.empty() ? 0.0
                                     : static_cast<double>(result.heard.size() - intro.size()) /
                                           static_cast<double>(loop.size());
        report.text += Format("seamless: every heard byte is the intro once, then the loop "
                              "(%.2f passes)\n", report.passes);
    }
    return report;
}

}  // namespace play
