// The host's records laid out as the real host lays them out, at their byte
// offsets (src/host/win32/HostRecordLayout.h), with stdcall callbacks that
// answer from the current SimHost. Used by the test host under wine.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/win32/HostRecordLayout.h"
#include "simhost/HostRecords.h"

namespace simhost::win32 {

class Win32Records final : public HostRecords {
public:
    Win32Records();
    tornello::HostFunctionTable* FunctionTable() override;
    tornello::HostApplication* Application() override;
    void InitObjectHeader(void* runData, const std::u16string& name) override;
    void Sync(const SimHost& host) override;

private:
    alignas(4) std::array<uint8_t, tornello::win32::kFunctionTableSize> table_{};
    alignas(4) std::array<uint8_t, tornello::win32::kApplicationSize> application_{};
    alignas(4) std::array<uint8_t, tornello::win32::kRunHeaderSize> runHeader_{};
    std::vector<std::unique_ptr<std::vector<uint8_t>>> objectInfos_;
};

}  // namespace simhost::win32
