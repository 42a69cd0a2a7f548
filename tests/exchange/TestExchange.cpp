// The exchange on libcurl: against the counterpart service over real HTTP and HTTPS on loopback,
// and against a plain socket server in the test that shows the raw bytes on the wire and answers
// with replies no real service would send.
#include "counterpart/Counterpart.h"
#include "request/DeploySettings.h"
#include "request/exchange/DownloadToFile.h"
#include "request/exchange/Exchange.h"
#include "request/exchange/Notices.h"
#include "request/exchange/PrepareReply.h"
#include "request/RequestCatalogue.h"
#include "tests/support/TestCertificates.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

using namespace tovan;
using Fault = tovan::counterpart::Fault;
// Sends requests through the blocking exchange and checks both what comes back and what the other
// side received. One group of tests talks to a counterpart that all of them share, with faults
// such as resets, delays and redirects set for a path before the request; the TLS tests start
// counterparts of their own with test certificates. A third group uses a plain socket server that
// lives in the same thread and works because the exchange runs an event loop while it waits. Time
// limit, notice sink and extra CA are settings of the process, so they are put back after each
// test.
Q_DECLARE_METATYPE(tovan::counterpart::Fault::Kind)

namespace {

const std::string kSourceDir = TOVAN_SOURCE_DIR;
const char *kVersionPath = "/Zfmod/zfmod/version.php";

// A plain socket server on loopback, served by the test thread's event loop (so by the exchange's
// own local loop while a request waits). It keeps the bytes each connection sent and, once a
// request is whole (head, and body by its Content-Length), answers it: with `reply` followed by
// the close, or as `answer` says.
class RawServer : public QObject {
public:
    // The default reply is the smallest JSON object, announced with its two bytes. An empty reply
    // is possible too: the connection is then closed with nothing written.
    explicit RawServer(QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}") : reply_(std::move(reply)) {
        // Without a port given, the system picks a free one, which Url and Port report.
        if (!server_.listen(QHostAddress::LocalHost))
            throw std::runtime_error("the raw server cannot listen");
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                ++connections;
                // The buffer belongs to the latest connection, so the server suits requests that
                // come one after another; two at once would mix their bytes in it.
                seen.clear();
                // With the socket as context object the handler goes away together with the
                // socket, which deletes itself after the disconnect.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { take(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // The scheme changes the address alone. With "https" the same plain socket listens, and it
    // can't answer a TLS handshake.
    QString Url(const QByteArray &target = "/x.php", const char *scheme = "http") const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(server_.serverPort()) +
               QString::fromUtf8(target);
    }
    quint16 Port() const { return server_.serverPort(); }

    std::function<void(QTcpSocket *)> answer;   // unset: the reply, then the close
    bool silent = false;                        // never answers
    QByteArray seen;                            // what the latest connection sent
    int connections = 0;

private:
    void take(QTcpSocket *socket) {
        // A request may arrive in several pieces, so the bytes are collected and the whole buffer
        // is looked at again on each arrival.
        seen += socket->readAll();
        const qsizetype headEnd = seen.indexOf("\r\n\r\n");
        // The mark on the socket keeps bytes that arrive after a whole request from drawing a
        // second answer.
        if (silent || headEnd < 0 || socket->property("answered").toBool())
            return;
        qsizetype length = 0;
        for (const QByteArray &line : seen.left(headEnd).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The four bytes are the blank line's "\r\n\r\n". With headEnd 200 and a length of 7 the
        // request is whole at 211 bytes.
        if (seen.size() < headEnd + 4 + length)
            return;
        socket->setProperty("answered", true);
        if (answer) {
            answer(socket);
            return;
        }
        socket->write(reply_);
        // disconnectFromHost closes after the pending bytes are written, so the reply is not cut
        // off by the close.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QByteArray reply_;
};

// The line break in front ties the name to the start of a line, so a longer name that merely ends
// in it does not match; the one behind does the same for the value.
QByteArray HeaderLine(const QByteArray &name, const QByteArray &value) {
    return "\r\n" + name + ": " + value + "\r\n";
}

}  // namespace

class TestExchange : public QObject {
    Q_OBJECT

    std::unique_ptr<counterpart::Counterpart> service_;
    // The keys in here sign the requests, and the counterparts are started from the same
    // deploy.ini, which is why they find the signatures valid.
    DeploySettings deploy_;
    QString base_;
    // The certificates are made for this folder, which QTemporaryDir removes when it is destroyed.
    // Declared first, it is destroyed after the object that uses it.
    std::unique_ptr<QTemporaryDir> certificateFolder_;
    std::unique_ptr<test_support::TestCertificates> certificates_;

    // The address is signed for the base it is given, so the TLS tests can send the same request
    // to a service on another port or under another host name.
    QString versionUrl(const QString &base) {
        SigningContext context{deploy_.keys.requestKey, deploy_.keys.tokenKey, {}, nullptr, {}};
        return QString::fromStdString(Getversion(context, (base + "/Zfmod/").toStdString(), "56"));
    }
    QString versionUrl() { return versionUrl(base_); }
    static int requestsTo(const counterpart::Counterpart &service, const std::string &path) {
        int count = 0;
        for (const auto &request : service.Requests())
            count += request.path == path;
        return count;
    }
    int requestsTo(const std::string &path) const { return requestsTo(*service_, path); }

    // A counterpart on HTTPS with the given certificate and key.
    std::unique_ptr<counterpart::Counterpart> tlsService(const test_support::CertificateFiles &files) {
        counterpart::Options options;
        options.deployPath = kSourceDir + "/demo/deploy.ini";
        options.tlsCertPath = files.certificate;
        options.tlsKeyPath = files.key;
        auto service = std::make_unique<counterpart::Counterpart>(options);
        service->Start(0);
        return service;
    }
    // A new exchange for each request, so that no state passes from one to the next. Tests that
    // abort a request or listen to workBegin make their own.
    static ExchangeResult send(const ExchangeRequest &request) { return BlockingExchange().Send(request); }

private slots:
    void initTestCase() {
        deploy_ = LoadDeploySettings(kSourceDir + "/demo/deploy.ini");
        // This service lives for the whole run, so faults and recorded requests must be cleared
        // between tests, or the counts and the looks at the last request would include earlier
        // ones.
        service_ = std::make_unique<counterpart::Counterpart>(counterpart::Options{
            kSourceDir + "/demo/deploy.ini", "", kSourceDir + "/demo/counterpart-seed.json", true, {}});
        service_->Start(0);
        base_ = QString::fromStdString(service_->BaseUrl());
        certificateFolder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(certificateFolder_->isValid());
        certificates_ = std::make_unique<test_support::TestCertificates>(certificateFolder_->path().toStdString());
    }
    // Runs after each row of a test, also after one that failed. The notice sink has to go because
    // it may hold references to local variables of the test that set it. SetExtraCaFile returns
    // something that counts as true on failure, hence the negation.
    void cleanup() {
        service_->ClearFaults();
        service_->ClearRequests();
        SetTransportTimeoutMs(kDefaultTransportTimeoutMs);
        SetNoticeSink({});
        QVERIFY(!SetExtraCaFile(QString()));
    }

    // --- against the counterpart -----------------------------------------------------------------

    void signedGetReachesTheServiceAndTellsWhenTheReplyBegins() {
        BlockingExchange exchange;
        // The spy is set up before Send, which blocks until the reply is there and emits the
        // signal on the way.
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
        // After a finished request the exchange holds nothing open, although Send returned
        // normally.
        QVERIFY(!exchange.IsOpen());
    }

    // The texts the windows key on.
    void transportFailures_data() {
        QTest::addColumn<Fault::Kind>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("reset before body") << Fault::Kind::ResetBeforeBody << 0 << ConnectionClosedText();
        QTest::newRow("reset during body") << Fault::Kind::ResetDuringBody << 0 << ConnectionClosedText();
        QTest::newRow("http error") << Fault::Kind::HttpStatus << 503 << QStringLiteral("HTTP/1.1 503 Service Unavailable");
        QTest::newRow("redirect loop") << Fault::Kind::RedirectLoop << 0 << TooManyRedirectsText();
        QTest::newRow("silence") << Fault::Kind::Delay << 0 << TimeoutErrorText();
    }
    void transportFailures() {
        QFETCH(Fault::Kind, kind);
        QFETCH(int, status);
        QFETCH(QString, error);
        // 300 ms of allowed silence against a delay of 3000 ms: the "silence" row ends in the time
        // limit long before the service would answer.
        SetTransportTimeoutMs(300);
        // The count is 0 and not 1 because the redirect loop has to last for more than fifteen
        // requests; cleanup removes the fault.
        service_->AddFault({kVersionPath, kind, 0, 3000, status ? status : 500});
        const ExchangeResult result = send(ExchangeRequest::Get(versionUrl()));
        QVERIFY(!result.ok);
        // The body must be empty even where part of it arrived, as in the reset during the body,
        // so that no caller reads half a reply.
        QVERIFY(result.body.isEmpty());
        QCOMPARE(result.error, error);
    }

    // The exchange answers for the transport and not for the content: garbage and an empty body
    // still count as a successful request. PrepareReply is what turns them down, and it accepts
    // JSON behind a byte-order mark.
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
        service_->AddFault({kVersionPath, kind, 1, 0, 500});
        const ExchangeResult result = send(ExchangeRequest::Get(versionUrl()));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(PrepareReply(result.Text()).has_value(), parses);
    }

    // Fifteen redirects in a row are followed; the sixteenth is one too many.
    void redirectsAreFollowedUpToFifteen_data() {
        QTest::addColumn<int>("redirects");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("3") << 3 << true;
        QTest::newRow("15") << 15 << true;
        QTest::newRow("16") << 16 << false;
    }
    void redirectsAreFollowedUpToFifteen() {
        QFETCH(int, redirects);
        QFETCH(bool, arrives);
        // The count is the number of redirects that the service gives before it answers normally,
        // each leading back to the same path.
        service_->AddFault({kVersionPath, Fault::Kind::RedirectLoop, redirects, 0, 500});
        const ExchangeResult result = send(ExchangeRequest::Get(versionUrl()));
        QCOMPARE(result.ok, arrives);
        if (arrives)
            QVERIFY(PrepareReply(result.Text()));
        else
            QCOMPARE(result.error, TooManyRedirectsText());
        // The first request comes on top of those that follow a redirect. Three redirects make 4
        // requests and fifteen make 16; with sixteen it is also 16, since the last redirect is
        // received but not followed.
        QCOMPARE(requestsTo(kVersionPath), std::min(redirects, kMaxRedirects) + 1);
    }

    void memberExchangeKeepsARedirectAsItsAnswer() {
        service_->AddFault({"/Zfmod/zfmod/getmember.php", Fault::Kind::RedirectLoop, 0, 0, 500});
        const ExchangeResult result = send(
            ExchangeRequest::Post(base_ + "/Zfmod/zfmod/getmember.php", R"({"method":"x"})", Redirects::Keep));
        QVERIFY2(result.ok, qPrintable(result.error));
        // With Redirects::Keep the redirect is the final reply and no failure, so the caller has
        // to look at the status itself; ok alone does not mean that the member service answered.
        QVERIFY(result.status >= 300 && result.status < 400);
        QCOMPARE(requestsTo("/Zfmod/zfmod/getmember.php"), 1);
    }

    // 301, 302 and 303 fetch the new address; 307 and 308 repeat the POST with its body.
    void aRedirectedPost_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("repeated");
        QTest::newRow("301") << 301 << false;
        QTest::newRow("302") << 302 << false;
        QTest::newRow("303") << 303 << false;
        QTest::newRow("307") << 307 << true;
        QTest::newRow("308") << 308 << true;
    }
    void aRedirectedPost() {
        QFETCH(int, status);
        QFETCH(bool, repeated);
        Fault redirect{"/moved.php", Fault::Kind::Redirect, 1, 0, status};
        // The target is another path, so the second recorded request shows both where the exchange
        // went and what it carried along.
        redirect.location = "/update/version.php";
        service_->AddFault(redirect);
        const ExchangeResult result = send(ExchangeRequest::Post(base_ + "/moved.php", "{\"a\":1}"));
        QVERIFY2(result.ok, qPrintable(result.error));
        const auto requests = service_->Requests();
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[1].path, std::string("/update/version.php"));
        // A repeated POST brings its body of seven bytes again; where the redirect turned it into
        // a fetch, the body must be gone.
        QCOMPARE(requests[1].body, std::string(repeated ? "{\"a\":1}" : ""));
    }

    void postSendsTheBodyBytes() {
        const QByteArray body = R"({"method":"cxhy","kh":"123"})";
        const ExchangeResult result =
            send(ExchangeRequest::Post(base_ + "/Zfmod/zfmod/getmember.php", body, Redirects::Keep));
        QVERIFY2(result.ok, qPrintable(result.error));
        // Compared with what the service received, so a body that was re-encoded or altered on the
        // way would show.
        QCOMPARE(QByteArray::fromStdString(service_->Requests().back().body), body);
    }

    void connectionRefusedAndBadAddressesFail_data() {
        QTest::addColumn<QString>("url");
        // Port 1 is one where no service is expected to listen, so the connection is refused at
        // once. The other rows fail on the address itself. All of them leave status 0, the mark of
        // a request that got no HTTP reply.
        QTest::newRow("nobody listens") << QStringLiteral("http://127.0.0.1:1/x.php");
        QTest::newRow("empty") << QString();
        QTest::newRow("another scheme") << QStringLiteral("ftp://127.0.0.1/x");
        QTest::newRow("no host") << QStringLiteral("http:///x.php");
    }
    void connectionRefusedAndBadAddressesFail() {
        QFETCH(QString, url);
        const ExchangeResult result = send(ExchangeRequest::Get(url));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(result.status, 0);
    }

    void timersRunDuringARequestAndAbortDropsIt() {
        service_->AddFault({kVersionPath, Fault::Kind::Delay, 1, 2000, 500});
        BlockingExchange exchange;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            // At one tick in 20 ms the fifth comes after about 100 ms, while the service holds its
            // reply for 2000 ms. Abort is called from inside Send's own event loop, so it must
            // work while Send is still on the stack.
            if (++ticks == 5)
                exchange.Abort();
        });
        ticker.start(20);
        QElapsedTimer clock;
        clock.start();
        const ExchangeResult result = exchange.Send(ExchangeRequest::Get(versionUrl()));
        QVERIFY(!result.ok);
        QCOMPARE(result.error, CanceledText());
        // Still five: after the abort Send returned without running the timer again.
        QCOMPARE(ticks, 5);
        // The limit lies below the service's delay, so a Send that waited for the reply after all
        // would fail here.
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!exchange.IsOpen());
    }

    void downloadToFile() {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("update.bin"));
        // The length is given because the text contains a zero byte, at which a plain C string
        // would end: 13 letters, the zero and one more byte make 15. The file must come out with
        // all of them.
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

        // Neither an error page nor half a file takes the whole file's place.
        service_->AddFault({"/update/package.php", Fault::Kind::HttpStatus, 1, 0, 404});
        service_->AddFault({"/update/package.php", Fault::Kind::ResetDuringBody, 1, 0, 500});
        for (int attempt = 0; attempt < 2; ++attempt)
            QVERIFY(!DownloadToFile(base_ + "/update/package.php", path));
        QCOMPARE(notices.size(), 2);
        QVERIFY(notices.first().startsWith(QStringLiteral("下载失败:")));
        // The notice is the fixed beginning followed by the exchange's own error text, so the user
        // sees the reason for the failure.
        QCOMPARE(notices.last(), QStringLiteral("下载失败:") + ConnectionClosedText());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file from the first download is still there unchanged, which means a failed download
        // must not write into it.
        QCOMPARE(file.readAll(), QByteArray("package-bytes\0\x01", 15));
        // No partial or temporary file stays behind in the folder either.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("update.bin")});
        file.close();

        // A whole answer without the file's signature in its first kilobyte is no download either;
        // one with a few bytes before the signature is.
        notices.clear();
        // The service still hands out the package bytes, which hold no "%PDF-": the transfer
        // succeeds and the content check refuses it.
        QVERIFY(!DownloadToFile(base_ + "/update/package.php", path, "%PDF-"));
        QCOMPARE(notices, QStringList{QStringLiteral("下载失败:") + WrongContentText()});
        // The three bytes of a byte-order mark stand before the signature. It is accepted there,
        // and the bytes are kept in the file as they came.
        service_->SetUpdate("9.9.9", "\xEF\xBB\xBF%PDF-1.4 body");
        QVERIFY(DownloadToFile(base_ + "/update/package.php", path, "%PDF-"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF%PDF-1.4 body"));
        file.close();
        // 1100 spaces put the signature behind the first 1024 bytes, so it is not found although
        // the file contains it.
        service_->SetUpdate("9.9.9", std::string(1100, ' ') + "%PDF-");
        QVERIFY(!DownloadToFile(base_ + "/update/package.php", path, "%PDF-"));
    }

    // A download's body goes to its sink as it arrives, with the length the reply announced; the
    // redirect before it never reaches the sink.
    void aSinkTakesTheBodyOfTheFinalReply() {
        // 204800 bytes, large enough to arrive in several pieces, which the count of writes checks
        // below.
        const std::string package(200 * 1024, 'p');
        service_->SetUpdate("9.9.9", package);
        Fault redirect{"/moved.php", Fault::Kind::Redirect, 1, 0, 302};
        redirect.location = "/update/package.php";
        service_->AddFault(redirect);
        ExchangeRequest request = ExchangeRequest::Get(base_ + "/moved.php");
        QList<qint64> announced;
        QByteArray taken;
        int writes = 0;
        request.sink.begin = [&](qint64 length) { announced << length; };
        request.sink.write = [&](QByteArrayView bytes) {
            // Refuses the bytes unless begin was called exactly once before, so a wrong order or a
            // second begin for the redirect fails the request.
            if (announced.size() != 1)
                return false;
            taken += bytes;
            ++writes;
            return true;
        };
        const ExchangeResult result = send(request);
        QVERIFY2(result.ok, qPrintable(result.error));
        // What went to the sink is not collected in the result as well; a large download therefore
        // needs no memory for the whole body.
        QVERIFY(result.body.isEmpty());
        QCOMPARE(announced, QList<qint64>{qint64(package.size())});
        QCOMPARE(taken, QByteArray::fromStdString(package));
        QVERIFY(writes > 1);

        // A sink that can't take the bytes ends the request.
        request.sink.write = [](QByteArrayView) { return false; };
        QVERIFY(!send(ExchangeRequest(request)).ok);
    }

    // --- the raw bytes on the wire ----------------------------------------------------------------

    void theWireCarriesTheTerminalsSettings_data() {
        QTest::addColumn<bool>("post");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("requestLine");
        QTest::newRow("GET") << false << QByteArray("/Zfmod/zfmod/version.php") << QByteArray()
                             << QByteArray("GET /Zfmod/zfmod/version.php HTTP/1.1");
        // The characters + and ~, the lower-case %2f and the bare = must all stay as they are. The
        // query carries a signature, and the service could no longer match it if the address were
        // normalised.
        QTest::newRow("GET of a signed address, bytes as given")
            << false << QByteArray("/Zfmod/zfmod/wxfkpay.php?reqmsg=ab%2Bc+d~e%2fF&signstr=x%2F%2By==&n=1")
            << QByteArray()
            << QByteArray("GET /Zfmod/zfmod/wxfkpay.php?reqmsg=ab%2Bc+d~e%2fF&signstr=x%2F%2By==&n=1 HTTP/1.1");
        // Double slashes, dot segments and an encoded slash would be tidied up by many URL
        // libraries; here the path goes out as written.
        QTest::newRow("GET with an encoded slash and dot segments in the path")
            << false << QByteArray("/Zfmod//zfmod/a%2Fb/./c/../FPprint.php?rsg=+~%2B") << QByteArray()
            << QByteArray("GET /Zfmod//zfmod/a%2Fb/./c/../FPprint.php?rsg=+~%2B HTTP/1.1");
        // A space and bytes beyond ASCII can't stand in a request line, so these alone are
        // escaped: the bytes E5 BC A0 become %E5%BC%A0. The %20 that was already there does not
        // become %2520.
        QTest::newRow("GET with bytes no request line may carry")
            << false << QByteArray("/Zfmod/zfmod/x.php?beiz=\xE5\xBC\xA0 \xE4\xB8\x89%20") << QByteArray()
            << QByteArray("GET /Zfmod/zfmod/x.php?beiz=%E5%BC%A0%20%E4%B8%89%20 HTTP/1.1");
        QTest::newRow("POST of a member body") << true << QByteArray("/Zfmod/zfmod/getmember.php")
                                               << QByteArray(R"({"a":"+~%2B"})")
                                               << QByteArray("POST /Zfmod/zfmod/getmember.php HTTP/1.0");
        // An empty POST still announces its length, as "Content-Length: 0".
        QTest::newRow("POST without a body") << true << QByteArray("/Zfmod/zfmod/getmember.php") << QByteArray()
                                             << QByteArray("POST /Zfmod/zfmod/getmember.php HTTP/1.0");
    }
    void theWireCarriesTheTerminalsSettings() {
        QFETCH(bool, post);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, requestLine);
        RawServer server;
        const QString url = server.Url(target);
        const ExchangeResult result =
            send(post ? ExchangeRequest::Post(url, body, Redirects::Keep) : ExchangeRequest::Get(url));
        QVERIFY2(result.ok, qPrintable(result.error));
        const QByteArray &seen = server.seen;
        QVERIFY2(seen.startsWith(requestLine + "\r\n"), seen.constData());
        // Byte for byte as the terminal has always written it, header order included.
        const QByteArray length = post ? "Content-Length: " + QByteArray::number(body.size()) + "\r\n" : QByteArray();
        // One comparison of the whole request, so an added, missing or moved header fails it. A
        // GET uses HTTP/1.1 and a POST HTTP/1.0, but both carry the same headers apart from the
        // length.
        QCOMPARE(seen, requestLine + "\r\nHost: 127.0.0.1:" + QByteArray::number(server.Port()) +
                           "\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\nAccept: text/html, */*\r\n"
                           "Accept-Encoding: identity\r\nConnection: close\r\n" + length + "\r\n" + body);
        QVERIFY(seen.contains(HeaderLine("Host", "127.0.0.1:" + QByteArray::number(server.Port()))));
        QVERIFY(seen.contains(HeaderLine("Connection", "close")));
        QVERIFY(seen.contains(HeaderLine("Accept", "text/html, */*")));
        QVERIFY(seen.contains(HeaderLine("User-Agent", "Mozilla/3.0 (compatible; Indy Library)")));
        QVERIFY(seen.contains(HeaderLine("Accept-Encoding", "identity")));
        QVERIFY(!seen.contains("gzip"));
        // libcurl adds a Content-Type to a POST by itself and may add "Expect: 100-continue"; both
        // have to be switched off for this request.
        QVERIFY(!seen.toLower().contains("content-type"));
        QVERIFY(!seen.toLower().contains("expect:"));
        QVERIFY(!seen.toLower().contains("cookie"));
        QVERIFY(!seen.toLower().contains("proxy"));
        if (post) {
            QVERIFY(seen.contains(HeaderLine("Content-Length", QByteArray::number(body.size()))));
            QVERIFY(seen.endsWith("\r\n\r\n" + body));
        } else {
            QVERIFY(!seen.toLower().contains("content-length"));
            QVERIFY(seen.endsWith("\r\n\r\n"));
        }
        QCOMPARE(server.connections, 1);
    }

    // The environment's proxy settings are not the terminal's: the request goes to the service.
    void noProxyEvenFromTheEnvironment() {
        RawServer service;
        RawServer proxy;
        // All the usual variables name a second server that would answer just as well, so the
        // connection counts are what tells which way the request took.
        const QByteArray proxyUrl = proxy.Url(QByteArray()).toLatin1();
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qputenv(name, proxyUrl);
        const ExchangeResult result = send(ExchangeRequest::Get(service.Url()));
        // Removed before the checks, because a failed check leaves the function at once and would
        // leave the variables set for the tests that follow.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            qunsetenv(name);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(service.connections, 1);
        QCOMPARE(proxy.connections, 0);
    }

    void repliesFramedByLengthChunksOrTheClose_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
        QTest::newRow("length told twice alike") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
        // The body of seven bytes comes in chunks of 4 and 3, which must be joined without their
        // size lines.
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                               "4\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\n\r\n");
        // The coding's name may be written in capitals, a chunk size may have an extension behind
        // it, here ";x=y", and the fields after the last chunk are not part of the body.
        QTest::newRow("chunked with a trailer") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n"
                                                              "7;x=y\r\n{\"a\":1}\r\n0\r\nX-Sum: 1\r\n\r\n");
        QTest::newRow("until the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n{\"a\":1}");
        // The interim reply has no body and must be passed over: status and body are those of the
        // reply behind it.
        QTest::newRow("after an interim reply") << QByteArray(
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
    }
    void repliesFramedByLengthChunksOrTheClose() {
        QFETCH(QByteArray, reply);
        RawServer server(reply);
        const ExchangeResult result = send(ExchangeRequest::Get(server.Url()));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.status, 200);
        QCOMPARE(result.body, QByteArray("{\"a\":1}"));
    }

    // A connection closed before the reply was whole, wherever that happens.
    void repliesCutShortAreConnectionsClosed_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("inside the status line") << QByteArray("HTTP/1.1 20");
        QTest::newRow("inside the head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Len");
        // Ten bytes are announced and four arrive before the close.
        QTest::newRow("short of its length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"a\"");
        QTest::newRow("inside a chunk") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7\r\n{\"a\"");
        // All seven bytes of the JSON are there, but the closing chunk of size 0 is not. Without
        // it the exchange can't know that the body is complete, so this counts as cut short as
        // well.
        QTest::newRow("before the last chunk")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7\r\n{\"a\":1}\r\n");
    }
    void repliesCutShortAreConnectionsClosed() {
        QFETCH(QByteArray, reply);
        RawServer server(reply);
        const ExchangeResult result = send(ExchangeRequest::Get(server.Url()));
        QVERIFY(!result.ok);
        // The bytes that did arrive are dropped, so a caller can't mistake them for an answer.
        QVERIFY(result.body.isEmpty());
        QCOMPARE(result.error, ConnectionClosedText());
    }

    void framingTheExchangeCannotTrustIsRefused_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("error");
        const QString length = QStringLiteral("The reply's Content-Length is not one length.");
        // Two equal lengths are accepted, as in the test of the framings above; two that differ
        // leave open where the body ends.
        QTest::newRow("two lengths") << QByteArray("Content-Length: 7\r\nContent-Length: 8") << length;
        QTest::newRow("two lengths in one field") << QByteArray("Content-Length: 7, 8") << length;
        QTest::newRow("a length that is none") << QByteArray("Content-Length: 7x") << length;
        // No request offers gzip, so a compressed body is refused with the name of the coding
        // rather than handed on unread.
        QTest::newRow("compressed, then chunked")
            << QByteArray("Transfer-Encoding: gzip, chunked")
            << QStringLiteral("The reply's transfer coding \"gzip\" is not supported.");
        QTest::newRow("a coding of its own") << QByteArray("Transfer-Encoding: x-tovan")
                                             << QStringLiteral("The reply's transfer coding \"x-tovan\" is not supported.");
    }
    void framingTheExchangeCannotTrustIsRefused() {
        QFETCH(QByteArray, head);
        QFETCH(QString, error);
        RawServer server("HTTP/1.1 200 OK\r\n" + head + "\r\n\r\n{\"a\":1}");
        const ExchangeResult result = send(ExchangeRequest::Get(server.Url()));
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
    }

    // Replies no HTTP server writes: refused, never read as a body of some other length.
    void malformedRepliesAreRefused_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("a signed status") << QByteArray("HTTP/1.1 +20 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
        QTest::newRow("a status no HTTP has") << QByteArray("HTTP/1.1 050 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}");
        // A search for "chunked" at the end of the value would accept "notchunked" and read the
        // body by the wrong rules; the whole name has to match.
        QTest::newRow("a coding that only ends in chunked")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: notchunked\r\n\r\n7\r\n{\"a\":1}\r\n0\r\n\r\n");
        QTest::newRow("two different lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Length: 2\r\n\r\n{\"a\":1}");
        // Functions such as strtol in base 16 accept the "0x" in front; chunk sizes are bare
        // hexadecimal digits, so it must be refused.
        QTest::newRow("a chunk size written as C writes it")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0x7\r\n{\"a\":1}\r\n0\r\n\r\n");
    }
    void malformedRepliesAreRefused() {
        QFETCH(QByteArray, reply);
        RawServer server(reply);
        const ExchangeResult result = send(ExchangeRequest::Get(server.Url()));
        // On an unexpected success the message shows the body that was wrongly accepted.
        QVERIFY2(!result.ok, result.body.constData());
        QVERIFY(!result.error.isEmpty());
    }

    void aBodyOverTheCapIsRefused_data() {
        // The three heads cover the ways in which the size becomes known: told in advance, found
        // by counting up to the close, and told chunk by chunk, where 7d0 is 2000 in hexadecimal.
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("announced") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n");
        QTest::newRow("until the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\n");
        QTest::newRow("chunked") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n");
    }
    void aBodyOverTheCapIsRefused() {
        QFETCH(QByteArray, head);
        RawServer server(head + QByteArray(2000, 'x'));
        ExchangeRequest request = ExchangeRequest::Get(server.Url());
        // The default cap is 64 MiB, 67108864 bytes.
        QCOMPARE(request.limits.maxBodyBytes, qint64(64) << 20);
        request.limits.maxBodyBytes = 1000;
        const ExchangeResult result = send(request);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, BodyTooLargeText(1000));
        // A body exactly as long as the cap is accepted: 2000 bytes pass at 2000. The chunked row
        // is left out because its reply has no closing chunk and would fail as cut short.
        request.limits.maxBodyBytes = 2000;
        if (!head.contains("chunked"))
            QVERIFY(send(request).ok);
    }

    // workBegin comes with the status line, not with the whole head: here the rest of the reply
    // is only sent once the exchange has said so.
    void workBeginComesWithTheStatusLine() {
        RawServer server;
        QTcpSocket *waiting = nullptr;
        server.answer = [&](QTcpSocket *socket) {
            waiting = socket;
            // The head is left open on purpose. If the exchange waited for all of it before it
            // emitted workBegin, both sides would wait for each other and the request would end in
            // a time limit.
            socket->write("HTTP/1.1 200 OK\r\n");
        };
        BlockingExchange exchange;
        int begun = 0;
        connect(&exchange, &BlockingExchange::workBegin, this, [&] {
            ++begun;
            // A failed QVERIFY leaves just this handler; the test function goes on and then fails
            // on the result, as the reply stays incomplete.
            QVERIFY(waiting);
            waiting->write("Content-Length: 2\r\n\r\n{}");
        });
        const ExchangeResult result = exchange.Send(ExchangeRequest::Get(server.Url()));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.body, QByteArray("{}"));
        QCOMPARE(begun, 1);
    }

    // A service that sends a byte a second is never silent, so only the deadline ends the request.
    void theDeadlineEndsAReplyThatDrips() {
        RawServer server;
        server.answer = [](QTcpSocket *socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
            // The timer is a child of the socket and is deleted with it, so nothing writes to a
            // closed connection.
            auto *drip = new QTimer(socket);
            connect(drip, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            drip->start(1000);
        };
        ExchangeRequest request = ExchangeRequest::Get(server.Url());
        // The defaults are three minutes for the whole request and 40 seconds each for silence and
        // for connecting. At one byte a second the 100 bytes would take well over a minute without
        // a silence near the limit.
        QCOMPARE(request.limits.deadlineMs, 180000);
        QCOMPARE(request.limits.SilenceMs(), 40000);
        QCOMPARE(request.limits.connectMs, 40000);
        request.limits.deadlineMs = 1500;
        QElapsedTimer clock;
        clock.start();
        const ExchangeResult result = send(request);
        const qint64 elapsed = clock.elapsed();
        QVERIFY(!result.ok);
        QCOMPARE(result.error, DeadlineErrorText(1500));
        // Also fixes the wording: 1500 ms is shown in seconds with one decimal.
        QCOMPARE(result.error, QStringLiteral("The reply was not whole within 1.5 s."));
        // The lower bound leaves 50 ms for the inaccuracy of timers; the upper one shows that the
        // deadline ended the request and not some later limit.
        QVERIFY2(elapsed >= 1450 && elapsed < 3000, qPrintable(QString::number(elapsed)));
    }

    void silenceIsATimeOut() {
        RawServer server;
        server.silent = true;
        ExchangeRequest request = ExchangeRequest::Get(server.Url());
        // The server takes the connection and reads the request, so it is the silence limit and
        // not the connect limit that runs out.
        request.limits.silenceMs = 200;
        const ExchangeResult result = send(request);
        QCOMPARE(result.error, TimeoutErrorText());
    }

    // The connect limit covers the TLS handshake: a server that accepts and then says nothing.
    void theConnectLimitCoversTheHandshake() {
        RawServer server;
        server.silent = true;
        // The TCP connection is made at once, but the handshake gets no answer. The error must be
        // the one for connecting, which differs from that for a silent service.
        ExchangeRequest request = ExchangeRequest::Get(server.Url("/x.php", "https"));
        request.limits.connectMs = 300;
        QElapsedTimer clock;
        clock.start();
        const ExchangeResult result = send(request);
        QCOMPARE(result.error, ConnectTimeoutText());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // --- TLS against the counterpart -------------------------------------------------------------

    void aServiceCertifiedByTheExtraCaIsTrusted_data() {
        QTest::addColumn<QString>("host");
        QTest::newRow("by address") << QStringLiteral("127.0.0.1");
        QTest::newRow("by name") << QStringLiteral("localhost");
    }
    void aServiceCertifiedByTheExtraCaIsTrusted() {
        QFETCH(QString, host);
        // The certificate names both the host name and the address, since the host in the URL is
        // what it is checked against.
        const auto service = tlsService(certificates_->Issue("service", {"localhost", "127.0.0.1"}));
        // Put together by hand because BaseUrl gives the address and not the name, as the next
        // check shows.
        const QString base = QStringLiteral("https://%1:%2").arg(host).arg(service->Port());
        QCOMPARE(QString::fromStdString(service->BaseUrl()), QStringLiteral("https://127.0.0.1:%1").arg(service->Port()));

        // The system store alone does not know the test CA.
        ExchangeResult result = send(ExchangeRequest::Get(versionUrl(base)));
        QVERIFY(!result.ok);
        // The request was not written at all: the handshake failed first, so no signed address
        // reached a service that had not proved itself.
        QVERIFY(service->Requests().empty());

        // The setting takes effect for the next request, without a restart of the service or the
        // process.
        QVERIFY(!SetExtraCaFile(QString::fromStdString(certificates_->CaPath())));
        QCOMPARE(ExtraCaFile(), QString::fromStdString(certificates_->CaPath()));
        BlockingExchange exchange;
        QSignalSpy begun(&exchange, &BlockingExchange::workBegin);
        result = exchange.Send(ExchangeRequest::Get(versionUrl(base)));
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY(PrepareReply(result.Text()));
        // The handshake does not count as the beginning of a reply; the signal still comes once.
        QCOMPARE(begun.count(), 1);
        QCOMPARE(requestsTo(*service, kVersionPath), 1);
        QVERIFY(service->Requests().back().signatureValid);

        result = send(ExchangeRequest::Post(base + "/Zfmod/zfmod/getmember.php", R"({"method":"x"})", Redirects::Keep));
        QVERIFY2(result.ok, qPrintable(result.error));
    }

    void certificatesThatDoNotProveTheServiceAreRefused_data() {
        QTest::addColumn<bool>("selfSigned");
        QTest::addColumn<QString>("error");   // a part of curl's text
        QTest::newRow("self-signed") << true << QStringLiteral("self-signed certificate");
        QTest::newRow("another host's certificate") << false << QStringLiteral("subject name");
    }
    void certificatesThatDoNotProveTheServiceAreRefused() {
        QFETCH(bool, selfSigned);
        QFETCH(QString, error);
        // The extra CA is set for both rows. The certificate for the other host is issued by that
        // CA, so the name alone is left as the reason to refuse it.
        QVERIFY(!SetExtraCaFile(QString::fromStdString(certificates_->CaPath())));
        const auto service = tlsService(selfSigned ? certificates_->SelfSigned("self", {"localhost", "127.0.0.1"})
                                                   : certificates_->Issue("elsewhere", {"elsewhere.example"}));
        const ExchangeResult result = send(ExchangeRequest::Get(versionUrl(QString::fromStdString(service->BaseUrl()))));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        // Status 0 and an empty request log together show that the connection ended before any
        // HTTP was exchanged.
        QCOMPARE(result.status, 0);
        QVERIFY(service->Requests().empty());
    }

    void aRedirectFromHttpsToHttpIsRefused() {
        QVERIFY(!SetExtraCaFile(QString::fromStdString(certificates_->CaPath())));
        const auto secure = tlsService(certificates_->Issue("service", {"127.0.0.1"}));
        Fault redirect{"/moved.php", Fault::Kind::Redirect, 1, 0, 302};
        // The target is the shared counterpart on plain HTTP, which would answer the request if it
        // came; its empty log proves that the redirect was not followed.
        redirect.location = (base_ + "/update/version.php").toStdString();
        secure->AddFault(redirect);
        const ExchangeResult result = send(ExchangeRequest::Get(QString::fromStdString(secure->BaseUrl()) + "/moved.php"));
        QVERIFY(!result.ok);
        QCOMPARE(result.error, QStringLiteral("Insecure redirect to %1/update/version.php.").arg(base_));
        QCOMPARE(secure->Requests().size(), size_t(1));
        QVERIFY(service_->Requests().empty());
    }

    void anExtraCaFileThatCannotServeIsRefused() {
        // A valid file is set first, so that the two failures below have something they could
        // spoil.
        QVERIFY(!SetExtraCaFile(QString::fromStdString(certificates_->CaPath())));
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("empty.pem"));
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file exists and can be read, but holds no certificate. That has to be found when it
        // is set and not at the next request.
        file.write("not a certificate\n");
        file.close();
        QVERIFY(SetExtraCaFile(dir.filePath(QStringLiteral("missing.pem"))));
        QVERIFY(SetExtraCaFile(empty));
        QCOMPARE(ExtraCaFile(), QString::fromStdString(certificates_->CaPath()));   // left as it was
        // An empty path is no failure: it removes the extra CA, and the system's store is used
        // alone again.
        QVERIFY(!SetExtraCaFile(QString()));
        QCOMPARE(ExtraCaFile(), QString());
    }
};

// Sockets and timers need an application object with an event loop but no windows, so the variant
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestExchange)
#include "TestExchange.moc"
