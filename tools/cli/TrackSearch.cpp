/*
 * Decodes the whole track, and for Ogg files adds a damage text built from walking its pages. It
 * then runs FindLoops. Tracks at least kProgressFromSeconds long get a callback that prints
 * progress to standard error.
 */
#include "tools/cli/TrackSearch.h"

#include <cstdio>

#include "tools/loops/WholeTrack.h"
#include "tools/tags/OggStreamCheck.h"

namespace play {

TrackSearch SearchTrack(const SoundFile& file, const std::string& label) {
    TrackSearch result{DecodeWholeTrack(file), {}, {}};
    if (file.type == SoundType::kOgg) {
        const OggPageWalk pages = WalkOggPages(file.bytes.data(), file.bytes.size());
        result.damage = OggDamageText(pages, result.track.Frames(), result.track.rate);
    }
    if (result.track.Seconds(result.track.Frames()) < kProgressFromSeconds) {
        result.search = FindLoops(result.track);
        return result;
    }
    int shownTenth = -1;
    std::string shownStage;
    result.search = FindLoops(result.track, [&](const char* stage, double done) {
        const int tenth = static_cast<int>(done * 10);
        // A line is printed only when the stage or the tenth changes. For example, 0.37 done is
        // tenth 3, so each stage prints at most about eleven lines.
        if (tenth == shownTenth && shownStage == stage) return;
        shownTenth = tenth;
        shownStage = stage;
        std::fprintf(stderr, "%s: %3.0f%% (%s)\n", label.c_str(), done * 100, stage);
    });
    return result;
}

}  // namespace play
