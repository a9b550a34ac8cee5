/*
 * Drives the module's exported entry points against one SimHost and one layout of host records.
 * Before each call that reads host records, Sync copies the host's state into them. Run objects
 * are owned in a list in creation order, their run data in zero-filled 8-byte words sized from the
 * module's answer. The action and expression tables are fetched on first use and cached; RunAction
 * and Expression queue their parameters with the host before calling a handler.
 */
#include "simhost/Session.h"

#include <algorithm>
#include <stdexcept>

namespace simhost {

Session::Session(SimHost& host, HostRecords& records, const ModuleExports& exports)
    : host_(host), records_(records), exports_(exports) {}

Session::~Session() {
    // Nothing may outlive the host: objects still alive go as at the end of
    // a frame without successor.
    while (!objects_.empty()) DestroyRunObject(objects_.front().get(), 0);
    if (appRunning_) EndApp();
}

void Session::Sync() { records_.Sync(host_); }

tornello::HostFunctionTable* Session::Table() {
    Sync();
    return records_.FunctionTable();
}

tornello::HostApplication* Session::Application() {
    Sync();
    return records_.Application();
}

int32_t Session::CreateEditData(tornello::EditData& editData) {
    return exports_.CreateObject(Table(), nullptr, &editData);
}

void Session::StartApp() {
    exports_.StartApp(Table(), Application());
    appRunning_ = true;
}

void Session::EndApp() {
    exports_.EndApp(Table(), Application());
    appRunning_ = false;
}

Session::RunObject* Session::CreateRunObject(const std::u16string& name, bool isGlobal) {
    auto object = std::make_unique<RunObject>();
    object->name = name;
    object->editData.isGlobal = isGlobal ? 1 : 0;
    // The size is asked for with the edit data alone, before any run data exists.
    const int32_t size = exports_.GetRunObjectDataSize(nullptr, &object->editData);
    // Run data smaller than RunData would let the host's own header writes run past the storage,
    // so creation stops here.
    if (size < static_cast<int32_t>(sizeof(tornello::RunData))) {
        throw std::runtime_error("the module asks for less run data than it uses");
    }
    // Bytes are rounded up to whole 8-byte words: 20 bytes give 3 words, 24 bytes, all zero.
    object->storage.assign((static_cast<size_t>(size) + 7) / 8, 0);
    Sync();
    // The header is written before CreateRunObject, which receives the run data with it already
    // filled.
    records_.InitObjectHeader(object->storage.data(), name);
    object->created = exports_.CreateRunObject(object->Data(), &object->editData, nullptr);
    // The object is kept whatever CreateRunObject answered; the answer is in `created`.
    objects_.push_back(std::move(object));
    return objects_.back().get();
}

void Session::HandleRunObject(RunObject* object) {
    Sync();
    exports_.HandleRunObject(object->Data());
}

void Session::HandleAll() {
    for (auto& object : objects_) HandleRunObject(object.get());
}

void Session::DestroyRunObject(RunObject* object, int32_t destroyKind) {
    Sync();
    exports_.DestroyRunObject(object->Data(), destroyKind);
    // The object is removed only after the module's call, so its run data lives through that call;
    // the pointer is invalid afterwards.
    objects_.remove_if([object](const auto& owned) { return owned.get() == object; });
}

void Session::EndFrame() {
    while (!objects_.empty()) DestroyRunObject(objects_.front().get(), 1);
}

std::vector<Session::RunObject*> Session::Objects() {
    std::vector<RunObject*> all;
    for (auto& object : objects_) all.push_back(object.get());
    return all;
}

const tornello::RunInfo& Session::Info() {
    if (!haveInfo_) {
        // Fetched once per session; later calls return the cached tables.
        exports_.GetRunObjectInfos(Table(), &info_);
        haveInfo_ = true;
    }
    return info_;
}

void Session::QueueParameters(std::initializer_list<Parameter> parameters) {
    for (const Parameter& parameter : parameters) {
        if (parameter.isSample) {
            host_.QueueSampleParameter(parameter.value);
        } else {
            host_.QueueNumberParameter(parameter.value);
        }
    }
}

int32_t Session::RunAction(RunObject* object, int code,
                           std::initializer_list<Parameter> parameters) {
    const tornello::RunInfo& info = Info();
    // The code is checked against the module's own counts before any parameter is queued, so a bad
    // code leaves the host's queue untouched.
    if (code < 0 || code >= info.actionCount) throw std::out_of_range("no such action");
    // Parameters are queued in the order given, samples and numbers each through their own host
    // queue.
    QueueParameters(parameters);
    Sync();
    return info.actions[code](object->Data(), 0, 0);
}

int32_t Session::Expression(RunObject* object, int code,
                            std::initializer_list<Parameter> parameters) {
    const tornello::RunInfo& info = Info();
    if (code < 0 || code >= info.expressionCount) throw std::out_of_range("no such expression");
    QueueParameters(parameters);
    Sync();
    return info.expressions[code](object->Data(), 0);
}

tornello::PlaybackStatus Session::Status(RunObject* object) {
    tornello::PlaybackStatus status;
    exports_.GetPlaybackStatus(object->Data(), &status);
    return status;
}

}  // namespace simhost
