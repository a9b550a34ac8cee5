#include "playback/Workers.h"

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/ModuleThread.h"

namespace tornello {
namespace {

struct Worker {
    RunStateRef state;  // let go by the worker itself as it ends
    std::function<void()> cancel;  // for a worker that holds no state
    std::unique_ptr<ModuleThread> thread;
    bool finished = false;
};

struct WorkerList {
    std::mutex mutex;
    std::condition_variable finished;
    std::list<Worker> workers;
    // Set while CancelAndJoinWorkers runs: a worker ending then (a play
    // worker that would start its fill) starts no other, which the cancel
    // would never reach and the wait would wait for forever.
    bool closing = false;
};

// Never destroyed: the last of the module's threads may unload the module,
// and a destructor run by that unload must not wait for any thread (it
// would wait for itself).
WorkerList& Workers() {
    static auto* list = new WorkerList();
    return *list;
}

// Takes the finished workers out of the list (under its lock), so that
// they are joined and their states let go outside it.
std::list<Worker> TakeFinished(WorkerList& list) {
    std::list<Worker> done;
    for (auto it = list.workers.begin(); it != list.workers.end();) {
        auto next = std::next(it);
        if (it->finished) done.splice(done.end(), list.workers, it);
        it = next;
    }
    return done;
}

// Lists the one worker in `fresh` and starts `run` for it on a module
// thread; `run` marks the entry finished as it ends. False, with the entry
// left in `fresh` or taken out again, when no thread could be started or
// the application run is ending.
bool StartListed(std::list<Worker>& fresh, std::function<void()> run) {
    WorkerList& list = Workers();
    const auto entry = fresh.begin();
    std::list<Worker> done;
    {
        std::lock_guard lock(list.mutex);
        if (list.closing) return false;
        done = TakeFinished(list);
        list.workers.splice(list.workers.end(), fresh);
    }
    done.clear();  // joins threads that have returned; may free their states
    std::unique_ptr<ModuleThread> thread;
    try {
        thread = ModuleThread::Start(std::move(run));
    } catch (...) {
        thread = nullptr;
    }
    std::lock_guard lock(list.mutex);
    if (!thread) {
        list.workers.erase(entry);
        return false;
    }
    entry->thread = std::move(thread);
    return true;
}

}  // namespace

bool StartWorker(const RunStateRef& state, std::function<void(RunState&)> body) {
    WorkerList& list = Workers();
    RunState& target = *state;
    // Everything that allocates is made before the worker is listed, so a
    // failed allocation leaves nothing behind for EndApp to wait for.
    std::list<Worker> fresh;
    std::function<void()> run;
    try {
        fresh.push_back(Worker{state, {}, nullptr, false});
        run = [&list, entry = fresh.begin(), &target, body = std::move(body)] {
            try {
                body(target);
            } catch (...) {
                // Nothing leaves a worker as an exception; what the body
                // claimed it releases on the way out.
            }
            // The worker lets go of its state as it ends, so that a state
            // whose object is gone goes with it. Taken out under the
            // list's lock, so that a cancel never reaches a state already
            // let go, and let go outside it.
            RunStateRef mine;
            {
                std::lock_guard lock(list.mutex);
                --target.activeWorkers;
                mine = std::move(entry->state);
                entry->finished = true;
                list.finished.notify_all();
            }
        };
    } catch (...) {
        return false;
    }
    ++target.activeWorkers;
    if (StartListed(fresh, std::move(run))) return true;
    --target.activeWorkers;
    return false;
}

bool StartModuleWorker(std::function<void()> body, std::function<void()> cancel) {
    WorkerList& list = Workers();
    std::list<Worker> fresh;
    std::function<void()> run;
    try {
        fresh.push_back(Worker{{}, std::move(cancel), nullptr, false});
        run = [&list, entry = fresh.begin(), body = std::move(body)]() mutable {
            try {
                body();
            } catch (...) {
            }
            // What the body held goes with it, outside the list's lock.
            body = nullptr;
            std::function<void()> cancel;
            {
                std::lock_guard lock(list.mutex);
                cancel = std::move(entry->cancel);
                entry->finished = true;
                list.finished.notify_all();
            }
        };
    } catch (...) {
        return false;
    }
    return StartListed(fresh, std::move(run));
}

void CancelAndJoinWorkers() {
    WorkerList& list = Workers();
    std::list<Worker> all;
    {
        std::unique_lock lock(list.mutex);
        list.closing = true;
        for (Worker& worker : list.workers) {
            if (worker.finished) continue;
            if (worker.state) worker.state->End();
            if (worker.cancel) worker.cancel();
        }
        list.finished.wait(lock, [&list] {
            for (const Worker& worker : list.workers) {
                if (!worker.finished) return false;
            }
            return true;
        });
        all.splice(all.end(), list.workers);
        list.closing = false;
    }
    all.clear();
}

}  // namespace tornello
