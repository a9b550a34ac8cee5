/*
 * Builds a PlayHost around the module linked into the tool: native record layouts, then a session
 * over the host, those records and the linked exports.
 */
#include "simhost/native/NativeRecords.h"
#include "simhost/native/linked/LinkedExports.h"
#include "tools/host/PlayHost.h"

namespace play {

std::unique_ptr<PlayHost> MakePlayHost() {
    auto play = std::make_unique<PlayHost>();
    play->records = std::make_unique<simhost::native::NativeRecords>();
    play->session = std::make_unique<simhost::Session>(play->host, *play->records,
                                                       simhost::native::LinkedExports());
    return play;
}

}  // namespace play
