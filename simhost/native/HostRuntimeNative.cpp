// HostRuntime for the native build: the records are the structs of
// NativeRecords.h and the services are the simulated host's own. The record
// accessors tell the simulated host who calls them, as the callbacks do
// through its methods: both are meant for the host's thread only.
#include "host/HostRuntime.h"

#include "simhost/SimHost.h"
#include "simhost/SimServices.h"
#include "simhost/native/NativeRecords.h"

namespace tornello {
namespace {

namespace sim = simhost::native;

// These casts are valid only because the native build's records are the NativeRecords.h structs;
// InitObjectHeader copies an ObjectHeader into each object's run data.
const sim::ObjectHeader* Header(const HostObjectHeader* object) {
    return reinterpret_cast<const sim::ObjectHeader*>(object);
}
const sim::RunHeader* Run(const HostRunHeader* runHeader) {
    return reinterpret_cast<const sim::RunHeader*>(runHeader);
}
const sim::FunctionTable* Table(const HostFunctionTable* table) {
    return reinterpret_cast<const sim::FunctionTable*>(table);
}

// Reports, under the accessor's name, a call made off the host's thread to the current SimHost.
void OnHostThread(const char* what) { simhost::SimHost::Current()->CheckHostThread(what); }

}  // namespace

HostRunHeader* HostRunHeaderOf(const HostObjectHeader* object) {
    OnHostThread("HostRunHeaderOf");
    // Every object header written by NativeRecords points at that instance's single run header.
    return reinterpret_cast<HostRunHeader*>(Header(object)->runHeader);
}

const char16_t* HostObjectNameOf(const HostObjectHeader* object) {
    OnHostThread("HostObjectNameOf");
    const char16_t* name = Header(object)->name;
    // A header without a name yields an empty string, so callers always get a readable pointer.
    return name == nullptr ? u"" : name;
}

SampleContext HostSampleContextOf(const HostRunHeader* runHeader) {
    OnHostThread("HostSampleContextOf");
    return Run(runHeader)->context;
}

HostApplication* HostApplicationOf(const HostRunHeader* runHeader) {
    OnHostThread("HostApplicationOf");
    return reinterpret_cast<HostApplication*>(Run(runHeader)->application);
}

HostFunctionTable* HostFunctionTableOf(const HostRunHeader* runHeader) {
    OnHostThread("HostFunctionTableOf");
    return reinterpret_cast<HostFunctionTable*>(Run(runHeader)->table);
}

int32_t HostPlayValueOf(const HostRunHeader* runHeader) {
    OnHostThread("HostPlayValueOf");
    return Run(runHeader)->playValue;
}

uint16_t HostAppOptionFlags(const HostApplication* application) {
    OnHostThread("HostAppOptionFlags");
    // With no application record the module sees no option flags set.
    if (application == nullptr) return 0;
    return reinterpret_cast<const sim::Application*>(application)->optionFlags;
}

SampleContext HostSampleContextOf(const HostFunctionTable* table) {
    OnHostThread("HostSampleContextOf");
    return Table(table)->context;
}

HostSoundPlayer* HostSoundPlayerOf(const HostFunctionTable* table) {
    OnHostThread("HostSoundPlayerOf");
    return Table(table)->soundPlayer;
}

HostSoundFormatRegistry* HostSoundRegistryOf(const HostFunctionTable* table) {
    OnHostThread("HostSoundRegistryOf");
    return Table(table)->registry;
}

// No OnHostThread check here or in the other callback forwarders below; the callbacks that
// NativeRecords installs reach SimHost through its own methods. When the run header has no
// callback the parameter is 0.
intptr_t HostGetActionParameter(HostObjectHeader* object) {
    const sim::RunHeader* run = Header(object)->runHeader;
    if (run->getActionParameter == nullptr) return 0;
    return run->getActionParameter(object, -1, 0);
}

void* HostGetExtUserData(HostFunctionTable* table, HostApplication* application,
                         ModuleHandle module) {
    // With no callback installed the module gets no user data back.
    auto callback = Table(table)->getExtUserData;
    return callback == nullptr ? nullptr : callback(application, module);
}

void HostSetExtUserData(HostFunctionTable* table, HostApplication* application,
                        ModuleHandle module, void* data) {
    // Setting is skipped silently when the table has no setter.
    if (auto callback = Table(table)->setExtUserData) callback(application, module, data);
}

bool HostHasGetVersion(const HostFunctionTable* table) {
    OnHostThread("HostHasGetVersion");
    // A null table counts as having no version call. Sync installs getVersion only while
    // host.hasVersion is set.
    return table != nullptr && Table(table)->getVersion != nullptr;
}

uint32_t HostGetVersion(HostFunctionTable* table) {
    auto callback = Table(table)->getVersion;
    // The result is 0 when the table has no version callback, so callers that skip
    // HostHasGetVersion get 0 rather than a crash.
    return callback == nullptr ? 0 : callback();
}

void HostEditFunction(HostFunctionTable* table, void* editData, int32_t code, intptr_t arg1,
                      intptr_t arg2, intptr_t arg3) {
    // Edits go only to an installed callback; with none, the call does nothing.
    if (auto callback = Table(table)->editFunction) callback(editData, code, arg1, arg2, arg3);
}

SampleHandle HostAddSample(SampleContext context, const char16_t* name, const void* image,
                           uint32_t length) {
    // The sample services below take the module's context and handle unchanged and forward to the
    // simulated host's functions.
    return simhost::AddSample(context, 1, name, image, length);
}

SampleHandle HostFindSample(SampleContext context, const char16_t* name) {
    return simhost::FindSample(context, 1, name);
}

int32_t HostGetSampleInfo(SampleContext context, SampleHandle handle, SampleInfoRecord* info) {
    return simhost::GetSampleInfo(context, handle, info);
}

void HostGetSampleName(SampleContext context, char16_t* buffer, SampleHandle handle) {
    simhost::GetSampleName(context, 1, buffer, handle);
}

void HostPlaySample(HostSoundPlayer* player, SampleContext context, SampleHandle handle,
                    int32_t playValue, int32_t playFlags, int32_t loopCount, int32_t channel) {
    simhost::PlaySample(player, context, handle, playValue, playFlags, loopCount, channel);
}

void HostReplaceSample(SampleContext context, SampleHandle handle, const char16_t* name,
                       const void* image, uint32_t length) {
    simhost::ReplaceSample(context, 1, handle, name, image, length);
}

int32_t HostIsSamplePlaying(SampleContext context, SampleHandle handle) {
    return simhost::IsSamplePlaying(context, handle);
}

void HostDeleteSample(SampleContext context, SampleHandle handle) {
    simhost::DeleteSample(context, handle);
}

void HostStopSample(SampleContext context, SampleHandle handle) {
    simhost::StopSample(context, 1, handle);
}

uint8_t* HostGetSampleData(SampleContext context, SampleHandle handle) {
    return simhost::GetSampleData(context, handle);
}

int32_t HostIsSamplePaused(SampleContext context, SampleHandle handle) {
    return simhost::IsSamplePaused(context, handle);
}

uint32_t HostGetSampleDuration(SampleContext context, SampleHandle handle) {
    return simhost::GetSampleDuration(context, 1, handle);
}

uint32_t HostGetSamplePosition(SampleContext context, SampleHandle handle) {
    return simhost::GetSamplePosition(context, 1, handle);
}

// The memory stream lifecycle calls forward to the simulated host's stream functions.
void HostMemStreamInit(HostMemStream* stream) { simhost::MemStreamInit(stream); }

void HostMemStreamAttach(HostMemStream* stream, const void* data, uint32_t length) {
    simhost::MemStreamAttach(stream, data, length);
}

void HostMemStreamDetach(HostMemStream* stream, const void* data) {
    simhost::MemStreamDetach(stream, data);
}

void HostMemStreamDestroy(HostMemStream* stream) { simhost::MemStreamDestroy(stream); }

int32_t HostDecoderReadConverted(HostSoundDecoder* decoder, void* buffer, uint32_t size,
                                 uint32_t* bytesRead) {
    // Converting reads go through simhost's DecoderReadConverted rather than straight to a decoder
    // object.
    return simhost::DecoderReadConverted(decoder, buffer, size, bytesRead);
}

}  // namespace tornello
