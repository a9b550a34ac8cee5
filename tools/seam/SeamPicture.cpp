/*
 * Draws a PNG of each join in the heard stream against the ideal one. WriteSeamPicture checks the
 * request, builds a SeamPictureLayout from the join count and the heard stream's channels and
 * rate, makes a cairo RGB24 image surface of the layout's size and passes it to Draw. Draw paints
 * the legend, then for each join a title and, for each of the two windows, a label and one
 * PanelPainter per channel on the PanelBox the layout gives it. Each painter must find its peak
 * before drawing any curve, because YOf scales by it. Cairo errors are checked once, after all
 * drawing, from the context's status.
 */
#include "tools/seam/SeamPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/sound/Failure.h"

namespace play {
namespace {

// Panels span 1200 - 64 - 16 = 1120 pixel columns whatever the rate or window, so the frames per
// column differ between the two windows.
constexpr int kImageWidth = 1200;
constexpr int kLeft = 64;     // room for the channel labels
constexpr int kRight = 16;
constexpr int kLegendHeight = 34;
constexpr int kTitleHeight = 30;
constexpr int kLabelHeight = 20;
constexpr int kPanelHeight = 100;
constexpr int kPanelGap = 6;
constexpr int kWindowGap = 8;
constexpr int kJoinGap = 18;
// Above this many frames a pixel column, a channel is drawn as the span
// of its samples in each column rather than as a line through them.
constexpr double kEnvelopeFromFrames = 2;
// Each panel is scaled to its loudest sample, so that quiet music shows;
// near-silence (below -48 dBFS) is not blown up into a full-height scrawl.
constexpr double kSmallestPeak = 128;
// Differences tint the whole panel beneath the waveform and, so that a dense
// waveform cannot hide them, fill a strip along its bottom edge on top.
constexpr int kDifferenceStrip = 5;

// Turns 0–255 components into cairo's 0–1 range.
void SetColour(cairo_t* cr, Rgb colour, double alpha = 1) {
    cairo_set_source_rgba(cr, colour.r / 255.0, colour.g / 255.0, colour.b / 255.0, alpha);
}

// Draws `text` with its baseline at (x, y).
void Text(cairo_t* cr, double x, double y, double size, const std::string& text) {
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, text.c_str());
}

// One panel: a channel in a window, with its reference, differences and
// join marker.
class PanelPainter {
public:
    PanelPainter(cairo_t* cr, const SeamPictureRequest& request, const PanelBox& box,
                 uint16_t channel)
        : cr_(cr), request_(request), box_(box), channel_(channel) {}

    // The order sets what stays visible: background, then the full-height difference tint, then
    // the join line, then the thick ideal curve under the thin heard one, then the tick, and last
    // the difference strip and the border on top. Peak runs first because YOf divides by peak_.
    void Paint(uint64_t joinFrame) {
        peak_ = Peak();
        Background();
        Differences(box_.height);
        SetColour(cr_, kJoinColour);
        cairo_rectangle(cr_, box_.JoinColumn(joinFrame), box_.y, 1, box_.height);
        cairo_fill(cr_);
        // At 44100 Hz the 2 s window has 88200 frames, about 78.75 per column, so it is drawn as
        // an envelope. The 20 ms window has 882 frames, about 0.79 per column, so it is drawn as a
        // line.
        const bool envelope = double(box_.frames) / box_.width > kEnvelopeFromFrames;
        Curve(kIdealColour, 3, envelope, [this](uint64_t f) { return request_.ideal->At(f, channel_); });
        Curve(kHeardColour, 1.2, envelope, [this](uint64_t f) { return HeardAt(f); });
        JoinTick(box_.JoinColumn(joinFrame) + 0.5);
        Differences(kDifferenceStrip);
        cairo_set_source_rgb(cr_, 0.6, 0.6, 0.6);
        cairo_set_line_width(cr_, 1);
        cairo_rectangle(cr_, box_.x + 0.5, box_.y + 0.5, box_.width - 1, box_.height - 1);
        cairo_stroke(cr_);
        char scale[48];
        // peak_ is never below 128, so the logarithm is finite; the quietest label is
        // 20·log10(128/32768) ≈ -48.2 dBFS.
        std::snprintf(scale, sizeof scale, "peak %.1f dBFS", 20 * std::log10(peak_ / 32768.0));
        cairo_set_source_rgb(cr_, 0.45, 0.45, 0.45);
        Text(cr_, box_.x + 4, box_.y + 12, 10, scale);
    }

private:
    // Returns none past the heard stream's end. Callers clamp negative frames to 0 before calling,
    // since the parameter is unsigned.
    std::optional<int16_t> HeardAt(uint64_t frame) const {
        if (frame >= request_.heard->Frames()) return std::nullopt;
        return request_.heard->At(frame, channel_);
    }

    // The marker line lies beneath the waveform, which may hide it: a
    // triangle on the panel's top edge shows the join whatever is drawn.
    void JoinTick(double x) {
        constexpr double kTick = 6;
        SetColour(cr_, kJoinColour);
        cairo_move_to(cr_, x - kTick, box_.y);
        cairo_line_to(cr_, x + kTick, box_.y);
        cairo_line_to(cr_, x, box_.y + kTick * 1.5);
        cairo_close_path(cr_);
        cairo_fill(cr_);
    }

    // The largest magnitude heard or ideal in the window.
    double Peak() const {
        // Starting at kSmallestPeak is what stops near-silence from being stretched to full
        // height. Frames before the stream are skipped by starting at frame 0 at the earliest.
        double peak = kSmallestPeak;
        const int64_t end = box_.firstFrame + static_cast<int64_t>(box_.frames);
        for (int64_t f = std::max<int64_t>(box_.firstFrame, 0); f < end; ++f) {
            const auto frame = static_cast<uint64_t>(f);
            for (const auto value : {HeardAt(frame), request_.ideal->At(frame, channel_)}) {
                if (value) peak = std::max(peak, std::abs(double(*value)));
            }
        }
        return peak;
    }

    double YOf(int16_t value) const {
        // This keeps a 4-pixel margin. With height 100, a sample equal to the peak lands at y + 4,
        // its negative at y + 96, and zero at y + 50.
        const double half = box_.height / 2.0 - 4;
        return box_.y + box_.height / 2.0 - value / peak_ * half;
    }

    // Frames [first, end) that pixel column `column` covers, inside the stream.
    std::pair<uint64_t, uint64_t> ColumnFrames(int column) const {
        // Each column gets at least one frame, so when a column holds less than one frame,
        // neighbouring columns repeat it. Negative bounds clamp to 0, so a column wholly before
        // the stream has the empty range [0, 0). For example, with firstFrame -441 and 0.7875
        // frames per column, column 0 gives (-441, -440), which clamps to (0, 0).
        const double perPixel = double(box_.frames) / box_.width;
        const auto first = static_cast<int64_t>(std::floor(box_.firstFrame + column * perPixel));
        const auto end = std::max(first + 1, static_cast<int64_t>(std::floor(box_.firstFrame + (column + 1) * perPixel)));
        return {static_cast<uint64_t>(std::max<int64_t>(first, 0)), static_cast<uint64_t>(std::max<int64_t>(end, 0))};
    }

    // White where the stream was heard, grey where there is nothing to hear.
    void Background() {
        for (int column = 0; column < box_.width; ++column) {
            const auto [first, end] = ColumnFrames(column);
            // Only the column's first frame decides the shade. A column ending past the stream but
            // starting inside it is still white.
            const bool heard = first < end && HeardAt(first).has_value();
            if (heard) {
                cairo_set_source_rgb(cr_, 1, 1, 1);
            } else {
                cairo_set_source_rgb(cr_, 0.9, 0.9, 0.9);
            }
            cairo_rectangle(cr_, box_.x + column, box_.y, 1, box_.height);
            cairo_fill(cr_);
        }
        cairo_set_source_rgb(cr_, 0.82, 0.82, 0.82);
        // The grey zero line, drawn after the columns so they do not cover it.
        cairo_rectangle(cr_, box_.x, std::floor(box_.y + box_.height / 2.0), box_.width, 1);
        cairo_fill(cr_);
    }

    // Marks the columns where any heard sample differs from the ideal one,
    // over the bottom `height` pixels of the panel.
    void Differences(int height) {
        SetColour(cr_, kDifferenceColour);
        for (int column = 0; column < box_.width; ++column) {
            const auto [first, end] = ColumnFrames(column);
            // A heard sample differs when the ideal has none at that frame or a different value.
            // The break stops at the first difference, so each column is filled at most once.
            for (uint64_t f = first; f < end; ++f) {
                const auto heard = HeardAt(f);
                if (heard && heard != request_.ideal->At(f, channel_)) {
                    cairo_rectangle(cr_, box_.x + column, box_.y + box_.height - height, 1, height);
                    cairo_fill(cr_);
                    break;
                }
            }
        }
    }

    template <typename SampleAt>
    void Curve(Rgb colour, double width, bool envelope, SampleAt sampleAt) {
        SetColour(cr_, colour);
        cairo_set_line_width(cr_, width);
        // The clip keeps strokes from spilling into neighbouring panels. The save and restore
        // remove the clip again before the next drawing.
        cairo_save(cr_);
        cairo_rectangle(cr_, box_.x, box_.y, box_.width, box_.height);
        cairo_clip(cr_);
        if (envelope) {
            for (int column = 0; column < box_.width; ++column) {
                const auto [first, end] = ColumnFrames(column);
                std::optional<int16_t> low, high;
                for (uint64_t f = first; f < end; ++f) {
                    const auto value = sampleAt(f);
                    // The span stops at the first frame with no sample. A column with no sample at
                    // all is skipped at 398.
                    if (!value) break;
                    low = std::min(low.value_or(*value), *value);
                    high = std::max(high.value_or(*value), *value);
                }
                if (!low) continue;
                const double x = box_.x + column + 0.5;
                // The half-pixel extension on each end leaves a visible 1-pixel mark even when
                // high equals low.
                cairo_move_to(cr_, x, YOf(*high) - 0.5);
                cairo_line_to(cr_, x, YOf(*low) + 0.5);
            }
        } else {
            bool drawing = false;
            const int64_t last = box_.firstFrame + static_cast<int64_t>(box_.frames);
            for (int64_t f = std::max<int64_t>(box_.firstFrame, 0); f < last; ++f) {
                const auto value = sampleAt(static_cast<uint64_t>(f));
                // The line ends at the first missing sample and is not resumed after it. Every
                // segment forms one path, stroked once at 418.
                if (!value) break;
                const double x = box_.XOf(double(f) + 0.5);
                if (drawing) {
                    cairo_line_to(cr_, x, YOf(*value));
                } else {
                    cairo_move_to(cr_, x, YOf(*value));
                    drawing = true;
                }
            }
        }
        cairo_stroke(cr_);
        cairo_restore(cr_);
    }

    cairo_t* cr_;
    // References, not copies: the painter must not outlive the request or box. In Draw it is a
    // temporary within one statement.
    const SeamPictureRequest& request_;
    const PanelBox& box_;
    uint16_t channel_;
    // Preset so that YOf never divides by zero even before Paint sets the real peak.
    double peak_ = kSmallestPeak;
};

void Legend(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0, 0, 0);
    Text(cr, kLeft, 22, 14, "Tornello seam picture:");
    double x = kLeft + 170;
    const std::pair<Rgb, const char*> entries[] = {{kHeardColour, "heard"},
                                                   {kIdealColour, "ideal (intro once, then the loop)"},
                                                   {kDifferenceColour, "heard differs"},
                                                   {kJoinColour, "join"}};
    for (const auto& [colour, name] : entries) {
        SetColour(cr, colour);
        cairo_rectangle(cr, x, 12, 14, 12);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        Text(cr, x + 18, 22, 13, name);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, name, &extents);
        // Each entry moves the pen past its 14-pixel swatch, a 4-pixel gap, the text width
        // measured in the current font, and 24 pixels of spacing.
        x += 18 + extents.x_advance + 24;
    }
}

std::string WindowLabel(int window) {
    // These texts match kWindowSeconds at indexes 0 and 1, so the two must change together.
    return window == 0 ? "20 ms around the join" : "2 s around the join";
}

void Draw(cairo_t* cr, const SeamPictureRequest& request, const SeamPictureLayout& layout) {
    // A new cairo image surface starts all zeros, which is black in RGB24; this paint makes the
    // picture's ground white.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    Legend(cr);
    for (size_t j = 0; j < request.joins.size(); ++j) {
        const PictureJoin& join = request.joins[j];
        cairo_set_source_rgb(cr, 0, 0, 0);
        Text(cr, kLeft, layout.TitleY(j), 15, join.title);
        for (int w = 0; w < SeamPictureLayout::kWindows; ++w) {
            cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
            Text(cr, kLeft, layout.LabelY(j, w), 12, WindowLabel(w));
            for (uint16_t c = 0; c < request.heard->channels; ++c) {
                const PanelBox box = layout.Panel(j, w, c, join.frame);
                PanelPainter(cr, request, box, c).Paint(join.frame);
                cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
                // The channel label sits in the left margin kLeft leaves. The +4 moves the
                // baseline so the 12-point text looks centred on the panel.
                Text(cr, 8, box.y + box.height / 2.0 + 4, 12, "ch " + std::to_string(c + 1));
            }
        }
    }
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

}  // namespace

double PanelBox::XOf(double frame) const {
    // Linear in frames: firstFrame maps to x and firstFrame + frames maps to x + width.
    return x + (frame - double(firstFrame)) * width / double(frames);
}

int PanelBox::JoinColumn(uint64_t joinFrame) const {
    // For the 20 ms window at 44100 Hz, 882 frames start 441 before the join, so XOf gives 64 +
    // 441·1120/882 = 624. The clamp keeps the marker inside the panel in any case.
    return std::clamp(static_cast<int>(std::floor(XOf(double(joinFrame)))), x, x + width - 1);
}

SeamPictureLayout::SeamPictureLayout(size_t joins, uint16_t channels, uint32_t rate)
    : joins_(joins), channels_(channels), rate_(rate) {}

int SeamPictureLayout::Width() const { return kImageWidth; }

int SeamPictureLayout::WindowHeight() const {
    // Stereo gives 20 + 2·(100 + 6) + 8 = 240 pixels per window.
    return kLabelHeight + channels_ * (kPanelHeight + kPanelGap) + kWindowGap;
}

int SeamPictureLayout::JoinTop(size_t join) const {
    // Stereo gives 30 + 2·240 + 18 = 528 pixels per join, so join j starts at 34 + 528·j.
    return kLegendHeight + static_cast<int>(join) * (kTitleHeight + kWindows * WindowHeight() + kJoinGap);
}

// This is the top of a join one past the last, so the height includes the last join's trailing
// gap. With no joins only the 34-pixel legend remains.
int SeamPictureLayout::Height() const { return JoinTop(joins_); }

int SeamPictureLayout::TitleY(size_t join) const { return JoinTop(join) + kTitleHeight - 9; }

int SeamPictureLayout::LabelY(size_t join, int window) const {
    return JoinTop(join) + kTitleHeight + window * WindowHeight() + kLabelHeight - 6;
}

PanelBox SeamPictureLayout::Panel(size_t join, int window, uint16_t channel, uint64_t joinFrame) const {
    PanelBox box;
    box.x = kLeft;
    box.width = kImageWidth - kLeft - kRight;
    box.y = JoinTop(join) + kTitleHeight + window * WindowHeight() + kLabelHeight +
            channel * (kPanelHeight + kPanelGap);
    box.height = kPanelHeight;
    // At least one frame, so XOf never divides by zero. For example, 2 s at 44100 Hz gives 88200
    // frames.
    box.frames = std::max<uint64_t>(1, std::llround(rate_ * kWindowSeconds[window]));
    // The window is centred on the join, so near the stream's start firstFrame is negative: 88200
    // frames around frame 1000 start at -43100.
    box.firstFrame = static_cast<int64_t>(joinFrame) - static_cast<int64_t>(box.frames / 2);
    return box;
}

void WriteSeamPicture(const std::string& path, const SeamPictureRequest& request) {
    // With no channels the picture would hold no panels. Layout and drawing read the channel count
    // and rate from the heard stream only.
    if (request.heard == nullptr || request.ideal == nullptr || request.heard->channels == 0) {
        throw Failure("no sound to draw");
    }
    const SeamPictureLayout layout(request.joins.size(), request.heard->channels, request.heard->rate);
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.Width(), layout.Height()));
    const std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    Draw(cr.get(), request, layout);
    // Cairo keeps the first error on the context and ignores later calls, so this one check covers
    // every drawing call in Draw.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        throw Failure(std::string("cannot draw the seam picture: ") +
                        cairo_status_to_string(cairo_status(cr.get())));
    }
    // Flushed so that all drawing has reached the surface's pixels before it is encoded.
    cairo_surface_flush(surface.get());
    const cairo_status_t written = cairo_surface_write_to_png(surface.get(), path.c_str());
    if (written != CAIRO_STATUS_SUCCESS) {
        throw Failure("cannot write " + path + ": " + cairo_status_to_string(written));
    }
}

}  // namespace play
