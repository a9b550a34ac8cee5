#include "playback/OggImport.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "bank/SampleBank.h"
#include "ogg/OggLoopSplit.h"
#include "playback/GeneratedName.h"
#include "playback/MergeClaim.h"
#include "playback/MergedSample.h"
#include "playback/PlayWorker.h"
#include "playback/TaggedSplit.h"

namespace tornello {
namespace {

// Puts one half of the split into the bank as `owned` of the state: over a
// sample of the same name that an earlier import left and no live state
// owns any more, or as a new sample.
void StoreGeneratedSample(SampleContext context, RunState& state,
                          SharedField<int32_t> RunState::*owned, std::string_view pattern,
                          SampleHandle source, const WavImage& image,
                          char16_t (&name)[kSampleNameCapacity]) {
    FormatGeneratedName(name, pattern, {source});
    const auto length = static_cast<uint32_t>(image.size());
    state.*owned = PutGeneratedSample(context, &state, 0, name, image.data(), length);
}

// Clears oggBusy when the worker ends, however it ends.
struct OggBusyRelease {
    RunState& state;
    ~OggBusyRelease() { state.oggBusy = false; }
};

}  // namespace

void DropOggCache(RunState& state, const HostSnapshot& host) {
    if (state.oggSourceSample < 0) return;
    // The fill may be reading these very samples: it stops first, and the
    // next tick starts it again to find its sources gone.
    if (const auto playback = state.CurrentPlayback()) playback->RequestStop();
    DeleteGeneratedSample(host.context, &state, state.oggIntroSample);
    DeleteGeneratedSample(host.context, &state, state.oggLoopSample);
    state.oggSourceSample = -1;
    state.oggIntroSample = 0;
    state.oggLoopSample = 0;
}

bool GenerateOggPair(RunState& state, const HostSnapshot& host, SampleHandle source) {
    const SampleContext context = host.context;
    // The split works on a copy of the source, so no rule of the bank is
    // held while it decodes.
    const StoredImageCopy image = CopyStoredImage(context, source);
    if (!image || image.length < 4 || std::memcmp(image.bytes.get(), "OggS", 4) != 0) {
        return false;
    }
    const LoopSplitImages images = SplitOggByLoopTags(image.bytes.get(), image.length);
    char16_t introName[kSampleNameCapacity];
    char16_t loopName[kSampleNameCapacity];
    StoreGeneratedSample(context, state, &RunState::oggIntroSample, "gen_intro_%d", source,
                         images.intro, introName);
    StoreGeneratedSample(context, state, &RunState::oggLoopSample, "gen_loop_%d", source,
                         images.loop, loopName);
    state.oggSourceSample = source;
    return true;
}

std::optional<bool> SplitWhilePlaying(RunState& state, const HostSnapshot& host,
                                      SampleHandle source, int32_t channel, int32_t loops,
                                      uint32_t ticket) {
    if (!StreamingStartAllowed()) return std::nullopt;
    const std::shared_ptr<TaggedSplit> split = TaggedSplit::Open(host, source);
    if (!split) return std::nullopt;
    // The generated samples take their handles in the order a split before
    // the merge gives them, each holding a placeholder until its image is
    // whole.
    char16_t introName[kSampleNameCapacity];
    char16_t loopName[kSampleNameCapacity];
    StoreGeneratedSample(host.context, state, &RunState::oggIntroSample, "gen_intro_%d", source,
                         split->Placeholder(), introName);
    StoreGeneratedSample(host.context, state, &RunState::oggLoopSample, "gen_loop_%d", source,
                         split->Placeholder(), loopName);
    state.oggSourceSample = source;
    const SampleHandle intro = state.oggIntroSample;
    const SampleHandle loop = state.oggLoopSample;
    if (intro <= 0 || loop <= 0) return false;
    std::shared_ptr<PairStream> stream = PairStream::Of(split->IntroHalf(intro, introName),
                                                        introName, split->LoopHalf(loop, loopName),
                                                        loopName);
    return MergeStreamAndPlay(state, host, std::move(stream), channel, loops, ticket);
}

void OggLoopTagWorker(RunState& state, const HostSnapshot& host, SampleHandle source,
                      int32_t channel, int32_t loops, uint32_t ticket) {
    const OggBusyRelease release{state};
    if (source == 0) return;
    bool played = false;
    {
        const MergeClaim merge = MergeClaim::Wait(state);
        if (!merge.Held()) return;  // the object went while it waited
        std::optional<bool> streamed;
        if (state.oggSourceSample != source) {
            DropOggCache(state, host);
            if (state.Cancelled()) return;
            streamed = SplitWhilePlaying(state, host, source, channel, loops, ticket);
            if (!streamed && !GenerateOggPair(state, host, source)) return;
        }
        // A pair split before the merge, or cached, merges as any pair does.
        played = streamed ? *streamed
                          : MergeAndPlay(state, host, state.oggIntroSample, state.oggLoopSample,
                                         channel, loops, ticket);
    }
    StartFillAfterFirstPlay(state, played);
}

}  // namespace tornello
