#pragma once
// The download window: shows the worker's reports, asks whether to retry a failed
// download, and installs a verified package when the worker is done.
#include <QDialog>

#include "updater/PackageInstaller.h"
#include "updater/TDownloadThread.h"

class QLabel;
class QProgressBar;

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

    // True once the package was verified and the installation step has run.
    bool UpdateResult() const { return result_; }

    QLabel *LabelState;
    QProgressBar *ProgressBar1;

public slots:
    void DownloadBegan(qint64 expected);
    void DownloadProgress(qint64 received, qint64 expected);
    void DownloadEnded(tovan::updater::DownloadOutcome outcome);
    bool AskRetry(const QString &error);

public:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    tovan::updater::DownloadPlan plan_;
    tovan::updater::TDownloadThread *worker_;
    bool result_ = false;
    bool ended_ = false;
};
