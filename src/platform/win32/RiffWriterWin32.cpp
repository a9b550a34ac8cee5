// RiffWriter of the win32 build: WINMM's multimedia file I/O with the memory
// I/O procedure ("MEM ") on the caller's buffer. The buffer is sized up
// front and never grows (no MMIO_ALLOCBUF): a memory file that has to grow
// is not reliable on every WINMM we run on (wine's reports a write past the
// end as done and leaves the buffer without it), so every write is checked
// against the room left before WINMM is asked.
#include <windows.h>
#include <mmsystem.h>

#include <new>

#include "platform/RiffWriter.h"

namespace tornello {

struct RiffWriter::Backend {
    static constexpr int kMaxDepth = 8;
    HMMIO file = nullptr;
    uint32_t size = 0;
    // Where the next byte goes; kept here, since the writer only moves
    // forward and ascends (mmioSeek is not asked: under wine it does not
    // answer reliably once the buffer is full).
    uint32_t position = 0;
    MMCKINFO chunks[kMaxDepth] = {};
    int depth = 0;

    bool Fits(uint32_t count) const { return count <= size - position; }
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
    backend_->size = size;
    backend_->file = mmioOpenW(nullptr, &info, MMIO_WRITE);
    if (backend_->file != nullptr) return true;
    delete backend_;
    backend_ = nullptr;
    return false;
}

bool RiffWriter::CreateRiffChunk(const char16_t* formType) {
    if (backend_ == nullptr || backend_->depth == Backend::kMaxDepth || !backend_->Fits(12)) {
        return false;
    }
    MMCKINFO& chunk = backend_->chunks[backend_->depth];
    chunk = {};
    chunk.fccType = mmioStringToFOURCCW(Wide(formType), 0);
    if (mmioCreateChunk(backend_->file, &chunk, MMIO_CREATERIFF) != MMSYSERR_NOERROR) {
        return false;
    }
    ++backend_->depth;
    backend_->position += 12;
    return true;
}

bool RiffWriter::CreateChunk(const char16_t* id) {
    if (backend_ == nullptr || backend_->depth == Backend::kMaxDepth || !backend_->Fits(8)) {
        return false;
    }
    MMCKINFO& chunk = backend_->chunks[backend_->depth];
    chunk = {};
    chunk.ckid = mmioStringToFOURCCW(Wide(id), 0);
    if (mmioCreateChunk(backend_->file, &chunk, 0) != MMSYSERR_NOERROR) return false;
    ++backend_->depth;
    backend_->position += 8;
    return true;
}

bool RiffWriter::Write(const void* data, uint32_t size) {
    if (backend_ == nullptr || !backend_->Fits(size)) return false;
    const LONG written = mmioWrite(backend_->file, static_cast<const char*>(data),
                                   static_cast<LONG>(size));
    if (written != static_cast<LONG>(size)) return false;
    backend_->position += size;
    return true;
}

bool RiffWriter::Ascend() {
    if (backend_ == nullptr || backend_->depth == 0) return false;
    MMCKINFO& chunk = backend_->chunks[backend_->depth - 1];
    // An odd chunk gets a pad byte: it must fit too.
    const bool odd = (backend_->position - chunk.dwDataOffset) % 2 != 0;
    if (odd && !backend_->Fits(1)) return false;
    --backend_->depth;
    if (mmioAscend(backend_->file, &chunk, 0) != MMSYSERR_NOERROR) return false;
    if (odd) ++backend_->position;
    return true;
}

bool RiffWriter::Close() {
    if (backend_ == nullptr) return false;
    const bool closed = mmioClose(backend_->file, 0) == MMSYSERR_NOERROR;
    delete backend_;
    backend_ = nullptr;
    return closed;
}

}  // namespace tornello
