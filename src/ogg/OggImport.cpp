#include "ogg/OggImport.h"

#include <cstring>
#include <optional>
#include <thread>

#include "ogg/OggLoopSplit.h"
#include "playback/BusyClaim.h"
#include "playback/FillThreadControl.h"
#include "playback/GeneratedName.h"
#include "playback/PlayWorker.h"
#include "playback/RunState.h"

namespace tornello {
namespace {

SampleContext ContextOf(RunData* runData) {
    return HostSampleContextOf(HostRunHeaderOf(runData->Host()));
}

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

void DropOggCache(RunData* runData, MergeThread thread) {
    RunState& state = *runData->state;
    if (state.oggSourceSample < 0) return;
    EndFillThread(state, thread);
    const SampleContext context = ContextOf(runData);
    HostDeleteSample(context, state.oggIntroSample);
    HostDeleteSample(context, state.oggLoopSample);
    state.oggSourceSample = -1;
    state.oggIntroSample = 0;
    state.oggLoopSample = 0;
}

bool GenerateOggPair(RunData* runData, SampleHandle source) {
    const SampleContext context = ContextOf(runData);
    SampleInfoRecord info{};
    if (HostGetSampleInfo(context, source, &info) == 0) return false;
    const uint8_t* image = HostGetSampleData(context, source);
    const uint32_t length = info.ImageLength();
    if (image == nullptr || length < 4 || std::memcmp(image, "OggS", 4) != 0) return false;

    const LoopSplitImages images = SplitOggByLoopTags(image, length);
    RunState& state = *runData->state;
    state.oggIntroSample = AddGeneratedSample(context, "gen_intro_%d", source, images.intro);
    state.oggLoopSample = AddGeneratedSample(context, "gen_loop_%d", source, images.loop);
    state.oggSourceSample = source;
    return true;
}

void OggLoopTagWorker(RunData* runData, SampleHandle source, int32_t channel, int32_t loops) {
    RunState& state = *runData->state;
    const OggBusyRelease release{state};
    if (source == 0) return;
    if (state.oggSourceSample != source) {
        {
            // A PlayTornello merge may be converting the cached samples: this
            // worker waits for it, then keeps merges out while it deletes.
            std::optional<BusyClaim> merge;
            for (merge.emplace(state.mergeBusy); !merge->Held(); merge.emplace(state.mergeBusy)) {
                std::this_thread::yield();
            }
            DropOggCache(runData, MergeThread::kWorker);
        }
        if (!GenerateOggPair(runData, source)) return;
    }
    PlayWorker(runData, state.oggIntroSample, state.oggLoopSample, channel, loops);
}

}  // namespace tornello
