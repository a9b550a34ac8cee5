/*
 * Builds a stereo stream whose two joins both jump, draws its seam picture, reads the PNG back
 * with the inspection Picture and checks it against SeamPictureLayout's geometry. For each join
 * and channel it checks the marker column in both window widths, that the heard waveform's
 * steepest column sits beside the marker, and that the difference highlight shows only where the
 * altered stretch falls in a window. A global environment frees the font caches once all tests
 * have drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tools/seam/SeamPicture.h"
#include "tools/sound/Failure.h"
#include "tools/tests/PictureInspection.h"
#include "tools/tests/Signals.h"

namespace play {
namespace {

using signals::Bytes;
using signals::Sine;

constexpr uint32_t kRate = 44100;

// Lets the font caches go once every test has drawn.
class DrawingCaches : public ::testing::Environment {
public:
    void TearDown() override { ReleaseDrawingCaches(); }
};
::testing::Environment* const kDrawingCaches = ::testing::AddGlobalTestEnvironment(new DrawingCaches);

std::string TempPath(const char* name) {
    // A fixed name in the system temp directory; the test removes the file right after reading it
    // back.
    return (std::filesystem::temp_directory_path() / name).string();
}

TEST(SeamPicture, MarksEachJoinWhereTheWaveformJumpsAndHighlightsWhatDiffers) {
    // An intro of 1.5 s ending on a peak, a loop of about 1 s starting in a
    // trough and ending on a peak: both joins jump.
    const uint64_t introFrames = 66150, loopFrames = 44051;
    const double step = 2 * M_PI * 440 / kRate;
    // The start phase puts the last intro frame, n = introFrames - 1, at phase + step *
    // (introFrames - 1) = π/2, a peak.
    const Pcm16 intro = Sine(kRate, 2, introFrames, 440, M_PI / 2 - step * (introFrames - 1), 16000);
    // Starting at -π/2, a trough, makes the intro-to-loop join a step of about 32000; 44050 steps
    // later the loop's last frame sits about half a cycle on, near a peak again, so the
    // loop-to-loop join jumps as well.
    const Pcm16 loop = Sine(kRate, 2, loopFrames, 440, -M_PI / 2, 16000);
    const std::vector<uint8_t> introBytes = Bytes(intro), loopBytes = Bytes(loop);
    const IdealSamples ideal(introBytes, loopBytes, 2);

    // The heard stream is the ideal one for 4 s, but channel 2 differs over
    // frames [introFrames + 100, introFrames + 200).
    Pcm16 heard{2, kRate, {}};
    // Four seconds, 176400 frames, run past the second join at introFrames + loopFrames = 110201,
    // so both joins have heard frames on either side.
    for (uint64_t f = 0; f < 4 * kRate; ++f) {
        for (uint16_t c = 0; c < 2; ++c) heard.samples.push_back(*ideal.At(f, c));
    }
    const uint64_t differFrom = introFrames + 100, differTo = introFrames + 200;
    // Index f * 2 + 1 is channel 2 in interleaved order; the stretch starts 100 frames after the
    // first join, so it falls inside that join's windows.
    for (uint64_t f = differFrom; f < differTo; ++f) heard.samples[f * 2 + 1] = 3000;

    const uint64_t joinFrames[] = {introFrames, introFrames + loopFrames};
    const std::string path = TempPath("tornello-seam-picture-test.png");
    WriteSeamPicture(path, {&heard, &ideal, {{"intro -> loop", joinFrames[0]}, {"loop -> loop", joinFrames[1]}}});
    const inspection::Picture picture(path);
    std::filesystem::remove(path);

    const SeamPictureLayout layout(2, 2, kRate);
    ASSERT_EQ(picture.Width(), layout.Width());
    ASSERT_EQ(picture.Height(), layout.Height());
    for (size_t j = 0; j < 2; ++j) {
        for (uint16_t c = 0; c < 2; ++c) {
            const std::string where = "join " + std::to_string(j) + " channel " + std::to_string(c);
            // Indices 0 and 1 pick the panel's two window widths, here named near and wide, each
            // placed around the join's frame.
            const PanelBox near = layout.Panel(j, 0, c, joinFrames[j]);
            const PanelBox wide = layout.Panel(j, 1, c, joinFrames[j]);
            const int marker = picture.JoinMarkerColumn(near);
            EXPECT_EQ(marker, near.JoinColumn(joinFrames[j])) << where;
            // The window is centred on the join, so the marker stands within two columns of the
            // panel's middle.
            EXPECT_NEAR(marker, near.x + near.width / 2, 2) << where;
            EXPECT_NEAR(picture.SteepestHeardColumn(near), marker, 1) << where;
            EXPECT_EQ(picture.JoinMarkerColumn(wide), wide.JoinColumn(joinFrames[j])) << where;

            // The differing stretch shows, as one run of columns, in the
            // panels of channel 2 whose window holds it, and nowhere else.
            for (const PanelBox& box : {near, wide}) {
                const std::vector<int> differences = picture.DifferenceColumns(box);
                const int64_t windowEnd = box.firstFrame + static_cast<int64_t>(box.frames);
                // Half-open interval overlap: the window holds part of [differFrom, differTo) when
                // it starts before differTo and ends after differFrom.
                if (c == 1 && box.firstFrame < int64_t(differTo) && int64_t(differFrom) < windowEnd) {
                    ASSERT_FALSE(differences.empty()) << where;
                    EXPECT_NEAR(differences.front(), box.XOf(double(differFrom)), 1) << where;
                    EXPECT_NEAR(differences.back(), box.XOf(double(differTo)), 1) << where;
                    // The count equals the span only when the highlighted columns form one
                    // unbroken run.
                    EXPECT_EQ(differences.back() - differences.front() + 1,
                              static_cast<int>(differences.size())) << where;
                } else {
                    EXPECT_TRUE(differences.empty()) << where;
                }
            }
        }
    }
}

TEST(SeamPicture, RefusesAPathItCannotWrite) {
    const Pcm16 heard = Sine(kRate, 1, 1000, 440, 0, 1000);
    const std::vector<uint8_t> bytes = Bytes(heard);
    // An empty loop is enough here, since the write is expected to fail on the directory and throw
    // Failure.
    const IdealSamples ideal(bytes, {}, 1);
    EXPECT_THROW(WriteSeamPicture("/no-such-directory/seam.png", {&heard, &ideal, {{"join", 500}}}),
                 Failure);
}

}  // namespace
}  // namespace play
