// A failed allocation on the host's thread while an action or a tick starts
// a module thread leaves the object as it was: the next destroy and the
// end of the application run return, and a later tick or action starts
// the thread. Each allocation that the call makes on the host's thread is
// made to fail in turn (the N-th of the call, counted through this
// program's own global operator new), so the test follows the module
// wherever its thread start allocates. A program of its own, so that the
// replaced operators touch no other test.
//
// A call that never returns is the fault looked for; it may hold locks that
// the process's exit would wait for, so a hang is reported and the program
// ends at once (std::_Exit) instead of stalling.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "ScenarioFixtures.h"
#include "extension/ActionCodes.h"
#include "tests/support/WaitUntil.h"
#include "simhost/Session.h"
#include "simhost/native/linked/LinkedHost.h"
#include "tests/support/SyntheticWav.h"

namespace {

// While armed, allocations on this thread are counted, and the one whose
// count is tFailAt fails.
thread_local bool tArmed = false;
thread_local size_t tCount = 0;
thread_local size_t tFailAt = 0;
thread_local bool tFailed = false;

// Not inlined, so that the compiler does not hold the malloc and free
// inside them against the new and delete expressions of their callers.
[[gnu::noinline]] void* TryAllocate(size_t size) noexcept {
    if (tArmed && ++tCount == tFailAt) {
        tFailed = true;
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
using simhost::Session;

using tornello::kOggLoopTag;
using tornello::kPlayTornello;
constexpr int32_t kChannel = 1;
constexpr auto kPatience = std::chrono::seconds(10);  // safety nets, not timings
constexpr auto kHostLimit = std::chrono::seconds(30);

// Runs `call` with the `failAt`-th allocation of this thread failing (none
// when 0). Returns how many allocations it made, and whether the one asked
// for failed. A failure in the simulated host's own bookkeeping before the
// module is called comes back as bad_alloc; the host's queue of action
// parameters is then emptied, as the module never took them.
struct Armed {
    size_t allocations = 0;
    bool failed = false;
};
Armed RunWithFailure(simhost::SimHost& host, size_t failAt, const std::function<void()>& call) {
    tCount = 0;
    tFailAt = failAt;
    tFailed = false;
    tArmed = true;
    try {
        call();
    } catch (const std::bad_alloc&) {
        tArmed = false;
        while (host.PendingParameters() > 0) host.NextParameter();
    }
    tArmed = false;
    return {tCount, tFailed};
}


// Runs `body` on a thread of its own that plays the host's thread: the
// world is made, driven and destroyed there. `step` names the call the
// body is in. When the body does not end within the limit, the call it is
// stuck in is reported and the program ends.
void AsTheHost(const std::string& what, const std::function<void(std::atomic<const char*>&)>& body) {
    struct Shared {
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::atomic<const char*> step{"setting up"};
    };
    auto shared = std::make_shared<Shared>();
    std::thread host([shared, body] {
        body(shared->step);
        std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    });
    std::unique_lock lock(shared->mutex);
    if (shared->ended.wait_for(lock, kHostLimit, [&] { return shared->done; })) {
        lock.unlock();
        host.join();
        return;
    }
    std::fprintf(stderr, "%s: %s did not return within %lld s\n", what.c_str(),
                 shared->step.load(), static_cast<long long>(kHostLimit.count()));
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(1);
}

// A world with a running application, one object and a WAV pair.
struct World : simhost::native::LinkedHost {
    Session::RunObject* object = nullptr;
    int32_t intro = 0, loop = 0;

    World() {
        session.StartApp();
        object = session.CreateRunObject(u"music", false);
        // Short enough to be decoded whole before it plays, so that the
        // host's tick starts the fill.
        const auto introWav = testsupport::NoiseWav(22050, 1);
        const auto loopWav = testsupport::NoiseWav(11026, 2);
        intro = host.bank.Add(u"intro", introWav.data(), static_cast<uint32_t>(introWav.size()));
        loop = host.bank.Add(u"loop", loopWav.data(), static_cast<uint32_t>(loopWav.size()));
    }
    void Play() {
        session.RunAction(object, kPlayTornello, {SampleParam(intro), SampleParam(loop),
                                                  NumberParam(kChannel), NumberParam(0)});
    }
    bool WorkersDone() { return session.Status(object).activeWorkers == 0; }
};

// Allocations that `call` makes on the host's thread, all succeeding. The
// call is made once before it is counted: what the module makes once for
// the whole process (its list of workers, its record of the bank) is made
// on its first use and is not part of any later call.
size_t AllocationsOf(const std::function<void(World&)>& prepare,
                     const std::function<void(World&)>& call) {
    size_t count = 0;
    for (int run = 0; run < 2; ++run) {
        AsTheHost("counting", [&](std::atomic<const char*>&) {
            World world;
            prepare(world);
            count = RunWithFailure(world.host, 0, [&] { call(world); }).allocations;
            world.session.EndApp();
        });
    }
    return count;
}

// The fill thread's start (the first tick after the merged sample plays)
// fails at each of its allocations in turn. A later tick starts the fill
// (it polls its sample), and the destroy and the end of the run return.
TEST(ThreadStartAllocation, AFailedFillStartLeavesNothingRunning) {
    auto prepare = [](World& world) {
        world.Play();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return world.WorkersDone(); }, kPatience));
        ASSERT_GT(world.session.Status(world.object).mergedSample, 0);
    };
    auto tick = [](World& world) { world.session.HandleRunObject(world.object); };
    const size_t allocations = AllocationsOf(prepare, tick);
    ASSERT_GT(allocations, 0u) << "the tick that starts the fill allocates nothing";
    for (size_t k = 1; k <= allocations; ++k) {
        const std::string what = "allocation " + std::to_string(k) + " of " +
                                 std::to_string(allocations) + " of the fill's start";
        SCOPED_TRACE(what);
        AsTheHost(what, [&](std::atomic<const char*>& step) {
            auto world = std::make_unique<World>();
            prepare(*world);
            const int32_t merged = world->session.Status(world->object).mergedSample;
            step = "HandleRunObject with a failing allocation";
            EXPECT_TRUE(RunWithFailure(world->host, k, [&] { tick(*world); }).failed);

            step = "a later HandleRunObject";
            const uint64_t polls = world->host.player.Polls().Count(merged);
            tick(*world);
            EXPECT_TRUE(world->host.player.Polls().WaitFor(
                merged, polls + 2, [] { return false; }, std::chrono::steady_clock::now() + kPatience))
                << "a later tick did not start the fill";
            step = "DestroyRunObject";
            world->session.DestroyRunObject(world->object, 0);
            step = "EndApp";
            world->session.EndApp();
            step = "destroying the world";
            world.reset();
        });
    }
}

// PlayTornello of a new pair and oggLoopTag of a tagged Ogg start a worker;
// each allocation on the way fails in turn. A later PlayTornello plays, and
// the end of the application run returns.
TEST(ThreadStartAllocation, AFailedWorkerStartLeavesNoWorkerBehind) {
    const auto taggedBytes = embedded::File("tone-tagged-44100.ogg");
    ASSERT_FALSE(taggedBytes.empty());
    const std::vector<uint8_t> tagged(taggedBytes.begin(), taggedBytes.end());
    int32_t source = 0;  // the tagged sample, in the world being run
    const struct {
        const char* name;
        std::function<void(World&)> prepare, call;
    } starts[] = {
        {"PlayTornello", [](World&) {}, [](World& world) { world.Play(); }},
        {"oggLoopTag",
         [&](World& world) {
             source = world.host.bank.Add(u"tagged", tagged.data(),
                                          static_cast<uint32_t>(tagged.size()));
         },
         [&](World& world) {
             world.session.RunAction(world.object, kOggLoopTag,
                                     {SampleParam(source), NumberParam(kChannel + 1),
                                      NumberParam(0)});
         }},
    };
    for (const auto& start : starts) {
        const size_t allocations = AllocationsOf(start.prepare, start.call);
        ASSERT_GT(allocations, 0u) << start.name << " allocates nothing";
        for (size_t k = 1; k <= allocations; ++k) {
            const std::string what = "allocation " + std::to_string(k) + " of " +
                                     std::to_string(allocations) + " of " + start.name;
            SCOPED_TRACE(what);
            AsTheHost(what, [&](std::atomic<const char*>& step) {
                auto world = std::make_unique<World>();
                start.prepare(*world);
                step = "the action with a failing allocation";
                EXPECT_TRUE(RunWithFailure(world->host, k, [&] { start.call(*world); }).failed) << what;

                step = "a later PlayTornello";
                const size_t plays = world->host.player.PlayCalls().size();
                world->Play();
                EXPECT_TRUE(testsupport::WaitUntil([&] {
                    return world->host.player.PlayCalls().size() > plays;
                }, kPatience)) << "a later PlayTornello did not play";
                step = "DestroyRunObject";
                world->session.DestroyRunObject(world->object, 0);
                step = "EndApp";
                world->session.EndApp();
                step = "destroying the world";
                world.reset();
            });
        }
    }
}

}  // namespace
