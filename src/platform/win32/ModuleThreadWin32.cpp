#include <windows.h>

#include <utility>

#include "platform/ModuleThread.h"

namespace tornello {
namespace {

struct ThreadStart {
    std::function<void()> body;
    HMODULE module;
};

// The thread's first and last instructions are the module's; the reference
// taken before the thread was created keeps the module mapped until
// FreeLibraryAndExitThread, which drops it and ends the thread without
// returning into the module.
DWORD WINAPI RunModuleThread(void* parameter) {
    auto* start = static_cast<ThreadStart*>(parameter);
    const HMODULE module = start->module;
    try {
        start->body();
    } catch (...) {
    }
    delete start;
    FreeLibraryAndExitThread(module, 0);
}

}  // namespace

struct ModuleThread::Impl {
    HANDLE thread = nullptr;
};

ModuleThread::ModuleThread(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<ModuleThread> ModuleThread::Start(std::function<void()> body) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&RunModuleThread), &module)) {
        return nullptr;
    }
    std::unique_ptr<ModuleThread> owner;
    ThreadStart* start = nullptr;
    try {
        owner = std::make_unique<ModuleThread>(std::make_unique<Impl>());
        start = new ThreadStart{std::move(body), module};
    } catch (...) {
        FreeLibrary(module);
        return nullptr;
    }
    owner->impl_->thread = CreateThread(nullptr, 0, RunModuleThread, start, 0, nullptr);
    if (owner->impl_->thread == nullptr) {
        delete start;
        FreeLibrary(module);
        return nullptr;
    }
    return owner;
}

void ModuleThread::Join() {
    if (!impl_ || impl_->thread == nullptr) return;
    // A thread never waits for itself (as it would if the last of the
    // module's threads unloaded it and something then reaped that very
    // thread): from its own body it only lets go of its handle.
    if (GetThreadId(impl_->thread) != GetCurrentThreadId()) {
        WaitForSingleObject(impl_->thread, INFINITE);
    }
    CloseHandle(impl_->thread);
    impl_->thread = nullptr;
}

ModuleThread::~ModuleThread() { Join(); }

}  // namespace tornello
