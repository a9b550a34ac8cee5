// A pair that starts from the first decoded half second, played in real
// time: the player's clock follows the wall clock, whatever the module's
// threads manage meanwhile, as a real host's mixer does. Run it on a core
// that other processes share (taskset, a busy loop beside it) to see what a
// starved decode does: either it keeps ahead of the player and the music
// is seamless, or the fill gives up before the player reaches a byte it has
// not written (status -1, data lost) and nothing stale is heard.
//
// The world is the simulated host with the module linked in, one run
// object and sources of 180 s stereo music at 44.1 kHz (an Ogg Vorbis pair
// by default; WAV and MP3 pairs on request). Three threads drive it:
//   - a clock thread advances the player by the wall-clock milliseconds
//     elapsed, every few milliseconds: not in lockstep with the fill, so
//     the mixer reads the ring while the fill writes other bytes of it, as
//     in a real host (do not run this under ThreadSanitizer);
//   - the host's thread (main) runs PlayTornello once, then HandleRunObject
//     every 16 ms like a game at 60 frames a second, and reads the status
//     after each tick;
//   - the module's own worker and fill thread.
// After the run, every heard byte is compared with the ideal stream of the
// pair: the intro's and loop's PCM as the bank holds them once the decode is
// done, or, when the fill gave up before the sources were stored, as a
// TornelloPreLoad of copies of the same files by a second object converts
// them whole.
//
// Prints figures; passes or fails nothing.
//
//   build/native/bench/starved_start_bench [--seconds S] [--pair ogg|wav|mp3|all]
//   (S at least 2; 25 by default; the Ogg pair by default)
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchWorld.h"
#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/IdealStream.h"
#include "simhost/PcmLayout.h"
#include "simhost/Session.h"
#include "simhost/native/linked/LinkedHost.h"
#include "tests/unit/AudioFixtures.h"

namespace {

using bench::Clock;
using std::chrono::milliseconds;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 180;
constexpr int32_t kChannel = 1;
constexpr milliseconds kFrame{16};     // the host's thread ticks at 60 fps
constexpr milliseconds kClockStep{3};  // the clock thread's sleep between advances

struct Sources {
    std::string kind;  // "WAV", "Ogg", "MP3"
    std::vector<uint8_t> intro, loop;
};

// The shared world, with what this benchmark asks of it.
struct World : bench::World {
    int32_t GeneratingStatus() {
        return session.Expression(object, tornello::kGetGeneratingStatus);
    }

    // The PCM of a stored image, and its format; empty when it holds none.
    std::vector<uint8_t> StoredPcm(int32_t handle, simhost::PcmLayout* format = nullptr) {
        return host.bank.Inspect(handle, [format](const uint8_t* image, size_t length) {
            std::vector<uint8_t> pcm;
            if (const auto layout = simhost::ReadPcmLayout(image, length)) {
                if (format != nullptr) *format = *layout;
                pcm.assign(image + layout->dataOffset,
                           image + layout->dataOffset + layout->dataSize);
            }
            return pcm;
        });
    }
    std::vector<uint8_t> Image(int32_t handle) { return host.bank.Image(handle); }
};

// What the clock thread saw, in milliseconds since PlayTornello was called.
// Written by the clock thread only, read once it has ended.
struct ClockRecord {
    std::optional<double> firstSound;  // the merged sample was first played
    int64_t headBytes = 0;             // stream bytes in the ring then
    bool decodingAtStart = false;      // the rest was still to be decoded then
    std::optional<double> decodeEnd;   // the decode no longer ran
    uint64_t advancedMs = 0;           // the player's clock in all
    double longestStepMs = 0;          // the longest wait between two advances
};

// Advances the player by the wall-clock time elapsed since `start`, every
// kClockStep or as soon as the thread runs again, until `stop`.
void RunClock(World& world, Clock::time_point start, const std::atomic<bool>& stop,
              ClockRecord& record) {
    auto last = Clock::now();
    while (!stop.load()) {
        std::this_thread::sleep_for(kClockStep);
        const auto now = Clock::now();
        record.longestStepMs = std::max(record.longestStepMs, bench::Ms(now - last));
        last = now;
        const double sinceStart = bench::Ms(now - start);
        const auto due = static_cast<uint64_t>(sinceStart);
        if (due > record.advancedMs) {
            world.host.player.Advance(static_cast<uint32_t>(due - record.advancedMs));
            record.advancedMs = due;
        }
        if (!record.firstSound) {
            if (world.host.player.PlayCalls().empty()) continue;
            record.firstSound = sinceStart;
            const tornello::PlaybackStatus status = world.Status();
            record.headBytes = status.streamWritten;
            record.decodingAtStart = status.decodingWhilePlaying != 0;
        }
        if (!record.decodeEnd && !world.Status().decodingWhilePlaying) {
            record.decodeEnd = sinceStart;
        }
    }
}

// CPU time of the whole process in milliseconds, all threads.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int CoresAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return -1;
    return CPU_COUNT(&set);
}

struct StatusSeen {
    int32_t value;
    double atMs;
};

void RunPair(const Sources& sources, double seconds) {
    World world;
    const int32_t intro = world.Add(u"intro", sources.intro);
    const int32_t loop = world.Add(u"loop", sources.loop);
    // Copies of the files for the reference decode, untouched until then.
    const int32_t introCopy = world.Add(u"intro copy", sources.intro);
    const int32_t loopCopy = world.Add(u"loop copy", sources.loop);

    std::printf("  %s pair, intro and loop of %u s stereo %.1f kHz, %.0f s in real time\n",
                sources.kind.c_str(), kSeconds, kRate / 1000.0, seconds);
    std::atomic<bool> stop{false};
    ClockRecord record;
    const double cpuBefore = ProcessCpuMs();
    const auto start = Clock::now();
    std::thread clock(RunClock, std::ref(world), start, std::cref(stop), std::ref(record));
    world.session.RunAction(world.object, tornello::kPlayTornello,
                            {simhost::SampleParam(intro), simhost::SampleParam(loop),
                             simhost::NumberParam(kChannel), simhost::NumberParam(0)});

    // The host's thread: a tick every frame; a frame that comes late is not
    // made up for. Statuses are noted from the first that is not 0 (the
    // music has begun), without repeats.
    std::vector<StatusSeen> statuses;
    double longestFrameMs = 0;
    auto next = start;
    auto lastTick = start;
    const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        next += kFrame;
        std::this_thread::sleep_until(next);
        const auto now = Clock::now();
        if (now - next > kFrame) next = now;
        longestFrameMs = std::max(longestFrameMs, bench::Ms(now - lastTick));
        lastTick = now;
        world.session.HandleRunObject(world.object);
        const int32_t status = world.GeneratingStatus();
        if ((!statuses.empty() || status != 0) &&
            (statuses.empty() || statuses.back().value != status)) {
            statuses.push_back({status, bench::Ms(Clock::now() - start)});
        }
        // Given up: nothing more will be heard.
        if (status == tornello::kFillDataLost && !world.Status().fillRunning) break;
    }
    const double wallMs = bench::Ms(Clock::now() - start);
    stop = true;
    clock.join();
    const double cpuMs = ProcessCpuMs() - cpuBefore;
    const std::vector<uint8_t> heard = world.host.player.Heard(kChannel);

    // The clock has stopped; a decode still under way goes on to its end.
    const auto waitStart = Clock::now();
    while (world.Status().decodingWhilePlaying &&
           Clock::now() - waitStart < std::chrono::minutes(3)) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    const bool stillDecoding = world.Status().decodingWhilePlaying != 0;
    const double afterRunMs = bench::Ms(Clock::now() - waitStart);
    const int32_t finalStatus = world.GeneratingStatus();
    const bool lost = finalStatus == tornello::kFillDataLost;
    const bool stored = !stillDecoding && !lost && record.firstSound.has_value();

    // The reference: the copies decoded whole by another object's preload.
    simhost::Session::RunObject* other = world.session.CreateRunObject(u"reference", false);
    world.session.RunAction(other, tornello::kTornelloPreLoad,
                            {simhost::SampleParam(introCopy), simhost::SampleParam(loopCopy)});
    simhost::PcmLayout format;
    const std::vector<uint8_t> introPcm = world.StoredPcm(stored ? intro : introCopy, &format);
    const std::vector<uint8_t> loopPcm = world.StoredPcm(stored ? loop : loopCopy);
    world.session.DestroyRunObject(other, 0);
    const double bytesPerMs = format.sampleRate * static_cast<double>(format.blockAlign) / 1000;

    std::printf("    cores allowed: %d; process CPU %.0f ms over %.0f ms of wall time (%.2f "
                "cores)\n",
                CoresAllowed(), cpuMs, wallMs, cpuMs / std::max(wallMs, 1.0));
    std::printf("    longest frame of the host's thread: %.1f ms (16 wanted); longest step of "
                "the clock: %.1f ms (3 wanted); clock advanced %llu ms\n",
                longestFrameMs, record.longestStepMs,
                static_cast<unsigned long long>(record.advancedMs));
    if (!record.firstSound) {
        std::puts("    first sound: none within the run");
    } else {
        std::printf("    first sound: %.1f ms after PlayTornello, %.0f ms of music in the ring "
                    "then%s\n",
                    *record.firstSound,
                    bytesPerMs > 0 ? static_cast<double>(record.headBytes) / bytesPerMs : 0.0,
                    record.decodingAtStart ? ", the rest still to decode" : ", all of it");
    }
    if (stored) {
        const double at = record.decodeEnd ? *record.decodeEnd : wallMs + afterRunMs;
        std::printf("    decode: finished, sources stored whole, %.0f ms after PlayTornello%s\n",
                    at, record.decodeEnd ? "" : " (after the run, the clock stopped)");
        const bool asPreload = world.Image(intro) == world.Image(introCopy) &&
                               world.Image(loop) == world.Image(loopCopy);
        std::printf("    stored sources equal a preload's of the same files: %s\n",
                    asPreload ? "yes" : "NO");
    } else if (lost) {
        std::puts("    decode: given up with the fill (data lost), sources not stored whole");
    } else {
        std::puts("    decode: not finished");
    }
    std::string sequence;
    for (const StatusSeen& seen : statuses) {
        if (!sequence.empty()) sequence += ", ";
        sequence += std::to_string(seen.value) + " (" +
                    std::to_string(static_cast<long>(seen.atMs)) + " ms)";
    }
    std::printf("    statuses seen: %s; after the run: %d\n",
                sequence.empty() ? "none" : sequence.c_str(), finalStatus);

    const simhost::SeamComparison seam = simhost::CompareWithIdeal(heard, introPcm, loopPcm);
    const double heardMs = bytesPerMs > 0 ? static_cast<double>(heard.size()) / bytesPerMs : 0;
    std::printf("    heard: %zu bytes (%.0f ms of music; %.0f ms of wall time after the first "
                "sound); differing bytes: %llu\n",
                heard.size(), heardMs,
                record.firstSound ? wallMs - *record.firstSound : 0.0,
                static_cast<unsigned long long>(seam.differing));
    if (!seam.Seamless()) {
        std::printf("    first wrong byte: heard byte %llu (%.1f ms), %s\n",
                    static_cast<unsigned long long>(seam.firstDifference),
                    static_cast<double>(seam.firstDifference) / bytesPerMs,
                    simhost::DescribeIdealByte(seam.firstDifference, introPcm.size(),
                                               loopPcm.size())
                        .c_str());
    }
    const char* verdict = !seam.Seamless() ? "WRONG BYTES HEARD"
                          : heard.empty()  ? "nothing heard"
                          : lost           ? "stopped as data lost, no stale byte heard"
                                           : "seamless";
    std::printf("    verdict: %s\n", verdict);
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 25;
    std::string pair = "ogg";
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--pair") == 0) pair = argv[++i];
    }
    seconds = std::max(seconds, 2.0);
    const bench::PrivateTempDir dir("tornello-starved-bench");
    if (!dir.Made()) {
        std::puts("starved-start benchmark not run: no temporary directory");
        return 1;
    }

    const uint32_t frames = kRate * kSeconds;
    std::vector<float> music = bench::MusicLike(kRate, frames, 2);
    // The loop is the intro a little later, so that the two differ.
    std::vector<float> later(music.begin() + 2 * kRate, music.end());
    later.insert(later.end(), music.begin(), music.begin() + 2 * kRate);
    const std::vector<uint8_t> introWav = fixtures::EncodeWav({1, 16, 2, kRate}, music);
    const std::vector<uint8_t> loopWav = fixtures::EncodeWav({1, 16, 2, kRate}, later);
    music = {}, later = {};

    const bool all = pair == "all";
    std::vector<Sources> pairs;
    if (all || pair == "wav") pairs.push_back({"WAV", introWav, loopWav});
    if (all || pair == "ogg") {
        if (bench::HaveTool("oggenc")) {
            auto oggenc = [](const std::string& in, const std::string& out) {
                return "oggenc -Q -q 5 --serial 1 -o '" + out + "' '" + in + "'";
            };
            Sources ogg{"Ogg", bench::EncodeWithTool(dir, "intro-ogg", introWav, oggenc),
                        bench::EncodeWithTool(dir, "loop-ogg", loopWav, oggenc)};
            if (!ogg.intro.empty() && !ogg.loop.empty()) pairs.push_back(std::move(ogg));
        } else {
            std::puts("oggenc (vorbis-tools) not found: no Ogg pair");
        }
    }
    if (all || pair == "mp3") {
        if (bench::HaveTool("lame")) {
            auto lame = [](const std::string& in, const std::string& out) {
                return "lame --quiet --noreplaygain -b 192 '" + in + "' '" + out + "'";
            };
            Sources mp3{"MP3", bench::EncodeWithTool(dir, "intro-mp3", introWav, lame),
                        bench::EncodeWithTool(dir, "loop-mp3", loopWav, lame)};
            if (!mp3.intro.empty() && !mp3.loop.empty()) pairs.push_back(std::move(mp3));
        } else {
            std::puts("lame not found: no MP3 pair");
        }
    }
    if (pairs.empty()) {
        std::printf("no pair to play (--pair %s: ogg, wav, mp3 or all)\n", pair.c_str());
        return 1;
    }

    std::puts("A pair started from its decoded head, the player's clock in real time "
              "(simulated host, module linked in)");
    for (const Sources& sources : pairs) RunPair(sources, seconds);
    return 0;
}
