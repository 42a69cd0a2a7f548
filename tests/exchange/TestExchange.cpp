#include "counterpart/Counterpart.h"
#include "request/DeploySettings.h"
#include "request/exchange/DownloadToFile.h"
#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"
#include "request/exchange/PrepareReply.h"
#include "request/RequestCatalogue.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace tovan;
using Fault = tovan::counterpart::Fault;
Q_DECLARE_METATYPE(tovan::counterpart::Fault::Kind)

namespace {

const std::string kSourceDir = TOVAN_SOURCE_DIR;

}  // namespace

class TestExchange : public QObject {
    Q_OBJECT

    std::unique_ptr<counterpart::Counterpart> service_;
    DeploySettings deploy_;
    QString base_;

    QString versionUrl() {
        SigningContext context{deploy_.keys.requestKey, deploy_.keys.tokenKey, {}, nullptr, {}};
        return QString::fromStdString(Getversion(context, (base_ + "/Zfmod/").toStdString(), "56"));
    }
    int requestsTo(const std::string &path) const {
        int count = 0;
        for (const auto &request : service_->Requests())
            count += request.path == path;
        return count;
    }

private slots:
    void initTestCase() {
        deploy_ = LoadDeploySettings(kSourceDir + "/demo/deploy.ini");
        service_ = std::make_unique<counterpart::Counterpart>(counterpart::Options{
            kSourceDir + "/demo/deploy.ini", "", kSourceDir + "/demo/counterpart-seed.json", true, {}});
        service_->Start(0);
        base_ = QString::fromStdString(service_->BaseUrl());
    }
    void cleanup() {
        service_->ClearFaults();
        service_->ClearRequests();
        SetTransportTimeoutMs(kDefaultTransportTimeoutMs);
        SetNoticeSink({});
    }

    void signedGetReachesTheServiceAndTellsWhenTheReplyBegins() {
        BlockingExchange exchange;
        QSignalSpy begun(&exchange, &BlockingExchange::workBegin);
        const ExchangeResult result = exchange.Send(ExchangeRequest::Get(versionUrl()));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.status, 200);
        QCOMPARE(begun.count(), 1);
        const auto json = PrepareReply(result.Text());
        QVERIFY(json);
        QVERIFY(json->contains("version"));
        QCOMPARE(QString::fromStdString(service_->LastMethod()), QStringLiteral("version"));
        QVERIFY(service_->Requests().back().signatureValid);
        QVERIFY(!exchange.IsOpen());
    }

    void transportFailures_data() {
        QTest::addColumn<Fault::Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");   // a part of the error text
        QTest::newRow("reset before body") << Fault::Kind::ResetBeforeBody << 0 << QStringLiteral("Connection Closed Gracefully");
        QTest::newRow("reset during body") << Fault::Kind::ResetDuringBody << 0 << QString();
        QTest::newRow("http error") << Fault::Kind::HttpStatus << 503 << QStringLiteral("Service Unavailable");
        QTest::newRow("redirect loop") << Fault::Kind::RedirectLoop << 0 << QStringLiteral("redirect");
        QTest::newRow("time-out") << Fault::Kind::Delay << 0 << QStringLiteral("Read timed out.");
    }
    void transportFailures() {
        QFETCH(Fault::Kind, kind);
        QFETCH(int, status);
        QFETCH(QString, error);
        SetTransportTimeoutMs(300);
        service_->AddFault({"/Zfmod/zfmod/version.php", kind, 0, 3000, status ? status : 500});
        const ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(versionUrl()));
        QVERIFY(!result.ok);
        QVERIFY(result.body.isEmpty());
        QVERIFY(!result.error.isEmpty());
        QVERIFY2(result.error.contains(error, Qt::CaseInsensitive), qPrintable(result.error));
        if (kind == Fault::Kind::RedirectLoop)
            QCOMPARE(requestsTo("/Zfmod/zfmod/version.php"), 1 + kMaxRedirects);
    }

    void blockingFailureIsShownForFifteenSeconds() {
        QList<Notice> notices;
        SetNoticeSink([&](const Notice &notice) {
            notices << notice;
            return 0;
        });
        service_->AddFault({"/Zfmod/zfmod/version.php", Fault::Kind::HttpStatus, 1, 0, 500});
        const ExchangeResult failed = BlockingExchange().SendAndReport(ExchangeRequest::Get(versionUrl()));
        QVERIFY(!failed.ok);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().text, failed.error);
        QCOMPARE(notices.first().seconds, ErrorNoticeSeconds);
        QVERIFY(BlockingExchange().SendAndReport(ExchangeRequest::Get(versionUrl())).ok);
        QCOMPARE(notices.size(), 1);
    }

    void unreadableRepliesArriveAsText_data() {
        QTest::addColumn<Fault::Kind>("kind");
        QTest::addColumn<bool>("parses");
        QTest::newRow("garbage") << Fault::Kind::Garbage << false;
        QTest::newRow("empty") << Fault::Kind::EmptyBody << false;
        QTest::newRow("byte-order mark") << Fault::Kind::Bom << true;
    }
    void unreadableRepliesArriveAsText() {
        QFETCH(Fault::Kind, kind);
        QFETCH(bool, parses);
        service_->AddFault({"/Zfmod/zfmod/version.php", kind, 1, 0, 500});
        const ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(versionUrl()));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(PrepareReply(result.Text()).has_value(), parses);
    }

    void aRedirectIsFollowed() {
        service_->AddFault({"/Zfmod/zfmod/version.php", Fault::Kind::RedirectLoop, 3, 0, 500});
        const ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(versionUrl()));
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(PrepareReply(result.Text()));
        QCOMPARE(requestsTo("/Zfmod/zfmod/version.php"), 4);
    }

    void memberExchangeKeepsARedirectAsItsAnswer() {
        service_->AddFault({"/Zfmod/zfmod/getmember.php", Fault::Kind::RedirectLoop, 0, 0, 500});
        const ExchangeResult result = BlockingExchange().Send(
            ExchangeRequest::Post(base_ + "/Zfmod/zfmod/getmember.php", R"({"method":"x"})", Redirects::Keep));
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(result.status >= 300 && result.status < 400);
        QCOMPARE(requestsTo("/Zfmod/zfmod/getmember.php"), 1);
    }

    // The raw request as a plain socket server sees it.
    void clientSettingsOnTheWire_data() {
        QTest::addColumn<bool>("post");
        QTest::newRow("GET") << false;
        QTest::newRow("POST") << true;
    }
    void clientSettingsOnTheWire() {
        QFETCH(bool, post);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray seen;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [&seen, socket] {
                seen += socket->readAll();
                if (seen.contains("\r\n\r\n") && (!seen.startsWith("POST") || seen.endsWith("}")))
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}");
            });
        });
        const QString url = QStringLiteral("http://127.0.0.1:%1/Zfmod/zfmod/getmember.php").arg(server.serverPort());
        const ExchangeResult result = BlockingExchange().Send(
            post ? ExchangeRequest::Post(url, R"({"a":1})", Redirects::Keep) : ExchangeRequest::Get(url));
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(seen.startsWith(post ? "POST /Zfmod/zfmod/getmember.php HTTP/1.0\r\n"
                                     : "GET /Zfmod/zfmod/getmember.php HTTP/1.1\r\n"));
        QVERIFY(seen.contains(QStringLiteral("\r\nHost: 127.0.0.1:%1\r\n").arg(server.serverPort()).toLatin1()));
        QVERIFY(seen.contains("\r\nConnection: close\r\n"));
        QVERIFY(seen.contains("\r\nAccept: text/html, */*\r\n"));
        QVERIFY(seen.contains("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"));
        QVERIFY(seen.contains("\r\nAccept-Encoding: identity\r\n"));
        QVERIFY(!seen.contains("gzip"));
        QVERIFY(!seen.contains("Content-Type"));
        QVERIFY(!seen.contains("Cookie"));
        if (post)
            QVERIFY(seen.endsWith("\r\n\r\n{\"a\":1}"));
    }

    // Replies framed by chunks or by the end of the connection, as a plain socket server sends them.
    void repliesFramedByChunksOrByTheClose_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n");
        QTest::newRow("until the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n{\"a\":1}");
    }
    void repliesFramedByChunksOrByTheClose() {
        QFETCH(QByteArray, reply);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, reply] {
                socket->readAll();
                socket->write(reply);
                socket->disconnectFromHost();
            });
        });
        const ExchangeResult result =
            BlockingExchange().Send(ExchangeRequest::Get(QStringLiteral("http://127.0.0.1:%1/x.php").arg(server.serverPort())));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.body, QByteArray("{\"a\":1}"));
    }

    void postSendsTheBodyBytes() {
        const QByteArray body = R"({"method":"cxhy","kh":"123"})";
        const ExchangeResult result = BlockingExchange().Send(
            ExchangeRequest::Post(base_ + "/Zfmod/zfmod/getmember.php", body, Redirects::Keep));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(QByteArray::fromStdString(service_->Requests().back().body), body);
    }

    void connectionRefusedAndEmptyAddressFail() {
        ExchangeResult result = BlockingExchange().Send(ExchangeRequest::Get(QStringLiteral("http://127.0.0.1:1/x.php")));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        result = BlockingExchange().Send(ExchangeRequest::Get(QString()));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
    }

    void downloadToFile() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("update.bin"));
        service_->SetUpdate("9.9.9", std::string("package-bytes\0\x01", 15));
        QStringList notices;
        SetNoticeSink([&](const Notice &notice) {
            notices << notice.text;
            return 0;
        });
        QVERIFY(DownloadToFile(base_ + "/update/package.php", path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("package-bytes\0\x01", 15));
        file.close();
        QVERIFY(notices.isEmpty());

        service_->AddFault({"/update/package.php", Fault::Kind::HttpStatus, 1, 0, 404});
        QVERIFY(!DownloadToFile(base_ + "/update/package.php", path));
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().startsWith(QStringLiteral("下载失败:")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), 15);   // the file that was there stays whole
    }
};

QTEST_GUILESS_MAIN(TestExchange)
#include "TestExchange.moc"
