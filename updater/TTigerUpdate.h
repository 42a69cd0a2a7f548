#pragma once
// The updater component: checks the version address and runs the download window.
#include <QString>

class QWidget;

namespace tovan::updater {

class TTigerUpdate {
public:
    explicit TTigerUpdate(QString programFolder);

    QString DownloadURL;
    QString Version;
    QString VersionURL;

    // GET of VersionURL; keeps the whole reply text, or "0" when the request fails.
    void CheckLatest();
    const QString &Latest() const { return latest_; }

    // Without a check: "还没有检查最新版本" and false. Otherwise shows the download window
    // modally and returns whether the update was installed.
    bool RunUpdate(QWidget *parent);

private:
    QString programFolder_;
    QString latest_;
};

}  // namespace tovan::updater
