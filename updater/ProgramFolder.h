#pragma once
#include <optional>
#include <string>

namespace tovan::updater {

// The folder of the running executable, unless TOVAN_HOME names another.
std::string ProgramFolder();

// The path of `name` in the folder, matched case-insensitively (TKSJ.KVX = tksj.kvx);
// nothing when no such file is there.
std::optional<std::string> FindInProgramFolder(const std::string &folder, const std::string &name);

// folder + "/" + relative; an empty relative name gives the folder itself with a separator,
// which is never a file that can be written or started.
std::string InProgramFolder(const std::string &folder, const std::string &relative);

}  // namespace tovan::updater
