#include "playback/FillThreadControl.h"

#include <functional>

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

void WaitForWorkers(RunState& state) {
    for (int32_t count = state.activeWorkers.load(); count != 0;
         count = state.activeWorkers.load()) {
        state.activeWorkers.wait(count);
    }
}

}  // namespace tornello
