#pragma once
// The update settings of the installation's deploy.ini, never built in: the manual window's
// default addresses and the publisher's pinned key.
#include <string>

namespace tovan::updater {

struct UpdateSettings {
    std::string versionUrl;
    std::string packageUrl;
    std::string publicKey;   // minisign's "RW…" text; empty when none is configured
};

// update_version_url and update_package_url of [service] and public_key of [update] in the
// program folder's deploy.ini; all empty when the file is missing or not valid.
UpdateSettings LoadUpdateSettings(const std::string &programFolder);

}  // namespace tovan::updater
