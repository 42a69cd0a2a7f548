// The settings page on the real main window: the maintenance password in front of it, the stored
// values it shows (the PRINT58.kvx and PRINTNAME.kvx overrides included), and saving, which writes
// the files and starts the program again in the same program folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "platform/SecretStore.h"
#include "request/TextCodec.h"
#include "session/LocalFiles.h"
#include "session/TF_INPUTBOX.h"
#include "settings/SettingsForm.h"
#include "settings/SettingsPage.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"

using namespace tovan;
using tovan::testing::TillFixture;

// The tests put files into the fixture's program folder, load them into the shared Settings, open
// the page through the maintenance prompt and then read the widgets or, after a save, the files.
// The observer set by answerPrompt answers the prompt, so it has to be in place before the click
// that opens it. Saving starts a small script from a scratch folder instead of the real program,
// and the record it leaves shows how it was started. Settings files, the environment and the
// display name outlive a test, so cleanup or the test itself puts them back.
class TestSettingsPage : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Kept apart from the program folder, so the restart record can tell the program's own folder
    // from the one named in TOVAN_HOME.
    QTemporaryDir scratch;
    std::unique_ptr<TF_MAIN> main;
    SettingsPage *page = nullptr;

    QString restartScript() const { return QDir(scratch.path()).filePath(QStringLiteral("Tovan")); }
    // Written by the script beside itself, so this path has to match the name used in the script's
    // text.
    QString restartRecord() const { return QDir(scratch.path()).filePath(QStringLiteral("restarted")); }

    // A failed QVERIFY leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    void writeFile(const QString &name, const QByteArray &bytes) {
        QFile file(QDir(fixture.FolderPath()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A file that cannot be opened reads as empty, the same as an empty file; exists tells the two
    // apart.
    QByteArray readFile(const QString &name) const {
        QFile file(QDir(fixture.FolderPath()).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString &name) const { return fixture.Folder().Has(name); }

    // The maintenance prompt answered with `answer`: confirmed, or cancelled when it is null.
    void answerPrompt(const QString &answer, QString *prompt = nullptr) {
        // The answer is captured by value because the prompt opens after this method has returned.
        // The title goes through a pointer, so the caller's string has to live until the prompt
        // has been shown.
        SetInputBoxObserver([answer, prompt](TF_INPUTBOX &box) {
            if (prompt) *prompt = box.windowTitle();
            QTest::keyClicks(box.Edit1, answer);
            (answer.isNull() ? box.Button2 : box.Button1)->click();
        });
    }

    bool pageShown() const { return main->Pages->currentWidget() == page; }

    // The stored settings of a terminal whose installation placed both override files.
    void storeSettingsWithOverrides() {
        // The stored print format and printer name deliberately differ from the two override files
        // below, so a test can see which source won.
        const QStringList setup = {
            QStringLiteral("站点信息=二号收银台"), QStringLiteral("显示模式=2"),   QStringLiteral("打印格式=0"),
            QStringLiteral("打印机名称=前台打印机"), QStringLiteral("交班模式=1"), QStringLiteral("退款打单数量=2"),
            QStringLiteral("支付成功弹框时间=5"), QStringLiteral("发票二维码的方式=3"), QStringLiteral("发票二维码有效期=7"),
            QStringLiteral("发票温馨提示=谢谢^^再见"), QStringLiteral("是否显示发票备注框=1"),
            QStringLiteral("默认发票备注=餐费"), QStringLiteral("云舟门店编号=YZ-88"),
            QStringLiteral("开票**=") + platform::SecretStore().Protect(QStringLiteral("kp2026")),
        };
        QVERIFY(WriteLines(QDir(fixture.FolderPath()).filePath(QStringLiteral("setup.ini")), setup));
        writeFile(QStringLiteral("PRINTNAME.kvx"), QByteArray::fromStdString(Utf8ToGbk("厨房打印机\r\n")));
        // Left empty: the presence of this file is enough to select the 58 layout.
        writeFile(QStringLiteral("PRINT58.kvx"), QByteArray());
        // Stored in protected form, as a save leaves it, so the page has to recover the plain text
        // to show it.
        QVERIFY(WriteLines(QDir(fixture.FolderPath()).filePath(QStringLiteral("TKMM.KVX")),
                           {platform::SecretStore().Protect(QStringLiteral("tk6688"))}));
        // Loaded after all the files are written and before the page is opened, so the shared
        // settings match the folder.
        QVERIFY(LoadSettings(Settings(), fixture.Folder()));
    }

    void openPage() {
        answerPrompt(QStringLiteral("weihu2026"));
        main->SPD_SZClick();
        // Can be checked straight after the click, because the prompt has been answered and closed
        // by the time the click returns.
        QVERIFY(pageShown());
    }

private slots:
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // What the page starts again after saving: a stand-in program that notes its folder and
        // the program folder it was given.
        QFile script(restartScript());
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Notes two lines, the working folder and then TOVAN_HOME, which the saving test compares
        // in that order.
        script.write("#!/bin/sh\nprintf '%s\\n%s\\n' \"$(pwd)\" \"$TOVAN_HOME\" > \"$(dirname \"$0\")/restarted\"\n");
        script.close();
        // Without the execute permission the page could not start the script.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("TOVAN_HOME", fixture.FolderPath().toUtf8());
    }

    void init() {
        fixture.Reset();
        // A record left by an earlier test would satisfy the wait for the restart at once.
        QFile::remove(restartRecord());
        main = fixture.OpenMainWindow();
        // The second argument is the program the page starts after saving; here it is the script.
        page = new SettingsPage(*main, restartScript());
        main->AddPage(page);
        QApplication::setActiveWindow(main.get());
    }

    void cleanup() {
        // The observer is removed so that it cannot answer a prompt in a later test.
        SetInputBoxObserver({});
        main.reset();
        // A save changes the application's display name, which belongs to the whole process and
        // not to the window.
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tovan"));
        QVERIFY(WriteLines(QDir(fixture.FolderPath()).filePath(QStringLiteral("setup.ini")), TillFixture::DefaultSetup()));
    }

    void opensOnlyWithTheMaintenancePassword_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right") << QStringLiteral("weihu2026") << true << QStringList();
        QTest::newRow("wrong") << QStringLiteral("weihu2025") << false << QStringList{kMaintenanceRefused};
        // QString("") is empty but not null, so the prompt is confirmed with nothing typed; the
        // null string in the next row presses the cancel button instead.
        QTest::newRow("empty") << QString("") << false << QStringList();
        QTest::newRow("cancelled") << QString() << false << QStringList();   // typed text is dropped
    }
    void opensOnlyWithTheMaintenancePassword() {
        QFETCH(QString, answer);
        QFETCH(bool, opens);
        QFETCH(QStringList, messages);
        QString prompt;
        answerPrompt(answer, &prompt);
        main->SPD_SZClick();
        QCOMPARE(prompt, kMaintenancePrompt);
        QCOMPARE(pageShown(), opens);
        // A refused or cancelled prompt must leave the window on the page it was on.
        if (!opens) QCOMPARE(main->Pages->currentWidget()->objectName(), QStringLiteral("pl1"));
        QCOMPARE(fixture.Texts(), messages);
        if (!messages.isEmpty()) QCOMPARE(fixture.messages.first().seconds, 0);
    }

    void showsTheStoredValuesWithTheOverrides() {
        storeSettingsWithOverrides();
        openPage();
        // The file setup.ini holds 0 here, so the 1 can only come from the override.
        QCOMPARE(page->Radio2->ItemIndex(), 1);   // PRINT58.kvx forces the 58 layout
        QCOMPARE(page->EdT_PRINT->currentText(), QStringLiteral("厨房打印机"));   // PRINTNAME.kvx
        // The group is hidden but still carries its value, since saving writes the display mode
        // back. Stored modes count from 1, so the stored 2 is position 1.
        QVERIFY(page->Radio1->isHidden());
        QCOMPARE(page->Radio1->ItemIndex(), 1);
        QCOMPARE(page->RadioGroup3->ItemIndex(), 1);
        QCOMPARE(page->RadioGroup4->ItemIndex(), 1);
        QCOMPARE(page->EdT_STATION->text(), QStringLiteral("二号收银台"));
        QCOMPARE(page->EdT_TKCNT->text(), QStringLiteral("2"));
        QCOMPARE(page->EdT_TKSJ->text(), QStringLiteral("5"));
        QCOMPARE(page->EdT_FPEWM->text(), QStringLiteral("3"));
        QCOMPARE(page->EdT_FPTT->text(), QStringLiteral("7"));
        // The stored "^^" is shown as "##" and the text gains a closing "##"; saving writes it in
        // this form.
        QCOMPARE(page->EdT_FPTEXT->text(), QStringLiteral("谢谢##再见##"));
        QCOMPARE(page->EdT_FPBZ->text(), QStringLiteral("餐费"));
        QCOMPARE(page->EdT_DGJ->text(), QStringLiteral("YZ-88"));
        QCOMPARE(page->Edit_TKMM->text(), QStringLiteral("tk6688"));
        QCOMPARE(page->KPMM_TXT->text(), QStringLiteral("kp2026"));
        QCOMPARE(page->Edit_TKMM->echoMode(), QLineEdit::Password);
        QCOMPARE(page->KPMM_TXT->echoMode(), QLineEdit::Password);
        // The printers of the system are offered, the queue of the test machine among them.
        QCOMPARE(page->EdT_PRINT->count(), QPrinterInfo::availablePrinterNames().size());
        tovan::testing::KeepScreenshot(*main, QStringLiteral("settings-page"));
    }

    void savingWritesTheFilesAndStartsTheProgramAgain() {
        storeSettingsWithOverrides();
        openPage();
        // Not a number, so the file is expected to hold 0 copies.
        page->EdT_TKCNT->setText(QStringLiteral("abc"));
        page->EdT_PRINT->setCurrentText(QStringLiteral("TovanPDF2"));
        // The override made the page show the 58 layout, so the other item has to be picked for 0
        // to be saved.
        page->Radio2->SetItemIndex(0);
        page->Edit_TKMM->setText(QStringLiteral("tk7799"));
        // The program folder named relative to the working folder, as a shell's TOVAN_HOME may be.
        qputenv("TOVAN_HOME", QDir::current().relativeFilePath(fixture.FolderPath()).toUtf8());
        // The restarted program runs in its own folder, where the relative path set above would
        // lead somewhere else. The page therefore has to hand over the full path, which the record
        // below confirms.
        page->Panel11->click();
        // Made absolute again at once, because the variable stays set for the tests that follow.
        qputenv("TOVAN_HOME", fixture.FolderPath().toUtf8());

        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("保存程序设置成功,程序将自动重启！！")});
        QCOMPARE(fixture.messages.first().seconds, 1);
        const QString expected = QStringLiteral(
            "站点信息=二号收银台\r\n显示模式=2\r\n打印格式=0\r\n打印机名称=TovanPDF2\r\n交班模式=1\r\n退款打单数量=0\r\n"
            "支付成功弹框时间=5\r\n发票二维码的方式=3\r\n发票二维码有效期=7\r\n发票温馨提示=谢谢##再见##\r\n"
            "是否显示发票备注框=1\r\n默认发票备注=餐费\r\n云舟门店编号=YZ-88\r\n开票**=");
        const QByteArray setup = readFile(QStringLiteral("setup.ini"));
        // Only the start is compared: the last line goes on with the protected invoice password,
        // whose text is checked separately below.
        QVERIFY2(setup.startsWith(QByteArray::fromStdString(Utf8ToGbk(expected.toStdString()))), setup.constData());
        QVERIFY(setup.endsWith("\r\n"));
        QCOMPARE(setup.count("\r\n"), 14);
        QVERIFY(!setup.contains("kp2026"));
        QCOMPARE(LineValueAt(SplitLines(setup), 14).value_or(QString()).isEmpty(), false);
        // Had the override files stayed, they would win over the newly saved printer and layout at
        // the next start.
        QVERIFY(!exists(QStringLiteral("PRINTNAME.kvx")));
        QVERIFY(!exists(QStringLiteral("PRINT58.kvx")));
        QVERIFY(!readFile(QStringLiteral("TKMM.KVX")).contains("tk7799"));
        QCOMPARE(RefundPassword(fixture.Folder()), std::optional<QString>(QStringLiteral("tk7799")));

        // The program file was started again in its own folder, given this run's program folder.
        QTRY_VERIFY(QFile::exists(restartRecord()));
        QFile record(restartRecord());
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The script ends each line with a newline, so splitting gives a third, empty part, which
        // mid drops. The scratch path is resolved first because the temporary folder may be
        // reached through a symbolic link.
        QCOMPARE(QString::fromUtf8(record.readAll()).split(u'\n').mid(0, 2),
                 (QStringList{QDir(scratch.path()).canonicalPath(), fixture.FolderPath()}));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("ABC123"));

        // The restarted program reads what was saved.
        AppSettings restarted;
        // The rest of the record starts from its defaults, so the values compared below come from
        // the files and not from the running program.
        restarted.Deploy = Settings().Deploy;
        QVERIFY(LoadSettings(restarted, fixture.Folder()));
        QCOMPARE(restarted.PrinterName, QStringLiteral("TovanPDF2"));
        QCOMPARE(restarted.PrintFormat, QStringLiteral("0"));
        QCOMPARE(restarted.RefundCopies, QStringLiteral("0"));
        QCOMPARE(restarted.InvoicePassword, QStringLiteral("kp2026"));
        QCOMPARE(restarted.DisplayMode, QStringLiteral("2"));   // the hidden choice, unchanged
    }

    // A stored choice that is none of the items is shown as none of them and saved as stored,
    // unless an item is picked.
    void aChoiceOutsideTheItemsIsWrittenBackUnchanged_data() {
        QTest::addColumn<int>("picked");
        QTest::addColumn<QString>("printFormat");
        QTest::addColumn<QString>("shiftMode");
        // With nothing picked, both odd values must survive the save. In the next row only the
        // print format changes, to 1, while the shift mode stays 7.
        QTest::newRow("left as stored") << -1 << "2" << "7";
        QTest::newRow("58 picked") << 1 << "1" << "7";
    }
    void aChoiceOutsideTheItemsIsWrittenBackUnchanged() {
        QFETCH(int, picked);
        QFETCH(QString, printFormat);
        QFETCH(QString, shiftMode);
        QStringList setup = TillFixture::DefaultSetup();
        // The loop takes each line by reference, so the two assignments change the list that is
        // written afterwards.
        for (QString &line : setup) {
            if (line.startsWith(QStringLiteral("打印格式="))) line = QStringLiteral("打印格式=2");
            if (line.startsWith(QStringLiteral("交班模式="))) line = QStringLiteral("交班模式=7");
        }
        QVERIFY(WriteLines(QDir(fixture.FolderPath()).filePath(QStringLiteral("setup.ini")), setup));
        QVERIFY(LoadSettings(Settings(), fixture.Folder()));
        QCOMPARE(Settings().PrintFormat, QStringLiteral("2"));
        openPage();
        // The groups have positions 0 and 1 only, so the stored 2 and 7 leave no item selected,
        // which reads as -1.
        QCOMPARE(page->Radio2->ItemIndex(), -1);
        QCOMPARE(page->RadioGroup3->ItemIndex(), -1);
        if (picked >= 0) page->Radio2->SetItemIndex(picked);
        page->Panel11->click();
        AppSettings saved;
        saved.Deploy = Settings().Deploy;
        QVERIFY(LoadSettings(saved, fixture.Folder()));
        QCOMPARE(saved.PrintFormat, printFormat);
        QCOMPARE(saved.ShiftMode, shiftMode);
    }

    void savingWithoutARefundPasswordRemovesItsFile() {
        // Puts TKMM.KVX in place first, so that its absence after the save means it was removed.
        storeSettingsWithOverrides();
        openPage();
        page->Edit_TKMM->clear();
        page->Panel11->click();
        QVERIFY(!exists(QStringLiteral("TKMM.KVX")));
        // Also lets the started script finish its record before the next init deletes it.
        QTRY_VERIFY(QFile::exists(restartRecord()));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "TestSettingsPage.moc"
