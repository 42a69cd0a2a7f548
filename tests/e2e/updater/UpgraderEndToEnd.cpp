// The real Upgrader against the real counterpart: a demo program folder whose rar.sh
// unpacks the downloaded tar.gz, and the new program that comes out of it started with
// "/w:" and the Upgrader's process id.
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

// main fills these three from the command line before any test runs, so the fixture reads them
// without checking.
QString gUpgrader;
QString gCounterpart;
QString gSourceDir;

// An existing file is replaced whole. When the file can't be opened, ASSERT_TRUE records the
// failure and returns from this helper, not from its caller.
void WriteFile(const QString &path, const QByteArray &bytes, bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// A file that can't be opened reads as empty, so a comparison with the expected text fails and
// shows the difference.
QByteArray ReadFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits for a condition that another process brings about; the limit only guards a hang.
template <typename Condition>
bool WaitFor(Condition condition, int limitMs = 30000) {
    // The condition is tried before the deadline is looked at, so one that already holds returns
    // without a sleep. The sleep blocks this thread's event loop, so a condition that needs events
    // has to pump them itself, as the one in SetUp does.
    QDeadlineTimer deadline(limitMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

class UpgraderEndToEnd : public testing::Test {
protected:
    QTemporaryDir work;
    QProcess counterpart;
    QString base;

    void SetUp() override {
        ASSERT_TRUE(work.isValid());
        counterpart.setProgram(gCounterpart);
        // Port 0 leaves the choice of port to the system; the counterpart prints the port it got
        // as its first line.
        counterpart.setArguments({"--port", "0", "--deploy", gSourceDir + "/demo/deploy.ini", "--db",
                                  work.filePath("counterpart.sqlite")});
        // Only the error output is passed through. Standard output stays in the pipe, where the
        // port is read from.
        counterpart.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        counterpart.start();
        ASSERT_TRUE(counterpart.waitForStarted());
        // No event loop runs here, so waitForReadyRead moves the bytes out of the pipe.
        // canReadLine holds back until the line end is there, so half a port number is never
        // parsed.
        ASSERT_TRUE(WaitFor([&] {
            counterpart.waitForReadyRead(100);
            return counterpart.canReadLine();
        }));
        const int port = counterpart.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
        base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

    void TearDown() override {
        counterpart.kill();
        // The process must be gone before the temporary folder with its database is removed.
        counterpart.waitForFinished();
    }

    void PublishUpdate(const QString &version, const QByteArray &package) {
        // JSON can't carry raw bytes, so the archive travels as base64.
        QJsonObject body{{"version", version}, {"package_base64", QString::fromLatin1(package.toBase64())}};
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(base + "/admin/update"));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
        reply->deleteLater();
    }

    // A tar.gz holding a new "Tovan" that records how it was started.
    QByteArray MakePackage() {
        const QString source = work.filePath("package");
        QDir().mkpath(source);
        // The script writes to a temporary name and renames it, so whoever waits for started.txt
        // never finds it half written.
        WriteFile(source + "/Tovan",
                  "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho \"new $# $*\" > started.tmp && mv started.tmp started.txt\n",
                  true);
        QProcess tar;
        // With -C the archive holds plain "Tovan" without a folder, so unpacking it in the program
        // folder replaces the old one.
        tar.start("tar", {"-czf", work.filePath("package.tar.gz"), "-C", source, "Tovan"});
        EXPECT_TRUE(tar.waitForFinished());
        EXPECT_EQ(tar.exitCode(), 0);
        return ReadFile(work.filePath("package.tar.gz"));
    }
};

TEST_F(UpgraderEndToEnd, ClosesTheRunningProgramDownloadsUnpacksAndStartsTheNewProgram) {
    PublishUpdate("2.0", MakePackage());
    // This process stands in for the running program that the Upgrader asks to close first.
    tovan::platform::SingleInstance running(QStringLiteral("云舟餐饮管理系统"));
    ASSERT_TRUE(running.listen());
    bool askedToClose = false;
    QObject::connect(&running, &tovan::platform::SingleInstance::closeRequested, [&] { askedToClose = true; });

    const QString program = work.filePath("program");
    QDir().mkpath(program);
    // Version 1.10 is below the published 2.0, which makes the update due. One arg() call fills
    // both %1 markers.
    WriteFile(program + "/Upgrader.ini",
              QStringLiteral("DownloadURL=%1/update/package.php\r\nExe=Tovan\r\nSave=update.tar.gz\r\n"
                             "Version=1.10\r\nVersionURL=%1/update/version.php\r\n")
                  .arg(base)
                  .toUtf8());
    WriteFile(program + "/rar.sh", "tar -xzf update.tar.gz\n");
    // The old program would leave "old" in the same file, so a start of the wrong one shows.
    WriteFile(program + "/Tovan", "#!/bin/sh\necho old > \"$(dirname \"$0\")/started.txt\"\n", true);

    QProcess upgrader;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TOVAN_HOME", program);
    environment.remove("QT_QPA_PLATFORM");
    upgrader.setProcessEnvironment(environment);
    upgrader.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop untilEnded;
    QObject::connect(&upgrader, &QProcess::finished, &untilEnded, &QEventLoop::quit);
    upgrader.start(gUpgrader, {});
    ASSERT_TRUE(upgrader.waitForStarted());
    // Taken while the process runs, because QProcess reports 0 once it has ended.
    const qint64 upgraderPid = upgrader.processId();
    // The close request arrives through this process's event loop while the Upgrader runs.
    QTimer::singleShot(60000, &untilEnded, &QEventLoop::quit);
    // waitForFinished would block this thread, and closeRequested would not be delivered. The loop
    // also ends after 60 seconds, so the state is checked next.
    untilEnded.exec();
    ASSERT_EQ(upgrader.state(), QProcess::NotRunning);
    EXPECT_EQ(upgrader.exitCode(), 0);
    EXPECT_TRUE(askedToClose);

    ASSERT_TRUE(WaitFor([&] { return QFile::exists(program + "/started.txt"); }));
    // For process id 4321 the line reads "new 1 /w:4321": one argument, then the argument itself.
    EXPECT_EQ(ReadFile(program + "/started.txt").trimmed(), "new 1 /w:" + QByteArray::number(upgraderPid));
    EXPECT_FALSE(QFile::exists(program + "/update.tar.gz"));
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest has taken its own flags out of argv by now, so the program name and three
    // paths remain.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s UPGRADER COUNTERPART SOURCE_DIR\n", argv[0]);
        return 2;
    }
    gUpgrader = QString::fromLocal8Bit(argv[1]);
    gCounterpart = QString::fromLocal8Bit(argv[2]);
    gSourceDir = QString::fromLocal8Bit(argv[3]);
    return RUN_ALL_TESTS();
}
