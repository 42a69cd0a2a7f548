// Payments on the real main window after a login at the counterpart: its busy guard, its
// payment progress with the time-out, and the receipt on its printed layouts.
#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <memory>

#include "cashier/MainProgress.h"
#include "cashier/TF_MAIN.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "cashier/till/CashierPage.h"
#include "tests/support/TillFixture.h"

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

// Each test gets a main window of its own, while the fixture and the counterpart service it
// started serve the whole class. A test types a payment with pay(), then compares what the fixture
// gathered: the messages shown, the PDF files printed and the orders stored by the service.
class TestMainWindowPayment : public QObject {
    Q_OBJECT

    TillFixture fixture;
    std::unique_ptr<TF_MAIN> main;
    CashierPage *page = nullptr;   // owned by the main window
    // A reference into the fixture, so it has to be declared after it: members are initialised in
    // the order of their declaration.
    QStringList &pdfs = fixture.pdfs;

    // Return in the code field starts the payment. The tests read messages and printed files
    // straight after this call, so they rely on the payment having run to its end, or to its wait
    // window, by then.
    void pay(const QString &amount, const QString &code) {
        page->Edit1->setText(amount);
        page->Edit2->setText(code);
        QTest::keyClick(page->Edit2, Qt::Key_Return);
    }

private slots:
    void initTestCase() {
        QStringList setup = TillFixture::DefaultSetup();
        // The changed setup has to be passed to Start(). replaceInStrings() leaves the list as it
        // is when the text is not found, and then the 58 mm checks below are what would notice.
        setup.replaceInStrings(QStringLiteral("打印格式=0"), QStringLiteral("打印格式=1"));
        const QString problem = fixture.Start(setup);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void init() {
        fixture.Reset();
        main = fixture.OpenMainWindow();
        page = &TillFixture::Till(*main);
        // Receipts go to PDF files through the printing system's own PDF output.
        fixture.PrintToPdf(*main);
    }
    void cleanup() {
        // Destroying the window here keeps init() from opening the next one while the old one
        // still lives, because the assignment there opens first and destroys afterwards.
        main.reset();
    }

    void couponAndPaymentOnTheCashierPage() {
        QVERIFY(page->spd_fkfs1->isEnabled());
        // One click selects one piece of the third coupon, and the payment below must set its
        // count back to 0.
        QTest::mouseClick(page->Goods[2], Qt::LeftButton);
        QCOMPARE(page->gn[2]->text(), QStringLiteral("1"));
        pay(QStringLiteral("12.30"), QStringLiteral("134567890123456780"));
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY(fixture.messages[0].text.startsWith(QStringLiteral("微信刷卡成功，订单号:")));
        QCOMPARE(page->gn[2]->text(), QStringLiteral("0"));
        QVERIFY(main->LastBillNumber().startsWith(QStringLiteral("88880001S")));
        QVERIFY(!main->Busy());
        QVERIFY(page->Edit1->text().isEmpty() && page->Edit2->text().isEmpty());
        // Print format "1": the 58 mm receipt, written as a PDF.
        QVERIFY(main->Layouts().uses58mm());
        QCOMPARE(pdfs.size(), 1);
        QVERIFY(QFileInfo(pdfs[0]).size() > 0);
        const std::string bill = main->LastBillNumber().toStdString();
        // The service keeps amounts in fen, so the typed 12.30 has to arrive as 1230.
        QCOMPARE(QString::fromStdString(fixture.Service().QueryValue("SELECT total_fen FROM orders WHERE bill = '" + bill + "'")),
                 QStringLiteral("1230"));
    }

    // A card payment rewrites two captions on QuickRep1. The WeChat payment after it prints from
    // the same layout object, so its own captions show that nothing was left over.
    void bossCardCaptionsLastOnePrintOnly() {
        const auto caption = [this](const char *name) {
            return main->Layouts().QuickRep1->label(QString::fromLatin1(name)).caption;
        };
        pay(QStringLiteral("20"), QStringLiteral("8800000000001L"));
        QCOMPARE(caption("QRL_YHSFN"), QStringLiteral("姓名:"));
        QCOMPARE(caption("QRL_zfyhname"), QStringLiteral("卡号:"));
        QCOMPARE(caption("QRL_YHSF"), QStringLiteral("陈总"));
        pay(QStringLiteral("20"), QStringLiteral("134567890123456780"));
        QCOMPARE(caption("QRL_YHSFN"), QStringLiteral("用户实付:"));
        QCOMPARE(caption("QRL_zfyhname"), QStringLiteral("微信优惠:"));
        QCOMPARE(pdfs.size(), 2);
    }

    void receiptAfterWaitingOnTheNarrowLayout() {
        pay(QStringLiteral("7.5"), QStringLiteral("134567890123456785"));
        TF_PAYWAIT *wait = page->Payment().PayWait();
        QVERIFY(wait && wait->isVisible());
        // A day-long interval keeps the timer from ticking by itself, so that only the direct
        // calls below poll. The loop is bounded, so an order that stays unpaid fails the next
        // check instead of hanging the test.
        wait->Timer1->setInterval(24 * 3600 * 1000);
        for (int tick = 0; tick < 5 && wait->isVisible(); ++tick) wait->Timer1Timer();
        QVERIFY(!wait->isVisible());
        QCOMPARE(pdfs.size(), 1);
        QVERIFY(main->Layouts().uses58mm());
        QCOMPARE(main->Layouts().QuickRep1->label(QStringLiteral("QRL_JYFS")).caption, QStringLiteral("微信"));
        QCOMPARE(main->Layouts().QuickRep58->label(QStringLiteral("QRL_TOTAL2")).caption, QStringLiteral("7.5"));
    }

    void noSuccessNoticeAtZeroSecondsButStillAReceipt() {
        const QString seconds = Settings().SuccessPopupSeconds;
        Settings().SuccessPopupSeconds = QStringLiteral("0");
        pay(QStringLiteral("3"), QStringLiteral("280000000000000010"));
        // The setting is shared by the whole process, and a failed check returns from the test at
        // once, so it is restored before the first check.
        Settings().SuccessPopupSeconds = seconds;
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(pdfs.size(), 1);
    }

    // The main window's controls are not told one by one that a message blocks it, yet a click on
    // the pay button while the success notice is up still reaches nothing.
    void theMainWindowTakesNoInputWhileTheNoticeIsUp() {
        int payments = 0;
        // The observer runs while the notice is still up, which is the moment to try a second
        // payment. It captures a local counter by reference and so must not run after this test.
        SetMessageObserver([&](const ShownMessage &message) {
            fixture.messages << message;
            page->Edit1->setText(QStringLiteral("1"));
            page->Edit2->setText(QStringLiteral("134567890123456780"));
            const QPoint pay = page->btn_close->mapTo(main.get(), page->btn_close->rect().center());
            // The click goes to the native window and not to the button itself, because Qt applies
            // the blocking by a modal dialog where input enters a window.
            QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, pay);
            for (const auto &request : fixture.Service().Requests()) payments += request.method == "wxfkpay";
            message.dialog->spd->click();
        });
        fixture.Service().ClearRequests();
        pay(QStringLiteral("2"), QStringLiteral("134567890123456780"));
        QCOMPARE(fixture.messages.size(), 1);
        // The recorded requests were cleared before pay(), so 1 is the payment's own request; a
        // click that got through would have raised the count.
        QCOMPARE(payments, 1);
        // Once the notice is gone the window answers again.
        fixture.Reset();
        pay(QStringLiteral("2"), QStringLiteral("134567890123456780"));
        QCOMPARE(fixture.messages.size(), 1);
    }

    void busyMainWindowTurnsThePaymentAway() {
        // A progress already running makes the window busy before the payment is tried; it is
        // reset at the end because no reply will arrive to end it.
        main->StartPaymentProgress(QStringLiteral("正在请求付款"));
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QCOMPARE(fixture.Texts(), QStringList{kBusyNoticeText});
        main->ResetProgress();
    }

    void paymentTimeOutDropsTheRequest() {
        fixture.Service().AddFault({"/Zfmod/zfmod/wxfkpay.php", Fault::Kind::Delay, 1, 1500, 500});
        // While the reply is awaited the payment progress ticks past its limit.
        QTimer::singleShot(0, this, [this] {
            // The zero timer fires once pay() waits for its reply in an event loop. Ticking stops
            // as soon as the exchange is closed, with 130 ticks as the upper bound, well before
            // the reply delayed by 1500 ms.
            for (int tick = 0; tick < 130 && main->Exchange().IsOpen(); ++tick) main->timecntTimer();
        });
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QVERIFY(fixture.Texts().contains(kPaymentTimedOut));
        QCOMPARE(fixture.messages.size(), 2);   // the time-out notice, then the dropped request's error
        QVERIFY(!main->Busy());
        QVERIFY(page->Edit1->text().isEmpty());
        // The inputs are emptied although the payment failed, and no receipt may come out for it.
        QVERIFY(pdfs.isEmpty());
    }
};

QTEST_MAIN(TestMainWindowPayment)
#include "TestMainWindowPayment.moc"
