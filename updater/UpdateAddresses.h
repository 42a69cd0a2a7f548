#pragma once
// The manual window's default addresses: settings of the installation, never built in.
#include <string>

namespace tovan::updater {

struct UpdateAddresses {
    std::string versionUrl;
    std::string packageUrl;
};

// update_version_url and update_package_url of deploy.ini in the program folder; both
// empty when the file is missing or not valid.
UpdateAddresses LoadUpdateAddresses(const std::string &programFolder);

}  // namespace tovan::updater
