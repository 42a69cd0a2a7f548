// Every request the main window makes for a payment against every fault of the counterpart:
// each cell ends in its window's message, the journal's state of the order agrees with what the
// cashier was told, and nothing crashes, hangs or reports a payment that was not made.
#include "cashier/MainProgress.h"
#include "cashier/TF_MAIN.h"
#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/payment/PaymentFollowUp.h"
#include "cashier/payment/PayWaitDecision.h"
#include "cashier/payment/PaymentRules.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "cashier/till/CashierPage.h"
#include "request/exchange/HttpSettings.h"
#include "request/exchange/Notices.h"
#include "tests/support/FaultCells.h"
#include "tests/support/TillFixture.h"

#include <QTest>
#include <QTimer>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;
using Kind = Fault::Kind;

namespace {

constexpr int kNeverMs = 24 * 3600 * 1000;
constexpr int kSilenceMs = 1000;  // the transport's silence limit in this test
constexpr int kDelayMs = 2000;    // a delay past every window's time-out

using Request = tovan::testing::FaultRequest;

const Request kRequests[] = {
    {"WeChat payment", "/Zfmod/zfmod/wxfkpay.php"}, {"Alipay payment", "/AliPay/f2fpay/alibarpay.php"},
    {"card payment", "/Zfmod/zfmod/getmember.php"}, {"cash payment", "/Zfmod/zfmod/fkfspay.php"},
    {"poll", "/Zfmod/zfmod/wxorderquery.php"},      {"close", "/Zfmod/zfmod/wxclose.php"},
};

const QString kStatus500 = QStringLiteral("HTTP/1.1 500 Internal Server Error");

// How a cell ends: the message the window shows (its beginning; empty: none), the journal's state
// of the order (none: the way keeps no journal), and whether the payment went through.
struct Ending {
    QString message;
    std::optional<JournalState> journal;
    bool paid = false;
};

Ending Expected(const QString &request, Kind fault) {
    const bool journaled = request == QStringLiteral("WeChat payment") || request == QStringLiteral("Alipay payment") ||
                           request == QStringLiteral("cash payment");
    const std::optional<JournalState> unknown =
        journaled ? std::optional<JournalState>(JournalState::Unknown) : std::nullopt;
    if (request == QStringLiteral("poll")) {
        // A transport error or an unreadable answer gives up and closes the order; an empty answer
        // and a readable one (the customer still paying) poll on.
        switch (fault) {
        case Kind::Delay: return {TimeoutErrorText(), JournalState::Closed};
        case Kind::ResetBeforeBody:
        case Kind::ResetDuringBody: return {ConnectionClosedText(), JournalState::Closed};
        case Kind::HttpStatus: return {kStatus500, JournalState::Closed};
        case Kind::Garbage: return {kNoReplyData, JournalState::Closed};
        case Kind::RedirectLoop: return {TooManyRedirectsText(), JournalState::Closed};
        default: return {QString(), JournalState::Waiting};
        }
    }
    if (request == QStringLiteral("close")) {
        // A failed close leaves the order open: the journal follows it up.
        switch (fault) {
        case Kind::Delay: return {TimeoutErrorText(), JournalState::Unknown};
        case Kind::ResetBeforeBody:
        case Kind::ResetDuringBody: return {ConnectionClosedText(), JournalState::Unknown};
        case Kind::HttpStatus: return {kStatus500, JournalState::Unknown};
        case Kind::RedirectLoop: return {TooManyRedirectsText(), JournalState::Unknown};
        case Kind::Bom: return {kOrderClosedByCashier, JournalState::Closed};
        default: return {QString(), JournalState::Unknown};
        }
    }
    const bool cash = request == QStringLiteral("cash payment");
    switch (fault) {
    case Kind::Delay: return {kPaymentTimedOut, unknown};
    case Kind::ResetBeforeBody:
    case Kind::ResetDuringBody: return {cash ? ConnectionClosedText() : kPaymentInterruptedText, unknown};
    case Kind::EmptyBody: return {kPaymentInterruptedText, unknown};
    case Kind::HttpStatus: return {kStatus500, unknown};
    case Kind::Garbage: return {kNoReplyData, unknown};
    case Kind::RedirectLoop:
        // The member exchange keeps a redirect as its (empty) answer.
        return {request == QStringLiteral("card payment") ? kPaymentInterruptedText : TooManyRedirectsText(), unknown};
    case Kind::Bom:
    default: break;
    }
    const QString success = request == QStringLiteral("WeChat payment")   ? QStringLiteral("微信刷卡成功，订单号:")
                            : request == QStringLiteral("Alipay payment") ? QStringLiteral("支付宝刷卡成功，订单号:")
                            : request == QStringLiteral("card payment")   ? QStringLiteral("卡券消费成功，订单号:")
                                                                          : QStringLiteral("invoice QR:");
    const JournalState done = request == QStringLiteral("cash payment") ? JournalState::Done : JournalState::Paid;
    return {success, journaled ? std::optional<JournalState>(done) : std::nullopt, true};
}

}  // namespace

class TestFaultMatrix : public QObject {
    Q_OBJECT

    TillFixture fixture;
    counterpart::Counterpart *service_ = nullptr;
    std::unique_ptr<TF_MAIN> main_;
    CashierPage *page_ = nullptr;
    PaymentController *controller_ = nullptr;
    int receipts_ = 0;

    void openPage() {
        main_.reset();
        main_ = fixture.OpenMainWindow();
        page_ = &TillFixture::Till(*main_);
        controller_ = &page_->Payment();
        main_->Layouts().SetOutput([this](Report &, const QString &) {
            ++receipts_;
            return QString();
        });
    }

    void pay(const QString &amount, const QString &code) {
        page_->Edit1->setText(amount);
        page_->Edit2->setText(code);
        QTest::keyClick(page_->Edit2, Qt::Key_Return);
    }

    TF_PAYWAIT &waitWindow() {
        TF_PAYWAIT *w = controller_->PayWait();
        if (!w) qFatal("no wait window");
        w->Timer1->setInterval(kNeverMs);
        w->TimerClosePause->setInterval(kNeverMs);
        return *w;
    }

private slots:
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        service_ = &fixture.Service();
    }

    void init() {
        fixture.Reset();
        receipts_ = 0;
        openPage();
        SetTransportTimeoutMs(kSilenceMs);
    }

    void cleanup() {
        service_->ClearFaults();
        // A delayed answer is still being written: the next cell starts when the service is quiet.
        if (QTest::currentDataTag() && QByteArray(QTest::currentDataTag()).endsWith("delay")) QTest::qWait(kDelayMs);
        main_.reset();
        SetTransportTimeoutMs(kDefaultTransportTimeoutMs);
    }

    void cell_data() { tovan::testing::AddFaultCells(kRequests); }

    void cell() {
        QFETCH(QString, request);
        QFETCH(QByteArray, path);
        QFETCH(Kind, fault);
        // Until cleared: the transport sends a request again once when its connection closes
        // before any answer.
        const Fault injected{path.toStdString(), fault, 0, kDelayMs, 500};
        QStringList offered;   // the cash payment's invoice QR ticket
        controller_->SetInvoiceQrPrompt([&](const QString &trade, const QString &, const QString &) {
            offered << QStringLiteral("invoice QR:") + trade;
        });
        if (fault == Kind::Delay) {
            // The payment progress ticks past its limit while a payment's reply is awaited.
            QTimer::singleShot(200, this, [this] {
                for (int tick = 0; tick < 130 && main_->PaymentWaiting(); ++tick) main_->timecntTimer();
            });
        }
        TF_PAYWAIT *wait = nullptr;
        if (request == QStringLiteral("poll") || request == QStringLiteral("close")) {
            pay(QStringLiteral("3"), QStringLiteral("134567890123456787"));   // waits until closed
            wait = &waitWindow();
            fixture.messages.clear();
            service_->AddFault(injected);
            if (request == QStringLiteral("close")) {
                fixture.answer = 1;
                wait->spd_qx->click();
            }
            wait->Timer1Timer();
            if (wait->TimerClosePause->isActive()) wait->TimerClosePauseTimer();
        } else {
            service_->AddFault(injected);
            const QString code = request == QStringLiteral("WeChat payment")   ? QStringLiteral("134567890123456780")
                                 : request == QStringLiteral("Alipay payment") ? QStringLiteral("280000000000000010")
                                                                               : QStringLiteral("8800000000001L");
            if (request == QStringLiteral("cash payment")) {
                page_->Edit1->setText(QStringLiteral("5"));
                page_->spd_fkfs2->click();
            } else {
                pay(QStringLiteral("5"), code);
            }
        }
        service_->ClearFaults();

        const Ending expected = Expected(request, fault);
        const QString bill = main_->LastBillNumber();
        QStringList shown;
        // The unknown notice ("… 状态未知，正在自动查询") is checked against the journal below.
        bool unknownSaid = false;
        for (const QString &text : fixture.Texts() + offered) {
            if (text == FollowUpStartedText(bill) || text == UnknownStateText(JournalKind::PaymentType, bill))
                unknownSaid = true;
            else if (text != kConfirmCancel)
                shown << text;
        }
        if (expected.message.isEmpty()) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
        } else {
            QVERIFY(!shown.isEmpty());
            QVERIFY2(shown.first().startsWith(expected.message), qPrintable(shown.join(QLatin1Char('|'))));
            // One message per ending: a request dropped by the time-out is not reported again.
            QCOMPARE(shown.size(), 1);
        }
        // A receipt only for a payment that went through (and, for cash, its invoice QR ticket).
        const bool receiptWay = request != QStringLiteral("cash payment");
        QCOMPARE(receipts_, expected.paid && receiptWay ? 1 : 0);
        const auto entry = controller_->Journal().Find(bill);
        if (expected.journal) {
            QVERIFY(entry);
            QCOMPARE(JournalStateName(entry->state), JournalStateName(*expected.journal));
            // An order the cashier must find out about is one the journal follows up: the first
            // tick asks the service, and what it made is settled with its receipt as a reprint.
            if (entry->state == JournalState::Unknown) {
                QVERIFY(unknownSaid || request == QStringLiteral("close"));
                controller_->FollowUp().TimerFollowUpTimer();
                const JournalState now = controller_->Journal().Find(bill)->state;
                QVERIFY(Settled(now) || controller_->FollowUp().Following(bill));
                const bool made = now == JournalState::Paid || now == JournalState::Done;
                QCOMPARE(receipts_, made ? 1 : 0);
            }
        } else {
            QVERIFY(!entry || request == QStringLiteral("card payment"));
        }
        if (wait) QCOMPARE(wait->isVisible(), !expected.message.startsWith(kOrderClosedByCashier) &&
                                                  (request == QStringLiteral("close") || expected.message.isEmpty()));
        QVERIFY(!main_->Busy());
        QVERIFY(!main_->Exchange().IsOpen());
    }
};

QTEST_MAIN(TestFaultMatrix)
#include "TestFaultMatrix.moc"
