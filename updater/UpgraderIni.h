#pragma once
// Upgrader.ini: five labelled lines read by position. The labels are never checked, so an
// installation may name them as it likes; only the order matters.
#include <optional>
#include <string>

namespace tovan::updater {

struct UpgraderIni {
    std::string downloadUrl;     // line 1
    std::string programToStart;  // line 2, relative to the program folder
    std::string packageName;     // line 3, relative to the program folder
    std::string version;         // line 4, the installed version
    std::string versionUrl;      // line 5
};

// The value of one labelled line: everything after the first "=" (a line without "=" has no
// value). A trailing CR of a Windows line end is not part of it.
std::string LabelledValue(std::string line);

// Parses the UTF-8 text of the file; missing lines leave their values empty.
UpgraderIni ParseUpgraderIni(const std::string &text);

// Reads Upgrader.ini (GBK, name matched case-insensitively) from the program folder;
// nothing when the file is not there or cannot be read.
std::optional<UpgraderIni> LoadUpgraderIni(const std::string &programFolder);

// The text with line 4's value set to `version`: its label, its line end and every other line
// stay as they are; a short text gets empty lines up to it.
std::string WithInstalledVersion(const std::string &text, const std::string &version);

// Records in Upgrader.ini the version that a root-side installer has installed (nobody else
// rewrites the file on a packaged till); the file is replaced whole. False when it can't be.
bool StoreInstalledVersion(const std::string &programFolder, const std::string &version);

}  // namespace tovan::updater
