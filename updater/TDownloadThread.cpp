#include "updater/TDownloadThread.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

#include "request/exchange/Exchange.h"
#include "updater/VersionRules.h"

namespace tovan::updater {

namespace {

// The longest a package download may take in all, and the largest package taken.
constexpr int kDownloadDeadlineMs = 60 * 60 * 1000;
constexpr qint64 kMaxPackageBytes = qint64(2) << 30;
// A minisign signature file is a few hundred bytes.
constexpr qint64 kMaxSignatureBytes = 64 * 1024;

DownloadOutcome OutcomeOf(PackageVerdict verdict) {
    switch (verdict) {
    case PackageVerdict::Accepted: return DownloadOutcome::Verified;
    case PackageVerdict::BadSignature: return DownloadOutcome::SignatureInvalid;
    case PackageVerdict::VersionDiffers: return DownloadOutcome::SignedVersionDiffers;
    case PackageVerdict::NotNewer: return DownloadOutcome::SignedVersionNotNewer;
    }
    return DownloadOutcome::SignatureInvalid;
}

}  // namespace

QString SignatureName(const QString &packageUrlOrPath) { return packageUrlOrPath + QStringLiteral(".minisig"); }

TDownloadThread::TDownloadThread(DownloadJob job, QObject *ui, RetryQuestion askRetry, QObject *parent)
    : QThread(parent), job_(std::move(job)), ui_(ui), askRetry_(std::move(askRetry)),
      lock_(job_.packagePath + QStringLiteral(".lock")) {
    // Only a lock whose owner has ended is stale; a long download keeps its lock.
    lock_.setStaleLockTime(0);
}

TDownloadThread::~TDownloadThread() { wait(); }

QString FileSha256(QFile &file) {
    if (!file.seek(0))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

void TDownloadThread::run() {
    QFile file(job_.packagePath);
    if (!lock_.tryLock(0) || !file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        emit DownloadEnded(DownloadOutcome::Locked);
        return;
    }
    QString error;
    QByteArray signature;
    SignatureFetch fetched = SignatureFetch::Failed;
    // One attempt is the package and its signature; a failure of either asks to retry both.
    while (!FetchInto(file, error) || (fetched = FetchSignature(signature, error)) == SignatureFetch::Failed) {
        if (!AskRetry(error)) {
            file.close();
            file.remove();
            emit DownloadEnded(DownloadOutcome::GaveUp);
            return;
        }
        file.resize(0);
        file.seek(0);
    }
    file.flush();
    const DownloadOutcome outcome = Verify(file, signature, fetched == SignatureFetch::Fetched);
    file.close();
    emit DownloadEnded(outcome);
}

DownloadOutcome TDownloadThread::Verify(QFile &file, const QByteArray &signature, bool signatureFound) {
    // The hash is the download check; only the signature says who made the package.
    if (job_.expectedSha256.isEmpty() || FileSha256(file) != job_.expectedSha256)
        return DownloadOutcome::FailedVerification;
    if (!signatureFound)
        return DownloadOutcome::SignatureInvalid;
    const SignatureResult checked =
        VerifyPackageSignature(job_.publicKey, job_.packagePath.toStdString(), signature.toStdString());
    const DownloadOutcome outcome = OutcomeOf(JudgeSignedPackage(checked, job_.announcedVersion, job_.installedVersion));
    if (outcome == DownloadOutcome::Verified)
        signature_ = signature;
    return outcome;
}

TDownloadThread::SignatureFetch TDownloadThread::FetchSignature(QByteArray &signature, QString &error) {
    ExchangeRequest request = ExchangeRequest::Get(SignatureName(job_.url));
    request.limits.maxBodyBytes = kMaxSignatureBytes;
    BlockingExchange exchange;
    const ExchangeResult result = exchange.Send(request);
    // The host answered that there is no such file: the package is unsigned, not a failed download.
    if (result.status >= 400 && result.status < 500)
        return SignatureFetch::Missing;
    if (!result.ok) {
        error = result.error;
        return SignatureFetch::Failed;
    }
    signature = result.body;
    return SignatureFetch::Fetched;
}

bool TDownloadThread::FetchInto(QFile &file, QString &error) {
    ExchangeRequest request = ExchangeRequest::Get(job_.url);
    // A package may take long on a slow line; a stalled one still ends at the silence limit.
    request.limits.deadlineMs = kDownloadDeadlineMs;
    request.limits.maxBodyBytes = kMaxPackageBytes;
    bool writeFailed = false;
    qint64 received = 0;
    qint64 expected = 0;
    // Only the final 2xx reply reaches the sink; a redirect before it does not.
    request.sink.begin = [&](qint64 length) {
        expected = std::max<qint64>(0, length);
        emit DownloadBegan(expected);
    };
    request.sink.write = [&](QByteArrayView bytes) {
        if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
            writeFailed = true;
            return false;
        }
        received += bytes.size();
        emit DownloadProgress(received, expected);
        return true;
    };
    BlockingExchange exchange;
    const ExchangeResult result = exchange.Send(request);
    if (writeFailed) {
        error = file.errorString();
        return false;
    }
    if (!result.ok) {
        error = result.error;
        return false;
    }
    // The exchange already refuses a body shorter than its announced length; the package file
    // is held to the same count.
    if (expected > 0 && received != expected) {
        error = QStringLiteral("connection closed after %1 of %2 bytes").arg(received).arg(expected);
        return false;
    }
    return true;
}

bool TDownloadThread::AskRetry(const QString &error) {
    bool retry = false;
    QMetaObject::invokeMethod(ui_, [&] { retry = askRetry_(error); }, Qt::BlockingQueuedConnection);
    return retry;
}

}  // namespace tovan::updater
