// Resources of the native build: the string table compiled in from the same
// texts that the .rc file uses.
#include <cstring>
#include <string_view>

#include "platform/Resources.h"
#include "resources/ResourceText.h"

namespace tornello {
namespace {

struct StringEntry {
    uint32_t id;
    std::u16string_view text;
};

#define TORNELLO_STRING_ENTRY(id, text) StringEntry{id, u"" text},
constexpr StringEntry kStrings[] = {TORNELLO_STRING_TABLE(TORNELLO_STRING_ENTRY)};
#undef TORNELLO_STRING_ENTRY

// Any stable non-null value serves as the handle of the one module.
const char kModuleToken = 0;

}  // namespace

ModuleHandle ThisModule() { return const_cast<char*>(&kModuleToken); }

int LoadResourceString(uint32_t id, char16_t* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return 0;
    for (const StringEntry& entry : kStrings) {
        if (entry.id != id) continue;
        const size_t count = std::min(entry.text.size(), static_cast<size_t>(capacity - 1));
        std::memcpy(buffer, entry.text.data(), count * sizeof(char16_t));
        buffer[count] = u'\0';
        return static_cast<int>(count);
    }
    buffer[0] = u'\0';
    return 0;
}

}  // namespace tornello
