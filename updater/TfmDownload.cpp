/*
 * Carries one download from start to installation inside a modal dialog. Showing the window starts
 * the worker, whose signals are queued to the UI thread and move the label and the bar; the retry
 * question comes back through a callback instead. DownloadEnded then installs or reports, and
 * closes the dialog. The flag ended_ separates the two phases: before it is set the window can't
 * be dismissed, after it the worker can't be started again.
 */
#include "updater/TfmDownload.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <limits>

#include "updater/SizeText.h"
#include "updater/UpgraderMessages.h"

using namespace tovan::updater;

namespace {

const QString kLockedText = QStringLiteral("升级程序还在执行中，不能下载");
const QString kRetryText = QStringLiteral("下载失败，是否重试");
const QString kRetryCaption = QStringLiteral("下载");
const QString kVerificationFailedText = QStringLiteral("升级包校验失败，已删除，未安装");

// QProgressBar counts in int, so larger sizes are clamped: with a 32-bit int, 3,000,000,000 bytes
// become 2,147,483,647, and the bar stands full from that point on.
int BarValue(qint64 bytes) { return static_cast<int>(std::min<qint64>(bytes, std::numeric_limits<int>::max())); }

}  // namespace

TfmDownload::TfmDownload(DownloadPlan plan, QWidget *parent)
    : QDialog(parent), plan_(std::move(plan)) {
    setObjectName(QStringLiteral("fmDownload"));
    setWindowTitle(QStringLiteral("正在更新程序"));
    setFixedSize(329, 165);
    setModal(true);

    LabelState = new QLabel(QString::fromStdString(kConnectingText), this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // A placeholder until DownloadBegan replaces the range with byte counts.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(LabelState);
    layout->addWidget(ProgressBar1);
    layout->addStretch();

    // The callback captures this window, so the window must outlive the running thread; the
    // destructor's wait sees to that.
    worker_ = new TDownloadThread(plan_.job, this, [this](const QString &error) { return AskRetry(error); }, this);
    connect(worker_, &TDownloadThread::DownloadBegan, this, &TfmDownload::DownloadBegan);
    connect(worker_, &TDownloadThread::DownloadProgress, this, &TfmDownload::DownloadProgress);
    connect(worker_, &TDownloadThread::DownloadEnded, this, &TfmDownload::DownloadEnded);
}

// The worker is a child object, deleted by the base destructor after this body. Destroying a
// QThread that still runs is fatal, so its end is awaited here; for a thread that was never
// started, wait() returns at once.
TfmDownload::~TfmDownload() { worker_->wait(); }

void TfmDownload::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The worker starts once the window is up, so its end always finds the window's loop.
    if (!worker_->isRunning() && !ended_)
        worker_->start();
}

void TfmDownload::DownloadBegan(qint64 expected) {
    LabelState->setText(QString::fromStdString(kDownloadBeganText));
    // An expected size of 0 gives the range 0 to 0, which Qt draws as a busy indicator.
    ProgressBar1->setRange(0, BarValue(expected));
    ProgressBar1->setValue(0);
}

void TfmDownload::DownloadProgress(qint64 received, qint64 expected) {
    LabelState->setText(QString::fromStdString(ProgressText(received, expected)));
    ProgressBar1->setValue(BarValue(received));
}

// The error text is not shown: the user gets the same question whatever went wrong.
bool TfmDownload::AskRetry(const QString &) {
    return ShowUpgraderMessage(this, {kRetryText, kRetryCaption, MessageButtons::YesNo});
}

void TfmDownload::DownloadEnded(DownloadOutcome outcome) {
    // Set before any message box opens, so a show event from here on can't start a second
    // download.
    ended_ = true;
    result_ = false;
    switch (outcome) {
    case DownloadOutcome::Verified:
        result_ = true;
        InstallAndRestart(plan_.install);
        break;
    // The package file is left alone here, as it may belong to the other run.
    case DownloadOutcome::Locked:
        ShowUpgraderNotice(this, kLockedText);
        break;
    case DownloadOutcome::FailedVerification:
        // A package that isn't the one the version reply describes is never installed.
        QFile::remove(plan_.install.packagePath);
        // Comes after the removal because the text tells the user that the package was deleted.
        ShowUpgraderNotice(this, kVerificationFailedText);
        break;
    // No message: the user has just answered the retry question.
    case DownloadOutcome::GaveUp:
        break;
    }
    // done() ends exec() directly, without passing through reject().
    done(result_ ? QDialog::Accepted : QDialog::Rejected);
}

void TfmDownload::reject() {
    // Escape or the close box can't leave a download half done: the window closes when the worker ends.
    if (ended_)
        QDialog::reject();
}
