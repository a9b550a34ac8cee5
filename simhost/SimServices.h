// The runtime library's services as the simulated host implements them,
// with the host's own argument lists (the constant 1 included). The native
// binding of HostRuntime calls them directly; under wine the stand-in
// MMFS2.dll forwards its ordinals to them through ServiceTable.
#pragma once

#include <cstdint>

namespace simhost {

int32_t AddSample(int32_t context, int32_t one, const char16_t* name, const void* image,
                  uint32_t length);
int32_t FindSample(int32_t context, int32_t one, const char16_t* name);
int32_t GetSampleInfo(int32_t context, int32_t handle, void* record);
char16_t* GetSampleName(int32_t context, int32_t one, char16_t* buffer, int32_t handle);
void PlaySample(void* player, int32_t context, int32_t handle, int32_t playValue,
                int32_t playFlags, int32_t loopCount, int32_t channel);
int32_t ReplaceSample(int32_t context, int32_t one, int32_t handle, const char16_t* name,
                      const void* image, uint32_t length);
int32_t IsSamplePlaying(int32_t context, int32_t handle);
void DeleteSample(int32_t context, int32_t handle);
void StopSample(int32_t context, int32_t one, int32_t handle);
uint8_t* GetSampleData(int32_t context, int32_t handle);
int32_t IsSamplePaused(int32_t context, int32_t handle);
uint32_t GetSampleDuration(int32_t context, int32_t one, int32_t handle);
uint32_t GetSamplePosition(int32_t context, int32_t one, int32_t handle);
void MemStreamInit(void* stream);
void MemStreamAttach(void* stream, const void* data, uint32_t length);
void MemStreamDetach(void* stream, const void* data);
void MemStreamDestroy(void* stream);
int32_t DecoderReadConverted(void* decoder, void* buffer, uint32_t size, uint32_t* bytesRead);

// Offsets inside the information record of HostGetSampleInfo: the image
// length is field 3 minus field 6, and field 6 is not 0, so that a reader
// of field 3 alone notices.
inline constexpr uint32_t kSampleInfoBias = 16;

// The services as a table of plain function pointers, for the stand-in
// library of the win32 test host.
struct ServiceTable {
    decltype(&AddSample) addSample;
    decltype(&FindSample) findSample;
    decltype(&GetSampleInfo) getSampleInfo;
    decltype(&GetSampleName) getSampleName;
    decltype(&PlaySample) playSample;
    decltype(&ReplaceSample) replaceSample;
    decltype(&IsSamplePlaying) isSamplePlaying;
    decltype(&DeleteSample) deleteSample;
    decltype(&StopSample) stopSample;
    decltype(&GetSampleData) getSampleData;
    decltype(&IsSamplePaused) isSamplePaused;
    decltype(&GetSampleDuration) getSampleDuration;
    decltype(&GetSamplePosition) getSamplePosition;
    decltype(&MemStreamInit) memStreamInit;
    decltype(&MemStreamAttach) memStreamAttach;
    decltype(&MemStreamDetach) memStreamDetach;
    decltype(&MemStreamDestroy) memStreamDestroy;
    decltype(&DecoderReadConverted) decoderReadConverted;
};

inline constexpr ServiceTable kServices = {
    AddSample,       FindSample,        GetSampleInfo,     GetSampleName,  PlaySample,
    ReplaceSample,   IsSamplePlaying,   DeleteSample,      StopSample,     GetSampleData,
    IsSamplePaused,  GetSampleDuration, GetSamplePosition, MemStreamInit,  MemStreamAttach,
    MemStreamDetach, MemStreamDestroy,  DecoderReadConverted,
};

}  // namespace simhost
