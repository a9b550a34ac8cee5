// The services of the host runtime library MMFS2.dll, which exports them by
// ordinal only (see MMFS2.def). The names are ours; the library knows only
// the ordinals. The stand-in library of the test host defines the same
// functions.
#pragma once

#include <cstdint>

#include "host/CallingConventions.h"

extern "C" {
// Sample services: the sample-bank context comes first.
int32_t TORNELLO_ORDINAL_CC Mmfs2AddSample(int32_t context, int32_t one, const wchar_t* name,
                                           const void* image, uint32_t length);
int32_t TORNELLO_ORDINAL_CC Mmfs2FindSample(int32_t context, int32_t one, const wchar_t* name);
int32_t TORNELLO_ORDINAL_CC Mmfs2GetSampleInfo(int32_t context, int32_t handle, void* record);
wchar_t* TORNELLO_ORDINAL_CC Mmfs2GetSampleName(int32_t context, int32_t one, wchar_t* buffer,
                                                int32_t handle);
int32_t TORNELLO_ORDINAL_CC Mmfs2ReplaceSample(int32_t context, int32_t one, int32_t handle,
                                               const wchar_t* name, const void* image,
                                               uint32_t length);
int32_t TORNELLO_ORDINAL_CC Mmfs2IsSamplePlaying(int32_t context, int32_t handle);
void TORNELLO_ORDINAL_CC Mmfs2DeleteSample(int32_t context, int32_t handle);
void TORNELLO_ORDINAL_CC Mmfs2StopSample(int32_t context, int32_t one, int32_t handle);
uint8_t* TORNELLO_ORDINAL_CC Mmfs2GetSampleData(int32_t context, int32_t handle);
int32_t TORNELLO_ORDINAL_CC Mmfs2IsSamplePaused(int32_t context, int32_t handle);
uint32_t TORNELLO_ORDINAL_CC Mmfs2GetSampleDuration(int32_t context, int32_t one,
                                                    int32_t handle);
uint32_t TORNELLO_ORDINAL_CC Mmfs2GetSamplePosition(int32_t context, int32_t one,
                                                    int32_t handle);

// Methods of host objects: the object comes first, as `this`.
void TORNELLO_METHOD_CC Mmfs2PlaySample(void* player, int32_t context, int32_t handle,
                                        int32_t playValue, int32_t playFlags, int32_t loopCount,
                                        int32_t channel);
void TORNELLO_METHOD_CC Mmfs2MemStreamInit(void* stream);
void TORNELLO_METHOD_CC Mmfs2MemStreamAttach(void* stream, const void* data, uint32_t length);
void TORNELLO_METHOD_CC Mmfs2MemStreamDetach(void* stream, const void* data);
void TORNELLO_METHOD_CC Mmfs2MemStreamDestroy(void* stream);
int32_t TORNELLO_METHOD_CC Mmfs2DecoderReadConverted(void* decoder, void* buffer, uint32_t size,
                                                     uint32_t* bytesRead);
}
