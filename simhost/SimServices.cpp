// The sample services of the simulated host, on the current SimHost.
#include "simhost/SimServices.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "simhost/SimHost.h"

namespace simhost {
namespace {

// Every service comes through here: a wrong context is counted and reported, but the call still
// goes on against the current host.
SimHost& Host(int32_t context) {
    SimHost* host = SimHost::Current();
    host->CheckContext(context);
    return *host;
}

std::u16string NameOf(const char16_t* name) {
    // A null name becomes the empty name, so FindSample with null finds a sample that was added
    // with null or with an empty name.
    return name == nullptr ? std::u16string() : std::u16string(name);
}

}  // namespace

int32_t AddSample(int32_t context, int32_t one, const char16_t* name, const void* image,
                  uint32_t length) {
    SimHost& host = Host(context);
    host.CheckConstantOne(one);
    return host.bank.Add(NameOf(name), image, length);
}

int32_t FindSample(int32_t context, int32_t one, const char16_t* name) {
    SimHost& host = Host(context);
    host.CheckConstantOne(one);
    return host.bank.Find(NameOf(name));
}

int32_t GetSampleInfo(int32_t context, int32_t handle, void* record) {
    SimHost& host = Host(context);
    const auto length = host.bank.Length(handle);
    // An unknown handle or a null record answers 0 and leaves the record untouched.
    if (!length || record == nullptr) return 0;
    // Six 32-bit fields, 24 bytes in all: for an image of 1000 bytes, field 3 holds 1016 and field
    // 6 holds 16.
    const uint32_t fields[6] = {static_cast<uint32_t>(handle), 0, *length + kSampleInfoBias,
                                0, 0, kSampleInfoBias};
    std::memcpy(record, fields, sizeof fields);
    return 1;
}

char16_t* GetSampleName(int32_t context, int32_t one, char16_t* buffer, int32_t handle) {
    SimHost& host = Host(context);
    host.CheckConstantOne(one);
    if (buffer == nullptr) return nullptr;
    const std::u16string name = host.bank.Name(handle).value_or(u"");
    // The buffer must hold 64 characters: at most 63 are copied, then the terminator. An unknown
    // handle gives an empty name.
    const size_t count = std::min<size_t>(name.size(), 63);
    std::memcpy(buffer, name.data(), count * sizeof(char16_t));
    buffer[count] = u'\0';
    return buffer;
}

void PlaySample(void*, int32_t context, int32_t handle, int32_t playValue, int32_t playFlags,
                int32_t loopCount, int32_t channel) {
    SimHost& host = Host(context);
    // An unknown handle is ignored, and the first argument is not used at all.
    if (!host.bank.Contains(handle)) return;
    host.player.Play({handle, playValue, playFlags, loopCount, channel});
}

int32_t ReplaceSample(int32_t context, int32_t one, int32_t handle, const char16_t* name,
                      const void* image, uint32_t length) {
    SimHost& host = Host(context);
    host.CheckConstantOne(one);
    // Answers the handle on success and 0 for a handle that is not in the bank.
    return host.bank.Replace(handle, NameOf(name), image, length) ? handle : 0;
}

int32_t IsSamplePlaying(int32_t context, int32_t handle) {
    return Host(context).player.IsPlaying(handle) ? 1 : 0;
}

void DeleteSample(int32_t context, int32_t handle) {
    SimHost& host = Host(context);
    // The player lets go of the handle before the bank frees it, because the bank may hand the
    // same handle to the next sample added.
    host.player.Forget(handle);
    host.bank.Delete(handle);
}

void StopSample(int32_t context, int32_t one, int32_t handle) {
    SimHost& host = Host(context);
    host.CheckConstantOne(one);
    host.player.Stop(handle);
}

// Null for an unknown handle or for an empty image.
uint8_t* GetSampleData(int32_t context, int32_t handle) { return Host(context).bank.Data(handle); }

int32_t IsSamplePaused(int32_t context, int32_t handle) {
    return Host(context).player.IsPaused(handle) ? 1 : 0;
}

uint32_t GetSampleDuration(int32_t context, int32_t one, int32_t handle) {
    SimHost& host = Host(context);
    host.CheckConstantOne(one);
    return host.player.DurationMs(handle);
}

uint32_t GetSamplePosition(int32_t context, int32_t one, int32_t handle) {
    SimHost& host = Host(context);
    host.CheckConstantOne(one);
    return host.player.PositionMs(handle);
}

}  // namespace simhost
