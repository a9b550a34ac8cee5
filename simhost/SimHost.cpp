/*
 * Holds the state of one simulated host and answers the module's host calls from it: each entry
 * that answers the module first checks the calling thread, then counts or records the call.
 * Current reaches the host built last for as long as it lives. Queued action parameters leave in
 * queue order, and a sample parameter leaves as the address of a record the host keeps.
 */
#include "simhost/SimHost.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace simhost {
namespace {
std::atomic<SimHost*> current{nullptr};
}

SimHost::SimHost() { current = this; }

SimHost::~SimHost() {
    SimHost* self = this;
    // Clears the pointer only while it still names this host: with A built and then B, destroying
    // A leaves B current.
    current.compare_exchange_strong(self, nullptr);
}

SimHost* SimHost::Current() { return current.load(); }

uint32_t SimHost::AnswerVersion() {
    CheckHostThread("HostGetVersion");
    ++versionCalls_;
    return version;
}

void SimHost::RecordEdit(const EditCall& call) {
    CheckHostThread("HostEditFunction");
    editCalls_.push_back(call);
}

void* SimHost::UserData(void* application, void* module) {
    CheckHostThread("HostGetExtUserData");
    auto found = userData_.find({application, module});
    return found == userData_.end() ? nullptr : found->second;
}

void SimHost::SetUserData(void* application, void* module, void* data) {
    CheckHostThread("HostSetExtUserData");
    if (data == nullptr) {
        // Setting null removes the entry, so UserData answers null both for data never set and for
        // data cleared.
        userData_.erase({application, module});
    } else {
        userData_[{application, module}] = data;
    }
}

void SimHost::QueueSampleParameter(int32_t handle) {
    // Fields around the handle hold noise, so that a reader of the wrong
    // field notices.
    sampleRecords_.push_back({{0xBEEF, 0x1234, static_cast<uint16_t>(handle), 0xCAFE}});
    // The parameter is the record's address; adding to a deque leaves earlier elements in place,
    // so addresses handed out before stay valid. The handle is kept as 16 bits, so 70000 is stored
    // as 4464.
    parameters_.push_back(reinterpret_cast<intptr_t>(&sampleRecords_.back()));
}

void SimHost::QueueNumberParameter(int32_t value) { parameters_.push_back(value); }

intptr_t SimHost::NextParameter() {
    CheckHostThread("HostGetActionParameter");
    ++parameterRequests_;
    // An empty queue answers 0, and the request is still counted.
    if (parameters_.empty()) return 0;
    const intptr_t value = parameters_.front();
    parameters_.pop_front();
    return value;
}

void SimHost::CheckContext(int32_t value) {
    if (value != context) {
        ++contractErrors_;
        std::fprintf(stderr, "simhost: service called with context %d, expected %d\n", value,
                     context);
    }
}

void SimHost::CheckConstantOne(int32_t value) {
    if (value != 1) {
        ++contractErrors_;
        std::fprintf(stderr, "simhost: service called with %d where the host expects 1\n",
                     value);
    }
}

void SimHost::BindHostThread() { hostThread_ = std::this_thread::get_id(); }

void SimHost::CheckHostThread(const char* what) {
    const std::thread::id caller = std::this_thread::get_id();
    const std::thread::id own = hostThread_.load();
    if (caller == own) return;
    ++contractErrors_;
    // A thread id prints only through a stream, so each id is turned into text before the report.
    auto name = [](std::thread::id id) {
        std::ostringstream text;
        text << id;
        return text.str();
    };
    std::fprintf(stderr, "simhost: %s called from thread %s, not from the host's thread %s\n",
                 what, name(caller).c_str(), name(own).c_str());
}

}  // namespace simhost
