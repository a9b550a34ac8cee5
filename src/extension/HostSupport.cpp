/*
 * Tests a host's version word against the build, major-word and bit-15 limits; for example,
 * 0x020000FA passes, since its build is 0xFA = 250, which is at least 249.
 */
#include "extension/HostSupport.h"

namespace tornello {

bool IsHostSupported(HostFunctionTable* table) {
    if (!HostHasGetVersion(table)) return false;
    if ((HostGetVersion(table) & 0xFFFu) < kLowestHostBuild) return false;
    if ((HostGetVersion(table) & 0xFFFF0000u) < 0x02000000u) return false;
    if ((HostGetVersion(table) & 0x8000u) != 0) return false;
    return true;
}

}  // namespace tornello
