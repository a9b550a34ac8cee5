// A RIFF writer on a fixed memory buffer that produces the bytes WINMM's
// mmio functions produce with the memory I/O procedure: a chunk header is
// written with size 0 (a RIFF chunk with its form type after it); ascending
// writes the real size back and steps over a zero pad byte when the size is
// odd. It allocates nothing and never writes outside the buffer. The native
// backend of RiffWriter is built on it; the win32 tests compare the two.
#pragma once

#include <cstdint>

namespace tornello {

class PortableRiffWriter {
public:
    // The FOURCC of up to four characters, padded with spaces, as
    // mmioStringToFOURCCW makes it without flags.
    static uint32_t FourCC(const char16_t* text);

    bool Open(uint8_t* buffer, uint32_t size);
    bool CreateRiffChunk(uint32_t formType);
    bool CreateChunk(uint32_t id);
    bool Write(const void* data, uint32_t size);
    bool Ascend();
    bool Close();
    bool IsOpen() const { return buffer_ != nullptr; }

private:
    static constexpr int kMaxDepth = 8;

    bool Descend(uint32_t id, const uint32_t* formType);
    bool Fits(uint32_t size) const { return size <= size_ - position_; }

    uint8_t* buffer_ = nullptr;
    uint32_t size_ = 0;
    uint32_t position_ = 0;
    // Offset of the first data byte of each open chunk, outermost first.
    uint32_t dataOffsets_[kMaxDepth] = {};
    int depth_ = 0;
};

}  // namespace tornello
