#pragma once
// The download window: shows the worker's reports, asks whether to retry a failed
// download, and installs a verified package when the worker is done.
#include <QDateTime>
#include <QDialog>

#include "updater/PackageInstaller.h"
#include "updater/TDownloadThread.h"

class QLabel;
class QProgressBar;
class QTimer;

namespace tovan::updater {
struct DownloadPlan {
    DownloadJob job;
    InstallPlan install;
};
}  // namespace tovan::updater

class TfmDownload : public QDialog {
    Q_OBJECT
public:
    explicit TfmDownload(tovan::updater::DownloadPlan plan, QWidget *parent = nullptr);
    ~TfmDownload() override;

    // True once the package was verified and the installation step has run (on a packaged till:
    // once the root-side installer has installed it).
    bool UpdateResult() const { return result_; }

    QLabel *LabelState;
    QProgressBar *ProgressBar1;

public slots:
    void DownloadBegan(qint64 expected);
    void DownloadProgress(qint64 received, qint64 expected);
    void DownloadEnded(tovan::updater::DownloadOutcome outcome);
    bool AskRetry(const QString &error);
    // Looks for the root-side installer's word after a hand-over; gives up after kInstallerLimitMs.
    void InstallerTick();

public:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void HandOver(const QString &spool);
    void Finish();

    tovan::updater::DownloadPlan plan_;
    tovan::updater::TDownloadThread *worker_;
    bool result_ = false;
    bool ended_ = false;
    QTimer *installerTimer_;
    QDateTime handedAt_;
    int waitedMs_ = 0;
};
