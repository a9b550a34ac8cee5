/*
 * Checks the WAV images this code builds and reads. BuildWavImage writes a 44-byte layout A header
 * and its samples, and the layout B image is written through PortableRiffWriter with an 18-byte
 * format body and a trailing byte. PortableRiffWriter must refuse any write that would pass the
 * size it was opened with. FindWavData must find the first "data" bytes, clip their size to the
 * bytes present, and leave its outputs alone when it fails.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/native/PortableRiffWriter.h"
#include "tests/support/LayoutBWriting.h"
#include "tests/unit/AudioFixtures.h"
#include "wav/WavImage.h"

namespace tornello {
namespace {

using fixtures::Le16;
using fixtures::Le32;

// Reads the four-character id at `at` as a string for comparison.
std::string Tag(const WavImage& image, size_t at) {
    return std::string(reinterpret_cast<const char*>(image.data() + at), 4);
}

TEST(BuildWavImage, WritesLayoutAHeaderAndSamples) {
    const struct {
        size_t sampleBytes;
        uint32_t channels;
        uint32_t rate;
        uint32_t dataSize;
        uint16_t channelField, blockAlign;
        uint32_t byteRate;
    } cases[] = {
        {0, 1, 44100, 0, 1, 2, 88200},             // empty: 44 bytes, RIFF size 36
        {8, 2, 22050, 8, 2, 4, 88200},             // stereo 22050 Hz
        {5, 1, 44100, 4, 1, 2, 88200},             // an odd trailing byte is dropped
        {4, 0x10002, 48000, 4, 2, 4, 192000},      // only the low 16 bits of channels
        {2, 40000, 0xFFFFFFFF, 2, 40000, 14464, 0xFFFFC780},  // 16-bit align, 32-bit rate
    };
    // In the last case 40000 channels of 16 bits make an align of 80000, kept to 16 bits as 14464;
    // the byte rate is the rate times that kept align, and 0xFFFFFFFF × 14464 modulo 2^32 is
    // 0xFFFFC780.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sampleBytes);
        std::vector<uint8_t> samples(c.sampleBytes);
        // Each byte differs from its neighbours, so a shifted or truncated copy fails the
        // comparison at the end.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(0xA0 + i);

        const WavImage image = BuildWavImage(samples, c.channels, c.rate);
        // With 5 sample bytes the image holds 44 + 4, since the builder keeps whole 16-bit samples
        // only.
        ASSERT_EQ(image.size(), 44u + c.dataSize);
        EXPECT_EQ(Tag(image, 0), "RIFF");
        EXPECT_EQ(Le32(image, 4), 36u + c.dataSize);
        EXPECT_EQ(Tag(image, 8), "WAVE");
        EXPECT_EQ(Tag(image, 12), "fmt ");
        EXPECT_EQ(Le32(image, 16), 16u);
        EXPECT_EQ(Le16(image, 20), 1u);
        EXPECT_EQ(Le16(image, 22), c.channelField);
        EXPECT_EQ(Le32(image, 24), c.rate);
        EXPECT_EQ(Le32(image, 28), c.byteRate);
        EXPECT_EQ(Le16(image, 32), c.blockAlign);
        EXPECT_EQ(Le16(image, 34), 16u);
        EXPECT_EQ(Tag(image, 36), "data");
        EXPECT_EQ(Le32(image, 40), c.dataSize);
        // Compares only the image's samples, so the dropped fifth byte of the odd case is not
        // compared.
        EXPECT_TRUE(std::equal(image.begin() + 44, image.end(), samples.begin()));
    }
}

// A layout B image as the conversion writes it, through the portable writer.
WavImage LayoutB(uint32_t dataSize) {
    // 46 header bytes (12 for RIFF, 26 for the format chunk with its 18-byte body, 8 for the data
    // header), the data, and one byte for a pad.
    WavImage image(dataSize + 47, 0);
    const std::vector<uint8_t> pcm(dataSize, 0x55);
    const uint8_t format[18] = {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 0, 0};
    PortableRiffWriter writer;
    testsupport::WriteLayoutB(writer, PortableRiffWriter::FourCC, image, format, pcm);
    return image;
}

TEST(LayoutB, SizesAndTrailingByte) {
    const struct {
        uint32_t dataSize;
        uint32_t riffSize;
    } cases[] = {{3, 42}, {4, 42}, {0, 38}, {1, 40}};
    // For 3 data bytes the RIFF size is 4 (WAVE) + 26 + 8 + 3 + 1 pad = 42; 4 data bytes need no
    // pad and also give 42.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataSize);
        const WavImage image = LayoutB(c.dataSize);
        ASSERT_EQ(image.size(), c.dataSize + 47u);
        EXPECT_EQ(Tag(image, 0), "RIFF");
        EXPECT_EQ(Le32(image, 4), c.riffSize);
        EXPECT_EQ(Tag(image, 12), "fmt ");
        EXPECT_EQ(Le32(image, 16), 18u);
        EXPECT_EQ(Tag(image, 38), "data");
        EXPECT_EQ(Le32(image, 42), c.dataSize);
        EXPECT_EQ(image.back(), 0);  // the pad byte, or the byte after the RIFF chunk

        uint32_t offset = 0, size = 0;
        ASSERT_TRUE(FindWavData(image.data(), static_cast<uint32_t>(image.size()), offset, size));
        // The data starts right after its 8-byte header at 38.
        EXPECT_EQ(offset, 46u);
        EXPECT_EQ(size, c.dataSize);
    }
}

TEST(PortableRiffWriter, RefusesWhatDoesNotFitAndPadsFourCC) {
    // FourCC fills a short name with spaces and keeps only the first four characters of a long
    // one.
    EXPECT_EQ(PortableRiffWriter::FourCC(u"ab"), 0x20206261u);
    EXPECT_EQ(PortableRiffWriter::FourCC(u"WAVEX"), 0x45564157u);

    // Larger than the 13 bytes given, so a write past the limit would show at buffer[13].
    uint8_t buffer[20] = {};
    PortableRiffWriter writer;
    EXPECT_FALSE(writer.Write("x", 1));  // not open
    // The RIFF chunk's id, size and form type take 12 of the 13 bytes, leaving one.
    ASSERT_TRUE(writer.Open(buffer, 13));
    EXPECT_TRUE(writer.CreateRiffChunk(PortableRiffWriter::FourCC(u"WAVE")));
    EXPECT_FALSE(writer.CreateChunk(PortableRiffWriter::FourCC(u"data")));  // 8 > 1 left
    EXPECT_TRUE(writer.Write("x", 1));
    EXPECT_FALSE(writer.Write("y", 1));
    EXPECT_FALSE(writer.Ascend());  // 5 bytes of data: no room for the pad byte
    EXPECT_EQ(buffer[13], 0);       // nothing written past the size given
    EXPECT_TRUE(writer.Close());
    // Once closed, the writer refuses a second Close.
    EXPECT_FALSE(writer.Close());
}

TEST(FindWavData, LocatesTheDataOfABuiltImage) {
    const std::vector<uint8_t> samples(10, 7);
    const WavImage layoutA = BuildWavImage(samples, 1, 44100);
    uint32_t offset = 0, size = 0;
    ASSERT_TRUE(FindWavData(layoutA.data(), static_cast<uint32_t>(layoutA.size()), offset, size));
    EXPECT_EQ(offset, 44u);
    EXPECT_EQ(size, 10u);
}

TEST(FindWavData, FirstDataBytesWinEvenInsideAnotherChunk) {
    WavImage image = BuildWavImage(std::vector<uint8_t>(6, 1), 1, 44100);
    // A text chunk holding "data" between the format and the data chunk.
    const uint8_t list[] = {'L', 'I', 'S', 'T', 12, 0,   0,   0, 'n', 'o',
                            'd', 'a', 't', 'a', 2,  0, 0, 0, 'x', 'y'};
    // Inserted at 36, between the format chunk and the data chunk's header, so the "data" bytes
    // inside the LIST body come first, at 46.
    image.insert(image.begin() + 36, std::begin(list), std::end(list));
    uint32_t offset = 0, size = 0;
    ASSERT_TRUE(FindWavData(image.data(), static_cast<uint32_t>(image.size()), offset, size));
    // The match is of bytes, not of chunks: the offset is 8 past the embedded "data", and the size
    // comes from the 2 that follows it.
    EXPECT_EQ(offset, 36u + 10u + 8u);
    EXPECT_EQ(size, 2u);
}

TEST(FindWavData, SizeIsCutToTheBytesPresent) {
    const struct {
        uint32_t stored;
        uint32_t extraBytes;  // bytes after the header
        uint32_t expected;
    } cases[] = {
        {0, 0, 0},          // the 44-byte image: found at offset 44
        {8, 0, 0},          // claims 8 bytes, none present
        {100, 10, 10},      // runs past the end
        {10, 10, 10},       // fits exactly
        {4, 10, 4},         // shorter than what follows: kept as stored
        {0xFFFFFFFF, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // An even sample count is kept whole by the builder; the resize then adds any odd extra
        // byte.
        WavImage image = BuildWavImage(std::vector<uint8_t>(c.extraBytes & ~1u, 9), 1, 8000);
        image.resize(44 + c.extraBytes, 9);
        // Overwrites the data size field in little-endian order.
        for (int i = 0; i < 4; ++i) image[40 + i] = static_cast<uint8_t>(c.stored >> (8 * i));
        uint32_t offset = 0, size = 0;
        ASSERT_TRUE(FindWavData(image.data(), static_cast<uint32_t>(image.size()), offset, size));
        EXPECT_EQ(offset, 44u);
        // The size is the smaller of the stored one and the bytes after the header, so 0xFFFFFFFF
        // with 3 bytes present gives 3.
        EXPECT_EQ(size, c.expected);
    }
}

TEST(FindWavData, FailsAndLeavesOutputsAlone) {
    const WavImage valid = BuildWavImage(std::vector<uint8_t>(4, 1), 1, 44100);
    WavImage ogg = valid;
    std::memcpy(ogg.data(), "OggS", 4);
    // "data" whose size field would end one byte past the image.
    const WavImage cutSize(valid.begin(), valid.begin() + 43);
    const WavImage noData(valid.begin(), valid.begin() + 36);
    const std::vector<uint8_t> tiny = {'R', 'I', 'F', 'F', 'd', 'a', 't'};
    const struct {
        const char* what;
        const uint8_t* bytes;
        size_t length;
    } cases[] = {
        {"not RIFF", ogg.data(), ogg.size()},
        {"size field cut", cutSize.data(), cutSize.size()},
        {"no data id", noData.data(), noData.size()},
        {"shorter than 8", tiny.data(), tiny.size()},
        {"empty", valid.data(), 0},
        {"three bytes", valid.data(), 3},
        {"null", nullptr, 100},
    };
    for (const auto& c : cases) {
        // Odd starting values, so that any write on failure shows.
        uint32_t offset = 0xAAAA, size = 0xBBBB;
        EXPECT_FALSE(FindWavData(c.bytes, static_cast<uint32_t>(c.length), offset, size))
            << c.what;
        EXPECT_EQ(offset, 0xAAAAu) << c.what;
        EXPECT_EQ(size, 0xBBBBu) << c.what;
    }
}

}  // namespace
}  // namespace tornello
