/*
 * Keeps one process-wide set of extra CA certificates and adds it to OpenSSL stores on request.
 * SetExtraCaFile parses a PEM file into a new set and swaps it in under the mutex. Readers copy
 * the shared pointer through Current() and then work without the lock, which holds because a
 * published set is replaced, not changed.
 */
#include "request/exchange/TlsTrust.h"

#include "request/exchange/CurlLibrary.h"

#include "request/exchange/HttpSettings.h"

#include <QFile>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>
#include <vector>

namespace tovan {

namespace {

struct X509Free {
    void operator()(X509 *certificate) const { X509_free(certificate); }
};

struct ExtraCertificates {
    QString path;
    std::vector<std::unique_ptr<X509, X509Free>> certificates;
};

std::mutex trustMutex;
std::shared_ptr<const ExtraCertificates> extraCertificates;

std::shared_ptr<const ExtraCertificates> Current() {
    std::lock_guard lock(trustMutex);
    return extraCertificates;
}

}  // namespace

std::optional<QString> SetExtraCaFile(const QString &path) {
    if (path.isEmpty()) {
        std::lock_guard lock(trustMutex);
        extraCertificates.reset();
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("The CA file %1 cannot be read: %2").arg(path, file.errorString());
    const QByteArray pem = file.readAll();
    auto loaded = std::make_shared<ExtraCertificates>();
    loaded->path = path;
    // The BIO reads from pem's own buffer without copying it, so pem must outlive it.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), &BIO_free);
    // Each call gives the next certificate of the bundle, owned by the caller; the unique_ptr
    // takes it over.
    while (X509 *certificate = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        loaded->certificates.emplace_back(certificate);
    // The end of the file shows as a "no start line" error; nothing else is left behind.
    ERR_clear_error();
    // Failures return before the swap, so the earlier set stays in force.
    if (loaded->certificates.empty())
        return QStringLiteral("The CA file %1 holds no PEM certificate.").arg(path);
    std::lock_guard lock(trustMutex);
    extraCertificates = std::move(loaded);
    return std::nullopt;
}

QString ExtraCaFile() {
    const auto current = Current();
    return current ? current->path : QString();
}

bool HasExtraCertificates() {
    return Current() != nullptr;
}

void TrustExtraCertificates(void *sslContext) {
    const auto current = Current();
    if (!current)
        return;
    X509_STORE *store = Curl().ssl_ctx_get_cert_store(static_cast<SSL_CTX *>(sslContext));
    // The store takes its own reference to each certificate, so freeing the set later leaves the
    // store intact.
    for (const auto &certificate : current->certificates)
        X509_STORE_add_cert(store, certificate.get());   // a certificate already there is no error worth stopping for
    ERR_clear_error();
}

}  // namespace tovan
