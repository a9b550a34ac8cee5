#include <thread>
#include <utility>

#include "platform/ModuleThread.h"

namespace tornello {

// Natively the module is linked into its host and is never unloaded, so a
// thread needs no reference to it.
struct ModuleThread::Impl {
    std::thread thread;
};

ModuleThread::ModuleThread(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<ModuleThread> ModuleThread::Start(std::function<void()> body) {
    auto impl = std::make_unique<Impl>();
    try {
        impl->thread = std::thread([body = std::move(body)] {
            try {
                body();
            } catch (...) {
            }
        });
        return std::make_unique<ModuleThread>(std::move(impl));
    } catch (...) {
        return nullptr;
    }
}

void ModuleThread::Join() {
    if (impl_ && impl_->thread.joinable()) impl_->thread.join();
}

ModuleThread::~ModuleThread() { Join(); }

}  // namespace tornello
