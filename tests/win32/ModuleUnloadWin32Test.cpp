// The host may unload the module right after its last call. Here a copy of
// the real DLL, loaded under a name of its own so that nothing else holds
// it, runs frames of create, PlayTornello and destroy (most destroys come
// while the merge still runs), ends its application run and is freed, five
// times over. Every module thread must have ended by then and the module
// must really go; the process goes on healthy.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <memory>
#include <vector>

#include "extension/ActionCodes.h"
#include "simhost/Session.h"
#include "simhost/SimServices.h"
#include "simhost/SoundFormatRegistry.h"
#include "simhost/win32/Win32Records.h"
#include "tests/scenarios/driver/SoundFixtures.h"

extern "C" __declspec(dllimport) void SimHostInstallServices(const simhost::ServiceTable* table);

namespace {

constexpr wchar_t kCopy[] = L"TornelloUnload.mfx";

int ThreadsOfThisProcess() {
    const DWORD self = GetCurrentProcessId();
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

bool LoadExports(HMODULE module, simhost::ModuleExports& table) {
#define TORNELLO_FIND_EXPORT(result, name, params)                                     \
    table.name = reinterpret_cast<decltype(table.name)>(                               \
        reinterpret_cast<void*>(GetProcAddress(module, #name)));                       \
    if (table.name == nullptr) return false;
    TORNELLO_EXPORT_LIST(TORNELLO_FIND_EXPORT)
#undef TORNELLO_FIND_EXPORT
    return true;
}

TEST(ModuleUnloadWin32, FramesThenUnloadLeaveNoThreadBehind) {
    SimHostInstallServices(&simhost::kServices);
    ASSERT_TRUE(CopyFileW(L"Tornello.mfx", kCopy, FALSE));
    const int threadsBefore = ThreadsOfThisProcess();
    const auto intro = scenarios::NoiseWav(44100, 1);
    const auto loop = scenarios::NoiseWav(22050, 2);
    for (int round = 0; round < 5; ++round) {
        HMODULE module = LoadLibraryW(kCopy);
        ASSERT_NE(module, nullptr);
        simhost::ModuleExports exports;
        ASSERT_TRUE(LoadExports(module, exports));
        {
            simhost::SimHost host;
            auto registry = simhost::SoundFormatRegistry::Standard();
            host.registry = registry.get();
            simhost::win32::Win32Records records;
            simhost::Session session(host, records, exports);
            session.StartApp();
            const int32_t introHandle =
                host.bank.Add(u"intro", intro.data(), static_cast<uint32_t>(intro.size()));
            const int32_t loopHandle =
                host.bank.Add(u"loop", loop.data(), static_cast<uint32_t>(loop.size()));
            for (int frame = 0; frame < 100; ++frame) {
                simhost::Session::RunObject* object =
                    session.CreateRunObject(u"music", frame % 2 == 0);
                session.RunAction(object, tornello::kPlayTornello,
                                  {simhost::SampleParam(introHandle),
                                   simhost::SampleParam(loopHandle), simhost::NumberParam(1),
                                   simhost::NumberParam(0)});
                session.HandleRunObject(object);
                session.EndFrame();
            }
            session.EndApp();
            EXPECT_EQ(host.ContractErrors(), 0);
        }
        ASSERT_TRUE(FreeLibrary(module));
        EXPECT_EQ(GetModuleHandleW(kCopy), nullptr) << "round " << round
                                                    << ": the module is still loaded";
    }
    EXPECT_LE(ThreadsOfThisProcess(), threadsBefore);
    DeleteFileW(kCopy);
}

}  // namespace
