/*
 * Chooses at start between updating, a notice that the program is current, and the manual window.
 * Two version requests are made: the first reply is compared with the version in Upgrader.ini, the
 * second is kept by TTigerUpdate and later supplies the package's SHA-256. Whatever stops the
 * update after the first decision leads to the manual window. That form is owned here, so this
 * object must live for as long as the event loop runs.
 */
#include "updater/UpgraderStart.h"

#include <QThread>

#include "updater/HttpGet.h"
#include "platform/SingleInstance.h"
#include "updater/TForm1.h"
#include "updater/TTigerUpdate.h"
#include "request/TextCodec.h"
#include "updater/UpgraderIni.h"
#include "updater/UpgraderMessages.h"
#include "updater/VersionRules.h"

namespace tovan::updater {

namespace {

const QString kCurrentText = QStringLiteral("当前版本为最新版本！");

// The closing program gets this long to let go of its files before the download starts.
constexpr int kCloseWaitMs = 300;

// No address and a failed request both give an empty string, which is never greater than an
// installed version, so ShouldDownload then answers false.
std::string LatestVersion(const std::string &versionUrl) {
    if (versionUrl.empty())
        return {};
    const GetResult reply = BlockingGet(QString::fromStdString(versionUrl));
    return reply.ok ? LatestVersionFromReply(ReplyBytesToUtf8(reply.body.toStdString())) : std::string();
}

}  // namespace

UpgraderStart::UpgraderStart(QString programFolder) : programFolder_(std::move(programFolder)) {}

// Defined here, where TForm1 is a complete type, because unique_ptr needs that to delete the form.
UpgraderStart::~UpgraderStart() = default;

void UpgraderStart::CloseRunningProgram() {
    // The same constant is the argument of the request and the length of the pause, so changing it
    // changes both. Without a positive answer there is no pause.
    if (platform::SingleInstance::askRunningToClose(kRunningProgramTitle, kCloseWaitMs))
        QThread::msleep(kCloseWaitMs);
}

StartEnd UpgraderStart::Run() {
    CloseRunningProgram();

    const auto ini = LoadUpgraderIni(programFolder_.toStdString());
    // Without Upgrader.ini all values are empty, and the empty download address alone is enough to
    // end Run() at the next decision.
    const UpgraderIni settings = ini.value_or(UpgraderIni{});
    const std::string latest = LatestVersion(settings.versionUrl);
    if (!ShouldDownload(latest, settings.version, settings.downloadUrl)) {
        ShowUpgraderNotice(nullptr, kCurrentText);
        return StartEnd::Done;
    }

    TTigerUpdate update(programFolder_);
    update.DownloadURL = QString::fromStdString(settings.downloadUrl);
    update.VersionURL = QString::fromStdString(settings.versionUrl);
    update.Version = QString::fromStdString(kSecondCheckVersion);
    update.CheckLatest();
    // The order matters: the download window opens only once the second reply has passed.
    if (PassesSecondCheck(update.Latest().toStdString()) && update.RunUpdate(nullptr))
        return StartEnd::Done;
    return OpenManualWindow();
}

StartEnd UpgraderStart::OpenManualWindow() {
    // The form has no parent, so manual_ is its sole owner. show() returns at once, and the caller
    // has to run the event loop.
    manual_ = std::make_unique<TForm1>(programFolder_);
    manual_->show();
    return StartEnd::ManualWindow;
}

}  // namespace tovan::updater
