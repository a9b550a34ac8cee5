// Figures for the simulated host's decoders, decoding at Open against
// streaming (simhost/DecodeMode.h), on 180 s of 44.1 kHz stereo music as
// WAV, Ogg Vorbis and MP3: the time of Open; the time of the first 100 ms
// of PCM after it (GetDataSize, SetPosition(0) and one Read, as the module
// starts a read); the time from Open to the last byte; and the peak memory
// the decoder adds up to its first 100 ms. Medians of several runs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "host/HostRuntime.h"
#include "simhost/DecodeMode.h"
#include "simhost/SimServices.h"
#include "simhost/SoundFormatRegistry.h"
#include "tests/unit/AudioFixtures.h"

namespace bench {

struct DecoderStart {
    double openMs = 0;
    double firstMs = 0;  // the first 100 ms of PCM, after Open
    double wholeMs = 0;  // Open to the last byte
    double peakMib = -1;
};

// One run: the decoder of `typeName` in `mode` on `image`, read as the
// module reads, its first 100 ms timed apart.
inline DecoderStart TimeDecoderStart(simhost::DecodeMode mode, std::u16string_view typeName,
                                     const std::vector<uint8_t>& image, uint32_t firstBytes) {
    DecoderStart figures;
    simhost::SimDecoder* decoder = simhost::SoundFormatRegistry::DecoderFor(typeName, mode)();
    tornello::HostMemStream stream;
    simhost::MemStreamInit(&stream);
    simhost::MemStreamAttach(&stream, image.data(), static_cast<uint32_t>(image.size()));
    std::vector<uint8_t> first(firstBytes);
    const bool peakReset = ResetPeak();
    const long baseKb = StatusKb("VmRSS");

    const auto start = Clock::now();
    decoder->Open(&stream);
    const auto opened = Clock::now();
    const uint32_t size = decoder->GetDataSize();
    decoder->SetPosition(0);
    uint32_t got = 0;
    decoder->Read(first.data(), firstBytes, &got);
    const auto firstRead = Clock::now();
    if (peakReset) figures.peakMib = (StatusKb("VmHWM") - baseKb) / 1024.0;

    std::vector<uint8_t> rest(size > got ? size - got : 0);
    const auto restStart = Clock::now();
    uint32_t restGot = 0;
    decoder->Read(rest.data(), static_cast<uint32_t>(rest.size()), &restGot);
    const auto end = Clock::now();
    if (got != firstBytes || restGot != rest.size()) std::fprintf(stderr, "short read\n");

    figures.openMs = Ms(opened - start);
    figures.firstMs = Ms(firstRead - opened);
    figures.wholeMs = Ms(firstRead - start) + Ms(end - restStart);
    simhost::MemStreamDetach(&stream, image.data());
    decoder->Close();
    decoder->Release();
    simhost::MemStreamDestroy(&stream);
    return figures;
}

inline void PrintDecoderStartFigures(int runs) {
    constexpr uint32_t kRate = 44100;
    constexpr uint32_t kSeconds = 180;
    const uint32_t firstBytes = kRate / 10 * 4;
    std::vector<float> music = MusicLike(kRate, kRate * kSeconds, 2);
    const struct {
        const char* kind;
        std::u16string type;
        std::vector<uint8_t> image;
    } sources[] = {
        {"WAV", u"wav", fixtures::EncodeWav({1, 16, 2, kRate}, music)},
        {"Ogg", u"ogg", fixtures::EncodeOgg(2, kRate, music)},
        {"MP3", u"mp3", fixtures::EncodeMp3(2, kRate, music)},
    };
    music = {};

    std::printf("decoders of the simulated host on %u s of %.1f kHz stereo: Open, then the first "
                "100 ms of PCM\n(GetDataSize, SetPosition(0), one Read of %u bytes); medians of "
                "%d runs\n",
                kSeconds, kRate / 1000.0, firstBytes, runs);
    std::printf("  %-4s %-10s %10s %14s %14s %16s\n", "", "mode", "Open ms", "first 100 ms",
                "Open to end ms", "peak to 100 ms");
    for (const auto& source : sources) {
        for (const simhost::DecodeMode mode :
             {simhost::DecodeMode::kAtOpen, simhost::DecodeMode::kStreaming}) {
            std::vector<double> open, first, whole, peak;
            for (int run = 0; run < runs; ++run) {
                const DecoderStart figures = TimeDecoderStart(mode, source.type, source.image,
                                                              firstBytes);
                open.push_back(figures.openMs);
                first.push_back(figures.firstMs);
                whole.push_back(figures.wholeMs);
                peak.push_back(figures.peakMib);
            }
            const std::string modeName(simhost::DecodeModeName(mode));
            std::printf("  %-4s %-10s %10.2f %11.3f ms %14.1f %12.1f MiB\n", source.kind,
                        modeName.c_str(), Median(open), Median(first), Median(whole),
                        Median(peak));
        }
    }
    std::printf("  (PCM of the whole source: %.1f MiB; peak -1: not measured)\n",
                kRate * kSeconds * 4 / (1024.0 * 1024.0));
}

}  // namespace bench
