// Entry of the test host under wine. A crash must not pass for success:
// wine's debugger can end a crashed program with exit code 0, so an
// unhandled exception ends the process with a nonzero code, and the last
// line printed says how many tests failed.
#include <windows.h>

#include <float.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace {

LONG WINAPI TerminateOnCrash(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "test host: unhandled exception 0x%08lx at %p\n",
                 info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Proves the filter: a test host started with this flag crashes on purpose.
void CrashIfAsked(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crash-on-purpose") == 0) {
            RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The host's thread computes with the x87 precision that a host's own
    // runtime sets up, and that every thread Windows starts has: 53-bit
    // mantissas. (This program's runtime would leave 64 bits, and a decoder
    // run on the host's thread would then round some samples otherwise than
    // the same decoder run on a module thread.)
    _controlfp(_PC_53, _MCW_PC);
    SetUnhandledExceptionFilter(TerminateOnCrash);
    CrashIfAsked(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& tests = *::testing::UnitTest::GetInstance();
    const int failed = tests.failed_test_count();
    std::printf("test host: %d ran, %d failed\n", tests.test_to_run_count(), failed);
    return result != 0 || failed != 0 ? 1 : 0;
}
