// RiffWriter of the win32 build: WINMM's multimedia file I/O with the memory
// I/O procedure ("MEM ") on the caller's buffer. The buffer is sized up
// front and never grows (no MMIO_ALLOCBUF): a memory file that has to grow
// is not reliable on every WINMM we run on.
#include <windows.h>
#include <mmsystem.h>

#include <new>

#include "platform/RiffWriter.h"

namespace tornello {

struct RiffWriter::Backend {
    static constexpr int kMaxDepth = 8;
    HMMIO file = nullptr;
    MMCKINFO chunks[kMaxDepth] = {};
    int depth = 0;
};

namespace {

// char16_t and WCHAR are both UTF-16 code units on Windows.
LPCWSTR Wide(const char16_t* text) { return reinterpret_cast<LPCWSTR>(text); }

}  // namespace

RiffWriter::~RiffWriter() {
    if (backend_ != nullptr) Close();
}

bool RiffWriter::Open(uint8_t* buffer, uint32_t size) {
    if (backend_ != nullptr || buffer == nullptr) return false;
    backend_ = new (std::nothrow) Backend;
    if (backend_ == nullptr) return false;
    MMIOINFO info = {};
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<HPSTR>(buffer);
    info.cchBuffer = static_cast<LONG>(size);
    backend_->file = mmioOpenW(nullptr, &info, MMIO_WRITE);
    if (backend_->file != nullptr) return true;
    delete backend_;
    backend_ = nullptr;
    return false;
}

bool RiffWriter::CreateRiffChunk(const char16_t* formType) {
    if (backend_ == nullptr || backend_->depth == Backend::kMaxDepth) return false;
    MMCKINFO& chunk = backend_->chunks[backend_->depth];
    chunk = {};
    chunk.fccType = mmioStringToFOURCCW(Wide(formType), 0);
    if (mmioCreateChunk(backend_->file, &chunk, MMIO_CREATERIFF) != MMSYSERR_NOERROR) {
        return false;
    }
    ++backend_->depth;
    return true;
}

bool RiffWriter::CreateChunk(const char16_t* id) {
    if (backend_ == nullptr || backend_->depth == Backend::kMaxDepth) return false;
    MMCKINFO& chunk = backend_->chunks[backend_->depth];
    chunk = {};
    chunk.ckid = mmioStringToFOURCCW(Wide(id), 0);
    if (mmioCreateChunk(backend_->file, &chunk, 0) != MMSYSERR_NOERROR) return false;
    ++backend_->depth;
    return true;
}

bool RiffWriter::Write(const void* data, uint32_t size) {
    if (backend_ == nullptr) return false;
    const LONG written = mmioWrite(backend_->file, static_cast<const char*>(data),
                                   static_cast<LONG>(size));
    return written == static_cast<LONG>(size);
}

bool RiffWriter::Ascend() {
    if (backend_ == nullptr || backend_->depth == 0) return false;
    MMCKINFO& chunk = backend_->chunks[--backend_->depth];
    return mmioAscend(backend_->file, &chunk, 0) == MMSYSERR_NOERROR;
}

bool RiffWriter::Close() {
    if (backend_ == nullptr) return false;
    const bool closed = mmioClose(backend_->file, 0) == MMSYSERR_NOERROR;
    delete backend_;
    backend_ = nullptr;
    return closed;
}

}  // namespace tornello
