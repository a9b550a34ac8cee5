// Figures for the loop search (tools/LoopFinder.h) of a 3-minute stereo
// track at 44.1 kHz: the wall time and the thread's CPU time of the whole
// search, how it divides into its steps, and the peak memory it adds to
// the track's own. Three tracks, made in code: music with an intro of 12 s
// and a loop of 84 s played twice (what the search should find), the same
// through Ogg Vorbis (libvorbisenc's default quality, decoded by
// libvorbisfile), and 90 bars that never repeat (every lag the spectra
// nominate goes through the waveform and is turned down). Run it on one
// core:
//
//   taskset -c 0 build/native/bench/loop_finder_bench [--runs N]
//   (N at least 1, 3 by default; the median and the best are printed)
//
// Prints figures; passes or fails nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tools/loops/LoopFinder.h"
#include "tools/tests/Signals.h"
#include "tools/tests/SyntheticMusic.h"

namespace {

using play::Pcm16;
using play::signals::Bars;
using play::signals::Groove;
using play::signals::Joined;
using play::signals::ThroughVorbis;

constexpr Groove kGroove{44100, 2, 120};  // a bar of 2 s

struct Track {
    const char* name;
    Pcm16 sound;
    uint64_t introFrames = 0, loopFrames = 0;  // 0 where nothing repeats
};

struct Run {
    double wallMs = 0, cpuMs = 0, peakMiB = 0;
    std::map<std::string, double> stageMs;  // from the stage's first report to the next stage's
    play::LoopSearch search;
};

Run SearchOnce(const Pcm16& sound) {
    Run run;
    bench::PeakWatch peak;
    peak.Begin();
    std::string stage;
    bench::Clock::time_point stageStart{};
    const auto start = bench::Clock::now();
    const double cpuStart = bench::ThreadCpuMs();
    run.search = play::FindLoops(sound, [&](const char* name, double) {
        if (stage == name) return;
        const auto now = bench::Clock::now();
        if (!stage.empty()) run.stageMs[stage] = bench::Ms(now - stageStart);
        stage = name;
        stageStart = now;
    });
    const auto end = bench::Clock::now();
    run.cpuMs = bench::ThreadCpuMs() - cpuStart;
    run.wallMs = bench::Ms(end - start);
    if (!stage.empty()) run.stageMs[stage] = bench::Ms(end - stageStart);
    run.peakMiB = peak.SinceBegin();
    return run;
}

void Report(const Track& track, int runs) {
    std::vector<double> wall, cpu, peak;
    std::map<std::string, std::vector<double>> stages;
    Run last;
    for (int i = 0; i < runs; ++i) {
        last = SearchOnce(track.sound);
        wall.push_back(last.wallMs);
        cpu.push_back(last.cpuMs);
        peak.push_back(last.peakMiB);
        for (const auto& [name, ms] : last.stageMs) stages[name].push_back(ms);
    }
    const double trackMiB = double(track.sound.samples.size() * sizeof(int16_t)) / (1 << 20);
    std::printf("%s: %.1f s, %u Hz, %u ch (%.1f MiB of 16-bit PCM)\n", track.name,
                track.sound.Seconds(track.sound.Frames()), track.sound.rate, track.sound.channels, trackMiB);
    std::printf("  search: wall %.0f ms median, %.0f ms best; thread CPU %.0f ms median\n",
                bench::Median(wall), bench::Best(wall), bench::Median(cpu));
    for (const char* name : {"beats", "spectra", "repeats", "waveform"}) {
        std::printf("    %-8s %6.0f ms median\n", name, bench::Median(stages[name]));
    }
    std::printf("  peak memory added by the search: %.1f MiB (%.2f times the track's PCM)\n",
                bench::Median(peak), bench::Median(peak) / trackMiB);
    std::printf("  tempo %.1f bpm; %zu lags examined on the waveform; %zu loops found\n", last.search.bpm,
                last.search.lagsTried, last.search.candidates.size());
    for (const play::LoopCandidate& c : last.search.candidates) {
        std::printf("    start %llu (%.3f s) length %llu (%.3f s): similarity %.4f, coverage %.2f, "
                    "beats %zu, on beat %s/%s, loop join %.2f %s, rank %.3f\n",
                    static_cast<unsigned long long>(c.start), c.startSeconds,
                    static_cast<unsigned long long>(c.length), c.lengthSeconds, c.similarity, c.coverage,
                    c.beats, c.startOnBeat ? "yes" : "no", c.endOnBeat ? "yes" : "no", c.loopJoin.score,
                    play::VerdictName(c.loopJoin.verdict), c.rank);
    }
    if (track.loopFrames > 0) {
        std::printf("  made with: start %llu, length %llu\n", static_cast<unsigned long long>(track.introFrames),
                    static_cast<unsigned long long>(track.loopFrames));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[++i]));
    }
    bench::MapLargeBlocks();
    const Pcm16 intro = Bars(kGroove, 6, 100), loop = Bars(kGroove, 42, 200);
    const Track looped{"intro 12 s + loop 84 s twice", Joined(Joined(intro, loop), loop), intro.Frames(),
                       loop.Frames()};
    Report(looped, runs);
    const Track vorbis{"the same through Ogg Vorbis", ThroughVorbis(looped.sound), looped.introFrames,
                       looped.loopFrames};
    Report(vorbis, runs);
    const Track through{"90 bars that never repeat", Bars(kGroove, 90, 1000)};
    Report(through, runs);
}
