// tornello-tour: loads the module into the simulated host and shows it
// alive: what it tells the host about itself, an object created at edit
// time, and one application run with a run object created, ticked and
// destroyed.
#include <cstdio>
#include <string>

#include "playback/RunState.h"
#include "simhost/Session.h"
#include "simhost/native/NativeRecords.h"
#include "simhost/native/linked/LinkedExports.h"

namespace {

// Each UTF-16 unit outside ASCII becomes '?', so a character written as a surrogate pair prints as
// two.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

}  // namespace

int main() {
    simhost::SimHost host;
    simhost::native::NativeRecords records;
    simhost::Session session(host, records, simhost::native::LinkedExports());
    const simhost::ModuleExports& module = session.Module();

    // The comment buffer is larger than the other four; each has to hold what GetObjInfos writes
    // into it.
    char16_t name[256], author[256], copyright[256], comment[1025], http[256];
    module.GetObjInfos(session.Table(), nullptr, name, author, copyright, comment, http);
    std::printf("Object      %s\n", Narrow(name).c_str());
    std::printf("Author      %s\n", Narrow(author).c_str());
    std::printf("Notice      %s\n", Narrow(copyright).c_str());
    std::printf("Comment     %s\n", Narrow(comment).c_str());
    std::printf("Web         %s\n", Narrow(http).c_str());
    std::printf("Lowest host build accepted: %d\n", module.GetInfos(7));

    const tornello::RunInfo& info = session.Info();
    // %.4s stops after four characters, so the identifier prints without needing a terminating
    // null.
    std::printf("Identifier  %.4s, %d actions, %d expression, %d conditions, edit data %d bytes\n",
                info.identifier, info.actionCount, info.expressionCount, info.conditionCount,
                info.editDataSize);
    std::printf("Run data    %d bytes per object\n",
                module.GetRunObjectDataSize(nullptr, nullptr));

    // Zeroed before CreateEditData fills it.
    tornello::EditData editData{};
    const int32_t created = session.CreateEditData(editData);
    std::printf("CreateObject -> %d; property \"Global (Frame)\" = %d\n", created,
                module.GetPropCheck(session.Table(), &editData, tornello::kPropertyGlobalFrame));

    // The run keeps the host's order: StartApp before any run object, a tick through
    // HandleRunObject, EndFrame, then EndApp after the last object is destroyed.
    session.StartApp();
    simhost::Session::RunObject* object = session.CreateRunObject(u"music", editData.isGlobal);
    session.HandleRunObject(object);
    std::printf("Run object \"music\": getGeneratingStatus = %d\n", session.Expression(object, 0));
    session.EndFrame();
    std::printf("Frame ended; the global object's state waits in the store\n");
    // Created as global under the same name as the ended frame's object, so, as the printout
    // states, it takes over the state that frame stored.
    simhost::Session::RunObject* next = session.CreateRunObject(u"music", true);
    std::printf("Next frame: \"music\" took over the stored state (getGeneratingStatus = %d)\n",
                session.Expression(next, 0));
    session.DestroyRunObject(next, 0);
    session.EndApp();
    std::printf("Application ended; %d host contract errors\n", host.ContractErrors());
    // The exit status is 1 when the module broke the host contract at any point of the run.
    return host.ContractErrors() == 0 ? 0 : 1;
}
