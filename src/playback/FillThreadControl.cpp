#include "playback/FillThreadControl.h"

#include <chrono>
#include <functional>
#include <thread>

#include "playback/FillThread.h"

namespace tornello {
namespace {

// Joins the fill thread object if it holds a thread; one whose thread has
// cleared fillThread is about to return, so this does not wait long.
void JoinFillThreadObject(RunState& state) {
    if (state.fillThreadObject && state.fillThreadObject->joinable()) {
        state.fillThreadObject->join();
    }
}

// Takes back a published handle when no thread runs behind it, or a merge
// would wait for it forever.
void WithdrawFillThread(RunState& state) {
    state.fillThread = nullptr;
    state.fillThreadObject.reset();
}

}  // namespace

void StartFillThread(RunData* runData) {
    RunState& state = *runData->state;
    if (state.fillThread != nullptr) return;
    // The previous thread cleared fillThread as its last access; reap it.
    JoinFillThreadObject(state);
    // Publish the handle before the thread can clear it.
    state.fillThreadObject = std::make_unique<std::thread>();
    state.fillThread = state.fillThreadObject.get();
    // A merge on a worker may have claimed mergeBusy since the caller
    // looked. The worker claims it (an exchange) and then reads fillThread;
    // this thread has published fillThread and now tests mergeBusy with a
    // read-modify-write that leaves it as it is. Both steps change the one
    // flag, so one comes first: either this test sees the claim and no
    // thread starts, or the worker's claim follows this step and then sees
    // the published handle, and waits for the thread to end.
    bool idle = false;
    if (!state.mergeBusy.compare_exchange_strong(idle, false)) {
        WithdrawFillThread(state);
        return;
    }
    try {
        *state.fillThreadObject = std::thread(FillThread, runData);
    } catch (...) {
        WithdrawFillThread(state);
        return;
    }
    state.fillThreadId =
        static_cast<uint32_t>(std::hash<std::thread::id>{}(state.fillThreadObject->get_id()));
}

void StopFillThread(RunState& state) {
    const bool running = state.fillThread != nullptr;
    if (running) state.stopRequested = true;
    JoinFillThreadObject(state);
    if (running) state.stopRequested = false;
    state.fillThreadObject.reset();
}

void StopFillThreadFromWorker(RunState& state) {
    // The caller's claim of mergeBusy came first; see StartFillThread.
    if (state.fillThread == nullptr) return;
    state.stopRequested = true;
    while (state.fillThread != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.stopRequested = false;
}

void EndFillThread(RunState& state, MergeThread thread) {
    if (thread == MergeThread::kHost) {
        StopFillThread(state);
    } else {
        StopFillThreadFromWorker(state);
    }
}

void WaitForWorkers(RunState& state) {
    // Polled rather than woken: a worker's last access to the record is the
    // decrement itself, so nothing of it (not even a wake-up call on the
    // counter) runs after the record may have been freed.
    while (state.activeWorkers.load() != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace tornello
