// Information entry points: what the host asks about the extension itself.
#include "host/ExportList.h"
#include "extension/HandlerTables.h"
#include "extension/HostSupport.h"
#include "host/Records.h"
#include "platform/Resources.h"
#include "resources/ResourceText.h"

using namespace tornello;

// A fixed answer for each listed code, and 0 for any other code; code 7 gives the same lowest
// build that IsHostSupported checks, so the two cannot drift apart.
extern "C" int32_t TORNELLO_EXPORT_CC GetInfos(int32_t code) {
    switch (code) {
        case 0: return 768;
        case 2: return 256;
        case 6: return 2;
        case 7: return static_cast<int32_t>(kLowestHostBuild);
        case 8: return 1;
        default: return 0;
    }
}

// The counts come from kActionCount and kExpressionCount, which are one below the array sizes, so
// the trailing null slots are not counted. The condition count is 0 even though the condition
// array holds one null entry.
extern "C" int32_t TORNELLO_EXPORT_CC GetRunObjectInfos(HostFunctionTable*, RunInfo* info) {
    info->conditions = ConditionHandlers;
    info->actions = ActionHandlers.data();
    info->expressions = ExpressionHandlers.data();
    info->conditionCount = 0;
    info->actionCount = kActionCount;
    info->expressionCount = kExpressionCount;
    info->editDataSize = sizeof(EditData);
    info->hostWord20 = 0;
    info->hostByte24 = 100;
    info->hostWord26 = 0;
    info->identifier[0] = '9';
    info->identifier[1] = 'T';
    info->identifier[2] = 'Q';
    info->identifier[3] = 'K';
    info->hostWord32 = 1;
    return 1;
}

// The host reserves this many bytes per run object, so a change to RunData's layout changes the
// size handed over here.
extern "C" int32_t TORNELLO_EXPORT_CC GetRunObjectDataSize(void*, EditData*) {
    return sizeof(RunData);
}

extern "C" void TORNELLO_EXPORT_CC GetObjInfos(HostFunctionTable*, EditData*, char16_t* name,
                                               char16_t* author, char16_t* copyright,
                                               char16_t* comment, char16_t* http) {
    // The capacities are fixed here, not passed in: the comment buffer must hold 1024 units and
    // each of the others 255.
    LoadResourceString(IDS_OBJ_NAME, name, 255);
    LoadResourceString(IDS_OBJ_AUTHOR, author, 255);
    LoadResourceString(IDS_OBJ_COPYRIGHT, copyright, 255);
    LoadResourceString(IDS_OBJ_COMMENT, comment, 1024);
    LoadResourceString(IDS_OBJ_HTTP, http, 255);
}

extern "C" const char16_t* TORNELLO_EXPORT_CC GetHelpFileName() { return u"Help\\MyExt.chm"; }

extern "C" void* TORNELLO_EXPORT_CC GetDependencies() { return nullptr; }

// The list is static, so the returned pointer stays valid after the call returns.
extern "C" const uint16_t* TORNELLO_EXPORT_CC GetDebugTree(RunData*) {
    static const uint16_t kEmptyDebugTree[] = {0xFFFF};
    return kEmptyDebugTree;
}
