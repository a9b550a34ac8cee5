// The host's records in the native build: plain structs read by the native
// binding of HostRuntime (HostRuntimeNative.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simhost/HostRecords.h"

namespace simhost::native {

struct FunctionTable {
    int32_t context = 0;
    void* (*getExtUserData)(void* application, void* module) = nullptr;
    void (*setExtUserData)(void* application, void* module, void* data) = nullptr;
    uint32_t (*getVersion)() = nullptr;
    int32_t (*editFunction)(void* editData, int32_t code, intptr_t, intptr_t, intptr_t) = nullptr;
    tornello::HostSoundPlayer* soundPlayer = nullptr;
    tornello::HostSoundFormatRegistry* registry = nullptr;
};

struct Application {
    uint16_t optionFlags = 0;
};

struct RunHeader {
    int32_t context = 0;
    Application* application = nullptr;
    intptr_t (*getActionParameter)(void* runData, int32_t index, int32_t zero) = nullptr;
    FunctionTable* table = nullptr;
    int32_t playValue = 0;
};

// Placed at the start of each RunData, inside the host's 360 bytes.
struct ObjectHeader {
    RunHeader* runHeader;
    const char16_t* name;
};

class NativeRecords final : public HostRecords {
public:
    NativeRecords();
    tornello::HostFunctionTable* FunctionTable() override;
    tornello::HostApplication* Application() override;
    void InitObjectHeader(void* runData, const std::u16string& name) override;
    void Sync(const SimHost& host) override;

private:
    native::FunctionTable table_;
    native::Application application_;
    RunHeader runHeader_;
    std::vector<std::unique_ptr<std::u16string>> names_;
};

}  // namespace simhost::native
