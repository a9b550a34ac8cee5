// What the game waits for: for each action, the time the host's thread
// spends in it (the game's frame stalls that long) and the time from the
// action to the first sound (HostPlaySample of the merged sample), in the
// simulated host with the module linked in. Sources of 180 s stereo music
// at 44.1 kHz: a WAV pair, an Ogg Vorbis pair (q5), an MP3 pair (192 kbit/s)
// and one tagged Ogg Vorbis file for oggLoopTag and oggPreLoad.
//
// TornelloPreLoad of a short WAV pair on the host's thread is timed twice:
// alone, and while another object's PlayTornello worker decodes the Ogg
// pair (from the moment its worker has asked for its first decoder). The
// second should cost the first: the host's thread waits for no other
// object's decode.
//
// The same-pair restart (PlayTornello of the pair already playing, while its
// fill runs) copies the whole ring (the loop's PCM) on the host's thread;
// its time is given per MiB beside the copy alone (a memmove between the
// same stored images) and a memmove between two fresh buffers; each starts
// with the caches swept, so that none of them finds the bytes that another
// has just moved.
//
// The Ogg and MP3 inputs are encoded by oggenc and lame in a private
// temporary directory (mkdtemp), removed at the end; a kind whose encoder is
// missing is left out. Prints figures; passes or fails nothing.
//
//   build/native/bench/host_thread_bench [--runs N]   (N at least 5; 5 by default)
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/Session.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/native/linked/LinkedHost.h"
#include "tests/unit/AudioFixtures.h"

namespace {

using bench::Clock;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 180;
constexpr uint32_t kTagIntroSeconds = 10;
using tornello::kPlayTornello;
using tornello::kOggLoopTag;
using tornello::kOggPreLoad;
using tornello::kTornelloPreLoad;
constexpr uint32_t kShortSeconds = 5;  // the pair preloaded beside a decode

constexpr int32_t kChannel = 1;

struct Sources {
    std::string kind;  // "WAV", "Ogg", "MP3"
    std::vector<uint8_t> intro, loop;
};

// One run's world: a host with the usual registry, a running application
// and one run object.
struct World : simhost::native::LinkedHost {
    simhost::Session::RunObject* object = nullptr;

    World() {
        session.StartApp();
        object = session.CreateRunObject(u"music", false);
    }
    ~World() {
        session.DestroyRunObject(object, 0);
        session.EndApp();  // waits for workers
    }

    int32_t Add(const std::u16string& name, const std::vector<uint8_t>& image) {
        return host.bank.Add(name, image.data(), static_cast<uint32_t>(image.size()));
    }
    tornello::RunState& State() { return *object->State(); }

    // Runs an action; returns the time the host's thread spent in it.
    double Action(int code, std::initializer_list<simhost::Parameter> parameters) {
        const auto start = Clock::now();
        session.RunAction(object, code, parameters);
        return bench::Ms(Clock::now() - start);
    }
    double PlayTornello(int32_t intro, int32_t loop) {
        return Action(kPlayTornello, {simhost::SampleParam(intro), simhost::SampleParam(loop),
                                      simhost::NumberParam(kChannel), simhost::NumberParam(0)});
    }
    double OggLoopTag(int32_t source) {
        return Action(kOggLoopTag, {simhost::SampleParam(source), simhost::NumberParam(kChannel),
                                    simhost::NumberParam(0)});
    }

    size_t Plays() const { return host.player.PlayCalls().size(); }
    // Milliseconds from `start` until the player has had more than `before`
    // plays; -1 when none came within 60 s.
    double UntilPlayed(Clock::time_point start, size_t before) {
        while (Plays() <= before) {
            if (Clock::now() - start > std::chrono::seconds(60)) return -1;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return bench::Ms(Clock::now() - start);
    }
    void AwaitWorkers() {
        while (State().activeWorkers.load() != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

// Writes over a buffer larger than the processor's caches, so that what
// is timed next starts from memory, not from a cache the step before it
// filled.
void EvictCaches() {
    static std::vector<uint8_t> sweep(size_t{768} << 20);
    static uint8_t value = 0;
    std::memset(sweep.data(), ++value, sweep.size());
}

// Medians over runs of named figures, printed in the order first added.
class Table {
public:
    void Add(const std::string& name, double value) {
        for (auto& row : rows_) {
            if (row.name == name) {
                row.values.push_back(value);
                return;
            }
        }
        rows_.push_back({name, {value}});
    }
    double MedianOf(const std::string& name) const {
        for (const auto& row : rows_) {
            if (row.name == name) return bench::Median(row.values);
        }
        return 0;
    }
    void Print() const {
        for (const auto& row : rows_) {
            std::printf("    %-58s %9.2f ms  (best %.2f)\n", row.name.c_str(),
                        bench::Median(row.values), bench::Best(row.values));
        }
    }

private:
    struct Row {
        std::string name;
        std::vector<double> values;
    };
    std::vector<Row> rows_;
};

// A pair: PlayTornello of the new pair, the same pair again while its fill
// runs, and TornelloPreLoad followed by PlayTornello.
void RunPair(const Sources& sources, int runs) {
    Table table;
    double ringMiB = 0;
    for (int run = 0; run < runs; ++run) {
        {
            World world;
            const int32_t intro = world.Add(u"intro", sources.intro);
            const int32_t loop = world.Add(u"loop", sources.loop);
            const auto start = Clock::now();
            table.Add("PlayTornello, new pair: host's thread", world.PlayTornello(intro, loop));
            table.Add("PlayTornello, new pair: first sound", world.UntilPlayed(start, 0));
            world.AwaitWorkers();
            // The next tick starts the fill; the restart stops it first.
            world.session.HandleRunObject(world.object);
            while (!world.State().fill.Running()) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            tornello::RunState& state = world.State();
            ringMiB = state.mergedDataSize / (1024.0 * 1024.0);
            const size_t before = world.Plays();
            EvictCaches();
            const double restart = world.PlayTornello(intro, loop);
            if (world.Plays() != before + 1) std::puts("    (the restart did not play at once)");
            table.Add("PlayTornello, same pair while its fill runs: host's thread", restart);
            // The copy alone, on the very same stored images: what the
            // restart would cost if the copy were all it did.
            const uint8_t* from = world.host.bank.Data(intro) + state.introDataOffset;
            uint8_t* to = world.host.bank.Data(state.mergedSample) + state.mergedDataOffset;
            const size_t bytes = static_cast<size_t>(
                std::min<int32_t>(state.introDataSize, state.mergedDataSize));
            EvictCaches();
            const auto copyStart = Clock::now();
            std::memmove(to, from, bytes);
            table.Add("  the ring copy alone (memmove between the same images)",
                      bench::Ms(Clock::now() - copyStart));
        }
        {
            World world;
            const int32_t intro = world.Add(u"intro", sources.intro);
            const int32_t loop = world.Add(u"loop", sources.loop);
            table.Add("TornelloPreLoad: host's thread",
                      world.Action(kTornelloPreLoad,
                                   {simhost::SampleParam(intro), simhost::SampleParam(loop)}));
            // The preloaded pair is the same pair: primed again and played
            // on the host's thread.
            EvictCaches();
            const auto start = Clock::now();
            table.Add("PlayTornello after TornelloPreLoad: host's thread",
                      world.PlayTornello(intro, loop));
            table.Add("PlayTornello after TornelloPreLoad: first sound",
                      world.UntilPlayed(start, 0));
        }
    }
    std::printf("  %s pair, intro and loop of %u s stereo %.1f kHz (ring %.1f MiB)\n",
                sources.kind.c_str(), kSeconds, kRate / 1000.0, ringMiB);
    table.Print();
    const double restartMs =
        table.MedianOf("PlayTornello, same pair while its fill runs: host's thread");
    const double copyMs =
        table.MedianOf("  the ring copy alone (memmove between the same images)");
    if (ringMiB > 0) {
        std::printf("    same-pair restart per MiB of ring: %.3f ms/MiB (the copy alone %.3f "
                    "ms/MiB)\n",
                    restartMs / ringMiB, copyMs / ringMiB);
    }
}

// The tagged Ogg: oggLoopTag with nothing cached, oggPreLoad, and
// oggLoopTag of the cached pair.
void RunTagged(const std::vector<uint8_t>& tagged, int runs) {
    Table table;
    for (int run = 0; run < runs; ++run) {
        {
            World world;
            const int32_t source = world.Add(u"song", tagged);
            const auto start = Clock::now();
            table.Add("oggLoopTag, nothing cached: host's thread", world.OggLoopTag(source));
            table.Add("oggLoopTag, nothing cached: first sound", world.UntilPlayed(start, 0));
            world.AwaitWorkers();
        }
        {
            World world;
            const int32_t source = world.Add(u"song", tagged);
            table.Add("oggPreLoad: host's thread",
                      world.Action(kOggPreLoad, {simhost::SampleParam(source)}));
            const auto start = Clock::now();
            table.Add("oggLoopTag after oggPreLoad: host's thread", world.OggLoopTag(source));
            table.Add("oggLoopTag after oggPreLoad: first sound", world.UntilPlayed(start, 0));
            world.AwaitWorkers();
        }
    }
    std::printf("  tagged Ogg Vorbis, %u s stereo %.1f kHz q5, LOOPSTART=%u s, loop to the end\n",
                kSeconds, kRate / 1000.0, kTagIntroSeconds);
    table.Print();
}

// TornelloPreLoad of `shortPair` by a second object, alone and while the
// first object's PlayTornello worker decodes `decoded` (an Ogg pair). The
// registry tells when that worker has asked for its first Ogg decoder; the
// preload starts then.
void RunPreLoadBesideDecode(const Sources& shortPair, const Sources& decoded, int runs) {
    Table table;
    const std::string alone = "TornelloPreLoad, alone: host's thread";
    const std::string beside = "TornelloPreLoad, another object decoding: host's thread";
    for (int run = 0; run < runs; ++run) {
        for (const bool decoding : {false, true}) {
            World world;
            std::atomic<bool> decoderMade{false};
            auto ogg = simhost::SoundFormatRegistry::DecoderFor(u"ogg");
            std::vector<simhost::SoundFormatRegistry::Entry> entries;
            entries.push_back({u"aiff", {}});
            entries.push_back({u"wav", simhost::SoundFormatRegistry::DecoderFor(u"wav")});
            entries.push_back({u"ogg", [&decoderMade, ogg] {
                                   decoderMade = true;
                                   return ogg();
                               }});
            entries.push_back({u"mp3", simhost::SoundFormatRegistry::DecoderFor(u"mp3")});
            world.registry = std::make_unique<simhost::SoundFormatRegistry>(std::move(entries));
            world.host.registry = world.registry.get();
            const int32_t intro = world.Add(u"short intro", shortPair.intro);
            const int32_t loop = world.Add(u"short loop", shortPair.loop);
            if (decoding) {
                const int32_t bigIntro = world.Add(u"intro", decoded.intro);
                const int32_t bigLoop = world.Add(u"loop", decoded.loop);
                world.PlayTornello(bigIntro, bigLoop);
                while (!decoderMade) std::this_thread::yield();
            }
            simhost::Session::RunObject* other = world.session.CreateRunObject(u"other", false);
            const auto start = Clock::now();
            world.session.RunAction(other, kTornelloPreLoad,
                                    {simhost::SampleParam(intro), simhost::SampleParam(loop)});
            table.Add(decoding ? beside : alone, bench::Ms(Clock::now() - start));
            world.session.DestroyRunObject(other, 0);
        }
    }
    std::printf("  TornelloPreLoad of a %s pair of %u s, beside another object's PlayTornello "
                "of the %s pair\n",
                shortPair.kind.c_str(), kShortSeconds, decoded.kind.c_str());
    table.Print();
    std::printf("    another object decoding / alone: %.2f x\n",
                table.MedianOf(beside) / std::max(table.MedianOf(alone), 1e-3));
}

// A plain memmove of `mib` MiB between two buffers already touched (their
// pages mapped), from memory.
double MemmoveMs(double mib, int runs) {
    const size_t bytes = static_cast<size_t>(mib * 1024 * 1024);
    std::vector<uint8_t> from(bytes, 1), to(bytes, 2);
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        EvictCaches();
        const auto start = Clock::now();
        std::memmove(to.data(), from.data(), bytes);
        ms.push_back(bench::Ms(Clock::now() - start));
        from[run % bytes] = to[(run * 7) % bytes];
    }
    return bench::Median(ms);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[++i]);
    }
    runs = std::max(runs, 5);
    bench::MapLargeBlocks();
    const bench::PrivateTempDir dir("tornello-host-bench");
    if (!dir.Made()) {
        std::puts("host-thread benchmark not run: no temporary directory");
        return 1;
    }

    const uint32_t frames = kRate * kSeconds;
    std::vector<float> music = bench::MusicLike(kRate, frames, 2);
    // The loop is the intro a little later, so that the two differ.
    std::vector<float> later(music.begin() + 2 * kRate, music.end());
    later.insert(later.end(), music.begin(), music.begin() + 2 * kRate);
    const std::vector<uint8_t> introWav = fixtures::EncodeWav({1, 16, 2, kRate}, music);
    const std::vector<uint8_t> loopWav = fixtures::EncodeWav({1, 16, 2, kRate}, later);
    const size_t shortSamples = size_t{kShortSeconds} * kRate * 2;
    const Sources shortPair{
        "WAV",
        fixtures::EncodeWav({1, 16, 2, kRate},
                            std::vector<float>(music.begin(), music.begin() + shortSamples)),
        fixtures::EncodeWav({1, 16, 2, kRate},
                            std::vector<float>(later.begin(), later.begin() + shortSamples))};
    music = {}, later = {};

    std::vector<Sources> pairs;
    pairs.push_back({"WAV", introWav, loopWav});
    auto oggenc = [](const std::string& tags) {
        return [tags](const std::string& in, const std::string& out) {
            return "oggenc -Q -q 5 --serial 1 " + tags + " -o '" + out + "' '" + in + "'";
        };
    };
    auto lame = [](const std::string& in, const std::string& out) {
        return "lame --quiet --noreplaygain -b 192 '" + in + "' '" + out + "'";
    };
    std::vector<uint8_t> tagged;
    if (bench::HaveTool("oggenc")) {
        Sources ogg{"Ogg", bench::EncodeWithTool(dir, "intro-ogg", introWav, oggenc("")),
                    bench::EncodeWithTool(dir, "loop-ogg", loopWav, oggenc(""))};
        if (!ogg.intro.empty() && !ogg.loop.empty()) pairs.push_back(std::move(ogg));
        const uint32_t loopStart = kTagIntroSeconds * kRate;
        tagged = bench::EncodeWithTool(
            dir, "tagged", introWav,
            oggenc("-c LOOPSTART=" + std::to_string(loopStart) +
                   " -c LOOPLENGTH=" + std::to_string(frames - loopStart)));
    } else {
        std::puts("oggenc (vorbis-tools) not found: no Ogg pair, no tagged Ogg");
    }
    if (bench::HaveTool("lame")) {
        Sources mp3{"MP3", bench::EncodeWithTool(dir, "intro-mp3", introWav, lame),
                    bench::EncodeWithTool(dir, "loop-mp3", loopWav, lame)};
        if (!mp3.intro.empty() && !mp3.loop.empty()) pairs.push_back(std::move(mp3));
    } else {
        std::puts("lame not found: no MP3 pair");
    }

    std::printf("Host's thread and time to first sound, medians of %d runs "
                "(simulated host, module linked in)\n", runs);
    for (const Sources& sources : pairs) RunPair(sources, runs);
    if (!tagged.empty()) RunTagged(tagged, runs);
    for (const Sources& sources : pairs) {
        if (sources.kind == "Ogg") RunPreLoadBesideDecode(shortPair, sources, runs);
    }

    // The restart's copy by itself, for the ring sizes above: 16-bit mono
    // (a WAV pair after conversion) and 16-bit stereo (Ogg and MP3).
    std::puts("  reference: a plain memmove between two buffers already touched, from memory");
    for (const double mib : {frames * 2 / (1024.0 * 1024.0), frames * 4 / (1024.0 * 1024.0)}) {
        const double ms = MemmoveMs(mib, runs);
        std::printf("    memmove of %.1f MiB: %.2f ms, %.3f ms/MiB\n", mib, ms, ms / mib);
    }
    return 0;
}
