// The simulated host's decoders as the wine test host builds them, on the
// cross-built libsndfile, libsoxr and libmpg123: a WAV brought to 44100 Hz
// mono 16-bit, an MP3 made of silent frames decoded at its own format, and
// both decode modes giving the same bytes (libmpg123 reading through
// callbacks with its 32-bit offsets here).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "host/HostRuntime.h"
#include "simhost/SimServices.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/StreamDecoder.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/support/DecoderReads.h"

namespace {

using simhost::SoundFormatRegistry;

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// 48000 Hz stereo 16-bit: a 441 Hz sine of 0.6 on the left, 0.2 on the right.
std::vector<uint8_t> StereoWav48k(uint32_t frames) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    Put(out, 36 + frames * 4, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, 2, 2);
    Put(out, 48000, 4);
    Put(out, 192000, 4);
    Put(out, 4, 2);
    Put(out, 16, 2);
    for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
    Put(out, frames * 4, 4);
    for (uint32_t f = 0; f < frames; ++f) {
        const double phase = std::sin(2 * std::numbers::pi * 441 * f / 48000.0);
        Put(out, static_cast<uint32_t>(std::lrint(0.6 * 32767 * phase)), 2);
        Put(out, static_cast<uint32_t>(std::lrint(0.2 * 32767 * phase)), 2);
    }
    return out;
}

// MPEG-1 layer III frames, 128 kbit/s, 44100 Hz, joint stereo, all zero
// after the header: silence, 1152 frames each.
std::vector<uint8_t> SilentMp3(int frameCount) {
    std::vector<uint8_t> out;
    for (int i = 0; i < frameCount; ++i) {
        const uint8_t header[4] = {0xFF, 0xFB, 0x90, 0x40};
        out.insert(out.end(), header, header + 4);
        out.resize(out.size() + 417 - 4, 0);
    }
    return out;
}

// Decodes `image` with the registry's decoder at `position`; with
// `toTarget` through the converting read to 44100 Hz mono 16-bit.
struct Decoded {
    tornello::HostFormatRecord format{};
    std::vector<uint8_t> pcm;
};

Decoded Decode(int32_t position, const std::vector<uint8_t>& image, bool toTarget) {
    auto registry = SoundFormatRegistry::Standard();
    tornello::HostSoundDecoder* decoder = registry->CreateDecoder(position);
    EXPECT_NE(decoder, nullptr);
    if (decoder == nullptr) return {};
    tornello::HostMemStream stream;
    simhost::MemStreamInit(&stream);
    simhost::MemStreamAttach(&stream, image.data(), static_cast<uint32_t>(image.size()));
    decoder->Open(&stream);
    Decoded result;
    result.format = decoder->streamFormat;
    if (toTarget) {
        const tornello::HostFormatRecord target{1, 1, 44100, 88200, 2, 16, 0};
        decoder->SetOutputFormat(&target);
        result.format = decoder->outputFormat;
    }
    result.pcm.resize(decoder->GetDataSize());
    decoder->SetPosition(0);
    uint32_t read = 0;
    if (toTarget) {
        simhost::DecoderReadConverted(decoder, result.pcm.data(),
                                      static_cast<uint32_t>(result.pcm.size()), &read);
    } else {
        decoder->Read(result.pcm.data(), static_cast<uint32_t>(result.pcm.size()), &read);
    }
    EXPECT_EQ(read, result.pcm.size());
    simhost::MemStreamDetach(&stream, image.data());
    decoder->Close();
    decoder->Release();
    simhost::MemStreamDestroy(&stream);
    return result;
}

TEST(DecodersWin32, WavIsDownmixedAndResampled) {
    const Decoded decoded = Decode(1, StereoWav48k(9600), true);  // 0.2 s
    ASSERT_EQ(decoded.pcm.size(), 8820u * 2);
    double worst = 0;
    for (size_t f = 300; f + 300 < 8820; ++f) {
        const int16_t value = static_cast<int16_t>(decoded.pcm[2 * f] | (decoded.pcm[2 * f + 1] << 8));
        const double ideal = 0.4 * 32767 * std::sin(2 * std::numbers::pi * 441 * f / 44100.0);
        worst = std::max(worst, std::abs(value - ideal));
    }
    EXPECT_LT(worst, 40);
    EXPECT_EQ(simhost::StreamDecoder::Live(), 0);
}

TEST(DecodersWin32, Mp3KeepsItsOwnFormat) {
    const Decoded decoded = Decode(3, SilentMp3(20), false);
    EXPECT_EQ(decoded.format.channels, 2);
    EXPECT_EQ(decoded.format.sampleRate, 44100u);
    EXPECT_EQ(decoded.format.bitsPerSample, 16);
    EXPECT_GE(decoded.pcm.size(), 4u * 1152 * 18);
    for (uint8_t byte : decoded.pcm) ASSERT_EQ(byte, 0);
}

// The native unit tests hold every read pattern against the others; here,
// the module's one read and odd reads after a rewind, in both modes.
TEST(DecodersWin32, BothDecodeModesDeliverTheSameBytes) {
    using simhost::DecodeMode;
    using testsupport::PcmRead;
    using testsupport::ReadThroughDecoder;
    const struct {
        const char* what;
        std::u16string type;
        std::vector<uint8_t> image;
    } cases[] = {
        {"wav 48000 stereo", u"wav", StereoWav48k(24000)},
        {"ogg 48000 stereo", u"ogg", scenarios::FixtureFile("pair-ogg48-intro-long.ogg")},
        {"mp3 44100 stereo", u"mp3", scenarios::FixtureFile("pair-mp344-intro-long.mp3")},
    };
    const testsupport::ReadPattern whole{"one read of GetDataSize", {}};
    const testsupport::ReadPattern odd{"5001 bytes, SetPosition(0), reads of 999 and 3", {999, 3},
                                       5001};
    for (const auto& c : cases) {
        for (const PcmRead read : {PcmRead::kPlain, PcmRead::kConverted}) {
            SCOPED_TRACE(std::string(c.what) +
                         (read == PcmRead::kPlain ? ", Read" : ", ReadConverted"));
            const auto reference =
                ReadThroughDecoder(DecodeMode::kAtOpen, c.type, c.image, read, whole);
            ASSERT_GT(reference.dataSize, simhost::StreamDecoder::kChunkBytes);
            EXPECT_EQ(reference.pcm.size(), reference.dataSize);
            for (const auto& pattern : {whole, odd}) {
                const auto streaming =
                    ReadThroughDecoder(DecodeMode::kStreaming, c.type, c.image, read, pattern);
                EXPECT_EQ(streaming.dataSize, reference.dataSize) << pattern.name;
                EXPECT_TRUE(streaming.pcm == reference.pcm) << pattern.name;
            }
        }
    }
    EXPECT_EQ(simhost::StreamDecoder::Live(), 0);
}

}  // namespace
