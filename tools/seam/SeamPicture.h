// A picture of the seams: for each distinct join, the waveform of every
// channel in a window of 20 ms and one of 2 s around it, the join marked
// (a line beneath the waveform and a triangle on the top edge), the heard
// stream drawn over the ideal one and the stretches where they differ
// highlighted (a tint beneath the waveform and a strip on the bottom edge).
// Each panel is scaled to its loudest sample. Drawn with cairo, written as
// PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/seam/IdealSamples.h"
#include "tools/sound/Pcm16.h"

namespace play {

struct PictureJoin {
    std::string title;  // one line above the join's panels
    uint64_t frame = 0; // first frame after the join, in the heard stream
};

struct SeamPictureRequest {
    const Pcm16* heard = nullptr;
    const IdealSamples* ideal = nullptr;
    std::vector<PictureJoin> joins;
};

struct Rgb {
    uint8_t r, g, b;
};

// Colours, kept apart so that a reader of the picture (or a test) can tell
// each kind of mark from the others.
inline constexpr Rgb kHeardColour{25, 64, 204};
inline constexpr Rgb kIdealColour{110, 200, 110};
inline constexpr Rgb kJoinColour{255, 128, 0};
inline constexpr Rgb kDifferenceColour{255, 150, 150};

// One panel: a window of frames of one channel around one join.
struct PanelBox {
    int x = 0, y = 0, width = 0, height = 0;  // pixels
    int64_t firstFrame = 0;  // may lie before the stream
    uint64_t frames = 0;
    // The x of the boundary before `frame` (a sample is drawn half a frame on).
    double XOf(double frame) const;
    // The pixel column of the join marker before `joinFrame`.
    int JoinColumn(uint64_t joinFrame) const;
};

// Where everything goes, for a number of joins and channels.
class SeamPictureLayout {
public:
    static constexpr double kWindowSeconds[] = {0.020, 2.0};
    static constexpr int kWindows = 2;

    SeamPictureLayout(size_t joins, uint16_t channels, uint32_t rate);
    int Width() const;
    int Height() const;
    int TitleY(size_t join) const;
    int LabelY(size_t join, int window) const;
    PanelBox Panel(size_t join, int window, uint16_t channel, uint64_t joinFrame) const;

private:
    int JoinTop(size_t join) const;
    int WindowHeight() const;

    size_t joins_;
    uint16_t channels_;
    uint32_t rate_;
};

// Writes the picture as PNG; throws Failure when it cannot be drawn or
// written.
void WriteSeamPicture(const std::string& path, const SeamPictureRequest& request);

// Cairo and fontconfig keep their font caches for the life of the process;
// a program that drew calls this once at the end, with no drawing left
// alive, so that a leak checker sees a clean exit.
void ReleaseDrawingCaches();

}  // namespace play
