// RIFF WAVE images as tests and tools write and read them: one writer of
// the plain layout (a "fmt " chunk, optionally a LIST chunk, then "data"),
// and one reader of the layout that the module's sample conversion writes
// (an 18-byte format chunk, then the data and a trailing zero byte).
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include "core/LittleEndian.h"

namespace simhost {

struct WavShape {
    uint16_t formatTag = 1;  // 1 PCM, 3 IEEE float
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
    uint16_t bitsPerSample = 16;
    uint32_t formatSize = 16;      // 18 or more adds zeroed extension bytes
    bool listBeforeData = false;   // an odd-sized LIST chunk, padded, before "data"
    bool commentBeforeData = false;  // a LIST INFO comment whose text holds "data", before "data"

    uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * bitsPerSample / 8); }
};

// Bytes in front of the PCM of a WAV image of `shape`.
inline size_t WavHeaderSize(const WavShape& shape) {
    return 12 + 8 + shape.formatSize + (shape.listBeforeData ? 14 : 0) +
           (shape.commentBeforeData ? 28 : 0) + 8;
}

// Writes the header of a WAV image of `shape` whose data chunk holds
// `dataSize` bytes to `at`, which has room for WavHeaderSize(shape) bytes.
inline void WriteWavHeader(uint8_t* at, const WavShape& shape, uint32_t dataSize) {
    auto text = [&at](const char* four) {
        std::memcpy(at, four, 4);
        at += 4;
    };
    auto le16 = [&at](uint32_t value) {
        tornello::PutLe16(at, static_cast<uint16_t>(value));
        at += 2;
    };
    auto le32 = [&at](uint32_t value) {
        tornello::PutLe32(at, value);
        at += 4;
    };
    text("RIFF");
    le32(static_cast<uint32_t>(WavHeaderSize(shape) - 8 + dataSize));
    text("WAVE");
    text("fmt ");
    le32(shape.formatSize);
    le16(shape.formatTag);
    le16(shape.channels);
    le32(shape.sampleRate);
    le32(shape.sampleRate * shape.BlockAlign());
    le16(shape.BlockAlign());
    le16(shape.bitsPerSample);
    std::memset(at, 0, shape.formatSize - 16);  // extension bytes
    at += shape.formatSize - 16;
    if (shape.listBeforeData) {
        text("LIST");
        le32(5);
        text("INFO");
        at[0] = 'x';
        at[1] = 0;  // pad byte
        at += 2;
    }
    if (shape.commentBeforeData) {
        text("LIST");
        le32(20);
        text("INFO");
        text("ICMT");
        le32(8);
        std::memcpy(at, "my data\0", 8);
        at += 8;
    }
    text("data");
    le32(dataSize);
}

// A whole WAV image of `shape` holding `pcm`.
inline std::vector<uint8_t> WavFileBytes(const WavShape& shape, std::span<const uint8_t> pcm) {
    const size_t headerSize = WavHeaderSize(shape);
    std::vector<uint8_t> image(headerSize + pcm.size());
    WriteWavHeader(image.data(), shape, static_cast<uint32_t>(pcm.size()));
    if (!pcm.empty()) std::memcpy(image.data() + headerSize, pcm.data(), pcm.size());
    return image;
}

// The fields and PCM of an image in the sample conversion's layout.
struct ConvertedWav {
    uint16_t formatTag, channels;
    uint32_t sampleRate, byteRate;
    uint16_t blockAlign, bitsPerSample, extraSize;
    std::vector<uint8_t> pcm;
};

// The image read as the sample conversion lays it out (a 46-byte header,
// the PCM, one trailing zero byte), or nothing when it is not laid out so.
inline std::optional<ConvertedWav> ReadConvertedWav(std::span<const uint8_t> image) {
    if (image.size() < 47) return std::nullopt;
    const auto dataSize = static_cast<uint32_t>(image.size() - 47);
    const uint8_t* bytes = image.data();
    if (std::memcmp(bytes, "RIFF", 4) != 0 ||
        tornello::GetLe32(bytes + 4) != 38 + dataSize + dataSize % 2 ||
        std::memcmp(bytes + 8, "WAVEfmt ", 8) != 0 || tornello::GetLe32(bytes + 16) != 18 ||
        std::memcmp(bytes + 38, "data", 4) != 0 || tornello::GetLe32(bytes + 42) != dataSize ||
        image.back() != 0) {
        return std::nullopt;
    }
    return ConvertedWav{tornello::GetLe16(bytes + 20),
                        tornello::GetLe16(bytes + 22),
                        tornello::GetLe32(bytes + 24),
                        tornello::GetLe32(bytes + 28),
                        tornello::GetLe16(bytes + 32),
                        tornello::GetLe16(bytes + 34),
                        tornello::GetLe16(bytes + 36),
                        std::vector<uint8_t>(image.begin() + 46, image.end() - 1)};
}

}  // namespace simhost
