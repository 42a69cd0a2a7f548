// The wait window against the window system and the payment journal's follow-up on the real main
// window, against the counterpart over real HTTP: keys sent to the windows, tick slots called,
// every message observed and answered, what goes to print read off the layouts.
#include "cashier/TF_MAIN.h"
#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "cashier/payment/TF_WJDD.h"
#include "cashier/printing/LayoutDesigns.h"
#include "cashier/printing/PrintLayouts.h"
#include "cashier/till/CashierPage.h"
#include "request/exchange/HttpSettings.h"
#include "tests/support/TillFixture.h"

#include <QDir>
#include <QTest>
#include <QTimer>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

namespace {

// A day in milliseconds, 24 * 3600 * 1000 = 86400000, which still fits an int. As a timer interval
// it keeps the timer active without letting it fire during a test.
constexpr int kNeverMs = 24 * 3600 * 1000;

// QCOMPARE wants both sides of one type, so the counterpart's std::string becomes a QString, read
// as UTF-8.
QString q(const std::string &text) {
    return QString::fromStdString(text);
}

}  // namespace

// Each test gets a newly opened window on the one fixture that initTestCase starts. Member order
// matters: fixture is declared first, so messages_ can bind to its list, and main_ is destroyed
// before the fixture it runs on.
class TestPaymentFollowUp : public QObject {
    Q_OBJECT

    TillFixture fixture;
    counterpart::Counterpart *service_ = nullptr;
    std::unique_ptr<TF_MAIN> main_;
    // page_ and controller_ are reached through the window main_ holds, so they must not be used
    // after main_ is reset until openPage has set them again.
    CashierPage *page_ = nullptr;
    PaymentController *controller_ = nullptr;
    QList<ShownMessage> &messages_ = fixture.messages;
    QStringList titles_;   // the title of each payment receipt that went to print

    // Closes the old window before a new one opens and leaves the fixture as it is. A second call
    // within a test therefore acts as a program restart: the new window finds the journal the old
    // one left.
    void openPage() {
        main_.reset();
        main_ = fixture.OpenMainWindow();
        page_ = &TillFixture::Till(*main_);
        controller_ = &page_->Payment();
        // The layouts belong to the window, so the capture is installed again for each new one.
        // Reports other than QuickRep1 pass through without being noted.
        main_->Layouts().SetOutput([this](Report &report, const QString &) {
            if (&report == main_->Layouts().QuickRep1.get())
                titles_ << report.label(QStringLiteral("QRL_TITLE")).caption;
            return QString();
        });
    }

    // Return in Edit2 starts the payment. The key is delivered directly, not queued, and the tests
    // check messages and journal straight after this returns.
    void pay(const QString &amount, const QString &code) {
        page_->Edit1->setText(amount);
        page_->Edit2->setText(code);
        QTest::keyClick(page_->Edit2, Qt::Key_Return);
    }

    // A match adds 1, since the comparison's bool counts as 0 or 1. Tests that expect a fixed 0 or
    // 1 depend on the fixture reset in init.
    size_t count(const std::string &method) const {
        size_t n = 0;
        for (const auto &r : service_->Requests()) n += r.method == method;
        return n;
    }

    // A payment whose reply is cut: the service has it, the terminal does not know its outcome.
    QString payWithCutReply(const QString &code) {
        service_->AddFault({"/Zfmod/zfmod/wxfkpay.php", Fault::Kind::ResetDuringBody, 0, 0, 500});
        pay(QStringLiteral("12.30"), code);
        // The fault is for this one payment; a later one in the same test gets its full reply
        // unless it adds the fault again.
        service_->ClearFaults();
        return main_->LastBillNumber();
    }

private slots:
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        service_ = &fixture.Service();
    }

    // Runs before each test. The reset comes before openPage, because the window reads the journal
    // when it opens and must not find the previous test's records.
    void init() {
        fixture.Reset();
        titles_.clear();
        openPage();
    }

    // Runs after each test, failed ones too. The transport limit is a setting outside the window,
    // so the 200 ms of the silent service test would otherwise carry over into the next test.
    void cleanup() {
        main_.reset();
        SetTransportTimeoutMs(kDefaultTransportTimeoutMs);
    }

    void escapeOnTheWaitWindowChangesNothing() {
        pay(QStringLiteral("3"), QStringLiteral("134567890123456787"));   // waits until closed
        TF_PAYWAIT *w = controller_->PayWait();
        QVERIFY(w && w->isVisible());
        // Setting the interval on a running timer restarts it, so no poll can settle the payment
        // while the keys are being tried, yet isActive still tells whether the window stopped it.
        w->Timer1->setInterval(kNeverMs);
        QVERIFY(w->Timer1->isActive());
        w->activateWindow();
        QTest::keyClick(w, Qt::Key_Escape);
        // A key that a child does not handle travels up to its parent, so Escape is also tried
        // from inside the window.
        QTest::keyClick(w->LAB_SHOW1, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(w->Timer1->isActive());
        QCOMPARE(w->result(), 0);
        QCOMPARE(controller_->Journal().Find(main_->LastBillNumber())->state, JournalState::Waiting);
    }

    void aHiddenWaitWindowPollsNothing() {
        pay(QStringLiteral("3"), QStringLiteral("134567890123456787"));
        TF_PAYWAIT *w = controller_->PayWait();
        QVERIFY(w->Timer1->isActive());
        w->hide();
        QVERIFY(!w->Timer1->isActive());
    }

    void aSilentServiceGivesThePaymentReminder() {
        // However short the transport's own silence limit, a payment waits for its reminder.
        SetTransportTimeoutMs(200);
        // The limits are kept apart on purpose: the transport's 200 ms are long over when the
        // ticks start at 600 ms. Had that limit ended the payment, PaymentWaiting would be false
        // by then and the reminder would not come from the ticks.
        service_->AddFault({"/Zfmod/zfmod/wxfkpay.php", Fault::Kind::Delay, 1, 1500, 500});
        // Runs inside pay(), while the payment is waiting. Calling the tick slot directly replaces
        // real waiting; the loop ends once the payment stops waiting, and 130 bounds it if that
        // never happens.
        QTimer::singleShot(600, this, [this] {
            for (int tick = 0; tick < 130 && main_->PaymentWaiting(); ++tick) main_->timecntTimer();
        });
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        const QString bill = main_->LastBillNumber();
        QCOMPARE(fixture.Texts(), (QStringList{kPaymentTimedOut, FollowUpStartedText(bill)}));
        QCOMPARE(messages_[0].seconds, 0);
        QCOMPARE(controller_->Journal().Find(bill)->state, JournalState::Unknown);
    }

    // The cut reply leaves the outcome open, so the follow-up has to find it. One tick sends one
    // query here: the first answer keeps the payment followed, the second leads to a close request
    // within the same tick.
    void notPaidIsClosedByTheFollowUp() {
        const QString bill = payWithCutReply(QStringLiteral("134567890123456786"));   // NOTPAY on the 2nd query
        PaymentFollowUp &f = controller_->FollowUp();
        QVERIFY(f.Following(bill));
        f.TimerFollowUpTimer();   // USERPAYING: asked again
        QVERIFY(f.Following(bill));
        QCOMPARE(count("wxclose"), size_t(0));
        f.TimerFollowUpTimer();   // NOTPAY: closed
        QCOMPARE(q(service_->LastMethod()), QStringLiteral("wxclose"));
        QCOMPARE(fixture.Texts().last(), FollowUpClosedText(bill));
        QCOMPARE(controller_->Journal().Find(bill)->state, JournalState::Closed);
        QVERIFY(!f.Following(bill));
        QVERIFY(titles_.isEmpty());
    }

    // The follow-up starts without a cut reply here, as the service itself says the buyer has not
    // confirmed yet. The receipt that comes from the follow-up carries the reprint title, and it
    // goes out once.
    void anAlipayBuyerStillConfirmingIsFollowedUpUntilPaid() {
        pay(QStringLiteral("12.30"), QStringLiteral("280000000000000021"));   // waits; paid on the 2nd query
        const QString bill = main_->LastBillNumber();
        QCOMPARE(fixture.Texts().last(), FollowUpStartedText(bill));
        PaymentFollowUp &f = controller_->FollowUp();
        f.TimerFollowUpTimer();
        QVERIFY(f.Following(bill));
        f.TimerFollowUpTimer();
        QCOMPARE(q(service_->LastMethod()), QStringLiteral("aliquery"));
        QCOMPARE(controller_->Journal().Find(bill)->state, JournalState::Paid);
        QCOMPARE(titles_, QStringList{kPaymentReprintTitle});
    }

    void followUpWaitsWhileAPaymentIsUnderWayAndFailedQueriesAskAgain() {
        const QString bill = payWithCutReply(QStringLiteral("134567890123456780"));
        PaymentFollowUp &f = controller_->FollowUp();
        service_->AddFault({"/Zfmod/zfmod/wxorderquery.php", Fault::Kind::ResetBeforeBody, 0, 0, 500});
        f.TimerFollowUpTimer();
        QVERIFY(f.Following(bill));
        service_->ClearFaults();
        main_->StartPaymentProgress(kPaymentCaption);
        // A baseline, because the failed query above may already be among the recorded requests.
        const size_t asked = count("wxorderquery");
        f.TimerFollowUpTimer();
        QCOMPARE(count("wxorderquery"), asked);
        // Ends the progress, so the next tick is free to query again.
        main_->ResetProgress();
        f.TimerFollowUpTimer();
        QCOMPARE(controller_->Journal().Find(bill)->state, JournalState::Paid);
        QCOMPARE(titles_, QStringList{kPaymentReprintTitle});
    }

    void aLoginListsWhatAnEarlierRunLeftAndQueriesIt() {
        const QString paid = payWithCutReply(QStringLiteral("134567890123456780"));
        const QString waiting = payWithCutReply(QStringLiteral("134567890123456787"));
        fixture.messages.clear();
        openPage();   // the program started again
        // The list comes up through the event loop some time after the window opens, hence the
        // retrying check; the pointer is tested first because it may still be null.
        QTRY_VERIFY(controller_->UnsettledList() && controller_->UnsettledList()->isVisible());
        TF_WJDD *list = controller_->UnsettledList();
        QCOMPARE(list->Grid_WJDD->rowCount(), 2);
        QCOMPARE(list->Grid_WJDD->item(0, 0)->text(), paid);
        // 12.30 was paid, that is 1230 fen; the grid drops the trailing zero.
        QCOMPARE(list->Grid_WJDD->item(0, 2)->text(), QStringLiteral("12.3"));
        // Counts records started at or after the given time. Both are seconds old, so a start ten
        // minutes back takes them in.
        QCOMPARE(controller_->Journal().UnsettledCount(QDateTime::currentDateTime().addSecs(-600)), 2);

        list->Grid_WJDD->selectRow(0);
        list->spd_cx->click();   // query now: paid, the receipt as a reprint
        QVERIFY(fixture.Texts().last().startsWith(QStringLiteral("订单 ") + paid + QStringLiteral(" 已支付成功")));
        QCOMPARE(titles_, QStringList{kPaymentReprintTitle});
        QCOMPARE(list->Grid_WJDD->rowCount(), 1);

        // The settled row is gone, so the waiting payment has moved up to row 0. Settling this
        // last one also hides the list.
        list->Grid_WJDD->selectRow(0);
        list->spd_gb->click();   // close: the customer can no longer pay it
        QCOMPARE(q(service_->LastMethod()), QStringLiteral("wxclose"));
        QCOMPARE(fixture.Texts().last(), FollowUpClosedText(waiting));
        QVERIFY(!list->isVisible());
        QCOMPARE(controller_->Journal().UnsettledCount(QDateTime::currentDateTime().addSecs(-600)), 0);
    }

    // What a killed run leaves of other kinds: a cash record the service made and one it never
    // saw, both still "sent". The login lists them with kind, number, amount and subject; the
    // follow-up finds the first in the day's cash list (its receipt a reprint) and, its window
    // past, calls the second not done.
    void aLoginListsRecordsOfEveryKindAndSettlesThem() {
        service_->AddFault({"/Zfmod/zfmod/fkfspay.php", Fault::Kind::ResetDuringBody, 0, 0, 500});
        page_->Edit1->setText(QStringLiteral("9"));
        page_->spd_fkfs1->click();
        service_->ClearFaults();
        const QString made = main_->LastBillNumber();
        // The first run may already have moved the record on after the cut reply; putting it back
        // to Sent gives the state a kill before the reply would leave.
        QVERIFY(controller_->Journal().SetState(made, JournalState::Sent));   // killed before the reply
        JournalEntry never;
        never.billNumber = QStringLiteral("88880001S20270101000000zz");
        never.kind = JournalKind::PaymentType;
        never.fen = 300;
        // One minute beyond the time after which a record that cannot be found counts as not done.
        never.started = QDateTime::currentDateTime().addSecs(-kNotDoneAfterSeconds - 60);
        never.cashier = QStringLiteral("1001");
        never.subject = QStringLiteral("现金");
        never.detail = QStringLiteral("1");
        QVERIFY(controller_->Journal().Record(never));
        fixture.messages.clear();
        titles_.clear();
        openPage();   // the program started again
        QTRY_VERIFY(controller_->UnsettledList() && controller_->UnsettledList()->isVisible());
        TF_WJDD *list = controller_->UnsettledList();
        QCOMPARE(list->Grid_WJDD->rowCount(), 2);
        QStringList headings;
        for (int c = 0; c < list->Grid_WJDD->columnCount(); ++c) headings << list->Grid_WJDD->horizontalHeaderItem(c)->text();
        QCOMPARE(headings, (QStringList{"单号", "类型", "金额", "会员/订单", "时间", "收银员"}));
        // Rows run from the oldest start to the newest, so the backdated record comes before the
        // one made just now.
        QCOMPARE(list->Grid_WJDD->item(0, 0)->text(), never.billNumber);
        QCOMPARE(list->Grid_WJDD->item(0, 1)->text(), QStringLiteral("收款记录"));
        QCOMPARE(list->Grid_WJDD->item(0, 2)->text(), QStringLiteral("3"));
        QCOMPARE(list->Grid_WJDD->item(0, 3)->text(), QStringLiteral("现金"));
        QCOMPARE(list->Grid_WJDD->item(1, 0)->text(), made);

        PaymentFollowUp &f = controller_->FollowUp();
        // A single tick settles both records. This kind ends in Done, where a code payment ends in
        // Paid, and only the record the service has gets a receipt.
        f.TimerFollowUpTimer();
        QCOMPARE(controller_->Journal().Find(made)->state, JournalState::Done);
        QCOMPARE(controller_->Journal().Find(never.billNumber)->state, JournalState::NotDone);
        QVERIFY(fixture.Texts().contains(FollowUpNotDoneText(JournalKind::PaymentType, never.billNumber)));
        QVERIFY(fixture.Texts().contains(QStringLiteral("收款成功，订单号:") + made));
        QCOMPARE(titles_, QStringList{kPaymentReprintTitle});
        QVERIFY(!list->isVisible());
        QCOMPARE(controller_->Journal().UnsettledCount(QDateTime::currentDateTime().addSecs(-3600)), 0);
    }

    void aJournalThatCannotBeWrittenStopsCodePayments() {
        // The window goes first, so that its journal is no longer open when the file is replaced.
        main_.reset();
        const QString path = QDir(fixture.FolderPath()).filePath(kPaymentJournalFile);
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path));   // a folder where the file should be
        fixture.messages.clear();
        openPage();
        QTRY_COMPARE(fixture.Texts().size(), 1);
        // Only the start of the text is compared, as the rest may vary; on failure the whole text
        // is printed.
        QVERIFY2(fixture.Texts()[0].startsWith(NotRecordedText(JournalKind::CodePayment, {})), qPrintable(fixture.Texts()[0]));
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QCOMPARE(fixture.Texts().size(), 2);
        QVERIFY(fixture.Texts()[1].startsWith(NotRecordedText(JournalKind::CodePayment, {})));
        // The refusal comes before anything is sent, and it leaves the till free for the next
        // payment.
        QCOMPARE(count("wxfkpay"), size_t(0));
        QVERIFY(!main_->Busy());

        // No new window is opened after the repair, so the payment itself must get the journal
        // working again. The count of 1 also shows that the refused payment was not sent late.
        QVERIFY(QDir(path).removeRecursively());   // repaired: payments go again
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QCOMPARE(count("wxfkpay"), size_t(1));
        QCOMPARE(controller_->Journal().Find(main_->LastBillNumber())->state, JournalState::Paid);
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPaymentFollowUp)
#include "TestPaymentFollowUp.moc"
