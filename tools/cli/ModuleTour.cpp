// tornello-tour: loads the module into the simulated host and shows it
// alive: what it tells the host about itself, an object created at edit
// time, and one application run with a run object created, ticked and
// destroyed, and its state carried into the next frame. What it says about
// the run is checked; a claim that does not hold fails the tour.
#include <cstddef>
#include <cstdio>
#include <string>

#include "extension/ActionCodes.h"
#include "playback/RunState.h"
#include "simhost/Session.h"
#include "simhost/native/NativeRecords.h"
#include "simhost/native/linked/LinkedExports.h"

namespace {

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

    char16_t name[256], author[256], copyright[256], comment[1025], http[256];
    module.GetObjInfos(session.Table(), nullptr, name, author, copyright, comment, http);
    std::printf("Object      %s, by %s (%s)\n", Narrow(name).c_str(), Narrow(author).c_str(),
                Narrow(copyright).c_str());
    std::printf("Comment     %s; web %s\n", Narrow(comment).c_str(), Narrow(http).c_str());
    std::printf("Host        build %d or later\n", module.GetInfos(7));

    const tornello::RunInfo& info = session.Info();
    std::printf("Identifier  %.4s, %d actions, %d expression, %d conditions, edit data %d bytes\n",
                info.identifier, info.actionCount, info.expressionCount, info.conditionCount,
                info.editDataSize);
    // The DLL's run data has the same fields: 4-byte ones, then the state
    // pointer, last and right after `reserved`, which with 4-byte pointers
    // nothing pads (the 32-bit build checks this size when it compiles, and
    // its scenario suite checks what the DLL reports).
    using tornello::RunData;
    constexpr size_t kBeforeState = offsetof(RunData, reserved) + sizeof(RunData::reserved);
    static_assert(offsetof(RunData, state) - kBeforeState < alignof(void*));
    static_assert(sizeof(RunData) == offsetof(RunData, state) + sizeof(void*));
    constexpr size_t kDllRunDataSize = kBeforeState + 4;
    std::printf("Run data    %d bytes per object in this native %zu-bit build; %zu in the 32-bit DLL\n",
                module.GetRunObjectDataSize(nullptr, nullptr), sizeof(void*) * 8, kDllRunDataSize);

    tornello::EditData editData{};
    const int32_t created = session.CreateEditData(editData);
    std::printf("CreateObject -> %d; property \"Global (Frame)\" = %d\n", created,
                module.GetPropCheck(session.Table(), &editData, tornello::kPropertyGlobalFrame));

    session.StartApp();
    simhost::Session::RunObject* object = session.CreateRunObject(u"music", editData.isGlobal);
    session.HandleRunObject(object);
    std::printf("Run object \"music\": getGeneratingStatus = %d\n",
                session.Expression(object, tornello::kGetGeneratingStatus));
    // A reference of our own keeps the state alive across the frame change,
    // so that no fresh state can be allocated at its address: the next
    // object holds this very state only if the store handed it over.
    const tornello::RunStateRef held = tornello::RunStateRef::Share(object->State());
    session.EndFrame();
    simhost::Session::RunObject* next = session.CreateRunObject(u"music", true);
    const bool tookOver = next->State() == held.get();
    if (tookOver) {
        std::printf("Frame ended; next frame's \"music\" took over the stored state "
                    "(getGeneratingStatus = %d)\n",
                    session.Expression(next, tornello::kGetGeneratingStatus));
    } else {
        std::printf("Frame ended; next frame's \"music\" did NOT get the stored state back\n");
    }
    session.DestroyRunObject(next, 0);
    session.EndApp();
    std::printf("Application ended; %d host contract errors\n", host.ContractErrors());
    return tookOver && host.ContractErrors() == 0 ? 0 : 1;
}
