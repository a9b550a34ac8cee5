// Writing a RIFF file into a memory buffer of fixed size, as the Windows
// multimedia file I/O does it: chunks are created with a zero size, written,
// and ascended, which fixes the size and adds a zero pad byte after a chunk
// of odd size. The win32 backend calls WINMM's mmio functions with the
// memory I/O procedure; the native backend writes the same bytes itself.
// The buffer never grows: a write that does not fit fails.
//
// Every operation returns false when it fails; the buffer's contents are
// then not a complete file. One writer is used by one thread at a time.
#pragma once

#include <cstdint>

namespace tornello {

class RiffWriter {
public:
    RiffWriter() = default;
    ~RiffWriter();  // closes the writer if it is still open
    RiffWriter(const RiffWriter&) = delete;
    RiffWriter& operator=(const RiffWriter&) = delete;

    // Starts writing at the start of `buffer`, which holds `size` bytes.
    bool Open(uint8_t* buffer, uint32_t size);
    // Creates the "RIFF" chunk with its form type (four characters, e.g.
    // u"WAVE") and descends into it.
    bool CreateRiffChunk(const char16_t* formType);
    // Creates a chunk with its id (four characters, e.g. u"data") inside the
    // current one and descends into it.
    bool CreateChunk(const char16_t* id);
    bool Write(const void* data, uint32_t size);
    // Leaves the innermost chunk created and not yet ascended: its size is
    // fixed to the bytes written into it, and an odd size gets a pad byte.
    bool Ascend();
    // Ends the writing; the buffer then holds the file.
    bool Close();

private:
    struct Backend;
    Backend* backend_ = nullptr;
};

}  // namespace tornello
