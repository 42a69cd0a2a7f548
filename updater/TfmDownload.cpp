#include "updater/TfmDownload.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

#include "updater/SizeText.h"
#include "updater/UpgraderIni.h"
#include "updater/UpgraderMessages.h"

using namespace tovan::updater;

namespace {

const QString kLockedText = QStringLiteral("升级程序还在执行中，不能下载");
const QString kRetryText = QStringLiteral("下载失败，是否重试");
const QString kRetryCaption = QStringLiteral("下载");
const QString kVerificationFailedText = QStringLiteral("升级包校验失败，已删除，未安装");
const QString kSignatureInvalidText = QStringLiteral("升级包签名无效，已删除，未安装");
const QString kSignedVersionDiffersText = QStringLiteral("升级包签名的版本与最新版本不符，已删除，未安装");
const QString kSignedVersionNotNewerText = QStringLiteral("升级包的版本不比当前版本新，已删除，未安装");

const QString kInstallingText = QStringLiteral("正在安装升级程序..");
const QString kInstallerRefusedText = QStringLiteral("安装程序拒绝了升级包，未安装");
const QString kInstallFailedText = QStringLiteral("升级包安装失败，未安装");

// How often the window looks for the root-side installer's word.
constexpr int kInstallerTickMs = 500;

// The notice of a package that is not installed; empty for the other outcomes.
QString RefusalText(DownloadOutcome outcome) {
    switch (outcome) {
    case DownloadOutcome::FailedVerification: return kVerificationFailedText;
    case DownloadOutcome::SignatureInvalid: return kSignatureInvalidText;
    case DownloadOutcome::SignedVersionDiffers: return kSignedVersionDiffersText;
    case DownloadOutcome::SignedVersionNotNewer: return kSignedVersionNotNewerText;
    default: return {};
    }
}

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
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch();
    layout->addWidget(LabelState);
    layout->addWidget(ProgressBar1);
    layout->addStretch();

    installerTimer_ = new QTimer(this);
    installerTimer_->setInterval(kInstallerTickMs);
    connect(installerTimer_, &QTimer::timeout, this, &TfmDownload::InstallerTick);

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
    result_ = false;
    switch (outcome) {
    case DownloadOutcome::Verified:
        if (const QString spool = HandOverSpool(plan_.install.programFolder); !spool.isEmpty())
            return HandOver(spool);
        result_ = true;
        InstallAndRestart(plan_.install);
        break;
    case DownloadOutcome::Locked:
        ShowUpgraderNotice(this, kLockedText);
        break;
    case DownloadOutcome::GaveUp:
        break;
    default:
        // A package that isn't the one the publisher signed for this update is never installed.
        QFile::remove(plan_.install.packagePath);
        ShowUpgraderNotice(this, RefusalText(outcome));
        break;
    }
    Finish();
}

void TfmDownload::HandOver(const QString &spool) {
    handedAt_ = QDateTime::currentDateTime();
    if (!HandOverPackage(spool, plan_.install.packagePath, worker_->Signature())) {
        ShowUpgraderNotice(this, kInstallFailedText);
        return Finish();
    }
    LabelState->setText(kInstallingText);
    waitedMs_ = 0;
    installerTimer_->start();
}

void TfmDownload::InstallerTick() {
    waitedMs_ += kInstallerTickMs;
    const InstallerResult installer = ReadInstallerResult(plan_.install.programFolder, handedAt_);
    if (installer == InstallerResult::Pending && waitedMs_ < kInstallerLimitMs)
        return;
    installerTimer_->stop();
    // The kiosk session starts the installed terminal again once the Upgrader has ended.
    result_ = installer == InstallerResult::Installed;
    if (result_)
        StoreInstalledVersion(plan_.install.programFolder.toStdString(), plan_.job.announcedVersion);
    if (installer == InstallerResult::Refused)
        ShowUpgraderNotice(this, kInstallerRefusedText);
    else if (!result_)
        ShowUpgraderNotice(this, kInstallFailedText);
    Finish();
}

void TfmDownload::Finish() {
    ended_ = true;
    done(result_ ? QDialog::Accepted : QDialog::Rejected);
}

void TfmDownload::reject() {
    // Escape or the close box can't leave a download half done: the window closes when the worker ends.
    if (ended_)
        QDialog::reject();
}
