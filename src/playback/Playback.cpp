#include "playback/Playback.h"

#include <algorithm>
#include <utility>

#include "playback/FillArithmetic.h"
#include "playback/Workers.h"

namespace tornello {

Playback::Playback(const HostSnapshot& host, std::shared_ptr<MusicLife> music, SampleHandle intro,
                   SampleHandle loop)
    : host_(host), music_(std::move(music)), intro_(intro), loop_(loop) {}

Playback::~Playback() = default;

void Playback::SetStream(std::shared_ptr<PairStream> stream, bool startedWhileDecoding) {
    const std::lock_guard lock(ring_);
    stream_ = std::move(stream);
    startedWhileDecoding_ = startedWhileDecoding;
    decoding_ = stream_ != nullptr && !stream_->Settled();
}

void Playback::Describe(PlaybackStatus& status) const {
    status.fillState = FillState();
    status.mergedSample = Merged();
    status.generationActive = GenerationActive() ? 1 : 0;
    status.fillRunning = FillRunning() ? 1 : 0;
    status.fillStopRequested = StopRequested() ? 1 : 0;
    status.decodingWhilePlaying = Decoding() ? 1 : 0;
    status.startedWhileDecoding = startedWhileDecoding_ ? 1 : 0;
    status.startedAsStored = startedAsStored_ ? 1 : 0;
    const std::lock_guard lock(ring_);
    status.introDataOffset = geometry_.introDataOffset;
    status.introDataSize = geometry_.introDataSize;
    status.mergedDataOffset = geometry_.mergedDataOffset;
    status.mergedDataSize = geometry_.mergedDataSize;
    status.writePos = writePos_;
    status.sourceReadPos = sourceReadPos_;
    status.introShorter = introShorter_;
    status.playedBytes = playedBytes_;
    status.streamWritten = written_;
}

PairPcm Playback::LocatePcm(PairLengths lengths) const {
    return LocatePairPcm(host_.context, intro_, loop_, stream_.get(), geometry_, lengths);
}

bool Playback::PrimeLocked(int64_t headLimit) {
    const SampleContext context = host_.context;
    const SampleHandle merged = Merged();
    const auto reading = LockBankForReading();
    uint8_t* mergedImage = HostGetSampleData(context, merged);
    const PairPcm pcm = LocatePcm(PairLengths::kRead);
    if (mergedImage == nullptr || pcm.intro == nullptr || pcm.loop == nullptr) return false;
    if (!PairFits(geometry_, StoredLengthNow(context, merged), pcm)) {
        geometry_ = {};  // the pair counts as not built from now on
        return false;
    }

    mergedImage_ = mergedImage;
    introImage_ = pcm.intro;
    loopImage_ = pcm.loop;
    introGeneration_ = pcm.introFromBank ? BankGeneration(intro_) : 0;
    loopGeneration_ = pcm.loopFromBank ? BankGeneration(loop_) : 0;
    mergedGeneration_ = BankGeneration(merged);
    const int32_t ringSize = geometry_.mergedDataSize;
    const int32_t head = static_cast<int32_t>(
        std::clamp<int64_t>(std::min(headLimit, pcm.inPlace), 0, ringSize));
    CopyHead(mergedImage + geometry_.mergedDataOffset, pcm.intro + geometry_.introDataOffset,
             pcm.loop + geometry_.mergedDataOffset, geometry_.introDataSize, ringSize, 0, head);
    // The positions the fill goes on from once the head is whole.
    const PrimedPositions primed = PositionsAfterHead(geometry_.introDataSize, ringSize);
    writePos_ = primed.writePos;
    sourceReadPos_ = primed.sourceReadPos;
    introShorter_ = primed.introShorter;
    written_ = head;
    heard_ = 0;
    owed_ = 0;
    playedBytes_ = 0;
    largestStep_ = 0;
    fillState_ = kFillPrimed;
    generationActive_ = true;
    return true;
}

bool Playback::Prime(int64_t headLimit) {
    const std::lock_guard lock(ring_);
    return PrimeLocked(headLimit);
}

void Playback::StopMerged() {
    music_->Exclusively([&] { StopGeneratedSample(host_.context, music_.get(), Merged()); });
}

void Playback::RemoveMerged() {
    music_->Exclusively([&] {
        DeleteGeneratedSample(host_.context, music_.get(), Merged());
        merged_ = 0;
    });
}

void Playback::Drop() {
    RemoveMerged();
    const std::lock_guard lock(ring_);
    generationActive_ = false;
    fillState_ = kFillIdle;
    introShorter_ = 0;
    ReleaseStream();
}

bool Playback::RingWhole() const {
    const std::lock_guard lock(ring_);
    return written_ >= geometry_.mergedDataSize;
}

void Playback::ReleaseStream() {
    stream_.reset();
    decoding_ = false;
}

// ---- the fill thread's control ----

bool Playback::StartFill() {
    {
        const std::lock_guard lock(control_);
        if (running_) {
            // A fill asked to stop that has not ended yet goes on instead.
            if (!StopRequested()) return false;
            stopRequested_ = false;
            return true;
        }
        running_ = true;
        stopRequested_ = false;
    }
    bool started = false;
    try {
        std::shared_ptr<Playback> self = shared_from_this();
        std::weak_ptr<Playback> cancel = self;
        started = StartModuleWorker([self] { self->RunFill(); },
                                    [cancel] {
                                        if (auto playback = cancel.lock()) playback->RequestStop();
                                    });
    } catch (...) {
        started = false;  // no memory for the thread: a later tick tries again
    }
    if (!started) {
        const std::lock_guard lock(control_);
        running_ = false;
    }
    return started;
}

void Playback::RequestStop() {
    {
        const std::lock_guard ring(ring_);
        stopRequested_ = true;
    }
    { const std::lock_guard lock(sleep_); }
    woken_.notify_all();
}

void Playback::Halt() {
    RequestStop();
    const std::lock_guard lock(ring_);
    if (Merged() > 0 && generationActive_) {
        StopMerged();
        generationActive_ = false;
    }
    // The object's pair is another one from now on, or merged anew: this
    // one counts as not built, and no restart primes it.
    geometry_ = {};
}

bool Playback::SleepUnlessStopped(std::chrono::milliseconds period) {
    std::unique_lock lock(sleep_);
    return woken_.wait_for(lock, period, [this] { return StopRequested(); });
}

// The PCM one decode step delivers: whole frames, some 46 ms of CD audio,
// about a tenth of a millisecond of Ogg Vorbis decoding here. A restart or
// a stop never waits for it: the ring lock is not held while it runs.
static uint32_t DecodeChunk(const PairStream& stream) {
    return std::max<uint32_t>(1, stream.Format().blockAlign) * 2048;
}

bool Playback::DecodeAndSettle() {
    // The stream is only ever released by this thread, so it can be read
    // without the lock here; only its hand-over to readers takes the lock.
    PairStream* stream = stream_.get();
    if (stream == nullptr) return true;
    if (!loopLetGo_) {
        stream->LetGoOfWaitingLoop();
        loopLetGo_ = true;
    }
    if (!stream->Done()) stream->DecodeMore(DecodeChunk(*stream));
    if (stream->Failed()) return false;
    const std::lock_guard lock(ring_);
    // A stopped playback stores nothing more in the bank.
    if (StopRequested()) return true;
    // Each source decoded whole goes into the bank, and the fill reads it
    // there from now on, as the image that a conversion stored.
    if (!stream->Settle(host_.context)) return false;
    if (const SettledImage intro = stream->IntroInBank(); intro.held) {
        introImage_ = intro.place;
        introGeneration_ = intro.generation;
    }
    if (const SettledImage loop = stream->LoopInBank(); loop.held) {
        loopImage_ = loop.place;
        loopGeneration_ = loop.generation;
    }
    if (stream->Settled()) decoding_ = false;
    return true;
}

void Playback::Abandon(bool lost) {
    // The status first: whoever sees the sample gone sees why.
    generationActive_ = false;
    fillState_ = lost ? kFillDataLost : kFillIdle;
    RemoveMerged();
    introShorter_ = 0;
    owed_ = 0;
    if (lost) ReleaseStream();
}

void Playback::RunFill() {
    for (;;) {
        FillSteps();
        // Ends, unless a start came while it was ending after a stop (the
        // next frame's object took over a parked state): it then goes on.
        const std::lock_guard lock(control_);
        if (StopRequested() || !generationActive_) {
            running_ = false;
            return;
        }
    }
}

void Playback::FillSteps() {
    bool finished = false;
    while (!finished && !StopRequested()) {
        CycleEnd end = CycleEnd::kGoOn;
        {
            const std::lock_guard lock(ring_);
            if (!generationActive_) break;
            end = RunCycle();
        }
        // The player waits for nobody: a decode under way goes on at once.
        if (end == CycleEnd::kGoOn && !DecodeAndSettle()) end = CycleEnd::kDataLost;
        if (end != CycleEnd::kGoOn) {
            const std::lock_guard lock(ring_);
            // A stop asked meanwhile: the merged sample may be another
            // pair's by now, or replaced by a restart; it is left alone.
            if (!StopRequested()) Abandon(end == CycleEnd::kDataLost);
            break;
        }
        {
            const std::lock_guard lock(ring_);
            // Done: the loop is written once. The stream is decoded and
            // stored whole by then; its private images go.
            if (!generationActive_ && stream_ != nullptr && stream_->Settled()) ReleaseStream();
            finished = !generationActive_;
        }
        if (stream_ != nullptr && !stream_->Done()) continue;
        if (SleepUnlessStopped(std::chrono::milliseconds(1))) break;
    }
    // A merged sample that stopped, or whose fill is done, leaves its
    // sources converted, as a decode made before it played would have: a
    // decode still under way is finished first, unless a stop is asked.
    while (!StopRequested()) {
        PairStream* stream = stream_.get();
        if (stream == nullptr || generationActive_) break;
        if (!DecodeAndSettle() || stream->Settled()) {
            const std::lock_guard lock(ring_);
            ReleaseStream();
        }
    }
}

}  // namespace tornello
