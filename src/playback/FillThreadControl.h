// The life of a run object's fill thread as a small state machine: idle,
// running, stopping. One control object per RunState, guarded by its own
// mutex, so that starting, stopping and the thread's own end never race.
//
// - Start (host): starts the thread unless one runs, or unless `allowed`
//   (looked at under the control's lock) says no. A merge that claims
//   mergeBusy and then calls Stop therefore either keeps a start out or
//   sees the thread it must wait for.
// - Stop (any thread): asks a running thread to end, wakes it from its
//   sleep and waits until its body has returned. Safe to call when none
//   runs. Every field the thread wrote stays as it left it. The ended
//   thread is joined by the next Start or by the destructor.
// - The thread itself: SleepUnlessStopped between cycles, StopRequested at
//   the start of a cycle.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/ModuleThread.h"

namespace tornello {

class FillThreadControl {
public:
    FillThreadControl() = default;
    ~FillThreadControl();
    FillThreadControl(const FillThreadControl&) = delete;
    FillThreadControl& operator=(const FillThreadControl&) = delete;

    bool Start(const std::function<bool()>& allowed, std::function<void()> body);
    void Stop();

    // A fill thread has been started and its body has not returned yet.
    // Lock-free reads, so that observers (tests through the real DLL's
    // memory among them) need no call into the module.
    bool Running() const { return phase_.load() != Phase::kIdle; }
    // For the fill thread.
    bool StopRequested() const { return phase_.load() == Phase::kStopping; }
    // Sleeps for `period`, or less when a stop is asked; true when it is.
    bool SleepUnlessStopped(std::chrono::milliseconds period);

private:
    enum class Phase { kIdle, kRunning, kStopping };
    void Finished();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<Phase> phase_{Phase::kIdle};  // written under mutex_
    std::unique_ptr<ModuleThread> thread_;  // joined by the next Start and the destructor
};

}  // namespace tornello
