#include "updater/TDownloadThread.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <algorithm>

#include "updater/HttpGet.h"

namespace tovan::updater {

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
    QNetworkAccessManager manager;
    QString error;
    while (!FetchInto(manager, file, error)) {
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
    const QString actual = FileSha256(file);
    file.close();
    const bool matches = !job_.expectedSha256.isEmpty() && actual == job_.expectedSha256;
    emit DownloadEnded(matches ? DownloadOutcome::Verified : DownloadOutcome::FailedVerification);
}

bool TDownloadThread::FetchInto(QNetworkAccessManager &manager, QFile &file, QString &error) {
    std::unique_ptr<QNetworkReply> reply(manager.get(UpdateRequest(job_.url)));
    bool began = false;
    bool writeFailed = false;
    qint64 received = 0;
    qint64 expected = 0;
    // Redirect answers pass through here too; the transfer begins with the first 2xx answer.
    const auto begin = [&] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (began || status < 200 || status >= 300)
            return;
        began = true;
        expected = std::max<qint64>(0, reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
        emit DownloadBegan(expected);
    };
    const auto take = [&] {
        begin();
        if (!began || writeFailed)
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
            return;
        }
        received += chunk.size();
        emit DownloadProgress(received, expected);
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, begin);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, take);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (writeFailed) {
        error = file.errorString();
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        error = reply->errorString();
        return false;
    }
    take();
    if (writeFailed) {
        error = file.errorString();
        return false;
    }
    // A connection that closes early can look like a finished reply; a body shorter than
    // its announced length is a failed download, not a package.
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
