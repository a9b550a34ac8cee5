#include "playback/FillThreadControl.h"

#include <atomic>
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
    // looked. The worker sets mergeBusy and then reads fillThread; this
    // thread published fillThread and now reads mergeBusy. With a full
    // fence on each side at least one of the two sees the other: either
    // the worker waits for this thread to end, or no thread starts.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (state.mergeBusy.load()) {
        state.fillThread = nullptr;
        state.fillThreadObject.reset();
        return;
    }
    *state.fillThreadObject = std::thread(FillThread, runData);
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
    // Pairs with the fence in StartFillThread; the caller has just set
    // mergeBusy.
    std::atomic_thread_fence(std::memory_order_seq_cst);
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
