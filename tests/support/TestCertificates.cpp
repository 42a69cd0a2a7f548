/*
 * Builds X.509 certificates on P-256 keys with OpenSSL and stores each with its private key as PEM
 * files. The constructor makes a CA that signs itself and keeps its key in memory; Issue() reads
 * the CA certificate back from the folder and signs with that key, so the CA file must still be
 * there. SelfSigned() uses neither. All of them build through Make() and store through Write(),
 * and serial numbers come from one counter. A step that fails its Check() ends in an exception.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <stdexcept>

namespace tovan::test_support {

namespace {

// Releases the certificate with OpenSSL's own function, also when a Check() throws halfway through
// Make().
struct CertificateFree {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
using Certificate = std::unique_ptr<X509, CertificateFree>;

void Check(bool ok, const char *what) {
    if (!ok)
        throw std::runtime_error(std::string("making a test certificate: ") + what);
}

std::string SubjectAltNames(const std::vector<std::string> &hosts) {
    std::string names;
    for (const std::string &host : hosts) {
        // A host counts as an address when it has nothing but digits, dots and colons.
        const bool address = host.find_first_not_of("0123456789.:") == std::string::npos;
        names += (names.empty() ? "" : ",") + std::string(address ? "IP:" : "DNS:") + host;
    }
    return names;
}

void AddExtension(X509 *certificate, X509 *issuer, int nid, const std::string &value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Values such as "hash" and "keyid:always" are worked out from the certificates in this
    // context, so it needs both subject and issuer.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    Check(extension != nullptr, "extension");
    // X509_add_ext() stores a copy, so the extension made here is still ours to free; -1 appends
    // it.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// `write` returns 1 on success, as the PEM functions do. The file is closed before that result is
// checked, so a failure leaves no open handle.
void WriteFile(const std::string &path, const std::function<int(FILE *)> &write) {
    FILE *file = std::fopen(path.c_str(), "w");
    Check(file != nullptr, "file");
    const int ok = write(file);
    std::fclose(file);
    Check(ok == 1, "PEM");
}

}  // namespace

// Owns one key pair. The header only names this type, which keeps OpenSSL out of it.
struct TestCertificates::Key {
    EVP_PKEY *key;
    Key() : key(EVP_EC_gen("P-256")) { Check(key != nullptr, "key"); }
    ~Key() { EVP_PKEY_free(key); }
};

namespace {

// A certificate for the subject's key; signed by the issuer, or by itself when issuer is null.
Certificate Make(long serial, const std::string &commonName, EVP_PKEY *subjectKey, X509 *issuer, EVP_PKEY *issuerKey,
                 bool authority, const std::vector<std::string> &hosts) {
    Certificate certificate(X509_new());
    X509 *x = certificate.get();
    // The version field counts from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Valid from an hour ago, so a slightly differing clock does not make it not yet valid, and
    // for 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
    X509_set_pubkey(x, subjectKey);
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("Tovan tests"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName.c_str()),
                               -1, -1, 0);
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);
    X509 *signer = issuer ? issuer : x;
    // The subject key identifier goes in first: a certificate that signs itself is its own issuer,
    // and the authority identifier is taken from it.
    AddExtension(x, signer, NID_subject_key_identifier, "hash");
    AddExtension(x, signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        AddExtension(x, signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(x, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        AddExtension(x, signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(x, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(x, signer, NID_ext_key_usage, "serverAuth");
        if (!hosts.empty())
            AddExtension(x, signer, NID_subject_alt_name, SubjectAltNames(hosts));
    }
    // Signing comes last because the signature covers all the fields set above. X509_sign()
    // returns the signature's size, or 0 on failure.
    Check(X509_sign(x, issuerKey, EVP_sha256()) > 0, "signature");
    return certificate;
}

CertificateFiles Write(const std::string &folder, const std::string &name, X509 *certificate, EVP_PKEY *key) {
    CertificateFiles files{folder + "/" + name + ".crt", folder + "/" + name + ".key"};
    WriteFile(files.certificate, [&](FILE *file) { return PEM_write_X509(file, certificate); });
    WriteFile(files.key, [&](FILE *file) {
        // With no cipher and no password the key is written unencrypted.
        return PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}  // namespace

TestCertificates::TestCertificates(std::string folder) : folder_(std::move(folder)), caKey_(std::make_unique<Key>()) {
    // serial_ already has its initial 1 here, so the CA takes 1 and the first server certificate
    // 2.
    const Certificate ca = Make(serial_++, "Tovan test CA", caKey_->key, nullptr, caKey_->key, true, {});
    ca_ = Write(folder_, "test-ca", ca.get(), caKey_->key);
}

// Defined here, where Key is complete, because unique_ptr needs the full type to delete it.
TestCertificates::~TestCertificates() = default;

CertificateFiles TestCertificates::Issue(const std::string &name, const std::vector<std::string> &hosts) {
    FILE *file = std::fopen(ca_.certificate.c_str(), "r");
    Check(file != nullptr, "CA file");
    const Certificate ca(PEM_read_X509(file, nullptr, nullptr, nullptr));
    std::fclose(file);
    Check(ca != nullptr, "CA certificate");
    const Key key;
    const Certificate certificate = Make(serial_++, name, key.key, ca.get(), caKey_->key, false, hosts);
    return Write(folder_, name, certificate.get(), key.key);
}

CertificateFiles TestCertificates::SelfSigned(const std::string &name, const std::vector<std::string> &hosts) {
    const Key key;
    const Certificate certificate = Make(serial_++, name, key.key, nullptr, key.key, false, hosts);
    return Write(folder_, name, certificate.get(), key.key);
}

}  // namespace tovan::test_support
