// Entry points that the host calls but that have nothing to do here: each
// only answers its fixed result.
#include "host/ExportList.h"

// Defines a C-linkage export with the given parameter list and an empty body; the parameters are
// left unnamed because nothing reads them.
#define NOTHING_TO_DO(name, params) \
    extern "C" void TORNELLO_EXPORT_CC name params {}
// Defines a C-linkage export that ignores its unnamed parameters and returns the constant `value`
// as an int32_t.
#define ANSWER(value, name, params) \
    extern "C" int32_t TORNELLO_EXPORT_CC name params { return value; }

// Each entry's parenthesized list sets its export's signature, so a change of types or count here
// changes what the host's call meets. Of the answering exports, only IsPropEnabled, SetTextFont,
// GetTextFont, SaveRunObject and LoadRunObject return 1; all the others return 0.
NOTHING_TO_DO(UnloadObject, (void*, void*, int32_t))
NOTHING_TO_DO(PrepareToWriteObject, (void*, void*, void*))
NOTHING_TO_DO(CreateFromFile, (void*, void*, void*))
NOTHING_TO_DO(DuplicateObject, (void*, void*, void*))
NOTHING_TO_DO(SetTextAlignment, (void*, void*, int32_t))
NOTHING_TO_DO(SetTextClr, (void*, void*, int32_t))
NOTHING_TO_DO(InitParameter, (void*, int32_t, void*))
NOTHING_TO_DO(EditParameter, (void*, int32_t, void*))
NOTHING_TO_DO(StartFrame, (void*, int32_t, int32_t))
NOTHING_TO_DO(EndFrame, (void*, int32_t, int32_t))
NOTHING_TO_DO(ReleaseProperties, (void*, void*, int32_t))
NOTHING_TO_DO(GetDebugItem, (void*, void*, int32_t))
NOTHING_TO_DO(PutObject, (void*, void*, void*, int32_t))
NOTHING_TO_DO(RemoveObject, (void*, void*, void*, int32_t))
NOTHING_TO_DO(UpdateFileNames, (void*, void*, void*, void*))
NOTHING_TO_DO(SetPropValue, (void*, void*, uint32_t, void*))
NOTHING_TO_DO(ReleasePropCreateParam, (void*, void*, uint32_t, void*))
NOTHING_TO_DO(GetParameterString, (void*, int32_t, void*, void*, int32_t))
NOTHING_TO_DO(EditDebugItem, (void*, int32_t))

ANSWER(0, Initialize, (void*, int32_t))
ANSWER(0, UsesFile, (void*, void*))
ANSWER(0, GetTextCaps, (void*, void*))
ANSWER(0, GetTextAlignment, (void*, void*))
ANSWER(0, GetTextClr, (void*, void*))
ANSWER(0, UpdateEditStructure, (void*, void*))
ANSWER(0, GetPropValue, (void*, void*, uint32_t))
ANSWER(0, GetPropCreateParam, (void*, void*, uint32_t))
ANSWER(0, EditProp, (void*, void*, uint32_t))
ANSWER(0, LoadObject, (void*, void*, void*, int32_t))
ANSWER(0, EditObject, (void*, void*, void*, void*))
ANSWER(0, IsTransparent, (void*, void*, void*, int32_t, int32_t))
ANSWER(1, IsPropEnabled, (void*, void*, uint32_t))
ANSWER(1, SetTextFont, (void*, void*, void*, void*))
ANSWER(1, GetTextFont, (void*, void*, void*, void*, int32_t))
ANSWER(0, Free, (void*))
ANSWER(0, DisplayRunObject, (void*))
ANSWER(0, PauseRunObject, (void*))
ANSWER(0, ContinueRunObject, (void*))
ANSWER(1, SaveRunObject, (void*, void*))
ANSWER(1, LoadRunObject, (void*, void*))
