#pragma once
// The worker that downloads the update package. It never touches a control: every step
// is a signal that the download window applies on the UI thread.
#include <QLockFile>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

class QFile;

namespace tovan::updater {

enum class DownloadOutcome {
    Verified,            // downloaded and its SHA-256 matches the version reply
    Locked,              // the package file could not be created: another run holds it
    GaveUp,              // a download failed and the user declined to retry
    FailedVerification,  // downloaded, but the SHA-256 differs (or none was offered)
};

struct DownloadJob {
    QString url;
    QString packagePath;
    QString expectedSha256;  // lower-case hex from the version reply
};

class TDownloadThread : public QThread {
    Q_OBJECT
public:
    // Asked on the UI thread (through `ui`) after each failed attempt; true retries.
    using RetryQuestion = std::function<bool(const QString &error)>;

    TDownloadThread(DownloadJob job, QObject *ui, RetryQuestion askRetry, QObject *parent = nullptr);
    ~TDownloadThread() override;

signals:
    void DownloadBegan(qint64 expected);
    void DownloadProgress(qint64 received, qint64 expected);
    void DownloadEnded(tovan::updater::DownloadOutcome outcome);

protected:
    void run() override;

private:
    bool FetchInto(QFile &file, QString &error);
    bool AskRetry(const QString &error);

    DownloadJob job_;
    QObject *ui_;
    RetryQuestion askRetry_;
    // Held for the life of the download window, so a second Upgrader can't write the same
    // package while this one downloads or installs it.
    QLockFile lock_;
};

// The SHA-256 of the file's bytes, lower-case hex; empty when it can't be read.
QString FileSha256(QFile &file);

}  // namespace tovan::updater
