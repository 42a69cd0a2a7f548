// The main window with a session logged in at the counterpart service: switches, the page
// setups of the session, keypad and focus, busy guard, both progress displays and the
// background request with its dispatch.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "session/AppSettings.h"
#include "request/exchange/Exchange.h"
#include "cashier/OnlineCheck.h"
#include "request/RequestCatalogue.h"
#include "session/SessionInfo.h"
#include "cashier/ProgressCounter.h"
#include "cashier/TF_MAIN.h"
#include "cashier/payment/PaymentRequests.h"
#include "cashier/till/CashierPage.h"
#include "request/exchange/RequestPattern.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"
#include "session/tF_dialogbox.h"

using namespace tovan;
using tovan::testing::TillFixture;

// Drives a main window opened on one shared fixture, mostly by clicking its controls or calling
// its click and timer handlers directly, and compares widgets, recorded messages and the requests
// the counterpart service received. Calling a timer handler by hand stands for one tick, so
// time-outs of many ticks are checked without waiting for them. The fixture is started once and
// reset before each test and data row; tests change the global session, settings and marker files
// and leave the undoing to that reset. Such changes come before the window is opened, since the
// tests check what the window shows right after opening.
class TestMainWindow : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Must stay below fixture: members are initialised in the order of declaration, and this
    // reference binds into it. It follows the fixture's own list, so clearing that list clears
    // this view too.
    QList<ShownMessage> &messages = fixture.messages;
    // Counts calls of the showLogoHidden hook; init() sets it back to 0.
    int logoShown = 0;

    void touch(const QString &name) { fixture.Touch(name); }

    // The hook captures this, which outlives the window because the caller's unique_ptr destroys
    // it at the end of the test. The window is made active because QApplication::focusWidget()
    // reports a focused field only inside the active window, and the keypad and Enter tests
    // compare exactly that.
    std::unique_ptr<TF_MAIN> openWindow() {
        TF_MAIN::Hooks hooks;
        hooks.showLogoHidden = [this] { ++logoShown; };
        auto window = fixture.OpenMainWindow(hooks);
        QApplication::setActiveWindow(window.get());
        return window;
    }

    static CashierPage &till(TF_MAIN &w) { return TillFixture::Till(w); }

    // Tests isHidden() rather than isVisible(), so a control on a page that is not current still
    // counts as shown as long as it was not hidden itself. A name that matches no control gives
    // false.
    static bool shown(TF_MAIN &w, const char *name) {
        auto *control = w.findChild<QWidget *>(QString::fromLatin1(name));
        return control && !control->isHidden();
    }

    // A worker request of a page: the WeChat list of today at the service.
    static WorkerCall listRequest() {
        // The signing context, base address and company number are captured by value, so build can
        // run later, away from this call, without reading the global session or settings again.
        WorkerCall call;
        call.build = [context = RequestSigning(Settings()), base = Settings().ServiceBase.toStdString(),
                      company = Session().companyid.toStdString()] {
            return ExchangeRequest::Get(QString::fromStdString(
                GetpayBillUrlstr(context, base, "2026-12-01", "2026-12-18", "1", company, "88880001", "前台1号", "0")));
        };
        return call;
    }

private slots:
    // A problem text makes QVERIFY2 fail here, and Qt Test then skips the test functions instead
    // of running them without a service.
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Qt Test calls this before each test function and again before each data row, so a row never
    // starts with the session changes of the row before it.
    void init() {
        fixture.Reset();
        logoShown = 0;
    }

    void showsTheLoggedInSession() {
        auto w = openWindow();
        QCOMPARE(w->Lab_userid->text(), QStringLiteral("1001"));
        QCOMPARE(w->Lab_shopname->text(), QStringLiteral("松溪茶餐厅"));
        QCOMPARE(w->Lab_level->text(), QStringLiteral("级别:超级用户"));
        QCOMPARE(w->Label25->text(), QStringLiteral("版本:") + Settings().Edition.EditionVersion);
        QCOMPARE(w->lab_POS->text(), QStringLiteral("前台1号"));
        QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(w->Pages->currentWidget(), w->Page(QStringLiteral("pl1")));
        // The receipt layouts are checked as soon as the window is open: shop name and user number
        // must be in them before anything is printed.
        QCOMPARE(w->Layouts().QuickRep1->label(QStringLiteral("QRL_SHOP")).caption, QStringLiteral("松溪茶餐厅"));
        QCOMPARE(w->Layouts().QuickRep_TK1->label(QStringLiteral("QRL_TKID")).caption, QStringLiteral("1001"));
        tovan::testing::KeepScreenshot(*w, QStringLiteral("TF_MAIN-cashier"));
        // The click handler switches the page before it returns, so the current page can be
        // compared at once.
        w->SPD_TJClick();
        QCOMPARE(w->Pages->currentWidget(), w->Page(QStringLiteral("pl5")));
        for (QLabel *highlight : {w->Img_syt2, w->Img_TJ2, w->IMG_QT2}) QVERIFY(highlight->isHidden());
        tovan::testing::KeepScreenshot(*w, QStringLiteral("TF_MAIN-transactions"));
    }

    // A setting is written as "name=value"; an empty one keeps what the fixture's reset provides.
    // The first and third rows therefore check the defaults: Pan_BKZK shown, Panel_FPBT hidden.
    void switchesFollowFilesAndSession_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("visible");
        QTest::newRow("key_wx 1 of the shop") << "" << "" << "Pan_BKZK" << true;
        QTest::newRow("key_wx 0") << "" << "key_wx=0" << "Pan_BKZK" << false;
        QTest::newRow("invoice mode 0") << "" << "" << "Panel_FPBT" << false;
        QTest::newRow("invoice mode 1 bar") << "" << "qr=1" << "Panel_FPBT" << true;
    }
    void switchesFollowFilesAndSession() {
        QFETCH(QString, file);
        QFETCH(QString, setting);
        QFETCH(QString, control);
        QFETCH(bool, visible);
        if (!file.isEmpty()) touch(file);
        // Takes what follows the first equals sign: "key_wx=0" gives "0". An empty setting gives
        // an empty value, but then no prefix below matches and nothing is assigned.
        const QString value = setting.section(QLatin1Char('='), 1);
        if (setting.startsWith(QStringLiteral("key_wx"))) Session().key_wx = value;
        if (setting.startsWith(QStringLiteral("key_zfb"))) Session().key_zfb = value;
        if (setting.startsWith(QStringLiteral("shift"))) Settings().ShiftMode = value;
        if (setting.startsWith(QStringLiteral("qr"))) Settings().InvoiceQrMode = value;
        if (setting.startsWith(QStringLiteral("edition"))) Settings().Edition.Edition = value.toInt();
        // Opened after the file and the setting are in place; with the order reversed the row
        // would check a window built from the defaults.
        auto w = openWindow();
        QCOMPARE(shown(*w, control.toLatin1().constData()), visible);
    }

    void couponGroupAndWindowWidth_data() {
        QTest::addColumn<int>("coupons");
        QTest::addColumn<int>("shown");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("ten") << 10 << 10;
        // Two coupons more than the window has places for: the surplus is dropped, not shown.
        QTest::newRow("twelve") << 12 << 10;
    }
    void couponGroupAndWindowWidth() {
        QFETCH(int, coupons);
        // From here on shown is this number and hides the member function of the same name.
        QFETCH(int, shown);
        QStringList items;
        // arg() replaces each %1 in the text, so number 9 becomes 券9, CP9 and 商品9 in one entry.
        // Numbers start at 0, which makes the last visible coupon 券9.
        for (int i = 0; i < coupons; ++i)
            items << QStringLiteral(R"({"couponname":"券%1","goods_id":"CP%1","goods_name":"商品%1","goods_price":"1.00"})")
                         .arg(i);
        // Without coupons the session holds an empty string, not an empty JSON list, so this row
        // also covers opening the window with no coupon text at all.
        Session().goods_info = coupons ? QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']') : QString();
        auto w = openWindow();
        int visibleCoupons = 0;
        for (int i = 0; i < 10; ++i) {
            if (!till(*w).Goods[static_cast<size_t>(i)]->isHidden()) ++visibleCoupons;
            // Checks each place by index, so the filled places must be the first ones without
            // gaps; the count alone would not show that.
            QCOMPARE(!till(*w).gn[static_cast<size_t>(i)]->isHidden(), i < shown);
        }
        QCOMPARE(visibleCoupons, shown);
        QCOMPARE(!till(*w).GroupBox->isHidden(), shown > 0);
        const int left = till(*w).GroupBox->x(), width = till(*w).GroupBox->width();
        // With coupons the window ends 10 pixels right of the group; without them it is cut at
        // half the group's width plus 50. A group at x 800 and 200 wide would give 1010 and 950.
        QCOMPARE(w->width(), shown ? left + width + 10 : left + width / 2 + 50);
        if (shown) {
            QCOMPARE(till(*w).Goods[9]->text(), QStringLiteral("券9"));
                // Places are 60 pixels apart from y 40: the tenth sits at 40 + 9 * 60 = 580, and
                // the group with its 10 pixel margin is 40 + 600 + 10 = 650 high.
                QCOMPARE(till(*w).Goods[9]->y(), 40 + 9 * 60);
            QCOMPARE(till(*w).gn[9]->text(), QStringLiteral("0"));
            QCOMPARE(till(*w).GroupBox->height(), 40 + 10 * 60 + 10);
        }
    }

    void invoiceTypeGroup_data() {
        QTest::addColumn<int>("types");
        QTest::newRow("none") << 0;
        QTest::newRow("the shop's two") << 2;
        QTest::newRow("thirteen") << 13;
    }
    void invoiceTypeGroup() {
        QFETCH(int, types);
        // The row with two types keeps the list the fixture's session already has, which is why
        // its first name can be compared at the end.
        if (types != 2) {
            QStringList items;
            for (int i = 0; i < types; ++i) items << QStringLiteral(R"({"fpname":"类型%1","id":"%1"})").arg(i + 1);
            Session().fp_info = types ? QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']')
                                      : QStringLiteral("[]");
        }
        auto w = openWindow();
        QCOMPARE(!till(*w).Radio_KPLX->isHidden(), types > 0);
        // With no types the group is hidden, and its items and size have no expected value.
        if (types == 0) return;
        QCOMPARE(till(*w).Radio_KPLX->Items().size(), types);
        QCOMPARE(till(*w).Radio_KPLX->ItemIndex(), 0);
        // A row is 35 pixels high up to twelve types and 25 beyond that: two types give 10 + 2 *
        // 35 = 80, thirteen give 10 + 13 * 25 = 335 instead of 465. The longer list must also
        // start at y 10.
        QCOMPARE(till(*w).Radio_KPLX->height(), 10 + types * (types > 12 ? 25 : 35));
        if (types > 12) QCOMPARE(till(*w).Radio_KPLX->y(), 10);
        if (types == 2) QCOMPARE(till(*w).Radio_KPLX->Items().front(), QStringLiteral("增值税普通发票"));
    }

    // The marker file chooses the mode. With JF.kvx the one button reads 积分 although the session
    // lists two payment types; with xj.kvx the session's types become the buttons. A single button
    // is 424 wide, the first of two is 215. An empty type list means the fixture's own types stay.
    void paymentTypes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("firstWidth");
        QTest::addColumn<bool>("second");
        QTest::newRow("points mode") << "JF.kvx" << QStringList{"现金", "银行卡"} << "积分" << 424 << false;
        QTest::newRow("one custom type") << "xj.kvx" << QStringList{"银行卡"} << "银行卡" << 424 << false;
        QTest::newRow("the shop's two custom types") << "xj.kvx" << QStringList{} << "现金" << 215 << true;
    }
    void paymentTypes() {
        QFETCH(QString, file);
        QFETCH(QStringList, types);
        QFETCH(QString, first);
        QFETCH(int, firstWidth);
        QFETCH(bool, second);
        // The marker file and the types have to exist before the window opens, because the buttons
        // are compared without any refresh in between.
        touch(file);
        if (!types.isEmpty()) Session().PaymentTypes = types;
        auto w = openWindow();
        QCOMPARE(till(*w).spd_fkfs1->text(), first);
        QVERIFY(!till(*w).FKFS1->isHidden());
        QCOMPARE(till(*w).FKFS1->width(), firstWidth);
        QCOMPARE(!till(*w).FKFS2->isHidden(), second);
    }

    void keypadTypesIntoTheFocusedFieldAndKeepsTheFocus() {
        auto w = openWindow();
        till(*w).Edit2->setFocus();
        QCOMPARE(QApplication::focusWidget(), till(*w).Edit2);
        // Typing 1, 3, 4 and then deleting one character leaves "13". The focus must survive each
        // click: if a keypad button took it, the next digit would have no field to go to.
        for (int digit : {1, 3, 4}) till(*w).KeypadDigit[static_cast<size_t>(digit)]->click();
        till(*w).KeypadBackspace->click();
        QCOMPARE(till(*w).Edit2->text(), QStringLiteral("13"));
        QVERIFY(till(*w).Edit1->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), till(*w).Edit2);
        till(*w).Edit1->setFocus();
        // The keypad follows a change of focus: the digit now lands in Edit1, with no keypad
        // setting to switch.
        till(*w).KeypadDigit[7]->click();
        QCOMPARE(till(*w).Edit1->text(), QStringLiteral("7"));
        QCOMPARE(QApplication::focusWidget(), till(*w).Edit1);
    }

    // The point key differs from the digits: it writes to the amount in Edit1 even while Edit2 has
    // the focus. The second click changes nothing, and the cursor ends behind "12.", at position
    // 3, ready for the decimals.
    void decimalPointOnlyOnceInTheAmount() {
        auto w = openWindow();
        till(*w).Edit2->setFocus();
        till(*w).Edit1->setText(QStringLiteral("12"));
        till(*w).KeypadPoint->click();
        till(*w).KeypadPoint->click();
        QCOMPARE(till(*w).Edit1->text(), QStringLiteral("12."));
        QCOMPARE(till(*w).Edit1->cursorPosition(), 3);
        QVERIFY(till(*w).Edit2->text().isEmpty());
    }

    void enterLeadsFromTheAmountsToThePayButton() {
        auto w = openWindow();
        // btn_close is the pay button here; the spy counts its clicks whether they come from a
        // mouse or from Enter.
        QSignalSpy pay(till(*w).btn_close, &QToolButton::clicked);
        till(*w).Edit1->setFocus();
        till(*w).KeypadEnter->click();
        QCOMPARE(QApplication::focusWidget(), till(*w).Edit2);
        till(*w).EDIT_BKZ->setFocus();
        QTest::keyClick(till(*w).EDIT_BKZ, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), till(*w).Edit2);
        // Enter in Edit1 and in EDIT_BKZ has moved the focus to Edit2 so far, without starting a
        // payment.
        QCOMPARE(pay.count(), 0);
        QTest::keyClicks(till(*w).Edit2, QStringLiteral("134567890123456780"));
        QTest::keyClick(till(*w).Edit2, Qt::Key_Return);
        QCOMPARE(pay.count(), 1);
        // Without an amount the payment refuses; Enter in the code field presses the button again.
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请输入有效的金额")});
        // Active again after the refusal, so that setFocus() takes effect before the keypad's
        // Enter is pressed. That key must act like Return on the keyboard, hence the second click
        // counted below.
        QApplication::setActiveWindow(w.get());
        till(*w).Edit2->setFocus();
        till(*w).KeypadEnter->click();
        QCOMPARE(pay.count(), 2);
    }

    // The focus starts in Edit2 and must end in Edit1, so clearing also puts the cashier back at
    // the amount.
    void clearEmptiesEveryField() {
        auto w = openWindow();
        for (QLineEdit *e : {till(*w).Edit1, till(*w).Edit2, till(*w).EDIT_BKZ})
            e->setText(QStringLiteral("9"));
        till(*w).Edit2->setFocus();
        till(*w).SpeedButton8->click();
        for (QLineEdit *e : {till(*w).Edit1, till(*w).Edit2, till(*w).EDIT_BKZ})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), till(*w).Edit1);
    }

    void busyGuardAnswersWithTheNotice() {
        auto w = openWindow();
        w->SPD_TJClick();
        // While nothing runs the guard returns false and lets the click through; a running
        // progress turns it into a refusal with a notice.
        QVERIFY(!w->BusyGuard());
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        // The refused click must leave the page at pl5. After ResetProgress() the same click goes
        // to pl1 and the number of messages stays 1, so the notice belongs to the busy state and
        // not to the button.
        w->SpeedButton74Click();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("网络状况不佳，后台正在请求数据，请等待"));
        QCOMPARE(messages[0].seconds, 4);
        QCOMPARE(w->Pages->currentWidget(), w->Page(QStringLiteral("pl5")));
        w->ResetProgress();
        w->SpeedButton74Click();
        QCOMPARE(w->Pages->currentWidget(), w->Page(QStringLiteral("pl1")));
        QCOMPARE(messages.size(), 1);
    }

    void requestProgressTickByTickUntilItsTimeout() {
        auto w = openWindow();
        w->StartRequestProgress();
        QVERIFY(w->Busy());
        QVERIFY(w->Timget->isActive());
        // The number counts ticks from 0 and the dots run from one to six: tick 5 has six dots,
        // tick 6 starts again with one.
        const QStringList first{"正在请求数据.0", "正在请求数据..1", "正在请求数据...2", "正在请求数据....3",
                                "正在请求数据.....4", "正在请求数据......5", "正在请求数据.6"};
        for (const QString &text : first) {
            w->TimgetTimer();
            QCOMPARE(w->TransPanel1->text(), text);
            QVERIFY(!w->TransPanel1->isHidden());
        }
        // Seven ticks are done, so this brings the total to 121 and the label to 120, again with
        // one dot because 120 is a multiple of 6. The limit itself is still allowed; the next
        // tick, the 122nd, reports the time-out, stops the timer and ends the busy state.
        for (int tick = 7; tick <= 120; ++tick) w->TimgetTimer();
        QCOMPARE(w->TransPanel1->text(), QStringLiteral("正在请求数据.120"));
        QVERIFY(messages.isEmpty());
        w->TimgetTimer();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("数据请求超时，请重新尝试！"));
        QCOMPARE(messages[0].seconds, 0);
        QVERIFY(w->TransPanel1->isHidden());
        QVERIFY(!w->Timget->isActive());
        QVERIFY(!w->Busy());
    }

    void requestProgressHonoursAPageTimeout() {
        auto w = openWindow();
        w->StartRequestProgress(60);
        // Ticks 0 to 60 are 61 calls and stay silent; the 62nd passes the limit of 60 and reports.
        for (int tick = 0; tick <= 60; ++tick) w->TimgetTimer();
        QVERIFY(messages.isEmpty());
        w->TimgetTimer();
        QCOMPARE(messages.size(), 1);
        // Back to the usual time-out for the next request.
        w->StartRequestProgress();
        // These are 62 calls, one more than the limit of 60 tolerates. The count staying at 1
        // shows that neither the page's limit nor the old tick number carried over.
        for (int tick = 0; tick <= 61; ++tick) w->TimgetTimer();
        QCOMPARE(messages.size(), 1);
    }

    void paymentProgressTickByTickUntilItsTimeout() {
        auto w = openWindow();
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        QVERIFY(w->Busy());
        // The dots grow by two per tick and start again after eight; the number goes up once in
        // four ticks, from 1. Tick 5 therefore shows two dots and "2".
        const QStringList dots{"..", "....", "......", "........", ".."};
        const QStringList seconds{"1", "1", "1", "1", "2"};
        for (int i = 0; i < dots.size(); ++i) {
            w->timecntTimer();
            QCOMPARE(till(*w).Label1->text(), QStringLiteral("正在请求付款") + dots[i]);
            QCOMPARE(till(*w).Lab_CNT->text(), seconds[i]);
        }
        // Five ticks are done, so this ends with tick 121, whose number is 120 / 4 + 1 = 31. Tick
        // 122 reports the time-out, and its text tells the cashier to check whether the money was
        // taken, unlike that of the request progress.
        for (int tick = 6; tick <= 121; ++tick) w->timecntTimer();
        QCOMPARE(till(*w).Lab_CNT->text(), QStringLiteral("31"));
        QVERIFY(messages.isEmpty());
        w->timecntTimer();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("数据请求应答超时，请查询是否扣款成功！"));
        QCOMPARE(messages[0].seconds, 0);
        QVERIFY(till(*w).Label1->text().isEmpty());
        QVERIFY(till(*w).Lab_CNT->text().isEmpty());
        QVERIFY(!w->timecnt->isActive());
        QVERIFY(!w->Busy());
    }

    void cancellingThePaymentWait_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("yes") << 1 << true;
        QTest::newRow("no (or the 4 s timeout)") << 2 << false;
    }
    void cancellingThePaymentWait() {
        QFETCH(int, button);
        QFETCH(bool, cancelled);
        // The answer is set in advance, because the question is asked and answered inside
        // SpeedButton55Click().
        fixture.answer = button;
        auto w = openWindow();
        till(*w).Edit1->setText(QStringLiteral("12"));
        till(*w).Edit2->setText(QStringLiteral("134567890123456780"));
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        till(*w).SpeedButton55Click();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("确定取消支付等待？"));
        QCOMPARE(messages[0].buttons, 2);
        QCOMPARE(messages[0].seconds, 4);
        // Yes ends the wait and empties the amount; no leaves both the wait and the entered amount
        // as they were. Either way the window stays visible and the logo hook is not called, as a
        // waiting payment turns this button into a question.
        QCOMPARE(w->Busy(), !cancelled);
        QCOMPARE(till(*w).Edit1->text().isEmpty(), cancelled);
        QCOMPARE(logoShown, 0);
        QVERIFY(w->isVisible());
    }

    // The same button as in cancellingThePaymentWait(), now with nothing waiting: it asks no
    // question, calls the hook once and hides the window.
    void hidingBehindTheLogoWhenNoPaymentWaits() {
        auto w = openWindow();
        till(*w).SpeedButton55Click();
        QVERIFY(messages.isEmpty());
        QCOMPARE(logoShown, 1);
        QVERIFY(!w->isVisible());
    }

    // The reply to a mere version query ends both displays, because they listen to the window's
    // exchange and not to a certain kind of request. One payment tick is made first, so that
    // Label1 holds text that has to disappear.
    void firstBytesOfAReplyEndBothProgressDisplays() {
        auto w = openWindow();
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        w->StartRequestProgress();
        w->timecntTimer();
        const SigningContext context = RequestSigning(Settings());
        const ExchangeResult reply = w->Exchange().Send(ExchangeRequest::Get(
            QString::fromStdString(Getversion(context, Settings().ServiceBase.toStdString(), "56"))));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QVERIFY(!w->Busy());
        QVERIFY(till(*w).Label1->text().isEmpty());
        QVERIFY(!w->timecnt->isActive());
        QVERIFY(!w->Timget->isActive());
    }

    void paymentTimeoutDropsTheWindowsConnection() {
        // Holds back one reply for 20000 ms, long enough for the simulated ticks to run out first.
        fixture.Service().AddFault({"/Zfmod/zfmod/version.php", counterpart::Fault::Kind::Delay, 1, 20000});
        auto w = openWindow();
        w->StartPaymentProgress(QStringLiteral("正在请求付款"));
        // While the reply is still awaited, the payment progress runs out.
        QTimer::singleShot(100, w.get(), [&] {
            // 122 ticks are exactly what the payment progress needs to report its time-out.
            for (int tick = 0; tick < 122; ++tick) w->timecntTimer();
        });
        const SigningContext context = RequestSigning(Settings());
        // Send() has to keep processing events while it waits, or the timer above would not fire.
        // The time-out drops the connection, so the call comes back with ok false, and the dropped
        // request must not add a second message.
        const ExchangeResult reply = w->Exchange().Send(ExchangeRequest::Get(
            QString::fromStdString(Getversion(context, Settings().ServiceBase.toStdString(), "56"))));
        QVERIFY(!reply.ok);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, QStringLiteral("数据请求应答超时，请查询是否扣款成功！"));
        QVERIFY(!w->Busy());
    }

    void statusTimerShowsConnectivityAndTime() {
        auto w = openWindow();
        QVERIFY(w->Timsys->isActive());
        QCOMPARE(w->Timsys->interval(), 10000);
        w->TimsysTimer();
        // Compared with InternetConnected() instead of a fixed value, so the test holds on a
        // machine with or without a network. The two panels are opposites: Pan_lv shows while
        // connected, Pan_ho while not.
        QCOMPARE(!w->Pan_lv->isHidden(), InternetConnected());
        QCOMPARE(w->Pan_ho->isHidden(), InternetConnected());
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                    .match(w->Lab_Time->text())
                    .hasMatch());
        QVERIFY(w->TimGetFrom->isActive());
        QCOMPARE(w->TimGetFrom->interval(), 5000);
    }

    void frontTimerBringsTheProgramBackUnlessTold_data() {
        QTest::addColumn<bool>("markerFile");
        QTest::newRow("without F_NO.kvx") << false;
        QTest::newRow("with F_NO.kvx") << true;
    }
    void frontTimerBringsTheProgramBackUnlessTold() {
        QFETCH(bool, markerFile);
        if (markerFile) touch(QStringLiteral("F_NO.kvx"));
        auto w = openWindow();
        w->showMinimized();
        QVERIFY(w->isMinimized());
        w->TimGetFromTimer();
        // Without the marker file the tick restores the minimised window; with F_NO.kvx it stays
        // minimised, so the expected value is the flag itself.
        QCOMPARE(w->isMinimized(), markerFile);
    }

    void logOutClosesTheWindowThroughItsTimer() {
        auto w = openWindow();
        till(*w).Edit1->setText(QStringLiteral("5"));
        till(*w).Edit2->setText(QStringLiteral("1345"));
        till(*w).EDIT_BKZ->setText(QStringLiteral("1"));
        // Logging out is done in two steps: CloseLater() just starts the 300 ms timer, and its
        // handler stops the timer, hides the window and empties the three fields. The handler is
        // called by hand to avoid the wait.
        w->CloseLater();
        QVERIFY(w->Tim_CLOSE->isActive());
        QCOMPARE(w->Tim_CLOSE->interval(), 300);
        w->Tim_CLOSETimer();
        QVERIFY(!w->Tim_CLOSE->isActive());
        QVERIFY(!w->isVisible());
        for (QLineEdit *e : {till(*w).Edit1, till(*w).Edit2, till(*w).EDIT_BKZ}) QVERIFY(e->text().isEmpty());
    }

    void exitEntryOpensTheExitDialog() {
        int opened = 0;
        // Built directly instead of through openWindow(), since that sets no exit hook. The hooks
        // are given by position, so this test depends on the order of the members in Hooks.
        TF_MAIN w(fixture.Folder(), TF_MAIN::Hooks{[&] { ++opened; }, {}});
        w.show();
        w.spd_CXDL->click();
        QCOMPARE(opened, 1);
    }

    void draggingTheBarMovesTheWindow() {
        auto w = openWindow();
        w->move(100, 100);
        const QPoint start = w->pos();
        const QPoint grab(300, 20);
        // A mouse event carries a position inside the widget and one on the screen. Both are
        // computed while the window is still at its start, so the second event lies 40 right and
        // 25 down of the first on the screen.
        QMouseEvent press(QEvent::MouseButtonPress, grab, w->Pan_TOP->mapToGlobal(grab), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->Pan_TOP, &press);
        const QPoint to = grab + QPoint(40, 25);
        // A move event names no button as its cause; the held left button is given in the set of
        // pressed buttons, as Qt delivers it during a drag.
        QMouseEvent move(QEvent::MouseMove, to, w->Pan_TOP->mapToGlobal(grab) + QPoint(40, 25), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w->Pan_TOP, &move);
        QCOMPARE(w->pos(), start + QPoint(40, 25));
    }

    // A page's worker request under the request progress: the reply reaches the page's handler
    // with the progress stopped; a second request meanwhile gets the busy notice.
    void pageRequestReachesTheServiceAndItsHandler() {
        auto w = openWindow();
        QStringList handled;
        WorkerCall call = listRequest();
        call.replied = [&handled](int, const QString &reply) { handled << reply; };
        QVERIFY(w->Request(call));
        QVERIFY(w->Busy());
        // The second request is refused at once with false and the notice, and the first goes on
        // undisturbed.
        QVERIFY(!w->Request(listRequest()));
        QCOMPARE(fixture.Texts(), QStringList{kBusyNoticeText});
        // The reply arrives through the event loop, which this macro keeps running until the
        // handler was called or 60 seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, 60000);
        QVERIFY(handled[0].contains(QLatin1Char('[')));
        QVERIFY(!w->Busy());
        QVERIFY(w->TransPanel1->isHidden());
        const auto requests = fixture.Service().Requests();
        // One request at the service shows that the refused one was neither sent nor kept for
        // later.
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(QString::fromStdString(requests[0].method), QStringLiteral("zfmodbill"));
        QVERIFY(requests[0].signatureValid);
    }

    // A kind the window's table does not hold (8 and 9 are reserved) is refused and nothing goes
    // out; it is never sent as another kind's request.
    void anUnknownBackgroundKindIsRefusedAndNothingIsSent() {
        auto w = openWindow();
        for (const int kind : {8, 9, 12}) {
            BackgroundParams params;
            params.kind = kind;
            // The call passed here is empty, with no build function, so the refusal has to come
            // before anything tries to build a request from it.
            QVERIFY(!w->BackgroundRequest(params, WorkerCall{}));
            QVERIFY(!w->Busy());
        }
        QCOMPARE(fixture.Texts(), (QStringList{QStringLiteral("网络请求失败，错误信息:未知的请求类型:8"),
                                               QStringLiteral("网络请求失败，错误信息:未知的请求类型:9"),
                                               QStringLiteral("网络请求失败，错误信息:未知的请求类型:12")}));
        QCOMPARE(fixture.Service().Requests().size(), size_t(0));
    }

    // The progress number of a window's own request: one up per tick, gone when the reply begins.
    void theProgressCounterCountsUntilTheReplyBegins() {
        QWidget window;
        auto *label = new QLabel(&window);
        // Nothing is sent through this exchange; it just provides the workBegin signal, which the
        // test emits itself in place of an arriving reply.
        BlockingExchange exchange;
        ProgressCounter counter(label, exchange, &window);
        QCOMPARE(counter.Timer()->objectName(), QStringLiteral("Timer1"));
        QCOMPARE(counter.Timer()->interval(), 500);
        counter.Start();
        QVERIFY(counter.Timer()->isActive());
        for (int tick = 0; tick < 3; ++tick) counter.Tick();
        QCOMPARE(label->text(), QStringLiteral("3"));
        emit exchange.workBegin();
        QVERIFY(!counter.Timer()->isActive());
        QVERIFY(label->text().isEmpty());
        // A new start counts from zero again: the next tick shows 1, not 4.
        counter.Start();
        counter.Tick();
        QCOMPARE(label->text(), QStringLiteral("1"));
    }

    void pageRequestFailingShowsTheError() {
        fixture.Service().AddFault({"/Zfmod/zfmod/zfmodbill.php", counterpart::Fault::Kind::ResetBeforeBody, 1});
        auto w = openWindow();
        bool handled = false;
        WorkerCall call = listRequest();
        call.replied = [&handled](int, const QString &) { handled = true; };
        QVERIFY(w->Request(call));
        // One tick makes the progress text visible, so that the hidden panel at the end proves the
        // failure removed it.
        w->TimgetTimer();
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, 60000);
        QVERIFY2(messages[0].text.startsWith(QStringLiteral("网络请求失败，错误信息:")), qPrintable(messages[0].text));
        // The fixed beginning alone is not enough; some error detail must follow it.
        QVERIFY(messages[0].text.size() > QStringLiteral("网络请求失败，错误信息:").size());
        QCOMPARE(messages[0].seconds, 0);
        // On failure the page's replied handler is not called; the cashier hears of it through the
        // message alone.
        QVERIFY(!handled);
        QVERIFY(!w->Busy());
        QVERIFY(w->TransPanel1->isHidden());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file has to be included
// below because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
