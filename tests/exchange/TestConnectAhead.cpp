// Connections opened before their request, against the counterpart over real HTTP and HTTPS on
// loopback. Which connection carried a request is told by the counterpart's request log (the
// client port) and the kernel's table of this process's TCP connections.
#include "counterpart/Counterpart.h"
#include "request/DeploySettings.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/ConnectAhead.h"
#include "request/exchange/Exchange.h"
#include "tests/exchange/LoopbackConnections.h"
#include "tests/support/TestCertificates.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace tovan;
using tovan::testing::ConnectionsTo;
using Fault = tovan::counterpart::Fault;
Q_DECLARE_METATYPE(tovan::counterpart::Fault::Kind)

namespace {

const std::string kSourceDir = TOVAN_SOURCE_DIR;
const char *kPayPath = "/Zfmod/zfmod/wxfkpay.php";

}  // namespace

class TestConnectAhead : public QObject {
    Q_OBJECT

    DeploySettings deploy_;
    std::unique_ptr<QTemporaryDir> certificateFolder_;
    std::unique_ptr<test_support::TestCertificates> certificates_;
    std::atomic<int> order_{0};

    std::unique_ptr<counterpart::Counterpart> service(int idleLimitSeconds = 60,
                                                      const test_support::CertificateFiles *tls = nullptr) {
        counterpart::Options options;
        options.deployPath = kSourceDir + "/demo/deploy.ini";
        options.seedPath = kSourceDir + "/demo/counterpart-seed.json";
        options.idleLimitSeconds = idleLimitSeconds;
        if (tls) {
            options.tlsCertPath = tls->certificate;
            options.tlsKeyPath = tls->key;
        }
        auto started = std::make_unique<counterpart::Counterpart>(options);
        started->Start(0);
        return started;
    }
    // A WeChat payment that the service pays at once, under a bill number of its own.
    QString paymentUrl(const counterpart::Counterpart &service) {
        SigningContext context{deploy_.keys.requestKey, deploy_.keys.tokenKey, {}, nullptr, {}};
        const std::string bill = "88880001SAHEAD" + std::to_string(++order_);
        return QString::fromStdString(GetPayUrlstr(context, service.BaseUrl() + "/Zfmod/", "134567890123456780",
                                                   "松溪茶餐厅;账单号:" + bill, "12.30", "1900012345", bill,
                                                   "松溪茶餐厅", ""));
    }
    static std::vector<counterpart::RecordedRequest> payments(const counterpart::Counterpart &service) {
        std::vector<counterpart::RecordedRequest> found;
        for (const auto &request : service.Requests())
            if (request.path == kPayPath)
                found.push_back(request);
        return found;
    }
    // Opens a connection ahead and waits until it stands; its port, or nothing.
    static QSet<int> connectAhead(const counterpart::Counterpart &service) {
        ConnectAhead(QString::fromStdString(service.BaseUrl()) + "/Zfmod/");
        if (!QTest::qWaitFor([&] { return ConnectionsTo(service.Port()).size() == 1; }, 5000))
            return {};
        return ConnectionsTo(service.Port());
    }

private slots:
    void initTestCase() {
        deploy_ = LoadDeploySettings(kSourceDir + "/demo/deploy.ini");
        certificateFolder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(certificateFolder_->isValid());
        certificates_ = std::make_unique<test_support::TestCertificates>(certificateFolder_->path().toStdString());
    }
    void cleanup() {
        SetAheadLifetimeMs(kDefaultAheadLifetimeMs);
        QVERIFY(!SetExtraCaFile(QString()));
    }

    // The payment's request is written on the connection that stood before it was sent.
    void aPaymentGoesOutOnTheConnectionOpenedAhead() {
        const auto counterpart = service();
        const QSet<int> ahead = connectAhead(*counterpart);
        QCOMPARE(ahead.size(), 1);
        const ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(paymentUrl(*counterpart)));
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.Text().contains(QStringLiteral("SUCCESS")));
        const auto sent = payments(*counterpart);
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY(ahead.contains(sent[0].remotePort));
        QVERIFY(sent[0].signatureValid);
        // One request per connection: the next one is made anew.
        QVERIFY(BlockingExchange().Send(ExchangeRequest::Get(paymentUrl(*counterpart))).ok);
        QVERIFY(!ahead.contains(payments(*counterpart).at(1).remotePort));
    }

    // The service drops a connection that sends nothing; the payment then goes, once, on a new one.
    void aReadyConnectionTheServiceClosedIsReplaced() {
        const auto counterpart = service(1);
        const QSet<int> ahead = connectAhead(*counterpart);
        QCOMPARE(ahead.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(ConnectionsTo(counterpart->Port()).isEmpty(), 5000);
        const ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(paymentUrl(*counterpart)));
        QVERIFY2(result.ok, qPrintable(result.error));
        const auto sent = payments(*counterpart);
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY(!ahead.contains(sent[0].remotePort));
    }

    // Cut once the request is written: the outcome is unknown, and the request is not sent again.
    void aConnectionCutAfterTheRequestIsNeverResent_data() {
        QTest::addColumn<Fault::Kind>("kind");
        QTest::newRow("reset before the reply") << Fault::Kind::ResetBeforeBody;
        QTest::newRow("reset inside the reply") << Fault::Kind::ResetDuringBody;
    }
    void aConnectionCutAfterTheRequestIsNeverResent() {
        QFETCH(Fault::Kind, kind);
        const auto counterpart = service();
        counterpart->AddFault({kPayPath, kind, 1, 0, 500});
        const QSet<int> ahead = connectAhead(*counterpart);
        QCOMPARE(ahead.size(), 1);
        const ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(paymentUrl(*counterpart)));
        QVERIFY(!result.ok);
        QCOMPARE(result.error, ConnectionClosedText());
        const auto sent = payments(*counterpart);
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY(ahead.contains(sent[0].remotePort));
    }

    // A ready connection nobody takes is closed after its lifetime; the request then makes its own.
    void anUnusedConnectionIsClosedAfterItsLifetime() {
        const auto counterpart = service();
        SetAheadLifetimeMs(200);
        const QSet<int> ahead = connectAhead(*counterpart);
        QCOMPARE(ahead.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(ConnectionsTo(counterpart->Port()).isEmpty(), 5000);
        QVERIFY(BlockingExchange().Send(ExchangeRequest::Get(paymentUrl(*counterpart))).ok);
        QVERIFY(!ahead.contains(payments(*counterpart).at(0).remotePort));
    }

    // Opened ahead or not, a service whose certificate proves nothing never sees the payment;
    // one certified by the extra CA gets it on the connection opened ahead.
    void tlsChecksHoldOnConnectionsOpenedAhead_data() {
        QTest::addColumn<bool>("trusted");
        QTest::addColumn<QString>("error");
        QTest::newRow("self-signed") << false << QStringLiteral("self-signed certificate");
        QTest::newRow("certified by the extra CA") << true << QString();
    }
    void tlsChecksHoldOnConnectionsOpenedAhead() {
        QFETCH(bool, trusted);
        QFETCH(QString, error);
        QVERIFY(!SetExtraCaFile(QString::fromStdString(certificates_->CaPath())));
        const test_support::CertificateFiles files =
            trusted ? certificates_->Issue("service", {"127.0.0.1"}) : certificates_->SelfSigned("self", {"127.0.0.1"});
        const auto counterpart = service(60, &files);
        ConnectAhead(QString::fromStdString(counterpart->BaseUrl()) + "/Zfmod/");
        if (trusted)
            QTRY_VERIFY_WITH_TIMEOUT(ConnectionsTo(counterpart->Port()).size() == 1, 5000);
        const QSet<int> ahead = ConnectionsTo(counterpart->Port());
        const ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(paymentUrl(*counterpart)));
        QCOMPARE(result.ok, trusted);
        if (!trusted) {
            QVERIFY2(result.error.contains(error), qPrintable(result.error));
            QVERIFY(counterpart->Requests().empty());
            return;
        }
        const auto sent = payments(*counterpart);
        QCOMPARE(sent.size(), size_t(1));
        QVERIFY(ahead.contains(sent[0].remotePort));
    }
};

QTEST_GUILESS_MAIN(TestConnectAhead)
#include "TestConnectAhead.moc"
