/*
 * Drives the real login window through its own widgets against a local counterpart service that
 * records requests and can be told to misbehave. Each test opens a window on a temporary program
 * folder, clicks, lets the event loop run until a signal or the busy state tells the reply is in,
 * and then compares three places: the global session, the messages shown and the requests the
 * service received. Settings, session, transport timeout and the message hooks are shared by the
 * whole process, so init sets them up anew and cleanup undoes the hooks and the timeout.
 */
#include "session/AppSettings.h"
#include "counterpart/Counterpart.h"
#include "request/exchange/HttpSettings.h"
#include "session/LocalFiles.h"
#include "request/exchange/Notices.h"
#include "tests/session/ProgramFolderFixture.h"
#include "session/SessionInfo.h"
#include "session/TF_LOGO.h"
#include "session/TF_login.h"
#include "session/tF_dialogbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace tovan;
using Fault = tovan::counterpart::Fault;

namespace {

// The build has to define TOVAN_SOURCE_DIR as a string literal; the demo deployment is read from
// below it.
const std::string kSourceDir = TOVAN_SOURCE_DIR;
// Upper limit for the waits on replies and started programs. A wait ends as soon as its condition
// holds, so a generous value costs time only in a failing test.
constexpr int kReplyWaitMs = 15000;

// Does nothing unless TOVAN_SCREENSHOTS names a folder. A picture that cannot be saved does not
// fail the test.
void keepScreenshot(QWidget &window, const QString &name) {
    const QString folder = qEnvironmentVariable("TOVAN_SCREENSHOTS");
    if (!folder.isEmpty())
        window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace

// Every test: its own counterpart with two shops, its own program folder pointing at it, and a
// recorder of the messages that answers each at once with the button its countdown would press.
class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<counterpart::Counterpart> service_;
    std::unique_ptr<ProgramFolderFixture> folder_;
    QList<ShownMessage> messages_;
    // Counts the calls of the window's end-program callback, which here replaces really quitting,
    // so the test can go on and look at the result.
    int ended_ = 0;

    // The callback is set before show, because the window can already be busy with its version
    // check when this returns. With waitUntilActive false no event is handled here, so the caller
    // sees the state right after show. A window that does not become active gives only a warning.
    std::unique_ptr<TF_login> openLogin(bool waitUntilActive = true) {
        auto login = std::make_unique<TF_login>(folder_->Folder());
        login->SetEndProgram([this] { ++ended_; });
        login->show();
        // Activation reloads the remembered cashier; let it happen before the test types.
        if (waitUntilActive && !QTest::qWaitForWindowActive(login.get()))
            qWarning("the login window did not become active");
        return login;
    }

    // Returns right after the click, before a reply can have been handled, so callers must wait
    // for loginAccepted or for Busy to end. The fields have to exist already; versionCheck waits
    // for them first.
    void typeAndLogIn(TF_login &login, const QString &user, const QString &password) {
        login.mysales->setText(user);
        login.mypassword->setText(password);
        login.BitBtn1->click();
    }

    // Counts by method name because the service also records version requests, which must not be
    // taken for logins.
    int loginRequests() const {
        int count = 0;
        for (const auto &request : service_->Requests())
            count += request.method == "loginusers";
        return count;
    }

    // The script leaves its marker in its working directory. Since versionCheck looks for it in
    // the program folder, the updater must be started with that folder as working directory.
    // Without the execute permission it could not be started at all.
    void writeUpdater() {
        const QString path = folder_->FilePath(QStringLiteral("Upgrader"));
        folder_->Write(QStringLiteral("Upgrader"), QStringLiteral("#!/bin/sh\necho started > upgrader-ran\n"));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }

private slots:
    // Qt Test calls this before each test function and each data row. The service comes first,
    // because its address goes into the folder's InfoLog.ini and into the settings.
    void init() {
        service_ = std::make_unique<counterpart::Counterpart>(
            counterpart::Options{kSourceDir + "/demo/deploy.ini", "", "", false, {}});
        service_->Start(0);
        // Cashier 9001 belongs to a fully configured shop, 9002 to one without merchant numbers,
        // so 9002 is refused even with the right password. The third payment type and the rate of
        // 6 are there for the conversions checked after an accepted login.
        service_->Execute(
            "INSERT INTO shops (companyid, shopid, shopname, mchid_wx, appid_zfb, appsecret_zfb, FKFSSTR, rate, "
            "goods_info, shoplist, printmod) VALUES ('C1','S1','测试店','M1','A1','SECRET-ZFB','现金;银行卡;挂账','6',"
            "'[{\"goods_id\":\"g1\"}]','{\"S1\":\"测试店\"}','1');"
            "INSERT INTO shops (companyid, shopid, shopname) VALUES ('C2','S2','空店');"
            "INSERT INTO cashiers (user_id, password, level, companyid, shopid) VALUES ('9001','pw-9001','999','C1','S1');"
            "INSERT INTO cashiers (user_id, password, level, companyid, shopid) VALUES ('9002','pw-9002','0','C2','S2');");

        folder_ = std::make_unique<ProgramFolderFixture>();
        const QString base = QString::fromStdString(service_->BaseUrl());
        folder_->Write(QStringLiteral("InfoLog.ini"), QStringLiteral("服务=%1/Zfmod/\r\n").arg(base));
        // The settings outlive a test, so they start from defaults before the demo deployment is
        // loaded into them.
        Settings() = AppSettings();
        QVERIFY(!LoadDeployment(Settings(), ProgramFolder(QString::fromStdString(kSourceDir + "/demo"))));
        // Has to follow LoadDeployment: the test's own service must replace the host that belongs
        // to the demo deployment.
        Settings().Deploy.service.host = base.toStdString();
        Session() = SessionInfo();
        ended_ = 0;

        messages_.clear();
        InstallMessageBoxForNotices();
        // Answers from inside the observer, so no test hangs on an open message. For the
        // two-button update question spb_2 means no, which is why the asked case of versionCheck
        // ends without an update. Later checks read only text, buttons and seconds of the stored
        // copies, not the dialog pointer.
        SetMessageObserver([this](const ShownMessage &message) {
            messages_ << message;
            if (message.buttons == 2)
                message.dialog->spb_2->click();
            else
                message.dialog->spd->click();
        });
    }
    // Runs after a failed test too, so the 300 ms timeout of refusedLogins cannot leak into the
    // next one. The observer captures this object and is taken out here. Windows are locals of the
    // tests and are gone before the service and the folder are dropped.
    void cleanup() {
        SetTransportTimeoutMs(kDefaultTransportTimeoutMs);
        SetMessageObserver({});
        SetNoticeSink({});
        service_.reset();
        folder_.reset();
    }

    // Follows one login from end to end: the window, the session, the signed request, the
    // remembered file, and that file read back into the fields.
    void acceptedLoginFillsTheSessionAndRemembersTheCashier() {
        auto login = openLogin();
        QCOMPARE(login->Lab_NAME->text(), QStringLiteral("松溪发票版"));
        keepScreenshot(*login, QStringLiteral("login"));
        QSignalSpy accepted(login.get(), &TF_login::loginAccepted);
        login->CheckBox1->setChecked(true);
        typeAndLogIn(*login, QStringLiteral("9001"), QStringLiteral("pw-9001"));
        // The reply needs the event loop, which first runs in accepted.wait, so the busy state and
        // its caption can be checked here without a race.
        QVERIFY(login->Busy());
        QVERIFY(login->Label1->text().startsWith(QStringLiteral("正在登陆后台")));
        QVERIFY(accepted.wait(kReplyWaitMs));

        const SessionInfo &s = Session();
        QCOMPARE(s.LoginName, QStringLiteral("9001"));
        QCOMPARE(s.companyid, QStringLiteral("C1"));
        QCOMPARE(s.shopid, QStringLiteral("S1"));
        QCOMPARE(s.shopname, QStringLiteral("测试店"));
        QCOMPARE(s.level, QStringLiteral("999"));
        QCOMPARE(s.mchid_wx, QStringLiteral("M1"));
        QCOMPARE(s.appid_zfb, QStringLiteral("A1"));
        QCOMPARE(s.printmod, QStringLiteral("1"));
        // The shop is stored with 现金;银行卡;挂账, and 挂账 is not offered as a payment type, so two of
        // the three remain.
        QCOMPARE(s.PaymentTypes, (QStringList{QStringLiteral("现金"), QStringLiteral("银行卡")}));
        // The stored rate counts thousandths: 6 becomes 6 / 1000 = 0.006.
        QCOMPARE(s.FeeRate, 0.006);
        QCOMPARE(s.goods_info, QStringLiteral(R"([{"goods_id":"g1"}])"));
        QCOMPARE(s.WorkstationId, ComputeWorkstationId());
        QVERIFY(!login->isVisible());
        QVERIFY(login->Label1->text().isEmpty());
        QVERIFY(messages_.isEmpty());

        // The folder has no updater, so no version request is sent and the last request recorded
        // is the login.
        const auto request = service_->Requests().back();
        QCOMPARE(request.method, std::string("loginusers"));
        QVERIFY(request.signatureValid);
        QCOMPARE(request.params.at("user_id"), std::string("9001"));
        QCOMPARE(request.params.at("flag"), std::string("loginhx"));
        QCOMPARE(QString::fromStdString(request.params.at("CUID")), ComputeWorkstationId());

        // The file holds two lines, the cashier number and then the password. The number is
        // readable; the password must not appear in plain text.
        const QStringList remembered = ReadLines(folder_->FilePath(QStringLiteral("login.kvx"))).value();
        QCOMPARE(remembered.size(), 2);
        QCOMPARE(remembered.at(0), QStringLiteral("9001"));
        QVERIFY(!remembered.at(1).contains(QStringLiteral("pw-9001")));   // stored protected

        // Fields and check box are emptied first, so what FormActivate puts there can only come
        // from the file. This also shows that the protected password can be turned back into the
        // typed one.
        login->mysales->clear();
        login->mypassword->clear();
        login->CheckBox1->setChecked(false);
        login->FormActivate();
        QCOMPARE(login->mysales->text(), QStringLiteral("9001"));
        QCOMPARE(login->mypassword->text(), QStringLiteral("pw-9001"));
        QVERIFY(login->CheckBox1->isChecked());
    }

    // Logging in with the box unchecked must also wipe what an earlier login left, so the test
    // starts with a filled login.kvx.
    void unrememberedLoginLeavesEmptyFieldsNextTime() {
        folder_->Write(QStringLiteral("login.kvx"), QStringLiteral("old\r\nplain-old\r\n"));
        auto login = openLogin();
        QCOMPARE(login->mypassword->text(), QStringLiteral("plain-old"));   // a file of an earlier version
        QSignalSpy accepted(login.get(), &TF_login::loginAccepted);
        login->CheckBox1->setChecked(false);
        typeAndLogIn(*login, QStringLiteral("9001"), QStringLiteral("pw-9001"));
        QVERIFY(accepted.wait(kReplyWaitMs));
        QCOMPARE(folder_->Bytes(QStringLiteral("login.kvx")), QByteArray());
        // The accepted login has hidden the window. FormActivate is called directly, so the reload
        // does not depend on the window system activating the window again.
        login->show();
        login->FormActivate();
        QVERIFY(login->mysales->text().isEmpty());
        QVERIFY(login->mypassword->text().isEmpty());
        QVERIFY(!login->CheckBox1->isChecked());
    }

    // The first two rows are refused because of the reply's content; the others break the exchange
    // with a fault. The message column holds only the start of the expected text, since details
    // may follow.
    void refusedLogins_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("fault");   // -1: none
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "9001" << "nope" << -1 << R"({"return_code":"FAIL")";
        QTest::newRow("no merchant numbers") << "9002" << "pw-9002" << -1 << "该用户没有配置商务号，无法进入！";
        QTest::newRow("unreadable reply") << "9001" << "pw-9001" << int(Fault::Kind::Garbage) << "获取不到响应数据！";
        QTest::newRow("http error") << "9001" << "pw-9001" << int(Fault::Kind::HttpStatus) << "网络请求失败，错误信息:";
        QTest::newRow("connection cut") << "9001" << "pw-9001" << int(Fault::Kind::ResetBeforeBody)
                                        << "网络请求失败，错误信息:Connection Closed Gracefully.";
        QTest::newRow("time-out") << "9001" << "pw-9001" << int(Fault::Kind::Delay)
                                  << "网络请求失败，错误信息:Read timed out.";
        QTest::newRow("cut during the reply") << "9001" << "pw-9001" << int(Fault::Kind::ResetDuringBody)
                                              << "网络请求失败，错误信息:Connection Closed Gracefully.";
        QTest::newRow("empty reply") << "9001" << "pw-9001" << int(Fault::Kind::EmptyBody) << "获取不到响应数据！";
        QTest::newRow("redirect loop") << "9001" << "pw-9001" << int(Fault::Kind::RedirectLoop)
                                       << "网络请求失败，错误信息:Too many redirects";
    }
    // Each row has two halves: a refused attempt that must leave no trace in session or labels,
    // then a good login in the same window, proving that the refusal did not block it.
    void refusedLogins() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, fault);
        QFETCH(QString, message);
        // Every request of the login is hit: Qt sends a GET again once when the connection is cut
        // before any reply byte.
        if (fault >= 0)
            service_->AddFault({"/Zfmod/zfmod/loginusers.php", Fault::Kind(fault), 0, 1000, 500});
        // Lets the time-out row finish quickly. It has to be set before the login is sent.
        SetTransportTimeoutMs(300);
        auto login = openLogin();
        QSignalSpy accepted(login.get(), &TF_login::loginAccepted);
        typeAndLogIn(*login, user, password);
        // A refused login emits no loginAccepted, so the end of the busy state is the thing to
        // wait for.
        QTRY_VERIFY_WITH_TIMEOUT(!login->Busy(), kReplyWaitMs);
        // Exactly one message is expected, even where Qt repeats the request after a cut
        // connection.
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_.first().text.startsWith(message), qPrintable(messages_.first().text));
        QCOMPARE(messages_.first().seconds, 0);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(login->isVisible());
        // Holds for cashier 9002 as well: the password was right, yet nothing of the reply may
        // reach the session.
        QVERIFY(Session().companyid.isEmpty());
        QVERIFY(login->Label1->text().isEmpty());
        QVERIFY(login->Lab_CNT->text().isEmpty());

        // The window is ready again at once.
        service_->ClearFaults();
        // Restored before the second login, which would otherwise fail on a machine that needs
        // more than 300 ms to answer.
        SetTransportTimeoutMs(kDefaultTransportTimeoutMs);
        typeAndLogIn(*login, QStringLiteral("9001"), QStringLiteral("pw-9001"));
        QVERIFY(accepted.wait(kReplyWaitMs));
    }

    // The two extra clicks come before the event loop runs again, so the first request is surely
    // still open. They must neither send a request nor show a message.
    void loginPressWhileBusyIsIgnored() {
        service_->AddFault({"/Zfmod/zfmod/loginusers.php", Fault::Kind::Delay, 1, 300, 500});
        auto login = openLogin();
        QSignalSpy accepted(login.get(), &TF_login::loginAccepted);
        typeAndLogIn(*login, QStringLiteral("9001"), QStringLiteral("pw-9001"));
        login->BitBtn1->click();
        login->BitBtn1->click();
        QVERIFY(accepted.wait(kReplyWaitMs));
        QCOMPARE(loginRequests(), 1);
        QVERIFY(messages_.isEmpty());
    }

    // The ticks are made by calling the timer slot directly, and no event is handled in between,
    // so the window's own timer cannot add one. Four ticks must give two dots and a count of 2.
    // How the login itself ends is not checked.
    void waitDisplayOfTheLoginWindow() {
        auto login = openLogin();
        login->mysales->setText(QStringLiteral("9001"));
        service_->AddFault({"/Zfmod/zfmod/loginusers.php", Fault::Kind::Delay, 1, 200, 500});
        login->BitBtn1->click();
        for (int tick = 0; tick < 4; ++tick)
            login->Timer1Timer();
        QCOMPARE(login->Label1->text(), QStringLiteral("正在登陆后台.."));
        QCOMPARE(login->Lab_CNT->text(), QStringLiteral("2"));
        QTRY_VERIFY_WITH_TIMEOUT(!login->Busy(), kReplyWaitMs);
    }

    // The file is removed before the window opens. The test waits for the message instead of for
    // activation.
    void missingInfoLogIsReported() {
        QFile::remove(folder_->FilePath(QStringLiteral("InfoLog.ini")));
        auto login = openLogin(false);
        QTRY_COMPARE_WITH_TIMEOUT(messages_.size(), 1, kReplyWaitMs);
        QCOMPARE(messages_.first().text, QStringLiteral("配置文件异常！"));
    }

    // The mere presence of test.kvx turns the log on; the file is empty here. The secrets are
    // looked for by their real values, which do pass through this login, so a missing mask would
    // be noticed.
    void debugLogShowsTheExchangeButNoSecret() {
        folder_->Write(QStringLiteral("test.kvx"), QString());
        auto login = openLogin();
        QVERIFY(login->Memo2->isVisible());
        QSignalSpy accepted(login.get(), &TF_login::loginAccepted);
        typeAndLogIn(*login, QStringLiteral("9001"), QStringLiteral("pw-9001"));
        QVERIFY(accepted.wait(kReplyWaitMs));
        // The log opens and closes with a 1111 line. The closing one may come after loginAccepted,
        // so it is waited for before the text is read.
        QTRY_VERIFY_WITH_TIMEOUT(login->Memo2->toPlainText().contains(QStringLiteral("\n1111")), kReplyWaitMs);
        const QString log = login->Memo2->toPlainText();
        QVERIFY(log.startsWith(QStringLiteral("1111\n")));
        QVERIFY(log.contains(QStringLiteral("URLSTR:") + QString::fromStdString(service_->BaseUrl())));
        QVERIFY(log.contains(QStringLiteral("reqmsg:")));
        QVERIFY(log.contains(QStringLiteral("sWeb:")));
        QVERIFY(log.contains(QStringLiteral("shopinfo")));
        QVERIFY(!log.contains(QStringLiteral("SECRET-ZFB")));
        QVERIFY(!log.contains(QStringLiteral("pw-9001")));
        QVERIFY(!log.contains(QStringLiteral("CUID")));
        keepScreenshot(*login, QStringLiteral("login-debug"));

        folder_->Write(QStringLiteral("login.kvx"), QString());
        QFile::remove(folder_->FilePath(QStringLiteral("test.kvx")));
        // A second window is opened after the switch file is gone, showing that the file is looked
        // up for each new window.
        auto plain = openLogin();
        QVERIFY(!plain->Memo2->isVisible());
    }

    // Versions are compared as byte strings, not as numbers, against the running 1.00.27. At the
    // sixth character 1.00.3 has 3 against 2 and counts as newer, while 1.00.100 has 1 against 2
    // and counts as older. Flag 1 updates without asking.
    void versionCheck_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("newer by bytes, forced") << "1.00.3" << 1 << false << true;
        QTest::newRow("newer, asked and declined") << "1.00.3" << 0 << true << false;
        QTest::newRow("older by bytes") << "1.00.100" << 1 << false << false;
        QTest::newRow("same") << "1.00.27" << 1 << false << false;
    }
    // The version row and the updater must be in place before the window opens: opening starts the
    // check, and without an updater there is none.
    void versionCheck() {
        QFETCH(QString, version);
        QFETCH(int, flag);
        QFETCH(bool, asked);
        QFETCH(bool, handedOver);
        service_->Execute(QStringLiteral("INSERT INTO versions VALUES ('56', '%1', '修复打印', %2);")
                              .arg(version)
                              .arg(flag)
                              .toStdString());
        writeUpdater();
        // The reply is held back while the shown window makes its text fields.
        service_->AddFault({"/Zfmod/zfmod/version.php", Fault::Kind::Delay, 1, 500});
        // No event is handled before the checks below, so the reply cannot have arrived yet.
        auto login = openLogin(false);
        QVERIFY(login->Busy());
        QVERIFY(login->Label1->text().startsWith(QStringLiteral("正在检查版本更新")));

        // A login press during the check does nothing.
        QTRY_VERIFY(login->mysales != nullptr);
        // The text fields are made only after show, and typing before that would follow a null
        // pointer. This check makes sure the version reply is still outstanding, so the press
        // below really falls into the check.
        QVERIFY(login->Busy());
        typeAndLogIn(*login, QStringLiteral("9001"), QStringLiteral("pw-9001"));
        QTRY_VERIFY_WITH_TIMEOUT(!login->Busy(), kReplyWaitMs);
        // The press must be dropped, not kept and carried out when the check is over.
        QCOMPARE(loginRequests(), 0);
        QCOMPARE(service_->Requests().front().params.at("id"), std::string("56"));

        QCOMPARE(messages_.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(messages_.first().text, QStringLiteral("检测到当前程序有新的版本，是否更新？\r\n修复打印"));
            QCOMPARE(messages_.first().buttons, 2);
            QCOMPARE(messages_.first().seconds, 4);
        }
        // Handing over to the updater also ends the program, exactly once.
        QCOMPARE(ended_, handedOver ? 1 : 0);
        // The updater is a separate process and may write its marker after the end-program call,
        // so the file is waited for.
        if (handedOver)
            QTRY_VERIFY_WITH_TIMEOUT(folder_->Exists(QStringLiteral("upgrader-ran")), kReplyWaitMs);
        else
            QVERIFY(!folder_->Exists(QStringLiteral("upgrader-ran")));
    }

    // Counterpart of versionCheck: with no Upgrader in the folder the window is ready at once, and
    // the login is the only request recorded.
    void noUpdaterNoVersionRequest() {
        auto login = openLogin();
        QVERIFY(!login->Busy());
        QSignalSpy accepted(login.get(), &TF_login::loginAccepted);
        typeAndLogIn(*login, QStringLiteral("9001"), QStringLiteral("pw-9001"));
        QVERIFY(accepted.wait(kReplyWaitMs));
        QCOMPARE(service_->Requests().size(), size_t(1));
    }

    // The splash is declared first so that it outlives the window that was given its address. No
    // event is handled after show, so the splash must be closed and its timer stopped within that
    // call.
    void showingTheLoginClosesTheSplash() {
        TF_LOGO logo(folder_->Folder());
        logo.show();
        TF_login login(folder_->Folder());
        login.SetSplash(&logo);
        login.show();
        QVERIFY(!logo.isVisible());
        QVERIFY(!logo.Timer1->isActive());
    }

    void keyboardButtonStartsTheKeyboardWithTheWindowHandle() {
        const QString path = folder_->FilePath(QStringLiteral("keyboard"));
        folder_->Write(QStringLiteral("keyboard"), QStringLiteral("#!/bin/sh\necho \"$1\" > keyboard-args\n"));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        auto login = openLogin();
        login->SpeedButton3->click();
        // The shell creates the file before echo fills it, so the test waits for the closing
        // newline, not just for the file.
        QTRY_VERIFY_WITH_TIMEOUT(folder_->Bytes(QStringLiteral("keyboard-args")).endsWith('\n'), kReplyWaitMs);
        QCOMPARE(folder_->Bytes(QStringLiteral("keyboard-args")).trimmed(), QByteArray::number(quint64(login->winId())));

        QFile::remove(path);
        login->SpeedButton3->click();   // a keyboard that cannot be started is no error
        QVERIFY(messages_.isEmpty());
    }

    // The button must go through the callback set in openLogin; quitting directly would leave the
    // count at 0.
    void exitButtonEndsTheProgram() {
        auto login = openLogin();
        login->BitBtn2->click();
        QCOMPARE(ended_, 1);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLogin)
#include "TestLogin.moc"
