// The host replaces a sample that a running fill copies from or into with a
// shorter image (the game itself, or another object's merge converting a
// shared source). The fill must notice, copy nothing past the new image,
// remove the merged sample and end as data lost (-1); under the address
// sanitizer any copy past the image would be reported. It notices a stored
// image at its next cycle; a source that it still decodes, when the decode
// reaches it and its bytes are compared with the decoded ones (another
// object's conversion may have stored the very same bytes): on a loaded
// machine, more than a few ticks later.
#include <string>
#include <vector>

#include "extension/ActionCodes.h"
#include "simhost/Lockstep.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/scenarios/driver/SoundFixtures.h"

namespace scenarios {
namespace {

using simhost::NumberParam;
using simhost::SampleParam;

using tornello::kPlayTornello;

constexpr int32_t kChannel = 1;

enum class Shortened { kIntro, kLoop, kMerged };

struct ShortenCase {
    const char* name;
    Shortened which;
    int32_t phase;  // the fill state in which the image is replaced
};

class ShortenedImage : public ObjectScenario, public ::testing::WithParamInterface<ShortenCase> {};

TEST_P(ShortenedImage, EndsTheFillAsDataLost) {
    const ShortenCase& c = GetParam();
    // An intro of four loops, so that the fill streams the intro (2) for a
    // while before it streams the loop (3).
    const int32_t intro = Add(u"intro", NoiseWav(4 * 17640, 7));
    const int32_t loop = Add(u"loop", NoiseWav(17640, 8));
    session.RunAction(object, kPlayTornello, {SampleParam(intro), SampleParam(loop),
                                              NumberParam(kChannel), NumberParam(0)});
    AwaitWorkers();
    const int32_t merged = Status().mergedSample;
    ASSERT_GT(merged, 0);

    simhost::Lockstep lockstep(host.player);
    auto fillGone = [this] { return FillGone(); };
    for (int tick = 0; tick < 200 && Status().fillState != c.phase; ++tick) {
        session.HandleRunObject(object);
        ASSERT_TRUE(lockstep.Advance(16, merged, fillGone));
    }
    ASSERT_EQ(Status().fillState, c.phase);

    // Half the image, as another conversion might leave it.
    const int32_t target = c.which == Shortened::kIntro  ? intro
                           : c.which == Shortened::kLoop ? loop
                                                         : merged;
    const std::vector<uint8_t> image = host.bank.Image(target);
    const std::vector<uint8_t> shorter = NoiseWav(static_cast<uint32_t>(image.size() / 2), 9);
    ASSERT_TRUE(host.bank.Replace(target, *host.bank.Name(target), shorter.data(),
                                  static_cast<uint32_t>(shorter.size())));

    for (int tick = 0; tick < 200 && Status().fillState != tornello::kFillDataLost; ++tick) {
        session.HandleRunObject(object);
        ASSERT_TRUE(lockstep.Advance(16, merged, fillGone));
    }
    EXPECT_EQ(Status().fillState, tornello::kFillDataLost);
    EXPECT_FALSE(Status().generationActive);
    EXPECT_EQ(Status().mergedSample, 0);
    EXPECT_FALSE(host.bank.Contains(merged));
}

INSTANTIATE_TEST_SUITE_P(
    Images, ShortenedImage,
    ::testing::Values(ShortenCase{"IntroWhileStreamingTheIntro", Shortened::kIntro, 2},
                      ShortenCase{"LoopWhileStreamingTheIntro", Shortened::kLoop, 2},
                      ShortenCase{"LoopWhileStreamingTheLoop", Shortened::kLoop, 3},
                      ShortenCase{"MergedWhileStreamingTheIntro", Shortened::kMerged, 2},
                      ShortenCase{"MergedWhileStreamingTheLoop", Shortened::kMerged, 3}),
    [](const ::testing::TestParamInfo<ShortenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenarios
