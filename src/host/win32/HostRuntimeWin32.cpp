// HostRuntime for the real host: records read at their byte offsets, the
// runtime library's services called by ordinal, callbacks called through the
// host's function pointers after a null check.
#include "host/HostRuntime.h"

#include "host/win32/HostRecordLayout.h"
#include "host/win32/Mmfs2Imports.h"

// The offsets in HostRecordLayout.h assume 4-byte pointers, so PointerField reads exactly one
// field. A 64-bit build would read across two fields, so it must not compile.
static_assert(sizeof(void*) == 4, "the win32 binding reads 32-bit host records");
// Wide and the buffer casts below hand char16_t text to the runtime library as wchar_t. That
// reinterpretation holds only while both are 2 bytes, as on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace tornello {
namespace {

using win32::ReadField;

// Copies the pointer out with memcpy, so a field at an unaligned offset (such as 90 or 22
// elsewhere) needs no aligned struct.
template <typename T>
T* PointerField(const void* record, uint32_t offset) {
    return ReadField<T*>(record, offset);
}

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

}  // namespace

// The object header must be valid. Its word at byte 8 is read without a null check.
HostRunHeader* HostRunHeaderOf(const HostObjectHeader* object) {
    return PointerField<HostRunHeader>(object, win32::kObjectRunHeader);
}

// A missing information record yields an empty literal, so callers always receive a
// zero-terminated string. Otherwise the name starts 90 bytes into the record.
const char16_t* HostObjectNameOf(const HostObjectHeader* object) {
    const auto* info = PointerField<const unsigned char>(object, win32::kObjectInfoRecord);
    if (info == nullptr) return u"";
    return reinterpret_cast<const char16_t*>(info + win32::kInfoObjectName);
}

// The run header must be non-null. TakeHostSnapshot checks it before calling this accessor and the
// two that follow.
SampleContext HostSampleContextOf(const HostRunHeader* runHeader) {
    return ReadField<int32_t>(runHeader, win32::kRunSampleContext);
}

HostApplication* HostApplicationOf(const HostRunHeader* runHeader) {
    return PointerField<HostApplication>(runHeader, win32::kRunApplication);
}

HostFunctionTable* HostFunctionTableOf(const HostRunHeader* runHeader) {
    return PointerField<HostFunctionTable>(runHeader, win32::kRunFunctionTable);
}

int32_t HostPlayValueOf(const HostRunHeader* runHeader) {
    return ReadField<int32_t>(runHeader, win32::kRunPlayValue);
}

// A null application reads as no options set. For example, flags 9 has bit 1 (keep playing on
// destroy) and bit 8 (play flags 48) both set.
uint16_t HostAppOptionFlags(const HostApplication* application) {
    if (application == nullptr) return 0;
    return ReadField<uint16_t>(application, win32::kAppOptionFlags);
}

SampleContext HostSampleContextOf(const HostFunctionTable* table) {
    return ReadField<int32_t>(table, win32::kTableSampleContext);
}

HostSoundPlayer* HostSoundPlayerOf(const HostFunctionTable* table) {
    return PointerField<HostSoundPlayer>(table, win32::kTableSoundPlayer);
}

HostSoundFormatRegistry* HostSoundRegistryOf(const HostFunctionTable* table) {
    return PointerField<HostSoundFormatRegistry>(table, win32::kTableSoundRegistry);
}

// The callback is read from byte 928 of the run header and called with -1, 0. A missing callback
// answers 0, which TakeSampleParameter treats as no record and TakeNumberParameter as the number
// 0.
intptr_t HostGetActionParameter(HostObjectHeader* object) {
    auto callback = ReadField<win32::GetActionParameterFn>(HostRunHeaderOf(object),
                                                           win32::kRunGetActionParameter);
    if (callback == nullptr) return 0;
    return callback(object, -1, 0);
}

// Without a getter, the module sees no user data stored for this application.
void* HostGetExtUserData(HostFunctionTable* table, HostApplication* application,
                         ModuleHandle module) {
    auto callback = ReadField<win32::GetExtUserDataFn>(table, win32::kTableGetExtUserData);
    if (callback == nullptr) return nullptr;
    return callback(application, module);
}

// Without a setter, the data is not stored, and a later HostGetExtUserData cannot return it.
void HostSetExtUserData(HostFunctionTable* table, HostApplication* application,
                        ModuleHandle module, void* data) {
    auto callback = ReadField<win32::SetExtUserDataFn>(table, win32::kTableSetExtUserData);
    if (callback != nullptr) callback(application, module, data);
}

// A null table counts as having no version callback. HostGetVersion itself reads the table without
// that check.
bool HostHasGetVersion(const HostFunctionTable* table) {
    return table != nullptr &&
           ReadField<win32::GetVersionFn>(table, win32::kTableGetVersion) != nullptr;
}

uint32_t HostGetVersion(HostFunctionTable* table) {
    auto callback = ReadField<win32::GetVersionFn>(table, win32::kTableGetVersion);
    return callback == nullptr ? 0 : callback();
}

// Narrowing to int32_t loses nothing, since intptr_t is 4 bytes here. The callback's result is
// dropped.
void HostEditFunction(HostFunctionTable* table, void* editData, int32_t code, intptr_t arg1,
                      intptr_t arg2, intptr_t arg3) {
    auto callback = ReadField<win32::EditFunctionFn>(table, win32::kTableEditFunction);
    if (callback != nullptr) {
        callback(editData, code, static_cast<int32_t>(arg1), static_cast<int32_t>(arg2),
                 static_cast<int32_t>(arg3));
    }
}

// The 1 is the constant the host expects for this ordinal. GetSampleInfo, PlaySample,
// IsSamplePlaying, DeleteSample, GetSampleData and IsSamplePaused take no such argument.
SampleHandle HostAddSample(SampleContext context, const char16_t* name, const void* image,
                           uint32_t length) {
    return Mmfs2AddSample(context, 1, Wide(name), image, length);
}

SampleHandle HostFindSample(SampleContext context, const char16_t* name) {
    return Mmfs2FindSample(context, 1, Wide(name));
}

int32_t HostGetSampleInfo(SampleContext context, SampleHandle handle, SampleInfoRecord* info) {
    return Mmfs2GetSampleInfo(context, handle, info);
}

// The buffer must hold kSampleNameCapacity UTF-16 units, because the library fills it without
// being told its size.
void HostGetSampleName(SampleContext context, char16_t* buffer, SampleHandle handle) {
    Mmfs2GetSampleName(context, 1, reinterpret_cast<wchar_t*>(buffer), handle);
}

void HostPlaySample(HostSoundPlayer* player, SampleContext context, SampleHandle handle,
                    int32_t playValue, int32_t playFlags, int32_t loopCount, int32_t channel) {
    Mmfs2PlaySample(player, context, handle, playValue, playFlags, loopCount, channel);
}

void HostReplaceSample(SampleContext context, SampleHandle handle, const char16_t* name,
                       const void* image, uint32_t length) {
    Mmfs2ReplaceSample(context, 1, handle, Wide(name), image, length);
}

int32_t HostIsSamplePlaying(SampleContext context, SampleHandle handle) {
    return Mmfs2IsSamplePlaying(context, handle);
}

void HostDeleteSample(SampleContext context, SampleHandle handle) {
    Mmfs2DeleteSample(context, handle);
}

void HostStopSample(SampleContext context, SampleHandle handle) {
    Mmfs2StopSample(context, 1, handle);
}

uint8_t* HostGetSampleData(SampleContext context, SampleHandle handle) {
    return Mmfs2GetSampleData(context, handle);
}

int32_t HostIsSamplePaused(SampleContext context, SampleHandle handle) {
    return Mmfs2IsSamplePaused(context, handle);
}

uint32_t HostGetSampleDuration(SampleContext context, SampleHandle handle) {
    return Mmfs2GetSampleDuration(context, 1, handle);
}

uint32_t HostGetSamplePosition(SampleContext context, SampleHandle handle) {
    return Mmfs2GetSamplePosition(context, 1, handle);
}

// The stream object lives in the caller's 64-byte HostMemStream storage. These four calls
// construct, attach data to, detach from and destroy it in place.
void HostMemStreamInit(HostMemStream* stream) { Mmfs2MemStreamInit(stream); }

void HostMemStreamAttach(HostMemStream* stream, const void* data, uint32_t length) {
    Mmfs2MemStreamAttach(stream, data, length);
}

void HostMemStreamDetach(HostMemStream* stream, const void* data) {
    Mmfs2MemStreamDetach(stream, data);
}

void HostMemStreamDestroy(HostMemStream* stream) { Mmfs2MemStreamDestroy(stream); }

// Returns PCM converted to the format that SetOutputFormat last gave the decoder, not the stream's
// own format.
int32_t HostDecoderReadConverted(HostSoundDecoder* decoder, void* buffer, uint32_t size,
                                 uint32_t* bytesRead) {
    return Mmfs2DecoderReadConverted(decoder, buffer, size, bytesRead);
}

}  // namespace tornello
