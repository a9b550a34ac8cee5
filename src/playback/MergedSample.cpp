#include "playback/MergedSample.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <optional>

#include "bank/SampleBank.h"
#include "platform/ModuleThread.h"
#include "playback/GeneratedName.h"
#include "playback/PairPcm.h"
#include "playback/PairStream.h"
#include "playback/FillArithmetic.h"
#include "playback/Priming.h"
#include "playback/RunState.h"
#include "wav/SampleConversion.h"
#include "wav/WavFormat.h"
#include "wav/WavImage.h"

namespace tornello {
namespace {

constexpr int32_t kPlayFlags = 16;
constexpr int32_t kPlayFlagsWithOption = 48;

// Length of a sample's stored image, or false when the host has none.
bool StoredLength(SampleContext context, SampleHandle handle, uint32_t& length) {
    SampleInfoRecord info{};
    if (HostGetSampleInfo(context, handle, &info) == 0) return false;
    length = info.ImageLength();
    return true;
}

// Locates the PCM of a stored image as offset and size in 32 bits.
bool LocatePcm(const uint8_t* image, uint32_t length, int32_t& offset, int32_t& size) {
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    if (!FindWavData(image, length, dataOffset, dataSize)) return false;
    constexpr uint32_t kLargest = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    if (dataOffset > kLargest || dataSize > kLargest) return false;
    offset = static_cast<int32_t>(dataOffset);
    size = static_cast<int32_t>(dataSize);
    return true;
}

// The PCM format of a sample's stored image, or false when it has none
// that can be read.
bool StoredFormat(SampleContext context, SampleHandle handle, WavFormat& format) {
    const auto reading = LockBankForReading();
    const ImageToRead image = StoredImageToRead(context, handle);
    return image.bytes != nullptr && FindWavFormat(image.bytes, image.length, format);
}

// The merge copies bytes: intro and loop must hold PCM of one format, or
// the listener hears one format's bytes played as the other's. Sources of
// different formats (an Ogg or MP3 source keeps its decoder's format, a WAV
// source its own channels and rate) are both converted once more, as the
// WAV images they now are, to the richer of the two: 16-bit PCM with the
// larger channel count and the higher rate, so that neither loses what it
// holds. Pairs of one format are left as they are. False when the formats
// still differ (no decoder could convert them). Images without a readable
// format are left to the later steps, which fail on them.
bool BringToOneFormat(const HostSnapshot& host, SampleHandle intro, const char16_t* introName,
                      SampleHandle loop, const char16_t* loopName) {
    const SampleContext context = host.context;
    WavFormat introFormat;
    WavFormat loopFormat;
    if (!StoredFormat(context, intro, introFormat) || !StoredFormat(context, loop, loopFormat) ||
        SamePcmFormat(introFormat, loopFormat)) {
        return true;
    }
    const PcmShape richer{std::max(introFormat.channels, loopFormat.channels),
                          std::max(introFormat.sampleRate, loopFormat.sampleRate)};
    ConvertSampleToWav(host, intro, introName, richer);
    ConvertSampleToWav(host, loop, loopName, richer);
    return StoredFormat(context, intro, introFormat) && StoredFormat(context, loop, loopFormat) &&
           SamePcmFormat(introFormat, loopFormat);
}

// Bytes per second of the merged image's PCM, or 0 when its format chunk
// cannot be read.
uint32_t ByteRateOf(const uint8_t* image, uint32_t length) {
    WavFormat format;
    return FindWavFormat(image, length, format) ? format.byteRate : 0;
}

// The merged sample's geometry: its PCM as its stored image holds it, and
// the intro's as `introImage` (the stored image or the decode's) holds it.
MergeGeometry LocateGeometry(SampleContext context, SampleHandle merged,
                             const uint8_t* introImage, uint32_t introLength) {
    MergeGeometry geometry;
    uint32_t mergedLength = 0;
    const uint8_t* mergedImage = HostGetSampleData(context, merged);
    if (mergedImage == nullptr || introImage == nullptr ||
        !StoredLength(context, merged, mergedLength) ||
        !LocatePcm(mergedImage, mergedLength, geometry.mergedDataOffset,
                   geometry.mergedDataSize) ||
        !LocatePcm(introImage, introLength, geometry.introDataOffset, geometry.introDataSize)) {
        return {};
    }
    geometry.mergedByteRate = ByteRateOf(mergedImage, mergedLength);
    return geometry;
}

std::atomic<bool> streamingStartAllowed{true};

using Clock = std::chrono::steady_clock;

// Puts the merged sample into the bank as a copy of the loop's image (the
// stored one, or `loopImage` when the loop is still being decoded): over
// the object's own sample of that name, or as a new sample in place of the
// object's previous one. The new playback is the object's from then on.
// False when the name belongs to the intro or the loop itself, which is
// then stopped, or the loop has no image.
bool StoreMergedImage(SampleContext context, RunState& state, Playback* previous,
                      Playback& playback, const char16_t* name, const uint8_t* loopImage = nullptr,
                      uint32_t loopLength = 0) {
    const SampleHandle current = previous != nullptr ? previous->Merged() : 0;
    const SampleHandle found = HostFindSample(context, name);
    const bool ownSample = found > 0 && found == current;
    if (!ownSample && (found == playback.Intro() || found == playback.Loop())) {
        StopSourceSample(context, found);
        return false;
    }
    // The object's previous merged sample (another pair's) goes.
    if (current > 0 && !ownSample) previous->RemoveMerged();
    const SampleOwner owner = state.life.get();
    const SampleHandle merged =
        loopImage != nullptr
            ? PutGeneratedSample(context, owner, current, name, loopImage, loopLength)
            : PutGeneratedCopy(context, owner, current, name, playback.Loop());
    playback.SetMerged(merged > 0 ? merged : 0);
    state.SetPlayback(playback.shared_from_this());
    return merged > 0;
}

// Decodes the stream on until `bytes` of it are decoded, in chunks of
// `chunk` bytes that never go past `bytes`.
void DecodeUpTo(PairStream& stream, const RunState& state, int64_t bytes, uint32_t chunk) {
    while (stream.Decoded() < bytes && !stream.Done() && !stream.Failed() && !state.Cancelled()) {
        stream.DecodeMore(static_cast<uint32_t>(std::min<int64_t>(chunk, bytes - stream.Decoded())));
    }
}

// Decodes the head of the stream, no further than `limit` bytes of it: a
// first chunk that measures the decoder's pace, then as much as HeadBytes
// asks for at that pace. Returns the head's length in bytes.
int64_t DecodeHead(PairStream& stream, const RunState& state, int64_t limit) {
    const HostFormatRecord& format = stream.Format();
    const int64_t total = stream.IntroSize() + stream.LoopSize();
    const uint32_t rate = format.byteRate == 0 ? 88200 : format.byteRate;
    const uint32_t chunk = std::max<uint32_t>(1, format.blockAlign) * 4096;
    const auto start = Clock::now();
    stream.DecodeMore(static_cast<uint32_t>(std::clamp<int64_t>(limit, 0, chunk)));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double music = static_cast<double>(stream.Decoded()) / rate;
    const double speed = seconds > 0 ? music / seconds : 1e9;
    const int64_t head = HeadBytes(total, rate, speed);
    DecodeUpTo(stream, state, std::min(head, limit), chunk);
    return head;
}

// The head of the ring, in bytes: what a start about to play or a restart
// primes before the fill writes on.
int64_t HeadOfRing(const MergeGeometry& geometry) {
    return static_cast<int64_t>(BytesPerMillisecond(geometry.mergedByteRate) * kHeadMilliseconds);
}

// How much of the ring a merge primes: all of it for a merge that does
// not play yet (a preload), only the head for one about to play. The
// fill, started by the worker right after the first play, writes the rest
// ahead of the player, so the first sound does not wait for a copy of the
// whole ring.
enum class PrimeExtent { kWholeRing, kHead };

// Locates the pair's PCM (in the bank, or in `stream`'s images), records
// it in the playback and primes the ring. False when the images do not
// hold a playable pair or the object has gone; the caller drops it.
bool LocateAndPrime(const RunState& state, const HostSnapshot& host, Playback& playback,
                    PairStream* stream, PrimeExtent extent) {
    if (state.Cancelled()) return false;
    MergeGeometry geometry;
    {
        const auto reading = LockBankForReading();
        const PairPcm pcm = LocatePairPcm(host.context, playback.Intro(), playback.Loop(), stream, {});
        geometry = LocateGeometry(host.context, playback.Merged(), pcm.intro, pcm.introLength);
    }
    if (geometry.mergedDataSize <= 0) return false;
    playback.SetGeometry(geometry);
    return playback.Prime(extent == PrimeExtent::kHead ? HeadOfRing(geometry)
                                                       : geometry.mergedDataSize);
}

// Reads one byte of every page of `image`, so that the system maps the
// pages of an image never written before another thread's copy reaches
// them.
void ReadPagesAhead(const uint8_t* image, uint32_t length) {
    constexpr uint32_t kPage = 4096;
    uint32_t sum = 0;
    for (uint32_t at = 0; at < length; at += kPage) {
        sum += *static_cast<const volatile uint8_t*>(image + at);
    }
    (void)sum;
}

// How far before the intro's end the head decoded beside the host's copy
// stops: a tagged split's read that ends the intro runs on into the loop's
// image, which the copy reads.
constexpr int64_t kBesideMargin = 1 << 16;

// The rest of a merge whose pair plays while it is decoded: the merged
// sample is made from the loop's decode and primed with the head, and the
// playback's fill decodes the rest ahead of the player.
//
// The host's copy of the merged sample (as long as the loop) is most of
// what the first sound waits for, and it reads the loop's decode image,
// whose pages were never written: each page it reads first costs a fault.
// Beside the copy, a second thread reads a byte of every page ahead of it,
// so that the copy costs about what a copy of written memory does, and
// then decodes the intro's head, which the copy does not read. What the
// head needs beyond that (a short intro) is decoded once the copy is
// made. On this thread alone when no second thread can be had.
bool BuildStreamingMerge(RunState& state, const HostSnapshot& host, Playback* previous,
                         Playback& playback, std::shared_ptr<PairStream> stream,
                         const char16_t* mergedName) {
    const uint8_t* loopImage = stream->Loop().Image();
    const uint32_t loopLength = stream->Loop().ImageSize();
    const HostFormatRecord& format = stream->Format();
    const uint32_t chunk = std::max<uint32_t>(1, format.blockAlign) * 4096;
    // The head beside the copy only when the intro leaves room for a first
    // chunk that measures the decoder's pace.
    const int64_t besideLimit = stream->IntroSize() - kBesideMargin;
    const bool headBeside = besideLimit >= chunk;
    int64_t head = -1;
    std::unique_ptr<ModuleThread> beside = ModuleThread::Start([&] {
        if (loopImage != nullptr) ReadPagesAhead(loopImage, loopLength);
        if (headBeside) head = DecodeHead(*stream, state, besideLimit);
    });
    if (!beside) head = DecodeHead(*stream, state, INT64_MAX);
    const bool stored =
        StoreMergedImage(host.context, state, previous, playback, mergedName, loopImage, loopLength);
    if (beside) beside->Join();
    if (!stored) return false;
    if (head < 0) head = DecodeHead(*stream, state, INT64_MAX);
    DecodeUpTo(*stream, state, head, chunk);
    // A short pair is decoded whole by now: its images go into the bank
    // before it plays, as they would have.
    if (state.Cancelled() || !stream->Settle(host.context)) {
        playback.Drop();
        return false;
    }
    // A pair stored whole already is read from the bank, as one decoded
    // first is.
    if (stream->Settled()) stream.reset();
    PairStream* reading = stream.get();
    playback.SetStream(std::move(stream), true);
    if (!LocateAndPrime(state, host, playback, reading, PrimeExtent::kHead)) {
        playback.Drop();
        return false;
    }
    return true;
}

// The object's pair from now on: the previous playback is halted and a new
// one made for `intro` and `loop`. Nothing, with nothing stopped, when the
// pair is not one (a handle below 1) or names the object's own merged
// sample: the merge deletes or replaces that sample before it reads the
// sources, so a pair made of it would read freed memory.
struct NewPair {
    std::shared_ptr<Playback> previous;
    std::shared_ptr<Playback> playback;
};
std::optional<NewPair> TakeOverPair(RunState& state, const HostSnapshot& host, SampleHandle intro,
                                    SampleHandle loop) {
    if (intro <= 0 || loop <= 0) return std::nullopt;
    NewPair pair;
    pair.previous = state.CurrentPlayback();
    const SampleHandle current = pair.previous ? pair.previous->Merged() : 0;
    if (current > 0 && (intro == current || loop == current)) return std::nullopt;
    if (pair.previous) pair.previous->Halt();
    state.introSample = intro;
    state.loopSample = loop;
    pair.playback = std::make_shared<Playback>(host, state.life, intro, loop);
    return pair;
}

}  // namespace

void AllowStreamingStart(bool allowed) { streamingStartAllowed.store(allowed); }
bool StreamingStartAllowed() { return streamingStartAllowed.load(); }

bool BuildMergedSampleFromStream(RunState& state, const HostSnapshot& host,
                                 std::shared_ptr<PairStream> stream) {
    if (!stream) return false;
    const SampleHandle intro = stream->IntroHandle();
    const SampleHandle loop = stream->LoopHandle();
    char16_t mergedName[kSampleNameCapacity] = {};
    FormatGeneratedName(mergedName, "gen_%d_%d", {intro, loop});
    const std::optional<NewPair> pair = TakeOverPair(state, host, intro, loop);
    if (!pair) return false;
    return BuildStreamingMerge(state, host, pair->previous.get(), *pair->playback,
                               std::move(stream), mergedName);
}

bool BuildMergedSample(RunState& state, const HostSnapshot& host, SampleHandle intro,
                       SampleHandle loop, MergeStart start) {
    const SampleContext context = host.context;
    char16_t introName[kSampleNameCapacity] = {};
    char16_t loopName[kSampleNameCapacity] = {};
    char16_t mergedName[kSampleNameCapacity] = {};
    HostGetSampleName(context, introName, intro);
    HostGetSampleName(context, loopName, loop);
    FormatGeneratedName(mergedName, "gen_%d_%d", {intro, loop});
    const std::optional<NewPair> pair = TakeOverPair(state, host, intro, loop);
    if (!pair) return false;
    const std::shared_ptr<Playback>& previous = pair->previous;
    const std::shared_ptr<Playback>& playback = pair->playback;

    if (start == MergeStart::kWhilePlaying && streamingStartAllowed.load()) {
        if (auto stream = PairStream::Open(host, intro, introName, loop, loopName,
                                           [&state] { return state.Cancelled(); })) {
            return BuildStreamingMerge(state, host, previous.get(), *playback, std::move(stream),
                                       mergedName);
        }
        if (state.Cancelled()) return false;
    }

    auto cancelled = [&state] { return state.Cancelled(); };
    // A source that the game replaced with a sample of its own while it was
    // being converted is not the one this merge was given: nothing plays.
    const Conversion introConversion = ConvertSample(host, intro, introName);
    if (introConversion == Conversion::kSourceChanged || cancelled()) return false;
    const Conversion loopConversion = ConvertSample(host, loop, loopName);
    if (loopConversion == Conversion::kSourceChanged || cancelled()) return false;
    if (introConversion == Conversion::kKeptAsStored &&
        loopConversion == Conversion::kKeptAsStored) {
        playback->SetStartedAsStored();
    }
    if (!BringToOneFormat(host, intro, introName, loop, loopName)) return false;
    if (cancelled()) return false;

    uint32_t introLength = 0;
    if (!StoredLength(context, intro, introLength) || HostGetSampleData(context, intro) == nullptr) {
        return false;
    }
    if (!StoreMergedImage(context, state, previous.get(), *playback, mergedName)) return false;
    const PrimeExtent extent =
        start == MergeStart::kWhilePlaying ? PrimeExtent::kHead : PrimeExtent::kWholeRing;
    if (!LocateAndPrime(state, host, *playback, nullptr, extent)) {
        playback->Drop();
        return false;
    }
    return true;
}

bool RestartMerged(RunState& state, const HostSnapshot& host, SampleHandle handle,
                   int32_t channel, int32_t loops, uint32_t ticket) {
    const std::shared_ptr<Playback> playback = state.CurrentPlayback();
    if (!playback || handle < 1 || handle != playback->Merged() ||
        playback->Intro() != state.introSample || playback->Loop() != state.loopSample) {
        return false;
    }
    // Only the head: the fill writes the rest of the ring ahead of the
    // player, so a restart costs the same whatever the music's length. A
    // fill still running goes on from the new head without being waited
    // for; one that has ended starts again at the next tick.
    const int64_t head = HeadOfRing(playback->Geometry());
    // The player must not read the ring while it is primed again; the
    // restart plays it from its start anyway.
    return playback->Restart(head, [&] { PlayMerged(state, host, channel, loops, ticket); });
}

bool PlayMerged(RunState& state, const HostSnapshot& host, int32_t channel, int32_t loops,
                uint32_t ticket) {
    const SampleHandle merged = state.MergedSample();
    if (merged <= 0) return false;
    const bool option = (host.optionFlags & kAppOptionPlayFlags48) != 0;
    return state.life->PlayIfWanted(ticket, [&] {
        HostPlaySample(host.player, host.context, merged, host.playValue,
                       option ? kPlayFlagsWithOption : kPlayFlags, loops, channel);
    });
}

}  // namespace tornello
