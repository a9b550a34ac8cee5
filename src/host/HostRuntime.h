// The one interface through which the module calls its host.
//
// Two bindings implement it: src/host/win32/ for the real host (records read
// at fixed byte offsets, runtime-library services imported by ordinal,
// callbacks called through the host's function pointers), and
// simhost/native/ for the simulated host of the native build. The module
// calls nothing else of the host.
//
// Threads. Beside each declaration a tag says which threads call it:
//   [host]    the host's thread, inside an export or handler;
//   [worker]  a worker thread of the module (a merge, an Ogg import, a
//             conversion);
//   [fill]    a fill thread of the module;
//   [any]     all of these.
// Tags combine with | where more than one kind of thread calls, and name
// the condition, if any, under which the call is made: [host & edit time].
// The host must accept every call that a tag allows. The record accessors
// and the callbacks are [host]: what workers and fill threads need of the
// records is copied on the host's thread (HostSnapshot.h). The sample
// services are [any]; the memory stream, the registry and the decoders
// serve whichever thread converts or decodes a sample, [host | worker |
// fill], one thread at a time for each decoder. Types and
// constants carry no tag: they are the same on every thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/CallingConventions.h"

namespace tornello {

// Opaque host records. The module holds pointers to them and reads their
// fields only through the accessors below.
struct HostObjectHeader;   // the host's part at the start of an object's RunData
struct HostRunHeader;      // run header of the running frame
struct HostApplication;    // application record
struct HostFunctionTable;  // host function table
struct HostSoundPlayer;    // the host's sound player object

// Positive handle of a sample in the application's sound bank; 0 or less is none.
using SampleHandle = int32_t;
// Opaque first argument of every sample service.
using SampleContext = int32_t;
// Instance handle of the module, the key of its per-application user data.
using ModuleHandle = void*;

// Names of samples live in buffers of this many UTF-16 units.
inline constexpr int kSampleNameCapacity = 64;

// The six 32-bit fields that HostGetSampleInfo fills.
struct SampleInfoRecord {
    uint32_t field[6];
    // The length of the stored image: field 3 minus field 6 (1-based).
    uint32_t ImageLength() const { return field[2] - field[5]; }
};

// ---------------------------------------------------------------------------
// Record accessors.

HostRunHeader* HostRunHeaderOf(const HostObjectHeader* object);  // [host]
// The object's name: zero-terminated UTF-16 from its information record.
const char16_t* HostObjectNameOf(const HostObjectHeader* object);  // [host]
SampleContext HostSampleContextOf(const HostRunHeader* runHeader);  // [host]
HostApplication* HostApplicationOf(const HostRunHeader* runHeader);  // [host]
HostFunctionTable* HostFunctionTableOf(const HostRunHeader* runHeader);  // [host]
// Value handed through unchanged to HostPlaySample.
int32_t HostPlayValueOf(const HostRunHeader* runHeader);  // [host]
// Application option flags. Bit 1: destroying an object leaves its merged
// sample playing. Bit 8: play with flags 48 instead of 16.
uint16_t HostAppOptionFlags(const HostApplication* application);  // [host]
SampleContext HostSampleContextOf(const HostFunctionTable* table);  // [host]
HostSoundPlayer* HostSoundPlayerOf(const HostFunctionTable* table);  // [host]

class HostSoundFormatRegistry;
HostSoundFormatRegistry* HostSoundRegistryOf(const HostFunctionTable* table);  // [host]

inline constexpr uint16_t kAppOptionKeepPlayingOnDestroy = 1;
inline constexpr uint16_t kAppOptionPlayFlags48 = 8;

// ---------------------------------------------------------------------------
// Callbacks of the run header and the host function table.

// The next parameter of the action or expression being run (the host is
// asked with -1, 0). A sample parameter yields the address of the host's
// parameter record, a number parameter the number itself.
// [host & in an action or expression handler]
intptr_t HostGetActionParameter(HostObjectHeader* object);

// [host]
void* HostGetExtUserData(HostFunctionTable* table, HostApplication* application,
                         ModuleHandle module);
// [host]
void HostSetExtUserData(HostFunctionTable* table, HostApplication* application,
                        ModuleHandle module, void* data);
// False when the table has no version callback.
bool HostHasGetVersion(const HostFunctionTable* table);  // [host]
uint32_t HostGetVersion(HostFunctionTable* table);  // [host]
// [host & edit time]
void HostEditFunction(HostFunctionTable* table, void* editData, int32_t code, intptr_t arg1,
                      intptr_t arg2, intptr_t arg3);

// ---------------------------------------------------------------------------
// Sample services of the runtime library. Where the host expects the
// constant 1 as an argument, the binding passes it.

// [any]
SampleHandle HostAddSample(SampleContext context, const char16_t* name, const void* image,
                           uint32_t length);
SampleHandle HostFindSample(SampleContext context, const char16_t* name);  // [any]
// [any]
int32_t HostGetSampleInfo(SampleContext context, SampleHandle handle, SampleInfoRecord* info);
// Fills a buffer of kSampleNameCapacity units with the sample's name.
void HostGetSampleName(SampleContext context, char16_t* buffer, SampleHandle handle);  // [any]
// [any]
void HostPlaySample(HostSoundPlayer* player, SampleContext context, SampleHandle handle,
                    int32_t playValue, int32_t playFlags, int32_t loopCount, int32_t channel);
// [any]
void HostReplaceSample(SampleContext context, SampleHandle handle, const char16_t* name,
                       const void* image, uint32_t length);
int32_t HostIsSamplePlaying(SampleContext context, SampleHandle handle);  // [any]
void HostDeleteSample(SampleContext context, SampleHandle handle);  // [any]
void HostStopSample(SampleContext context, SampleHandle handle);  // [any]
// The stored image, writable in place (what is written is what is heard);
// null when the sample has no data. Valid until the sample is replaced or
// deleted.
uint8_t* HostGetSampleData(SampleContext context, SampleHandle handle);  // [any]
int32_t HostIsSamplePaused(SampleContext context, SampleHandle handle);  // [any]
uint32_t HostGetSampleDuration(SampleContext context, SampleHandle handle);  // [any]
uint32_t HostGetSamplePosition(SampleContext context, SampleHandle handle);  // [any]

// ---------------------------------------------------------------------------
// Memory stream: a host object built in the caller's storage.

struct HostMemStream {
    alignas(8) unsigned char storage[64];
};

void HostMemStreamInit(HostMemStream* stream);  // [host | worker]
// [host | worker]
void HostMemStreamAttach(HostMemStream* stream, const void* data, uint32_t length);
void HostMemStreamDetach(HostMemStream* stream, const void* data);  // [host | worker]
void HostMemStreamDestroy(HostMemStream* stream);  // [host | worker]

// ---------------------------------------------------------------------------
// Sound-format registry and decoders: host objects reached through their
// virtual tables, in the order the host lays them out. Neither has a
// virtual destructor: the host frees a decoder through Release.

#pragma pack(push, 2)
// 18 bytes, the layout of a WAVE format chunk with its extra-size field.
struct HostFormatRecord {
    uint16_t formatTag;
    uint16_t channels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    uint16_t extraSize;
};
#pragma pack(pop)
static_assert(sizeof(HostFormatRecord) == 18);

// [host | worker]: decoders are made and used by whichever thread converts.
class HostSoundDecoder {
public:
    virtual void Release() = 0;
    virtual int32_t Open(HostMemStream* stream) = 0;
    virtual void Close() = 0;
    virtual uint32_t GetDataSize() = 0;
    virtual void SetPosition(uint32_t position) = 0;
    virtual int32_t Read(void* buffer, uint32_t size, uint32_t* bytesRead) = 0;
    virtual void SetOutputFormat(const HostFormatRecord* format) = 0;

    HostFormatRecord outputFormat{};  // filled by SetOutputFormat
    HostFormatRecord streamFormat{};  // the format of the opened stream

protected:
    ~HostSoundDecoder() = default;
};

// One entry of the registry; its first member names the format ("wav", ...).
struct HostFormatEntry {
    const char16_t* typeName;
};

// [host | worker]: asked by whichever thread converts.
class HostSoundFormatRegistry {
public:
    virtual int32_t FormatCount() = 0;
    virtual HostSoundDecoder* CreateDecoder(int32_t position) = 0;
    virtual const HostFormatEntry* FormatEntry(int32_t position) = 0;

protected:
    ~HostSoundFormatRegistry() = default;
};

// Reads PCM converted to the decoder's output format.
// [host | worker]
int32_t HostDecoderReadConverted(HostSoundDecoder* decoder, void* buffer, uint32_t size,
                                 uint32_t* bytesRead);

}  // namespace tornello
