/*
 * Fails early on an output that is an existing directory or that lies under a parent that is no
 * directory. A bare file name has an empty parent and passes.
 */
#include "tools/sound/OutputPath.h"

#include <filesystem>

#include "tools/sound/Failure.h"

namespace play {

void CheckOutputPath(const std::string& out) {
    if (out.empty()) return;
    std::error_code error;
    if (std::filesystem::is_directory(out, error)) {
        throw Failure("cannot write " + out + ": it is a directory; name a file in it");
    }
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, error)) {
        throw Failure("cannot write " + out + ": " + parent.string() + " is no directory");
    }
}

}  // namespace play
