// The fill thread's lifecycle as the entry points drive it: a tick starts it
// while generation is active, destroying the object stops it and leaves the
// fill where it was, and the next frame's first tick starts it again for the
// state carried over.
#include <chrono>
#include <memory>

#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/Lockstep.h"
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
        // An intro of two seconds and a loop of one: the fill streams the
        // intro from the moment a quarter of the loop has played until a
        // second has.
        const auto introImage = RampWav(2 * 88200);
        const auto loopImage = RampWav(88200);
        intro = host.bank.Add(u"intro", introImage.data(),
                              static_cast<uint32_t>(introImage.size()));
        loop = host.bank.Add(u"loop", loopImage.data(), static_cast<uint32_t>(loopImage.size()));
    }

    // An object whose merged sample is built for real (a preload) and
    // played, with no fill running yet.
    Session::RunObject* ObjectPlaying() {
        Session::RunObject* object = session.CreateRunObject(u"music", true);
        session.RunAction(object, kTornelloPreLoad,
                          {simhost::SampleParam(intro), simhost::SampleParam(loop)});
        merged = session.Status(object).mergedSample;
        EXPECT_GT(merged, 0);
        host.player.Play({merged, 0, 16, 0, 1});
        return object;
    }

    // Moves the clock, in lockstep with the object's running fill, until
    // the fill streams the intro; then pauses the sample, so that the fill
    // cycles without writing until it is stopped.
    void StreamTheIntroAndPause(Session::RunObject* object) {
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [&] { return session.Status(object).fillRunning == 0; };
        for (int frame = 0;
             frame < 200 && session.Status(object).fillState != tornello::kFillIntro; ++frame) {
            ASSERT_TRUE(lockstep.Advance(16, merged, fillGone));
        }
        ASSERT_EQ(session.Status(object).fillState, tornello::kFillIntro);
        host.player.Pause(merged);
    }

    // An object whose fill runs in the middle of streaming its intro, on a
    // paused sample.
    Session::RunObject* ObjectMidFill() {
        Session::RunObject* object = ObjectPlaying();
        session.HandleRunObject(object);
        StreamTheIntroAndPause(object);
        return object;
    }

    std::unique_ptr<simhost::SoundFormatRegistry> registry =
        simhost::SoundFormatRegistry::Standard(simhost::kDefaultDecodeMode, ScenarioDecodeReads());

    int32_t intro = 0, loop = 0, merged = 0;
};

TEST_F(FillLifecycle, ATickStartsTheFillAndDestroyStopsItWhereItWas) {
    Session::RunObject* object = ObjectPlaying();
    EXPECT_FALSE(session.Status(object).fillRunning);
    session.HandleRunObject(object);
    EXPECT_TRUE(session.Status(object).fillRunning);
    StreamTheIntroAndPause(object);
    session.HandleRunObject(object);  // a second tick keeps the running thread
    EXPECT_TRUE(session.Status(object).fillRunning);
    EXPECT_FALSE(session.Status(object).fillStopRequested);

    host.optionFlags = 1;  // the music goes on through the frame change
    session.EndFrame();
    EXPECT_TRUE(host.player.IsPlaying(merged));

    // The music goes on, so its fill goes on too, through the frame
    // change: nothing of it waits for the next frame's first tick.
    Session::RunObject* next = session.CreateRunObject(u"music", true);
    const tornello::PlaybackStatus carried = session.Status(next);
    EXPECT_TRUE(carried.fillRunning);
    EXPECT_FALSE(carried.fillStopRequested);
    EXPECT_TRUE(carried.generationActive);
    EXPECT_EQ(carried.fillState, tornello::kFillIntro);
    EXPECT_EQ(session.Expression(next, tornello::kGetGeneratingStatus), tornello::kFillIntro);

    session.HandleRunObject(next);
    EXPECT_TRUE(session.Status(next).fillRunning);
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
    session.HandleRunObject(next);
    // The fill ends once it has given the sample up; what it left is read
    // after its end.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return session.Status(next).fillRunning == 0; },
                                       std::chrono::seconds(10)));
    EXPECT_FALSE(host.bank.Contains(merged));
    const tornello::PlaybackStatus carried = session.Status(next);
    EXPECT_EQ(carried.mergedSample, 0);
    EXPECT_FALSE(carried.generationActive);
    EXPECT_EQ(carried.fillState, tornello::kFillIdle);
    session.DestroyRunObject(next, 0);
}

}  // namespace
}  // namespace scenarios
