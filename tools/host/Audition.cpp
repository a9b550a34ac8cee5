/*
 * Runs the module once in a fresh simulated host and keeps what one channel hears. RunAudition
 * adds the sources to the bank, starts the module's action and waits for its workers. It then
 * moves the virtual clock a frame at a time in lockstep with the fill thread, until the planned
 * length is rendered or the merged sample stops. Afterwards it waits out any decoding still under
 * way and reads the intro and loop back from the bank as PCM. Last it ends the session and
 * collects the heard sound and the host's contract errors.
 */
#include "tools/host/Audition.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "extension/ActionCodes.h"
#include "playback/PlaybackStatus.h"
#include "simhost/Lockstep.h"
#include "simhost/Session.h"
#include "tools/host/PlayHost.h"
#include "tools/sound/SoundLimits.h"
#include "tools/sound/TextFormat.h"
#include "tools/sound/Failure.h"

namespace play {
namespace {

using tornello::kPlayTornello;
using tornello::kOggLoopTag;

// Safety nets, not timings: a worker converting a long piece under a
// sanitizer takes seconds, never minutes.
constexpr auto kWorkerLimit = std::chrono::minutes(5);

// Waits until no worker of the object runs and no merge or import is
// claimed, re-checking once a millisecond.
void WaitForWorkers(simhost::Session& session, simhost::Session::RunObject* object) {
    const auto deadline = std::chrono::steady_clock::now() + kWorkerLimit;
    auto busy = [&] {
        const tornello::PlaybackStatus status = session.Status(object);
        // The wait goes on while any one of the three counters is nonzero.
        return status.activeWorkers != 0 || status.mergeBusy != 0 || status.oggBusy != 0;
    };
    while (busy()) {
        // The deadline is fixed once on entry, so it bounds the whole wait and not each check.
        if (std::chrono::steady_clock::now() > deadline) {
            throw Failure("the module's worker did not finish within five minutes");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

PcmClip ReadClip(const simhost::SoundBank& bank, int32_t handle, const std::string& what) {
    // The PCM bytes are copied out of the stored image, from dataOffset for dataSize bytes, so the
    // clip does not depend on the bank's storage.
    auto clip = bank.Inspect(handle, [](const uint8_t* image, size_t length) {
        std::optional<PcmClip> found;
        if (const auto layout = simhost::ReadPcmLayout(image, length)) {
            const uint8_t* pcm = image + layout->dataOffset;
            found = PcmClip{*layout, std::vector<uint8_t>(pcm, pcm + layout->dataSize)};
        }
        return found;
    });
    if (!clip) {
        throw Failure("the " + what + " holds no PCM WAV in the bank after the merge (the module "
                        "could not convert it)");
    }
    return std::move(*clip);
}

// The format of a stored image, read from its header alone.
simhost::PcmLayout ReadFormat(const simhost::SoundBank& bank, int32_t handle) {
    const auto layout = bank.Inspect(handle, [](const uint8_t* image, size_t length) {
        return simhost::ReadPcmLayout(image, length);
    });
    if (!layout) throw Failure("the merged sample holds no PCM WAV in the bank");
    return *layout;
}

// The render's length in milliseconds, refused past the render's limit
// before anything is rendered.
uint64_t PlannedMs(const AuditionRequest& request, const AuditionResult& result,
                   uint64_t introBytes, uint64_t loopBytes) {
    // An explicit length wins over --loops and the default, but it is still checked against the
    // bound.
    if (request.renderMs) {
        CheckRenderBound(*request.renderMs / 1000.0, "--seconds");
        return *request.renderMs;
    }
    if (request.loops > 0) {
        // The merged sample plays `loops` times in all, the first with the
        // intro; the render goes on until that has ended, counted in frames
        // so that no millisecond is lost per play. Checked in floating point
        // first: a large count overflows the integer product.
        const simhost::PcmLayout& merged = result.heardFormat;
        const double seconds = static_cast<double>(request.loops) * merged.Frames() / merged.sampleRate;
        CheckRenderBound(seconds, Format("--loops %d plays of the merged sample of %.3f s",
                                         request.loops, merged.Frames() / double(merged.sampleRate))
                                      .c_str());
        const uint64_t frames = static_cast<uint64_t>(request.loops) * merged.Frames();
        // Frames are turned into milliseconds rounded up, plus one frame step: 3 plays of 44100
        // frames at 44100 Hz give 132300 frames, 3000 ms, and 3016 ms planned.
        return (frames * 1000 + merged.sampleRate - 1) / merged.sampleRate + kFrameMs;
    }
    const simhost::PcmLayout& merged = result.heardFormat;
    // blockAlign is bytes per frame; the max keeps a zero header value from dividing by zero.
    const uint64_t frameBytes = std::max<uint64_t>(merged.blockAlign, 1);
    auto durationMs = [&](uint64_t bytes) {
        // Bytes are cut to whole frames and then rounded up to milliseconds: 176400 bytes at
        // blockAlign 4 and 44100 Hz give 44100 frames, 1000 ms.
        return (bytes / frameBytes * 1000 + merged.sampleRate - 1) / merged.sampleRate;
    };
    const uint64_t planned = durationMs(introBytes) + 2 * durationMs(loopBytes);
    CheckRenderBound(planned / 1000.0, "the intro and two plays of the loop");
    return planned;
}

}  // namespace

// Frames to milliseconds, rounded up: 44101 frames at 44100 Hz give 1001 ms.
uint64_t PcmClip::DurationMs() const {
    const uint64_t frames = format.Frames();
    return (frames * 1000 + format.sampleRate - 1) / format.sampleRate;
}

AuditionResult RunAudition(const AuditionRequest& request) {
    const std::unique_ptr<PlayHost> play = MakePlayHost();
    simhost::SimHost& host = play->host;
    simhost::Session& session = *play->session;

    session.StartApp();
    tornello::EditData editData{};
    session.CreateEditData(editData);
    simhost::Session::RunObject* object = session.CreateRunObject(u"music", editData.isGlobal);

    // Each source enters the bank under its file name, and the returned handle is what the actions
    // take as a sample.
    auto add = [&host](const SoundFile& file) {
        return host.bank.Add(file.name, file.bytes.data(), static_cast<uint32_t>(file.bytes.size()));
    };
    using simhost::NumberParam;
    using simhost::SampleParam;
    int32_t introHandle = 0, loopHandle = 0;
    std::string action;
    // The module splits a tagged Ogg itself, so here the intro and loop handles come from its
    // status afterwards, not from the adds.
    if (request.taggedOgg) {
        const int32_t ogg = add(*request.taggedOgg);
        action = "oggLoopTag";
        session.RunAction(object, kOggLoopTag,
                          {SampleParam(ogg), NumberParam(request.channel), NumberParam(request.loops)});
        WaitForWorkers(session, object);
        const tornello::PlaybackStatus status = session.Status(object);
        introHandle = status.oggIntroSample;
        loopHandle = status.oggLoopSample;
        if (introHandle <= 0 || loopHandle <= 0) {
            throw Failure("the module made no intro and loop of " + request.taggedOgg->path +
                            " (does it carry LOOPSTART= and LOOPLENGTH= tags?)");
        }
    } else {
        introHandle = add(*request.intro);
        loopHandle = add(*request.loop);
        action = "PlayTornello";
        session.RunAction(object, kPlayTornello,
                          {SampleParam(introHandle), SampleParam(loopHandle),
                           NumberParam(request.channel), NumberParam(request.loops)});
        WaitForWorkers(session, object);
    }

    const tornello::PlaybackStatus started = session.Status(object);
    const int32_t merged = started.mergedSample;
    // The audition needs both a positive handle and the player playing it; without either, nothing
    // was heard.
    if (merged <= 0 || !host.player.IsPlaying(merged)) {
        throw Failure("nothing played: " + action +
                        " started no merged sample (could the module not merge these sounds?)");
    }
    AuditionResult result;
    // The header alone: the fill may be writing the merged sample's PCM.
    result.heardFormat = ReadFormat(host.bank, merged);
    result.startedWhileDecoding = started.startedWhileDecoding != 0;
    result.startedAsStored = started.startedAsStored != 0;
    // The sources may still be decoding while the music plays: the render
    // is planned from the merge's sizes, and the sources are read once the
    // bank holds them whole.
    const uint64_t planned =
        PlannedMs(request, result, static_cast<uint32_t>(started.introDataSize),
                  static_cast<uint32_t>(started.mergedDataSize));
    simhost::Lockstep lockstep(host.player);
    // Reads the status afresh on each call, so each Advance sees the fill's state as it is at that
    // moment.
    auto fillGone = [&] { return session.Status(object).fillRunning == 0; };
    // Reports come about every tenth of the plan: 3016 ms planned gives one every 301 ms; the max
    // keeps a plan under 10 ms from dividing to zero.
    const uint64_t reportEvery = std::max<uint64_t>(planned / 10, 1);
    uint64_t nextReport = reportEvery;
    while (result.renderedMs < planned) {
        session.HandleRunObject(object);
        // Every step is kFrameMs except the last, which stops exactly at the plan: 3016 ms is 188
        // steps of 16 ms and one of 8 ms.
        const auto step = static_cast<uint32_t>(std::min<uint64_t>(kFrameMs, planned - result.renderedMs));
        if (!lockstep.Advance(step, session.Status(object).mergedSample, fillGone)) {
            throw Failure("the module's fill thread stopped answering");
        }
        result.renderedMs += step;
        if (request.progress && result.renderedMs >= nextReport) {
            request.progress(result.renderedMs, planned);
            nextReport += reportEvery;
        }
        // When the loop count runs out, the render ends early and playbackEnded is set.
        if (!host.player.IsPlaying(merged)) {
            result.playbackEnded = true;
            break;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + kWorkerLimit;
    // Playback may have begun before the sources were decoded whole, so the clips are read only
    // once decoding stops; the object keeps being ticked meanwhile.
    while (session.Status(object).decodingWhilePlaying) {
        if (std::chrono::steady_clock::now() > deadline) {
            throw Failure("the module did not finish decoding within five minutes");
        }
        session.HandleRunObject(object);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    result.intro = ReadClip(host.bank, introHandle, "intro");
    result.loop = ReadClip(host.bank, loopHandle, "loop");
    session.DestroyRunObject(object, 0);
    session.EndApp();
    // These are collected after the object is destroyed and the app ended, so they also cover the
    // teardown.
    result.heard = host.player.Heard(request.channel);
    result.contractErrors = host.ContractErrors();
    return result;
}

}  // namespace play
