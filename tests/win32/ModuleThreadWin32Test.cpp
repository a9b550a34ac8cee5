// The module's threads under wine: started with the system's own thread
// creation, every one of many thousands runs its body (a detached posix
// thread is now and then never run there).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/ModuleThread.h"

namespace {

// 5000 starts in the suite (about 7 s under wine); TORNELLO_THREAD_STARTS
// asks for more, as a soak run.
int ThreadStarts() {
    const char* asked = std::getenv("TORNELLO_THREAD_STARTS");
    return asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 5000;
}

TEST(ModuleThreadWin32, EveryStartedThreadRuns) {
    const int kThreads = ThreadStarts();
    std::atomic<int> ran{0};
    for (int i = 0; i < kThreads; ++i) {
        std::unique_ptr<tornello::ModuleThread> thread =
            tornello::ModuleThread::Start([&ran] { ++ran; });
        ASSERT_NE(thread, nullptr) << "thread " << i << " could not be started";
        thread->Join();
        ASSERT_EQ(ran.load(), i + 1) << "thread " << i << " never ran";
    }
}

}  // namespace
