// The seam picture in a build without cairo (tornello-play.exe until cairo
// is cross-built): --picture fails with the reason, nothing else changes.
#include "tools/SeamPicture.h"
#include "tools/ToolError.h"

namespace play {

void WriteSeamPicture(const std::string& path, const SeamPictureRequest&) {
    throw ToolError("cannot write " + path + ": this build of tornello-play draws no pictures (it "
                    "was built without cairo)");
}

void ReleaseDrawingCaches() {}

}  // namespace play
