// The windows open their connections ahead: the cashier page while the amount and the code are
// keyed, the wait window during the pause between polls. The real main window against the
// counterpart on loopback; which connection carried a request is told by the counterpart's log
// and the kernel's table of this process's connections.
#include "cashier/payment/PaymentController.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "cashier/till/CashierPage.h"
#include "request/exchange/HttpSettings.h"
#include "tests/exchange/LoopbackConnections.h"
#include "tests/support/TillFixture.h"

#include <QTest>

using namespace tovan;
using namespace tovan::testing;
using Fault = tovan::counterpart::Fault;

namespace {

const char *kPayPath = "/Zfmod/zfmod/wxfkpay.php";

}  // namespace

class TestTillConnectAhead : public QObject {
    Q_OBJECT

    TillFixture fixture;
    std::unique_ptr<TF_MAIN> main_;
    CashierPage *page_ = nullptr;

    int port() { return fixture.Service().Port(); }
    // The connections that stand once the one opened ahead is up.
    QSet<int> readyConnections() {
        if (!QTest::qWaitFor([&] { return !ConnectionsTo(port()).isEmpty(); }, 5000))
            return {};
        return ConnectionsTo(port());
    }
    std::vector<counterpart::RecordedRequest> requestsTo(const std::string &path) {
        std::vector<counterpart::RecordedRequest> found;
        for (const auto &request : fixture.Service().Requests())
            if (request.path == path)
                found.push_back(request);
        return found;
    }
    // The cashier keys the amount and the code; the ready connections as Enter is pressed.
    QSet<int> keyPayment(const QString &code) {
        QTest::keyClicks(page_->Edit1, QStringLiteral("12.30"));
        page_->Edit2->setFocus();
        QTest::keyClicks(page_->Edit2, code);
        const QSet<int> ready = readyConnections();
        QTest::keyClick(page_->Edit2, Qt::Key_Return);
        return ready;
    }

private slots:
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    void init() {
        fixture.Reset();
        main_ = fixture.OpenMainWindow();
        page_ = &TillFixture::Till(*main_);
    }
    void cleanup() { main_.reset(); }

    void aPaymentGoesOutOnAConnectionOpenedBeforeItsEnter() {
        const QSet<int> ready = keyPayment(QStringLiteral("134567890123456780"));
        QVERIFY(!ready.isEmpty());
        const auto sent = requestsTo(kPayPath);
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY(ready.contains(sent[0].remotePort));
        QVERIFY2(fixture.Texts().join('\n').contains(QStringLiteral("刷卡成功")), qPrintable(fixture.Texts().join('\n')));
    }

    // Cut once the payment was written on the ready connection: the cashier is told to check the
    // order, the journal keeps its outcome open for the follow-up, and nothing is sent again.
    void aCutAfterThePaymentWasWrittenIsAnUnknownOutcome() {
        fixture.Service().AddFault({kPayPath, Fault::Kind::ResetBeforeBody, 1, 0, 500});
        const QSet<int> ready = keyPayment(QStringLiteral("134567890123456780"));
        const auto sent = requestsTo(kPayPath);
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY(ready.contains(sent[0].remotePort));
        const auto entry = page_->Payment().Journal().Find(main_->LastBillNumber());
        QVERIFY(entry);
        QCOMPARE(entry->state, JournalState::Unknown);
        QVERIFY2(fixture.Texts().join('\n').contains(QStringLiteral("支付过程被断开,请确认订单是否已支付！")),
                 qPrintable(fixture.Texts().join('\n')));
    }

    // Each poll of a payment the customer is still confirming goes on the connection made during
    // the pause before it.
    void eachPollGoesOnAConnectionMadeDuringThePause() {
        keyPayment(QStringLiteral("134567890123456785"));   // paid on the third query
        TF_PAYWAIT *wait = page_->Payment().PayWait();
        QVERIFY(wait && wait->isVisible());
        wait->Timer1->setInterval(24 * 3600 * 1000);   // the test ticks
        for (int poll = 0; poll < 3 && wait->isVisible(); ++poll) {
            const QSet<int> ready = readyConnections();
            wait->Timer1Timer();
            const auto polls = requestsTo("/Zfmod/zfmod/wxorderquery.php");
            QCOMPARE(polls.size(), size_t(poll + 1));
            QVERIFY(ready.contains(polls.back().remotePort));
        }
        QVERIFY(!wait->isVisible());
    }
};

QTEST_MAIN(TestTillConnectAhead)
#include "TestTillConnectAhead.moc"
