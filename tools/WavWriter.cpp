/*
 * Writes a 16-bit-style PCM WAV file: a 44-byte RIFF header is built from the layout and the data
 * size, then the header and the samples are written in one pass. PutLe stores each header field
 * little-endian.
 */
#include "tools/WavWriter.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "tools/ToolError.h"

namespace play {
namespace {

void PutLe(uint8_t* at, uint32_t value, int bytes) {
    // Lowest byte first: PutLe(at, 0x12345678, 4) stores 78 56 34 12; with bytes 2 only the low
    // two bytes are kept.
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void WriteWavFile(const std::string& path, const simhost::PcmLayout& format,
                  std::span<const uint8_t> pcm) {
    constexpr size_t kHeader = 44;
    // The RIFF size field holds 36 + dataSize in 32 bits, so the samples must leave room for the
    // header.
    if (pcm.size() > std::numeric_limits<uint32_t>::max() - kHeader) {
        throw ToolError("the heard stream is too long for a WAV file");
    }
    const auto dataSize = static_cast<uint32_t>(pcm.size());
    uint8_t header[kHeader] = {};
    std::memcpy(header, "RIFF", 4);
    // The RIFF size counts everything after its own eight bytes: 44 - 8 = 36, plus the data.
    PutLe(header + 4, static_cast<uint32_t>(36 + dataSize), 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe(header + 16, 16, 4);
    PutLe(header + 20, 1, 2);  // PCM
    PutLe(header + 22, format.channels, 2);
    PutLe(header + 24, format.sampleRate, 4);
    // Byte rate: for example, 44100 Hz with 4-byte frames gives 176400.
    PutLe(header + 28, format.sampleRate * format.blockAlign, 4);
    PutLe(header + 32, format.blockAlign, 2);
    PutLe(header + 34, format.bitsPerSample, 2);
    std::memcpy(header + 36, "data", 4);
    PutLe(header + 40, dataSize, 4);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header), kHeader);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    out.close();
    // The stream's fail state sticks, so this one check catches a failed open, write or close.
    if (!out) throw ToolError("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace play
