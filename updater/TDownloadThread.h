#pragma once
// The worker that downloads the update package. It never touches a control: every step
// is a signal that the download window applies on the UI thread.
#include <QLockFile>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

#include "updater/PackageSignature.h"

class QFile;

namespace tovan::updater {

enum class DownloadOutcome {
    Verified,               // its SHA-256 matches the version reply and the publisher signed it for that version
    Locked,                 // the package file could not be created: another run holds it
    GaveUp,                 // a download failed and the user declined to retry
    FailedVerification,     // downloaded, but the SHA-256 differs (or none was offered)
    SignatureInvalid,       // no valid signature of the pinned key (missing, cut, another key, another file)
    SignedVersionDiffers,   // signed for another version than the version reply announced
    SignedVersionNotNewer,  // signed for a version that is not newer than the installed one
};

struct DownloadJob {
    QString url;              // the package; its signature lies at url + ".minisig"
    QString packagePath;
    QString expectedSha256;   // lower-case hex from the version reply
    PublicKey publicKey{};    // the publisher's, pinned in deploy.ini
    std::string announcedVersion;
    std::string installedVersion;
};

// The signature file's address and name: minisign's convention, ".minisig" appended.
QString SignatureName(const QString &packageUrlOrPath);

class TDownloadThread : public QThread {
    Q_OBJECT
public:
    // Asked on the UI thread (through `ui`) after each failed attempt; true retries.
    using RetryQuestion = std::function<bool(const QString &error)>;

    TDownloadThread(DownloadJob job, QObject *ui, RetryQuestion askRetry, QObject *parent = nullptr);
    ~TDownloadThread() override;

    // The verified package's signature, for an installer that checks it again; set before
    // DownloadEnded(Verified) is sent.
    const QByteArray &Signature() const { return signature_; }

signals:
    void DownloadBegan(qint64 expected);
    void DownloadProgress(qint64 received, qint64 expected);
    void DownloadEnded(tovan::updater::DownloadOutcome outcome);

protected:
    void run() override;

private:
    bool FetchInto(QFile &file, QString &error);
    enum class SignatureFetch { Fetched, Missing, Failed };
    SignatureFetch FetchSignature(QByteArray &signature, QString &error);
    DownloadOutcome Verify(QFile &file, const QByteArray &signature, bool signatureFound);
    bool AskRetry(const QString &error);

    DownloadJob job_;
    QObject *ui_;
    QByteArray signature_;
    RetryQuestion askRetry_;
    // Held for the life of the download window, so a second Upgrader can't write the same
    // package while this one downloads or installs it.
    QLockFile lock_;
};

// The SHA-256 of the file's bytes, lower-case hex; empty when it can't be read.
QString FileSha256(QFile &file);

}  // namespace tovan::updater
