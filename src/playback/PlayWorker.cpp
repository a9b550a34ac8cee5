#include "playback/PlayWorker.h"

#include "playback/MergedSample.h"
#include "playback/Workers.h"

namespace tornello {

namespace {

// Plays what `built` made, unless it failed or the object is gone.
bool PlayBuilt(RunState& state, const HostSnapshot& host, bool built, int32_t channel,
               int32_t loops, uint32_t ticket) {
    if (!built) return false;
    // The object is gone: nobody is left to hear it or fill it.
    if (state.Cancelled()) {
        if (const auto playback = state.CurrentPlayback()) playback->Drop();
        return false;
    }
    // Refused when the request is void (the object was parked silent or
    // ended since): the merged sample stays built but silent, and a fill
    // started for it later finds it not playing and removes it.
    return PlayMerged(state, host, channel, loops, ticket);
}

}  // namespace

bool MergeAndPlay(RunState& state, const HostSnapshot& host, SampleHandle intro,
                  SampleHandle loop, int32_t channel, int32_t loops, uint32_t ticket) {
    return PlayBuilt(state, host,
                     BuildMergedSample(state, host, intro, loop, MergeStart::kWhilePlaying),
                     channel, loops, ticket);
}

bool MergeStreamAndPlay(RunState& state, const HostSnapshot& host,
                        std::shared_ptr<PairStream> stream, int32_t channel, int32_t loops,
                        uint32_t ticket) {
    return PlayBuilt(state, host, BuildMergedSampleFromStream(state, host, std::move(stream)),
                     channel, loops, ticket);
}

void StartFillAfterFirstPlay(RunState& state, bool played) {
    if (!played || state.Cancelled()) return;
    const auto playback = state.CurrentPlayback();
    if (playback && (playback->Decoding() || !playback->RingWhole())) playback->StartFill();
}

void StartPlayWorker(const RunStateRef& state, MergeClaim claim, const HostSnapshot& host,
                     SampleHandle intro, SampleHandle loop, int32_t channel, int32_t loops) {
    const uint32_t ticket = state->life->Ticket();
    const bool started = StartWorker(state, [=](RunState& worker) {
        bool played = false;
        {
            const MergeClaim merge = MergeClaim::Adopt(worker);
            played = MergeAndPlay(worker, host, intro, loop, channel, loops, ticket);
        }
        StartFillAfterFirstPlay(worker, played);
    });
    // The worker owns the claim now; when none started, `claim` releases it.
    if (started) claim.Pass();
}

}  // namespace tornello
