// What the game waits for when the music starts, in the simulated host with
// the module linked in and its decoders in their default, streaming mode.
// Sources of 180 s and of 600 s of stereo music at 44.1 kHz: a WAV pair, an
// Ogg Vorbis pair (q5), an MP3 pair (192 kbit/s) and one tagged Ogg Vorbis
// file for oggLoopTag.
//
// The start table sets each start beside itself made the two ways a merge
// about to play can go (AllowStreamingStart): decoding both sources whole
// first, and the streaming start (the worker decodes the head, the merged
// sample plays, the fill decodes the rest ahead of the player and stores
// each source when it is whole). For each:
//
// - first sound: from the action to HostPlaySample of the merged sample;
// - floor: what no start can beat, measured right after it the same way: a
//   fresh allocation of the merged sample's image (as long as the loop)
//   written in full, the host's own copy when the merged sample is added;
// - host's thread: the time the action keeps the host's thread (the game's
//   frame stalls that long);
// - peak to first sound, and peak to stored: how far the process's
//   resident memory rose above what it held right before the action
//   (VmHWM after the high-water mark was reset by writing 5 to
//   /proc/self/clear_refs), all threads together, up to the first sound
//   and up to the moment both sources are stored in the bank whole (the
//   fill ticked on by HandleRunObject until the playback status no longer
//   says decodingWhilePlaying; for a whole decode that is done before the
//   first sound). The sources the game added to the bank are resident
//   before and are not counted; -1 when the kernel refuses the reset.
//
// Under each pair, PlayTornello of the same pair again on the host's
// thread, while its fill runs: once while the fill still decodes (streaming
// start only; counted only when the decode was still unfinished after the
// restart), and once after both sources are stored. The restart primes only
// the head of the ring, under the playback's ring lock, so it should cost
// the same for every length; the destroy of the object while its fill runs
// asks the fill to stop and stops the merged sample. Each starts with the
// caches swept.
//
// oggLoopTag with nothing cached: split whole before the merge, or split
// while the music plays (the streaming start).
//
// Then, for the 180 s sources with the streaming start allowed: the
// preloads (TornelloPreLoad, oggPreLoad) on the host's thread and the
// actions that play what they built; and TornelloPreLoad of a short WAV
// pair on the host's thread, alone and while another object's PlayTornello
// worker decodes the Ogg pair whole (the whole-decode path, from the
// moment its worker has asked for its first decoder). The second should
// cost the first: the host's thread waits for no other object's decode.
//
// The Ogg and MP3 inputs are encoded by oggenc and lame in a private
// temporary directory (mkdtemp), removed at the end; a kind whose encoder is
// missing is left out. Prints figures; passes or fails nothing.
//
// Last, for the 180 s Ogg pair: a destroy, and a same-pair restart, while
// the object's fill is inside a decoder read that takes 400 ms. Neither
// may wait for the read (goal: under 1 ms on the host's thread).
//
//   build/native/bench/host_thread_bench [--runs N] [--long-runs M] [--blocked-only]
//                                        [--streaming-only]
//     N runs of everything at 180 s (at least 5; 5 by default), M runs of
//     the 600 s start table (at least 1; N by default); --streaming-only
//     runs the start tables' streaming starts and nothing else
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/BenchWorld.h"
#include "extension/ActionCodes.h"
#include "playback/MergedSample.h"
#include "simhost/Session.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/ThrottledDecoder.h"
#include "simhost/native/linked/LinkedHost.h"
#include "tests/unit/AudioFixtures.h"

namespace {

using bench::Clock;

constexpr uint32_t kRate = 44100;
constexpr uint32_t kShortLength = 180;  // seconds; every figure
constexpr uint32_t kLongLength = 600;   // seconds; the start table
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

// The inputs of one length.
struct Inputs {
    uint32_t seconds = 0;
    std::vector<Sources> pairs;
    std::vector<uint8_t> tagged;  // empty without oggenc
};

// The shared world, with what this benchmark asks of it.
struct World : bench::World {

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
    // Blocks meanwhile, rather than polling: a poller would take a core
    // from the module's threads, which the first sound waits for.
    double UntilPlayed(Clock::time_point start, size_t before) {
        const auto played = host.player.AwaitPlay(before, std::chrono::seconds(60));
        return played ? bench::Ms(*played - start) : -1;
    }
    void AwaitWorkers() {
        while (Status().activeWorkers != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Ticks the object, as the host does each frame, until its fill thread
    // runs. False when none started within 10 s.
    bool StartFill() {
        const auto start = Clock::now();
        while (!Status().fillRunning) {
            if (Clock::now() - start > std::chrono::seconds(10)) return false;
            session.HandleRunObject(object);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    // Ticks the object until both sources of a streaming start are stored
    // in the bank. False when that took over five minutes.
    bool AwaitStored() {
        const auto start = Clock::now();
        while (Status().decodingWhilePlaying) {
            if (Clock::now() - start > std::chrono::minutes(5)) return false;
            session.HandleRunObject(object);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

// Writes over a buffer larger than the processor's caches, so that what
// is timed next starts from memory, not from a cache the step before it
// filled. Called once before any memory is measured, so that its buffer
// is resident before every window opens.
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

// What one start (or restart) cost; -1 for a figure not measured.
struct Figures {
    double firstSoundMs = -1;
    double floorMs = -1;
    double hostMs = -1;
    double peakFirstMib = -1;
    double peakStoredMib = -1;
};

enum Way { kWhole = 0, kStreaming = 1 };

// Medians over runs of the start table's rows, both ways side by side, in
// the order the rows were first added.
class StartTable {
public:
    struct Columns {
        std::vector<double> firstSound, floor, host, peakFirst, peakStored;
    };

    void Add(const std::string& name, Way way, const Figures& figures) {
        Row& row = RowNamed(name);
        Columns& columns = row.ways[way];
        Keep(columns.firstSound, figures.firstSoundMs);
        Keep(columns.floor, figures.floorMs);
        Keep(columns.host, figures.hostMs);
        Keep(columns.peakFirst, figures.peakFirstMib);
        Keep(columns.peakStored, figures.peakStoredMib);
    }
    // The median of one figure, or nothing when it was not measured.
    std::optional<double> Median(const std::string& name, Way way,
                                 std::vector<double> Columns::*figure) const;

    // Adds a row with no figures yet, so that rows print in this order.
    void AddRow(const std::string& name) { RowNamed(name); }

    // A row measured in fewer than `runs` runs says in how many.
    void Print(int runs) const {
        std::printf("  %-40s %45s %45s\n", "", "---------- whole decode first -----------",
                    "----------- streaming start ------------");
        const char* heads[][5] = {{"first", "floor", "host's", "peak to", "peak to"},
                                  {"sound", "", "thread", "first", "stored"},
                                  {"ms", "ms", "ms", "MiB", "MiB"}};
        for (const auto& head : heads) {
            std::printf("  %-40s", "");
            for (int way = 0; way < 2; ++way) {
                std::printf(" ");
                for (const char* word : head) std::printf(" %8s", word);
            }
            std::printf("\n");
        }
        for (const Row& row : rows_) {
            std::printf("  %-40s", row.name.c_str());
            for (const Columns& columns : row.ways) {
                std::printf(" ");
                for (const auto* values : {&columns.firstSound, &columns.floor, &columns.host,
                                           &columns.peakFirst, &columns.peakStored}) {
                    PrintMedian(*values);
                }
            }
            const size_t counted =
                std::max(row.ways[kWhole].host.size(), row.ways[kStreaming].host.size());
            if (counted < static_cast<size_t>(runs)) std::printf("  (%zu runs)", counted);
            std::printf("\n");
        }
    }

private:
    struct Row {
        std::string name;
        Columns ways[2];
    };
    static void Keep(std::vector<double>& values, double value) {
        if (value >= 0) values.push_back(value);
    }
    static void PrintMedian(const std::vector<double>& values) {
        if (values.empty()) {
            std::printf(" %8s", "-");
        } else {
            const double median = bench::Median(values);
            std::printf(median < 1 ? " %8.3f" : " %8.1f", median);
        }
    }
    Row& RowNamed(const std::string& name) {
        for (Row& row : rows_) {
            if (row.name == name) return row;
        }
        rows_.push_back({name, {}});
        return rows_.back();
    }

    std::vector<Row> rows_;
};

std::optional<double> StartTable::Median(const std::string& name, Way way,
                                         std::vector<double> Columns::*figure) const {
    for (const Row& row : rows_) {
        if (row.name == name && !(row.ways[way].*figure).empty()) {
            return bench::Median(row.ways[way].*figure);
        }
    }
    return std::nullopt;
}

// The floor of a start whose merged sample holds `pcmBytes` of PCM: a fresh
// allocation of its image written in full, as the host does when the merged
// sample is added; -1 without a merged sample.
double FloorMs(int32_t pcmBytes) {
    if (pcmBytes <= 0) return -1;
    EvictCaches();
    const size_t size = static_cast<size_t>(pcmBytes) + 47;
    const auto start = Clock::now();
    std::unique_ptr<uint8_t[]> image(new uint8_t[size]);
    std::memset(image.get(), 0x5A, size);
    const double ms = bench::Ms(Clock::now() - start);
    volatile uint8_t keep = image[size / 2];
    (void)keep;
    return ms;
}

// The start table's rows of a pair.
std::string StartRow(const Sources& sources) { return "PlayTornello, " + sources.kind + " pair"; }
std::string RestartDecodingRow(const Sources& sources) {
    return "  same " + sources.kind + " pair again, fill decoding";
}
std::string RestartStoredRow(const Sources& sources) {
    return "  same " + sources.kind + " pair again, sources stored";
}
std::string DestroyWhileFillingRow(const Sources& sources) {
    return "  " + sources.kind + " destroy while the fill runs, sources stored";
}

// PlayTornello of the same pair again while its fill runs: the host's
// thread and the first sound (both on the host's thread), and the memory
// the restart adds.
Figures Restart(World& world, bench::PeakWatch& peak, int32_t intro, int32_t loop) {
    Figures figures;
    const size_t before = world.Plays();
    peak.Mark();
    const auto start = Clock::now();
    figures.hostMs = world.PlayTornello(intro, loop);
    figures.firstSoundMs = world.UntilPlayed(start, before);
    figures.peakFirstMib = peak.SinceMark();
    if (world.Plays() != before + 1) std::puts("    (a restart did not play at once)");
    return figures;
}

// One run of a pair, one way: the start, then the same pair again while
// the fill decodes (streaming only) and once both sources are stored.
void RunPair(StartTable& table, const Sources& sources, Way way) {
    tornello::AllowStreamingStart(way == kStreaming);
    World world;
    const int32_t intro = world.Add(u"intro", sources.intro);
    const int32_t loop = world.Add(u"loop", sources.loop);
    const std::string row = StartRow(sources);
    bench::PeakWatch peak;
    Figures start;
    peak.Begin();
    const auto begun = Clock::now();
    start.hostMs = world.PlayTornello(intro, loop);
    start.firstSoundMs = world.UntilPlayed(begun, 0);
    start.peakFirstMib = peak.SinceBegin();
    world.AwaitWorkers();
    if ((world.Status().startedWhileDecoding != 0) != (way == kStreaming) &&
        world.Status().startedAsStored == 0) {
        std::printf("    (%s: the merge did not take the path asked for)\n", row.c_str());
    }

    EvictCaches();
    if (!world.StartFill()) std::puts("    (no fill thread started)");
    if (world.Status().decodingWhilePlaying) {
        const Figures restart = Restart(world, peak, intro, loop);
        // The restart stopped the fill: a decode still unfinished now was
        // unfinished during the restart.
        if (world.Status().decodingWhilePlaying) {
            table.Add(RestartDecodingRow(sources), way, restart);
        }
    }
    if (!world.AwaitStored()) std::puts("    (the sources were not stored within five minutes)");
    start.peakStoredMib = peak.SinceBegin();
    start.floorMs = FloorMs(world.Status().mergedDataSize);
    table.Add(row, way, start);

    if (!world.StartFill()) std::puts("    (no fill thread started)");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EvictCaches();
    table.Add(RestartStoredRow(sources), way, Restart(world, peak, intro, loop));

    // What a restart waits for first, the fill thread asked to end and
    // joined, is what the destroy of the object waits for before it stops
    // the merged sample.
    if (!world.StartFill()) std::puts("    (no fill thread started)");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EvictCaches();
    const auto stopping = Clock::now();
    world.session.DestroyRunObject(world.object, 0);
    Figures stop;
    stop.hostMs = bench::Ms(Clock::now() - stopping);
    world.object = nullptr;
    table.Add(DestroyWhileFillingRow(sources), way, stop);
}

// One run of oggLoopTag of the tagged Ogg with nothing cached, one way.
void RunTagged(StartTable& table, const std::vector<uint8_t>& tagged, Way way) {
    tornello::AllowStreamingStart(way == kStreaming);
    World world;
    const int32_t source = world.Add(u"song", tagged);
    bench::PeakWatch peak;
    Figures start;
    peak.Begin();
    const auto begun = Clock::now();
    start.hostMs = world.OggLoopTag(source);
    start.firstSoundMs = world.UntilPlayed(begun, 0);
    start.peakFirstMib = peak.SinceBegin();
    world.AwaitWorkers();
    if (!world.AwaitStored()) std::puts("    (the intro and loop were not stored within five minutes)");
    start.peakStoredMib = peak.SinceBegin();
    start.floorMs = FloorMs(world.Status().mergedDataSize);
    table.Add("oggLoopTag, tagged Ogg", way, start);
}

// The streaming column against what the streaming start is for: the first
// sound of a pair within 20 ms, a restart within 0.1 ms on the host's
// thread, and a start that needs no more memory up to its first sound
// than the whole decode does.
void PrintGoals(const StartTable& table, const Inputs& inputs) {
    using Columns = StartTable::Columns;
    auto print = [](const char* what, std::optional<double> value, std::optional<double> goal,
                    const char* unit) {
        if (!value || !goal) {
            std::printf("  %s -", what);
            return;
        }
        std::printf("  %s %.3g %s (%s)", what, *value, unit, *value <= *goal ? "met" : "MISSED");
    };
    std::printf("  streaming start against its goals (first sound <= 1.5 x the floor, goal 1.25 x; "
                "host's thread <= 0.1 ms; peaks <= the whole path's):\n");
    std::vector<std::string> rows;
    for (const Sources& sources : inputs.pairs) rows.push_back(StartRow(sources));
    if (!inputs.tagged.empty()) rows.push_back("oggLoopTag, tagged Ogg");
    for (const std::string& row : rows) {
        std::printf("    %-24s", row.c_str());
        const auto first = table.Median(row, kStreaming, &Columns::firstSound);
        const auto floor = table.Median(row, kStreaming, &Columns::floor);
        if (first && floor && *floor > 0) {
            std::printf("  first sound %.2f x the floor (%s)", *first / *floor,
                        *first <= 1.5 * *floor ? "met" : "MISSED");
        } else {
            std::printf("  first sound -");
        }
        print("host's thread", table.Median(row, kStreaming, &Columns::host), 0.1, "ms");
        print("peak to first", table.Median(row, kStreaming, &Columns::peakFirst),
              table.Median(row, kWhole, &Columns::peakFirst), "MiB");
        print("peak to stored", table.Median(row, kStreaming, &Columns::peakStored),
              table.Median(row, kWhole, &Columns::peakStored), "MiB");
        std::printf("\n");
    }
    for (const Sources& sources : inputs.pairs) {
        std::printf("    %-24s", sources.kind.c_str());
        print("restart decoding",
              table.Median(RestartDecodingRow(sources), kStreaming, &Columns::host), 0.1, "ms");
        print("restart stored", table.Median(RestartStoredRow(sources), kStreaming, &Columns::host),
              0.1, "ms");
        std::printf("\n");
    }
}

// The start table of one length, `runs` runs, the two ways taking turns.
void RunStartTable(const Inputs& inputs, int runs, const std::vector<Way>& ways) {
    StartTable table;
    for (const Sources& sources : inputs.pairs) {
        for (const std::string& row :
             {StartRow(sources), RestartDecodingRow(sources), RestartStoredRow(sources),
              DestroyWhileFillingRow(sources)}) {
            table.AddRow(row);
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (const Sources& sources : inputs.pairs) {
            for (const Way way : ways) RunPair(table, sources, way);
        }
        if (!inputs.tagged.empty()) {
            for (const Way way : ways) RunTagged(table, inputs.tagged, way);
        }
    }
    tornello::AllowStreamingStart(true);
    std::printf("\nSources of %u s, stereo %.1f kHz (the tagged Ogg: LOOPSTART=%u s, loop to the "
                "end); medians of %d runs\n",
                inputs.seconds, kRate / 1000.0, kTagIntroSeconds, runs);
    table.Print(runs);
    PrintGoals(table, inputs);
}

// For the 180 s pairs: TornelloPreLoad, then PlayTornello of the pair it
// built (the same pair, primed again and played on the host's thread).
void RunPreLoad(const Sources& sources, int runs) {
    Table table;
    for (int run = 0; run < runs; ++run) {
        World world;
        const int32_t intro = world.Add(u"intro", sources.intro);
        const int32_t loop = world.Add(u"loop", sources.loop);
        table.Add("TornelloPreLoad: host's thread",
                  world.Action(kTornelloPreLoad,
                               {simhost::SampleParam(intro), simhost::SampleParam(loop)}));
        EvictCaches();
        const auto start = Clock::now();
        table.Add("PlayTornello after TornelloPreLoad: host's thread",
                  world.PlayTornello(intro, loop));
        table.Add("PlayTornello after TornelloPreLoad: first sound", world.UntilPlayed(start, 0));
    }
    std::printf("  %s pair, intro and loop of %u s\n", sources.kind.c_str(), kShortLength);
    table.Print();
}

// For the 180 s tagged Ogg: oggPreLoad, then oggLoopTag of the cached pair.
void RunOggPreLoad(const std::vector<uint8_t>& tagged, int runs) {
    Table table;
    for (int run = 0; run < runs; ++run) {
        World world;
        const int32_t source = world.Add(u"song", tagged);
        table.Add("oggPreLoad: host's thread",
                  world.Action(kOggPreLoad, {simhost::SampleParam(source)}));
        const auto start = Clock::now();
        table.Add("oggLoopTag after oggPreLoad: host's thread", world.OggLoopTag(source));
        table.Add("oggLoopTag after oggPreLoad: first sound", world.UntilPlayed(start, 0));
        world.AwaitWorkers();
    }
    std::printf("  tagged Ogg Vorbis of %u s\n", kShortLength);
    table.Print();
}

// TornelloPreLoad of `shortPair` by a second object, alone and while the
// first object's PlayTornello worker decodes `decoded` (an Ogg pair) whole.
// The registry tells when that worker has asked for its first Ogg decoder;
// the preload starts then.
void RunPreLoadBesideDecode(const Sources& shortPair, const Sources& decoded, int runs) {
    tornello::AllowStreamingStart(false);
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
    tornello::AllowStreamingStart(true);
    std::printf("  TornelloPreLoad of a %s pair of %u s, beside another object's PlayTornello "
                "of the %s pair of %u s (decoded whole first)\n",
                shortPair.kind.c_str(), kShortSeconds, decoded.kind.c_str(), kShortLength);
    table.Print();
    std::printf("    another object decoding / alone: %.2f x\n",
                table.MedianOf(beside) / std::max(table.MedianOf(alone), 1e-3));
}

// The inputs of `seconds` of `music` (interleaved stereo, at least that
// long): the intro is its beginning, the loop the same music 2 s later
// (the first 2 s moved to its end), so that the two differ.
Inputs MakeInputs(const bench::PrivateTempDir& dir, const std::vector<float>& music,
                  uint32_t seconds) {
    Inputs inputs;
    inputs.seconds = seconds;
    const size_t samples = size_t{seconds} * kRate * 2;
    const size_t shift = size_t{2} * kRate * 2;
    std::vector<float> piece(music.begin(), music.begin() + static_cast<std::ptrdiff_t>(samples));
    const std::vector<uint8_t> introWav = fixtures::EncodeWav({1, 16, 2, kRate}, piece);
    std::copy(music.begin() + static_cast<std::ptrdiff_t>(shift),
              music.begin() + static_cast<std::ptrdiff_t>(samples), piece.begin());
    std::copy(music.begin(), music.begin() + static_cast<std::ptrdiff_t>(shift),
              piece.end() - static_cast<std::ptrdiff_t>(shift));
    const std::vector<uint8_t> loopWav = fixtures::EncodeWav({1, 16, 2, kRate}, piece);
    piece = {};

    const std::string tag = std::to_string(seconds);
    inputs.pairs.push_back({"WAV", introWav, loopWav});
    auto oggenc = [](const std::string& tags) {
        return [tags](const std::string& in, const std::string& out) {
            return "oggenc -Q -q 5 --serial 1 " + tags + " -o '" + out + "' '" + in + "'";
        };
    };
    auto lame = [](const std::string& in, const std::string& out) {
        return "lame --quiet --noreplaygain -b 192 '" + in + "' '" + out + "'";
    };
    if (bench::HaveTool("oggenc")) {
        Sources ogg{"Ogg", bench::EncodeWithTool(dir, "intro-ogg-" + tag, introWav, oggenc("")),
                    bench::EncodeWithTool(dir, "loop-ogg-" + tag, loopWav, oggenc(""))};
        if (!ogg.intro.empty() && !ogg.loop.empty()) inputs.pairs.push_back(std::move(ogg));
        const uint32_t frames = seconds * kRate;
        const uint32_t loopStart = kTagIntroSeconds * kRate;
        inputs.tagged = bench::EncodeWithTool(dir, "tagged-" + tag, introWav,
                               oggenc("-c LOOPSTART=" + std::to_string(loopStart) +
                                      " -c LOOPLENGTH=" + std::to_string(frames - loopStart)));
    }
    if (bench::HaveTool("lame")) {
        Sources mp3{"MP3", bench::EncodeWithTool(dir, "intro-mp3-" + tag, introWav, lame),
                    bench::EncodeWithTool(dir, "loop-mp3-" + tag, loopWav, lame)};
        if (!mp3.intro.empty() && !mp3.loop.empty()) inputs.pairs.push_back(std::move(mp3));
    }
    return inputs;
}

// What the host's thread waits for when the object's fill is inside a
// decoder's read that takes 400 ms: a destroy, and a same-pair restart.
// The sources' decoders read fast for the head and the first chunks of the
// fill, then sleep 400 ms in every read.
constexpr std::chrono::milliseconds kBlockedRead(400);
constexpr uint64_t kFastBytes = uint64_t{1} << 20;

void RunBlockedRead(const Sources& sources, int runs) {
    Table table;
    const std::string destroy = "destroy while a decoder read blocks for 400 ms";
    const std::string restart = "same-pair restart while a read blocks for 400 ms";
    for (int run = 0; run < runs; ++run) {
        for (const bool restarting : {false, true}) {
            World world;
            auto ogg = simhost::SoundFormatRegistry::DecoderFor(u"ogg");
            std::vector<simhost::SoundFormatRegistry::Entry> entries;
            entries.push_back({u"aiff", {}});
            entries.push_back({u"wav", simhost::SoundFormatRegistry::DecoderFor(u"wav")});
            entries.push_back({u"ogg", [ogg] {
                                   return new simhost::ThrottledDecoder(ogg(), 1u << 30, kBlockedRead,
                                                                        kFastBytes);
                               }});
            world.registry = std::make_unique<simhost::SoundFormatRegistry>(std::move(entries));
            world.host.registry = world.registry.get();
            const int32_t intro = world.Add(u"intro", sources.intro);
            const int32_t loop = world.Add(u"loop", sources.loop);
            world.PlayTornello(intro, loop);
            world.AwaitWorkers();
            if (!world.StartFill()) std::puts("    (no fill thread started)");
            // The fill decodes its fast megabyte within milliseconds and is
            // then inside a slow read.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (world.Status().decodingWhilePlaying == 0) {
                std::puts("    (the decode was over before the read that blocks)");
            }
            const auto start = Clock::now();
            if (restarting) {
                world.PlayTornello(intro, loop);
            } else {
                world.session.DestroyRunObject(world.object, 0);
                world.object = nullptr;
            }
            table.Add(restarting ? restart : destroy, bench::Ms(Clock::now() - start));
        }
    }
    std::printf("  %s pair of %u s, the host's thread (goal: under 1 ms)\n",
                sources.kind.c_str(), kShortLength);
    table.Print();
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    int longRuns = 0;
    bool blockedOnly = false;  // --blocked-only: the blocked read's figures alone
    bool streamingOnly = false;  // --streaming-only: the start tables' streaming starts alone
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--blocked-only") == 0) blockedOnly = true;
        else if (std::strcmp(argv[i], "--streaming-only") == 0) streamingOnly = true;
        else if (i + 1 >= argc) break;
        else if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--long-runs") == 0) longRuns = std::atoi(argv[++i]);
    }
    runs = std::max(runs, 5);
    longRuns = longRuns > 0 ? longRuns : runs;
    bench::MapLargeBlocks();
    EvictCaches();  // its buffer is resident from here on
    const bench::PrivateTempDir dir("tornello-host-bench");
    if (!dir.Made()) {
        std::puts("host-thread benchmark not run: no temporary directory");
        return 1;
    }
    if (!bench::HaveTool("oggenc")) std::puts("oggenc (vorbis-tools) not found: no Ogg pair, no tagged Ogg");
    if (!bench::HaveTool("lame")) std::puts("lame not found: no MP3 pair");

    // One piece of music; the shorter sources are its beginning.
    std::vector<float> music = bench::MusicLike(kRate, kRate * kLongLength, 2);
    const Inputs shortInputs = MakeInputs(dir, music, kShortLength);
    const Inputs longInputs = MakeInputs(dir, music, kLongLength);
    const size_t shortSamples = size_t{kShortSeconds} * kRate * 2;
    const Sources shortPair{
        "WAV",
        fixtures::EncodeWav({1, 16, 2, kRate},
                            std::vector<float>(music.begin(), music.begin() + shortSamples)),
        fixtures::EncodeWav({1, 16, 2, kRate},
                            std::vector<float>(music.begin() + 2 * kRate * 2,
                                               music.begin() + 2 * kRate * 2 + shortSamples))};
    music = {};

    if (blockedOnly) {
        std::printf("A decoder whose reads block, medians of %d runs\n", runs);
        for (const Sources& sources : shortInputs.pairs) {
            if (sources.kind == "Ogg") RunBlockedRead(sources, runs);
        }
        return 0;
    }
    std::printf("What the host waits for when the music starts (simulated host, module linked "
                "in, streaming decoders)\n");
    const std::vector<Way> ways =
        streamingOnly ? std::vector<Way>{kStreaming} : std::vector<Way>{kWhole, kStreaming};
    RunStartTable(shortInputs, runs, ways);
    RunStartTable(longInputs, longRuns, ways);
    if (streamingOnly) return 0;

    std::printf("\nPreloads, sources of %u s, streaming start allowed; medians of %d runs\n",
                kShortLength, runs);
    for (const Sources& sources : shortInputs.pairs) RunPreLoad(sources, runs);
    if (!shortInputs.tagged.empty()) RunOggPreLoad(shortInputs.tagged, runs);
    for (const Sources& sources : shortInputs.pairs) {
        if (sources.kind == "Ogg") RunPreLoadBesideDecode(shortPair, sources, runs);
    }

    std::printf("\nA decoder whose reads block, medians of %d runs\n", runs);
    for (const Sources& sources : shortInputs.pairs) {
        if (sources.kind == "Ogg") RunBlockedRead(sources, runs);
    }
    return 0;
}
