// deploy.ini and the program folder's settings files from any bytes: a clear refusal or
// defaults, never a crash. The input is deploy.ini, InfoLog.ini and setup.ini, split at NULs.
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "platform/ProgramFolder.h"
#include "request/DeploySettings.h"
#include "session/AppSettings.h"

namespace {

// Truncate matters because the same three files are rewritten for every input; leftovers of a
// longer one would otherwise remain.
void Write(const QString &path, const std::string &bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Static, so one folder serves all runs of the process instead of being created for each
    // input.
    static QTemporaryDir folder;
    const std::string input(reinterpret_cast<const char *>(data), size);
    const size_t first = input.find('\0');
    // Only the first two NULs split: "a\0b\0c\0d" gives "a", "b" and "c\0d".
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    const std::string deploy = input.substr(0, first);
    // Without a second NUL the count becomes very large, and substr cuts it to the end of the
    // input.
    const std::string infoLog = first == std::string::npos ? std::string() : input.substr(first + 1, second - first - 1);
    const std::string setup = second == std::string::npos ? std::string() : input.substr(second + 1);
    // DeployError is the expected refusal; any other exception escapes and counts as a finding.
    try {
        tovan::ParseDeploySettings(deploy, "deploy.ini");
    } catch (const tovan::DeployError &) {
    }
    // Written even after a refusal, so LoadDeployment meets the malformed text as well.
    Write(folder.filePath(QStringLiteral("deploy.ini")), deploy);
    Write(folder.filePath(QStringLiteral("InfoLog.ini")), infoLog);
    Write(folder.filePath(QStringLiteral("setup.ini")), setup);
    const tovan::ProgramFolder programFolder(folder.path());
    tovan::AppSettings settings;
    tovan::LoadDeployment(settings, programFolder);
    tovan::LoadSettings(settings, programFolder);
    return 0;
}
