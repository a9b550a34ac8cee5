/*
 * Builds the records that the native module reads in place of a host's own: a function table, an
 * application record and a run header. The constructor links these records together and fills in
 * callbacks that forward to SimHost::Current(). InitObjectHeader writes into an object's run data
 * a header that points at the shared run header and at a name this instance keeps alive. Sync
 * copies the host's current settings into the records.
 */
#include "simhost/native/NativeRecords.h"

#include <cstring>

#include "host/Records.h"

namespace simhost::native {
namespace {

void* GetUserData(void* application, void* module) {
    return SimHost::Current()->UserData(application, module);
}

void SetUserData(void* application, void* module, void* data) {
    SimHost::Current()->SetUserData(application, module, data);
}

uint32_t GetVersion() { return SimHost::Current()->AnswerVersion(); }

int32_t EditFunction(void* editData, int32_t code, intptr_t a, intptr_t b, intptr_t c) {
    SimHost::Current()->RecordEdit({editData, code, a, b, c});
    // The edit is only recorded for the host to inspect, and the module always sees 0.
    return 0;
}

intptr_t GetActionParameter(void*, int32_t, int32_t) {
    return SimHost::Current()->NextParameter();
}

// InitObjectHeader copies an ObjectHeader into run data sized for the host's object header, so the
// header must fit.
static_assert(sizeof(ObjectHeader) <= tornello::kHostObjectHeaderSize);

}  // namespace

NativeRecords::NativeRecords() {
    table_.getExtUserData = GetUserData;
    table_.setExtUserData = SetUserData;
    table_.editFunction = EditFunction;
    // The run header points at this instance's own table and application, so every object header
    // leads back to them.
    runHeader_.application = &application_;
    runHeader_.getActionParameter = GetActionParameter;
    runHeader_.table = &table_;
}

tornello::HostFunctionTable* NativeRecords::FunctionTable() {
    return reinterpret_cast<tornello::HostFunctionTable*>(&table_);
}

tornello::HostApplication* NativeRecords::Application() {
    return reinterpret_cast<tornello::HostApplication*>(&application_);
}

void NativeRecords::InitObjectHeader(void* runData, const std::u16string& name) {
    // Each name sits in its own heap string, so the pointer stored in a header stays valid as
    // names_ grows.
    names_.push_back(std::make_unique<std::u16string>(name));
    const ObjectHeader header{&runHeader_, names_.back()->c_str()};
    std::memcpy(runData, &header, sizeof header);
}

void NativeRecords::Sync(const SimHost& host) {
    // Only changed fields are written: module threads read these records
    // while the host's thread syncs them.
    auto update = [](auto& field, auto value) {
        if (field != value) field = value;
    };
    update(table_.context, host.context);
    update(table_.getVersion, host.hasVersion ? GetVersion : nullptr);
    update(table_.registry, host.registry);
    // The sound player is opaque to the module; any stable address serves.
    update(table_.soundPlayer, reinterpret_cast<tornello::HostSoundPlayer*>(&table_));
    update(application_.optionFlags, host.optionFlags);
    update(runHeader_.context, host.context);
    update(runHeader_.playValue, host.playValue);
}

}  // namespace simhost::native
