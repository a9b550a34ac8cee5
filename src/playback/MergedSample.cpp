#include "playback/MergedSample.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>

#include "bank/SampleBank.h"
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

void RecordGeometry(RunState& state, const MergeGeometry& geometry) {
    state.introDataOffset = geometry.introDataOffset;
    state.introDataSize = geometry.introDataSize;
    state.mergedDataOffset = geometry.mergedDataOffset;
    state.mergedDataSize = geometry.mergedDataSize;
    state.mergedByteRate = geometry.mergedByteRate;
}

// Primes the merged sample from the recorded pair and geometry, after
// checking the geometry against the images as they are now: the stream's
// first `headLimit` bytes at most (and no more than are decoded) go into
// the ring, and the fill writes the rest of the ring ahead of the player.
// False, with nothing copied, when an image is missing or the geometry
// does not fit; a geometry that does not fit is cleared.
bool PrimeRecordedPair(SampleContext context, RunState& state, int64_t headLimit) {
    const auto reading = LockBankForReading();
    uint8_t* merged = HostGetSampleData(context, state.mergedSample);
    const MergeGeometry geometry = RecordedGeometry(state);
    const PairPcm pcm = LocatePairPcm(context, state.introSample, state.loopSample,
                                      state.stream.get(), geometry);
    if (merged == nullptr || pcm.intro == nullptr || pcm.loop == nullptr) return false;
    uint32_t mergedLength = 0;
    if (!StoredLength(context, state.mergedSample, mergedLength) ||
        !PairFits(geometry, mergedLength, pcm)) {
        RecordGeometry(state, {});
        return false;
    }

    state.generationActive = true;
    state.introGeneration = pcm.introFromBank ? BankGeneration(state.introSample) : 0;
    state.loopGeneration = pcm.loopFromBank ? BankGeneration(state.loopSample) : 0;
    state.mergedGeneration = BankGeneration(state.mergedSample);
    const int32_t ringSize = geometry.mergedDataSize;
    const int32_t head = static_cast<int32_t>(
        std::clamp<int64_t>(std::min(headLimit, pcm.inPlace), 0, ringSize));
    CopyHead(merged + geometry.mergedDataOffset, pcm.intro + geometry.introDataOffset,
             pcm.loop + geometry.mergedDataOffset, geometry.introDataSize, ringSize, 0, head);
    // The positions the fill goes on from once the head is whole.
    const PrimedPositions primed = PositionsAfterHead(geometry.introDataSize, ringSize);
    state.writePos = primed.writePos;
    state.sourceReadPos = primed.sourceReadPos;
    state.introShorter = primed.introShorter;
    state.streamWritten = head;
    state.streamHeard = 0;
    state.fillOwed = 0;
    state.playedBytes = 0;
    state.fillState = kFillPrimed;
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
    uint32_t length = 0;
    if (!StoredLength(context, handle, length)) return false;
    const uint8_t* image = HostGetSampleData(context, handle);
    return image != nullptr && FindWavFormat(image, length, format);
}

// The merge copies bytes: intro and loop must hold PCM of one format, or
// the listener hears one format's bytes played as the other's. Sources of
// different formats (an Ogg or MP3 source keeps its decoder's format) are
// both converted once more, as the WAV images they now are, which brings
// them to 16-bit mono 44100 Hz. Pairs of one format are left as they are.
// False when the formats still differ (no decoder could convert them).
// Images without a readable format are left to the later steps, which fail
// on them.
bool BringToOneFormat(const HostSnapshot& host, SampleHandle intro, const char16_t* introName,
                      SampleHandle loop, const char16_t* loopName) {
    const SampleContext context = host.context;
    WavFormat introFormat;
    WavFormat loopFormat;
    if (!StoredFormat(context, intro, introFormat) || !StoredFormat(context, loop, loopFormat) ||
        SamePcmFormat(introFormat, loopFormat)) {
        return true;
    }
    ConvertSampleToWav(host, intro, introName);
    ConvertSampleToWav(host, loop, loopName);
    return StoredFormat(context, intro, introFormat) && StoredFormat(context, loop, loopFormat) &&
           SamePcmFormat(introFormat, loopFormat);
}

// Bytes per second of the merged image's PCM, or 0 when its format chunk
// cannot be read.
uint32_t ByteRateOf(const uint8_t* image, uint32_t length) {
    WavFormat format;
    return FindWavFormat(image, length, format) ? format.byteRate : 0;
}

// Puts the merged sample into the bank as a copy of the loop's image (the
// stored one, or `loopImage` when the loop is still being decoded): over
// the object's own sample of that name, or as a new sample in place of the
// object's previous one. False when the name belongs to the intro or the
// loop itself, which is then stopped, or the loop has no image.
bool StoreMergedImage(SampleContext context, RunState& state, const char16_t* name,
                      SampleHandle intro, SampleHandle loop, const uint8_t* loopImage = nullptr,
                      uint32_t loopLength = 0) {
    const SampleHandle found = HostFindSample(context, name);
    const bool ownSample = found > 0 && found == state.mergedSample;
    if (!ownSample && (found == intro || found == loop)) {
        StopSourceSample(context, found);
        return false;
    }
    // The object's previous merged sample (another pair's) goes.
    if (state.mergedSample > 0 && !ownSample) RemoveMergedSample(state, context);
    const SampleHandle merged =
        loopImage != nullptr
            ? PutGeneratedSample(context, &state, state.mergedSample, name, loopImage, loopLength)
            : PutGeneratedCopy(context, &state, state.mergedSample, name, loop);
    state.life.Exclusively([&] { state.mergedSample = merged > 0 ? merged : 0; });
    return merged > 0;
}

// Drops what a merge made when it cannot be played: a merge that failed
// after its merged sample was added, or whose object is gone. Nothing is
// left to fill, so the status is 0, as for a sample that stopped playing.
bool DropUnplayableMerge(RunState& state, SampleContext context) {
    RemoveMergedSample(state, context);
    state.generationActive = false;
    state.fillState = kFillIdle;
    state.introShorter = 0;
    RecordGeometry(state, {});
    return false;
}

}  // namespace

MergeGeometry RecordedGeometry(const RunState& state) {
    return {state.introDataOffset, state.introDataSize, state.mergedDataOffset,
            state.mergedDataSize, state.mergedByteRate};
}

void RemoveMergedSample(RunState& state, SampleContext context) {
    state.life.Exclusively([&] {
        DeleteGeneratedSample(context, &state, state.mergedSample);
        state.mergedSample = 0;
    });
}

void StopMergedSample(RunState& state, SampleContext context) {
    state.life.Exclusively(
        [&] { StopGeneratedSample(context, &state, state.mergedSample); });
}

namespace {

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

// Decodes the head of the stream: a first chunk that measures the
// decoder's pace, then as much as HeadBytes asks for at that pace.
void DecodeHead(PairStream& stream, const RunState& state) {
    const HostFormatRecord& format = stream.Format();
    const int64_t total = stream.IntroSize() + stream.LoopSize();
    const uint32_t rate = format.byteRate == 0 ? 88200 : format.byteRate;
    const uint32_t chunk = std::max<uint32_t>(1, format.blockAlign) * 4096;
    const auto start = Clock::now();
    stream.DecodeMore(chunk);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double music = static_cast<double>(stream.Decoded()) / rate;
    const double speed = seconds > 0 ? music / seconds : 1e9;
    const int64_t head = HeadBytes(total, rate, speed);
    while (stream.Decoded() < head && !stream.Done() && !stream.Failed() && !state.Cancelled()) {
        stream.DecodeMore(chunk);
    }
}

// The rest of a merge whose pair plays while it is decoded: the merged
// sample is made from the loop's decode, primed with the head, and the fill
// decodes the rest ahead of the player.
bool BuildStreamingMerge(RunState& state, const HostSnapshot& host,
                         std::shared_ptr<PairStream> stream, const char16_t* mergedName) {
    const SampleContext context = host.context;
    const SampleHandle intro = state.introSample;
    const SampleHandle loop = state.loopSample;
    DecodeHead(*stream, state);
    if (state.Cancelled()) return false;
    // A short pair is decoded whole by now: its images go into the bank
    // before it plays, as they would have.
    if (!stream->Settle(context)) return false;
    if (!StoreMergedImage(context, state, mergedName, intro, loop, stream->Loop().Image(),
                          stream->Loop().ImageSize())) {
        return false;
    }
    state.generationActive = true;
    if (state.Cancelled()) return DropUnplayableMerge(state, context);
    MergeGeometry geometry;
    {
        const auto reading = LockBankForReading();
        const PairPcm pcm = LocatePairPcm(context, intro, loop, stream.get(), {});
        geometry = LocateGeometry(context, state.mergedSample, pcm.intro, pcm.introLength);
    }
    if (geometry.mergedDataSize <= 0) return DropUnplayableMerge(state, context);
    RecordGeometry(state, geometry);
    state.stream = stream->Settled() ? nullptr : std::move(stream);
    state.decodingWhilePlaying = state.stream != nullptr;
    if (!PrimeRecordedPair(context, state, geometry.mergedDataSize)) {
        state.stream.reset();
        state.decodingWhilePlaying = false;
        return DropUnplayableMerge(state, context);
    }
    return true;
}

}  // namespace

void AllowStreamingStart(bool allowed) { streamingStartAllowed.store(allowed); }

bool BuildMergedSample(RunState& state, const HostSnapshot& host, SampleHandle intro,
                       SampleHandle loop, MergeStart start) {
    const SampleContext context = host.context;
    char16_t introName[kSampleNameCapacity] = {};
    char16_t loopName[kSampleNameCapacity] = {};
    char16_t mergedName[kSampleNameCapacity] = {};
    HostGetSampleName(context, introName, intro);
    HostGetSampleName(context, loopName, loop);
    FormatGeneratedName(mergedName, "gen_%d_%d", {intro, loop});
    if (intro <= 0 || loop <= 0) return false;
    // The merge deletes or replaces the object's merged sample before it
    // reads the sources: a pair made of it would read freed memory.
    if (state.mergedSample > 0 && (intro == state.mergedSample || loop == state.mergedSample)) {
        return false;
    }

    state.fill.Stop();
    if (state.mergedSample > 0 && state.generationActive) {
        StopMergedSample(state, context);
        state.generationActive = false;
    }
    state.introSample = intro;
    state.loopSample = loop;
    state.stream.reset();
    state.decodingWhilePlaying = false;
    state.startedWhileDecoding = false;
    RecordGeometry(state, {});  // not built until both images are located

    if (start == MergeStart::kWhilePlaying && streamingStartAllowed.load()) {
        if (auto stream = PairStream::Open(host, intro, introName, loop, loopName,
                                           [&state] { return state.Cancelled(); })) {
            state.startedWhileDecoding = true;
            return BuildStreamingMerge(state, host, std::move(stream), mergedName);
        }
        if (state.Cancelled()) return false;
    }

    auto cancelled = [&state] { return state.Cancelled(); };
    ConvertSampleToWav(host, intro, introName);
    if (cancelled()) return false;
    ConvertSampleToWav(host, loop, loopName);
    if (cancelled()) return false;
    if (!BringToOneFormat(host, intro, introName, loop, loopName)) return false;
    if (cancelled()) return false;

    uint32_t introLength = 0;
    if (!StoredLength(context, intro, introLength) || HostGetSampleData(context, intro) == nullptr) {
        return false;
    }
    if (!StoreMergedImage(context, state, mergedName, intro, loop)) return false;
    state.generationActive = true;
    if (cancelled()) return DropUnplayableMerge(state, context);

    MergeGeometry geometry;
    {
        const auto reading = LockBankForReading();
        if (StoredLength(context, intro, introLength)) {
            geometry = LocateGeometry(context, state.mergedSample,
                                      HostGetSampleData(context, intro), introLength);
        }
    }
    if (geometry.mergedDataSize <= 0) return DropUnplayableMerge(state, context);
    RecordGeometry(state, geometry);
    if (!PrimeRecordedPair(context, state, geometry.mergedDataSize)) {
        return DropUnplayableMerge(state, context);
    }
    return true;
}

bool RestartMerged(RunState& state, const HostSnapshot& host, SampleHandle handle) {
    if (handle < 1 || handle != state.mergedSample) return false;
    state.fill.Stop();
    // The player must not read the ring while it is primed again; the
    // restart plays it from its start anyway.
    StopMergedSample(state, host.context);
    // Only the head: the fill writes the rest of the ring ahead of the
    // player, so a restart costs the same whatever the music's length.
    const int64_t head = static_cast<int64_t>(
        BytesPerMillisecond(state.mergedByteRate) * kHeadMilliseconds);
    return PrimeRecordedPair(host.context, state, head);
}

bool PlayMerged(RunState& state, const HostSnapshot& host, int32_t channel, int32_t loops,
                uint32_t ticket) {
    if (state.mergedSample <= 0) return false;
    const bool option = (host.optionFlags & kAppOptionPlayFlags48) != 0;
    return state.life.PlayIfWanted(ticket, [&] {
        HostPlaySample(host.player, host.context, state.mergedSample, host.playValue,
                       option ? kPlayFlagsWithOption : kPlayFlags, loops, channel);
    });
}

}  // namespace tornello
