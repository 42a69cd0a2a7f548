#pragma once
// The update host: the version reply, the package and its minisign signature beside it. A package
// published without a signature is signed with the demo's throw-away key (the secret key beside
// deploy.ini), so the demo and the tests get packages the demo's pinned public key accepts.
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tovan::counterpart {

struct UpdateRelease {
    std::string version;
    std::string package;
    std::optional<std::string> sha256;      // replaces the true hash (a package that fails its check)
    std::optional<std::string> signature;   // the .minisig text to serve; "" serves none
};

struct UpdateAnswer {
    int status = 200;
    std::string body;
    std::string type;
};

class UpdateService {
public:
    // The demo's secret key is looked for beside this deploy.ini.
    explicit UpdateService(const std::string &deployPath);

    void Publish(UpdateRelease release);
    // POST /admin/update: {"version", "package_base64", "sha256"?, "signature"?}; the error text of
    // a body it refuses.
    std::optional<std::string> PublishFromAdmin(const nlohmann::json &body);
    // /update/version.php, /update/package.php and /update/package.php.minisig; nothing for other paths.
    std::optional<UpdateAnswer> Serve(const std::string &path);

private:
    std::string signingKeyPath_;
    std::mutex mutex_;
    std::optional<UpdateRelease> release_;
    std::string hash_;
    std::string signature_;
};

// The file name of the demo's secret key in the demo folder.
inline constexpr const char *kDemoSigningKeyName = "demo-only-update-secret.key";

}  // namespace tovan::counterpart
