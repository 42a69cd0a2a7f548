#pragma once
// What the exports need from the platform that loaded the library: its deployment settings
// and the heap of the result texts. LibraryHostPosix.cpp and LibraryHostWin32.cpp are the
// two forms; CMake picks one.
#include <cstddef>

#include "request/DeploySettings.h"

namespace tovan::zfmod {

// The file named by ZFMOD_DEPLOY, else zfmod.ini in the folder of the library itself.
// Throws DeployError when the file cannot be read or is not valid.
DeploySettings LoadLibrarySettings();

// Blocks of result texts. On Windows they come from the process heap, so a host may free a
// result with HeapFree(GetProcessHeap(), 0, text - 8) as well as with zfmod_release.
void *AllocateText(std::size_t bytes);
void FreeText(void *block);

}  // namespace tovan::zfmod
