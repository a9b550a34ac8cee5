#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "playback/PairStream.h"
#include "wav/SourceDecode.h"

namespace tornello {
namespace {

// The head that is decoded before the music plays: half a second of music
// while the decoder runs well ahead of it, more when the first chunk shows
// a decoder that a shared core would make slower than the music, and the
// whole stream at the most.
TEST(StreamingStart, TheHeadGrowsWithASlowDecoder) {
    constexpr uint32_t kRate = 176400;  // 44.1 kHz stereo 16-bit
    constexpr int64_t kHalfSecond = kRate / 2;
    const int64_t stream = 180 * int64_t{kRate};
    const struct {
        const char* what;
        int64_t streamBytes;
        double speed;  // times the music's pace
        int64_t head;
    } cases[] = {
        {"fast decoder", stream, 150, kHalfSecond},
        {"twice the pace: halved, just keeps up", stream, 2, kHalfSecond},
        {"the pace of the music: half must be ahead", stream, 1, stream / 2 + kHalfSecond},
        {"no progress measured", stream, 0, stream},
        {"a pair shorter than the head", kRate / 4, 150, kRate / 4},
        {"no rate known counts 88200", stream, 150, kHalfSecond},
    };
    for (const auto& c : cases) {
        const uint32_t rate = std::string_view(c.what).starts_with("no rate") ? 0 : kRate;
        const int64_t expected = rate == 0 ? 44100 : c.head;
        EXPECT_EQ(HeadBytes(c.streamBytes, rate, c.speed), expected) << c.what;
    }
}

// The header that a streamed image is given before its PCM is decoded is
// the one the RIFF writer gives the whole image, for every PCM size (an
// odd one gets its pad byte counted) and format.
TEST(StreamingStart, AStreamedImageHeaderIsTheWrittenImagesHeader) {
    const HostFormatRecord formats[] = {{1, 1, 44100, 88200, 2, 16, 0},
                                        {1, 2, 48000, 192000, 4, 16, 0},
                                        {3, 2, 22050, 176400, 8, 32, 0}};
    for (const HostFormatRecord& format : formats) {
        for (uint32_t pcmSize : {0u, 1u, 2u, 3u, 4096u, 100001u}) {
            SCOPED_TRACE(testing::Message() << format.channels << " ch, " << pcmSize << " bytes");
            const uint32_t imageSize = pcmSize + kImageOverhead;
            std::vector<uint8_t> pcm(pcmSize, 0x5A);
            std::vector<uint8_t> written(imageSize, 0);
            ASSERT_TRUE(WriteImage(written.data(), imageSize, format,
                                   pcm.empty() ? written.data() : pcm.data(), pcmSize));
            std::vector<uint8_t> streamed(imageSize, 0);
            ASSERT_TRUE(WriteImageHeader(streamed.data(), imageSize, format, pcmSize));
            std::copy(pcm.begin(), pcm.end(), streamed.begin() + kImagePcmOffset);
            EXPECT_EQ(streamed, written);
        }
    }
    std::vector<uint8_t> small(kImagePcmOffset + 9, 0);
    EXPECT_FALSE(WriteImageHeader(small.data(), static_cast<uint32_t>(small.size()),
                                  formats[0], 10))
        << "PCM that does not fit the image";
}

}  // namespace
}  // namespace tornello
