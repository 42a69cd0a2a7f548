// The password change page on the real main window against the counterpart: the change is made at
// the service (the next login needs the new password), a mismatch sends nothing, and every kind of
// reply, failure and time-out ends in its message.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "cashier/BackgroundRequest.h"
#include "cashier/MainProgress.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/Exchange.h"
#include "session/LoginReply.h"
#include "settings/PasswordChange.h"
#include "settings/PasswordPage.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"

using namespace tovan;
using tovan::counterpart::Fault;
using tovan::testing::TillFixture;

namespace {
const char *const kLoginPath = "/Zfmod/zfmod/loginusers.php";
}

// Each test fills the page with enter, presses BitBtn1 and then compares what the fixture
// collected, what the fields still hold and whether the window is busy. Where the account matters,
// logsIn asks the service itself. The window and the page are built anew by init, while the
// fixture and its service last for the whole run. The password of cashier 1001 is therefore state
// shared between tests: a test that changes it puts "123456" back before it ends, or the later
// ones fail.
class TestPasswordPage : public QObject {
    Q_OBJECT

    TillFixture fixture;
    std::unique_ptr<TF_MAIN> main;
    // Set by each init and not deleted in this class. It is built on the window, so it is not used
    // between cleanup and the next init.
    PasswordPage *page = nullptr;

    // Puts the texts in without key events and does not press the button, so a test can arrange
    // faults or timers before the click.
    void enter(const QString &oldPassword, const QString &newPassword, const QString &confirmation) {
        page->e_oldpass->setText(oldPassword);
        page->e_newpass->setText(newPassword);
        page->e_passok->setText(confirmation);
    }
    QStringList fields() const { return {page->e_oldpass->text(), page->e_newpass->text(), page->e_passok->text()}; }

    // Logins and password changes both arrive as "loginusers", so the flag tells them apart:
    // logsIn sends "loginhx" and is not counted. The key is looked up with count first because at
    // throws when it is missing.
    int changeRequests() {
        int count = 0;
        for (const auto &r : fixture.Service().Requests())
            if (r.method == "loginusers" && r.params.count("flag") && r.params.at("flag") == "xgmm") ++count;
        return count;
    }

    // A login at the service as the login window makes it: accepted or refused.
    bool logsIn(const char *password) {
        // Uses an exchange of its own instead of the window's, so the check adds no message and
        // does not touch the window's busy state.
        const ExchangeResult reply = BlockingExchange().Send(ExchangeRequest::Get(QString::fromStdString(
            Getloginusers(RequestSigning(Settings()), Settings().ServiceBase.toStdString(), "1001", password, "loginhx"))));
        // An exchange that fails counts as not logged in, just like a refusal.
        return reply.ok && EvaluateLoginReply(reply.Text(), QStringLiteral("1001")).session.has_value();
    }

private slots:
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void init() {
        fixture.Reset();
        main = fixture.OpenMainWindow();
        page = new PasswordPage(*main);
        main->AddPage(page);
        // Qt gives keyboard focus only to a widget in the active window, and the first test checks
        // the focus.
        QApplication::setActiveWindow(main.get());
        main->spd_xgMMClick();
    }

    void cleanup() { main.reset(); }

    void opensWithMaskedSixCharacterFields() {
        QCOMPARE(main->Pages->currentWidget(), page);
        QVERIFY(main->IMG_QT2->isVisible());
        // Focus can arrive through the event loop, so the comparison is repeated until it holds or
        // the wait runs out.
        QTRY_COMPARE(QApplication::focusWidget(), page->e_oldpass);
        for (QLineEdit *field : {page->e_oldpass, page->e_newpass, page->e_passok}) {
            QCOMPARE(field->echoMode(), QLineEdit::Password);
            field->clear();
            // Eight keys go in and the first six stay, which pins both the limit and which end is
            // cut.
            QTest::keyClicks(field, QStringLiteral("12345678"));
            QCOMPARE(field->text(), QStringLiteral("123456"));
        }
        QCOMPARE(page->e_newpass->toolTip(), QStringLiteral("最大六位"));
        page->e_oldpass->clear();
        tovan::testing::KeepScreenshot(*main, QStringLiteral("password-page"));
    }

    void changesThePasswordAtTheService() {
        // The new password has four characters: six is the most a field takes, not a required
        // length.
        enter(QStringLiteral("123456"), QStringLiteral("6543"), QStringLiteral("6543"));
        page->BitBtn1->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("密码修改成功！")});
        QCOMPARE(fixture.messages.first().seconds, 0);
        QCOMPARE(fields(), (QStringList{QString(), QString(), QString()}));
        QVERIFY(!main->Busy());
        const auto requests = fixture.Service().Requests();
        // Checked before logsIn is called, since that sends requests of its own to the same
        // service.
        QCOMPARE(requests.size(), size_t(1));
        QVERIFY(requests.front().signatureValid);
        QCOMPARE(requests.front().params.at("user_id"), std::string("1001"));
        QCOMPARE(requests.front().params.at("password"), std::string("123456"));
        QCOMPARE(requests.front().params.at("newpassword"), std::string("6543"));
        // The new password must work and the old one must fail; either check alone would not show
        // that the one replaced the other.
        QVERIFY(logsIn("6543"));
        QVERIFY(!logsIn("123456"));

        // Back to the seeded password for the other tests; the old one is now refused.
        fixture.Reset();
        enter(QStringLiteral("123456"), QStringLiteral("123456"), QStringLiteral("123456"));
        page->BitBtn1->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("原密码错误，修改失败！")});
        QCOMPARE(fields(), (QStringList{QString(), QString(), QString()}));   // the service answered
        // Clears the messages so far but not the changed password: the next change still has to
        // give "6543" as the old one.
        fixture.Reset();
        enter(QStringLiteral("6543"), QStringLiteral("123456"), QStringLiteral("123456"));
        page->BitBtn1->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("密码修改成功！")});
        QVERIFY(logsIn("123456"));
    }

    void aMismatchSendsNothing() {
        enter(QStringLiteral("123456"), QStringLiteral("654321"), QStringLiteral("654322"));
        page->BitBtn1->click();
        QCOMPARE(fixture.Texts(), QStringList{kPasswordMismatch});
        QCOMPARE(fixture.messages.first().seconds, 0);
        QCOMPARE(changeRequests(), 0);
        // Nothing was sent, so the three entries stay for the cashier to correct. Once the service
        // has answered, even with a refusal, they are emptied.
        QCOMPARE(fields(), (QStringList{QStringLiteral("123456"), QStringLiteral("654321"), QStringLiteral("654322")}));
        QVERIFY(!main->Busy());
        QVERIFY(logsIn("123456"));
    }

    // A background request under way (its answer delayed) neither comes before the page's own
    // check nor turns the change away, and the change leaves it running: its progress and its
    // answer are its own.
    void aBackgroundRequestUnderWayNeitherBlocksNorIsStopped() {
        // The answer is held back for 1500 ms so that both presses below fall while the background
        // request is still open.
        fixture.Service().AddFault({"/Zfmod/zfmod/payjbnew.php", Fault::Kind::Delay, 1, 1500});
        QStringList handled;
        WorkerCall background;
        background.replied = [&handled](int kind, const QString &) { handled << QString::number(kind); };
        BackgroundParams figures;
        figures.kind = kHandoverFigures;
        QVERIFY(main->BackgroundRequest(figures, background));
        QVERIFY(main->Busy());

        enter(QStringLiteral("123456"), QStringLiteral("654321"), QStringLiteral("654322"));
        page->BitBtn1->click();
        QCOMPARE(fixture.Texts(), QStringList{kPasswordMismatch});
        QCOMPARE(changeRequests(), 0);

        // Only the messages are cleared here; a full Reset in the middle of the test could disturb
        // the request that is still waiting.
        fixture.messages.clear();
        enter(QStringLiteral("123456"), QStringLiteral("6543"), QStringLiteral("6543"));
        page->BitBtn1->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("密码修改成功！")});
        QCOMPARE(changeRequests(), 1);
        // Still busy, the timer still active and nothing handled: together these show that the
        // finished change left the background request alone.
        QVERIFY(main->Busy());
        QVERIFY(main->Timget->isActive());
        QVERIFY(handled.isEmpty());
        // The callback noted the kind as text, so one "7" means the handover figures were answered
        // exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(handled, QStringList{QStringLiteral("7")}, 20000);
        QVERIFY(!main->Busy());
        QVERIFY(logsIn("6543"));
        // Back to the seeded password for the other tests.
        fixture.Reset();
        enter(QStringLiteral("6543"), QStringLiteral("123456"), QStringLiteral("123456"));
        page->BitBtn1->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("密码修改成功！")});
    }

    void failuresKeepTheFields_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");   // the start of the message
        QTest::addColumn<int>("seconds");
        QTest::newRow("empty reply") << int(Fault::Kind::EmptyBody) << kNoReplyData << 0;
        QTest::newRow("not JSON") << int(Fault::Kind::Garbage) << kPasswordReplyUnreadable << ErrorNoticeSeconds;
        // The wording of this error is left open. Every text starts with an empty one, so the
        // separate check for a non-empty message is what counts in this row.
        QTest::newRow("connection cut") << int(Fault::Kind::ResetBeforeBody) << QString() << ErrorNoticeSeconds;
    }
    void failuresKeepTheFields() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        QFETCH(int, seconds);
        fixture.Service().AddFault({kLoginPath, Fault::Kind(kind), 1});
        // The old password is deliberately not the seeded one, so the account keeps its password
        // even if the service handles the request before the reply is spoiled.
        enter(QStringLiteral("111111"), QStringLiteral("222222"), QStringLiteral("222222"));
        page->BitBtn1->click();
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY2(fixture.messages.first().text.startsWith(shown), qPrintable(fixture.messages.first().text));
        QVERIFY(!fixture.messages.first().text.isEmpty());
        QCOMPARE(fixture.messages.first().seconds, seconds);
        QCOMPARE(fields(), (QStringList{QStringLiteral("111111"), QStringLiteral("222222"), QStringLiteral("222222")}));
        QVERIFY(!main->Busy());
    }

    void aByteOrderMarkBeforeTheReplyIsSkipped() {
        fixture.Service().AddFault({kLoginPath, Fault::Kind::Bom, 1});
        enter(QStringLiteral("000000"), QStringLiteral("1"), QStringLiteral("1"));
        page->BitBtn1->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("原密码错误，修改失败！")});
    }

    void theProgressRunsAndItsTimeOutDropsTheRequest() {
        fixture.Service().AddFault({kLoginPath, Fault::Kind::Delay, 1, 3000});
        QString caption;
        // Empty captions are skipped so that clearing the display at the end does not wipe the
        // text the test wants to compare.
        main->SetPaymentProgressDisplay([&caption](const QString &text, const QString &) {
            if (!text.isEmpty()) caption = text;
        });
        // The click does not return until the request is over, so the timer is queued beforehand
        // and fires inside that wait. It calls the tick by hand, which brings the time-out without
        // waiting for it; 130 is a ceiling that keeps the loop finite if the exchange never
        // closes.
        QTimer::singleShot(0, this, [this] {
            for (int tick = 0; tick < 130 && main->Exchange().IsOpen(); ++tick) main->timecntTimer();
        });
        enter(QStringLiteral("123456"), QStringLiteral("222222"), QStringLiteral("222222"));
        page->BitBtn1->click();
        QVERIFY(caption.startsWith(kPasswordChangeCaption));
        QCOMPARE(fixture.messages.size(), 2);   // the time-out notice, then the dropped request's error
        QCOMPARE(fixture.messages.at(0).text, kPaymentTimedOut);
        QCOMPARE(fixture.messages.at(1).seconds, ErrorNoticeSeconds);
        QCOMPARE(fields(), (QStringList{QStringLiteral("123456"), QStringLiteral("222222"), QStringLiteral("222222")}));
        QVERIFY(!main->Busy());
        QVERIFY(logsIn("123456"));
    }

    void aSecondPressWhileWaitingGetsTheBusyNotice() {
        // Once while the payment progress runs, once after the reply has begun to arrive.
        fixture.Service().AddFault({kLoginPath, Fault::Kind::Delay, 1, 600});
        // Fires 100 ms into the 600 ms delay, while the first press is still waiting.
        QTimer::singleShot(100, this, [this] { page->BitBtn1->click(); });
        // The connection is dropped after its first call, so the press from here happens once
        // however often the signal comes.
        connect(&main->Exchange(), &BlockingExchange::workBegin, this, [this] {
            // The window no longer reports busy at this moment, yet the press must still be turned
            // away, so Busy alone cannot be what guards the button.
            QVERIFY(!main->Busy());
            page->BitBtn1->click();
        }, Qt::SingleShotConnection);
        enter(QStringLiteral("000000"), QStringLiteral("1"), QStringLiteral("1"));
        page->BitBtn1->click();
        // Both notices come before the reply's message because the first click is still waiting
        // when the other two are made.
        QCOMPARE(fixture.Texts(), (QStringList{kBusyNoticeText, kBusyNoticeText, QStringLiteral("原密码错误，修改失败！")}));
        QCOMPARE(fixture.messages.at(0).seconds, 4);
        QCOMPARE(fixture.messages.at(1).seconds, 4);
        QCOMPARE(changeRequests(), 1);
    }
};

QTEST_MAIN(TestPasswordPage)
#include "TestPasswordPage.moc"
