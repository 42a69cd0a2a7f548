#include "UpdateAddresses.h"

#include "DeploySettings.h"
#include "ProgramFolder.h"

namespace tovan::updater {

UpdateAddresses LoadUpdateAddresses(const std::string &programFolder) {
    const auto path = FindInProgramFolder(programFolder, "deploy.ini");
    if (!path)
        return {};
    try {
        const DeploySettings settings = LoadDeploySettings(*path);
        return {settings.service.updateVersionUrl, settings.service.updatePackageUrl};
    } catch (const DeployError &) {
        return {};
    }
}

}  // namespace tovan::updater
