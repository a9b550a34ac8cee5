/*
 * Finds the program's own folder and loads the host runtime library and the module from it. It
 * checks that the runtime library is the one built with this program before the module's imports
 * can bind to it. LoadModuleBeside works in a fixed order: load MMFS2.dll by full path, check its
 * mark, install the services, load the module, confirm the module bound to that library, then look
 * up each export. Failures throw std::runtime_error, and Fail appends the thread's last Windows
 * error code.
 */
#include "simhost/win32/LoadedModule.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace simhost::win32 {
namespace {

// Converts to UTF-8 in two passes. The first pass asks for the size, which counts the terminator:
// "ab" gives 3 and so a 2-character string. A size of 1 or less, from empty text or a failed
// conversion, yields an empty string.
std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string result(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + " (error " + std::to_string(GetLastError()) + ")");
}

FARPROC Find(HMODULE module, const char* name) {
    return GetProcAddress(module, name);
}

}  // namespace

std::wstring ProgramFolder() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) Fail("cannot find the program's own path");
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats.
        if (length < path.size()) break;
        path.resize(path.size() * 2);
    }
    std::wstring folder(path.data());
    // Keeps everything up to and including the last slash or backslash; with neither, npos + 1
    // wraps to 0 and the result is empty.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

ModuleExports LoadModuleBeside(const std::wstring& folder, const ServiceTable& services) {
    const std::wstring runtimePath = folder + L"MMFS2.dll";
    HMODULE runtime = LoadLibraryExW(runtimePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (runtime == nullptr) Fail("cannot load the host runtime stand-in " + Narrow(runtimePath));
    using MarkFunction = const char* (*)();
    const auto mark = reinterpret_cast<MarkFunction>(reinterpret_cast<void*>(Find(runtime, "SimHostStandInMark")));
    if (mark == nullptr || std::strcmp(mark(), kStandInMark) != 0) {
        throw std::runtime_error(Narrow(runtimePath) +
                                 " is not the stand-in for the host runtime that was built with "
                                 "this program (it does not carry the stand-in's mark); this "
                                 "program plays the module only inside its own stand-in");
    }
    using InstallFunction = void (*)(const ServiceTable*);
    const auto install = reinterpret_cast<InstallFunction>(
        reinterpret_cast<void*>(Find(runtime, "SimHostInstallServices")));
    if (install == nullptr) Fail("the stand-in " + Narrow(runtimePath) + " lacks SimHostInstallServices");
    // The services go in before the module loads, because the library's exports abort when called
    // with no services in place.
    install(&services);

    const std::wstring modulePath = folder + L"Tornello.mfx";
    HMODULE module = LoadLibraryExW(modulePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) Fail("cannot load " + Narrow(modulePath));
    // The module's imports must have bound to the stand-in loaded above,
    // not to another library of the same name.
    if (GetModuleHandleW(L"MMFS2.dll") != runtime) {
        throw std::runtime_error(Narrow(modulePath) + " bound to another MMFS2.dll than the stand-in " +
                                 Narrow(runtimePath));
    }
    ModuleExports table;
#define TORNELLO_FIND_EXPORT(result, name, params)                                        \
    table.name = reinterpret_cast<decltype(table.name)>(                                  \
        reinterpret_cast<void*>(Find(module, #name)));                                    \
    if (table.name == nullptr) Fail("Tornello.mfx lacks the export " #name);
    TORNELLO_EXPORT_LIST(TORNELLO_FIND_EXPORT)
#undef TORNELLO_FIND_EXPORT
    return table;
}

}  // namespace simhost::win32
