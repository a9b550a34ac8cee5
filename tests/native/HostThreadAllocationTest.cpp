// The same-pair restart on the host's thread does no allocation: stopping
// the running fill and copying the ring by the recorded geometry is all it
// does. Counted through this program's own global operator new, on the
// calling thread only (the fill thread and the host's own bookkeeping are
// not the module's restart). A program of its own, so that the replaced
// operators touch no other test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "extension/ActionCodes.h"
#include "host/HostSnapshot.h"
#include "playback/MergedSample.h"
#include "playback/RunState.h"
#include "simhost/Lockstep.h"
#include "simhost/Session.h"
#include "simhost/native/linked/LinkedHost.h"
#include "tests/support/SyntheticWav.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WorkersDone.h"

namespace {

thread_local bool tCounting = false;
thread_local size_t tAllocations = 0;
// Allocations of this size on this thread fail while it is not 0, from
// the tFailFrom-th on (counted from 1 in tSeen): the simulated host may
// allocate blocks of the same size before it calls the module.
thread_local size_t tFailSize = 0;
thread_local size_t tFailFrom = 1;
thread_local size_t tSeen = 0;
thread_local size_t tFailures = 0;

// Not inlined, so that the compiler does not hold the malloc and free
// inside them against the new and delete expressions of their callers.
[[gnu::noinline]] void* TryAllocate(size_t size) noexcept {
    if (tCounting) ++tAllocations;
    if (tFailSize != 0 && size == tFailSize && ++tSeen >= tFailFrom) {
        ++tFailures;
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

[[gnu::noinline]] void Release(void* block) noexcept { std::free(block); }

void* Allocate(size_t size) {
    if (void* block = TryAllocate(size)) return block;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return TryAllocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

namespace {

using simhost::NumberParam;
using simhost::SampleParam;

using tornello::kPlayTornello;

using testsupport::NoiseWav;

class HostThreadAllocation : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        session.StartApp();
        object = session.CreateRunObject(u"music", false);
    }
    void TearDown() override { session.DestroyRunObject(object, 0); }

    void AwaitWorkers() { ASSERT_TRUE(testsupport::WorkersDone(session, object)); }
    tornello::PlaybackStatus Status() { return session.Status(object); }

    simhost::native::LinkedHost linked;
    simhost::SimHost& host = linked.host;
    simhost::Session& session = linked.session;
    simhost::Session::RunObject* object = nullptr;
};

// The intro shorter than, as long as and longer than the loop of 200000
// bytes: one copy or two.
TEST_P(HostThreadAllocation, TheSamePairRestartAllocatesNothing) {
    const uint32_t introBytes = GetParam();
    const auto introWav = NoiseWav(introBytes, 1);
    const auto loopWav = NoiseWav(200000, 2);
    const int32_t intro =
        host.bank.Add(u"intro", introWav.data(), static_cast<uint32_t>(introWav.size()));
    const int32_t loop =
        host.bank.Add(u"loop", loopWav.data(), static_cast<uint32_t>(loopWav.size()));
    session.RunAction(object, kPlayTornello,
                      {SampleParam(intro), SampleParam(loop), NumberParam(1), NumberParam(0)});
    AwaitWorkers();
    const int32_t merged = Status().mergedSample;
    ASSERT_GT(merged, 0);
    // The ring as the bank holds it now. It is not marked: the fill goes on
    // through the restarts and writes it meanwhile.
    auto ring = [&] { return host.bank.Data(merged) + Status().mergedDataOffset; };

    // The fill runs (a whole cycle, in lockstep with the clock), as when the
    // game restarts the music it plays.
    session.HandleRunObject(object);
    ASSERT_TRUE(Status().fillRunning);
    simhost::Lockstep lockstep(host.player);
    ASSERT_TRUE(lockstep.Advance(0, merged, [this] { return Status().fillRunning == 0; }));
    ASSERT_TRUE(testsupport::WaitUntil([this] { return Status().decodingWhilePlaying == 0; },
                                       std::chrono::minutes(1)));

    tornello::RunState& state = *object->State();
    const tornello::HostSnapshot snapshot = tornello::TakeHostSnapshot(object->Data()->Host());
    state.mergeBusy = true;  // as the action holds it
    // The restart stops the sample before it primes the ring again, and
    // plays it again; the simulated host's own records of stop and play
    // calls grow now and then (they double), so a game's repeated restarts
    // are counted past twenty, where the next two calls fit.
    for (int warmUp = 0; warmUp < 20; ++warmUp) {
        ASSERT_TRUE(tornello::RestartMerged(state, snapshot, merged, 1, 0, state.life->Ticket()));
    }
    // What the simulated host's own stop and play of a sample allocate (its
    // record of the voice): the restart must allocate nothing beyond it.
    tCounting = true;
    tAllocations = 0;
    host.player.Stop(merged);
    host.player.Play({merged, 0, 16, 0, 1});
    tCounting = false;
    const size_t hostsOwn = tAllocations;
    const uint32_t ticket = state.life->Ticket();
    tCounting = true;
    tAllocations = 0;
    const bool primed = tornello::RestartMerged(state, snapshot, merged, 1, 0, ticket);
    tCounting = false;
    state.mergeBusy = false;
    EXPECT_TRUE(primed);
    EXPECT_EQ(tAllocations, hostsOwn);
    // The fill that ran goes on from the new head: the restart waited for
    // none of it. Once it has made a cycle, the ring holds the stream's
    // first ring length again: the head the restart copied (half a
    // second), and the rest that the fill wrote ahead of the player, from
    // the sources as the conversion stored them.
    EXPECT_TRUE(Status().fillRunning);
    ASSERT_TRUE(lockstep.Advance(0, merged, [this] { return Status().fillRunning == 0; }));
    const tornello::PlaybackStatus restarted = Status();
    EXPECT_EQ(restarted.fillState, tornello::kFillPrimed);
    ASSERT_EQ(restarted.mergedDataSize, 200000);
    EXPECT_EQ(restarted.streamWritten, 200000);
    const uint8_t* introPcm = host.bank.Data(intro) + restarted.introDataOffset;
    const uint8_t* loopPcm = host.bank.Data(loop) + restarted.mergedDataOffset;
    const uint8_t* primedRing = ring();
    const size_t fromIntro = std::min<size_t>(introBytes, 200000);
    EXPECT_EQ(std::memcmp(primedRing, introPcm, fromIntro), 0);
    EXPECT_EQ(std::memcmp(primedRing + fromIntro, loopPcm, 200000 - fromIntro), 0);
}

INSTANTIATE_TEST_SUITE_P(IntroLengths, HostThreadAllocation,
                         ::testing::Values(60000u, 200000u, 500000u));

// No memory for a new run state: the host gets CreateRunObject's failure
// value and no exception, the object without a state does nothing, and the
// module goes on serving the objects after it.
TEST(CreateRunObjectWithoutMemory, AnswersItsFailureAndTheModuleKeepsWorking) {
    simhost::native::LinkedHost linked;
    simhost::SimHost& host = linked.host;
    simhost::Session& session = linked.session;
    session.StartApp();
    const auto introWav = NoiseWav(20000, 1);
    const auto loopWav = NoiseWav(40000, 2);
    const int32_t intro =
        host.bank.Add(u"intro", introWav.data(), static_cast<uint32_t>(introWav.size()));
    const int32_t loop =
        host.bank.Add(u"loop", loopWav.data(), static_cast<uint32_t>(loopWav.size()));
    const std::initializer_list<simhost::Parameter> play = {SampleParam(intro), SampleParam(loop),
                                                            NumberParam(1), NumberParam(0)};

    // How many blocks of the state's size one creation allocates: the
    // state is the last of them.
    tFailSize = sizeof(tornello::RunState);
    tFailFrom = SIZE_MAX;
    tSeen = 0;
    simhost::Session::RunObject* counted = session.CreateRunObject(u"counted", false);
    tFailFrom = tSeen;
    tSeen = 0;
    session.DestroyRunObject(counted, 0);
    simhost::Session::RunObject* starved = session.CreateRunObject(u"starved", false);
    tFailSize = 0;
    ASSERT_EQ(tFailures, 1u) << "the state's allocation was not the one that failed";
    EXPECT_EQ(starved->created, -1);
    EXPECT_EQ(starved->State(), nullptr);
    session.RunAction(starved, kPlayTornello, play);
    session.HandleRunObject(starved);
    EXPECT_EQ(session.Expression(starved, tornello::kGetGeneratingStatus), 0);
    EXPECT_EQ(host.bank.Count(), 2u);
    session.DestroyRunObject(starved, 0);

    simhost::Session::RunObject* next = session.CreateRunObject(u"next", false);
    EXPECT_EQ(next->created, 0);
    session.RunAction(next, kPlayTornello, play);
    ASSERT_TRUE(testsupport::WorkersDone(session, next));
    const int32_t merged = session.Status(next).mergedSample;
    ASSERT_GT(merged, 0);
    EXPECT_TRUE(host.player.IsPlaying(merged));
    session.DestroyRunObject(next, 0);
    session.EndApp();
}

}  // namespace
