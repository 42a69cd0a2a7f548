// The Upgrader's start, download window and manual window against the counterpart's
// update host over real HTTP, in a real program folder with its own install script. Packages
// are signed by Debian's minisign, the independent peer of the Upgrader's signature check.
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <nlohmann/json.hpp>

#include "counterpart/Counterpart.h"
#include "request/exchange/HttpSettings.h"
#include "tests/support/Screenshots.h"
#include "updater/PackageInstaller.h"
#include "updater/SizeText.h"
#include "updater/TForm1.h"
#include "updater/TfmDownload.h"
#include "updater/UpgraderMessages.h"
#include "updater/UpgraderStart.h"

using namespace tovan::updater;
using tovan::counterpart::Counterpart;
using tovan::counterpart::Fault;

namespace {

// The tests compare messages with these texts character for character, so a reworded message in
// the updater has to be changed here too.
const QString kCurrent = QStringLiteral("当前版本为最新版本！");
const QString kRetry = QStringLiteral("下载失败，是否重试");
const QString kLocked = QStringLiteral("升级程序还在执行中，不能下载");
const QString kVerificationFailed = QStringLiteral("升级包校验失败，已删除，未安装");
const QString kSignatureInvalid = QStringLiteral("升级包签名无效，已删除，未安装");
const QString kSignedVersionDiffers = QStringLiteral("升级包签名的版本与最新版本不符，已删除，未安装");
const QString kSignedVersionNotNewer = QStringLiteral("升级包的版本不比当前版本新，已删除，未安装");
const QString kNoPublicKey = QStringLiteral("部署配置中没有有效的升级公钥，不能自动升级");
const QString kDemoSecretKey = QStringLiteral(TOVAN_SOURCE_DIR "/demo/demo-only-update-secret.key");

// Bytes that no reply or error page could be mistaken for.
QByteArray MakePackage(int size) {
    // Depends on the size alone, so equal sizes give equal bytes and a smaller package is the
    // opening part of a larger one. Multiplying by 31 repeats after 256 bytes; the i / 251 term
    // shifts each repetition, so a block that is lost or written twice shows up in a comparison.
    // Byte 1 is 31, byte 9 is 279 % 256 = 23, and byte 256 is 1 where byte 0 is 0.
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 251) % 256);
    return bytes;
}

// count 0 = every request until cleared.
Fault MakeFault(const std::string &path, Fault::Kind kind, int count) {
    // Value-initialised, so fields not set here start at zero or their defaults. Status 500 is
    // filled in for all kinds; the redirect test replaces it with 302 and adds its location.
    Fault fault{};
    fault.path = path;
    fault.kind = kind;
    fault.count = count;
    fault.status = 500;
    return fault;
}

// Watches every download window as it opens and records what its bar and label show.
class DownloadWindowWatch : public QObject {
public:
    // One change of the bar, paired with the label as it read at that moment. The pair matches
    // only if the window sets the label before it moves the bar.
    struct Step {
        int value;
        QString label;
    };
    QList<Step> steps;
    int windowsShown = 0;

protected:
    // Installed on the application object, so it sees events of windows that the Upgrader creates
    // itself and the tests hold no pointer to. A window hidden and shown again would count twice
    // and have its steps recorded twice.
    bool eventFilter(QObject *object, QEvent *event) override {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<TfmDownload *>(object)) {
                ++windowsShown;
                // Connected on the Show event, so bar changes made before the window is shown are
                // not recorded. The connection ends with either the window or this watch, which
                // keeps the captured window pointer from being used after the window is gone.
                connect(window->ProgressBar1, &QProgressBar::valueChanged, this,
                        [this, window](int value) { steps.append({value, window->LabelState->text()}); });
            }
        }
        // False lets the event go on to its window; true would swallow it and keep the window from
        // handling its own Show.
        return false;
    }
};

}  // namespace

// One counterpart, one event filter and one message observer serve the whole run, while init()
// gives each test and each data row a fresh program folder and empty records. A test first changes
// the folder, the offered update, the faults or the answers, then runs the Upgrader to its end and
// reads files, requests, messages and steps.
class TestUpgrader : public QObject {
    Q_OBJECT

    std::unique_ptr<Counterpart> counterpart;
    // Replaced in init(); destroying the old object also removes the previous test's folder with
    // all that was written there.
    std::unique_ptr<QTemporaryDir> folder;
    DownloadWindowWatch watch;
    // Filled by the observer from initTestCase() in the order the messages come up, so messages[0]
    // is the first one of the current test.
    QList<UpgraderMessage> messages;
    QList<bool> answers;  // answers to yes/no questions, in order; "no" once used up
    QTemporaryDir keys;   // another publisher's key pair, made by minisign
    // 307200 bytes, which the progress label shows as 300.00KB.
    const QByteArray package = MakePackage(300 * 1024);

    QString path(const QString &name) const { return folder->filePath(name); }
    // Needs a started counterpart, since the address carries the port it listens on. The route
    // begins with a slash.
    QString url(const char *route) const { return QString::fromStdString(counterpart->BaseUrl()) + route; }

    // A failed QVERIFY in here marks the test as failed but returns from this helper alone; the
    // calling test goes on. The name may contain a subfolder, which must already exist.
    void writeFile(const QString &name, const QByteArray &bytes, bool executable = false) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
    // The order of the lines matters: the manual window's test supplies the same values under
    // other keys, and the packaged till's test looks for Version on the fourth line. The three
    // values go into one arg() call, so a percent sign within an address is not taken for a
    // placeholder.
    void writeUpgraderIni(const QString &installed, const QString &versionUrl) {
        writeFile("Upgrader.ini", QStringLiteral("DownloadURL=%1\r\nExe=restarted.sh\r\nSave=update.pkg\r\n"
                                                 "Version=%2\r\nVersionURL=%3\r\n")
                                      .arg(url("/update/package.php"), installed, versionUrl)
                                      .toUtf8());
    }
    // A missing file and an empty one both give an empty array. Polling for a file that has yet to
    // appear relies on this; tests for absence ask QFile::exists instead.
    QByteArray readFile(const QString &name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Compares the whole path, so requests for the signature at /update/package.php.minisig are
    // not counted. Attempts that ran into a fault are, which is how the tests tell a retry from a
    // single download.
    int packageRequests() const {
        int count = 0;
        for (const auto &request : counterpart->Requests())
            count += request.path == "/update/package.php";
        return count;
    }
    // The demo deployment, its update addresses on this counterpart; its publisher key kept or left out.
    void writeDeploy(bool withKey) {
        QFile deploy(TOVAN_SOURCE_DIR "/demo/deploy.ini");
        QVERIFY(deploy.open(QIODevice::ReadOnly));
        QString settings = QString::fromUtf8(deploy.readAll());
        // The address has to stand in the demo file exactly like this; otherwise nothing is
        // replaced and the Upgrader would look for its updates at the demo's port instead of the
        // counterpart's.
        settings.replace("http://127.0.0.1:18080/update/", url("/update/"));
        // The newline at the front ties the match to the start of a line, and the match stops at
        // the line's end, so the key name stays with an empty value and the other settings are
        // untouched.
        if (!withKey)
            settings.replace(QRegularExpression("\npublic_key=[^\n]*"), "\npublic_key=");
        writeFile("deploy.ini", settings.toUtf8());
    }
    // minisign's own signature of `bytes` with the given secret key and trusted comment.
    QByteArray minisign(const QString &secretKey, const QByteArray &bytes, const QString &trustedComment) {
        // Holds the file to be signed and the signature beside it, and is deleted on return, so
        // the signature is read into memory first. Any failure on the way gives an empty array,
        // which callers have to tell apart from a real signature.
        QTemporaryDir scratch;
        QFile file(scratch.filePath("package"));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        QProcess tool;
        tool.start("minisign", {"-S", "-s", secretKey, "-m", file.fileName(), "-t", trustedComment});
        // Also false when minisign could not be started, so a machine without the tool ends up
        // here as well.
        if (!tool.waitForFinished(20000) || tool.exitCode() != 0)
            return {};
        QFile signature(file.fileName() + ".minisig");
        return signature.open(QIODevice::ReadOnly) ? signature.readAll() : QByteArray();
    }
    // Empty until the restarted script has put its record in place, so it can be polled.
    QString restartRecord() const { return QString::fromUtf8(readFile("restart-args.txt")).trimmed(); }
    // The script writes the number of its arguments and then the arguments. The Upgrader runs
    // inside the test process, so the process number it hands over is the test's own: with process
    // 4711 the record reads "1 /w:4711".
    QString expectedRestart() const { return "1 /w:" + QString::number(QCoreApplication::applicationPid()); }
    // True once the folder's rar.sh has run, since that script makes the copy.
    bool installed() const { return QFile::exists(path("installed.pkg")); }

private slots:
    void initTestCase() {
        tovan::counterpart::Options options;
        options.deployPath = TOVAN_SOURCE_DIR "/demo/deploy.ini";
        QProcess generate;
        // -W leaves the secret key without a password, so signing with it later needs no input at
        // a prompt.
        generate.start("minisign", {"-G", "-W", "-p", keys.filePath("other.pub"), "-s", keys.filePath("other.key")});
        QVERIFY(generate.waitForFinished(20000));
        QCOMPARE(generate.exitCode(), 0);
        counterpart = std::make_unique<Counterpart>(options);
        QVERIFY(counterpart->Start(0) > 0);
        qApp->installEventFilter(&watch);
        // Answers in place of a user, so no message waits for a click. A message with just an OK
        // button is answered at once and takes nothing from the list; with answers {true, false}
        // the first yes/no question gets yes, the second no, and further ones no.
        SetMessageObserver([this](const UpgraderMessage &message) -> std::optional<bool> {
            messages.append(message);
            if (message.buttons == MessageButtons::Ok)
                return true;
            return answers.isEmpty() ? false : answers.takeFirst();
        });
    }
    void cleanupTestCase() {
        // The observer holds a pointer to this object, so it is taken out before the object goes.
        SetMessageObserver({});
        counterpart.reset();
    }

    // Runs before each data row as well as each test. The folder comes first because the file
    // helpers write into it, and the counterpart must already be running because the settings
    // carry its address.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        counterpart->ClearFaults();
        counterpart->ClearRequests();
        // Version and package alone make an update that passes all checks, as the first test
        // shows. Tests that need another hash or a signature of their own pass the third and
        // fourth arguments.
        counterpart->SetUpdate("2.0", package.toStdString());
        messages.clear();
        answers.clear();
        watch.steps.clear();
        watch.windowsShown = 0;
        writeUpgraderIni("1.10", url("/update/version.php"));
        writeDeploy(true);
        // The installation's own script: keeps what it was given to install, so a test sees
        // exactly which bytes would have been unpacked.
        writeFile("rar.sh", "cp update.pkg installed.pkg\necho ran >> rar.log\n");
        // Changes to its own folder first, so the record lands there whatever folder it was
        // started from. The text goes to args.tmp and is then renamed, so a test that polls sees
        // either no record or a whole one, never half a line.
        writeFile("restarted.sh",
                  "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho \"$# $*\" > args.tmp && mv args.tmp restart-args.txt\n",
                  true);
    }

    void newerVersionIsDownloadedVerifiedInstalledAndRestarted() {
        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::Done);

        QVERIFY(messages.isEmpty());
        QCOMPARE(watch.windowsShown, 1);
        // How many steps there are depends on how the data arrives. The test therefore asks for a
        // beginning and an end, and in between only for rising values with the matching label.
        QVERIFY(watch.steps.size() >= 2);
        // The bar signals changes only, so a recorded 0 means that it stood at some other value
        // until the download began.
        QCOMPARE(watch.steps.first().value, 0);
        QCOMPARE(watch.steps.first().label, QString::fromStdString(kDownloadBeganText));
        for (qsizetype i = 1; i < watch.steps.size(); ++i) {
            QVERIFY(watch.steps[i].value > watch.steps[i - 1].value);
            QCOMPARE(watch.steps[i].label, QString::fromStdString(ProgressText(watch.steps[i].value, package.size())));
        }
        QCOMPARE(watch.steps.last().value, package.size());
        QCOMPARE(watch.steps.last().label, QStringLiteral("正在更新程序(300.00KB/300.00KB).."));

        QCOMPARE(readFile("installed.pkg"), package);
        // The script appends a line on each run, so exactly one line means it was run exactly
        // once.
        QCOMPARE(readFile("rar.log"), QByteArray("ran\n"));
        QVERIFY(!QFile::exists(path("update.pkg")));
        // The restarted program is a process of its own and may write its record after Run() has
        // returned, so the test polls for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(restartRecord(), expectedRestart(), 20000);
    }

    // Versions are compared as text, not as numbers: "1.10" and "1.2" agree up to the point, then
    // '1' is less than '2', so 1.2 is the newer one although 10 is more than 2. A numeric
    // comparison would turn the first and the last row round.
    void startComparesVersionsByteWise_data() {
        QTest::addColumn<QString>("installedVersion");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("updates");
        QTest::newRow("1.2 is newer than 1.10") << "1.10" << "1.2" << true;
        QTest::newRow("equal version") << "1.2" << "1.2" << false;
        QTest::newRow("1.10 is older than 1.2") << "1.2" << "1.10" << false;
    }
    void startComparesVersionsByteWise() {
        QFETCH(QString, installedVersion);
        QFETCH(QString, offered);
        QFETCH(bool, updates);
        counterpart->SetUpdate(offered.toStdString(), package.toStdString());
        writeUpgraderIni(installedVersion, url("/update/version.php"));

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::Done);

        QCOMPARE(installed(), updates);
        QCOMPARE(packageRequests(), updates ? 1 : 0);
        // When there is nothing to update, the download window does not even open.
        QCOMPARE(watch.windowsShown, updates ? 1 : 0);
        if (!updates) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, kCurrent);
        }
    }

    void versionReplyDecidesWhetherToDownload_data() {
        QTest::addColumn<int>("fault");  // a Fault::Kind, or -1 for a version host that isn't there
        QTest::addColumn<bool>("updates");
        QTest::newRow("host down") << -1 << false;
        QTest::newRow("HTTP 500") << int(Fault::Kind::HttpStatus) << false;
        QTest::newRow("reset before the reply") << int(Fault::Kind::ResetBeforeBody) << false;
        QTest::newRow("empty reply") << int(Fault::Kind::EmptyBody) << false;
        QTest::newRow("not JSON") << int(Fault::Kind::Garbage) << false;
        QTest::newRow("redirect loop") << int(Fault::Kind::RedirectLoop) << false;
        // A mark in front of the version reply is tolerated, whereas the same fault on the
        // signature gets the package refused in signatureFaultsAreRetriedOrRefused().
        QTest::newRow("byte-order mark before the JSON") << int(Fault::Kind::Bom) << true;
    }
    void versionReplyDecidesWhetherToDownload() {
        QFETCH(int, fault);
        QFETCH(bool, updates);
        // Listening briefly gets a port number that was free; after close() nobody answers there
        // and the connection fails. The package address still leads to the counterpart, so a
        // download started by mistake would be counted.
        if (fault < 0) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            writeUpgraderIni("1.10", QStringLiteral("http://127.0.0.1:%1/update/version.php").arg(port));
        } else {
            // Count 0 keeps the fault in place, so a second request for the version would fail
            // like the first.
            counterpart->AddFault(MakeFault("/update/version.php", Fault::Kind(fault), 0));
        }

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::Done);

        QCOMPARE(packageRequests(), updates ? 1 : 0);
        QCOMPARE(installed(), updates);
        // A failed version check looks to the user just like being up to date: the same single
        // message, with no question about a retry.
        if (!updates) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages[0].text, kCurrent);
        }
    }

    void withoutUpgraderIniTheProgramIsCurrent() {
        QVERIFY(QFile::remove(path("Upgrader.ini")));

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::Done);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, kCurrent);
        // Neither the version nor the package is asked for when the settings are missing.
        QVERIFY(counterpart->Requests().empty());
    }

    void failedDownloadIsRetriedFromTheBeginning() {
        // The fault is used up by the first request and breaks it off in the middle of the
        // package; the second request gets the whole of it.
        counterpart->AddFault(MakeFault("/update/package.php", Fault::Kind::ResetDuringBody, 1));
        answers = {true};

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::Done);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, kRetry);
        QCOMPARE(messages[0].caption, QStringLiteral("下载"));
        QCOMPARE(messages[0].buttons, MessageButtons::YesNo);
        // The exchange never resends by itself: one failed attempt, one retry.
        QCOMPARE(packageRequests(), 2);
        // Equality with the whole package also shows that the part received before the break was
        // not kept in front of the second download.
        QCOMPARE(readFile("installed.pkg"), package);
        QTRY_COMPARE_WITH_TIMEOUT(restartRecord(), expectedRestart(), 20000);
    }

    // The package host may send the Upgrader elsewhere; the progress is the final reply's.
    void aRedirectedPackageIsDownloaded() {
        // The redirect leads back to the same path but is used up by the first request, so the
        // second one gets the package itself. Both are counted, hence two requests without any
        // question to the user.
        Fault redirect = MakeFault("/update/package.php", Fault::Kind::Redirect, 1);
        redirect.status = 302;
        redirect.location = "/update/package.php";
        counterpart->AddFault(redirect);

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::Done);

        QVERIFY(messages.isEmpty());
        QCOMPARE(packageRequests(), 2);
        QCOMPARE(watch.steps.first().value, 0);
        QCOMPARE(watch.steps.last().value, package.size());
        QCOMPARE(readFile("installed.pkg"), package);
        QTRY_COMPARE_WITH_TIMEOUT(restartRecord(), expectedRestart(), 20000);
    }

    void declinedRetryLeavesTheManualWindow() {
        counterpart->AddFault(MakeFault("/update/package.php", Fault::Kind::ResetBeforeBody, 0));
        // The fault stays for all attempts: the first fails and is retried, the second fails and
        // is declined. This makes two messages and leaves no package file behind.
        answers = {true, false};

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::ManualWindow);

        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].text, kRetry);
        QVERIFY(start.ManualWindow()->isVisible());
        QCOMPARE(start.ManualWindow()->windowTitle(), QStringLiteral("<>"));
        QVERIFY(!QFile::exists(path("update.pkg")));
        QVERIFY(!QFile::exists(path("rar.log")));
    }

    void packageFailingVerificationIsNeverInstalled_data() {
        QTest::addColumn<QString>("offeredHash");
        QTest::newRow("another package's hash") << QString(64, QLatin1Char('0'));
        QTest::newRow("no hash offered") << QString();
    }
    void packageFailingVerificationIsNeverInstalled() {
        QFETCH(QString, offeredHash);
        // An offered hash is always passed here, in one row an empty one; this differs from
        // std::nullopt, which the signature tests pass.
        counterpart->SetUpdate("2.0", package.toStdString(), offeredHash.toStdString());

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::ManualWindow);

        // The package is fetched once and then refused. A failed check is final for this run and
        // brings no offer to retry, unlike a broken transfer.
        QCOMPARE(packageRequests(), 1);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, kVerificationFailed);
        QVERIFY(!QFile::exists(path("update.pkg")));
        QVERIFY(!QFile::exists(path("rar.log")));
        QVERIFY(!installed());
        QVERIFY(!QFile::exists(path("restart-args.txt")));
        QVERIFY(start.ManualWindow()->isVisible());
    }

    // Every package is signed by minisign; only the publisher's signature of this very package for
    // the announced version, newer than the installed one, gets it installed.
    void onlyThePublishersSignatureOfThisVersionInstalls_data() {
        QTest::addColumn<QString>("secretKey");       // "demo" (the pinned key's) or "other"
        QTest::addColumn<bool>("signsThisPackage");   // false: a signature of another file
        QTest::addColumn<QString>("trustedComment");
        QTest::addColumn<QString>("served");          // "whole", "truncated" or "none"
        QTest::addColumn<QString>("announced");
        QTest::addColumn<bool>("keyPinned");          // deploy.ini's [update] public_key
        QTest::addColumn<bool>("byHand");             // through the manual window instead of the start
        QTest::addColumn<QString>("message");         // empty: installed and restarted
        // Text after the version, separated by a space, is allowed: "version:2.0 build 7" still
        // counts as 2.0.
        QTest::newRow("the publisher's signature") << "demo" << true << "version:2.0 build 7" << "whole" << "2.0" << true << false << QString();
        QTest::newRow("another key") << "other" << true << "version:2.0" << "whole" << "2.0" << true << false << kSignatureInvalid;
        QTest::newRow("a signature of another file") << "demo" << false << "version:2.0" << "whole" << "2.0" << true << false << kSignatureInvalid;
        QTest::newRow("a truncated signature") << "demo" << true << "version:2.0" << "truncated" << "2.0" << true << false << kSignatureInvalid;
        QTest::newRow("no signature") << "demo" << true << "version:2.0" << "none" << "2.0" << true << false << kSignatureInvalid;
        // The bare number without "version:" in front is treated like a wrong version, although it
        // equals the announced one.
        QTest::newRow("no version in the trusted comment") << "demo" << true << "2.0" << "whole" << "2.0" << true << false << kSignedVersionDiffers;
        QTest::newRow("signed for another version than announced") << "demo" << true << "version:2.1" << "whole" << "2.0" << true << false << kSignedVersionDiffers;
        QTest::newRow("an old signed package offered as new") << "demo" << true << "version:1.00.27" << "whole" << "2.0" << true << false << kSignedVersionDiffers;
        // The start never fetches a version that isn't newer; the manual window fetches what the
        // check found, so there the signed version's age refuses it.
        QTest::newRow("an older signed version, by hand") << "demo" << true << "version:1.00.27" << "whole" << "1.00.27" << true << true << kSignedVersionNotNewer;
        QTest::newRow("no key in deploy.ini") << "demo" << true << "version:2.0" << "whole" << "2.0" << false << false << kNoPublicKey;
        QTest::newRow("no key in deploy.ini, by hand") << "demo" << true << "version:2.0" << "whole" << "2.0" << false << true << kNoPublicKey;
    }
    void onlyThePublishersSignatureOfThisVersionInstalls() {
        QFETCH(QString, secretKey);
        QFETCH(bool, signsThisPackage);
        QFETCH(QString, trustedComment);
        QFETCH(QString, served);
        QFETCH(QString, announced);
        QFETCH(bool, keyPinned);
        QFETCH(bool, byHand);
        QFETCH(QString, message);
        // The signature is made here and handed to the counterpart ready-made. The other file is
        // MakePackage(4096), which is the first 4096 bytes of the package, so a check that covered
        // just the beginning would wrongly accept it.
        QByteArray signature = minisign(secretKey == "demo" ? kDemoSecretKey : keys.filePath("other.key"),
                                        signsThisPackage ? package : MakePackage(4096), trustedComment);
        // Without this check a failing minisign would look like the row with no signature and pass
        // for the wrong reason.
        QVERIFY(!signature.isEmpty());
        if (served == "truncated")
            signature.chop(signature.size() / 3);
        else if (served == "none")
            signature.clear();
        // No hash is given, so the expected messages come from the signature checks and not from
        // the hash check tested above.
        counterpart->SetUpdate(announced.toStdString(), package.toStdString(), std::nullopt, signature.toStdString());
        writeDeploy(keyPinned);
        // A copy of the program as it was before the update, for the comparison at the end.
        writeFile("restarted.sh.old", readFile("restarted.sh"));

        std::unique_ptr<TForm1> window;
        // The by-hand row with version 1.00.27 is announced and signed alike, so the versions
        // agree, but against the installed 1.10 it is older: the third character '0' is less than
        // '1'.
        if (byHand) {
            window = std::make_unique<TForm1>(folder->path());
            window->show();
            // The first click fetches the version reply, the second starts the update. Each click
            // returns after its handler is done, so the results can be checked straight
            // afterwards.
            QTest::mouseClick(window->Button1, Qt::LeftButton);
            QTest::mouseClick(window->Button2, Qt::LeftButton);
        } else {
            UpgraderStart start(folder->path());
            QCOMPARE(start.Run(), message.isEmpty() ? StartEnd::Done : StartEnd::ManualWindow);
        }

        if (message.isEmpty()) {
            QVERIFY(messages.isEmpty());
            QCOMPARE(readFile("installed.pkg"), package);
            QTRY_COMPARE_WITH_TIMEOUT(restartRecord(), expectedRestart(), 20000);
            // The checks below hold for refusals only; an installed package has left its traces in
            // the folder.
            return;
        }
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);
        // Without a key nothing is fetched; a refused package is gone; the old program is untouched.
        QCOMPARE(packageRequests(), keyPinned ? 1 : 0);
        QVERIFY(!QFile::exists(path("update.pkg")));
        QVERIFY(!QFile::exists(path("rar.log")));
        QVERIFY(!installed());
        QCOMPARE(readFile("restarted.sh"), readFile("restarted.sh.old"));
        QVERIFY(!QFile::exists(path("restart-args.txt")));
    }

    // The signature travels as the package does: a transport failure asks to retry both, an
    // answer that is no signature refuses the package.
    void signatureFaultsAreRetriedOrRefused_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("reset before the reply") << int(Fault::Kind::ResetBeforeBody) << kRetry;
        QTest::newRow("reset during the reply") << int(Fault::Kind::ResetDuringBody) << kRetry;
        QTest::newRow("time-out") << int(Fault::Kind::Delay) << kRetry;
        QTest::newRow("HTTP 500") << int(Fault::Kind::HttpStatus) << kRetry;
        QTest::newRow("garbage") << int(Fault::Kind::Garbage) << kSignatureInvalid;
        QTest::newRow("empty reply") << int(Fault::Kind::EmptyBody) << kSignatureInvalid;
        QTest::newRow("byte-order mark before it") << int(Fault::Kind::Bom) << kSignatureInvalid;
    }
    void signatureFaultsAreRetriedOrRefused() {
        QFETCH(int, fault);
        QFETCH(QString, message);
        // Hits the first signature request only, so after a retry the signature arrives
        // undisturbed.
        Fault onSignature = MakeFault("/update/package.php.minisig", Fault::Kind(fault), 1);
        // Set in all rows but meant for the time-out row: 1500 ms is well over the 500 ms limit
        // set below.
        onSignature.delayMs = 1500;
        counterpart->AddFault(onSignature);
        tovan::SetTransportTimeoutMs(500);
        answers = {true};

        UpgraderStart start(folder->path());
        const StartEnd end = start.Run();
        // Put back before the first comparison. A failing QCOMPARE leaves the function at once and
        // would otherwise leave the short limit in force for the tests that follow.
        tovan::SetTransportTimeoutMs(tovan::kDefaultTransportTimeoutMs);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, message);
        if (message == kRetry) {
            QCOMPARE(end, StartEnd::Done);
            // The retry fetches the package again too, although the first copy had arrived and
            // only its signature was missing.
            QCOMPARE(packageRequests(), 2);
            QCOMPARE(readFile("installed.pkg"), package);
            QTRY_COMPARE_WITH_TIMEOUT(restartRecord(), expectedRestart(), 20000);
        } else {
            QCOMPARE(end, StartEnd::ManualWindow);
            QVERIFY(!installed());
            QVERIFY(!QFile::exists(path("update.pkg")));
        }
    }

    // A till whose programs belong to root: the verified package and its signature go to the
    // spool, and the root-side installer's word decides the end.
    void aPackagedTillHandsThePackageToTheRootSideInstaller_data() {
        QTest::addColumn<QString>("installerSays");
        QTest::addColumn<QString>("message");
        QTest::newRow("installed") << "installed 2.0" << QString();
        QTest::newRow("refused") << "refused signed by another key" << QStringLiteral("安装程序拒绝了升级包，未安装");
        QTest::newRow("failed") << "failed dpkg ended with 1" << QStringLiteral("升级包安装失败，未安装");
    }
    void aPackagedTillHandsThePackageToTheRootSideInstaller() {
        QFETCH(QString, installerSays);
        QFETCH(QString, message);
        const QByteArray signature = minisign(kDemoSecretKey, package, "version:2.0");
        counterpart->SetUpdate("2.0", package.toStdString(), std::nullopt, signature.toStdString());
        QDir program(folder->path());
        // These two folders are what sets this program folder apart from the other tests', where
        // the folder's own rar.sh does the installing.
        QVERIFY(program.mkdir("update-spool") && program.mkdir("update-result"));
        // The root side, played by the test: it answers once the package is in the spool.
        QByteArray spooled, spooledSignature;
        // Ticks inside the event loop that Run() keeps going, so the test can answer while the
        // Upgrader waits, without a second thread.
        QTimer installer;
        connect(&installer, &QTimer::timeout, [&] {
            // Package and signature are read in the tick that first finds the package, so both
            // must be complete by then. A signature that arrived after the package could be
            // missed.
            if (!QFile::exists(path("update-spool/tovan.deb")))
                return;
            // Stopped before anything else, so the answer is given once even if a later step lets
            // events through.
            installer.stop();
            spooled = readFile("update-spool/tovan.deb");
            spooledSignature = readFile("update-spool/tovan.deb.minisig");
            writeFile("update-result/result", installerSays.toUtf8() + "\n");
            // The window belongs to the Upgrader, so it has to be looked up among the open ones.
            // The tick comes after the result is written, so the window finds the answer there at
            // once.
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *window = qobject_cast<TfmDownload *>(widget)) {
                    tovan::testing::KeepScreenshot(*window, QStringLiteral("upgrader-installing"));
                    window->InstallerTick();
                }
        });
        installer.start(20);

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), message.isEmpty() ? StartEnd::Done : StartEnd::ManualWindow);

        QCOMPARE(spooled, package);
        QCOMPARE(spooledSignature, signature);
        QVERIFY(!QFile::exists(path("update.pkg")));
        // The installation's script is not the packaged till's installer; the kiosk session, not
        // the Upgrader, starts the installed terminal again.
        QVERIFY(!QFile::exists(path("rar.log")));
        QVERIFY(!QFile::exists(path("restart-args.txt")));
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(messages[0].text, message);
        // What the installer installed is the installed version from now on.
        QCOMPARE(QString::fromUtf8(readFile("Upgrader.ini")).split("\r\n").value(3),
                 message.isEmpty() ? QStringLiteral("Version=2.0") : QStringLiteral("Version=1.10"));
    }

    void anEarlierInstallersWordIsNotTaken() {
        QDir program(folder->path());
        QVERIFY(program.mkdir("update-result"));
        writeFile("update-result/result", "installed 1.9\n");
        // A result counts only if it was written after the given time. With a file from 12:00:10,
        // asking from 12:00:11 on finds it too old and stays pending, while asking from 12:00:09
        // on accepts it. Equal times are not covered here.
        const QDateTime after = QFileInfo(path("update-result/result")).lastModified().addSecs(1);
        QCOMPARE(ReadInstallerResult(folder->path(), after), InstallerResult::Pending);
        QCOMPARE(ReadInstallerResult(folder->path(), after.addSecs(-2)), InstallerResult::Installed);
    }

    void lockedPackagePathIsRefused_data() {
        QTest::addColumn<bool>("folderInTheWay");
        QTest::newRow("another Upgrader is downloading") << false;
        QTest::newRow("the path can't be a file") << true;
    }
    void lockedPackagePathIsRefused() {
        QFETCH(bool, folderInTheWay);
        // The name must be the one the Upgrader locks for itself, or the two would not meet.
        // Declared before the start, so the lock is held for the whole run; in the folder row it
        // is never taken.
        QLockFile otherRun(path("update.pkg.lock"));
        if (folderInTheWay)
            QVERIFY(QDir(folder->path()).mkdir("update.pkg"));
        else
            QVERIFY(otherRun.tryLock(0));

        UpgraderStart start(folder->path());
        QCOMPARE(start.Run(), StartEnd::ManualWindow);

        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, kLocked);
        QCOMPARE(packageRequests(), 0);
        QVERIFY(!QFile::exists(path("rar.log")));
        // The folder in the way must still be there afterwards. In the other row the path doesn't
        // exist, for which isDir() is false as well.
        QCOMPARE(QFileInfo(path("update.pkg")).isDir(), folderInTheWay);
    }

    void manualWindowChecksThenUpdates() {
        // The keys are meaningless and the values stand in the usual order, so the manual window
        // reads this file by line position and not by name. No address is given in it; those come
        // from deploy.ini.
        writeFile("Upgrader.ini", "a=\nb=restarted.sh\nc=update.pkg\nd=1.10\n");

        TForm1 window(folder->path());
        window.show();
        // Updating before any check must be refused without a request, as there is no version
        // reply to go by yet.
        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("还没有检查最新版本"));
        QCOMPARE(packageRequests(), 0);

        QTest::mouseClick(window.Button1, Qt::LeftButton);
        // After the check the window's title is the version reply as received, so it can be parsed
        // as JSON.
        const auto reply = nlohmann::json::parse(window.windowTitle().toStdString());
        QCOMPARE(reply.at("version").get<std::string>(), std::string("2.0"));

        QTest::mouseClick(window.Button2, Qt::LeftButton);
        QCOMPARE(readFile("installed.pkg"), package);
        QVERIFY(!window.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(restartRecord(), expectedRestart(), 20000);
    }

    void manualWindowWithoutSettingsChecksNothing() {
        // Upgrader.ini still names a working version address, yet the check finds nothing: without
        // deploy.ini the manual window does not fall back on it.
        QVERIFY(QFile::remove(path("deploy.ini")));
        TForm1 window(folder->path());
        QTest::mouseClick(window.Button1, Qt::LeftButton);
        QCOMPARE(window.windowTitle(), QStringLiteral("0"));
    }

    void downloadWindowShowsTheWorkersReports() {
        // Made from an empty plan and never shown. The reports are called directly, as they would
        // come in during a download, so this needs no network and the watch records nothing.
        TfmDownload window(DownloadPlan{});
        QCOMPARE(window.windowTitle(), QStringLiteral("正在更新程序"));
        QCOMPARE(window.size(), QSize(329, 165));
        QCOMPARE(window.LabelState->text(), QStringLiteral("正在连接.."));

        window.DownloadBegan(2 * 1024 * 1024);
        QCOMPARE(window.LabelState->text(), QStringLiteral("正在下载升级程序.."));
        QCOMPARE(window.ProgressBar1->maximum(), 2 * 1024 * 1024);
        QCOMPARE(window.ProgressBar1->value(), 0);

        // Each amount gets its own unit: 1536 / 1024 is 1.50KB, while the total of 2097152 bytes
        // reads 2.00MB. The bar itself keeps counting in bytes.
        window.DownloadProgress(1536, 2 * 1024 * 1024);
        QCOMPARE(window.LabelState->text(), QStringLiteral("正在更新程序(1.50KB/2.00MB).."));
        QCOMPARE(window.ProgressBar1->value(), 1536);
    }
};

// Creates the application object before the test object, which the event filter and the windows
// need. The include below is required because a class with Q_OBJECT is defined in this source
// file.
QTEST_MAIN(TestUpgrader)
#include "TestUpgrader.moc"
