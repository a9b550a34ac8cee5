#include "playback/FillThreadControl.h"

#include <chrono>
#include <thread>
#include <utility>

namespace tornello {

bool FillThreadControl::Start(const std::function<bool()>& allowed, std::function<void()> body) {
    // Everything that allocates is made before the phase changes, so a
    // failed allocation leaves the control idle and the next Stop returns.
    std::function<void()> run = [this, body = std::move(body)] {
        try {
            body();
        } catch (...) {
        }
        Finished();
    };
    std::unique_ptr<ModuleThread> previous;
    {
        std::lock_guard lock(mutex_);
        if (phase_ != Phase::kIdle || !allowed()) return false;
        previous = std::move(thread_);
        phase_ = Phase::kRunning;
    }
    // The previous thread has returned from its body; this only reaps it.
    previous.reset();
    std::unique_ptr<ModuleThread> thread;
    try {
        thread = ModuleThread::Start(std::move(run));
    } catch (...) {
        thread = nullptr;
    }
    std::lock_guard lock(mutex_);
    if (!thread) {
        phase_ = Phase::kIdle;
        changed_.notify_all();
        return false;
    }
    thread_ = std::move(thread);
    return true;
}

void FillThreadControl::Finished() {
    std::lock_guard lock(mutex_);
    phase_ = Phase::kIdle;
    changed_.notify_all();
}

void FillThreadControl::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (phase_ == Phase::kIdle) return;
        if (phase_ == Phase::kRunning) phase_ = Phase::kStopping;
        changed_.notify_all();
    }
    // The body returns within one step of its loop, a fraction of a
    // millisecond: a restart on the host's thread looks for that for a
    // moment before it sleeps, so that it does not also pay for being
    // woken again.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    while (phase_.load() != Phase::kIdle && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return phase_ == Phase::kIdle; });
    // The body has returned and touches nothing of the state any more; the
    // thread itself is reaped by the next Start or by the destructor, so
    // that a restart does not wait for the system to end a thread.
}

FillThreadControl::~FillThreadControl() {
    Stop();
    std::unique_ptr<ModuleThread> thread;
    {
        std::lock_guard lock(mutex_);
        thread = std::move(thread_);
    }
    if (thread) thread->Join();
}

bool FillThreadControl::SleepUnlessStopped(std::chrono::milliseconds period) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, period, [this] { return phase_ == Phase::kStopping; });
}

}  // namespace tornello
