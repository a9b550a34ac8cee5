// Figures for the conversion of a bank sample: a 180 s 44.1 kHz stereo
// 16-bit WAV rewritten as PCM 44100 Hz mono 16-bit, timed beside
// `sox in.wav -D -c 1 out.wav` on the same file, and the peak memory of the
// conversion against the bound its two buffers imply (2 x S + the source
// image); then the same for a 48 kHz file, resampled as well (sox with
// -r 44100). The files for sox go to a private temporary directory
// (mkdtemp), removed at the end, so that two runs at once never share one.
// Last, what the conversion's decoders cost to start, decoding at Open
// against streaming (bench/DecoderStartFigures.h).
// Prints figures; passes or fails nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/DecoderStartFigures.h"
#include "host/Records.h"
#include "simhost/SimHost.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/native/NativeRecords.h"
#include "tests/unit/AudioFixtures.h"
#include "wav/SampleConversion.h"

namespace {

using bench::Clock;
constexpr int kRuns = 5;
constexpr uint32_t kSeconds = 180;

using bench::Median;
using bench::ResetPeak;
using bench::StatusKb;

// A host with the usual registry and one run object.
struct World {
    simhost::SimHost host;
    simhost::native::NativeRecords records;
    std::unique_ptr<simhost::SoundFormatRegistry> registry =
        simhost::SoundFormatRegistry::Standard();
    std::vector<uint64_t> storage = std::vector<uint64_t>(sizeof(tornello::RunData) / 8 + 1);

    World() {
        host.registry = registry.get();
        records.Sync(host);
        records.InitObjectHeader(storage.data(), u"bench");
    }
    tornello::RunData* runData() { return reinterpret_cast<tornello::RunData*>(storage.data()); }
};

// Converts a 180 s stereo 16-bit WAV at `rate` kRuns times and runs sox
// with `soxArguments` on the same file; prints the figures.
bool RunCase(uint32_t rate, const std::string& soxArguments) {
    const uint32_t frames = rate * kSeconds;
    std::vector<float> tone = fixtures::Sine(rate, frames, 440, {0.5, 0.25});
    const std::vector<uint8_t> wav = fixtures::EncodeWav({1, 16, 2, rate}, tone);
    tone = {};
    const bench::PrivateTempDir dir("tornello-conversion-bench");
    if (!dir.Made()) {
        std::fprintf(stderr, "no temporary directory\n");
        return false;
    }
    const auto in = dir / "in.wav";
    const auto out = dir / "out.wav";
    if (!bench::WriteFile(in, wav)) {
        std::fprintf(stderr, "cannot write %s\n", in.c_str());
        return false;
    }

    std::vector<double> convertMs;
    long peakKb = -1;
    uint32_t convertedSize = 0;
    for (int run = 0; run < kRuns; ++run) {
        World world;
        const int32_t handle =
            world.host.bank.Add(u"in", wav.data(), static_cast<uint32_t>(wav.size()));
        const bool peakReset = ResetPeak();
        const long baseKb = StatusKb("VmRSS");
        const auto start = Clock::now();
        const bool converted = tornello::ConvertSampleToWav(
            tornello::TakeHostSnapshot(world.runData()->Host()), handle, u"in");
        convertMs.push_back(bench::Ms(Clock::now() - start));
        if (!converted) {
            std::fprintf(stderr, "conversion failed\n");
            return false;
        }
        if (peakReset) peakKb = std::max(peakKb, StatusKb("VmHWM") - baseKb);
        convertedSize = *world.host.bank.Length(handle);
    }

    std::vector<double> soxMs;
    const std::string command =
        "sox '" + in.string() + "' " + soxArguments + " '" + out.string() + "' 2>/dev/null";
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0) break;
        soxMs.push_back(bench::Ms(Clock::now() - start));
    }

    const double mib = 1024.0 * 1024.0;
    const uint64_t sourceBytes = wav.size();
    const uint64_t pcmBytes = convertedSize - 47;  // S
    const double bound = (2.0 * pcmBytes + sourceBytes) / mib;
    std::printf("conversion of a %u s %.1f kHz stereo 16-bit WAV (%.1f MiB) to 44100 Hz mono\n",
                kSeconds, rate / 1000.0, sourceBytes / mib);
    std::printf("  ConvertSampleToWav   median %8.1f ms  best %8.1f ms  (%d runs)\n",
                Median(convertMs), *std::min_element(convertMs.begin(), convertMs.end()), kRuns);
    if (soxMs.empty()) {
        std::printf("  sox %-16s not run (sox not found)\n", soxArguments.c_str());
    } else {
        const double ratio = Median(convertMs) / Median(soxMs);
        std::printf("  sox %-16s median %8.1f ms  best %8.1f ms  (process included)\n",
                    soxArguments.c_str(), Median(soxMs),
                    *std::min_element(soxMs.begin(), soxMs.end()));
        std::printf("  ratio conversion/sox %8.2f  (target: at most 2.00) %s\n", ratio,
                    ratio <= 2.0 ? "within" : "OVER");
    }
    std::printf("  memory: S = %.1f MiB, source image = %.1f MiB, bound 2 x S + image = %.1f MiB\n",
                pcmBytes / mib, sourceBytes / mib, bound);
    if (peakKb < 0) {
        std::printf("  peak not measured (/proc/self/clear_refs unavailable)\n");
    } else {
        const double peak = peakKb / 1024.0 + sourceBytes / mib;
        // What the bound leaves out: the decoder's and resampler's own
        // working memory, and code and stack touched for the first time.
        std::printf("  peak during conversion, source image included: %.1f MiB (bound %+.1f MiB)\n",
                    peak, peak - bound);
    }
    return true;
}

}  // namespace

int main() {
    bench::MapLargeBlocks();
    // The case the target is set for, then one that resamples as well.
    if (!RunCase(44100, "-D -c 1")) return 1;
    if (!RunCase(48000, "-D -c 1 -r 44100")) return 1;
    bench::PrintDecoderStartFigures(kRuns);
    return 0;
}
