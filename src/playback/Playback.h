// The playback of one intro and loop pair, from its first decoded byte to
// its last: the one owner of everything the music of a pair needs while it
// plays. It holds
//
// - the merged sample it fills and the pair's handles;
// - the decode of a pair that plays while it is decoded (PairStream), whose
//   own images it reads until each is stored in the bank; a pair decoded
//   whole first is read from the bank;
// - the identities of the stored images it reads and writes (their place,
//   their generation and lengths), checked before every copy;
// - the ring's geometry and the fill's cursors, and its progress (the
//   status of getGeneratingStatus).
//
// Threads, in the vocabulary of HostRuntime.h: a worker builds and primes
// it [worker & merge claimed]; the fill thread runs its steps [fill]; the
// host's thread restarts it for the same pair, asks it to stop and reads
// its status [host]. The fill thread holds a reference of its own, so music
// that keeps playing when its object goes is filled to the end, and then
// the playback ends on its own.
//
// Locks, in this order only: the ring lock (cursors and the private
// images' hand-over), the music lock (MusicLife), the bank's rule. The ring
// lock is never held across a decoder's read: the host's thread may wait
// for it, for one copy at most, but never for a decoder.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "bank/SampleBank.h"
#include "host/HostSnapshot.h"
#include "playback/MusicLife.h"
#include "playback/PairPcm.h"
#include "playback/PairStream.h"
#include "playback/PlaybackStatus.h"
#include "playback/Priming.h"

namespace tornello {

// Values of the fill's status, also the value of getGeneratingStatus.
enum FillStateValue : int32_t {
    kFillIdle = 0,        // nothing to fill, or the fill is done
    kFillPrimed = 1,      // primed; waits until a quarter has been played
    kFillIntro = 2,       // streaming the rest of the intro
    kFillLoop = 3,        // streaming the loop
    kFillDataLost = -1,   // stored data vanished during the fill
};

class Playback : public std::enable_shared_from_this<Playback> {
public:
    // [worker] A playback of `intro` and `loop` for the music of `music`,
    // whose lock orders its merged sample's stops against play decisions
    // and which owns the generated samples in the bank.
    Playback(const HostSnapshot& host, std::shared_ptr<MusicLife> music, SampleHandle intro,
             SampleHandle loop);
    ~Playback();
    Playback(const Playback&) = delete;
    Playback& operator=(const Playback&) = delete;

    // Building, before the playback is shared with a fill [worker & merge
    // claimed]: the merged sample it fills, where the pair's PCM lies, and
    // the decode of a pair that plays while it is decoded.
    void SetMerged(SampleHandle merged) { merged_ = merged; }
    void SetGeometry(const MergeGeometry& geometry) {
        const std::lock_guard lock(ring_);
        geometry_ = geometry;
    }
    void SetStream(std::shared_ptr<PairStream> stream, bool startedWhileDecoding);

    // [worker & merge claimed | host & merge claimed] Primes the ring with
    // the stream's first `headLimit` bytes at most (no more than are
    // decoded); the fill writes the rest ahead of the player. False, with
    // nothing copied, when an image is missing or the geometry does not
    // fit the stored images. A restart stops the merged sample first, so
    // that the player reads nothing that is being written.
    bool Prime(int64_t headLimit);
    // The restart runs `play` (the host's play call) once primed, under the
    // ring lock, so that no cycle of a running fill falls between the stop
    // and the play (it would find the sample stopped and remove it).
    template <typename Play>
    bool Restart(int64_t headLimit, Play&& play) {
        const std::lock_guard lock(ring_);
        StopMerged();
        if (!PrimeLocked(headLimit)) return false;
        play();
        return true;
    }

    // [host | worker] Starts the fill thread unless one runs. False when
    // none was started.
    bool StartFill();
    // [any] Asks the fill to end, leaving its progress as it is (a later
    // StartFill goes on from there). Waits for the ring lock, so for one
    // cycle's copy at most, never for a decoder: once it returns, the fill
    // touches neither the ring nor the bank again.
    void RequestStop();
    // [worker & merge claimed | host & merge claimed] A new merge begins:
    // the fill is stopped, the merged sample stopped, nothing is left to
    // fill, and the pair counts as not built.
    void Halt();
    // [any] Stops the merged sample, under the music lock.
    void StopMerged();
    // [any] Stops, deletes and forgets the merged sample (when it is still
    // ours in the bank), under the music lock.
    void RemoveMerged();
    // [worker & merge claimed] Nothing of this pair will be filled: the
    // merged sample is removed and the status is 0.
    void Drop();

    SampleHandle Intro() const { return intro_; }
    SampleHandle Loop() const { return loop_; }
    SampleHandle Merged() const { return merged_.load(); }
    // [host & merge claimed | worker & merge claimed]
    const MergeGeometry& Geometry() const { return geometry_; }
    int32_t FillState() const { return fillState_.load(); }
    bool GenerationActive() const { return generationActive_.load(); }
    bool FillRunning() const { return running_.load(); }
    bool Decoding() const { return decoding_.load(); }
    // [any] Whether the ring holds the stream's first ring length of bytes
    // (a priming of the whole ring, or a fill that has written them since).
    bool RingWhole() const;
    bool StartedWhileDecoding() const { return startedWhileDecoding_; }
    // [worker & merge claimed] Notes that the merge decoded nothing.
    void SetStartedAsStored() { startedAsStored_ = true; }
    bool StopRequested() const { return stopRequested_.load(); }
    // [any] Fills the playback's part of an observer's snapshot.
    void Describe(PlaybackStatus& status) const;

private:
    enum class CycleEnd { kGoOn, kSampleStopped, kDataLost };
    struct StepResult;

    // The fill thread's body: steps until the fill is done, the playback
    // abandoned, or a stop is asked.
    void RunFill();
    void FillSteps();
    // One cycle of the ring, with the ring lock held.
    CycleEnd RunCycle();
    bool PrimeLocked(int64_t headLimit);
    PairPcm LocatePcm(PairLengths lengths) const;
    bool SamePlaces(const uint8_t* merged, const PairPcm& pcm) const;
    bool StillTheSameImages(const uint8_t* merged, const PairPcm& pcm) const;
    bool FallenBehind(int32_t advance) const;
    StepResult FillStep(uint8_t* ring, const uint8_t* source, int32_t count, int32_t size,
                        int64_t available);
    void WriteHead(uint8_t* ring, const PairPcm& pcm);
    void WriteAdvance(uint8_t* ring, const PairPcm& pcm, int32_t advance);
    // Decodes the next chunk (outside the ring lock), then, with it held,
    // puts each source decoded whole into the bank. False when a source
    // can no longer be had.
    bool DecodeAndSettle();
    // Ends the fill: the merged sample stopped (status 0) or its data
    // vanished (-1). With the ring lock held.
    void Abandon(bool lost);
    // With the ring lock held: the stream is done with (decoded and stored,
    // or given up), and its private images are let go.
    void ReleaseStream();
    bool SleepUnlessStopped(std::chrono::milliseconds period);

    const HostSnapshot host_;
    const std::shared_ptr<MusicLife> music_;
    const SampleHandle intro_;
    const SampleHandle loop_;
    std::atomic<SampleHandle> merged_{0};
    MergeGeometry geometry_;
    std::atomic<bool> startedWhileDecoding_{false};
    std::atomic<bool> startedAsStored_{false};

    // The ring lock: the cursors below, the stream's hand-over and the
    // image identities. [fill | host & merge claimed | worker at build]
    mutable std::mutex ring_;
    std::shared_ptr<PairStream> stream_;
    bool loopLetGo_ = false;  // [fill] the waiting loop's decoder let go
    ImageGeneration introGeneration_ = 0;
    ImageGeneration loopGeneration_ = 0;
    ImageGeneration mergedGeneration_ = 0;
    const uint8_t* mergedImage_ = nullptr;
    const uint8_t* introImage_ = nullptr;
    const uint8_t* loopImage_ = nullptr;
    int32_t sourceReadPos_ = 0;
    int32_t playedBytes_ = 0;
    int32_t introShorter_ = 0;
    int32_t writePos_ = 0;
    int64_t written_ = 0;   // stream bytes in the ring
    int64_t heard_ = 0;     // stream bytes played
    int32_t owed_ = 0;      // bytes of the played advance not yet written
    int32_t largestStep_ = 0;  // the largest advance seen between two looks

    // Published for the expression and observers.
    std::atomic<int32_t> fillState_{kFillIdle};
    std::atomic<bool> generationActive_{false};
    std::atomic<bool> decoding_{false};

    // The fill thread's control: whether it runs, and whether it is asked
    // to end; a start and the thread's own end decide under control_.
    std::mutex control_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopRequested_{false};
    std::mutex sleep_;
    std::condition_variable woken_;
};

}  // namespace tornello
