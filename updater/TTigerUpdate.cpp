#include "TTigerUpdate.h"

#include "HttpGet.h"
#include "ProgramFolder.h"
#include "TextCodec.h"
#include "TfmDownload.h"
#include "UpgraderIni.h"
#include "UpgraderMessages.h"
#include "VersionRules.h"

namespace tovan::updater {

namespace {

const QString kNotCheckedText = QStringLiteral("还没有检查最新版本");

QString FromUtf8(const std::string &text) { return QString::fromStdString(text); }

}  // namespace

TTigerUpdate::TTigerUpdate(QString programFolder)
    : programFolder_(std::move(programFolder)), latest_(FromUtf8(kNotChecked)) {}

void TTigerUpdate::CheckLatest() {
    const GetResult reply = BlockingGet(VersionURL);
    latest_ = reply.ok ? FromUtf8(ReplyBytesToUtf8(reply.body.toStdString())) : FromUtf8(kNotChecked);
}

bool TTigerUpdate::RunUpdate(QWidget *parent) {
    if (latest_ == FromUtf8(kNotChecked)) {
        ShowUpgraderNotice(parent, kNotCheckedText);
        return false;
    }
    // Both paths stay empty without Upgrader.ini; the worker then can't create the package.
    const std::string folder = programFolder_.toStdString();
    const UpgraderIni ini = LoadUpgraderIni(folder).value_or(UpgraderIni{});
    DownloadPlan plan;
    plan.job.url = DownloadURL;
    plan.job.packagePath = FromUtf8(InProgramFolder(folder, ini.packageName));
    plan.job.expectedSha256 = FromUtf8(ExpectedSha256FromReply(latest_.toStdString()));
    plan.install.programFolder = programFolder_;
    plan.install.packagePath = plan.job.packagePath;
    plan.install.programToStart = FromUtf8(InProgramFolder(folder, ini.programToStart));
    TfmDownload window(plan, parent);
    window.exec();
    return window.UpdateResult();
}

}  // namespace tovan::updater
