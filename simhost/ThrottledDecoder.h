// A decoder that delivers another decoder's PCM a little at a time, as a
// decoder does on a core that others starve: once `fastBytes` have been
// read at full speed, every read gives at most `bytesPerRead` bytes and
// first sleeps for `delay`. The bytes are the inner decoder's, in the same
// order, so only the pace differs. The inner decoder is released with this
// one.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

#include "simhost/WrappedDecoder.h"

namespace simhost {

class ThrottledDecoder final : public WrappedDecoder {
public:
    ThrottledDecoder(SimDecoder* inner, uint32_t bytesPerRead,
                     std::chrono::microseconds delay = std::chrono::microseconds(0),
                     uint64_t fastBytes = 0)
        : WrappedDecoder(inner),
          bytesPerRead_(bytesPerRead == 0 ? 1 : bytesPerRead),
          delay_(delay),
          fastBytes_(fastBytes) {}

private:
    ~ThrottledDecoder() override = default;
    uint32_t BeforeRead(uint32_t size) override {
        const uint64_t delivered = Delivered();
        if (delivered < fastBytes_) {
            const uint64_t fast = fastBytes_ - delivered;
            return size < fast ? size : static_cast<uint32_t>(fast);
        }
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        return size < bytesPerRead_ ? size : bytesPerRead_;
    }

    uint32_t bytesPerRead_;
    std::chrono::microseconds delay_;
    uint64_t fastBytes_;
};

}  // namespace simhost
