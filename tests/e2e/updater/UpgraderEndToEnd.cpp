// The real Upgrader against the real counterpart: a demo program folder whose rar.sh
// unpacks the downloaded tar.gz, signed by the demo publisher with Debian's minisign, and the
// new program that comes out of it started with "/w:" and the Upgrader's process id.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "platform/SingleInstance.h"

namespace {

// Runs the finished Upgrader and counterpart programs as child processes, with nothing of theirs
// simulated but the package contents. For each test the fixture starts a new counterpart on a port
// of its choosing, and the tests publish a package to it over HTTP. One test then lets the
// Upgrader fetch it and watches the files that appear in a temporary program folder; the other
// downloads package and signature and checks them with minisign. The three paths below come from
// the command line and must be set before the tests run, since the fixture's setup already uses
// them.
QString gUpgrader;
QString gCounterpart;
QString gSourceDir;

// A failed ASSERT here ends this helper alone, not the test that called it; the test goes on, but
// is reported as failed.
void WriteFile(const QString &path, const QByteArray &bytes, bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    // The shell scripts written as "Tovan" are started as programs, so they need the owner's
    // execute bit; rar.sh is written without it.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A file that can't be opened reads as empty, so a missing file shows up as a failed comparison in
// the calling test.
QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits for a condition that another process brings about; the limit only guards a hang.
template <typename Condition>
bool WaitFor(Condition condition, int limitMs = 30000) {
    QDeadlineTimer deadline(limitMs);
    // The condition is tested before the deadline, so it gets one more try after the last sleep.
    // The sleep blocks this thread and no Qt events are handled meanwhile: a condition that
    // depends on a signal or a socket must do its own waiting.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Each test gets its own folder, counterpart process and database, so an update published by one
// test can't be served in another.
class UpgraderEndToEnd : public testing::Test {
protected:
    QTemporaryDir work;
    QProcess counterpart;
    QString base;

    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        counterpart.setProgram(gCounterpart);
        // Port 0 lets the system pick a free port. The counterpart tells which one in the first
        // line of its standard output, so that channel is kept for reading here while its errors
        // go to the console.
        counterpart.setArguments({"--port", "0", "--deploy", gSourceDir + "/demo/deploy.ini", "--db",
                                  work.filePath("counterpart.sqlite")});
        counterpart.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        counterpart.start();
        ASSERT_TRUE(counterpart.waitForStarted());
        ASSERT_TRUE(WaitFor([&] {
            // waitForReadyRead moves the child's output into the QProcess buffer, which no event
            // loop does at this point. Waiting for a whole line keeps a half-written port, such as
            // "41" of "41873", from being parsed.
            counterpart.waitForReadyRead(100);
            return counterpart.canReadLine();
        }));
        const int port = counterpart.readLine().trimmed().toInt();
        // toInt gives 0 for a line that is not a number, so an error text in place of the port
        // stops the test here.
        ASSERT_GT(port, 0);
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    void TearDown() override {
        counterpart.kill();
        counterpart.waitForFinished();
    }

    // Without a signature the counterpart signs with the demo key itself.
    void PublishUpdate(const QString &version, const QByteArray &package, const QByteArray &signature = {}) {
        QJsonObject body{{"version", version}, {"package_base64", QString::fromLatin1(package.toBase64())}};
        if (!signature.isEmpty())
            body.insert("signature", QString::fromUtf8(signature));
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(base + "/admin/update"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        // The manager works through the event loop, so a local loop runs until the reply is
        // finished. The body posted is JSON, with the package in base64 because its bytes are not
        // text.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        reply->deleteLater();
    }

    QByteArray Get(const QString &path) {
        QNetworkAccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(base + path)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        // deleteLater takes effect only when control returns to an event loop, so the reply can
        // still be read here. An HTTP error gives an empty result.
        return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    }

    // Runs minisign; its exit status.
    static int Minisign(const QStringList &arguments) {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::ForwardedChannels);
        tool.start("minisign", arguments);
        // -1 stands for a tool that could not be started or took longer than 20 seconds, and so
        // differs from the 0 that the tests expect.
        return tool.waitForFinished(20000) ? tool.exitCode() : -1;
    }

    // A tar.gz holding a new "Tovan" that records how it was started.
    QByteArray MakePackage() {
        const QString source = work.filePath("package");
        QDir().mkpath(source);
        // The script writes its argument count and arguments to started.tmp and then renames it.
        // The test reads started.txt as soon as it exists, and the rename makes the file appear
        // with its line already complete. Started with "/w:1234" it records "new 1 /w:1234".
        WriteFile(source + "/Tovan",
                  "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho \"new $# $*\" > started.tmp && mv started.tmp started.txt\n",
                  true);
        QProcess tar;
        tar.start("tar", {"-czf", work.filePath("package.tar.gz"), "-C", source, "Tovan"});
        EXPECT_TRUE(tar.waitForFinished());
        EXPECT_EQ(tar.exitCode(), 0);
        return ReadFile(work.filePath("package.tar.gz"));
    }
};

TEST_F(UpgraderEndToEnd, ClosesTheRunningProgramDownloadsUnpacksAndStartsTheNewProgram) {
    const QByteArray package = MakePackage();
    ASSERT_EQ(Minisign({"-S", "-s", gSourceDir + "/demo/demo-only-update-secret.key", "-m", work.filePath("package.tar.gz"),
                        "-t", "version:2.0"}),
              0);
    PublishUpdate("2.0", package, ReadFile(work.filePath("package.tar.gz.minisig")));
    // This process stands in for the running program that the Upgrader asks to close first.
    tovan::platform::SingleInstance running(QStringLiteral("云舟餐饮管理系统"));
    ASSERT_TRUE(running.listen());
    bool askedToClose = false;
    QObject::connect(&running, &tovan::platform::SingleInstance::closeRequested, [&] { askedToClose = true; });

    const QString program = work.filePath("program");
    QDir().mkpath(program);
    WriteFile(program + "/Upgrader.ini",
              QStringLiteral("DownloadURL=%1/update/package.php\r\nExe=Tovan\r\nSave=update.tar.gz\r\n"
                             "Version=1.10\r\nVersionURL=%1/update/version.php\r\n")
                  .arg(base)
                  .toUtf8());
    WriteFile(program + "/rar.sh", "tar -xzf update.tar.gz\n");
    // The demo deployment pins the demo publisher's key.
    ASSERT_TRUE(QFile::copy(gSourceDir + "/demo/deploy.ini", program + "/deploy.ini"));
    // The old program would leave "old" in the same started.txt, so the final comparison also
    // tells whether the unpacked file replaced it before the start.
    WriteFile(program + "/Tovan", "#!/bin/sh\necho old > \"$(dirname \"$0\")/started.txt\"\n", true);

    QProcess upgrader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TOVAN_HOME", program);
    environment.remove("QT_QPA_PLATFORM");
    upgrader.setProcessEnvironment(environment);
    upgrader.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop untilEnded;
    // The end of the Upgrader is awaited in an event loop and not with waitForFinished, which
    // would block this thread and leave the close request unanswered. The signal is connected
    // before the start so that an early exit is not missed.
    QObject::connect(&upgrader, &QProcess::finished, &untilEnded, &QEventLoop::quit);
    upgrader.start(gUpgrader, {});
    ASSERT_TRUE(upgrader.waitForStarted());
    // The id is taken while the process runs, because QProcess reports 0 once it has ended.
    const qint64 upgraderPid = upgrader.processId();
    // The close request arrives through this process's event loop while the Upgrader runs.
    QTimer::singleShot(60000, &untilEnded, &QEventLoop::quit);
    untilEnded.exec();
    // If the 60-second timer ended the loop, the Upgrader is still running and the test stops
    // here.
    ASSERT_EQ(upgrader.state(), QProcess::NotRunning);
    EXPECT_EQ(upgrader.exitCode(), 0);
    EXPECT_TRUE(askedToClose);

    // The new program is a separate process that may still be starting when the Upgrader has
    // exited, hence the wait.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(program + "/started.txt"); }));
    EXPECT_EQ(ReadFile(program + "/started.txt").trimmed(), "new 1 /w:" + QByteArray::number(upgraderPid));
    EXPECT_FALSE(QFile::exists(program + "/update.tar.gz"));
}

// The demo's signature is minisign's own format: the stock tool accepts it with the key that the
// demo's deploy.ini pins.
TEST_F(UpgraderEndToEnd, TheCounterpartSignsWithTheDemoKeyBesideThePackage) {
    PublishUpdate("2.0", MakePackage());
    WriteFile(work.filePath("served.tar.gz"), Get("/update/package.php"));
    // minisign looks for the signature beside the file, under the same name with ".minisig" added,
    // so the two names must match.
    WriteFile(work.filePath("served.tar.gz.minisig"), Get("/update/package.php.minisig"));
    QFile deploy(gSourceDir + "/demo/deploy.ini");
    ASSERT_TRUE(deploy.open(QIODevice::ReadOnly));
    // Takes the text after the first "public_key=" up to the end of that line; trimming also drops
    // a carriage return. Without such an entry the result is empty and the next check stops the
    // test.
    const QString key = QString::fromUtf8(deploy.readAll()).section("public_key=", 1).section('\n', 0, 0).trimmed();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(Minisign({"-V", "-P", key, "-m", work.filePath("served.tar.gz")}), 0);
    // The newlines on both sides make this match the whole line, so "version:2.0.1" would not pass
    // for "version:2.0".
    EXPECT_TRUE(ReadFile(work.filePath("served.tar.gz.minisig")).contains("\ntrusted comment: version:2.0\n"));
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // Counted after InitGoogleTest, which removes its own options such as --gtest_filter from argc
    // and argv; what remains must be the program name and three paths.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s UPGRADER COUNTERPART SOURCE_DIR\n", argv[0]);
        return 2;
    }
    gUpgrader = QString::fromLocal8Bit(argv[1]);
    gCounterpart = QString::fromLocal8Bit(argv[2]);
    gSourceDir = QString::fromLocal8Bit(argv[3]);
    return RUN_ALL_TESTS();
}
