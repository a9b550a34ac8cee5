// The simulated host's own thread: entries meant for the host's thread
// count a contract error and say so when another thread calls them. The
// module's exports reach those entries through the records' callbacks, in
// the native build and from the real DLL under wine alike.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "extension/ActionCodes.h"
#include "tests/scenarios/driver/World.h"

namespace scenarios {
namespace {

using simhost::SampleParam;

struct CallerCase {
    const char* name;
    bool otherThread;  // the exports are called from a thread of the test's own
    bool bindThere;    // which first makes itself the host's thread
    bool counted;
};

class HostThreadCalls : public ::testing::TestWithParam<CallerCase> {};

// Edit time, an application with one object and an action: every callback
// of the records (version, edit function, user data, action parameters).
void RunTheModule(World& world) {
    simhost::Session& session = *world.session;
    tornello::EditData editData{};
    session.CreateEditData(editData);
    session.StartApp();
    simhost::Session::RunObject* object = session.CreateRunObject(u"music", false);
    // Samples the bank lacks: the action takes its parameters and does nothing.
    session.RunAction(object, tornello::kTornelloPreLoad, {SampleParam(7), SampleParam(8)});
    session.DestroyRunObject(object, 0);
    session.EndApp();
}

TEST_P(HostThreadCalls, CallsFromAnotherThreadAreCountedAndNamed) {
    const CallerCase& c = GetParam();
    auto world = MakeWorld();
    ::testing::internal::CaptureStderr();
    if (c.otherThread) {
        std::thread caller([&] {
            if (c.bindThere) world->host.BindHostThread();
            RunTheModule(*world);
        });
        caller.join();
    } else {
        RunTheModule(*world);
    }
    const std::string report = ::testing::internal::GetCapturedStderr();
    if (!c.counted) {
        EXPECT_EQ(world->host.ContractErrors(), 0) << report;
        return;
    }
    EXPECT_GE(world->host.ContractErrors(), 5);
    std::vector<const char*> calls = {"HostGetVersion", "HostEditFunction", "HostGetExtUserData",
                                      "HostSetExtUserData", "HostGetActionParameter"};
    // Natively the module reads the records through the simulated host too;
    // the DLL reads them at their byte offsets without calling the host.
    if (std::string(DriverName()) == "native") {
        calls.insert(calls.end(), {"HostHasGetVersion", "HostRunHeaderOf", "HostApplicationOf",
                                   "HostFunctionTableOf", "HostSampleContextOf",
                                   "HostPlayValueOf", "HostAppOptionFlags", "HostSoundPlayerOf",
                                   "HostSoundRegistryOf"});
    }
    for (const char* call : calls) {
        EXPECT_NE(report.find(std::string(call) + " called from thread "), std::string::npos)
            << call << " not reported in:\n"
            << report;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Callers, HostThreadCalls,
    ::testing::Values(CallerCase{"TheHostsThread", false, false, false},
                      CallerCase{"AnotherThread", true, false, true},
                      CallerCase{"AnotherThreadBoundAsTheHosts", true, true, false}),
    [](const ::testing::TestParamInfo<CallerCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scenarios
