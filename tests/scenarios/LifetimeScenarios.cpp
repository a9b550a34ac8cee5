// Lifetimes of run states against the threads that use them: the host's
// thread never waits for a merge, a worker whose object went away drops
// what it made, a global object's state carries a running merge into the
// next frame, two objects may share a source, and no exception reaches the
// host. The simulated host holds a worker at a step (its decoder factory)
// so that the order of events is fixed, not left to timing.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "extension/ActionCodes.h"
#include "simhost/IdealStream.h"
#include "simhost/Lockstep.h"
#include "simhost/PcmLayout.h"
#include "simhost/SimDecoder.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/scenarios/driver/Gate.h"
#include "tests/scenarios/driver/ObjectScenario.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/support/WaitUntil.h"

namespace scenarios {
namespace {

using simhost::NumberParam;
using simhost::SampleParam;
using simhost::SoundFormatRegistry;

using tornello::kPlayTornello;
using tornello::kTornelloPreLoad;

constexpr int32_t kChannel = 2;

std::u16string MergedNameOf(int32_t intro, int32_t loop) {
    const std::string text = "gen_" + std::to_string(intro) + "_" + std::to_string(loop);
    return std::u16string(text.begin(), text.end());
}

class Lifetime : public ObjectScenario {
protected:
    void Play(simhost::Session::RunObject* on, int32_t intro, int32_t loop) {
        session.RunAction(on, kPlayTornello, {SampleParam(intro), SampleParam(loop),
                                              NumberParam(kChannel), NumberParam(0)});
    }

    // Renders the rest of a fill and returns how the heard stream compares
    // with the pair as the bank holds it.
    simhost::SeamComparison Listen(simhost::Session::RunObject* on, int32_t intro, int32_t loop) {
        const int32_t merged = Status(on).mergedSample;
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this, on] { return FillGone(on); };
        for (int tick = 0; tick < 200 && Status(on).fillState != tornello::kFillIdle; ++tick) {
            session.HandleRunObject(on);
            EXPECT_TRUE(lockstep.Advance(16, merged, fillGone));
        }
        EXPECT_EQ(Status(on).fillState, tornello::kFillIdle);
        return simhost::CompareWithIdeal(host.player.Heard(kChannel), StoredPcm(intro),
                                         StoredPcm(loop));
    }

    // Waits until the object's fill thread has ended.
    bool WaitForFillEnd() {
        return testsupport::WaitUntil([this] { return FillGone(); },
                                      std::chrono::minutes(1));
    }

    // Sources the merge decodes (a plain 16-bit WAV would be merged as it
    // is, without a decoder to hold).
    std::vector<uint8_t> IntroWav() {
        return RewrittenPcmWav(2, 48000, Sine(2, 48000, 24000, 300, 0.4));
    }
    std::vector<uint8_t> LoopWav() {
        return RewrittenPcmWav(2, 48000, Sine(2, 48000, 9600, 500, 0.4));
    }
};

// The host's thread returns from DestroyRunObject while the worker is still
// held in its merge; the worker, cancelled, then adds nothing that stays
// and plays nothing.
TEST_F(Lifetime, DestroyDuringAMergeReturnsAtOnce) {
    // The merge opens its two decoders side by side: one held is enough.
    Gate gate(1);
    registry = GatedRegistry(gate);
    host.registry = registry.get();
    const int32_t intro = Add(u"intro", IntroWav());
    const int32_t loop = Add(u"loop", LoopWav());
    Play(object, intro, loop);
    gate.WaitUntilHeld();
    session.DestroyRunObject(object, 0);
    object = nullptr;
    gate.Note("destroy returned");
    gate.Open();
    session.EndApp();  // waits for the module's workers

    EXPECT_EQ(gate.Events(),
              (std::vector<std::string>{"worker held", "destroy returned", "released"}));
    EXPECT_EQ(host.bank.Find(MergedNameOf(intro, loop)), 0);
    EXPECT_TRUE(host.player.PlayCalls().empty());
    EXPECT_EQ(host.bank.Count(), 2u);
}

// A global object's state goes into the store with its merge still running;
// the next frame's object of the same name takes it over. With the option
// that keeps music playing through a frame change, the worker's music plays
// once it is done and the new object fills it. Without it, the frame change
// decided that this music does not sound: the worker builds it but never
// plays it, and the new object's first tick removes it.
TEST_F(Lifetime, AGlobalObjectCarriesARunningMergeIntoTheNextFrame) {
    for (const uint16_t flags : {uint16_t{1}, uint16_t{0}}) {
        SCOPED_TRACE(flags == 1 ? "music kept through frame changes" : "music stopped");
        host.optionFlags = flags;
        Gate gate(1);
        registry = GatedRegistry(gate);
        host.registry = registry.get();
        session.DestroyRunObject(object, 0);
        object = session.CreateRunObject(u"music", true);
        const int32_t intro = Add(u"intro", IntroWav());
        const int32_t loop = Add(u"loop", LoopWav());
        Play(object, intro, loop);
        gate.WaitUntilHeld();
        session.DestroyRunObject(object, 1);
        gate.Note("destroy returned");
        object = session.CreateRunObject(u"music", true);
        gate.Open();
        AwaitWorkers();

        const std::vector<std::string> events = gate.Events();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3),
                  (std::vector<std::string>{"worker held", "destroy returned", "released"}));
        const int32_t merged = Status().mergedSample;
        ASSERT_GT(merged, 0);
        if (flags == 1) {
            EXPECT_TRUE(host.player.IsPlaying(merged));
            const simhost::SeamComparison seam = Listen(object, intro, loop);
            EXPECT_TRUE(seam.Seamless()) << seam.differing << " bytes differ, first at "
                                         << seam.firstDifference;
        } else {
            EXPECT_FALSE(host.player.IsPlaying(merged));
            session.HandleRunObject(object);
            EXPECT_TRUE(WaitForFillEnd());
            EXPECT_FALSE(host.bank.Contains(merged));
            EXPECT_EQ(Status().fillState, tornello::kFillIdle);
            EXPECT_TRUE(host.player.Heard(kChannel).empty());
        }
        host.player.ClearHeard();
    }
}

// While a worker holds the merge of a new pair, PlayTornello of the pair
// that is built does nothing: the flag is claimed before the same-pair
// test, so no worker can finish in between and have the wrong pair
// restarted. Once the worker is done, the new pair plays.
TEST_F(Lifetime, ARestartWaitsForNoMergeAndRestartsNoOtherPair) {
    const int32_t intro1 = Add(u"intro1", NoiseWav(17640, 1));
    const int32_t loop1 = Add(u"loop1", NoiseWav(8820, 2));
    Play(object, intro1, loop1);
    AwaitWorkers();
    const int32_t merged1 = Status().mergedSample;
    ASSERT_GT(merged1, 0);

    Gate gate;
    registry = GatedRegistry(gate);
    host.registry = registry.get();
    const int32_t intro2 = Add(u"intro2", RewrittenNoiseWav(17640, 3));
    const int32_t loop2 = Add(u"loop2", RewrittenNoiseWav(8820, 4));
    Play(object, intro2, loop2);
    gate.WaitUntilHeld();
    const size_t playsBefore = host.player.PlayCalls().size();
    Play(object, intro1, loop1);  // the built pair, while the merge runs
    EXPECT_EQ(host.player.PlayCalls().size(), playsBefore);
    gate.Open();
    AwaitWorkers();

    EXPECT_EQ(Status().introSample, intro2);
    EXPECT_EQ(Status().loopSample, loop2);
    const auto plays = host.player.PlayCalls();
    ASSERT_EQ(plays.size(), playsBefore + 1);
    EXPECT_EQ(plays.back().handle, Status().mergedSample);
    EXPECT_EQ(host.bank.Name(Status().mergedSample), MergedNameOf(intro2, loop2));
}

// Two objects share an intro: A fills from it while B's merge converts it
// to another format (B's loop is a stereo WAV at 48 kHz, so B's merge
// converts both its sources whole, to the richer 16-bit stereo 48 kHz,
// before it plays). B's conversion waits for A's copy in progress, and A, finding
// its intro no longer holds what it recorded, ends its fill as data lost
// instead of reading past the new image.
// Repeated, for the sanitizers to watch the race from many sides.
TEST_F(Lifetime, TwoObjectsSharingAnIntroNeverCopyPastItsImage) {
    const auto introOgg = FixtureFile("pair-ogg44-intro-long.ogg");
    const auto loopOgg = FixtureFile("pair-ogg44-loop.ogg");
    ASSERT_FALSE(introOgg.empty());
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t intro = Add(u"intro", introOgg);
        const int32_t loopA = Add(u"loopA", loopOgg);
        const int32_t loopB = Add(u"loopB", PcmWav(2, 48000, Sine(2, 48000, 4800, 700, 0.4)));
        Play(object, intro, loopA);
        AwaitWorkers();
        const int32_t mergedA = Status().mergedSample;
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this] { return FillGone(); };
        for (int tick = 0; tick < 3; ++tick) {
            session.HandleRunObject(object);
            ASSERT_TRUE(lockstep.Advance(16, mergedA, fillGone));
        }
        simhost::Session::RunObject* other = session.CreateRunObject(u"other", false);
        session.RunAction(other, kPlayTornello, {SampleParam(intro), SampleParam(loopB),
                                                 NumberParam(kChannel + 1), NumberParam(0)});
        // A fills on while B converts the intro under it.
        for (int tick = 0; tick < 40 && Status(other).activeWorkers != 0; ++tick) {
            session.HandleRunObject(object);
            ASSERT_TRUE(lockstep.Advance(16, mergedA, fillGone));
        }
        ASSERT_TRUE(testsupport::WorkersDone(session, other));
        ASSERT_FALSE(Status(other).startedWhileDecoding);
        for (int tick = 0; tick < 5; ++tick) {
            session.HandleRunObject(object);
            ASSERT_TRUE(lockstep.Advance(16, mergedA, fillGone));
        }
        // B brought the shared intro to 48 kHz; A's intro changed format
        // under it: a fill that reads the bank's intro gave up as data lost
        // (or had already finished before the change); one that still
        // streams its own decode of it plays on from that.
        simhost::PcmLayout introFormat;
        host.bank.Inspect(intro, [&introFormat](const uint8_t* image, size_t length) {
            if (auto layout = simhost::ReadPcmLayout(image, length)) introFormat = *layout;
            return 0;
        });
        EXPECT_EQ(introFormat.sampleRate, 48000u);
        // A fill that reads the bank's intro gave up as data lost (or had
        // already finished before the change). One that started while its
        // sources were decoded reads its own decode until it is done, which
        // B's conversion does not touch: it plays on, or, when its decode
        // is stored only after B's conversion, finds the bank holding
        // another image and ends as data lost.
        const tornello::PlaybackStatus a = Status();
        if (a.startedWhileDecoding == 0) {
            EXPECT_TRUE(a.fillState == tornello::kFillDataLost || a.fillState == tornello::kFillIdle)
                << a.fillState;
        }
        session.DestroyRunObject(other, 0);
        session.DestroyRunObject(object, 0);
        object = session.CreateRunObject(u"music", false);
    }
}

// A pair that names the object's own merged sample is refused before
// anything is stopped or deleted: the merge would read the image it has
// just replaced.
TEST_F(Lifetime, APairMadeOfTheOwnMergedSampleIsRefused) {
    const int32_t intro = Add(u"intro", NoiseWav(17640, 5));
    const int32_t loop = Add(u"loop", NoiseWav(8820, 6));
    Play(object, intro, loop);
    AwaitWorkers();
    const int32_t merged = Status().mergedSample;
    ASSERT_GT(merged, 0);
    const auto image = host.bank.Image(merged);
    for (const auto& [i, l] : {std::pair{merged, loop}, std::pair{intro, merged},
                               std::pair{merged, merged}}) {
        session.RunAction(object, kTornelloPreLoad, {SampleParam(i), SampleParam(l)});
        EXPECT_EQ(Status().mergedSample, merged);
        EXPECT_TRUE(host.bank.Contains(merged));
        EXPECT_TRUE(host.player.IsPlaying(merged));
    }
    EXPECT_EQ(Status().introSample, intro);
    EXPECT_EQ(Status().loopSample, loop);
}

// A host decoder that throws where it opens its stream.
class ThrowingDecoder final : public simhost::SimDecoder {
public:
    void Release() override { delete this; }
    int32_t Open(tornello::HostMemStream*) override { throw std::runtime_error("decoder broke"); }
    void Close() override {}
    uint32_t GetDataSize() override { return 0; }
    void SetPosition(uint32_t) override {}
    int32_t Read(void*, uint32_t, uint32_t*) override { return 0; }
    void SetOutputFormat(const tornello::HostFormatRecord*) override {}
    int32_t ReadConverted(void*, uint32_t, uint32_t*) override { return 0; }

private:
    ~ThrowingDecoder() = default;
};

// A host decoder that throws, on the host's thread (TornelloPreLoad) and on
// a worker (PlayTornello): the host gets 0 back, no claim is left behind,
// and the next action works. Natively only: an exception thrown in the
// test host and caught in the DLL would cross two copies of the runtime's
// unwinder, which the real host never asks of the module.
TEST_F(Lifetime, AThrowingDecoderReachesNoFurtherThanTheModule) {
    if (std::string(DriverName()) == "win32") GTEST_SKIP() << "native only";
    std::vector<SoundFormatRegistry::Entry> entries;
    entries.push_back({u"aiff", {}});
    entries.push_back({u"wav", [] { return new ThrowingDecoder(); }});
    registry = std::make_unique<SoundFormatRegistry>(std::move(entries));
    host.registry = registry.get();
    const int32_t intro = Add(u"intro", IntroWav());
    const int32_t loop = Add(u"loop", LoopWav());

    EXPECT_EQ(session.RunAction(object, kTornelloPreLoad, {SampleParam(intro), SampleParam(loop)}),
              0);
    EXPECT_FALSE(Status().mergeBusy);
    Play(object, intro, loop);
    AwaitWorkers();
    EXPECT_FALSE(Status().mergeBusy);
    EXPECT_TRUE(host.player.PlayCalls().empty());

    registry = SoundFormatRegistry::Standard(simhost::kDefaultDecodeMode, ScenarioDecodeReads());
    host.registry = registry.get();
    Play(object, intro, loop);
    AwaitWorkers();
    EXPECT_GT(Status().mergedSample, 0);
    EXPECT_EQ(host.player.PlayCalls().size(), 1u);
}

}  // namespace
}  // namespace scenarios
