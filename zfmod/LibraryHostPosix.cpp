// The POSIX form: zfmod.ini found through the loader's record of the library, texts from malloc.
#include "zfmod/LibraryHost.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace tovan::zfmod {

namespace {

std::string DeployFilePath() {
    if (const char *named = std::getenv("ZFMOD_DEPLOY"); named && *named) {
        return named;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&LoadLibrarySettings), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const size_t slash = path.rfind('/');
        return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "zfmod.ini";
    }
    return "zfmod.ini";
}

}  // namespace

DeploySettings LoadLibrarySettings() { return LoadDeploySettings(DeployFilePath()); }

void *AllocateText(std::size_t bytes) { return std::malloc(bytes); }

void FreeText(void *block) { std::free(block); }

}  // namespace tovan::zfmod
