// Who may start the music of an object, and who waits for whom. Once the
// host has destroyed an object, parked it with its frame, purged it or
// discarded it with a new application run, nothing may start or leave its
// merged sample playing, whatever its worker was doing at that moment; and
// the host's thread never waits for another object's decode, nor does that
// decode stall another object's fill. Workers are held in their decode by
// the simulated host (Gate.h), so the order of events is fixed where it
// matters; where a race is the point, the destroy is made to land at many
// places of the merge over many cycles.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "simhost/Lockstep.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/scenarios/driver/WorkerScenario.h"

namespace scenarios {
namespace {

using simhost::SampleParam;
using simhost::Session;

constexpr int32_t kChannel = 2;

class Ownership : public WorkerScenario {};

// --- 1. Music after destroy ------------------------------------------------

// Where in the merge the destroy of a cycle lands.
enum class DestroyAt {
    kAtOnce,           // as PlayTornello returns
    kInTheDecode,      // while the worker is held in its first decode
    kAfterTheDecodes,  // once both sources' decoders are made, a few yields later
    kWhenPrimed,       // as soon as getGeneratingStatus shows the ring primed
};

// Many cycles of create, PlayTornello and destroy, each destroy landing at
// another place of the merge (by the decoders made and the status shown,
// not by a time). However it lands, no music may start after the destroy
// has returned, and once every worker has ended no merged sample may play.
// Each cycle plays on a channel of its own, so that one cycle's stray music
// cannot replace another's.
TEST_F(Ownership, NoDestroyedObjectLeavesItsMusicPlaying) {
    constexpr int kCycles = 2000;  // about 3 s under wine, 2 s under the sanitizers
    std::mutex cycleMutex;
    Gate* cycleGate = nullptr;
    std::atomic<int> decodersMade{0};
    UseRegistry(GatedRegistry([&] {
        ++decodersMade;
        Gate* gate = nullptr;
        {
            std::lock_guard lock(cycleMutex);
            gate = cycleGate;
        }
        if (gate != nullptr) gate->Pass();
    }));
    host.optionFlags = 0;  // destroy stops the music
    // Sources that each cycle's merge decodes: once a merge has stored them
    // as 16-bit PCM, later merges of them take them as they stand.
    const std::vector<uint8_t> introWav = RewrittenNoiseWav(17640, 1);  // 0.2 s
    const std::vector<uint8_t> loopWav = RewrittenNoiseWav(17640, 2);
    session.DestroyRunObject(object, 0);
    object = nullptr;
    // Most destroys come as the ring is primed, next to the play: the
    // narrowest place, and the one a destroy hits least by chance.
    constexpr DestroyAt kPlaces[] = {
        DestroyAt::kAtOnce,     DestroyAt::kInTheDecode, DestroyAt::kAfterTheDecodes,
        DestroyAt::kWhenPrimed, DestroyAt::kWhenPrimed,  DestroyAt::kWhenPrimed,
        DestroyAt::kWhenPrimed, DestroyAt::kWhenPrimed};
    std::map<int32_t, size_t> playsAtDestroy;  // by channel
    std::map<DestroyAt, int> landed;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const DestroyAt place = kPlaces[cycle % std::size(kPlaces)];
        const int32_t channel = 10 + cycle;
        Gate* gate = place == DestroyAt::kInTheDecode ? &NewGate(1) : nullptr;
        {
            std::lock_guard lock(cycleMutex);
            cycleGate = gate;
        }
        decodersMade = 0;
        const int32_t intro = Add(u"intro", introWav);
        const int32_t loop = Add(u"loop", loopWav);
        Session::RunObject* music = session.CreateRunObject(u"music", false);
        const size_t playsBefore = Plays();
        Play(music, intro, loop, channel);
        auto played = [&] { return Plays() > playsBefore; };
        bool reached = true;
        switch (place) {
            case DestroyAt::kAtOnce:
                break;
            case DestroyAt::kInTheDecode:
                gate->WaitUntilHeld();
                break;
            case DestroyAt::kAfterTheDecodes:
                reached = PollUntil([&] { return decodersMade >= 2 || played(); });
                for (int spin = 0; spin < (cycle / 8) % 64; ++spin) std::this_thread::yield();
                break;
            case DestroyAt::kWhenPrimed:
                // Spins without yielding: the moment between the priming
                // and the play is short.
                reached = PollUntil([&] { return GeneratingStatus(music) != 0 || played(); },
                                    std::chrono::seconds(30), /*yield=*/false);
                break;
        }
        ASSERT_TRUE(reached) << "cycle " << cycle << ": the merge neither went on nor played";
        if (!played()) ++landed[place];
        session.DestroyRunObject(music, 0);
        playsAtDestroy[channel] = Plays();
        if (gate != nullptr) gate->Open();
    }
    {
        std::lock_guard lock(cycleMutex);
        cycleGate = nullptr;
    }
    session.EndApp();  // waits for the module's workers

    const auto plays = host.player.PlayCalls();
    int lateStarts = 0;
    for (size_t i = 0; i < plays.size(); ++i) {
        const auto destroyed = playsAtDestroy.find(plays[i].channel);
        if (destroyed != playsAtDestroy.end() && i >= destroyed->second) ++lateStarts;
    }
    EXPECT_EQ(lateStarts, 0) << "merged samples started after their object was destroyed";
    EXPECT_EQ(PlayingGenerated().size(), 0u)
        << "of " << kCycles << " destroyed objects; destroys before the play: at once "
        << landed[DestroyAt::kAtOnce] << ", in the decode " << landed[DestroyAt::kInTheDecode]
        << ", after the decodes " << landed[DestroyAt::kAfterTheDecodes] << ", when primed "
        << landed[DestroyAt::kWhenPrimed];
}

// --- 2. A parked global object's music -------------------------------------

// A global object leaves its frame (option bit 1 clear) while its worker is
// held in the decode. Its worker ends either while the state is parked or
// only after the state was given up: by the next frame's first tick (an
// object of another name, so the store is purged) or by a second StartApp
// without EndApp (the store is discarded). Either way nothing may play on
// the object's channel afterwards, no merged sample may play, and a
// discarded state's merged sample leaves the bank. Where the worker ends
// after the state was given up, it may not start the music at all.
TEST_F(Ownership, AParkedObjectsMusicPlaysInNoFrameWithoutIt) {
    enum class Change { kNextFrame, kSecondStart };
    const struct {
        const char* name;
        bool workerEndsWhileParked;
        Change change;
    } cases[] = {
        {"worker ends while parked, then a frame without the object", true, Change::kNextFrame},
        {"a frame without the object, then the worker ends", false, Change::kNextFrame},
        {"worker ends while parked, then a second StartApp", true, Change::kSecondStart},
        {"a second StartApp, then the worker ends", false, Change::kSecondStart},
    };
    Gate* gate = nullptr;           // this case's; set while no worker runs
    WorkerWatch* worker = nullptr;  // this case's worker
    UseRegistry(GatedRegistry([&] {
        worker->Note();
        gate->Pass();
    }));
    host.optionFlags = 0;  // leaving the frame stops the music
    session.DestroyRunObject(object, 0);
    object = nullptr;

    int32_t channel = 20;
    uint32_t seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++channel;
        gate = &NewGate();
        WorkerWatch watch;
        worker = &watch;
        const int32_t intro = Add(u"intro", RewrittenNoiseWav(35280, seed++));
        const int32_t loop = Add(u"loop", RewrittenNoiseWav(17640, seed++));
        Session::RunObject* theme = session.CreateRunObject(u"theme", true);
        Play(theme, intro, loop, channel);
        gate->WaitUntilHeld();
        session.EndFrame();  // parks the state with its worker held

        if (c.workerEndsWhileParked) {
            gate->Open();
            ASSERT_TRUE(watch.AwaitEnd()) << "the worker did not end";
        }
        Session::RunObject* other = nullptr;
        if (c.change == Change::kNextFrame) {
            other = session.CreateRunObject(u"other", true);
            session.HandleRunObject(other);  // purges the store
        } else {
            session.StartApp();  // discards the store
        }
        const size_t playsAtChange = Plays();
        if (!c.workerEndsWhileParked) {
            gate->Open();
            ASSERT_TRUE(watch.AwaitEnd()) << "the worker did not end";
            EXPECT_EQ(Plays(), playsAtChange) << "the given-up state's worker started music";
        }

        const size_t heardBefore = host.player.HeardSize(channel);
        for (int tick = 0; tick < 10; ++tick) {
            if (other != nullptr) session.HandleRunObject(other);
            host.player.Advance(kFrameMs);
        }
        EXPECT_EQ(host.player.HeardSize(channel), heardBefore)
            << "the parked object's music went on playing";
        EXPECT_EQ(PlayingGenerated(), std::vector<int32_t>{});
        if (c.change == Change::kSecondStart) {
            EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), 0)
                << "a discarded state's merged sample stayed";
        }

        if (other != nullptr) session.DestroyRunObject(other, 0);
        session.EndApp();
        for (const int32_t handle : PlayingGenerated()) host.player.Stop(handle);
        session.StartApp();
    }
}

// --- 3. The host's thread never waits for another object's decode ----------

// Object A's decode is held open by the simulated host. Meanwhile object
// B's fill keeps answering the clock (a mixer thread advances it in
// lockstep), object C's TornelloPreLoad on the host's thread returns, and
// so does the destroy of B: all before A's decode is let go. A mixer that
// sees neither happen lets A go after a bounded wait, so that a fault
// shows as an order of events instead of a hang.
TEST_F(Ownership, NoObjectWaitsForAnotherObjectsDecode) {
    constexpr int kSteps = 20;
    const auto kPatience = std::chrono::seconds(20);  // a safety net, not a timing
    Gate& gate = NewGate();
    // Shared with the decoders' callback, which a worker may still call
    // after a failed assertion has ended the test's body.
    auto armed = std::make_shared<std::atomic<bool>>(false);
    // Only the first decoder asked for once armed (A's intro) is held.
    UseRegistry(GatedRegistry([armed, &gate] {
        if (armed->exchange(false)) gate.Pass();
    }));
    session.DestroyRunObject(object, 0);
    object = nullptr;

    // B plays a pair of 3 s and 1 s, and its fill runs.
    Session::RunObject* b = session.CreateRunObject(u"b", false);
    const int32_t introB = Add(u"introB", RewrittenNoiseWav(264600, 1));
    const int32_t loopB = Add(u"loopB", RewrittenNoiseWav(88200, 2));
    Play(b, introB, loopB, kChannel);
    ASSERT_TRUE(PollUntil([this, b] { return Status(b).activeWorkers == 0; },
                          std::chrono::minutes(2)))
        << "B's worker did not end";
    const int32_t mergedB = Status(b).mergedSample;
    ASSERT_GT(mergedB, 0);
    ASSERT_TRUE(host.player.IsPlaying(mergedB));
    // B's own decode is done before any decoder is held: only A's is.
    AwaitSourcesStored(b);
    ASSERT_TRUE(Status(b).fillRunning);

    // A's merge holds its first decode.
    Session::RunObject* a = session.CreateRunObject(u"a", false);
    const int32_t introA = Add(u"introA", RewrittenNoiseWav(88200, 3));
    const int32_t loopA = Add(u"loopA", RewrittenNoiseWav(44100, 4));
    *armed = true;
    Play(a, introA, loopA, kChannel + 1);
    gate.WaitUntilHeld();

    // C preloads a pair that its merge converts (stereo 48 kHz).
    Session::RunObject* c = session.CreateRunObject(u"c", false);
    const int32_t introC = Add(u"introC", RewrittenPcmWav(2, 48000, Sine(2, 48000, 9600, 300, 0.4)));
    const int32_t loopC = Add(u"loopC", RewrittenPcmWav(2, 48000, Sine(2, 48000, 4800, 500, 0.4)));

    int steps = 0;
    uint64_t pollsBefore = 0, pollsAfter = 0;
    std::thread mixer([&] {
        gate.WaitFor("C's preload called", kPatience);
        simhost::Lockstep lockstep(host.player, std::chrono::seconds(10));
        auto fillGone = [this, b] { return FillGone(b); };
        pollsBefore = host.player.Polls().Count(mergedB);
        while (steps < kSteps && lockstep.Advance(kFrameMs, mergedB, fillGone)) ++steps;
        pollsAfter = host.player.Polls().Count(mergedB);
        gate.Note("B's fill answered");
        gate.WaitFor("B destroyed", kPatience);
        gate.Open();
    });
    gate.Note("C's preload called");
    session.RunAction(c, kTornelloPreLoad, {SampleParam(introC), SampleParam(loopC)});
    gate.Note("C's preload returned");
    gate.WaitFor("B's fill answered", std::chrono::minutes(5));
    session.DestroyRunObject(b, 0);
    gate.Note("B destroyed");
    gate.Open();
    mixer.join();

    EXPECT_EQ(steps, kSteps) << "B's fill stopped answering the clock while A decoded";
    EXPECT_GT(pollsAfter, pollsBefore);
    const std::vector<std::string> events = gate.Events();
    auto at = [&events](const std::string& event) {
        return std::find(events.begin(), events.end(), event) - events.begin();
    };
    EXPECT_LT(at("C's preload returned"), at("released")) << testing::PrintToString(events);
    EXPECT_LT(at("B destroyed"), at("released")) << testing::PrintToString(events);
    EXPECT_TRUE(PollUntil([&] { return host.bank.Find(MergedName(introC, loopC)) != 0; }))
        << "C's pair was never preloaded";
}

}  // namespace
}  // namespace scenarios
