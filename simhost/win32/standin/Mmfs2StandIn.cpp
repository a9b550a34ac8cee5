// The stand-in for the host runtime library under wine. It exports the
// ordinals that the module imports (MMFS2.def) and forwards each call, with
// the host's calling convention undone, to the simulated host that the test
// host installs at start-up.
#include <cstdio>
#include <cstdlib>

#include "host/win32/Mmfs2Imports.h"
#include "simhost/SimServices.h"
#include "simhost/win32/LoadedModule.h"

namespace {

// Set by SimHostInstallServices and read by every forwarding export. Only the pointer is kept, so
// the caller's table must outlive those calls.
const simhost::ServiceTable* services = nullptr;

// Stops the process with a message, rather than dereferencing a null table, when an export runs
// before the services are installed.
const simhost::ServiceTable& Services() {
    if (services == nullptr) {
        std::fputs("MMFS2 stand-in: called before the test host installed its services\n",
                   stderr);
        std::abort();
    }
    return *services;
}

// Reinterprets in place and copies nothing; this relies on wchar_t being 16 bits wide, as on
// Windows.
const char16_t* Text(const wchar_t* text) { return reinterpret_cast<const char16_t*>(text); }

}  // namespace

// Tells a program that loads this library by its file name that it is the
// stand-in and not the host runtime itself.
extern "C" __declspec(dllexport) const char* SimHostStandInMark() {
    // LoadModuleBeside compares this text with its own kStandInMark by content, since the two live
    // in separate binaries.
    return simhost::win32::kStandInMark;
}

extern "C" __declspec(dllexport) void SimHostInstallServices(const simhost::ServiceTable* table) {
    // Only stores the pointer, so passing null makes the next export call abort.
    services = table;
}

extern "C" {

// Each export passes its arguments unchanged to the service of the same name, turning wchar_t
// names into char16_t. Whatever the service returns goes back to the caller as it is.
int32_t TORNELLO_ORDINAL_CC Mmfs2AddSample(int32_t context, int32_t one, const wchar_t* name,
                                           const void* image, uint32_t length) {
    return Services().addSample(context, one, Text(name), image, length);
}

int32_t TORNELLO_ORDINAL_CC Mmfs2FindSample(int32_t context, int32_t one, const wchar_t* name) {
    return Services().findSample(context, one, Text(name));
}

int32_t TORNELLO_ORDINAL_CC Mmfs2GetSampleInfo(int32_t context, int32_t handle, void* record) {
    return Services().getSampleInfo(context, handle, record);
}

// The caller's buffer is cast to char16_t for the service, and the returned pointer is cast back
// to wchar_t.
wchar_t* TORNELLO_ORDINAL_CC Mmfs2GetSampleName(int32_t context, int32_t one, wchar_t* buffer,
                                                int32_t handle) {
    return reinterpret_cast<wchar_t*>(Services().getSampleName(
        context, one, reinterpret_cast<char16_t*>(buffer), handle));
}

int32_t TORNELLO_ORDINAL_CC Mmfs2ReplaceSample(int32_t context, int32_t one, int32_t handle,
                                               const wchar_t* name, const void* image,
                                               uint32_t length) {
    return Services().replaceSample(context, one, handle, Text(name), image, length);
}

int32_t TORNELLO_ORDINAL_CC Mmfs2IsSamplePlaying(int32_t context, int32_t handle) {
    return Services().isSamplePlaying(context, handle);
}

void TORNELLO_ORDINAL_CC Mmfs2DeleteSample(int32_t context, int32_t handle) {
    Services().deleteSample(context, handle);
}

void TORNELLO_ORDINAL_CC Mmfs2StopSample(int32_t context, int32_t one, int32_t handle) {
    Services().stopSample(context, one, handle);
}

uint8_t* TORNELLO_ORDINAL_CC Mmfs2GetSampleData(int32_t context, int32_t handle) {
    return Services().getSampleData(context, handle);
}

int32_t TORNELLO_ORDINAL_CC Mmfs2IsSamplePaused(int32_t context, int32_t handle) {
    return Services().isSamplePaused(context, handle);
}

uint32_t TORNELLO_ORDINAL_CC Mmfs2GetSampleDuration(int32_t context, int32_t one,
                                                    int32_t handle) {
    return Services().getSampleDuration(context, one, handle);
}

uint32_t TORNELLO_ORDINAL_CC Mmfs2GetSamplePosition(int32_t context, int32_t one,
                                                    int32_t handle) {
    return Services().getSamplePosition(context, one, handle);
}

// The method-convention exports take the object they act on (player, stream or decoder) as their
// first argument and pass it through untouched.
void TORNELLO_METHOD_CC Mmfs2PlaySample(void* player, int32_t context, int32_t handle,
                                        int32_t playValue, int32_t playFlags, int32_t loopCount,
                                        int32_t channel) {
    Services().playSample(player, context, handle, playValue, playFlags, loopCount, channel);
}

void TORNELLO_METHOD_CC Mmfs2MemStreamInit(void* stream) { Services().memStreamInit(stream); }

void TORNELLO_METHOD_CC Mmfs2MemStreamAttach(void* stream, const void* data, uint32_t length) {
    Services().memStreamAttach(stream, data, length);
}

void TORNELLO_METHOD_CC Mmfs2MemStreamDetach(void* stream, const void* data) {
    Services().memStreamDetach(stream, data);
}

void TORNELLO_METHOD_CC Mmfs2MemStreamDestroy(void* stream) {
    Services().memStreamDestroy(stream);
}

int32_t TORNELLO_METHOD_CC Mmfs2DecoderReadConverted(void* decoder, void* buffer, uint32_t size,
                                                     uint32_t* bytesRead) {
    return Services().decoderReadConverted(decoder, buffer, size, bytesRead);
}

}  // extern "C"
