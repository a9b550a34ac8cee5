// The simulated host's decoders decoding at Open and streaming: for every
// format, both modes announce the same size and deliver the same bytes,
// through Read and through ReadConverted, whether the PCM is read in one
// read of GetDataSize bytes (as the module reads it) or in many reads of
// sizes that are no multiple of a frame; and the modes differ where they
// should: only a streaming decoder still reads the memory stream after Open.
// Decoders with short reads deliver those same bytes in more reads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "simhost/DecodeMode.h"
#include "simhost/DecodeReads.h"
#include "simhost/StreamDecoder.h"
#include "tests/support/DecoderReads.h"
#include "tests/unit/AudioFixtures.h"

namespace {

using simhost::DecodeMode;
using simhost::DecodeModeName;
using simhost::DecodeReads;
using testsupport::DecoderOutput;
using testsupport::PcmRead;
using testsupport::ReadPattern;
using testsupport::ReadThroughDecoder;

// Interleaved frames of a rising sweep with a little noise, different on
// each channel: nothing repeats, so a byte delivered twice or skipped shows.
std::vector<float> Sweep(uint32_t rate, double seconds, uint16_t channels) {
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    std::vector<float> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    uint32_t noise = 1;
    for (uint32_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / rate;
        for (uint16_t c = 0; c < channels; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double hz = 200.0 * (c + 1) + 1500.0 * t;
            const double hiss = (static_cast<double>(noise >> 8) / (1u << 24) - 0.5) * 0.02;
            out.push_back(static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * hz * t) + hiss));
        }
    }
    return out;
}

std::vector<uint8_t> Wav(fixtures::WavFormat format, double seconds) {
    return fixtures::EncodeWav(format, Sweep(format.rate, seconds, format.channels));
}

std::vector<uint8_t> CutShort(std::vector<uint8_t> image) {
    image.resize(image.size() * 3 / 5);
    return image;
}

struct Source {
    const char* name;
    std::u16string type;
    std::function<std::vector<uint8_t>()> make;
};

void PrintTo(const Source& source, std::ostream* out) { *out << source.name; }

const Source kSources[] = {
    {"Wav16Stereo44100", u"wav", [] { return Wav({1, 16, 2, 44100}, 0.4); }},
    {"Wav24Mono48000", u"wav", [] { return Wav({1, 24, 1, 48000}, 0.4); }},
    {"WavFloatStereo22050", u"wav", [] { return Wav({3, 32, 2, 22050}, 0.4); }},
    {"Wav8Mono11025", u"wav", [] { return Wav({1, 8, 1, 11025}, 2.0); }},
    // The data chunk announces more than the file holds, which ends in the
    // middle of a frame.
    {"WavCutShort", u"wav", [] { return CutShort(Wav({1, 16, 2, 44100}, 0.6)); }},
    {"OggStereo44100", u"ogg", [] { return fixtures::EncodeOgg(2, 44100, Sweep(44100, 0.4, 2)); }},
    {"OggMono22050", u"ogg", [] { return fixtures::EncodeOgg(1, 22050, Sweep(22050, 0.4, 1)); }},
    {"OggCutShort", u"ogg",
     [] { return CutShort(fixtures::EncodeOgg(2, 48000, Sweep(48000, 0.6, 2))); }},
    {"Mp3Stereo44100", u"mp3", [] { return fixtures::EncodeMp3(2, 44100, Sweep(44100, 0.4, 2)); }},
    {"Mp3Mono22050BehindAnId3Tag", u"mp3",
     [] {
         std::vector<uint8_t> image = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0};
         const auto mp3 = fixtures::EncodeMp3(1, 22050, Sweep(22050, 0.4, 1));
         image.insert(image.end(), mp3.begin(), mp3.end());
         return image;
     }},
    // Cut in the middle of a frame, and the encoder's tag at the front
    // counts frames that are not there.
    {"Mp3CutShort", u"mp3",
     [] { return CutShort(fixtures::EncodeMp3(2, 48000, Sweep(48000, 0.6, 2))); }},
};

// One read of GetDataSize bytes first: the module's reads, and the
// reference every other pattern is held against.
const ReadPattern kPatterns[] = {
    {"one read of GetDataSize", {}},
    {"reads of 1 byte", {1}},
    {"reads of 3, 1001 and 7 bytes", {3, 1001, 7}},
    {"reads larger than a streaming chunk",
     {simhost::StreamDecoder::kChunkBytes + 3, 5, 3 * simhost::StreamDecoder::kChunkBytes}},
    {"5001 bytes, SetPosition(0), one read", {}, 5001},
    {"5001 bytes, SetPosition(0), reads of 999", {999}, 5001},
};

// Where two byte sequences part, for a message that does not print them.
std::string Difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    if (at == got.size() && at == want.size()) return "none";
    return "first at byte " + std::to_string(at) + " of " + std::to_string(got.size()) +
           " (want " + std::to_string(want.size()) + ")";
}

class DecodeModes : public ::testing::TestWithParam<std::tuple<Source, PcmRead>> {
protected:
    void TearDown() override {
        EXPECT_EQ(simhost::StreamDecoder::Live(), 0) << "a decoder was not released";
    }
};

TEST_P(DecodeModes, EveryReadPatternDeliversTheBytesOfOneReadAtOpen) {
    const auto& [source, read] = GetParam();
    const std::vector<uint8_t> image = source.make();
    const DecoderOutput reference =
        ReadThroughDecoder(DecodeMode::kAtOpen, source.type, image, read, kPatterns[0]);
    ASSERT_TRUE(reference.opened);
    ASSERT_GT(reference.dataSize, simhost::StreamDecoder::kChunkBytes);
    ASSERT_EQ(reference.pcm.size(), reference.dataSize);

    for (const DecodeMode mode : {DecodeMode::kAtOpen, DecodeMode::kStreaming}) {
        for (const ReadPattern& pattern : kPatterns) {
            SCOPED_TRACE(std::string(DecodeModeName(mode)) + ", " + pattern.name);
            const DecoderOutput output =
                ReadThroughDecoder(mode, source.type, image, read, pattern);
            EXPECT_TRUE(output.opened);
            EXPECT_EQ(output.dataSize, reference.dataSize);
            EXPECT_TRUE(output.pcm == reference.pcm)
                << "differs from one read at open: " << Difference(output.pcm, reference.pcm);
        }
    }
}

// Reads asked of a decoder with short reads. A read asking for more than
// is left must be possible, and reads that leave the position inside a
// frame must not stop the decoder before the end.
const ReadPattern kShortPatterns[] = {
    {"reads of 64 KiB", {65536}},
    {"reads of 1 byte", {1}},
    {"reads of 3, 1001 and 7 bytes", {3, 1001, 7}},
    {"5001 bytes, SetPosition(0), reads of 999", {999}, 5001},
};

// Short reads deliver the bytes of one read at open, in both modes, only in
// more reads: none delivers more than kShortReadCap bytes, one that asks
// for two frames or more gets less, and reads of whole frames from a frame
// boundary deliver whole frames.
TEST_P(DecodeModes, ShortReadsDeliverTheSameBytesInPieces) {
    const auto& [source, read] = GetParam();
    const std::vector<uint8_t> image = source.make();
    const DecoderOutput reference =
        ReadThroughDecoder(DecodeMode::kAtOpen, source.type, image, read, kPatterns[0]);
    ASSERT_GT(reference.dataSize, simhost::kShortReadCap);

    for (const DecodeMode mode : {DecodeMode::kAtOpen, DecodeMode::kStreaming}) {
        for (const ReadPattern& pattern : kShortPatterns) {
            SCOPED_TRACE(std::string(DecodeModeName(mode)) + ", " + pattern.name);
            const DecoderOutput output = ReadThroughDecoder(mode, source.type, image, read,
                                                            pattern, false, DecodeReads::kShort);
            EXPECT_EQ(output.dataSize, reference.dataSize);
            EXPECT_TRUE(output.pcm == reference.pcm)
                << "differs from one read at open: " << Difference(output.pcm, reference.pcm);
            const uint32_t frame = output.frameBytes;
            ASSERT_NE(frame, 0u);
            const bool framed = pattern.sizes == std::vector<uint32_t>{65536};
            for (size_t i = 0; i < output.calls.size(); ++i) {
                const auto [asked, delivered] = output.calls[i];
                ASSERT_LE(delivered, simhost::kShortReadCap) << "read " << i;
                // The last two reads reach the end and find nothing more.
                if (i + 2 >= output.calls.size()) continue;
                if (asked >= 2 * frame) {
                    ASSERT_LT(delivered, asked) << "read " << i;
                }
                if (framed) {
                    ASSERT_EQ(delivered % frame, 0u) << "read " << i;
                }
            }
        }
    }
}

// Only a streaming decoder reads the memory stream after Open: with the
// stream let go right after Open, a decoder that decoded at Open still
// delivers everything, and a streaming one only what its library had
// already taken in.
TEST_P(DecodeModes, OnlyAStreamingDecoderReadsTheStreamAfterOpen) {
    const auto& [source, read] = GetParam();
    const std::vector<uint8_t> image = source.make();
    const ReadPattern& whole = kPatterns[0];
    const DecoderOutput attached =
        ReadThroughDecoder(DecodeMode::kAtOpen, source.type, image, read, whole);
    const DecoderOutput atOpen =
        ReadThroughDecoder(DecodeMode::kAtOpen, source.type, image, read, whole, true);
    EXPECT_TRUE(atOpen.pcm == attached.pcm) << Difference(atOpen.pcm, attached.pcm);

    const DecoderOutput streaming =
        ReadThroughDecoder(DecodeMode::kStreaming, source.type, image, read, whole, true);
    EXPECT_EQ(streaming.dataSize, attached.dataSize);
    EXPECT_LT(streaming.pcm.size(), attached.pcm.size());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeModes,
    ::testing::Combine(::testing::ValuesIn(kSources),
                       ::testing::Values(PcmRead::kPlain, PcmRead::kConverted)),
    [](const ::testing::TestParamInfo<std::tuple<Source, PcmRead>>& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == PcmRead::kPlain ? "_Read" : "_ReadConverted");
    });

// The bytes a WAV decoder reads are its data chunk's, unconverted.
TEST(DecodeModesOfWav, PlainReadsDeliverTheDataChunk) {
    for (const DecodeMode mode : {DecodeMode::kAtOpen, DecodeMode::kStreaming}) {
        SCOPED_TRACE(DecodeModeName(mode));
        const std::vector<uint8_t> image = Wav({1, 24, 2, 48000}, 0.3);
        const std::vector<uint8_t> data(image.begin() + 44, image.end());
        const DecoderOutput output =
            ReadThroughDecoder(mode, u"wav", image, PcmRead::kPlain, kPatterns[2]);
        EXPECT_EQ(output.dataSize, data.size());
        EXPECT_TRUE(output.pcm == data) << Difference(output.pcm, data);
    }
}

// Images that no decoder can read open in neither mode, announce nothing
// and deliver nothing.
TEST(DecodeModesOfUnreadableImages, OpenFailsInBothModes) {
    const struct {
        std::u16string type;
        std::vector<uint8_t> image;
    } cases[] = {
        {u"wav", {'R', 'I', 'F', 'F', 1, 2, 3, 4, 5, 6, 7, 8}},
        {u"ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0}},
        {u"mp3", std::vector<uint8_t>(4000, 0)},
    };
    for (const auto& c : cases) {
        for (const DecodeMode mode : {DecodeMode::kAtOpen, DecodeMode::kStreaming}) {
            for (const PcmRead read : {PcmRead::kPlain, PcmRead::kConverted}) {
                const DecoderOutput output =
                    ReadThroughDecoder(mode, c.type, c.image, read, kPatterns[1]);
                EXPECT_FALSE(output.opened) << DecodeModeName(mode);
                EXPECT_EQ(output.dataSize, 0u);
                EXPECT_TRUE(output.pcm.empty());
            }
        }
    }
    EXPECT_EQ(simhost::StreamDecoder::Live(), 0);
}

}  // namespace
