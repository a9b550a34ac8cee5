// Figures for tornello-play's audition page (--page) of a 3-minute stereo
// track at 44.1 kHz: its size, and the time to cut its excerpts, write the
// HTML and put it on disk. The page is the one an audition of a tagged
// track with --suggest writes: its two joins heard (intro -> loop and
// loop -> loop) and the tagged and the suggested length side by side.
// Compare the time with the audition's own (tornello-play on such a track).
//
//   build/native/bench/page_bench [--runs N]   (N at least 1, 5 by default)
//
// Prints figures; passes or fails nothing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/BenchSupport.h"
#include "tools/cli/AuditionPageContent.h"
#include "tools/page/PageHtml.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kFrames = 180 * kRate;
constexpr uint64_t kIntroFrames = 12 * kRate;
constexpr uint64_t kLoopFrames = 160 * kRate;

play::Pcm16 Track() {
    const std::vector<float> music = bench::MusicLike(kRate, kFrames, 2);
    play::Pcm16 track{2, kRate, {}};
    track.samples.reserve(music.size());
    for (const float v : music) track.samples.push_back(static_cast<int16_t>(std::lround(v * 20000)));
    return track;
}

play::IdealSamples Ideal(const std::vector<uint8_t>& bytes) {
    const std::span<const uint8_t> all(bytes);
    return {all.first(kIntroFrames * 4), all.subspan(kIntroFrames * 4, kLoopFrames * 4), 2};
}

// What a listener hears of it: the intro, the loop, and the loop again.
play::Pcm16 Heard(const play::IdealSamples& ideal) {
    play::Pcm16 heard{2, kRate, {}};
    for (uint64_t f = 0; f < kIntroFrames + 2 * kLoopFrames; ++f) {
        for (uint16_t c = 0; c < 2; ++c) heard.samples.push_back(*ideal.At(f, c));
    }
    return heard;
}

play::AuditionPage Page(const play::Pcm16& track, const play::Pcm16& heard, const play::IdealSamples& ideal) {
    const std::vector<play::HeardJoin> joins = {
        {play::JoinKind::kIntroToLoop, kIntroFrames, 1, 0, {}},
        {play::JoinKind::kLoopToLoop, kIntroFrames + kLoopFrames, 1, kLoopFrames, {}}};
    play::LoopSuggestion suggestion;
    suggestion.loopStart = kIntroFrames;
    suggestion.currentLength = kLoopFrames;
    suggestion.suggestedLength = kLoopFrames + 205;
    play::AuditionPage page{"page bench", {}, {}};
    page.sections.push_back(play::HeardJoinsSection("the track", joins, heard, ideal, true));
    page.sections.push_back(play::SuggestionSection(suggestion, track));
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::atoi(argv[2]);
    if (runs < 1) {
        std::fprintf(stderr, "usage: page_bench [--runs N]   (N at least 1)\n");
        return 2;
    }
    bench::PrivateTempDir dir("page-bench");
    if (!dir.Made()) return 1;
    const play::Pcm16 track = Track();
    std::vector<uint8_t> bytes(track.samples.size() * 2);
    std::memcpy(bytes.data(), track.samples.data(), bytes.size());
    const play::IdealSamples ideal = Ideal(bytes);
    const play::Pcm16 heard = Heard(ideal);

    std::vector<double> ms;
    uintmax_t size = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = bench::Clock::now();
        const play::AuditionPage page = Page(track, heard, ideal);
        play::WriteAuditionPage((dir / "page.html").string(), page);
        ms.push_back(bench::Ms(bench::Clock::now() - start));
        size = std::filesystem::file_size(dir / "page.html");
    }
    std::printf("page of a 3-minute stereo track (2 joins heard, 2 lengths side by side):\n");
    std::printf("  size %.2f MB (%ju bytes)\n", size / 1e6, size);
    std::printf("  cut, written and saved in %.1f ms (median of %d), best %.1f ms\n", bench::Median(ms), runs,
                bench::Best(ms));
    return 0;
}
