#include "ogg/OggImport.h"

#include <cstring>
#include <string_view>

#include "ogg/OggLoopSplit.h"
#include "playback/GeneratedName.h"
#include "playback/GeneratedSamples.h"
#include "playback/MergeClaim.h"
#include "playback/PlayWorker.h"
#include "wav/SampleBankGuard.h"

namespace tornello {
namespace {

// Puts one half of the split into the bank as `owned` of the state: over a
// sample of the same name that an earlier import left and no live state
// owns any more, or as a new sample.
void StoreGeneratedSample(SampleContext context, RunState& state,
                          SharedField<int32_t> RunState::*owned, std::string_view pattern,
                          SampleHandle source, const WavImage& image) {
    char16_t name[kSampleNameCapacity];
    FormatGeneratedName(name, pattern, {source});
    const auto length = static_cast<uint32_t>(image.size());
    const auto replacing = LockStoredImagesForReplacing();
    if (const SampleHandle orphan = TakeOverOrphan(context, name, state, owned)) {
        HostReplaceSample(context, orphan, name, image.data(), length);
        return;
    }
    state.*owned = HostAddSample(context, name, image.data(), length);
    NoteGenerated(state.*owned, name);
}

// Clears oggBusy when the worker ends, however it ends.
struct OggBusyRelease {
    RunState& state;
    ~OggBusyRelease() { state.oggBusy = false; }
};

}  // namespace

void DropOggCache(RunState& state, const HostSnapshot& host) {
    if (state.oggSourceSample < 0) return;
    state.fill.Stop();
    {
        const auto replacing = LockStoredImagesForReplacing();
        HostDeleteSample(host.context, state.oggIntroSample);
        HostDeleteSample(host.context, state.oggLoopSample);
        NoteDeleted(state.oggIntroSample);
        NoteDeleted(state.oggLoopSample);
    }
    state.oggSourceSample = -1;
    state.oggIntroSample = 0;
    state.oggLoopSample = 0;
}

bool GenerateOggPair(RunState& state, const HostSnapshot& host, SampleHandle source) {
    const SampleContext context = host.context;
    LoopSplitImages images;
    {
        // The source is read where the bank stores it.
        const auto reading = LockStoredImagesForCopying();
        SampleInfoRecord info{};
        if (HostGetSampleInfo(context, source, &info) == 0) return false;
        const uint8_t* image = HostGetSampleData(context, source);
        const uint32_t length = info.ImageLength();
        if (image == nullptr || length < 4 || std::memcmp(image, "OggS", 4) != 0) return false;
        images = SplitOggByLoopTags(image, length);
    }
    StoreGeneratedSample(context, state, &RunState::oggIntroSample, "gen_intro_%d", source,
                         images.intro);
    StoreGeneratedSample(context, state, &RunState::oggLoopSample, "gen_loop_%d", source,
                         images.loop);
    state.oggSourceSample = source;
    return true;
}

void OggLoopTagWorker(RunState& state, const HostSnapshot& host, SampleHandle source,
                      int32_t channel, int32_t loops) {
    const OggBusyRelease release{state};
    if (source == 0) return;
    const MergeClaim merge = MergeClaim::Wait(state);
    if (!merge.Held()) return;  // cancelled while it waited
    if (state.oggSourceSample != source) {
        DropOggCache(state, host);
        if (state.cancelled || !GenerateOggPair(state, host, source)) return;
    }
    MergeAndPlay(state, host, state.oggIntroSample, state.oggLoopSample, channel, loops);
}

}  // namespace tornello
