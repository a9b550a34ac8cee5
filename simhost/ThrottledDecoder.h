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

#include "simhost/SimDecoder.h"

namespace simhost {

class ThrottledDecoder final : public SimDecoder {
public:
    ThrottledDecoder(SimDecoder* inner, uint32_t bytesPerRead,
                     std::chrono::microseconds delay = std::chrono::microseconds(0),
                     uint64_t fastBytes = 0)
        : inner_(inner),
          bytesPerRead_(bytesPerRead == 0 ? 1 : bytesPerRead),
          delay_(delay),
          fastBytes_(fastBytes) {}

    void Release() override {
        inner_->Release();
        delete this;
    }
    int32_t Open(tornello::HostMemStream* stream) override {
        const int32_t result = inner_->Open(stream);
        Mirror();
        return result;
    }
    void Close() override { inner_->Close(); }
    uint32_t GetDataSize() override { return inner_->GetDataSize(); }
    void SetPosition(uint32_t position) override { inner_->SetPosition(position); }
    int32_t Read(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        return Counted(inner_->Read(buffer, Capped(size), bytesRead), bytesRead);
    }
    void SetOutputFormat(const tornello::HostFormatRecord* format) override {
        inner_->SetOutputFormat(format);
        Mirror();
    }
    int32_t ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) override {
        return Counted(inner_->ReadConverted(buffer, Capped(size), bytesRead), bytesRead);
    }

private:
    ~ThrottledDecoder() = default;
    uint32_t Capped(uint32_t size) const {
        if (delivered_ < fastBytes_) {
            const uint64_t fast = fastBytes_ - delivered_;
            return size < fast ? size : static_cast<uint32_t>(fast);
        }
        if (delay_.count() > 0) std::this_thread::sleep_for(delay_);
        return size < bytesPerRead_ ? size : bytesPerRead_;
    }
    int32_t Counted(int32_t result, const uint32_t* bytesRead) {
        if (bytesRead != nullptr) delivered_ += *bytesRead;
        return result;
    }
    void Mirror() {
        outputFormat = inner_->outputFormat;
        streamFormat = inner_->streamFormat;
    }

    SimDecoder* inner_;
    uint32_t bytesPerRead_;
    std::chrono::microseconds delay_;
    uint64_t fastBytes_;
    uint64_t delivered_ = 0;
};

}  // namespace simhost
