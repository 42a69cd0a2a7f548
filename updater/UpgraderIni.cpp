/*
 * Turns Upgrader.ini into five strings by line position. The file is read as raw bytes and
 * converted from GBK to UTF-8 as a whole before it is split, so the parsing steps see UTF-8 only.
 */
#include "updater/UpgraderIni.h"

#include <fstream>
#include <sstream>

#include "platform/ProgramFolder.h"
#include "request/TextCodec.h"

namespace tovan::updater {

// Cuts at the first "=" only, so "a=b=c" gives "b=c" and an address keeps the "=" signs of its own
// query.
std::string LabelledValue(std::string line) {
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    const auto eq = line.find('=');
    return eq == std::string::npos ? std::string() : line.substr(eq + 1);
}

UpgraderIni ParseUpgraderIni(const std::string &text) {
    UpgraderIni ini;
    // This order is the file format: swapping two entries would swap their values. A blank line
    // still uses up its position.
    std::string *byPosition[] = {&ini.downloadUrl, &ini.programToStart, &ini.packageName, &ini.version,
                                 &ini.versionUrl};
    std::istringstream lines(text);
    std::string line;
    for (std::string *value : byPosition) {
        if (!std::getline(lines, line))
            break;
        *value = LabelledValue(line);
    }
    return ini;
}

std::optional<UpgraderIni> LoadUpgraderIni(const std::string &programFolder) {
    const auto path = ProgramFolder(QString::fromStdString(programFolder)).Find(QStringLiteral("Upgrader.ini"));
    if (!path)
        return std::nullopt;
    // Binary mode leaves the GBK bytes and the CRs as they are; LabelledValue takes the CR off
    // later.
    std::ifstream in(path->toStdString(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file still gives a result, with all five values empty, unlike a missing one.
    return ParseUpgraderIni(GbkToUtf8(bytes.str()));
}

}  // namespace tovan::updater
