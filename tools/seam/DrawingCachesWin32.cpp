// Where cairo takes its fonts from Windows: only cairo keeps caches.
#include <cairo.h>

#include "tools/seam/SeamPicture.h"

namespace play {

void ReleaseDrawingCaches() { cairo_debug_reset_static_data(); }

}  // namespace play
