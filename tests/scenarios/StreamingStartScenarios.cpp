// A pair that begins to play from the first decoded half second while the
// rest of it is decoded: what the listener hears, what the bank holds once
// the decode is done (compared with a preload of the same files, which
// decodes them whole first), a decoder that announces more than it gives,
// a pause during the decode, and a decoder too slow for the music.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "simhost/IdealStream.h"
#include "simhost/Lockstep.h"
#include "simhost/ShortDecoder.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/ThrottledDecoder.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/scenarios/driver/WorkerScenario.h"

namespace scenarios {
namespace {

using simhost::Session;

constexpr int32_t kChannel = 2;

struct Rendered {
    std::vector<int32_t> statuses;  // at every tick, without repeats
    bool stopped = false;           // the merged sample no longer plays
};

class StreamingStart : public WorkerScenario {
protected:
    // Ticks the object frame by frame, its clock in lockstep with its fill,
    // for `ms` milliseconds or until its merged sample no longer plays.
    // `atTick` runs before each tick's advance.
    Rendered Render(uint64_t ms, const std::function<void(int)>& atTick = {}) {
        Rendered rendered;
        const int32_t merged = Status().mergedSample;
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this] { return FillGone(); };
        auto note = [&] {
            const int32_t status = session.Expression(object, kGetGeneratingStatus);
            if (rendered.statuses.empty() || rendered.statuses.back() != status) {
                rendered.statuses.push_back(status);
            }
        };
        note();
        int tick = 0;
        for (uint64_t done = 0; done < ms; done += kFrameMs, ++tick) {
            session.HandleRunObject(object);
            if (atTick) atTick(tick);
            EXPECT_TRUE(lockstep.Advance(kFrameMs, merged, fillGone)) << "at " << done << " ms";
            note();
            if (!host.player.IsPlaying(merged)) {
                rendered.stopped = true;
                break;
            }
        }
        return rendered;
    }

    uint64_t StreamMs(int32_t introBytes, int32_t loopBytes, uint64_t bytesPerSecond) {
        return static_cast<uint64_t>(introBytes + 2 * loopBytes) * 1000 / bytesPerSecond +
               4 * kFrameMs;
    }

    // Every byte heard on the channel is the pair's as the bank holds it
    // now (the intro once, then the loop), and at least the intro and
    // `loopPasses` plays of the loop were heard.
    void ExpectHeardAsStored(int32_t intro, int32_t loop, size_t loopPasses) {
        const std::vector<uint8_t> introPcm = StoredPcm(intro);
        const std::vector<uint8_t> loopPcm = StoredPcm(loop);
        const simhost::SeamComparison seam =
            simhost::CompareWithIdeal(host.player.Heard(kChannel), introPcm, loopPcm);
        EXPECT_TRUE(seam.Seamless()) << seam.differing << " of " << seam.compared
                                     << " bytes differ, first at " << seam.firstDifference;
        EXPECT_GE(seam.compared, introPcm.size() + loopPasses * loopPcm.size());
    }

    static void ExpectSameImage(const std::vector<uint8_t>& whole,
                                const std::vector<uint8_t>& streamed, const char* what) {
        EXPECT_EQ(streamed.size(), whole.size()) << what;
        const auto [at, _] = std::mismatch(whole.begin(), whole.end(), streamed.begin(),
                                           streamed.end());
        if (at == whole.end()) return;
        size_t differing = 0;
        for (size_t i = 0; i < std::min(whole.size(), streamed.size()); ++i) {
            differing += whole[i] != streamed[i];
        }
        ADD_FAILURE() << what << " differs first at byte " << (at - whole.begin()) << " ("
                      << int{*at} << " decoded whole, "
                      << int{streamed[static_cast<size_t>(at - whole.begin())]}
                      << " streamed); " << differing << " bytes differ";
    }

    std::vector<uint8_t> Image(int32_t handle) { return host.bank.Image(handle); }

    void UseRegistry(std::vector<simhost::SoundFormatRegistry::Entry> entries) {
        WorkerScenario::UseRegistry(std::make_unique<simhost::SoundFormatRegistry>(std::move(entries)));
    }

    // A new decoder of the simulated host for `type`, with the scenarios' reads.
    static simhost::SimDecoder* DecoderFor(std::u16string_view type) {
        return simhost::SoundFormatRegistry::DecoderFor(type, simhost::kDefaultDecodeMode,
                                                        ScenarioDecodeReads())();
    }

    // Decoders that give their first 100 kB at full speed (the head), then
    // 4 kB a millisecond: a decode that lasts long on the wall clock, so
    // that what a scenario does right after the start falls inside it,
    // but that keeps well ahead of a clock moved in lockstep with the fill.
    void UseSlowDecoders() {
        auto slowed = [](std::u16string_view type) -> simhost::SoundFormatRegistry::Factory {
            return [type] {
                return new simhost::ThrottledDecoder(DecoderFor(type), 4096,
                                                     std::chrono::milliseconds(1), 100000);
            };
        };
        UseRegistry({{u"none", {}}, {u"wav", slowed(u"wav")}, {u"ogg", slowed(u"ogg")}});
    }
};

// --- The bank once the decode is done ------------------------------------

struct PairFiles {
    const char* name;
    std::vector<uint8_t> intro, loop;
};

class StreamingStartOfPair : public StreamingStart,
                             public ::testing::WithParamInterface<int> {};

std::vector<PairFiles> Pairs() {
    return {
        {"wav 48 kHz stereo, converted", RewrittenPcmWav(2, 48000, Sine(2, 48000, 60000, 300, 0.4)),
         RewrittenPcmWav(2, 48000, Sine(2, 48000, 24000, 500, 0.4))},
        {"ogg 44.1 kHz, intro longer", FixtureFile("pair-ogg44-intro-longer.ogg"),
         FixtureFile("pair-ogg44-loop.ogg")},
        {"ogg 48 kHz, intro shorter", FixtureFile("pair-ogg48-intro-shorter.ogg"),
         FixtureFile("pair-ogg48-loop.ogg")},
        {"mp3 44.1 kHz, intro long", FixtureFile("pair-mp344-intro-long.mp3"),
         FixtureFile("pair-mp344-loop.mp3")},
    };
}

// The merged sample plays before its sources are decoded whole; every heard
// byte is the pair's, the statuses run as for a pair decoded first, and the
// bank ends with the very images that a preload of the same files makes:
// the sources converted in place, under their handles and names, and the
// merged sample holding the loop rotated.
TEST_P(StreamingStartOfPair, HearsThePairAndLeavesTheBankAsAPreloadDoes) {
    const PairFiles pair = Pairs()[static_cast<size_t>(GetParam())];
    SCOPED_TRACE(pair.name);
    const int32_t intro = Add(u"intro", pair.intro);
    const int32_t loop = Add(u"loop", pair.loop);
    const int32_t introCopy = Add(u"introCopy", pair.intro);
    const int32_t loopCopy = Add(u"loopCopy", pair.loop);
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    const tornello::PlaybackStatus started = Status();
    ASSERT_TRUE(started.startedWhileDecoding);
    const int32_t merged = started.mergedSample;
    ASSERT_GT(merged, 0);
    const simhost::PcmLayout format = StoredFormat(merged);
    const int32_t introBytes = started.introDataSize;
    const int32_t loopBytes = started.mergedDataSize;
    const Rendered rendered = Render(StreamMs(introBytes, loopBytes, uint64_t{format.sampleRate} * format.blockAlign));
    EXPECT_FALSE(Status().decodingWhilePlaying);

    ExpectHeardAsStored(intro, loop, 2);
    const std::vector<uint8_t> introPcm = StoredPcm(intro);
    const std::vector<uint8_t> loopPcm = StoredPcm(loop);
    const std::vector<int32_t> expected = introBytes > loopBytes
                                              ? std::vector<int32_t>{1, 2, 3, 0}
                                              : std::vector<int32_t>{1, 3, 0};
    EXPECT_EQ(rendered.statuses, expected);

    // The merged sample: the loop's image, its PCM the loop rotated by the
    // intro's length.
    const std::vector<uint8_t> mergedPcm = StoredPcm(merged);
    ASSERT_EQ(mergedPcm.size(), loopPcm.size());
    for (size_t k = 0; k < loopPcm.size(); ++k) {
        ASSERT_EQ(mergedPcm[(introPcm.size() + k) % loopPcm.size()], loopPcm[k]) << k;
    }
    EXPECT_EQ(Image(merged).size(), Image(loop).size());

    // A preload decodes the copies whole first: the same images.
    session.RunAction(object, kTornelloPreLoad, {simhost::SampleParam(introCopy),
                                                 simhost::SampleParam(loopCopy)});
    ExpectSameImage(Image(introCopy), Image(intro), "the intro");
    ExpectSameImage(Image(loopCopy), Image(loop), "the loop");
    EXPECT_EQ(host.bank.Find(u"intro"), intro);
    EXPECT_EQ(host.bank.Find(u"loop"), loop);
}

INSTANTIATE_TEST_SUITE_P(Pairs, StreamingStartOfPair, ::testing::Range(0, 4));

// --- Decoders that do not keep their word, or their pace -------------------

// Both sources' decoder announces 90000 bytes and delivers 70000: the bank
// holds what a whole decode holds (the rest zero), and the listener hears
// exactly that stream.
TEST_F(StreamingStart, ADecoderThatDeliversLessThanItAnnouncedPlaysAsAWholeDecode) {
    UseRegistry({{u"none", {}}, {u"wav", [] {
                      return new simhost::ShortDecoder(90000, 70000, ScenarioDecodeReads());
                  }}});
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(1000, 1));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(1000, 2));
    const int32_t introCopy = Add(u"introCopy", RewrittenNoiseWav(1000, 1));
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    ASSERT_TRUE(Status().startedWhileDecoding);
    const Rendered rendered = Render(StreamMs(90000, 90000, 88200));
    EXPECT_EQ(rendered.statuses, (std::vector<int32_t>{1, 3, 0}));
    const std::vector<uint8_t> loopPcm = StoredPcm(loop);
    ASSERT_EQ(loopPcm.size(), 90000u);
    EXPECT_EQ(loopPcm[69999], simhost::ShortDecoder::Pattern(69999));
    EXPECT_EQ(loopPcm[70000], 0);
    ExpectHeardAsStored(intro, loop, 1);

    session.RunAction(object, kTornelloPreLoad,
                      {simhost::SampleParam(introCopy), simhost::SampleParam(introCopy)});
    EXPECT_EQ(StoredPcm(introCopy), StoredPcm(intro));
}

// An intro that cannot be decoded while it plays (a damaged Ogg stream),
// or not in its loop's format: the pair goes the way of a pair decoded
// whole first. The damaged one plays nothing and leaves no merged sample,
// the object's previous one gone as well; the other is heard in the
// richer format, every byte as the bank holds it.
TEST_F(StreamingStart, AnIntroThatCannotStreamWithItsLoopIsMergedWhole) {
    const int32_t firstIntro = Add(u"firstIntro", RewrittenNoiseWav(2000, 1));
    const int32_t firstLoop = Add(u"firstLoop", RewrittenNoiseWav(2000, 2));
    Play(object, firstIntro, firstLoop, kChannel);
    AwaitWorkers();
    const int32_t firstMerged = Status().mergedSample;
    ASSERT_GT(firstMerged, 0);

    std::vector<uint8_t> damaged = FixtureFile("pair-ogg44-intro-long.ogg");
    std::fill(damaged.begin() + 4, damaged.end(), uint8_t{0x5A});
    const int32_t intro = Add(u"intro", damaged);
    const int32_t loop = Add(u"loop", FixtureFile("pair-ogg44-loop.ogg"));
    const size_t playsBefore = Plays();
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    EXPECT_EQ(Plays(), playsBefore);
    EXPECT_EQ(Status().mergedSample, 0);
    EXPECT_EQ(host.bank.Find(MergedName(intro, loop)), 0);
    EXPECT_EQ(host.bank.Find(MergedName(firstIntro, firstLoop)), 0);
    EXPECT_EQ(host.bank.Image(intro), damaged);

    const int32_t otherIntro = Add(u"otherIntro", FixtureFile("pair-ogg48-intro-shorter.ogg"));
    const int32_t otherLoop = Add(u"otherLoop", FixtureFile("pair-ogg44-loop.ogg"));
    Play(object, otherIntro, otherLoop, kChannel);
    AwaitWorkers();
    const tornello::PlaybackStatus started = Status();
    ASSERT_GT(started.mergedSample, 0);
    EXPECT_FALSE(started.startedWhileDecoding);
    EXPECT_EQ(StoredFormat(started.mergedSample).sampleRate, 48000u);
    Render(StreamMs(started.introDataSize, started.mergedDataSize, 48000 * 4));
    ExpectHeardAsStored(otherIntro, otherLoop, 2);
}

// A pause during the decode: nothing is heard while paused, the decode
// goes on, and the stream resumes where it stopped, byte for byte.
TEST_F(StreamingStart, APauseDuringTheDecodeResumesSeamlessly) {
    UseSlowDecoders();
    const int32_t intro = Add(u"intro", FixtureFile("pair-ogg44-intro-long.ogg"));
    const int32_t loop = Add(u"loop", FixtureFile("pair-ogg44-loop.ogg"));
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    const tornello::PlaybackStatus started = Status();
    ASSERT_TRUE(started.decodingWhilePlaying);
    const int32_t merged = started.mergedSample;
    const simhost::PcmLayout format = StoredFormat(merged);
    const Rendered rendered =
        Render(StreamMs(started.introDataSize, started.mergedDataSize,
                        uint64_t{format.sampleRate} * format.blockAlign) +
                   10 * kFrameMs,
               [&](int tick) {
                   if (tick == 2) host.player.Pause(merged);
                   if (tick == 12) host.player.Resume(merged);
               });
    EXPECT_EQ(rendered.statuses, (std::vector<int32_t>{1, 2, 3, 0}));
    ExpectHeardAsStored(intro, loop, 2);
}

// The host's next tick comes late: the music plays on for two seconds, four
// times its head, before the game ticks the object at all. The fill that
// decodes the rest runs from the moment the music starts, not from the
// first tick, so the listener still hears the pair without a wrong byte.
TEST_F(StreamingStart, AFirstTickThatComesLateFindsTheMusicWhole) {
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(6 * 88200, 21));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(4 * 88200, 22));
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    ASSERT_TRUE(Status().startedWhileDecoding);
    const int32_t merged = Status().mergedSample;
    {
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this] { return FillGone(); };
        for (int frame = 0; frame < 125; ++frame) {
            ASSERT_TRUE(lockstep.Advance(kFrameMs, merged, fillGone));
        }
    }
    const Rendered rest = Render(StreamMs(6 * 88200, 4 * 88200, 88200));
    EXPECT_EQ(rest.statuses.back(), 0);
    ExpectHeardAsStored(intro, loop, 2);
}

// A frame change while the sources are still decoding, with the option that
// keeps music playing: right after the worker has started the music, the
// frame ends (its fill stops where it stood), the music plays on from its
// head for three frames with no object, and the next frame's object takes
// the decode over. The listener hears the pair without a wrong
// byte, and the sources end up stored whole.
TEST_F(StreamingStart, AFrameChangeDuringTheDecodeCarriesTheDecodeOver) {
    UseSlowDecoders();
    session.DestroyRunObject(object, 0);
    object = session.CreateRunObject(u"music", true);
    host.optionFlags = 1;
    const int32_t intro = Add(u"intro", RewrittenNoiseWav(20 * 88200, 11));
    const int32_t loop = Add(u"loop", RewrittenNoiseWav(10 * 88200, 12));
    Play(object, intro, loop, kChannel);
    AwaitWorkers();
    ASSERT_TRUE(Status().decodingWhilePlaying) << "the head held the whole pair";
    const int32_t merged = Status().mergedSample;

    session.EndFrame();
    ASSERT_TRUE(host.player.IsPlaying(merged));
    {
        simhost::Lockstep lockstep(host.player);
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(lockstep.Advance(kFrameMs, merged, [] { return true; }));
        }
    }
    object = session.CreateRunObject(u"music", true);
    ASSERT_TRUE(Status().decodingWhilePlaying);
    const Rendered rest = Render(StreamMs(20 * 88200, 10 * 88200, 88200));
    EXPECT_FALSE(Status().decodingWhilePlaying);
    EXPECT_EQ(rest.statuses, (std::vector<int32_t>{1, 2, 3, 0}));
    ExpectHeardAsStored(intro, loop, 2);
}

// Decoders that start at full speed (the head, and the first chunk that
// measures the decoder) and are then throttled to a number of bytes per
// read, with a sleep before each, against a clock that moves 16 ms (1411
// bytes of 44100 Hz mono) per frame while the fill runs a couple of
// cycles, each with one read: a core that others starve once the music has
// started. Fast enough, the music stays seamless; too slow, the fill gives
// up before the player reaches a byte it has not written: the merged
// sample stops, the status reads -1 (data lost), and every byte heard
// until then was the pair's.
TEST_F(StreamingStart, ADecodeThatFallsBehindStopsBeforeAStaleByteIsHeard) {
    const struct {
        uint32_t bytesPerRead;
        int delayUs;
        bool keepsUp;
    } cases[] = {{16384, 0, true}, {32, 2000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("bytes per read " + std::to_string(c.bytesPerRead));
        const uint32_t pace = c.bytesPerRead;
        const std::chrono::microseconds delay(c.delayUs);
        UseRegistry({{u"none", {}},
                     {u"wav", [pace, delay] {
                          return new simhost::ThrottledDecoder(DecoderFor(u"wav"), pace, delay,
                                                               100000);
                      }}});
        const auto introWav = RewrittenNoiseWav(300000, 7);
        const auto loopWav = RewrittenNoiseWav(200000, 8);
        const int32_t intro = Add(u"intro", introWav);
        const int32_t loop = Add(u"loop", loopWav);
        Play(object, intro, loop, kChannel);
        AwaitWorkers();
        ASSERT_TRUE(Status().startedWhileDecoding);
        const Rendered rendered = Render(StreamMs(300000, 200000, 88200));
        const std::vector<uint8_t> heard = host.player.Heard(kChannel);
        const simhost::SeamComparison seam =
            simhost::CompareWithIdeal(heard, PcmOfPcmWav(introWav), PcmOfPcmWav(loopWav));
        EXPECT_TRUE(seam.Seamless()) << seam.differing << " of " << seam.compared
                                     << " heard bytes differ, first at " << seam.firstDifference;
        if (c.keepsUp) {
            EXPECT_EQ(rendered.statuses, (std::vector<int32_t>{1, 2, 3, 0}));
            EXPECT_GE(heard.size(), 700000u);
        } else {
            EXPECT_TRUE(rendered.stopped);
            EXPECT_EQ(rendered.statuses.back(), tornello::kFillDataLost);
            EXPECT_LT(heard.size(), 500000u);
            EXPECT_EQ(Status().mergedSample, 0);
        }
        session.DestroyRunObject(object, 0);
        object = session.CreateRunObject(u"music", false);
        host.player.ClearHeard();
    }
}

}  // namespace
}  // namespace scenarios
