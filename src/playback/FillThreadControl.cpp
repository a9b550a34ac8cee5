#include "playback/FillThreadControl.h"

#include <chrono>
#include <functional>
#include <thread>

#include "playback/FillThread.h"

namespace tornello {

void StartFillThread(RunData* runData) {
    RunState& state = *runData->state;
    if (state.fillThread != nullptr) return;
    // The previous thread cleared fillThread as its last access; reap it.
    if (state.fillThreadObject && state.fillThreadObject->joinable()) {
        state.fillThreadObject->join();
    }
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
        state.fillThread = nullptr;
        state.fillThreadObject.reset();
        return;
    }
    try {
        *state.fillThreadObject = std::thread(FillThread, runData);
    } catch (...) {
        // No thread: withdraw the handle, or a merge would wait for it forever.
        state.fillThread = nullptr;
        state.fillThreadObject.reset();
        return;
    }
    state.fillThreadId =
        static_cast<uint32_t>(std::hash<std::thread::id>{}(state.fillThreadObject->get_id()));
}

void StopFillThread(RunState& state) {
    if (state.fillThread != nullptr) {
        state.stopRequested = true;
        if (state.fillThreadObject && state.fillThreadObject->joinable()) {
            state.fillThreadObject->join();
        }
        state.stopRequested = false;
    }
    if (state.fillThreadObject && state.fillThreadObject->joinable()) {
        state.fillThreadObject->join();
    }
    state.fillThreadObject.reset();
}

void StopFillThreadFromWorker(RunState& state) {
    // The caller's claim of mergeBusy came first; see StartFillThread.
    if (state.fillThread == nullptr) return;
    state.stopRequested = true;
    while (state.fillThread != nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    state.stopRequested = false;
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
