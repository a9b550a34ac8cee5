// A game that goes back and forth between two frames, each with an object
// that plays the same music: the generated samples that objects leave
// behind are reused by the next frame's merge or import, so the sound bank
// stays bounded however often the frames are visited, and every visit still
// sounds seamless. Global objects and not, with the option that keeps
// music playing through a frame change and without.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "extension/ActionCodes.h"
#include "simhost/IdealStream.h"
#include "simhost/Lockstep.h"
#include "simhost/PcmLayout.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/scenarios/driver/SoundFixtures.h"

namespace scenarios {
namespace {

using simhost::NumberParam;
using simhost::SampleParam;

using tornello::kPlayTornello;
using tornello::kOggLoopTag;

constexpr int32_t kChannel = 4;
constexpr int kFrames = 1000;
// Frames whose music is listened to in full; the others only start it.
constexpr int kListenEvery = 50;

struct RevisitCase {
    const char* name;
    bool global;
    uint16_t optionFlags;  // bit 1: destroying an object leaves its music playing
    bool ogg;              // oggLoopTag of a tagged file instead of a pair
};

// How gtest and ctest show a case: by its name.
void PrintTo(const RevisitCase& c, std::ostream* out) { *out << c.name; }

class Revisits : public ObjectScenario, public ::testing::WithParamInterface<RevisitCase> {
protected:
    // Plays the fill to its end and compares what was heard with the pair.
    void ExpectSeamlessFill(simhost::Session::RunObject* on, int frame) {
        const tornello::PlaybackStatus pair = Status(on);
        const int32_t merged = pair.mergedSample;
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this, on] { return FillGone(on); };
        for (int tick = 0; tick < 100 && Status(on).fillState != tornello::kFillIdle; ++tick) {
            session.HandleRunObject(on);
            ASSERT_TRUE(lockstep.Advance(16, merged, fillGone)) << "frame " << frame;
        }
        ASSERT_TRUE(lockstep.Advance(16, merged, fillGone));
        const simhost::SeamComparison seam = simhost::CompareWithIdeal(
            host.player.Heard(kChannel), StoredPcm(pair.introSample), StoredPcm(pair.loopSample));
        EXPECT_TRUE(seam.Seamless()) << "frame " << frame << ": " << seam.differing
                                     << " bytes differ, first at " << seam.firstDifference;
    }
};

TEST_P(Revisits, TheBankStaysBoundedAndEveryVisitIsSeamless) {
    const RevisitCase& c = GetParam();
    host.optionFlags = c.optionFlags;
    session.DestroyRunObject(object, 0);
    object = nullptr;

    int32_t intro = 0, loop = 0, tagged = 0;
    if (c.ogg) {
        tagged = Add(u"tagged", FixtureFile("tone-tagged-44100.ogg"));
    } else {
        intro = Add(u"intro", NoiseWav(6000, 31));
        loop = Add(u"loop", NoiseWav(4410, 32));
    }
    const size_t sources = host.bank.Count();
    size_t largest = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        object = session.CreateRunObject(u"music", c.global);
        host.player.ClearHeard();
        if (c.ogg) {
            session.RunAction(object, kOggLoopTag,
                              {SampleParam(tagged), NumberParam(kChannel), NumberParam(0)});
        } else {
            session.RunAction(object, kPlayTornello, {SampleParam(intro), SampleParam(loop),
                                                      NumberParam(kChannel), NumberParam(0)});
        }
        AwaitWorkers();
        ASSERT_GT(Status().mergedSample, 0) << "frame " << frame;
        if (frame % kListenEvery == 0 || frame == 1) {
            ExpectSeamlessFill(object, frame);
        } else {
            session.HandleRunObject(object);
        }
        largest = std::max(largest, host.bank.Count());
        session.EndFrame();
        object = nullptr;
    }
    // Per pair at most the live object's samples and the ones the last
    // object left playing: the merged sample, and the Ogg intro and loop.
    EXPECT_LE(largest - sources, c.ogg ? 6u : 2u) << "largest bank: " << largest;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, Revisits,
    ::testing::Values(RevisitCase{"Pair", false, 0, false},
                      RevisitCase{"PairGlobal", true, 0, false},
                      RevisitCase{"PairKeepsPlaying", false, 1, false},
                      RevisitCase{"PairGlobalKeepsPlaying", true, 1, false},
                      RevisitCase{"Ogg", false, 0, true},
                      RevisitCase{"OggGlobal", true, 0, true},
                      RevisitCase{"OggKeepsPlaying", false, 1, true}),
    [](const ::testing::TestParamInfo<RevisitCase>& info) { return std::string(info.param.name); });

// Two live objects that play the same pair each keep a merged sample of
// their own, and each hears the pair seamlessly.
TEST_F(Revisits, TwoLiveObjectsOfOnePairEachHaveTheirOwn) {
    const int32_t intro = Add(u"intro", NoiseWav(6000, 41));
    const int32_t loop = Add(u"loop", NoiseWav(4410, 42));
    simhost::Session::RunObject* other = session.CreateRunObject(u"other", false);
    session.RunAction(object, kPlayTornello,
                      {SampleParam(intro), SampleParam(loop), NumberParam(kChannel), NumberParam(0)});
    AwaitWorkers();
    session.RunAction(other, kPlayTornello, {SampleParam(intro), SampleParam(loop),
                                             NumberParam(kChannel + 1), NumberParam(0)});
    ASSERT_TRUE(testsupport::WorkersDone(session, other));
    const int32_t mine = Status().mergedSample;
    const int32_t theirs = Status(other).mergedSample;
    ASSERT_GT(mine, 0);
    ASSERT_GT(theirs, 0);
    EXPECT_NE(mine, theirs);

    simhost::Lockstep lockstep(host.player);
    auto mineGone = [this] { return FillGone(); };
    auto theirsGone = [&] { return FillGone(other); };
    for (int tick = 0; tick < 60; ++tick) {
        session.HandleRunObject(object);
        session.HandleRunObject(other);
        // The clock moves once; then each fill still running has seen it.
        ASSERT_TRUE(lockstep.Advance(16, mine, mineGone));
        ASSERT_TRUE(lockstep.Advance(0, theirs, theirsGone));
    }
    for (int32_t channel : {kChannel, kChannel + 1}) {
        const simhost::SeamComparison seam = simhost::CompareWithIdeal(
            host.player.Heard(channel), StoredPcm(intro), StoredPcm(loop));
        EXPECT_TRUE(seam.Seamless()) << "channel " << channel << ": " << seam.differing
                                     << " bytes differ";
    }
    session.DestroyRunObject(other, 0);
}

}  // namespace
}  // namespace scenarios
