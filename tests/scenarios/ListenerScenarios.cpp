// What a listener hears: PlayTornello of a pair, then the host's frames go
// by with the clock in lockstep with the fill thread, and every byte the
// player mixed must be the intro once and then the loop, without a gap.
// On the win32 driver this runs the real DLL's worker and fill threads
// under wine.
#include <string>

#include "simhost/IdealStream.h"
#include "simhost/Lockstep.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/scenarios/driver/SoundFixtures.h"

namespace scenarios {
namespace {

using simhost::NumberParam;
using simhost::SampleParam;

constexpr int kPlayTornello = 0;
constexpr int32_t kChannel = 3;
constexpr uint32_t kFrameMs = 16;

class Listener : public ObjectScenario {
protected:
    // Plays the pair and renders `milliseconds` of frames; returns the
    // comparison of the heard stream with the ideal one.
    simhost::SeamComparison PlayAndListen(uint32_t introBytes, uint32_t loopBytes,
                                          uint32_t milliseconds) {
        const auto introImage = NoiseWav(introBytes, 11);
        const auto loopImage = NoiseWav(loopBytes, 22);
        const int32_t intro = Add(u"intro", introImage);
        const int32_t loop = Add(u"loop", loopImage);
        session.RunAction(object, kPlayTornello, {SampleParam(intro), SampleParam(loop),
                                                  NumberParam(kChannel), NumberParam(0)});
        AwaitWorkers();
        const int32_t merged = State().mergedSample;
        EXPECT_TRUE(host.player.IsPlaying(merged));

        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this] { return State().fillThread == nullptr; };
        for (uint32_t ms = 0; ms < milliseconds; ms += kFrameMs) {
            session.HandleRunObject(object);
            EXPECT_TRUE(lockstep.Advance(kFrameMs, merged, fillGone)) << "at " << ms << " ms";
        }
        EXPECT_EQ(State().fillState, tornello::kFillIdle);
        EXPECT_FALSE(State().generationActive);

        // Mono 44100 Hz 16-bit sources keep their PCM through the conversion.
        const std::span<const uint8_t> introPcm(introImage.data() + 44, introBytes);
        const std::span<const uint8_t> loopPcm(loopImage.data() + 44, loopBytes);
        const std::vector<uint8_t> heard = host.player.Heard(kChannel);
        EXPECT_GE(heard.size(), uint64_t{introBytes} + 2 * loopBytes);
        return simhost::CompareWithIdeal(heard, introPcm, loopPcm);
    }
};

struct Pair {
    const char* name;
    uint32_t introBytes, loopBytes;
};

class ListenerOfPair : public Listener, public ::testing::WithParamInterface<Pair> {};

TEST_P(ListenerOfPair, HearsTheIntroOnceThenTheLoop) {
    const Pair& pair = GetParam();
    const uint32_t ms = (pair.introBytes + 2 * pair.loopBytes) * 10 / 882 + 2 * kFrameMs;
    const simhost::SeamComparison seam = PlayAndListen(pair.introBytes, pair.loopBytes, ms);
    EXPECT_TRUE(seam.Seamless()) << seam.differing << " of " << seam.compared
                                 << " bytes differ, first at " << seam.firstDifference;
}

// The longer intro lasts ten plays of the loop, so the play position wraps
// many times before the fill is done.
INSTANTIATE_TEST_SUITE_P(Pairs, ListenerOfPair,
                         ::testing::Values(Pair{"IntroLonger", 88200 * 2, 17728},
                                           Pair{"IntroShorter", 8820, 44100},
                                           Pair{"EqualLengths", 26460, 26460}),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace scenarios
