// A Linux thread is gone from /proc/self/task as soon as it has ended,
// joined or not.
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/scenarios/driver/ThreadWatch.h"

namespace scenarios {

std::function<bool()> WatchThisThread() {
    const std::string task = "/proc/self/task/" + std::to_string(::syscall(SYS_gettid));
    return [task] { return !std::filesystem::exists(task); };
}

}  // namespace scenarios
