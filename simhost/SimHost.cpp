#include "simhost/SimHost.h"

#include <cstdio>

namespace simhost {
namespace {
std::atomic<SimHost*> current{nullptr};
}

SimHost::SimHost() { current = this; }

SimHost::~SimHost() {
    SimHost* self = this;
    current.compare_exchange_strong(self, nullptr);
}

SimHost* SimHost::Current() { return current.load(); }

uint32_t SimHost::AnswerVersion() {
    ++versionCalls_;
    return version;
}

void* SimHost::UserData(void* application, void* module) const {
    auto found = userData_.find({application, module});
    return found == userData_.end() ? nullptr : found->second;
}

void SimHost::SetUserData(void* application, void* module, void* data) {
    if (data == nullptr) {
        userData_.erase({application, module});
    } else {
        userData_[{application, module}] = data;
    }
}

void SimHost::QueueSampleParameter(int32_t handle) {
    // Fields around the handle hold noise, so that a reader of the wrong
    // field notices.
    sampleRecords_.push_back({{0xBEEF, 0x1234, static_cast<uint16_t>(handle), 0xCAFE}});
    parameters_.push_back(reinterpret_cast<intptr_t>(&sampleRecords_.back()));
}

void SimHost::QueueNumberParameter(int32_t value) { parameters_.push_back(value); }

intptr_t SimHost::NextParameter() {
    ++parameterRequests_;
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

}  // namespace simhost
