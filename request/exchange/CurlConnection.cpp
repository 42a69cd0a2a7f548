/*
 * Parses service addresses with libcurl and opens bare TCP or TLS connections driven by Qt's event
 * loop. Open() sets up an easy and a multi handle; curl then asks through callbacks for a timer
 * and for socket notifiers, and their signals run act(), which gives curl its turn and looks for
 * the end of the opening. settle() moves both handles into a CurlConnection or records an error
 * text, then emits settled(), after which Take() hands the connection over. From then on the
 * CurlConnection owns the handles and must close them in a fixed order.
 */
#include "request/exchange/CurlConnection.h"

#include "request/exchange/CurlLibrary.h"
#include "request/exchange/HttpSettings.h"
#include "request/exchange/TlsTrust.h"

#include <QSocketNotifier>

#include <algorithm>
#include <climits>
#include <utility>

namespace tovan {

namespace {

// curl counts in long and QTimer in int: where long has 64 bits, 3000000000 becomes 2147483647
// instead of wrapping to a negative interval.
int ClampMs(long milliseconds) {
    return int(std::clamp<long>(milliseconds, 0, INT_MAX));
}

// libcurl's parsed form of an address, freed when done.
class CurlUrl {
public:
    // Calls through the loaded library, so both users test Curl().loaded before making one.
    CurlUrl() : url_(Curl().url()) {}
    ~CurlUrl() { Curl().url_cleanup(url_); }
    // A copy would free the same handle twice.
    CurlUrl(const CurlUrl &) = delete;
    CurlUrl &operator=(const CurlUrl &) = delete;

    CURLUcode Set(const QByteArray &address) {
        // Dot segments and encodings stay as given: the signed address goes out byte for byte.
        return Curl().url_set(url_, CURLUPART_URL, address.constData(), CURLU_PATH_AS_IS | CURLU_ALLOW_SPACE);
    }
    // A part the address lacks, such as a query, is an error code to curl and comes back as
    // nothing. The text belongs to curl, so it is copied and then released with curl's own free.
    std::optional<QByteArray> Get(CURLUPart part, unsigned int flags = 0) const {
        char *text = nullptr;
        if (Curl().url_get(url_, part, &text, flags) != CURLUE_OK)
            return std::nullopt;
        QByteArray value(text);
        Curl().free(text);
        return value;
    }

private:
    CURLU *url_;
};

}  // namespace

// Splits an address into what a request needs. An https address with host "shop" and no port gives
// an origin ending in "shop:443" and the host "shop"; with port 8443 both carry "shop:8443".
// `problem` may be null, as ConnectAhead passes it.
std::optional<WireAddress> ParseWireAddress(const QByteArray &url, QString *problem) {
    const auto refuse = [&](const QString &why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!Curl().loaded)
        return refuse(QStringLiteral("The HTTP library could not be loaded: ") + Curl().problem);
    CurlUrl parsed;
    if (const CURLUcode code = parsed.Set(url); code != CURLUE_OK)
        return refuse(QStringLiteral("Invalid address: %1 (%2)").arg(QString::fromUtf8(url), QString::fromUtf8(Curl().url_strerror(code))));
    const QByteArray scheme = parsed.Get(CURLUPART_SCHEME).value_or(QByteArray()).toLower();
    const std::optional<QByteArray> host = parsed.Get(CURLUPART_HOST);
    // With this flag curl fills in the scheme's port when the address names none, so both
    // spellings give one origin and share one entry in the pool of connections.
    const std::optional<QByteArray> port = parsed.Get(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if ((scheme != "http" && scheme != "https") || !host || host->isEmpty() || !port)
        return refuse(QStringLiteral("Invalid address: ") + QString::fromUtf8(url));
    const QByteArray schemePort = scheme == "https" ? "443" : "80";
    WireAddress address;
    address.origin = scheme + "://" + host->toLower() + ':' + *port;
    address.host = *port == schemePort ? *host : *host + ':' + *port;
    // Only path and query go into the target; a fragment is never asked for and so is not sent.
    address.target = parsed.Get(CURLUPART_PATH).value_or("/");
    if (const auto query = parsed.Get(CURLUPART_QUERY))
        address.target += '?' + *query;
    return address;
}

// Gives an empty result when the library is not loaded, `location` is empty or either address is
// refused. A location "c" on a base path "/a/b" gives "/a/c"; a full address replaces the base.
QByteArray ResolveAddress(const QByteArray &base, const QByteArray &location) {
    if (!Curl().loaded || location.isEmpty())
        return {};
    CurlUrl url;
    // Setting a relative address on a parsed one resolves it, as a browser would.
    if (url.Set(base) != CURLUE_OK || url.Set(location) != CURLUE_OK)
        return {};
    return url.Get(CURLUPART_URL).value_or(QByteArray());
}

// Takes ownership of both handles; the easy one is already attached to the multi one when settle()
// passes them.
CurlConnection::CurlConnection(CURLM *multi, CURL *easy, QByteArray origin)
    : multi_(multi), easy_(easy), origin_(std::move(origin)) {}

CurlConnection::~CurlConnection() {
    Close();
}

// The source is left with null handles, so its destructor closes nothing.
CurlConnection::CurlConnection(CurlConnection &&other) noexcept
    : multi_(std::exchange(other.multi_, nullptr)), easy_(std::exchange(other.easy_, nullptr)),
      origin_(std::move(other.origin_)) {}

CurlConnection &CurlConnection::operator=(CurlConnection &&other) noexcept {
    // Without this test a move onto itself would close the very connection it should keep.
    if (this != &other) {
        Close();
        multi_ = std::exchange(other.multi_, nullptr);
        easy_ = std::exchange(other.easy_, nullptr);
        origin_ = std::move(other.origin_);
    }
    return *this;
}

curl_socket_t CurlConnection::Socket() const {
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (!easy_ || Curl().easy_getinfo(easy_, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
        return CURL_SOCKET_BAD;
    return socket;
}

// Done can cover fewer than `size` bytes: the caller goes on from the returned count. Again means
// the socket takes nothing now and the same bytes must be offered later.
CurlConnection::IoResult CurlConnection::Send(const char *bytes, size_t size) {
    if (!easy_)
        return {};
    size_t sent = 0;
    const CURLcode code = Curl().easy_send(easy_, bytes, size, &sent);
    if (code == CURLE_AGAIN)
        return {Io::Again, 0};
    if (code != CURLE_OK)
        return {};
    return {Io::Done, sent};
}

CurlConnection::IoResult CurlConnection::Receive(char *bytes, size_t size) {
    if (!easy_)
        return {};
    size_t received = 0;
    const CURLcode code = Curl().easy_recv(easy_, bytes, size, &received);
    if (code == CURLE_AGAIN)
        return {Io::Again, 0};
    if (code != CURLE_OK)
        return {};
    // Success with zero bytes is the peer's end of the stream, not a lack of data, which is Again.
    // `size` must therefore be above zero.
    return {received ? Io::Done : Io::Closed, received};
}

// An open connection on which nothing has arrived answers Again. Data, an end of stream or an
// error all give false, and a byte read here is lost to later reads.
bool CurlConnection::Unused() {
    char byte = 0;
    return Receive(&byte, 1).io == Io::Again;
}

// libcurl wants the easy handle detached first, then freed, and the multi handle freed last. Both
// members become null, so a second call does nothing.
void CurlConnection::Close() {
    if (multi_ && easy_)
        Curl().multi_remove_handle(multi_, easy_);
    if (easy_)
        Curl().easy_cleanup(std::exchange(easy_, nullptr));
    if (multi_)
        Curl().multi_cleanup(std::exchange(multi_, nullptr));
}

CurlConnector::CurlConnector(QObject *parent) : QObject(parent) {
    curlTimer_.setSingleShot(true);
    // Qt's default timer may be off by some percent; curl's short waits are kept to the
    // millisecond.
    curlTimer_.setTimerType(Qt::PreciseTimer);
    connect(&curlTimer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlConnector::~CurlConnector() {
    release();
}

// settled() can be emitted before this returns, so receivers must be connected first. It must not
// be called while an opening runs, because the handles would be overwritten.
void CurlConnector::Open(const QByteArray &origin, int connectMs) {
    origin_ = origin;
    opening_ = true;
    if (!Curl().loaded) {
        error_ = QStringLiteral("The HTTP library could not be loaded: ") + Curl().problem;
        opening_ = false;
        emit settled();
        return;
    }
    easy_ = Curl().easy_init();
    multi_ = Curl().multi_init();
    if (!easy_ || !multi_) {
        settle(CURLE_FAILED_INIT);
        return;
    }
    const QByteArray url = origin + '/';
    // curl keeps this pointer and writes to the buffer later, until quiet() takes it back. Strings
    // such as the URL are copied by curl, so the local `url` may go.
    Curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, curlError_);
    Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy_, CURLOPT_URL, url.constData());
    Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // The terminal talks to its services directly, whatever the environment says about proxies.
    Curl().easy_setopt(easy_, CURLOPT_PROXY, "");
    Curl().easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    // TCP and TLS only: the request on it is ours to write. curl never reuses such a connection
    // (forbidding reuse would close it as soon as it stands).
    Curl().easy_setopt(easy_, CURLOPT_CONNECT_ONLY, 1L);
    Curl().easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
    // The bytes written on it are HTTP/1.x, so TLS must not agree on HTTP/2.
    Curl().easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (HasExtraCertificates()) {
        // The extra CA joins the system store in each connection's own store, never a shared one.
        Curl().easy_setopt(easy_, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        // curl refuses this option when its TLS library has no support for it. A plain http origin
        // needs no certificates and goes on regardless.
        if (Curl().easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &CurlConnector::onTlsContext) != CURLE_OK &&
            origin.startsWith("https:")) {
            error_ = QStringLiteral("The extra CA file needs libcurl with OpenSSL.");
            opening_ = false;
            release();
            emit settled();
            return;
        }
    }
    // Zero would mean curl's own default of 300 seconds, so zero and negative limits become 1 ms.
    Curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, connectMs)));
    // The callbacks must stand before the handle is added, since adding it can already call
    // onTimer.
    Curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlConnector::onSocket);
    Curl().multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    Curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlConnector::onTimer);
    Curl().multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
    // curl asks for its first turn through the timer function.
    if (Curl().multi_add_handle(multi_, easy_) != CURLM_OK)
        settle(CURLE_FAILED_INIT);
}

std::optional<CurlConnection> CurlConnector::Take() {
    return std::exchange(connection_, std::nullopt);
}

int CurlConnector::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *) {
    static_cast<CurlConnector *>(self)->watch(socket, what);
    return 0;
}

// A negative timeout asks for the timer to be removed. Zero still goes through the event loop,
// because curl must not be re-entered from its own callback.
int CurlConnector::onTimer(CURLM *, long timeoutMs, void *self) {
    auto *connector = static_cast<CurlConnector *>(self);
    if (timeoutMs < 0 || !connector->opening_)
        connector->curlTimer_.stop();
    else
        connector->curlTimer_.start(ClampMs(timeoutMs));
    return 0;
}

CURLcode CurlConnector::onTlsContext(CURL *, void *sslContext, void *) {
    TrustExtraCertificates(sslContext);
    return CURLE_OK;
}

// Keeps at most one read and one write notifier per watched socket, switched by the bits in
// `what`. If curl asks for OUT and then for IN, the first call makes the write notifier; the
// second makes the read one and disables the write one.
void CurlConnector::watch(curl_socket_t socket, int what) {
    if (what == CURL_POLL_REMOVE) {
        const auto found = watches_.find(socket);
        if (found == watches_.end())
            return;
        if (found->second.read)
            found->second.read->setEnabled(false);
        if (found->second.write)
            found->second.write->setEnabled(false);
        // Only the entry goes; the notifiers stay in notifiers_, disabled. curl can call this from
        // within act(), during the signal of the very notifier concerned, which must not be
        // destroyed then.
        watches_.erase(found);
        return;
    }
    Watch &watched = watches_[socket];
    const auto notifier = [&](QSocketNotifier *&slot, QSocketNotifier::Type type, int events, bool wanted) {
        if (wanted && !slot) {
            notifiers_.push_back(std::make_unique<QSocketNotifier>(qintptr(socket), type));
            slot = notifiers_.back().get();
            connect(slot, &QSocketNotifier::activated, this, [this, socket, events] { act(socket, events); });
        }
        if (slot)
            slot->setEnabled(wanted);
    };
    notifier(watched.read, QSocketNotifier::Read, CURL_CSELECT_IN, what & CURL_POLL_IN);
    notifier(watched.write, QSocketNotifier::Write, CURL_CSELECT_OUT, what & CURL_POLL_OUT);
}

// A late signal after settling must stop here, as multi_ is null by then.
void CurlConnector::act(curl_socket_t socket, int events) {
    if (!opening_)
        return;
    int running = 0;
    Curl().multi_socket_action(multi_, socket, events, &running);
    int queued = 0;
    while (CURLMsg *message = Curl().multi_info_read(multi_, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            // The result is passed by value because settle() gives up the multi handle that owns
            // `message`; for the same reason the loop must not go on.
            settle(message->data.result);
            return;
        }
    }
}

void CurlConnector::settle(CURLcode code) {
    // Cleared first, so that a timer request from curl during the cleanup cannot start the timer
    // again.
    opening_ = false;
    if (code == CURLE_OK) {
        // Must come before the handles move out, since it works on multi_ and easy_.
        quiet();
        connection_.emplace(std::exchange(multi_, nullptr), std::exchange(easy_, nullptr), origin_);
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
        error_ = ConnectTimeoutText();
    } else {
        // curl's detailed text is preferred; when it wrote none, the general text for the code
        // serves.
        error_ = curlError_[0] ? QString::fromUtf8(curlError_) : QString::fromUtf8(Curl().easy_strerror(code));
    }
    release();
    // Comes last, so a receiver finds the connection or the error in place and may call Take() at
    // once.
    emit settled();
}

// curl calls back no more and writes no error text here: the connection may outlive this connector.
void CurlConnector::quiet() {
    if (easy_) Curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, static_cast<char *>(nullptr));
    if (!multi_)
        return;
    Curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, nullptr);
    Curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, nullptr);
}

// Serves success, failure and destruction alike. After a success both handles are already null, so
// only the timer and notifiers stop. Callbacks are removed first, so closing the handles does not
// call back into watch().
void CurlConnector::release() {
    quiet();
    curlTimer_.stop();
    for (const auto &notifier : notifiers_)
        notifier->setEnabled(false);
    watches_.clear();
    if (multi_ || easy_)
        CurlConnection(std::exchange(multi_, nullptr), std::exchange(easy_, nullptr), origin_).Close();
}

}  // namespace tovan
