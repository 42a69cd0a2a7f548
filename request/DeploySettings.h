#pragma once
// deploy.ini: keys, link tables, hosts, passwords, the service phone and the update publisher's
// key, shared by the terminal, zfmod (as zfmod.ini) and the counterpart. Never shown, logged or
// rewritten.
#include <stdexcept>
#include <string>

#include "request/LinkCodes.h"

namespace tovan {

struct DeploySettings {
    struct Service {
        std::string host;              // e.g. "http://127.0.0.1:8080"; the service base is host + "/Zfmod/"
        std::string membercardHost;
        std::string invoiceHost;
        std::string timeHost;
        std::string taxCloudUrl;
        std::string phone;
        std::string updateVersionUrl;
        std::string updatePackageUrl;
        // An extra CA bundle (PEM) trusted beside the system store, relative to the program
        // folder; empty when the system store is all.
        std::string caFile;
    } service;
    struct Keys {
        std::string requestKey;        // 16 characters
        std::string tokenKey;          // 15 characters
        std::string exchangeKey;       // 17 characters
    } keys;
    LinkTables links;
    struct Passwords {                 // Argon2id strings ("$argon2id$...")
        std::string maintenance;
        std::string redReversal;
        std::string backOffice;
    } passwords;
    struct Update {
        // The publisher's minisign public key ("RW…"): the updater installs only what it signed.
        std::string publicKey;
    } update;

    // host + "/Zfmod/" (no doubled slash when the host ends with one).
    std::string DefaultServiceBase() const;
};

class DeployError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads and checks the file (key lengths, link tables as JSON arrays of pairs). Throws
// DeployError naming the file and what is wrong.
DeploySettings LoadDeploySettings(const std::string &path);
DeploySettings ParseDeploySettings(const std::string &text, const std::string &nameForErrors);

}  // namespace tovan
