// Reading a seam picture back from its PNG file, to check what it shows:
// where the join marker stands, where the heard waveform jumps, and where
// differences are highlighted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/seam/SeamPicture.h"

namespace play::inspection {

class Picture {
public:
    // Throws std::runtime_error when the file is no readable PNG.
    explicit Picture(const std::string& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const;

    // In one panel: the column holding the most pixels exactly of the join
    // colour; the column holding the most pixels of the heard ink (the heard
    // colour, also where smoothing blends it into what lies beneath), which
    // is the column of the largest step of the waveform; and the columns
    // holding any pixel of the difference colour.
    int JoinMarkerColumn(const PanelBox& box) const;
    int SteepestHeardColumn(const PanelBox& box) const;
    std::vector<int> DifferenceColumns(const PanelBox& box) const;

private:
    template <typename Test>
    std::vector<int> CountPerColumn(const PanelBox& box, Test test) const;

    int width_ = 0, height_ = 0;
    std::vector<uint32_t> pixels_;
};

}  // namespace play::inspection
