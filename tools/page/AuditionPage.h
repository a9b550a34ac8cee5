// What an audition page shows: text, and for each join a few seconds of
// sound around it as heard and as it should be, to play, loop and draw.
// The command line fills it; tools/page/PageHtml.h writes it as one HTML file.
#pragma once

#include <string>
#include <vector>

#include "tools/sound/Pcm16.h"

namespace play {

// A few seconds of sound with a join inside it.
struct PageClip {
    std::string name;    // what it is, to a listener: "heard", "ideal", ...
    Pcm16 sound;
    double joinSeconds = 0;  // where the join lies, from the clip's start
};

struct PageJoin {
    std::string title;    // "loop -> loop at 12.345 s"
    std::string verdict;  // "clean", "may click" or "clicks"
    std::string words;    // the score and what it means
    PageClip heard, ideal;
    uint16_t channel = 0;  // the channel drawn: where the score was taken
};

struct PageSection {
    std::string heading;
    std::vector<std::string> lines;
    std::vector<PageJoin> joins;
    std::string tagLines;  // to copy with one click; none when empty
    bool sideBySide = false;  // its joins compared next to each other
};

struct AuditionPage {
    std::string title;
    std::vector<std::string> lines;
    std::vector<PageSection> sections;
};

}  // namespace play
