// --find-loop over several tracks or folders: one line a track on standard
// output (its best loop, that loop's verdict, the time the track took) and
// a line of totals; with --write-tags DIR, each track's best loop written
// into a copy in DIR. Progress goes to standard error. A track that cannot
// be read or decoded is told on its line and the rest go on.
#pragma once

#include "tools/cli/PlayOptions.h"

namespace play {

// The exit status, the first of these that applies to any track: 1 a track
// failed (or a copy asked for could not be written), 3 no loop found, 4 the
// best loop's join clicks; 0 otherwise. Throws ToolError, before any search,
// for a path that is not there or a copies folder that will not do.
int SearchTracksInBatch(const PlayOptions& options);

}  // namespace play
