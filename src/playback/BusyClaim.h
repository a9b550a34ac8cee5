// Holds one of the busy flags of a RunState (mergeBusy, oggBusy) for a
// scope: tested and set in one atomic step, cleared when the scope ends,
// on every way out.
#pragma once

#include <atomic>

namespace tornello {

class BusyClaim {
public:
    explicit BusyClaim(std::atomic<bool>& flag) : flag_(flag), held_(!flag.exchange(true)) {}
    ~BusyClaim() {
        if (held_) flag_.store(false);
    }
    BusyClaim(const BusyClaim&) = delete;
    BusyClaim& operator=(const BusyClaim&) = delete;

    // False when the flag was already set: someone else holds it.
    bool Held() const { return held_; }

private:
    std::atomic<bool>& flag_;
    const bool held_;
};

}  // namespace tornello
