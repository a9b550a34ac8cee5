#include "ogg/OggImport.h"

#include <cstring>
#include <string_view>

#include "ogg/OggLoopSplit.h"
#include "playback/GeneratedName.h"
#include "playback/MergeClaim.h"
#include "playback/PlayWorker.h"
#include "wav/SampleBankGuard.h"

namespace tornello {
namespace {

SampleHandle AddGeneratedSample(SampleContext context, std::string_view pattern,
                                SampleHandle source, const WavImage& image) {
    char16_t name[kSampleNameCapacity];
    FormatGeneratedName(name, pattern, {source});
    return HostAddSample(context, name, image.data(), static_cast<uint32_t>(image.size()));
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
    state.oggIntroSample = AddGeneratedSample(context, "gen_intro_%d", source, images.intro);
    state.oggLoopSample = AddGeneratedSample(context, "gen_loop_%d", source, images.loop);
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
