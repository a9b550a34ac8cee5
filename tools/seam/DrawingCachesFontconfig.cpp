// Where cairo finds its fonts through fontconfig (Linux): both keep caches.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "tools/seam/SeamPicture.h"

namespace play {

void ReleaseDrawingCaches() {
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace play
