// Every entry point that the module exports, once: name, result and
// arguments. The module declares its exports from this list, and the test
// hosts build their table of entry points from it (linked directly in the
// native build, found with GetProcAddress in the real DLL). Each argument is
// a 32-bit value in the real host; the comments count them.
//
// The .def file of the DLL lists the same names; a test compares the two.
//
// No C++ exception leaves an export (host/Firewall.h). What each one
// answers when its work fails that way:
// - CreateRunObject: -1, and the object has no run state; its ticks and
//   actions then do nothing and its expression answers 0.
// - HandleRunObject, DestroyRunObject: 0, with the state as it was (a
//   destroyed object's reference to its state is let go in any case).
// - StartApp, EndApp: nothing to answer; the store is left as it was.
// - Action handlers: 0, with every claim released; the expression: 0.
// - The information, edit-time and menu exports answer their refusal
//   values (a null menu, -1 from CreateObject, an empty string) as their
//   own code says; in the DLL they call only the Win32 menu and string API
//   and fixed tables, none of which throws.
#pragma once

#include <cstdint>

#include "host/CallingConventions.h"
#include "host/HostRuntime.h"

namespace tornello {
struct EditData;
struct RunData;
struct RunInfo;
struct EditRect;
struct PlaybackStatus;
}  // namespace tornello

// X(result, name, (arguments))
#define TORNELLO_EXPORT_LIST(X)                                                                 \
    /* information */                                                                          \
    X(int32_t, GetInfos, (int32_t code))                                                       \
    X(int32_t, GetRunObjectInfos, (tornello::HostFunctionTable * table, tornello::RunInfo * info)) \
    X(int32_t, GetRunObjectDataSize, (void* runHeader, tornello::EditData* editData))          \
    X(void, GetObjInfos,                                                                       \
      (tornello::HostFunctionTable * table, tornello::EditData * editData, char16_t * name,     \
       char16_t * author, char16_t * copyright, char16_t * comment, char16_t * http))          \
    X(const char16_t*, GetHelpFileName, ())                                                    \
    X(void*, GetDependencies, ())                                                              \
    X(const uint16_t*, GetDebugTree, (tornello::RunData * runData))                            \
    /* edit time */                                                                            \
    X(int32_t, CreateObject,                                                                   \
      (tornello::HostFunctionTable * table, void* level, tornello::EditData* editData))        \
    X(void, GetObjectRect,                                                                     \
      (tornello::HostFunctionTable * table, tornello::EditRect * rect, void* levelObject,      \
       tornello::EditData* editData))                                                          \
    X(int32_t, GetFilters,                                                                     \
      (tornello::HostFunctionTable * table, tornello::EditData * editData, uint32_t flags,     \
       void* reserved))                                                                        \
    X(int32_t, GetProperties,                                                                  \
      (tornello::HostFunctionTable * table, tornello::EditData * editData, int32_t master))    \
    X(int32_t, GetPropCheck,                                                                   \
      (tornello::HostFunctionTable * table, tornello::EditData * editData, uint32_t id))       \
    X(void, SetPropCheck,                                                                      \
      (tornello::HostFunctionTable * table, tornello::EditData * editData, uint32_t id,        \
       int32_t value))                                                                         \
    /* menus, information records and display strings */                                      \
    X(void*, GetActionMenu, (tornello::HostFunctionTable * table, void* levelObject,           \
                             tornello::EditData* editData))                                    \
    X(void*, GetConditionMenu, (tornello::HostFunctionTable * table, void* levelObject,        \
                                tornello::EditData* editData))                                 \
    X(void*, GetExpressionMenu, (tornello::HostFunctionTable * table, void* levelObject,       \
                                 tornello::EditData* editData))                                \
    X(int16_t, GetActionCodeFromMenu, (tornello::HostFunctionTable * table, int16_t menuId))   \
    X(int16_t, GetConditionCodeFromMenu, (tornello::HostFunctionTable * table, int16_t menuId)) \
    X(int16_t, GetExpressionCodeFromMenu, (tornello::HostFunctionTable * table, int16_t menuId)) \
    X(const uint8_t*, GetActionInfos, (tornello::HostFunctionTable * table, int16_t code))     \
    X(const uint8_t*, GetConditionInfos, (tornello::HostFunctionTable * table, int16_t code))  \
    X(const uint8_t*, GetExpressionInfos, (tornello::HostFunctionTable * table, int16_t code)) \
    X(void, GetActionString,                                                                   \
      (tornello::HostFunctionTable * table, int16_t code, char16_t * buffer, int16_t length))  \
    X(void, GetConditionString,                                                                \
      (tornello::HostFunctionTable * table, int16_t code, char16_t * buffer, int16_t length))  \
    X(void, GetExpressionString,                                                               \
      (tornello::HostFunctionTable * table, int16_t code, char16_t * buffer, int16_t length))  \
    X(void, GetActionTitle,                                                                    \
      (tornello::HostFunctionTable * table, int16_t code, int16_t param, char16_t * buffer,    \
       int16_t length))                                                                        \
    X(void, GetConditionTitle,                                                                 \
      (tornello::HostFunctionTable * table, int16_t code, int16_t param, char16_t * buffer,    \
       int16_t length))                                                                        \
    X(void, GetExpressionTitle,                                                                \
      (tornello::HostFunctionTable * table, int16_t code, char16_t * buffer, int16_t length))  \
    X(void, GetExpressionParam,                                                                \
      (tornello::HostFunctionTable * table, int16_t code, int16_t param, char16_t * buffer,    \
       int16_t length))                                                                        \
    /* run time */                                                                             \
    X(int32_t, CreateRunObject,                                                                \
      (tornello::RunData * runData, tornello::EditData * editData, void* createParams))        \
    X(int32_t, HandleRunObject, (tornello::RunData * runData))                                 \
    X(int32_t, DestroyRunObject, (tornello::RunData * runData, int32_t destroyKind))           \
    X(void, StartApp, (tornello::HostFunctionTable * table, tornello::HostApplication * app))  \
    X(void, EndApp, (tornello::HostFunctionTable * table, tornello::HostApplication * app))    \
    /* for observers (tests, tools): a snapshot of an object's playback */                     \
    X(int32_t, GetPlaybackStatus, (tornello::RunData * runData, tornello::PlaybackStatus * status)) \
    /* entry points that do nothing but answer */                                              \
    X(void, UnloadObject, (void*, void*, int32_t))                                             \
    X(void, PrepareToWriteObject, (void*, void*, void*))                                       \
    X(void, CreateFromFile, (void*, void*, void*))                                             \
    X(void, DuplicateObject, (void*, void*, void*))                                            \
    X(void, SetTextAlignment, (void*, void*, int32_t))                                         \
    X(void, SetTextClr, (void*, void*, int32_t))                                               \
    X(void, InitParameter, (void*, int32_t, void*))                                            \
    X(void, EditParameter, (void*, int32_t, void*))                                            \
    X(void, StartFrame, (void*, int32_t, int32_t))                                             \
    X(void, EndFrame, (void*, int32_t, int32_t))                                               \
    X(void, ReleaseProperties, (void*, void*, int32_t))                                        \
    X(void, GetDebugItem, (void*, void*, int32_t))                                             \
    X(void, PutObject, (void*, void*, void*, int32_t))                                         \
    X(void, RemoveObject, (void*, void*, void*, int32_t))                                      \
    X(void, UpdateFileNames, (void*, void*, void*, void*))                                     \
    X(void, SetPropValue, (void*, void*, uint32_t, void*))                                     \
    X(void, ReleasePropCreateParam, (void*, void*, uint32_t, void*))                           \
    X(void, GetParameterString, (void*, int32_t, void*, void*, int32_t))                       \
    X(void, EditDebugItem, (void*, int32_t))                                                   \
    X(int32_t, Initialize, (void*, int32_t))                                                   \
    X(int32_t, UsesFile, (void*, void*))                                                       \
    X(int32_t, GetTextCaps, (void*, void*))                                                    \
    X(int32_t, GetTextAlignment, (void*, void*))                                               \
    X(int32_t, GetTextClr, (void*, void*))                                                     \
    X(int32_t, UpdateEditStructure, (void*, void*))                                            \
    X(int32_t, GetPropValue, (void*, void*, uint32_t))                                         \
    X(int32_t, GetPropCreateParam, (void*, void*, uint32_t))                                   \
    X(int32_t, EditProp, (void*, void*, uint32_t))                                             \
    X(int32_t, LoadObject, (void*, void*, void*, int32_t))                                     \
    X(int32_t, EditObject, (void*, void*, void*, void*))                                       \
    X(int32_t, IsTransparent, (void*, void*, void*, int32_t, int32_t))                         \
    X(int32_t, IsPropEnabled, (void*, void*, uint32_t))                                        \
    X(int32_t, SetTextFont, (void*, void*, void*, void*))                                      \
    X(int32_t, GetTextFont, (void*, void*, void*, void*, int32_t))                             \
    X(int32_t, Free, (void*))                                                                  \
    X(int32_t, DisplayRunObject, (void*))                                                      \
    X(int32_t, PauseRunObject, (void*))                                                        \
    X(int32_t, ContinueRunObject, (void*))                                                     \
    X(int32_t, SaveRunObject, (void*, void*))                                                  \
    X(int32_t, LoadRunObject, (void*, void*))

// Declarations of the module's exports.
#define TORNELLO_DECLARE_EXPORT(result, name, params) \
    extern "C" result TORNELLO_EXPORT_CC name params;
TORNELLO_EXPORT_LIST(TORNELLO_DECLARE_EXPORT)
#undef TORNELLO_DECLARE_EXPORT
