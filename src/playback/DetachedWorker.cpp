#include "playback/DetachedWorker.h"

#include <atomic>
#include <thread>
#include <utility>

namespace tornello {

bool StartDetachedWorker(RunState& state, std::function<void()> body) {
    std::atomic<int32_t>& workers = state.activeWorkers;
    ++workers;
    try {
        std::thread([&workers, body = std::move(body)] {
            try {
                body();
            } catch (...) {
                // Nothing leaves a worker as an exception; what the body had
                // claimed it releases itself on the way out.
            }
            --workers;  // the last access to the record
        }).detach();
        return true;
    } catch (...) {
        --workers;
        return false;
    }
}

}  // namespace tornello
