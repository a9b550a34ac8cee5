// The host may unload the module while a worker that a destroy cancelled
// still runs: it destroys the object and frees the library without ending
// the application run. The worker, let go afterwards, ends with the last
// reference to the module, so the module's detach runs on that worker's
// own thread; nothing there may wait for that thread. Afterwards the worker
// has ended, a new thread starts and runs, and the module is gone.
//
// A fault here leaves the loader lock held for ever, and with it the
// process's exit: the test then reports what hung and ends the process
// itself rather than stall.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include "simhost/Session.h"
#include "simhost/SimServices.h"
#include "simhost/win32/Win32Records.h"
#include "tests/scenarios/driver/Gate.h"
#include "tests/scenarios/driver/SoundFixtures.h"
#include "tests/scenarios/driver/ThreadWatch.h"

extern "C" __declspec(dllimport) void SimHostInstallServices(const simhost::ServiceTable* table);

namespace {

constexpr wchar_t kCopy[] = L"TornelloCancelledWorker.mfx";
constexpr DWORD kPatienceMs = 30000;  // a safety net, not a timing

bool LoadExports(HMODULE module, simhost::ModuleExports& table) {
#define TORNELLO_FIND_EXPORT(result, name, params)                                     \
    table.name = reinterpret_cast<decltype(table.name)>(                               \
        reinterpret_cast<void*>(GetProcAddress(module, #name)));                       \
    if (table.name == nullptr) return false;
    TORNELLO_EXPORT_LIST(TORNELLO_FIND_EXPORT)
#undef TORNELLO_FIND_EXPORT
    return true;
}

bool Within(DWORD milliseconds, const std::function<bool()>& done) {
    const ULONGLONG deadline = GetTickCount64() + milliseconds;
    while (!done()) {
        if (GetTickCount64() > deadline) return false;
        Sleep(1);
    }
    return true;
}

[[noreturn]] void EndBecauseHung() {
    std::fprintf(stderr, "unload with a cancelled worker: the loader is stuck; ending the process\n");
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 4);
    for (;;) Sleep(INFINITE);
}

DWORD WINAPI Nothing(void*) { return 0; }

TEST(UnloadWithCancelledWorkerWin32, FreeLibraryWhileACancelledWorkerRunsCompletes) {
    SimHostInstallServices(&simhost::kServices);
    ASSERT_TRUE(CopyFileW(L"Tornello.mfx", kCopy, FALSE));
    HMODULE module = LoadLibraryW(kCopy);
    ASSERT_NE(module, nullptr);
    simhost::ModuleExports exports;
    ASSERT_TRUE(LoadExports(module, exports));

    // The host outlives the module's worker, which calls it after the
    // module was freed.
    simhost::SimHost host;
    scenarios::Gate gate;
    std::mutex watchMutex;
    std::function<bool()> watch;  // on the first worker that asks for a decoder
    auto registry = scenarios::GatedRegistry([&] {
        {
            std::lock_guard lock(watchMutex);
            if (!watch) watch = scenarios::WatchThisThread();
        }
        gate.Pass();
    });
    auto workerEnded = [&] {
        std::lock_guard lock(watchMutex);
        return watch && watch();
    };
    host.registry = registry.get();
    simhost::win32::Win32Records records;
    // Never destroyed: its destructor would end the application run
    // through the module, which is gone by then.
    auto* session = new simhost::Session(host, records, exports);
    session->StartApp();
    // Sources the merge decodes, so that its worker asks for a decoder.
    const auto intro = scenarios::RewrittenNoiseWav(44100, 1);
    const auto loop = scenarios::RewrittenNoiseWav(22050, 2);
    const int32_t introHandle =
        host.bank.Add(u"intro", intro.data(), static_cast<uint32_t>(intro.size()));
    const int32_t loopHandle =
        host.bank.Add(u"loop", loop.data(), static_cast<uint32_t>(loop.size()));
    simhost::Session::RunObject* object = session->CreateRunObject(u"music", false);
    session->RunAction(object, 0,
                       {simhost::SampleParam(introHandle), simhost::SampleParam(loopHandle),
                        simhost::NumberParam(1), simhost::NumberParam(0)});
    gate.WaitUntilHeld();
    session->DestroyRunObject(object, 0);
    const bool freed = FreeLibrary(module) != 0;
    gate.Open();
    ASSERT_TRUE(freed);

    const bool workerGone = Within(kPatienceMs, [&] { return workerEnded(); });
    EXPECT_TRUE(workerGone) << "the cancelled worker did not end";
    HANDLE thread = CreateThread(nullptr, 0, Nothing, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    const bool threadRan = WaitForSingleObject(thread, kPatienceMs) == WAIT_OBJECT_0;
    EXPECT_TRUE(threadRan) << "a new thread did not run";
    if (!workerGone || !threadRan) EndBecauseHung();
    CloseHandle(thread);
    EXPECT_EQ(GetModuleHandleW(kCopy), nullptr) << "the module is still loaded";
    EXPECT_EQ(host.ContractErrors(), 0);
    DeleteFileW(kCopy);
}

}  // namespace
