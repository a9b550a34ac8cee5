// A thread's handle is signalled once the thread has ended.
#include <windows.h>

#include <memory>

#include "tests/scenarios/driver/ThreadWatch.h"

namespace scenarios {

std::function<bool()> WatchThisThread() {
    std::shared_ptr<void> thread(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()),
                                 [](HANDLE handle) {
                                     if (handle != nullptr) CloseHandle(handle);
                                 });
    return [thread] {
        return thread == nullptr || WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
    };
}

}  // namespace scenarios
