// Base of a decoder that delivers another decoder's PCM unchanged, with a
// say before each read: how much of it to ask for (a decoder that is slow
// or starved delivers less), or a moment to hold the read. It forwards the
// host's decoder interface to the inner decoder, mirrors its formats,
// counts the bytes delivered, and releases the inner decoder with itself.
#pragma once

#include <cstdint>

#include "simhost/SimDecoder.h"

namespace simhost {

class WrappedDecoder : public SimDecoder {
public:
    void Release() final {
        inner_->Release();
        delete this;
    }
    int32_t Open(tornello::HostMemStream* stream) final {
        const int32_t result = inner_->Open(stream);
        Mirror();
        Opened();
        return result;
    }
    void Close() final { inner_->Close(); }
    uint32_t GetDataSize() final { return inner_->GetDataSize(); }
    void SetPosition(uint32_t position) final { inner_->SetPosition(position); }
    int32_t Read(void* buffer, uint32_t size, uint32_t* bytesRead) final {
        return Counted(inner_->Read(buffer, BeforeRead(size), bytesRead), bytesRead);
    }
    void SetOutputFormat(const tornello::HostFormatRecord* format) final {
        inner_->SetOutputFormat(format);
        Mirror();
    }
    int32_t ReadConverted(void* buffer, uint32_t size, uint32_t* bytesRead) final {
        return Counted(inner_->ReadConverted(buffer, BeforeRead(size), bytesRead), bytesRead);
    }

protected:
    explicit WrappedDecoder(SimDecoder* inner) : inner_(inner) {}
    virtual ~WrappedDecoder() = default;

    // Before each read, on the reading thread: the bytes to ask the inner
    // decoder for, at most `size`.
    virtual uint32_t BeforeRead(uint32_t size) = 0;
    // After the inner decoder has been opened.
    virtual void Opened() {}

    SimDecoder& Inner() { return *inner_; }
    // Bytes delivered so far, over both kinds of read.
    uint64_t Delivered() const { return delivered_; }

private:
    int32_t Counted(int32_t result, const uint32_t* bytesRead) {
        if (bytesRead != nullptr) delivered_ += *bytesRead;
        return result;
    }
    void Mirror() {
        outputFormat = inner_->outputFormat;
        streamFormat = inner_->streamFormat;
    }

    SimDecoder* inner_;
    uint64_t delivered_ = 0;
};

}  // namespace simhost
