// One run's world for the benchmarks that play music: a host with the usual
// registry (the module linked in), a running application and one run object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/PlaybackStatus.h"
#include "simhost/Session.h"
#include "simhost/native/linked/LinkedHost.h"

namespace bench {

struct World : simhost::native::LinkedHost {
    simhost::Session::RunObject* object = nullptr;

    World() {
        session.StartApp();
        object = session.CreateRunObject(u"music", false);
    }
    ~World() {
        if (object != nullptr) session.DestroyRunObject(object, 0);
        session.EndApp();  // waits for workers
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    int32_t Add(const std::u16string& name, const std::vector<uint8_t>& image) {
        return host.bank.Add(name, image.data(), static_cast<uint32_t>(image.size()));
    }
    // What the module says of the object's playback.
    tornello::PlaybackStatus Status() { return session.Status(object); }
};

}  // namespace bench
