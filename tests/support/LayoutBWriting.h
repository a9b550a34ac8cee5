// Writes a WAV image of the layout that the sample conversion makes (RIFF
// "WAVE", an 18-byte "fmt " chunk, "data" with its pad byte) through any
// RIFF writer with the calls of RiffWriter, checking that each call
// succeeds. `id` turns a four-character text into what the writer takes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

namespace testsupport {

template <typename Writer, typename Id>
void WriteLayoutB(Writer& writer, Id id, std::span<uint8_t> buffer,
                  const uint8_t (&format)[18], const std::vector<uint8_t>& pcm) {
    EXPECT_TRUE(writer.Open(buffer.data(), static_cast<uint32_t>(buffer.size())));
    EXPECT_TRUE(writer.CreateRiffChunk(id(u"WAVE")));
    EXPECT_TRUE(writer.CreateChunk(id(u"fmt ")));
    EXPECT_TRUE(writer.Write(format, sizeof format));
    EXPECT_TRUE(writer.Ascend());
    EXPECT_TRUE(writer.CreateChunk(id(u"data")));
    EXPECT_TRUE(writer.Write(pcm.data(), static_cast<uint32_t>(pcm.size())));
    EXPECT_TRUE(writer.Ascend());
    EXPECT_TRUE(writer.Ascend());
    EXPECT_TRUE(writer.Close());
}

}  // namespace testsupport
