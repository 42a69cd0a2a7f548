#include "updater/UpgraderIni.h"

#include <QSaveFile>

#include <fstream>
#include <sstream>
#include <vector>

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

namespace {

std::optional<std::string> ReadBytes(const QString &path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

std::optional<UpgraderIni> LoadUpgraderIni(const std::string &programFolder) {
    const auto path = ProgramFolder(QString::fromStdString(programFolder)).Find(QStringLiteral("Upgrader.ini"));
    if (!path)
        return std::nullopt;
    const auto bytes = ReadBytes(*path);
    if (!bytes)
        return std::nullopt;
    return ParseUpgraderIni(GbkToUtf8(*bytes));
}

std::string WithInstalledVersion(const std::string &text, const std::string &version) {
    constexpr std::size_t kVersionLine = 3;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const bool endsWithNewline = !text.empty() && text.back() == '\n';
    while (lines.size() <= kVersionLine)
        lines.emplace_back();
    std::string &line = lines[kVersionLine];
    const bool crlf = !line.empty() && line.back() == '\r';
    const auto eq = line.find('=');
    line = (eq == std::string::npos ? std::string("Version") : line.substr(0, eq)) + "=" + version + (crlf ? "\r" : "");
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || endsWithNewline)
            out += '\n';
    }
    return out;
}

bool StoreInstalledVersion(const std::string &programFolder, const std::string &version) {
    const auto path = ProgramFolder(QString::fromStdString(programFolder)).Find(QStringLiteral("Upgrader.ini"));
    if (!path)
        return false;
    const auto bytes = ReadBytes(*path);
    if (!bytes)
        return false;
    const std::string text = Utf8ToGbk(WithInstalledVersion(GbkToUtf8(*bytes), version));
    QSaveFile file(*path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), static_cast<qint64>(text.size())) == qint64(text.size()) &&
           file.commit();
}

}  // namespace tovan::updater
