/*
 * Tests the handover between program instances with real processes, since the name has to be held
 * and released across process borders. A helper program registers under a name, prints "ready" and
 * runs until it is asked to close or is killed. Each test makes up its own name, so parallel runs
 * and a running program do not disturb it. The helper's exit code tells what happened: 0 after a
 * close request, 3 when the name was taken.
 */
#include "platform/SingleInstance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using tovan::platform::SingleInstance;

class TestSingleInstance : public QObject {
    Q_OBJECT

    QString uniqueName() const { return QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::Id128); }

    // Starts the helper process registered under `name` and waits until it says it listens.
    static bool startHelper(QProcess &process, const QString &name) {
        process.start(QStringLiteral(SINGLE_INSTANCE_HELPER), {name});
        if (!process.waitForStarted(10000))
            return false;
        // The output may arrive in pieces, so this waits for a whole line. A helper that ends
        // without printing one makes the wait fail, and the test stops there.
        while (!process.canReadLine())
            if (!process.waitForReadyRead(10000))
                return false;
        return process.readLine().trimmed() == "ready";
    }

private slots:
    void nobodyAnswersWhenNoInstanceRuns() {
        QVERIFY(!SingleInstance::askRunningToClose(uniqueName()));
    }

    void runningProcessClosesWhenAskedAndTheNewOneTakesOver() {
        const QString name = uniqueName();
        QProcess old;
        QVERIFY(startHelper(old, name));

        QVERIFY(SingleInstance::askRunningToClose(name, 5000));
        QVERIFY(old.waitForFinished(10000));
        QCOMPARE(old.exitStatus(), QProcess::NormalExit);
        QCOMPARE(old.exitCode(), 0);

        SingleInstance next(name);
        QVERIFY(next.listen());
    }

    void secondInstanceCannotRegisterWhileTheFirstHoldsTheName() {
        const QString name = uniqueName();
        QProcess first;
        QVERIFY(startHelper(first, name));

        QProcess second;
        second.start(QStringLiteral(SINGLE_INSTANCE_HELPER), {name});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 3);

        // Nobody asks this helper to close, so it would otherwise run on.
        first.kill();
        first.waitForFinished();
    }

    void nameOfAKilledProcessIsTakenOver() {
        const QString name = uniqueName();
        QProcess crashed;
        QVERIFY(startHelper(crashed, name));
        crashed.kill();
        // The process must be gone before the name is tried, or it might still hold it.
        QVERIFY(crashed.waitForFinished(10000));

        QVERIFY(!SingleInstance::askRunningToClose(name));
        SingleInstance next(name);
        QVERIFY(next.listen());
    }

    void runtimeFolderSeparatesInstances() {
        const QString name = uniqueName();
        QTemporaryDir runtime;
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        SingleInstance inFolder(name);
        QVERIFY(inFolder.listen());
        QVERIFY(tovan::platform::singleInstanceLockPath(name).startsWith(runtime.path()));
        // qgetenv gives an empty value for an unset variable, so that case is restored by
        // unsetting it.
        if (saved.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", saved);
        // Outside that folder nobody runs under the name.
        QVERIFY(!SingleInstance::askRunningToClose(name));
    }

    void inProcessInstanceAnswersAndSignals() {
        const QString name = uniqueName();
        SingleInstance running(name);
        QVERIFY(running.listen());
        QSignalSpy closing(&running, &SingleInstance::closeRequested);

        // The asking side blocks, so it runs in a process of its own while this one serves.
        QProcess asker;
        asker.start(QStringLiteral(SINGLE_INSTANCE_HELPER), {QStringLiteral("--ask"), name});
        // Waiting for the signal runs this process's event loop, which lets the instance answer
        // the asker.
        QVERIFY(closing.wait(10000));
        QVERIFY(asker.waitForFinished(10000));
        QCOMPARE(asker.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "TestSingleInstance.moc"
