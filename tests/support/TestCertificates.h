#pragma once
// Certificates for TLS tests, made when the test runs: a CA, server certificates it signs for
// the names asked, and certificates that sign themselves. Written as PEM files into a folder.
#include <memory>
#include <string>
#include <vector>

namespace tovan::test_support {

struct CertificateFiles {
    std::string certificate;   // PEM certificate
    std::string key;           // PEM private key
};

class TestCertificates {
public:
    // Makes the CA in the folder (which must exist).
    explicit TestCertificates(std::string folder);
    ~TestCertificates();
    TestCertificates(const TestCertificates &) = delete;
    TestCertificates &operator=(const TestCertificates &) = delete;

    // The CA's certificate, as a client that trusts it is given it.
    const std::string &CaPath() const { return ca_.certificate; }

    // A server certificate signed by the CA; each host is a DNS name or an IP address.
    CertificateFiles Issue(const std::string &name, const std::vector<std::string> &hosts);
    // A server certificate for the hosts that no CA signed.
    CertificateFiles SelfSigned(const std::string &name, const std::vector<std::string> &hosts);

private:
    struct Key;
    std::string folder_;
    std::unique_ptr<Key> caKey_;
    CertificateFiles ca_;
    long serial_ = 1;
};

}  // namespace tovan::test_support
