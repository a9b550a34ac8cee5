/*
 * Rejects an output path that names a directory or whose parent is not a directory. An empty path
 * passes, and a filesystem error counts as not a directory.
 */
#include "tools/OutputPath.h"

#include <filesystem>

#include "tools/ToolError.h"

namespace play {

void CheckOutputPath(const std::string& out) {
    if (out.empty()) return;
    std::error_code error;
    if (std::filesystem::is_directory(out, error)) {
        throw ToolError("cannot write " + out + ": it is a directory; name a file in it");
    }
    const std::filesystem::path parent = std::filesystem::path(out).parent_path();
    if (!parent.empty() && !std::filesystem::is_directory(parent, error)) {
        throw ToolError("cannot write " + out + ": " + parent.string() + " is no directory");
    }
}

}  // namespace play
