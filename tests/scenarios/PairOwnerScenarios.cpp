// The playing pair and who it belongs to, while its sources are still being
// decoded and after its object has gone: the game putting a sample of its
// own where a source was, a second object merging the same pair, a frame
// that comes late after a global object was parked, music kept playing
// after its object was destroyed, a decode too slow for long host frames,
// a decoder read that blocks, and a new application run under a live
// object. What the listener hears is compared byte for byte with the ideal
// stream (the intro once, then the loop); the module is watched only
// through its expression, its playback status, the bank and the player.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "simhost/IdealStream.h"
#include "simhost/Lockstep.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/ThrottledDecoder.h"
#include "tests/scenarios/driver/HeldDecoder.h"
#include "tests/scenarios/driver/PollerWatch.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/scenarios/driver/WorkerScenario.h"

namespace scenarios {
namespace {

using simhost::SampleParam;
using simhost::Session;
using tornello::kFillDataLost;
using tornello::kFillIdle;
using tornello::PlaybackStatus;

using Pcm = std::vector<uint8_t>;

constexpr int32_t kChannel = 5;
// Application option bit 1: destroying an object leaves its music playing.
constexpr uint16_t kKeepPlaying = 1;
// 16-bit mono 44100 Hz, the format WAV sources are brought to.
constexpr uint32_t kBytesPerSecond = 88200;

// `seconds` of 16-bit noise at `rate` on `channels` channels, as a WAV
// image; different seeds make sounds that nowhere look alike.
std::vector<uint8_t> NoiseImage(uint16_t channels, uint32_t rate, double seconds, uint32_t seed) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate) * channels);
    uint32_t state = seed * 2654435761u + 1;
    for (int16_t& sample : samples) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(state >> 16);
    }
    return RewrittenPcmWav(channels, rate, samples);
}

// The PCM bytes of a WAV image's data chunk as it was made.
uint32_t DataBytes(const std::vector<uint8_t>& image) {
    return static_cast<uint32_t>(PcmOfPcmWav(image).size());
}

// Milliseconds that the intro and `loops` passes of the loop last at
// kBytesPerSecond, and two frames more.
uint64_t StreamMs(size_t introBytes, size_t loopBytes, uint64_t loops) {
    return (introBytes + loops * loopBytes) * 1000 / kBytesPerSecond + 2 * kFrameMs;
}

std::string Describe(const simhost::SeamComparison& seam, size_t introBytes, size_t loopBytes) {
    return std::to_string(seam.differing) + " of " + std::to_string(seam.compared) +
           " heard bytes differ, first at " + std::to_string(seam.firstDifference) + " (" +
           simhost::DescribeIdealByte(seam.firstDifference, introBytes, loopBytes) + ")";
}

// How gtest and ctest name a row of a table: by its name.
template <typename Row>
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}

struct Rendered {
    std::vector<int32_t> statuses;  // getGeneratingStatus after every frame, without repeats
    bool stopped = false;           // the merged sample no longer plays
};

class PairOwner : public WorkerScenario {
protected:
    PlaybackStatus StatusOf(Session::RunObject* on) { return session.Status(on); }

    void AwaitWorkersOf(Session::RunObject* on) {
        ASSERT_TRUE(PollUntil([&] { return StatusOf(on).activeWorkers == 0; },
                              std::chrono::minutes(2)))
            << "a worker did not finish";
    }

    // Replaces the object with a new one of the same name, global or not.
    void Recreate(bool global) {
        session.DestroyRunObject(object, 0);
        object = session.CreateRunObject(u"music", global);
    }

    // Holds the first read of the source whose PCM has `sourceBytes` bytes
    // that comes once the music plays and that source's decoder has
    // delivered something: a decode under way while its merged sample
    // plays, as the fill thread goes on from the head the worker decoded.
    Gate& HoldDecodeOf(uint32_t sourceBytes,
                       std::chrono::milliseconds limit = std::chrono::minutes(1)) {
        Gate& gate = NewGate(1, limit);
        UseRegistry(HeldRegistry([this, &gate, sourceBytes](const ReadPoint& at) {
            if (at.sourceBytes == sourceBytes && at.delivered > 0 && Plays() > 0) gate.Pass();
        }));
        return gate;
    }

    // Ticks `on` frame by frame, the clock in lockstep with its fill, for
    // `ms` milliseconds or until its merged sample no longer plays.
    Rendered Render(Session::RunObject* on, uint64_t ms, uint32_t frameMs = kFrameMs) {
        Rendered rendered;
        const int32_t merged = StatusOf(on).mergedSample;
        simhost::Lockstep lockstep(host.player);
        auto fillGone = [this, on] { return StatusOf(on).fillRunning == 0; };
        auto note = [&] {
            const int32_t status = GeneratingStatus(on);
            if (rendered.statuses.empty() || rendered.statuses.back() != status) {
                rendered.statuses.push_back(status);
            }
        };
        note();
        for (uint64_t done = 0; done < ms; done += frameMs) {
            session.HandleRunObject(on);
            EXPECT_TRUE(lockstep.Advance(frameMs, merged, fillGone)) << "at " << done << " ms";
            note();
            if (!host.player.IsPlaying(merged)) {
                // A fill that decodes goes on between two advances, and may
                // give the music up right after the last look: its status is
                // read once it has ended.
                EXPECT_TRUE(PollUntil(fillGone, std::chrono::seconds(30)));
                note();
                rendered.stopped = true;
                break;
            }
        }
        return rendered;
    }

    // Moves the clock `ms` milliseconds in frames with no run object
    // ticked. Until `channel` has heard `filledUntil` bytes, the music
    // cannot be whole without a thread that fills it, whichever thread
    // that is: each frame waits for its next cycle, and a frame that none
    // answers is a failure (the rest then moves plainly). From then on, or
    // once the merged sample has left the bank, the clock moves in lockstep
    // with the last thread that asked about the sample while that lives.
    void Drift(int32_t merged, uint64_t ms, size_t filledUntil = 0) {
        // A safety net, not a timing: a fill cycle takes far less.
        simhost::Lockstep lockstep(host.player, std::chrono::seconds(10));
        bool unfilled = false;
        auto pollerGone = [&] {
            if (unfilled || !host.bank.Contains(merged)) return true;
            if (host.player.HeardSize(kChannel) < filledUntil) return false;
            return pollers.PollerGone(merged);
        };
        for (uint64_t done = 0; done < ms; done += kFrameMs) {
            const auto step = static_cast<uint32_t>(std::min<uint64_t>(kFrameMs, ms - done));
            if (!lockstep.Advance(step, merged, pollerGone)) {
                ADD_FAILURE() << "nothing filled the music at " << done
                              << " ms while no object was ticked";
                unfilled = true;
            }
        }
    }

    // Every byte heard on `channel` is the ideal stream's, and at least
    // `least` bytes were heard.
    void ExpectHeardIdeal(int32_t channel, const Pcm& intro, const Pcm& loop, size_t least) {
        const std::vector<uint8_t> heard = host.player.Heard(channel);
        const simhost::SeamComparison seam = simhost::CompareWithIdeal(heard, intro, loop);
        EXPECT_TRUE(seam.Seamless()) << Describe(seam, intro.size(), loop.size());
        EXPECT_GE(heard.size(), least) << "the music ended early";
    }

    // Made before any module thread starts, so that it sees every poll.
    PollerWatch pollers{host.player};
};

// --- 1. The game's sample where a source was -------------------------------

enum class Source { kIntro, kLoop };

struct ReplacedCase {
    const char* name;
    Source replaced;  // the source the game deletes, adding a sample of its own
    Source held;      // the source whose decode is held meanwhile
};

void PrintTo(const ReplacedCase& c, std::ostream* out) { *out << c.name; }

class ReplacedSource : public PairOwner, public ::testing::WithParamInterface<ReplacedCase> {};

// While the merged sample plays and a source is still being decoded, the
// game deletes a source and adds a sample of its own with an image of the
// same length: the bank hands out the same handle and the same storage.
// That sample is the game's: it keeps the bytes and the name the game
// stored, no byte of it is heard as the intro or the loop, and the music,
// whose source is gone, ends as data lost before any wrong byte is heard.
TEST_P(ReplacedSource, TheGamesSampleStaysItsOwnAndIsNeverHeard) {
    const ReplacedCase& c = GetParam();
    host.bank.SetStorageReuse(true);  // handles are reused by default
    const std::vector<uint8_t> introImage = NoiseImage(1, 44100, 4.0, 1);
    const std::vector<uint8_t> loopImage = NoiseImage(1, 44100, 0.5, 2);
    Gate& gate =
        HoldDecodeOf(DataBytes(c.held == Source::kIntro ? introImage : loopImage));
    const int32_t intro = Add(u"intro", introImage);
    const int32_t loop = Add(u"loop", loopImage);
    Play(object, intro, loop, kChannel);
    ASSERT_TRUE(gate.WaitFor("worker held", std::chrono::minutes(1)))
        << "the decode never came to the held read while the music played";
    ASSERT_EQ(StatusOf(object).decodingWhilePlaying, 1);
    const int32_t merged = StatusOf(object).mergedSample;
    ASSERT_GT(merged, 0);

    const int32_t replaced = c.replaced == Source::kIntro ? intro : loop;
    const uint8_t* storage = host.bank.Data(replaced);
    // As long as what the bank holds there now (the source, or the image
    // being decoded into it), to the byte.
    const size_t length = *host.bank.Length(replaced);
    std::vector<uint8_t> gameImage = RewrittenNoiseWav(
        static_cast<uint32_t>(length - (introImage.size() - DataBytes(introImage))) & ~1u, 99);
    gameImage.resize(length, 0);
    ASSERT_TRUE(host.bank.Delete(replaced));
    const int32_t added = Add(u"sfx", gameImage);
    ASSERT_EQ(added, replaced) << "the bank did not hand the handle out again";
    ASSERT_EQ(host.bank.Data(added), storage) << "the bank did not reuse the storage";
    gate.Open();
    AwaitWorkersOf(object);

    const Rendered rendered =
        Render(object, StreamMs(DataBytes(introImage), DataBytes(loopImage), 2));
    const std::vector<uint8_t> stored = host.bank.Image(added);
    EXPECT_TRUE(stored == gameImage) << "the game's sample holds " << stored.size()
                                     << " bytes of another image";
    EXPECT_EQ(host.bank.Name(added), std::u16string(u"sfx"));
    ExpectHeardIdeal(kChannel, PcmOfPcmWav(introImage), PcmOfPcmWav(loopImage), 0);
    EXPECT_TRUE(rendered.stopped) << "the music played on without its source";
    EXPECT_EQ(rendered.statuses.back(), kFillDataLost)
        << testing::PrintToString(rendered.statuses);
    EXPECT_EQ(StatusOf(object).mergedSample, 0);
    EXPECT_FALSE(host.bank.Contains(merged)) << "the merged sample stayed behind";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ReplacedSource,
    ::testing::Values(ReplacedCase{"IntroWhileItDecodes", Source::kIntro, Source::kIntro},
                      ReplacedCase{"LoopWhileItDecodes", Source::kLoop, Source::kLoop},
                      ReplacedCase{"LoopBeforeItDecodes", Source::kLoop, Source::kIntro}),
    RowName<ReplacedCase>);

// --- 2. A second object of the same pair ---------------------------------

enum class Second { kPreload, kPlay };

struct SecondCase {
    const char* name;
    Second second;  // what object B does with A's pair
    uint16_t channels;
    uint32_t rate;  // of both sources
    Source held = Source::kIntro;  // where A's decode is held: its intro, or its loop,
                                   // which is decoded straight into the bank
};

void PrintTo(const SecondCase& c, std::ostream* out) { *out << c.name; }

class SecondObject : public PairOwner, public ::testing::WithParamInterface<SecondCase> {};

// Object A plays a pair while the rest of its intro, or its loop, is being
// decoded; its decode is held there while object B preloads the same two
// samples, or plays them and its own decode of them is done. A goes on as
// if nothing happened: it plays the pair to the end without a wrong byte
// and its status ends at 0; B, when it plays, hears the pair as well. The
// bytes are those that a preload of copies of the two images stores, and
// the bank ends with them.
TEST_P(SecondObject, TheFirstObjectPlaysThePairToTheEnd) {
    const SecondCase& c = GetParam();
    const std::vector<uint8_t> introImage = NoiseImage(c.channels, c.rate, 4.0, 3);
    const std::vector<uint8_t> loopImage = NoiseImage(c.channels, c.rate, 0.5, 4);
    Gate& gate = HoldDecodeOf(DataBytes(c.held == Source::kIntro ? introImage : loopImage));

    // What the pair sounds like once converted, from copies.
    Session::RunObject* reference = session.CreateRunObject(u"reference", false);
    const int32_t introCopy = Add(u"introCopy", introImage);
    const int32_t loopCopy = Add(u"loopCopy", loopImage);
    session.RunAction(reference, kTornelloPreLoad,
                      {SampleParam(introCopy), SampleParam(loopCopy)});
    session.DestroyRunObject(reference, 0);
    const Pcm introPcm = StoredPcm(introCopy);
    const Pcm loopPcm = StoredPcm(loopCopy);
    ASSERT_FALSE(introPcm.empty());
    ASSERT_FALSE(loopPcm.empty());

    const int32_t intro = Add(u"intro", introImage);
    const int32_t loop = Add(u"loop", loopImage);
    Play(object, intro, loop, kChannel);
    ASSERT_TRUE(gate.WaitFor("worker held", std::chrono::minutes(1)))
        << "A's decode never came to the held read while its music played";
    const int32_t mergedA = StatusOf(object).mergedSample;
    ASSERT_GT(mergedA, 0);
    if (c.held == Source::kLoop) {
        ASSERT_EQ(host.bank.Length(loop), host.bank.Length(loopCopy))
            << "A's loop is not being decoded into the bank";
    }

    Session::RunObject* b = session.CreateRunObject(u"b", false);
    int32_t mergedB = 0;
    if (c.second == Second::kPreload) {
        session.RunAction(b, kTornelloPreLoad, {SampleParam(intro), SampleParam(loop)});
    } else {
        Play(b, intro, loop, kChannel + 1);
        AwaitWorkersOf(b);
        mergedB = StatusOf(b).mergedSample;
        ASSERT_GT(mergedB, 0);
        ASSERT_TRUE(PollUntil([&] { return StatusOf(b).decodingWhilePlaying == 0; },
                              std::chrono::minutes(1)))
            << "B's decode never ended";
    }
    if (c.held == Source::kLoop) {
        // B read the loop as the game stored it, not the part A has
        // decoded, and its conversion is what A's decode was to make.
        EXPECT_TRUE(host.bank.Image(loop) == host.bank.Image(loopCopy))
            << "B left the loop half decoded";
    }
    gate.Open();
    AwaitWorkersOf(object);

    // Both fills in lockstep with one clock.
    simhost::Lockstep lockstep(host.player);
    auto goneA = [&] { return StatusOf(object).fillRunning == 0; };
    auto goneB = [&] { return StatusOf(b).fillRunning == 0; };
    std::vector<int32_t> statusesA;
    const uint64_t ms = StreamMs(introPcm.size(), loopPcm.size(), 2);
    for (uint64_t done = 0; done < ms; done += kFrameMs) {
        session.HandleRunObject(object);
        session.HandleRunObject(b);
        EXPECT_TRUE(lockstep.Advance(kFrameMs, mergedA, goneA)) << "at " << done << " ms";
        if (mergedB > 0) {
            EXPECT_TRUE(lockstep.Advance(0, mergedB, goneB));
        }
        const int32_t status = GeneratingStatus(object);
        if (statusesA.empty() || statusesA.back() != status) statusesA.push_back(status);
    }
    ExpectHeardIdeal(kChannel, introPcm, loopPcm, introPcm.size() + 2 * loopPcm.size());
    EXPECT_EQ(statusesA.back(), kFillIdle) << "A: " << testing::PrintToString(statusesA);
    EXPECT_EQ(std::count(statusesA.begin(), statusesA.end(), kFillDataLost), 0)
        << "A: " << testing::PrintToString(statusesA);
    if (mergedB > 0) {
        SCOPED_TRACE("B");
        ExpectHeardIdeal(kChannel + 1, introPcm, loopPcm, introPcm.size() + 2 * loopPcm.size());
        EXPECT_EQ(GeneratingStatus(b), kFillIdle);
    }
    EXPECT_TRUE(host.bank.Image(intro) == host.bank.Image(introCopy));
    EXPECT_TRUE(host.bank.Image(loop) == host.bank.Image(loopCopy));
    session.DestroyRunObject(b, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, SecondObject,
    ::testing::Values(SecondCase{"PreloadMono44", Second::kPreload, 1, 44100},
                      SecondCase{"PlayMono44", Second::kPlay, 1, 44100},
                      SecondCase{"PreloadStereo48", Second::kPreload, 2, 48000},
                      SecondCase{"PlayStereo48", Second::kPlay, 2, 48000},
                      SecondCase{"PreloadWhileTheLoopDecodes", Second::kPreload, 1, 44100,
                                 Source::kLoop},
                      SecondCase{"PlayWhileTheLoopDecodes", Second::kPlay, 2, 48000,
                                 Source::kLoop}),
    RowName<SecondCase>);

// Object A's music is stopped, its object destroyed, while its loop is
// being decoded straight into the bank: the bank holds the loop as the
// game stored it again, byte for byte and under its name, and the pair
// played afresh is heard whole.
TEST_F(PairOwner, ALoopDecodeGivenUpPutsTheSourceBack) {
    const std::vector<uint8_t> introImage = NoiseImage(1, 44100, 2.0, 5);
    const std::vector<uint8_t> loopImage = NoiseImage(1, 44100, 0.5, 6);
    Gate& gate = HoldDecodeOf(DataBytes(loopImage));
    const int32_t intro = Add(u"intro", introImage);
    const int32_t loop = Add(u"loop", loopImage);
    Play(object, intro, loop, kChannel);
    ASSERT_TRUE(gate.WaitFor("worker held", std::chrono::minutes(1)))
        << "the loop's decode never came to the held read";
    ASSERT_NE(host.bank.Length(loop), loopImage.size()) << "the loop is not decoded in the bank";

    session.DestroyRunObject(object, 0);
    gate.Open();
    ASSERT_TRUE(PollUntil([&] { return host.bank.Image(loop) == loopImage; },
                          std::chrono::minutes(1)))
        << "the bank does not hold the loop's source again";
    EXPECT_EQ(host.bank.Name(loop), std::u16string(u"loop"));

    object = session.CreateRunObject(u"music", false);
    Play(object, intro, loop, kChannel + 1);
    AwaitWorkersOf(object);
    const Rendered rendered = Render(object, StreamMs(DataBytes(introImage), DataBytes(loopImage), 2));
    ExpectHeardIdeal(kChannel + 1, PcmOfPcmWav(introImage), PcmOfPcmWav(loopImage),
                     DataBytes(introImage) + 2 * DataBytes(loopImage));
    EXPECT_EQ(rendered.statuses.back(), kFillIdle) << testing::PrintToString(rendered.statuses);
}

// --- 3. A late frame after a global object was parked ----------------------

class LateFrame : public PairOwner, public ::testing::WithParamInterface<int> {};

// A global object's frame ends right after its music has started, with the
// option that keeps music playing; the next frame comes `GetParam()`
// frames of the clock later, with no object ticked in between. The music
// plays on without a wrong byte all the while, and the next frame's object
// of the same name takes the pair and its merged sample over and plays it
// to the end.
TEST_P(LateFrame, TheParkedMusicPlaysOnAndTheNextObjectTakesItOver) {
    const int gapFrames = GetParam();
    host.optionFlags = kKeepPlaying;
    Recreate(true);
    const std::vector<uint8_t> introImage = NoiseImage(1, 44100, 3.0, 5);
    const std::vector<uint8_t> loopImage = NoiseImage(1, 44100, 0.5, 6);
    const Pcm introPcm = PcmOfPcmWav(introImage);
    const Pcm loopPcm = PcmOfPcmWav(loopImage);
    const int32_t intro = Add(u"intro", introImage);
    const int32_t loop = Add(u"loop", loopImage);
    Play(object, intro, loop, kChannel);
    AwaitWorkersOf(object);
    const int32_t merged = StatusOf(object).mergedSample;
    ASSERT_GT(merged, 0);

    session.EndFrame();
    object = nullptr;
    ASSERT_TRUE(host.player.IsPlaying(merged)) << "the frame change stopped the music";
    const uint64_t gapMs = static_cast<uint64_t>(gapFrames) * kFrameMs;
    Drift(merged, gapMs, introPcm.size());
    {
        SCOPED_TRACE("during the gap");
        ExpectHeardIdeal(kChannel, introPcm, loopPcm, gapMs * kBytesPerSecond / 1000);
    }

    object = session.CreateRunObject(u"music", true);
    const PlaybackStatus adopted = StatusOf(object);
    EXPECT_EQ(adopted.introSample, intro);
    EXPECT_EQ(adopted.loopSample, loop);
    EXPECT_EQ(adopted.mergedSample, merged);
    const uint64_t streamMs = StreamMs(introPcm.size(), loopPcm.size(), 2);
    ASSERT_LT(gapMs, streamMs);
    const Rendered rest = Render(object, streamMs - gapMs);
    ExpectHeardIdeal(kChannel, introPcm, loopPcm, introPcm.size() + 2 * loopPcm.size());
    EXPECT_FALSE(rest.stopped);
    EXPECT_EQ(rest.statuses.back(), kFillIdle) << testing::PrintToString(rest.statuses);
}

INSTANTIATE_TEST_SUITE_P(Gaps, LateFrame, ::testing::Values(60, 200),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Frames";
                         });

// --- 4. Music kept after its object was destroyed ---------------------------

// An object that is not global is destroyed right after its music has
// started, with the option that keeps music playing. Nothing ticks any
// more, yet the music goes on as the pair: the intro, then the loop's first
// and second pass, without a wrong byte.
TEST_F(PairOwner, MusicKeptAfterItsObjectIsDestroyedPlaysThePairOn) {
    host.optionFlags = kKeepPlaying;
    const std::vector<uint8_t> introImage = NoiseImage(1, 44100, 2.0, 7);
    const std::vector<uint8_t> loopImage = NoiseImage(1, 44100, 0.5, 8);
    const Pcm introPcm = PcmOfPcmWav(introImage);
    const Pcm loopPcm = PcmOfPcmWav(loopImage);
    const int32_t intro = Add(u"intro", introImage);
    const int32_t loop = Add(u"loop", loopImage);
    Play(object, intro, loop, kChannel);
    AwaitWorkersOf(object);
    const int32_t merged = StatusOf(object).mergedSample;
    ASSERT_GT(merged, 0);

    session.DestroyRunObject(object, 0);
    object = nullptr;
    Drift(merged, StreamMs(introPcm.size(), loopPcm.size(), 2), introPcm.size());
    ExpectHeardIdeal(kChannel, introPcm, loopPcm, introPcm.size() + 2 * loopPcm.size());
    EXPECT_TRUE(host.player.IsPlaying(merged)) << "the kept music stopped";
}

// --- 5. A decode that falls behind long host frames -------------------------

class FallingBehind : public PairOwner, public ::testing::WithParamInterface<uint32_t> {};

// The decoders give their first 100 kB at full speed and then 32 bytes a
// read, far slower than the music, while the host's frames last
// `GetParam()` milliseconds. The decode falls behind the player; the
// listener never hears a byte that is not the pair's: either the music
// stays whole, or the merged sample stops, as data lost, before the player
// reaches a byte that was not written.
TEST_P(FallingBehind, NoStaleByteIsHeard) {
    const uint32_t frameMs = GetParam();
    UseRegistry(std::make_unique<simhost::SoundFormatRegistry>(
        std::vector<simhost::SoundFormatRegistry::Entry>{
            {u"none", {}},
            {u"wav", [] {
                 return new simhost::ThrottledDecoder(
                     simhost::SoundFormatRegistry::DecoderFor(u"wav", ScenarioDecodeMode())(),
                     32, std::chrono::microseconds(2000), 100000);
             }}}));
    const std::vector<uint8_t> introImage = RewrittenNoiseWav(300000, 9);
    const std::vector<uint8_t> loopImage = RewrittenNoiseWav(200000, 10);
    const Pcm introPcm = PcmOfPcmWav(introImage);
    const Pcm loopPcm = PcmOfPcmWav(loopImage);
    Play(object, Add(u"intro", introImage), Add(u"loop", loopImage), kChannel);
    AwaitWorkersOf(object);
    ASSERT_EQ(StatusOf(object).startedWhileDecoding, 1);

    const Rendered rendered =
        Render(object, StreamMs(introPcm.size(), loopPcm.size(), 2), frameMs);
    if (rendered.stopped) {
        ExpectHeardIdeal(kChannel, introPcm, loopPcm, 0);
        EXPECT_EQ(rendered.statuses.back(), kFillDataLost)
            << testing::PrintToString(rendered.statuses);
    } else {
        ExpectHeardIdeal(kChannel, introPcm, loopPcm, introPcm.size() + 2 * loopPcm.size());
        EXPECT_EQ(rendered.statuses.back(), kFillIdle)
            << testing::PrintToString(rendered.statuses);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, FallingBehind, ::testing::Values(16u, 50u, 64u),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             return std::to_string(info.param) + "Ms";
                         });

// --- 6. A decoder read that blocks -----------------------------------------

enum class HostCall { kDestroy, kRestart };

struct BlockedCase {
    const char* name;
    HostCall call;
    const char* returned;  // the event noted once the call has returned
};

void PrintTo(const BlockedCase& c, std::ostream* out) { *out << c.name; }

class BlockedRead : public PairOwner, public ::testing::WithParamInterface<BlockedCase> {};

// The decode that runs while the music plays is held inside a decoder's
// read until the test lets it go. Destroying the object, and restarting
// the same pair, both return on the host's thread while the read still
// blocks. After the destroy (option bit 1 clear) the music has stopped at
// once and nothing more is heard; after the restart the listener hears the
// pair from its first byte, to the end.
TEST_P(BlockedRead, TheHostsCallReturnsWhileTheReadBlocks) {
    const BlockedCase& c = GetParam();
    host.optionFlags = 0;
    const std::vector<uint8_t> introImage = NoiseImage(1, 44100, 4.0, 11);
    const std::vector<uint8_t> loopImage = NoiseImage(1, 44100, 0.5, 12);
    const Pcm introPcm = PcmOfPcmWav(introImage);
    const Pcm loopPcm = PcmOfPcmWav(loopImage);
    // A held read lets itself go after ten seconds, so that a call that
    // waits for it shows as coming after "gave up waiting".
    Gate& gate = HoldDecodeOf(DataBytes(introImage), std::chrono::seconds(10));
    const int32_t intro = Add(u"intro", introImage);
    const int32_t loop = Add(u"loop", loopImage);
    Play(object, intro, loop, kChannel);
    ASSERT_TRUE(gate.WaitFor("worker held", std::chrono::minutes(1)))
        << "the decode never came to the held read while the music played";
    const int32_t merged = StatusOf(object).mergedSample;
    ASSERT_GT(merged, 0);
    // Three frames of the head, which needs no fill.
    for (int frame = 0; frame < 3; ++frame) host.player.Advance(kFrameMs);

    if (c.call == HostCall::kDestroy) {
        session.DestroyRunObject(object, 0);
        object = nullptr;
        gate.Note(c.returned);
        const bool playing = host.player.IsPlaying(merged);
        gate.Open();
        EXPECT_FALSE(playing) << "the music played on after its object was destroyed";
        const size_t heardAtDestroy = host.player.HeardSize(kChannel);
        Drift(merged, 20 * kFrameMs);
        EXPECT_EQ(host.player.HeardSize(kChannel), heardAtDestroy)
            << "music was heard after the destroy";
    } else {
        Play(object, intro, loop, kChannel);
        gate.Note(c.returned);
        host.player.ClearHeard();
        gate.Open();
        AwaitWorkersOf(object);
        const Rendered rendered = Render(object, StreamMs(introPcm.size(), loopPcm.size(), 2));
        ExpectHeardIdeal(kChannel, introPcm, loopPcm, introPcm.size() + 2 * loopPcm.size());
        EXPECT_EQ(rendered.statuses.back(), kFillIdle)
            << testing::PrintToString(rendered.statuses);
    }
    const std::vector<std::string> events = gate.Events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1], c.returned) << testing::PrintToString(events);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, BlockedRead,
    ::testing::Values(BlockedCase{"Destroy", HostCall::kDestroy, "destroy returned"},
                      BlockedCase{"Restart", HostCall::kRestart, "restart returned"}),
    RowName<BlockedCase>);

// --- 7. A parked global object, for some loop lengths -----------------------

class ParkedForLoops : public PairOwner, public ::testing::WithParamInterface<int> {};

// A global object plays a short loop (194 ms) after an intro five times
// as long; after a few frames its frame ends with the option that keeps
// music playing, and the next frame's object of the same name comes
// `GetParam()` loop lengths later. The listener hears the pair without a
// wrong byte before, during and after the gap, and the adopted fill ends
// at 0.
TEST_P(ParkedForLoops, TheAdoptedMusicIsSeamless) {
    const int loops = GetParam();
    host.optionFlags = kKeepPlaying;
    Recreate(true);
    const std::vector<uint8_t> introImage = RewrittenNoiseWav(5 * 17110, 13);
    const std::vector<uint8_t> loopImage = RewrittenNoiseWav(17110, 14);  // 194 ms
    const Pcm introPcm = PcmOfPcmWav(introImage);
    const Pcm loopPcm = PcmOfPcmWav(loopImage);
    const int32_t intro = Add(u"intro", introImage);
    const int32_t loop = Add(u"loop", loopImage);
    Play(object, intro, loop, kChannel);
    AwaitWorkersOf(object);
    const int32_t merged = StatusOf(object).mergedSample;
    ASSERT_GT(merged, 0);
    Render(object, 3 * kFrameMs);

    session.EndFrame();
    object = nullptr;
    const uint64_t gapMs = static_cast<uint64_t>(loops) * 194;
    Drift(merged, gapMs, introPcm.size());
    object = session.CreateRunObject(u"music", true);
    EXPECT_EQ(StatusOf(object).mergedSample, merged);
    const Rendered rest =
        Render(object, StreamMs(introPcm.size(), loopPcm.size(), loops + 2) - 3 * kFrameMs - gapMs);
    ExpectHeardIdeal(kChannel, introPcm, loopPcm,
                     introPcm.size() + static_cast<size_t>(loops + 2) * loopPcm.size());
    EXPECT_EQ(rest.statuses.back(), kFillIdle) << testing::PrintToString(rest.statuses);
}

INSTANTIATE_TEST_SUITE_P(Gaps, ParkedForLoops, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Loops";
                         });

// --- 8. A new application run under a live object --------------------------

struct StartAppCase {
    const char* name;
    bool fillEnded;  // the new run starts once the fill has ended, else while it streams
};

void PrintTo(const StartAppCase& c, std::ostream* out) { *out << c.name; }

class SecondStartApp : public PairOwner, public ::testing::WithParamInterface<StartAppCase> {};

// The host starts a new application run while an object plays its pair
// (its fill still streaming, or already ended with the loop whole in the
// ring); then the object is destroyed with option bit 1 clear. Its music
// stops: nothing is heard over the next 20 frames.
TEST_P(SecondStartApp, ASilentDestroyStillStopsTheMusic) {
    host.optionFlags = 0;
    const std::vector<uint8_t> introImage = NoiseImage(1, 44100, 2.0, 15);
    const std::vector<uint8_t> loopImage = NoiseImage(1, 44100, 0.5, 16);
    Play(object, Add(u"intro", introImage), Add(u"loop", loopImage), kChannel);
    AwaitWorkersOf(object);
    const int32_t merged = StatusOf(object).mergedSample;
    ASSERT_GT(merged, 0);
    if (GetParam().fillEnded) {
        const Rendered rendered =
            Render(object, StreamMs(DataBytes(introImage), DataBytes(loopImage), 1));
        ASSERT_EQ(rendered.statuses.back(), kFillIdle);
    } else {
        Render(object, 3 * kFrameMs);
    }
    ASSERT_TRUE(host.player.IsPlaying(merged));

    session.StartApp();
    session.DestroyRunObject(object, 0);
    object = nullptr;
    const size_t heardAtDestroy = host.player.HeardSize(kChannel);
    Drift(merged, 20 * kFrameMs);
    EXPECT_EQ(host.player.HeardSize(kChannel), heardAtDestroy)
        << "music was heard after the destroy";
    EXPECT_FALSE(host.player.IsPlaying(merged));
}

INSTANTIATE_TEST_SUITE_P(Fills, SecondStartApp,
                         ::testing::Values(StartAppCase{"WhileStreaming", false},
                                           StartAppCase{"AfterTheFill", true}),
                         RowName<StartAppCase>);

}  // namespace
}  // namespace scenarios
