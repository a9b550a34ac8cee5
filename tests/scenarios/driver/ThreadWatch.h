// Whether a thread has ended, asked from another thread. A scenario takes
// the watch on a module thread that the simulated host calls into (a
// worker asking for a decoder), and later waits until that thread is gone:
// the one sign that a worker has finished which does not depend on what the
// worker did last. Defined by each driver.
#pragma once

#include <functional>

namespace scenarios {

// Called on the thread to watch; the result may be called from any thread
// and says whether the watched thread has ended.
std::function<bool()> WatchThisThread();

}  // namespace scenarios
