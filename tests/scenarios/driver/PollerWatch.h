// Who polls a sample when no run object is ticked: the module thread that
// asked last whether the sample plays, and whether that thread has ended.
// Between frames (a parked object, an object destroyed with the option
// that keeps its music playing) no run object can say whether a fill still
// runs, so a scenario advances the clock in lockstep with that thread for
// as long as it lives, and plainly once it has ended. A thread that has
// not polled yet is not seen: where the music cannot be whole without a
// fill, the scenario waits for a poll whoever makes it.
//
// The watch sees every question asked from the moment it is made, so it is
// made before the module starts the threads it watches. Questions that the
// scenario's own thread asks are not counted.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "simhost/Player.h"
#include "tests/scenarios/driver/ThreadWatch.h"

namespace scenarios {

class PollerWatch {
public:
    explicit PollerWatch(simhost::Player& player) : player_(player) {
        player_.Polls().SetObserver([this](int32_t handle) { Noted(handle); });
    }
    ~PollerWatch() { player_.Polls().SetObserver({}); }
    PollerWatch(const PollerWatch&) = delete;
    PollerWatch& operator=(const PollerWatch&) = delete;

    // No module thread has asked about `handle`, or the last one that did
    // has ended.
    bool PollerGone(int32_t handle) {
        std::function<bool()> ended;
        {
            std::lock_guard lock(mutex_);
            auto found = pollers_.find(handle);
            if (found == pollers_.end()) return true;
            ended = found->second.ended;
        }
        return ended();
    }

private:
    struct Poller {
        std::thread::id thread;
        std::function<bool()> ended;
    };

    // On the asking thread.
    void Noted(int32_t handle) {
        const std::thread::id asking = std::this_thread::get_id();
        if (asking == scenarioThread_) return;
        std::lock_guard lock(mutex_);
        Poller& poller = pollers_[handle];
        // Two live threads never share an id, but a new thread may take
        // the id of one that has ended.
        if (poller.ended && poller.thread == asking && !poller.ended()) return;
        poller.thread = asking;
        poller.ended = WatchThisThread();
    }

    simhost::Player& player_;
    const std::thread::id scenarioThread_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::map<int32_t, Poller> pollers_;
};

}  // namespace scenarios
