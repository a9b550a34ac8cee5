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
    try {
        // The owner is made before the thread starts: once it runs, nothing
        // may fail and leave a running thread without one.
        auto impl = std::make_unique<Impl>();
        Impl& started = *impl;
        auto owner = std::make_unique<ModuleThread>(std::move(impl));
        started.thread = std::thread([body = std::move(body)] {
            try {
                body();
            } catch (...) {
            }
        });
        return owner;
    } catch (...) {
        return nullptr;
    }
}

void ModuleThread::Join() {
    if (!impl_ || !impl_->thread.joinable()) return;
    // A thread never waits for itself: from its own body it lets go.
    if (impl_->thread.get_id() == std::this_thread::get_id()) {
        impl_->thread.detach();
        return;
    }
    impl_->thread.join();
}

ModuleThread::~ModuleThread() { Join(); }

}  // namespace tornello
