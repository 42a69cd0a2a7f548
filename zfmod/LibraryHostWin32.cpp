// The Windows form: zfmod.ini beside the DLL's own module file, texts from the process heap.
#include "zfmod/LibraryHost.h"

#include "request/TextCodecWin32.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

namespace tovan::zfmod {

namespace {

// The process environment block, not the C run time's copy: hosts set ZFMOD_DEPLOY with
// SetEnvironmentVariable.
std::wstring NamedDeployFile() {
    const DWORD length = GetEnvironmentVariableW(L"ZFMOD_DEPLOY", nullptr, 0);
    if (length <= 1) {
        return {};
    }
    std::wstring value(length, L'\0');
    value.resize(GetEnvironmentVariableW(L"ZFMOD_DEPLOY", value.data(), length));
    return value;
}

std::wstring ModuleFolder() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LoadLibrarySettings), &self)) {
        return {};
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD written = GetModuleFileNameW(self, path.data(), static_cast<DWORD>(path.size()));
        if (written == 0) {
            return {};
        }
        if (written < path.size()) {
            path.resize(written);
            break;
        }
        path.resize(path.size() * 2);  // a long path: the name was cut short
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

DeploySettings LoadLibrarySettings() {
    std::wstring path = NamedDeployFile();
    if (path.empty()) {
        path = ModuleFolder() + L"zfmod.ini";
    }
    const std::string name = WideToUtf8(path);
    // Read through the wide name, so a folder outside the ANSI code page still works.
    const std::unique_ptr<FILE, decltype(&std::fclose)> file(_wfopen(path.c_str(), L"rb"), &std::fclose);
    if (!file) {
        throw DeployError(name + ": cannot be read");
    }
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) text.append(buffer, got);
    if (std::ferror(file.get())) {
        throw DeployError(name + ": cannot be read");
    }
    return ParseDeploySettings(text, name);
}

void *AllocateText(std::size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); }

void FreeText(void *block) { HeapFree(GetProcessHeap(), 0, block); }

}  // namespace tovan::zfmod
