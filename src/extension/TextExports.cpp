// Edit-time entry points that give the editor its texts: the display
// string of an action or expression, and the titles of their parameters.
#include "host/ExportList.h"
#include "extension/HostSupport.h"
#include "extension/InfoRecords.h"
#include "extension/ParameterTitles.h"
#include "platform/Resources.h"
#include "resources/ResourceText.h"

using namespace tornello;

namespace {

// The record's display string, once the host has passed the support test;
// the length is a signed 16-bit count, so a negative one writes nothing.
void LoadDisplayString(HostFunctionTable* host, const InfoTable& table, int16_t code,
                       char16_t* buffer, int16_t length) {
    if (!IsHostSupported(host)) return;
    const uint8_t* record = FindInfoRecord(table, code);
    if (record == nullptr) return;
    LoadResourceString(InfoDisplayStringId(record), buffer, length);
}

}  // namespace

extern "C" void TORNELLO_EXPORT_CC GetActionString(HostFunctionTable* table, int16_t code,
                                                   char16_t* buffer, int16_t length) {
    LoadDisplayString(table, ActionInfoTable, code, buffer, length);
}

extern "C" void TORNELLO_EXPORT_CC GetConditionString(HostFunctionTable* table, int16_t code,
                                                      char16_t* buffer, int16_t length) {
    LoadDisplayString(table, ConditionInfoTable, code, buffer, length);
}

extern "C" void TORNELLO_EXPORT_CC GetExpressionString(HostFunctionTable* table, int16_t code,
                                                       char16_t* buffer, int16_t length) {
    LoadDisplayString(table, ExpressionInfoTable, code, buffer, length);
}

extern "C" void TORNELLO_EXPORT_CC GetActionTitle(HostFunctionTable*, int16_t code, int16_t param,
                                                  char16_t* buffer, int16_t length) {
    LoadParameterTitle(ActionInfoTable, code, param, IDM_ACTIONS, buffer,
                       static_cast<uint16_t>(length));
}

// No condition, no title.
extern "C" void TORNELLO_EXPORT_CC GetConditionTitle(HostFunctionTable*, int16_t, int16_t,
                                                     char16_t*, int16_t) {}

extern "C" void TORNELLO_EXPORT_CC GetExpressionTitle(HostFunctionTable*, int16_t code,
                                                      char16_t* buffer, int16_t length) {
    LoadParameterTitle(ExpressionInfoTable, code, 0, IDM_EXPRESSIONS, buffer,
                       static_cast<uint16_t>(length));
}

// The title string of one expression parameter; an empty string when the
// expression has no such parameter or the parameter has no title string.
extern "C" void TORNELLO_EXPORT_CC GetExpressionParam(HostFunctionTable*, int16_t code,
                                                      int16_t param, char16_t* buffer,
                                                      int16_t length) {
    const uint8_t* record = FindInfoRecord(ExpressionInfoTable, code);
    if (record == nullptr) return;
    if (param >= 0 && param < InfoParameterCount(record)) {
        const uint16_t titleId = InfoParameterTitleId(record, param);
        if (titleId != 0) {
            LoadResourceString(titleId, buffer, length);
            return;
        }
    }
    if (buffer != nullptr && length > 0) buffer[0] = u'\0';
}
