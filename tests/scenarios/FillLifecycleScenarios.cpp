// The fill thread's lifecycle as the entry points drive it: a tick starts it
// while generation is active, destroying the object stops it and leaves the
// fill where it was, and the next frame's first tick starts it again for the
// state carried over.
#include <chrono>
#include <memory>

#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/WavFixture.h"
#include "tests/scenarios/driver/World.h"
#include "tests/support/WaitUntil.h"

namespace scenarios {
namespace {

using simhost::Session;

using tornello::kTornelloPreLoad;

class FillLifecycle : public Scenario {
protected:
    void SetUp() override {
        host.registry = registry.get();
        session.StartApp();
        const auto image = RampWav(88200);  // one second
        intro = host.bank.Add(u"intro", image.data(), static_cast<uint32_t>(image.size()));
        loop = host.bank.Add(u"loop", image.data(), static_cast<uint32_t>(image.size()));
    }

    // A state in the middle of streaming its intro, on a paused sample, so
    // that the fill thread cycles without writing until it is stopped. The
    // merged sample is built for real (a preload), then played and paused.
    Session::RunObject* ObjectMidFill() {
        Session::RunObject* object = session.CreateRunObject(u"music", true);
        session.RunAction(object, kTornelloPreLoad,
                          {simhost::SampleParam(intro), simhost::SampleParam(loop)});
        tornello::RunState& state = *object->State();
        merged = state.mergedSample;
        EXPECT_GT(merged, 0);
        host.player.Play({merged, 0, 16, 0, 1});
        host.player.Pause(merged);
        state.fillState = tornello::kFillIntro;
        return object;
    }

    std::unique_ptr<simhost::SoundFormatRegistry> registry =
        simhost::SoundFormatRegistry::Standard(simhost::kDefaultDecodeMode, ScenarioDecodeReads());

    int32_t intro = 0, loop = 0, merged = 0;
};

TEST_F(FillLifecycle, ATickStartsTheFillAndDestroyStopsItWhereItWas) {
    Session::RunObject* object = ObjectMidFill();
    EXPECT_FALSE(object->State()->fill.Running());
    session.HandleRunObject(object);
    EXPECT_TRUE(object->State()->fill.Running());
    session.HandleRunObject(object);  // a second tick keeps the running thread
    EXPECT_TRUE(object->State()->fill.Running());
    EXPECT_FALSE(object->State()->fill.StopRequested());

    host.optionFlags = 1;  // the music goes on through the frame change
    session.EndFrame();
    EXPECT_TRUE(host.player.IsPlaying(merged));

    Session::RunObject* next = session.CreateRunObject(u"music", true);
    tornello::RunState& carried = *next->State();
    EXPECT_FALSE(carried.fill.Running());
    EXPECT_FALSE(carried.fill.StopRequested());
    EXPECT_TRUE(carried.generationActive);
    EXPECT_EQ(carried.fillState, tornello::kFillIntro);
    EXPECT_EQ(session.Expression(next, tornello::kGetGeneratingStatus), tornello::kFillIntro);

    session.HandleRunObject(next);
    EXPECT_TRUE(carried.fill.Running());
    session.DestroyRunObject(next, 0);
    EXPECT_TRUE(host.bank.Contains(merged));
}

TEST_F(FillLifecycle, DestroyStopsTheSampleOfAStoppedFill) {
    Session::RunObject* object = ObjectMidFill();
    session.HandleRunObject(object);
    session.EndFrame();
    EXPECT_FALSE(host.player.IsPlaying(merged));
    // The carried state's fill finds its sample stopped, deletes it and
    // ends generation.
    Session::RunObject* next = session.CreateRunObject(u"music", true);
    tornello::RunState& carried = *next->State();
    session.HandleRunObject(next);
    // The fill ends once it has given the sample up; what it left is read
    // after its end.
    ASSERT_TRUE(testsupport::WaitUntil([&carried] { return !carried.fill.Running(); },
                                       std::chrono::seconds(10)));
    EXPECT_FALSE(host.bank.Contains(merged));
    EXPECT_EQ(carried.mergedSample, 0);
    EXPECT_FALSE(carried.generationActive);
    EXPECT_EQ(carried.fillState, tornello::kFillIdle);
    session.DestroyRunObject(next, 0);
}

}  // namespace
}  // namespace scenarios
