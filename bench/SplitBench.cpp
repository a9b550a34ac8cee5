// Figures for the Ogg loop-tag split (SplitOggByLoopTags): the time it
// takes beside a plain libvorbisfile decode of the same file into one
// buffer sized from ov_pcm_total, in the same process, and its peak memory
// as a multiple of the PCM size; for 44.1 and 48 kHz stereo, 30 s and
// 180 s. The growing path (the whole sound into one growing buffer, then
// cut: the split before it was sized) is timed beside them.
//
// The inputs: a music-like signal written as WAV into a private temporary
// directory (mkdtemp) and encoded there by oggenc at quality 5 with the tags
// LOOPSTART=10 s and LOOPLENGTH=up to the last frame, so that the split
// decodes the whole file as the plain decode does. The directory goes at
// the end. Prints figures; passes or fails nothing.
//
//   build/native/bench/split_bench [--runs N] [--seconds 30|180] [--rate 44100|48000]
//   (N at least 5, 7 by default; without --seconds or --rate, every case)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "ogg/OggLoopSplit.h"
#include "ogg/OggMemorySource.h"
#include "tests/unit/AudioFixtures.h"

namespace {

constexpr uint32_t kIntroSeconds = 10;

struct Input {
    uint32_t rate;
    uint32_t seconds;
    std::vector<uint8_t> ogg;
};

// The plain decode the split is held against: open, ov_pcm_total, one
// buffer of that size (not zeroed), ov_read into it in 4096-byte reads as
// the split makes them. Returns the bytes decoded.
size_t PlainDecode(const std::vector<uint8_t>& ogg) {
    tornello::OggMemorySource source{ogg.data(), static_cast<uint32_t>(ogg.size()), 0};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, tornello::OggMemoryCallbacks()) < 0) return 0;
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    size_t done = 0;
    if (info != nullptr && frames > 0) {
        const size_t total = static_cast<size_t>(frames) * static_cast<size_t>(info->channels) * 2;
        const std::unique_ptr<char[]> pcm(new char[total]);
        int link = 0;
        while (done < total) {
            const int length = static_cast<int>(std::min<size_t>(4096, total - done));
            const long n = ov_read(&file, pcm.get() + done, length, 0, 2, 1, &link);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
    }
    ov_clear(&file);
    return done;
}

struct Series {
    std::vector<double> ms;     // wall time
    std::vector<double> cpuMs;  // the thread's CPU time
    long peakKb = -1;  // the largest of the runs; -1 when not measured
};

// Runs `work` once, adding its time and its peak resident memory above
// what the process held before it.
template <typename Work>
void MeasureOnce(Series& series, Work work) {
    const bool peakReset = bench::ResetPeak();
    const long baseKb = bench::StatusKb("VmRSS");
    const double cpuStart = bench::ThreadCpuMs();
    const auto start = bench::Clock::now();
    work();
    series.ms.push_back(bench::Ms(bench::Clock::now() - start));
    series.cpuMs.push_back(bench::ThreadCpuMs() - cpuStart);
    if (peakReset) series.peakKb = std::max(series.peakKb, bench::StatusKb("VmHWM") - baseKb);
}

bool MakeInput(const bench::PrivateTempDir& dir, Input& input) {
    const uint32_t frames = input.rate * input.seconds;
    const std::string name = std::to_string(input.rate) + "-" + std::to_string(input.seconds);
    const auto wav = dir / (name + ".wav");
    const auto ogg = dir / (name + ".ogg");
    {
        const std::vector<uint8_t> image = fixtures::EncodeWav(
            {1, 16, 2, input.rate}, bench::MusicLike(input.rate, frames, 2));
        if (!bench::WriteFile(wav, image)) return false;
    }
    const uint32_t loopStart = kIntroSeconds * input.rate;
    const std::string command = "oggenc -Q -q 5 --serial 1 -c LOOPSTART=" +
                                std::to_string(loopStart) + " -c LOOPLENGTH=" +
                                std::to_string(frames - loopStart) + " -o '" + ogg.string() +
                                "' '" + wav.string() + "'";
    if (std::system(command.c_str()) != 0) return false;
    std::filesystem::remove(wav);
    input.ogg = bench::ReadFile(ogg);
    return !input.ogg.empty();
}

struct CaseResult {
    bool ok = false;
    double sizedRatio = 0;     // wall time, medians
    double sizedCpuRatio = 0;  // the thread's CPU time, medians
    double sizedPeak = 0;  // x PCM; 0 when not measured
};

CaseResult RunCase(const Input& input, int runs) {
    CaseResult result;
    const auto size = static_cast<uint32_t>(input.ogg.size());
    // Once beforehand: the two paths agree, the sized one is taken, and
    // the size of the PCM.
    const size_t pcmBytes = PlainDecode(input.ogg);
    {
        const tornello::SplitOutcome sized = tornello::SplitOggSized(input.ogg.data(), size);
        const tornello::SplitOutcome growing = tornello::SplitOggGrowing(input.ogg.data(), size);
        if (sized.path != tornello::SplitPath::kSized || pcmBytes == 0 ||
            sized.images.intro != growing.images.intro || sized.images.loop != growing.images.loop) {
            std::fprintf(stderr, "the split did not go sized, or the paths disagree\n");
            return result;
        }
    }

    Series plain, sized, growing;
    size_t sink = 0;  // keeps the work from being optimised away
    auto runPlain = [&] { MeasureOnce(plain, [&] { sink += PlainDecode(input.ogg); }); };
    auto runSized = [&] {
        MeasureOnce(sized, [&] {
            sink += tornello::SplitOggByLoopTags(input.ogg.data(), size).loop.size();
        });
    };
    auto runGrowing = [&] {
        MeasureOnce(growing, [&] {
            sink += tornello::SplitOggGrowing(input.ogg.data(), size).images.loop.size();
        });
    };
    // One warm-up of each, then the runs, the order turning each time so
    // that neither side always goes first.
    runPlain(), runSized(), runGrowing();
    plain = {}, sized = {}, growing = {};
    for (int run = 0; run < runs; ++run) {
        switch (run % 3) {
            case 0: runPlain(), runSized(), runGrowing(); break;
            case 1: runSized(), runGrowing(), runPlain(); break;
            default: runGrowing(), runPlain(), runSized(); break;
        }
    }
    if (sink == 0) std::puts("");

    const double mib = 1024.0 * 1024.0;
    std::printf("%u s %.1f kHz stereo Ogg Vorbis q5 (%.2f MiB), PCM %.1f MiB; LOOPSTART=%u s, "
                "loop to the last frame\n",
                input.seconds, input.rate / 1000.0, input.ogg.size() / mib, pcmBytes / mib,
                kIntroSeconds);
    const double plainMs = bench::Median(plain.ms);
    const double plainCpuMs = bench::Median(plain.cpuMs);
    auto line = [&](const char* what, const Series& series) {
        std::printf("  %-34s median %7.1f ms (best %7.1f) %6.3f x plain; CPU %7.1f ms %6.3f x",
                    what, bench::Median(series.ms), bench::Best(series.ms),
                    bench::Median(series.ms) / plainMs, bench::Median(series.cpuMs),
                    bench::Median(series.cpuMs) / plainCpuMs);
        if (series.peakKb >= 0) {
            std::printf("  peak %5.3f x PCM", series.peakKb * 1024.0 / static_cast<double>(pcmBytes));
        }
        std::printf("\n");
    };
    line("plain decode (ov_pcm_total buffer)", plain);
    line("split, sized (SplitOggByLoopTags)", sized);
    line("split, growing path (as before)", growing);
    result.ok = true;
    result.sizedRatio = bench::Median(sized.ms) / plainMs;
    result.sizedCpuRatio = bench::Median(sized.cpuMs) / plainCpuMs;
    result.sizedPeak =
        sized.peakKb < 0 ? 0 : sized.peakKb * 1024.0 / static_cast<double>(pcmBytes);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    uint32_t onlySeconds = 0, onlyRate = 0;  // 0: all
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seconds") == 0) onlySeconds = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--rate") == 0) onlyRate = static_cast<uint32_t>(std::atoi(argv[++i]));
    }
    runs = std::max(runs, 5);
    bench::MapLargeBlocks();
    if (!bench::HaveTool("oggenc")) {
        std::puts("split benchmark not run: oggenc (vorbis-tools) not found");
        return 1;
    }
    const bench::PrivateTempDir dir("tornello-split-bench");
    if (!dir.Made()) {
        std::puts("split benchmark not run: no temporary directory");
        return 1;
    }
    std::printf("Ogg loop-tag split against a plain decode, medians of %d runs in one process\n",
                runs);
    bool ok = true;
    std::vector<std::string> verdicts;
    for (const uint32_t seconds : {30u, 180u}) {
        for (const uint32_t rate : {44100u, 48000u}) {
            if ((onlySeconds != 0 && seconds != onlySeconds) || (onlyRate != 0 && rate != onlyRate)) {
                continue;
            }
            Input input{rate, seconds, {}};
            if (!MakeInput(dir, input)) {
                std::printf("could not encode the %u s %u Hz input with oggenc\n", seconds, rate);
                ok = false;
                continue;
            }
            const CaseResult result = RunCase(input, runs);
            ok = ok && result.ok;
            if (result.ok && seconds == 180) {
                char verdict[200];
                std::snprintf(verdict, sizeof verdict,
                              "  %.1f kHz: time %.3f x plain (CPU %.3f x; target 1.02): %s; "
                              "peak %.3f x PCM (target 1.10): %s",
                              rate / 1000.0, result.sizedRatio, result.sizedCpuRatio,
                              result.sizedRatio <= 1.02 ? "within" : "OVER", result.sizedPeak,
                              result.sizedPeak == 0  ? "not measured"
                              : result.sizedPeak <= 1.1 ? "within"
                                                        : "OVER");
                verdicts.push_back(verdict);
            }
        }
    }
    if (!verdicts.empty()) {
        std::puts("targets at 180 s, on wall-time medians (figures to read; the machine may be "
                  "busy):");
        for (const std::string& verdict : verdicts) std::puts(verdict.c_str());
    }
    return ok ? 0 : 1;
}
