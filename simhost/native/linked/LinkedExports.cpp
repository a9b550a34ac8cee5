/*
 * Builds, on the first call only, a ModuleExports holding the address of every function in the
 * export list as linked into this program.
 */
#include "simhost/native/linked/LinkedExports.h"

namespace simhost::native {

const ModuleExports& LinkedExports() {
    static const ModuleExports exports = [] {
        ModuleExports table;
#define TORNELLO_LINK_EXPORT(result, name, params) table.name = &::name;
        TORNELLO_EXPORT_LIST(TORNELLO_LINK_EXPORT)
#undef TORNELLO_LINK_EXPORT
        return table;
    }();
    return exports;
}

}  // namespace simhost::native
