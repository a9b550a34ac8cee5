// Run objects across frames: which states are freed, which are stored under
// the object's name and handed to the next frame's objects, and what the
// start and end of an application do with the store.
#include <algorithm>
#include <memory>

#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/WavFixture.h"
#include "tests/scenarios/driver/World.h"

namespace scenarios {
namespace {

using simhost::Session;

// A state is recognised by a marker written into it before its object goes.
constexpr int32_t kNoMarker = 0;

void Mark(Session::RunObject* object, int32_t marker) { object->State()->introSample = marker; }
int32_t MarkerOf(Session& session, Session::RunObject* object) {
    return session.Status(object).introSample;
}

using tornello::kTornelloPreLoad;

class StoreScenario : public Scenario {
protected:
    void SetUp() override {
        host.registry = registry.get();
        session.StartApp();
    }

    // The object's merged sample of a small pair, built for real by a
    // preload (it does not play).
    int32_t PreloadPair(Session::RunObject* object) {
        const auto image = RampWav(4000);
        const auto length = static_cast<uint32_t>(image.size());
        const int32_t intro = host.bank.Add(u"intro", image.data(), length);
        const int32_t loop = host.bank.Add(u"loop", image.data(), length);
        session.RunAction(object, kTornelloPreLoad,
                          {simhost::SampleParam(intro), simhost::SampleParam(loop)});
        return session.Status(object).mergedSample;
    }

    std::unique_ptr<simhost::SoundFormatRegistry> registry =
        simhost::SoundFormatRegistry::Standard(simhost::kDefaultDecodeMode, ScenarioDecodeReads());
};

TEST_F(StoreScenario, DestroyKindAndGlobalDecideWhetherTheStateIsStored) {
    const struct {
        bool isGlobal;
        int32_t kind;
        bool stored;
    } cases[] = {
        {true, 1, true},
        {true, 0, false},
        {false, 1, false},
        {false, 0, false},
    };
    int32_t marker = 100;
    for (const auto& c : cases) {
        Session::RunObject* before = session.CreateRunObject(u"song", c.isGlobal);
        Mark(before, ++marker);
        session.DestroyRunObject(before, c.kind);
        Session::RunObject* after = session.CreateRunObject(u"song", true);
        EXPECT_EQ(MarkerOf(session, after), c.stored ? marker : kNoMarker)
            << "global " << c.isGlobal << " kind " << c.kind;
        session.DestroyRunObject(after, 0);
        session.HandleAll();
    }
}

TEST_F(StoreScenario, StatesQueueOldestFirstAndLeftoversArePurgedByTheNextTick) {
    for (int32_t marker : {1, 2, 3}) Mark(session.CreateRunObject(u"theme", true), marker);
    Mark(session.CreateRunObject(u"other", true), 9);
    session.EndFrame();

    Session::RunObject* first = session.CreateRunObject(u"theme", true);
    Session::RunObject* second = session.CreateRunObject(u"theme", true);
    EXPECT_EQ(MarkerOf(session, first), 1);
    EXPECT_EQ(MarkerOf(session, second), 2);

    // The next tick of any object frees states 3 and 9.
    session.HandleRunObject(first);
    EXPECT_EQ(MarkerOf(session, session.CreateRunObject(u"theme", true)), kNoMarker);
    EXPECT_EQ(MarkerOf(session, session.CreateRunObject(u"other", true)), kNoMarker);
}

TEST_F(StoreScenario, AnEmptiedQueueGivesFreshStates) {
    Mark(session.CreateRunObject(u"theme", true), 7);
    session.EndFrame();
    EXPECT_EQ(MarkerOf(session, session.CreateRunObject(u"theme", true)), 7);
    EXPECT_EQ(MarkerOf(session, session.CreateRunObject(u"theme", true)), kNoMarker);
    // A non-global object never takes a stored state.
    Mark(session.Objects().front(), 8);
    session.EndFrame();
    EXPECT_EQ(MarkerOf(session, session.CreateRunObject(u"theme", false)), kNoMarker);
}

TEST_F(StoreScenario, DestroyStopsTheMergedSampleUnlessTheApplicationKeepsItPlaying) {
    for (uint16_t flags : {uint16_t{0}, uint16_t{1}}) {
        host.optionFlags = flags;
        Session::RunObject* object = session.CreateRunObject(u"song", false);
        const int32_t merged = PreloadPair(object);
        ASSERT_GT(merged, 0);
        session.DestroyRunObject(object, 0);
        const auto stops = host.player.StopCalls();
        const bool stopped = std::count(stops.begin(), stops.end(), merged) == 1;
        EXPECT_EQ(stopped, flags == 0) << "option flags " << flags;
        EXPECT_TRUE(host.bank.Contains(merged));
    }
}

TEST_F(StoreScenario, SecondStartDiscardsTheStoreWithItsMergedSamples) {
    host.optionFlags = 1;  // destroy leaves samples alone, so only the discard acts
    Session::RunObject* withSample = session.CreateRunObject(u"a", true);
    const int32_t merged = PreloadPair(withSample);
    ASSERT_GT(merged, 0);
    const int32_t oggIntro = host.bank.Add(u"gen_intro_5", nullptr, 0);
    withSample->State()->oggIntroSample = oggIntro;
    session.CreateRunObject(u"b", true);  // stored without a merged sample
    session.EndFrame();

    session.StartApp();
    EXPECT_EQ(host.player.StopCalls(), std::vector<int32_t>{merged});
    EXPECT_FALSE(host.bank.Contains(merged));
    EXPECT_TRUE(host.bank.Contains(oggIntro));  // Ogg samples are not the store's to delete
    EXPECT_EQ(MarkerOf(session, session.CreateRunObject(u"a", true)), kNoMarker);
    EXPECT_EQ(session.Status(session.CreateRunObject(u"a", true)).mergedSample, 0);
    session.EndApp();
}

TEST_F(StoreScenario, EndAppFreesStoredStatesAndLeavesTheirSamples) {
    host.optionFlags = 1;
    Session::RunObject* object = session.CreateRunObject(u"a", true);
    const int32_t merged = PreloadPair(object);
    ASSERT_GT(merged, 0);
    session.EndFrame();
    session.EndApp();
    EXPECT_TRUE(host.player.StopCalls().empty());
    EXPECT_TRUE(host.bank.Contains(merged));
    // With the store gone, objects get fresh states and destroy frees them.
    Session::RunObject* later = session.CreateRunObject(u"a", true);
    EXPECT_EQ(session.Status(later).mergedSample, 0);
    session.DestroyRunObject(later, 1);
}

TEST_F(Scenario, EndAppWithoutStoreDoesNothing) {
    session.EndApp();
    Session::RunObject* object = session.CreateRunObject(u"a", true);
    Mark(object, 5);
    session.HandleRunObject(object);
    session.DestroyRunObject(object, 1);
    EXPECT_EQ(MarkerOf(session, session.CreateRunObject(u"a", true)), kNoMarker);
    session.EndApp();
}

}  // namespace
}  // namespace scenarios
