// Checks a seam picture that tornello-play drew of a render whose joins
// jump: the image has the layout's size, and in the 20 ms panel of every
// join and channel the join marker stands where the heard waveform takes
// its jump. Exit status 0 when it does, 1 with a reason when not.
// usage: seam-picture-check PICTURE.png JOINS CHANNELS RATE
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "tools/tests/PictureInspection.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: seam-picture-check PICTURE.png JOINS CHANNELS RATE\n");
        return 1;
    }
    try {
        const play::inspection::Picture picture(argv[1]);
        const auto joins = static_cast<size_t>(std::stoul(argv[2]));
        const auto channels = static_cast<uint16_t>(std::stoul(argv[3]));
        const auto rate = static_cast<uint32_t>(std::stoul(argv[4]));
        const play::SeamPictureLayout layout(joins, channels, rate);
        if (picture.Width() != layout.Width() || picture.Height() != layout.Height()) {
            std::fprintf(stderr, "picture is %dx%d, expected %dx%d for %zu joins of %u channels\n",
                         picture.Width(), picture.Height(), layout.Width(), layout.Height(), joins,
                         channels);
            return 1;
        }
        int failures = 0;
        for (size_t j = 0; j < joins; ++j) {
            for (uint16_t c = 0; c < channels; ++c) {
                // The panel's window is centred on its join whatever its frame.
                const play::PanelBox box = layout.Panel(j, 0, c, rate);
                const int marker = picture.JoinMarkerColumn(box);
                const int jump = picture.SteepestHeardColumn(box);
                const int centre = box.JoinColumn(rate);
                std::printf("join %zu channel %u: marker at column %d, waveform jumps at %d, "
                            "window centre %d\n", j + 1, c + 1, marker, jump, centre);
                if (std::abs(marker - jump) > 1 || std::abs(marker - centre) > 1) ++failures;
            }
        }
        if (failures != 0) std::fprintf(stderr, "%d panels with the marker off the jump\n", failures);
        return failures == 0 ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "seam-picture-check: %s\n", error.what());
        return 1;
    }
}
