#include "updater/TTigerUpdate.h"

#include "updater/HttpGet.h"
#include "platform/ProgramFolder.h"
#include "request/TextCodec.h"
#include "updater/TfmDownload.h"
#include "updater/UpdateSettings.h"
#include "updater/UpgraderIni.h"
#include "updater/UpgraderMessages.h"
#include "updater/VersionRules.h"

namespace tovan::updater {

namespace {

const QString kNotCheckedText = QStringLiteral("还没有检查最新版本");
const QString kNoPublicKeyText = QStringLiteral("部署配置中没有有效的升级公钥，不能自动升级");

QString FromUtf8(const std::string &text) { return QString::fromStdString(text); }

}  // namespace

TTigerUpdate::TTigerUpdate(QString programFolder)
    : programFolder_(std::move(programFolder)), latest_(FromUtf8(kNotChecked)) {}

void TTigerUpdate::CheckLatest() {
    const GetResult reply = BlockingGet(VersionURL);
    // A failed check also overwrites an earlier good reply, so RunUpdate refuses again until a
    // later check succeeds.
    latest_ = reply.ok ? FromUtf8(ReplyBytesToUtf8(reply.body.toStdString())) : FromUtf8(kNotChecked);
}

bool TTigerUpdate::RunUpdate(QWidget *parent) {
    if (latest_ == FromUtf8(kNotChecked)) {
        ShowUpgraderNotice(parent, kNotCheckedText);
        return false;
    }
    // Only what the publisher signed is ever installed: without its key nothing is fetched.
    const std::string folder = programFolder_.toStdString();
    const auto publicKey = ParsePublicKey(LoadUpdateSettings(folder).publicKey);
    if (!publicKey) {
        ShowUpgraderNotice(parent, kNoPublicKeyText);
        return false;
    }
    // Both paths stay empty without Upgrader.ini; the worker then can't create the package.
    const UpgraderIni ini = LoadUpgraderIni(folder).value_or(UpgraderIni{});
    DownloadPlan plan;
    plan.job.url = DownloadURL;
    plan.job.packagePath = ProgramFolder(programFolder_).FilePath(FromUtf8(ini.packageName));
    plan.job.expectedSha256 = FromUtf8(ExpectedSha256FromReply(latest_.toStdString()));
    plan.job.publicKey = *publicKey;
    plan.job.announcedVersion = LatestVersionFromReply(latest_.toStdString());
    plan.job.installedVersion = ini.version;
    plan.install.programFolder = programFolder_;
    plan.install.packagePath = plan.job.packagePath;
    plan.install.programToStart = ProgramFolder(programFolder_).FilePath(FromUtf8(ini.programToStart));
    TfmDownload window(plan, parent);
    window.exec();
    return window.UpdateResult();
}

}  // namespace tovan::updater
