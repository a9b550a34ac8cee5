// tornello-play: loads the module into the simulated host and renders, to a
// WAV file, exactly what a listener of a game would hear from an intro and
// a loop, or from one loop-tagged Ogg Vorbis file; then checks the seam.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/Audition.h"
#include "tools/PlayOptions.h"
#include "tools/SeamReport.h"
#include "tools/SoundFile.h"
#include "tools/ToolError.h"
#include "tools/WavWriter.h"

namespace {

// Renders longer than this report their progress.
constexpr uint64_t kProgressFromMs = 20000;

// Fails before a long render rather than after it when the output cannot
// be written where it is asked for.
void CheckOutputDirectory(const std::string& out) {
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    std::error_code error;
    if (!parent.empty() && !std::filesystem::is_directory(parent, error)) {
        throw play::ToolError("cannot write " + out + ": " + parent.string() + " is no directory");
    }
}

int Run(const play::PlayOptions& options) {
    CheckOutputDirectory(options.out);
    play::AuditionRequest request;
    if (options.FromOgg()) {
        request.taggedOgg = play::ReadSoundFile(options.ogg);
        if (request.taggedOgg->type != play::SoundType::kOgg) {
            throw play::ToolError(options.ogg + " is a " +
                                  play::SoundTypeName(request.taggedOgg->type) +
                                  " file, not Ogg Vorbis");
        }
    } else {
        request.intro = play::ReadSoundFile(options.intro);
        request.loop = play::ReadSoundFile(options.loop);
    }
    request.channel = options.channel;
    request.loops = options.loops;
    if (options.seconds) {
        request.renderMs = static_cast<uint64_t>(*options.seconds * 1000 + 0.5);
    }
    request.progress = [](uint64_t done, uint64_t planned) {
        if (planned < kProgressFromMs) return;
        std::fprintf(stderr, "rendering: %3llu%% (%.1f s of %.1f s)\n",
                     static_cast<unsigned long long>(done * 100 / planned), done / 1000.0,
                     planned / 1000.0);
    };

    const play::AuditionResult result = play::RunAudition(request);
    if (result.heard.empty()) throw play::ToolError("nothing was heard on channel " +
                                                    std::to_string(options.channel));
    play::WriteWavFile(options.out, result.heardFormat, result.heard);
    std::printf("wrote %s (%.3f s rendered%s)\n", options.out.c_str(), result.renderedMs / 1000.0,
                result.playbackEnded ? ", playback ended by its loop count" : "");
    const play::SeamReport report = play::ReportSeam(result);
    std::fputs(report.text.c_str(), stdout);
    if (result.contractErrors != 0) {
        throw play::ToolError("the module called host services with arguments the host refuses (" +
                              std::to_string(result.contractErrors) + " times)");
    }
    return report.seamless ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const play::PlayOptions options = play::ParsePlayOptions(argc - 1, argv + 1);
        if (options.help) {
            std::fputs(play::PlayUsage(), stdout);
            return 0;
        }
        return Run(options);
    } catch (const play::ToolError& error) {
        std::fprintf(stderr, "tornello-play: %s\n", error.what());
        if (argc <= 1) std::fputs(play::PlayUsage(), stderr);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tornello-play: unexpected failure: %s\n", error.what());
        return 1;
    }
}
