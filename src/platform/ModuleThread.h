// Threads that the module starts: the play and Ogg workers and the fill
// thread. Each one is started with the platform's own thread creation (a
// detached posix thread is now and then never run under some Windows
// emulations; the system's own threads are) and holds a reference to the
// module for as long as it runs, so that the host may unload the module
// right after its last call without the thread's last instructions
// running on unmapped code. The win32 backend pins the DLL and ends each
// thread with FreeLibraryAndExitThread; the native one uses std::thread.
#pragma once

#include <functional>
#include <memory>

namespace tornello {

class ModuleThread {
public:
    // Runs `body` on a new thread. Null when no thread could be started;
    // `body` has not run then. An exception that leaves `body` ends the
    // body, not the process.
    static std::unique_ptr<ModuleThread> Start(std::function<void()> body);

    // Waits until the thread has ended. Safe to call twice.
    void Join();
    // Joins the thread if it has not been joined.
    ~ModuleThread();

    ModuleThread(const ModuleThread&) = delete;
    ModuleThread& operator=(const ModuleThread&) = delete;

    struct Impl;
    explicit ModuleThread(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace tornello
