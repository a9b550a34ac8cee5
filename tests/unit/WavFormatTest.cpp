/*
 * Checks that FindWavFormat walks a RIFF WAVE image chunk by chunk to its format chunk and fills a
 * WavFormat from it, and that SamePcmFormat compares format fields. Riff and FormatBody build the
 * images: Riff lays out chunks with their pad bytes and total size, and FormatBody writes a PCM
 * format body and then cuts or lengthens it, so that short, long and misplaced format chunks reach
 * the reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/LittleEndian.h"
#include "wav/WavFormat.h"

namespace tornello {
namespace {

// A RIFF WAVE image made of the given chunks, each an id and its body.
struct Chunk {
    const char* id;
    std::vector<uint8_t> body;
    // UINT32_MAX marks "use the body's size", so a case can declare a size its body does not have,
    // as the huge-chunk case does with 0xFFFFFFF8.
    uint32_t declaredSize = UINT32_MAX;  // the size field; the body's size unless set
};

std::vector<uint8_t> Riff(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> image(12);
    std::memcpy(image.data(), "RIFF", 4);
    std::memcpy(image.data() + 8, "WAVE", 4);
    for (const Chunk& chunk : chunks) {
        const size_t at = image.size();
        image.resize(at + 8);
        std::memcpy(image.data() + at, chunk.id, 4);
        const uint32_t size = chunk.declaredSize == UINT32_MAX
                                  ? static_cast<uint32_t>(chunk.body.size())
                                  : chunk.declaredSize;
        PutLe32(image.data() + at + 4, size);
        image.insert(image.end(), chunk.body.begin(), chunk.body.end());
        // An odd body gets a zero pad byte that its size field does not count, so the next chunk
        // starts on an even offset; the "behind an odd-sized chunk" case needs the reader to step
        // over that pad.
        if (chunk.body.size() % 2 != 0) image.push_back(0);
    }
    // Written last, once every chunk is in: the RIFF size counts all bytes after its own 8-byte
    // header.
    PutLe32(image.data() + 4, static_cast<uint32_t>(image.size() - 8));
    return image;
}

std::vector<uint8_t> FormatBody(uint16_t channels, uint32_t rate, uint16_t bits, size_t size) {
    // Made at least 16 bytes so every field below can be written, then cut to the size asked: 14
    // loses the bits field, and 18 adds two zero bytes.
    std::vector<uint8_t> body(std::max<size_t>(size, 16), 0);
    const uint16_t blockAlign = static_cast<uint16_t>(channels * bits / 8);
    PutLe16(body.data(), 1);
    PutLe16(body.data() + 2, channels);
    PutLe32(body.data() + 4, rate);
    // For 2 channels of 16 bits blockAlign is 4, so 48000 Hz gives 192000, the byte rate the first
    // case expects.
    PutLe32(body.data() + 8, rate * blockAlign);
    PutLe16(body.data() + 12, blockAlign);
    PutLe16(body.data() + 14, bits);
    body.resize(size);
    return body;
}

TEST(WavFormat, ReadsTheFormatChunkWhereverItStands) {
    const std::vector<uint8_t> data(10, 0x55);
    const struct {
        const char* what;
        std::vector<uint8_t> image;
        bool found;
        uint32_t byteRate;
    } cases[] = {
        {"16-byte format", Riff({{"fmt ", FormatBody(2, 48000, 16, 16)}, {"data", data}}), true,
         192000},
        {"18-byte format", Riff({{"fmt ", FormatBody(1, 44100, 16, 18)}, {"data", data}}), true,
         88200},
        {"behind an odd-sized chunk", Riff({{"LIST", {1, 2, 3}}, {"fmt ", FormatBody(2, 44100, 16, 16)}}),
         true, 176400},
        {"no format chunk", Riff({{"data", data}}), false, 0},
        {"format too short", Riff({{"fmt ", FormatBody(2, 44100, 16, 14)}}), false, 0},
        // A chunk whose size runs to the end of 32 bits ends the walk.
        {"huge chunk first", Riff({{"junk", {}, 0xFFFFFFF8u}, {"fmt ", FormatBody(1, 8000, 8, 16)}}),
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WavFormat format;
        ASSERT_EQ(FindWavFormat(c.image.data(), static_cast<uint32_t>(c.image.size()), format),
                  c.found);
        // Where nothing is found, the cases expect byteRate to read 0.
        EXPECT_EQ(format.byteRate, c.byteRate);
    }
    // A format chunk cut off by the end of the image is not read.
    std::vector<uint8_t> cut = Riff({{"fmt ", FormatBody(2, 44100, 16, 16)}});
    WavFormat format;
    // One byte short, the 16-byte format body runs past the given length.
    EXPECT_FALSE(FindWavFormat(cut.data(), static_cast<uint32_t>(cut.size() - 1), format));
    EXPECT_FALSE(FindWavFormat(nullptr, 0, format));
}

TEST(WavFormat, SamePcmFormatComparesWhatTheBytesMean) {
    const WavFormat stereo{1, 2, 44100, 176400, 4, 16};
    EXPECT_TRUE(SamePcmFormat(stereo, stereo));
    // Each format below differs from stereo in one respect: channels, rate, bits with their align
    // and byte rate, or the format tag.
    EXPECT_FALSE(SamePcmFormat(stereo, {1, 1, 44100, 88200, 2, 16}));
    EXPECT_FALSE(SamePcmFormat(stereo, {1, 2, 48000, 192000, 4, 16}));
    EXPECT_FALSE(SamePcmFormat(stereo, {1, 2, 44100, 264600, 6, 24}));
    EXPECT_FALSE(SamePcmFormat(stereo, {3, 2, 44100, 176400, 4, 16}));
}

}  // namespace
}  // namespace tornello
