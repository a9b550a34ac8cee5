// Drives the module as the host does: edit-time calls, application start and
// end, run objects created, ticked and destroyed, actions and expressions
// run through the handler tables that the module handed over. One Session
// runs over one SimHost, one layout of the host's records and one table of
// the module's entry points; the same code serves the native build and the
// real DLL under wine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "host/Records.h"
#include "playback/PlaybackStatus.h"
#include "simhost/HostRecords.h"
#include "simhost/ModuleExports.h"
#include "simhost/SimHost.h"

namespace simhost {

// One action or expression parameter as the host hands it over.
struct Parameter {
    bool isSample;
    int32_t value;
};
inline Parameter SampleParam(int32_t handle) { return {true, handle}; }
inline Parameter NumberParam(int32_t value) { return {false, value}; }

class Session {
public:
    struct RunObject {
        std::u16string name;
        tornello::EditData editData{};
        std::vector<uint64_t> storage;  // the host-allocated run data
        int32_t created = 0;            // what CreateRunObject answered
        tornello::RunData* Data() { return reinterpret_cast<tornello::RunData*>(storage.data()); }
        tornello::RunState* State() { return Data()->state; }
    };

    Session(SimHost& host, HostRecords& records, const ModuleExports& exports);
    ~Session();

    SimHost& Host() { return host_; }
    const ModuleExports& Module() { return exports_; }
    tornello::HostFunctionTable* Table();
    tornello::HostApplication* Application();

    // Edit time: new edit data as CreateObject leaves it (or its result).
    int32_t CreateEditData(tornello::EditData& editData);

    // An application run still going when the session ends is ended then,
    // as a host does when it closes.
    void StartApp();
    void EndApp();

    // Run objects: the returned pointer lives until DestroyRunObject.
    RunObject* CreateRunObject(const std::u16string& name, bool isGlobal);
    void HandleRunObject(RunObject* object);
    void HandleAll();
    void DestroyRunObject(RunObject* object, int32_t destroyKind);
    // Ends a frame: every object destroyed with kind 1, in creation order.
    void EndFrame();
    std::vector<RunObject*> Objects();

    // Actions and expressions through the tables of GetRunObjectInfos.
    int32_t RunAction(RunObject* object, int code, std::initializer_list<Parameter> parameters);
    int32_t Expression(RunObject* object, int code,
                       std::initializer_list<Parameter> parameters = {});
    const tornello::RunInfo& Info();
    // What the module says of an object's playback (GetPlaybackStatus).
    tornello::PlaybackStatus Status(RunObject* object);

private:
    void Sync();
    void QueueParameters(std::initializer_list<Parameter> parameters);

    SimHost& host_;
    HostRecords& records_;
    const ModuleExports& exports_;
    tornello::RunInfo info_{};
    bool haveInfo_ = false;
    bool appRunning_ = false;
    std::list<std::unique_ptr<RunObject>> objects_;
};

}  // namespace simhost
