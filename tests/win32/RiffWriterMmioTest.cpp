// The portable RIFF writer of the native build against WINMM's mmio
// functions on a memory buffer (the win32 RiffWriter): the same calls must
// leave the same bytes, pad byte included.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/RiffWriter.h"
#include "platform/native/PortableRiffWriter.h"
#include "tests/support/LayoutBWriting.h"

namespace {

using tornello::PortableRiffWriter;
using tornello::RiffWriter;

const uint8_t kFormat[18] = {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0, 4, 0, 16, 0, 0, 0};

std::vector<uint8_t> Pcm(uint32_t size) {
    std::vector<uint8_t> pcm(size);
    for (uint32_t i = 0; i < size; ++i) pcm[i] = static_cast<uint8_t>(0x80 + i);
    return pcm;
}

// A layout B image of `dataSize` PCM bytes in a buffer of dataSize + 47
// bytes first filled with `fill`, through WINMM or the portable writer.
std::vector<uint8_t> WithMmio(uint32_t dataSize, uint8_t fill) {
    std::vector<uint8_t> buffer(dataSize + 47, fill);
    RiffWriter writer;
    testsupport::WriteLayoutB(writer, [](const char16_t* text) { return text; }, buffer, kFormat,
                              Pcm(dataSize));
    return buffer;
}

std::vector<uint8_t> WithPortable(uint32_t dataSize, uint8_t fill) {
    std::vector<uint8_t> buffer(dataSize + 47, fill);
    PortableRiffWriter writer;
    testsupport::WriteLayoutB(writer, PortableRiffWriter::FourCC, buffer, kFormat,
                              Pcm(dataSize));
    return buffer;
}

TEST(RiffWriterMmio, PortableWriterMatchesWinmmOnAZeroedBuffer) {
    for (uint32_t size : {0u, 1u, 3u, 4u, 17u, 4096u, 65537u}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> mmio = WithMmio(size, 0);
        EXPECT_EQ(mmio, WithPortable(size, 0));
        // RIFF size 38 + D + D % 2, the trailing byte zero.
        const uint32_t riffSize = mmio[4] | (mmio[5] << 8) | (mmio[6] << 16) |
                                  (static_cast<uint32_t>(mmio[7]) << 24);
        EXPECT_EQ(riffSize, 38 + size + size % 2);
        EXPECT_EQ(mmio.back(), 0);
    }
}

TEST(RiffWriterMmio, OddChunkGetsAPadByteWritten) {
    // On a buffer that was not zeroed, the pad byte after an odd data chunk
    // is still zero: it is written, not just skipped.
    for (uint32_t size : {1u, 3u, 17u}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> mmio = WithMmio(size, 0xEE);
        EXPECT_EQ(mmio.back(), 0);
        EXPECT_EQ(mmio, WithPortable(size, 0xEE));
    }
}

TEST(RiffWriterMmio, BothRefuseToWritePastTheBuffer) {
    // 13 bytes: room for the RIFF header and one data byte, not its pad.
    std::vector<uint8_t> mmioBuffer(20, 0xEE), portableBuffer(20, 0xEE);
    RiffWriter mmio;
    PortableRiffWriter portable;
    ASSERT_TRUE(mmio.Open(mmioBuffer.data(), 13));
    ASSERT_TRUE(portable.Open(portableBuffer.data(), 13));
    EXPECT_TRUE(mmio.CreateRiffChunk(u"WAVE"));
    EXPECT_TRUE(portable.CreateRiffChunk(PortableRiffWriter::FourCC(u"WAVE")));
    EXPECT_FALSE(mmio.CreateChunk(u"data"));
    EXPECT_FALSE(portable.CreateChunk(PortableRiffWriter::FourCC(u"data")));
    EXPECT_TRUE(mmio.Write("x", 1));
    EXPECT_TRUE(portable.Write("x", 1));
    EXPECT_FALSE(mmio.Write("abcdefgh", 8));
    EXPECT_FALSE(portable.Write("abcdefgh", 8));
    EXPECT_FALSE(mmio.Ascend());
    EXPECT_FALSE(portable.Ascend());
    EXPECT_TRUE(mmio.Close());
    EXPECT_TRUE(portable.Close());
    EXPECT_EQ(mmioBuffer, portableBuffer);
    EXPECT_EQ(mmioBuffer[13], 0xEE);
}

}  // namespace
