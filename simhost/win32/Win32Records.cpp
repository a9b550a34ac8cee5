/*
 * Builds the host's function table, application record and run header as byte arrays, writing each
 * field at its layout offset. The module's calls through those records are answered from whichever
 * SimHost is current. The constructor writes what never changes: the callback addresses and the
 * links from the run header to the application and the table. Sync then copies the SimHost's
 * changing values in. InitObjectHeader points each object's run data at the shared run header and
 * at a name record of its own.
 */
#include "simhost/win32/Win32Records.h"

#include <cstring>

namespace simhost::win32 {
namespace {

namespace layout = tornello::win32;
using layout::WriteField;

// Each callback forwards to SimHost::Current(), so the records answer for whichever host is
// current when the module calls.
void* TORNELLO_CALLBACK_CC GetUserData(void* application, void* module) {
    return SimHost::Current()->UserData(application, module);
}

void TORNELLO_CALLBACK_CC SetUserData(void* application, void* module, void* data) {
    SimHost::Current()->SetUserData(application, module, data);
}

uint32_t TORNELLO_CALLBACK_CC GetVersion() { return SimHost::Current()->AnswerVersion(); }

int32_t TORNELLO_CALLBACK_CC EditFunction(void* editData, int32_t code, int32_t a, int32_t b,
                                          int32_t c) {
    SimHost::Current()->RecordEdit({editData, code, a, b, c});
    return 0;
}

// The arguments are ignored: each call takes the host's next parameter, cut to 32 bits.
int32_t TORNELLO_CALLBACK_CC GetActionParameter(void*, int32_t, int32_t) {
    return static_cast<int32_t>(SimHost::Current()->NextParameter());
}

}  // namespace

Win32Records::Win32Records() {
    WriteField<layout::GetExtUserDataFn>(table_.data(), layout::kTableGetExtUserData, GetUserData);
    WriteField<layout::SetExtUserDataFn>(table_.data(), layout::kTableSetExtUserData, SetUserData);
    WriteField<layout::EditFunctionFn>(table_.data(), layout::kTableEditFunction, EditFunction);
    WriteField<void*>(runHeader_.data(), layout::kRunApplication, application_.data());
    WriteField<layout::GetActionParameterFn>(runHeader_.data(), layout::kRunGetActionParameter,
                                             GetActionParameter);
    WriteField<void*>(runHeader_.data(), layout::kRunFunctionTable, table_.data());
}

tornello::HostFunctionTable* Win32Records::FunctionTable() {
    return reinterpret_cast<tornello::HostFunctionTable*>(table_.data());
}

tornello::HostApplication* Win32Records::Application() {
    return reinterpret_cast<tornello::HostApplication*>(application_.data());
}

void Win32Records::InitObjectHeader(void* runData, const std::u16string& name) {
    // The name record is zero up to kInfoObjectName, followed by the name and its terminator, so
    // "ab" needs kInfoObjectName + 6 bytes. Each record is held by its own unique_ptr, so its
    // address stays put as objectInfos_ grows.
    auto info = std::make_unique<std::vector<uint8_t>>(
        layout::kInfoObjectName + (name.size() + 1) * sizeof(char16_t), 0);
    std::memcpy(info->data() + layout::kInfoObjectName, name.c_str(),
                (name.size() + 1) * sizeof(char16_t));
    WriteField<void*>(runData, layout::kObjectRunHeader, runHeader_.data());
    WriteField<void*>(runData, layout::kObjectInfoRecord, info->data());
    objectInfos_.push_back(std::move(info));
}

void Win32Records::Sync(const SimHost& host) {
    // Only changed fields are written: module threads read these records
    // while the host's thread syncs them.
    auto update = [](auto& record, uint32_t offset, auto value) {
        if (layout::ReadField<decltype(value)>(record.data(), offset) != value) {
            WriteField(record.data(), offset, value);
        }
    };
    update(table_, layout::kTableSampleContext, host.context);
    // With no version answer, the slot holds a null function pointer.
    update(table_, layout::kTableGetVersion, host.hasVersion ? GetVersion : layout::GetVersionFn{});
    // The sound player is opaque to the module; any stable address serves.
    update(table_, layout::kTableSoundPlayer, static_cast<void*>(table_.data()));
    update(table_, layout::kTableSoundRegistry, static_cast<void*>(host.registry));
    update(application_, layout::kAppOptionFlags, host.optionFlags);
    update(runHeader_, layout::kRunSampleContext, host.context);
    update(runHeader_, layout::kRunPlayValue, host.playValue);
}

}  // namespace simhost::win32
