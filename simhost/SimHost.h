// The simulated host: the one world that a test, a demo or the play tool
// runs the module in. It holds the sound bank and the player, the
// application's user data and option flags, the version word and a record
// of edit-function calls, the sound-format registry, and the parameters of
// the action being run. One SimHost is current at a time; the bindings of
// HostRuntime reach it through Current().
//
// Like a real host, it has one thread of its own: the thread that built it,
// or the one that called BindHostThread last. Every entry that answers a
// call the module may make only on that thread (the record accessors, the
// action parameters, the user data, the version and the edit function)
// counts a contract error when another thread calls it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "host/HostRuntime.h"
#include "simhost/Player.h"
#include "simhost/SoundBank.h"

namespace simhost {

struct EditCall {
    void* editData;
    int32_t code;
    intptr_t arg1, arg2, arg3;
};

// A host parameter record of a sample parameter: the handle is its third
// 16-bit field.
struct SampleParameterRecord {
    uint16_t field[4];
};

class SimHost {
public:
    SimHost();
    ~SimHost();
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    static SimHost* Current();

    SoundBank bank;
    Player player{bank};

    // The sample-bank context handed out in the records; services called
    // with any other value count a context error.
    int32_t context = 0x5A11;
    int32_t playValue = 0x70;
    uint16_t optionFlags = 0;
    bool hasVersion = true;
    uint32_t version = 0x02000000u | 249u;
    tornello::HostSoundFormatRegistry* registry = nullptr;

    // Edit-time services.
    uint32_t AnswerVersion();
    int VersionCalls() const { return versionCalls_; }
    void RecordEdit(const EditCall& call);
    const std::vector<EditCall>& EditCalls() const { return editCalls_; }

    // Per-application user data, keyed by application and module.
    void* UserData(void* application, void* module);
    void SetUserData(void* application, void* module, void* data);

    // Action parameters: the host hands them out one by one to the handler
    // being run, in the order queued.
    void QueueSampleParameter(int32_t handle);
    void QueueNumberParameter(int32_t value);
    intptr_t NextParameter();
    size_t PendingParameters() const { return parameters_.size(); }
    int ParameterRequests() const { return parameterRequests_; }

    // Makes the calling thread the host's thread, for a tool that builds
    // the host on one thread and drives it from another.
    void BindHostThread();

    // Checks of the arguments the module passes to services, and of the
    // thread that calls an entry meant for the host's thread (`what` names
    // the call in the report).
    void CheckContext(int32_t value);
    void CheckConstantOne(int32_t value);
    void CheckHostThread(const char* what);
    int ContractErrors() const { return contractErrors_; }

private:
    int versionCalls_ = 0;
    std::vector<EditCall> editCalls_;
    std::map<std::pair<void*, void*>, void*> userData_;
    std::deque<intptr_t> parameters_;
    std::deque<SampleParameterRecord> sampleRecords_;
    int parameterRequests_ = 0;
    std::atomic<int> contractErrors_{0};
    std::atomic<std::thread::id> hostThread_{std::this_thread::get_id()};
};

}  // namespace simhost
