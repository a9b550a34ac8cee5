#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "playback/Workers.h"

namespace tornello {
namespace {

// A flag that one thread raises and another waits for, up to a limit.
class Signal {
public:
    void Raise() {
        {
            const std::lock_guard lock(mutex_);
            raised_ = true;
        }
        changed_.notify_all();
    }
    bool WaitFor(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// A worker that, cancelled, starts another worker on its way out (as a
// play worker starts its playback's fill). The end of the run must not
// start it: the cancel has been handed out already, so the end would wait
// for the new worker until it ended by itself.
TEST(Workers, NoWorkerStartsWhileTheRunEnds) {
    Signal firstCancelled;
    Signal firstRunning;
    std::atomic<bool> secondStarted{false};
    std::atomic<bool> secondRan{false};
    ASSERT_TRUE(StartModuleWorker(
        [&] {
            firstRunning.Raise();
            firstCancelled.WaitFor(std::chrono::seconds(30));
            // Given a thread, the second worker ends only after its limit,
            // so that a fault shows as a figure instead of a hang.
            secondStarted = StartModuleWorker(
                [&] {
                    secondRan = true;
                    std::this_thread::sleep_for(std::chrono::seconds(2));
                },
                [] {});
        },
        [&] { firstCancelled.Raise(); }));
    ASSERT_TRUE(firstRunning.WaitFor(std::chrono::seconds(30)));
    CancelAndJoinWorkers();
    EXPECT_FALSE(secondStarted) << "a worker started while the run ended";
    CancelAndJoinWorkers();  // reaps a second worker, should one have started
    EXPECT_FALSE(secondRan);

    // The next run starts workers again.
    Signal ran;
    ASSERT_TRUE(StartModuleWorker([&] { ran.Raise(); }, [] {}));
    EXPECT_TRUE(ran.WaitFor(std::chrono::seconds(30)));
    CancelAndJoinWorkers();
}

}  // namespace
}  // namespace tornello
