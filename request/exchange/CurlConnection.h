#pragma once
// A connection made by libcurl's connect-only mode: curl makes the TCP connection and the TLS
// handshake (certificates and host names verified as for every request), and the request's
// bytes are then written with curl_easy_send and the reply read with curl_easy_recv.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <curl/curl.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;

namespace tovan {

// The parts of an address the wire needs, taken apart by libcurl's URL parser.
struct WireAddress {
    QByteArray origin;    // "https://host:443": what a connection is made to
    QByteArray host;      // the Host header: the port only when it is not the scheme's own
    QByteArray target;    // path and query as given, for the request line
};
// Nothing, with the reason, when the address is no http or https address.
std::optional<WireAddress> ParseWireAddress(const QByteArray &url, QString *problem);
// `location` (absolute or relative) resolved against `base`; empty when it can't be.
QByteArray ResolveAddress(const QByteArray &base, const QByteArray &location);

// One open connection; closed when destroyed. Movable between threads while nobody uses it: it
// holds no notifier of its own.
class CurlConnection {
public:
    enum class Io { Done, Again, Closed, Failed };
    struct IoResult {
        Io io = Io::Failed;
        size_t bytes = 0;
    };

    CurlConnection() = default;
    CurlConnection(CURLM *multi, CURL *easy, QByteArray origin);
    ~CurlConnection();
    CurlConnection(CurlConnection &&other) noexcept;
    CurlConnection &operator=(CurlConnection &&other) noexcept;

    bool IsOpen() const { return easy_ != nullptr; }
    const QByteArray &Origin() const { return origin_; }
    curl_socket_t Socket() const;

    IoResult Send(const char *bytes, size_t size);
    IoResult Receive(char *bytes, size_t size);
    // True while the service has neither closed the connection nor sent anything on it, so a
    // request may be written. Reads whatever TLS housekeeping (session tickets) has arrived.
    bool Unused();
    void Close();

private:
    CURLM *multi_ = nullptr;   // the connection stays in the multi handle: taking it out closes it
    CURL *easy_ = nullptr;
    QByteArray origin_;
};

// Opens a CurlConnection on the calling thread's event loop, on libcurl's multi-socket interface
// (a QSocketNotifier per socket curl watches, one QTimer for curl's time-outs).
class CurlConnector : public QObject {
    Q_OBJECT
public:
    explicit CurlConnector(QObject *parent = nullptr);
    ~CurlConnector() override;

    // Connects to the origin of a WireAddress; the outcome comes with settled() (perhaps before
    // Open returns).
    void Open(const QByteArray &origin, int connectMs);
    bool IsOpening() const { return opening_; }
    // After settled(): the connection, or nothing with Error() saying why.
    std::optional<CurlConnection> Take();
    QString Error() const { return error_; }

signals:
    void settled();

private:
    struct Watch {
        QSocketNotifier *read = nullptr;
        QSocketNotifier *write = nullptr;
    };

    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *socketData);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    static CURLcode onTlsContext(CURL *easy, void *sslContext, void *self);

    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void settle(CURLcode code);
    void quiet();
    void release();

    CURLM *multi_ = nullptr;
    CURL *easy_ = nullptr;
    QByteArray origin_;
    char curlError_[CURL_ERROR_SIZE] = {};
    bool opening_ = false;
    QString error_;
    std::optional<CurlConnection> connection_;
    QTimer curlTimer_;   // curl's own next time-out
    std::map<curl_socket_t, Watch> watches_;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;   // every notifier made, disabled once curl lets go
};

}  // namespace tovan
