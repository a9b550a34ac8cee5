// RiffWriter of the native build: the portable writer, which produces the
// bytes that WINMM's memory I/O produces.
#include <new>

#include "platform/RiffWriter.h"
#include "platform/native/PortableRiffWriter.h"

namespace tornello {

// Exists only between a successful Open and Close, so backend_ being non-null means a buffer is
// open.
struct RiffWriter::Backend {
    PortableRiffWriter writer;
};

RiffWriter::~RiffWriter() {
    if (backend_ != nullptr) Close();
}

bool RiffWriter::Open(uint8_t* buffer, uint32_t size) {
    if (backend_ != nullptr) return false;
    // nothrow: a failed allocation makes Open return false instead of throwing.
    backend_ = new (std::nothrow) Backend;
    if (backend_ == nullptr) return false;
    if (backend_->writer.Open(buffer, size)) return true;
    // The portable Open refused (null buffer), so the backend is freed and a later Open can try
    // again.
    delete backend_;
    backend_ = nullptr;
    return false;
}

bool RiffWriter::CreateRiffChunk(const char16_t* formType) {
    return backend_ != nullptr &&
           backend_->writer.CreateRiffChunk(PortableRiffWriter::FourCC(formType));
}

bool RiffWriter::CreateChunk(const char16_t* id) {
    return backend_ != nullptr && backend_->writer.CreateChunk(PortableRiffWriter::FourCC(id));
}

bool RiffWriter::Write(const void* data, uint32_t size) {
    return backend_ != nullptr && backend_->writer.Write(data, size);
}

bool RiffWriter::Ascend() { return backend_ != nullptr && backend_->writer.Ascend(); }

bool RiffWriter::Close() {
    if (backend_ == nullptr) return false;
    // The backend is freed even when the portable Close fails; only the result is passed on.
    const bool closed = backend_->writer.Close();
    delete backend_;
    backend_ = nullptr;
    return closed;
}

}  // namespace tornello
