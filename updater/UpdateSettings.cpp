#include "updater/UpdateSettings.h"

#include "request/DeploySettings.h"
#include "platform/ProgramFolder.h"

namespace tovan::updater {

UpdateSettings LoadUpdateSettings(const std::string &programFolder) {
    const auto path = ProgramFolder(QString::fromStdString(programFolder)).Find(QStringLiteral("deploy.ini"));
    if (!path)
        return {};
    try {
        const DeploySettings settings = LoadDeploySettings(path->toStdString());
        return {settings.service.updateVersionUrl, settings.service.updatePackageUrl, settings.update.publicKey};
    } catch (const DeployError &) {
        return {};
    }
}

}  // namespace tovan::updater
