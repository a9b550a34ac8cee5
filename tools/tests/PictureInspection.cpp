/*
 * Loads a PNG through cairo into a flat, row-major array of 32-bit pixels, then answers questions
 * about one panel rectangle by counting, column by column, the pixels that pass a colour test. The
 * join marker and the steepest heard column are each the column with the greatest count, and the
 * difference columns are every column with a nonzero count. Every column returned is in picture
 * coordinates: the panel's x plus the offset inside it.
 */
#include "tools/tests/PictureInspection.h"

#include <cairo.h>

#include <algorithm>
#include <stdexcept>

namespace play::inspection {
namespace {

bool Same(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The heard colour is the only blue one: smoothing mixes it with white,
// green or the difference colour, and it stays bluer than red and green.
bool IsHeardInk(Rgb p) { return p.b > p.g && p.b - p.r > 60; }

// On a tie max_element picks the first maximum, so the leftmost tied column wins; an empty counts
// vector gives back x itself.
int ColumnOfMost(const std::vector<int>& counts, int x) {
    return x + static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

}  // namespace

Picture::Picture(const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("cannot read " + path + " as PNG");
    }
    width_ = cairo_image_surface_get_width(surface);
    height_ = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Copying row by row drops any padding cairo keeps at the end of a row, since its stride may
    // exceed width times four bytes.
    pixels_.resize(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        std::copy(row, row + width_, pixels_.begin() + static_cast<ptrdiff_t>(y) * width_);
    }
    cairo_surface_destroy(surface);
}

Rgb Picture::At(int x, int y) const {
    // x must lie in [0, width) and y in [0, height); cairo's ARGB32 word holds alpha in the top
    // byte, then red, green and blue, so the shifts by 16, 8 and 0 pick out the colour and drop
    // alpha.
    const uint32_t pixel = pixels_[static_cast<size_t>(y) * width_ + x];
    return {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8), static_cast<uint8_t>(pixel)};
}

template <typename Test>
std::vector<int> Picture::CountPerColumn(const PanelBox& box, Test test) const {
    std::vector<int> counts(static_cast<size_t>(box.width), 0);
    for (int x = 0; x < box.width; ++x) {
        // The box must lie inside the picture; the test's bool adds 0 or 1 to the column's count.
        for (int y = box.y; y < box.y + box.height; ++y) counts[static_cast<size_t>(x)] += test(At(box.x + x, y));
    }
    return counts;
}

int Picture::JoinMarkerColumn(const PanelBox& box) const {
    return ColumnOfMost(CountPerColumn(box, [](Rgb p) { return Same(p, kJoinColour); }), box.x);
}

int Picture::SteepestHeardColumn(const PanelBox& box) const {
    return ColumnOfMost(CountPerColumn(box, IsHeardInk), box.x);
}

std::vector<int> Picture::DifferenceColumns(const PanelBox& box) const {
    const std::vector<int> counts = CountPerColumn(box, [](Rgb p) { return Same(p, kDifferenceColour); });
    std::vector<int> columns;
    for (size_t x = 0; x < counts.size(); ++x) {
        if (counts[x] > 0) columns.push_back(box.x + static_cast<int>(x));
    }
    return columns;
}

}  // namespace play::inspection
