/*
 * Carries one request from Start to finished(). Start sets up the curl handles and timers; after
 * that each socket or timer event enters act, which gives curl a turn, and deliver then works off
 * what the static callbacks stored in the members during it. The end of the transfer, a refused
 * reply, a failed write, a time-out and Abort all lead to finish, which running_ lets through
 * once. Nothing resets the stored state, so an object serves a single Start.
 */
#include "request/exchange/CurlTransfer.h"

#include "request/exchange/CurlLibrary.h"

#include "request/exchange/Exchange.h"
#include "request/exchange/TlsTrust.h"

#include <QSocketNotifier>

#include <algorithm>
#include <climits>
#include <utility>

namespace tovan {

namespace {

bool StartsWithNoCase(const QByteArray &text, const char *prefix) {
    return text.left(qsizetype(qstrlen(prefix))).compare(prefix, Qt::CaseInsensitive) == 0;
}

// QTimer takes its milliseconds as int: a negative value becomes 0 and one beyond INT_MAX is cut
// to it.
int ClampMs(qint64 milliseconds) {
    return int(std::clamp<qint64>(milliseconds, 0, INT_MAX));
}

// "HTTP/1.1 503 Service Unavailable" -> 503; 0 when the line is no status line.
int StatusOf(const QByteArray &line) {
    const qsizetype space = line.indexOf(' ');
    if (space < 0)
        return 0;
    bool ok = false;
    const int status = line.mid(space + 1, 3).toInt(&ok);
    return ok ? status : 0;
}

QString WriteFailedText() {
    return QStringLiteral("The reply could not be written.");
}

}  // namespace

// Only the handlers are wired here; the intervals come with the hop. silence_ and deadline_ go
// through Abort, while curlTimer_ merely gives curl its next turn.
CurlTransfer::CurlTransfer(QObject *parent) : QObject(parent) {
    curlTimer_.setSingleShot(true);
    curlTimer_.setTimerType(Qt::PreciseTimer);
    connect(&curlTimer_, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    silence_.setSingleShot(true);
    connect(&silence_, &QTimer::timeout, this, [this] { Abort(TimeoutErrorText()); });
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, [this] { Abort(DeadlineErrorText(hop_.limits.deadlineMs)); });
}

CurlTransfer::~CurlTransfer() {
    // Cleared first, because removing the handle can call onTimer, which then stops the timer
    // instead of starting it. No finished() is emitted from here.
    running_ = false;
    if (multi_ && easy_)
        Curl().multi_remove_handle(multi_, easy_);
    for (const auto &notifier : notifiers_)
        notifier->setEnabled(false);
    if (easy_)
        Curl().easy_cleanup(easy_);
    if (multi_)
        Curl().multi_cleanup(multi_);
    Curl().slist_free_all(headers_);
}

void CurlTransfer::Start(const Hop &hop) {
    hop_ = hop;
    // Set before the checks below, since finish does nothing unless running_ is true; this way a
    // refused address still ends with finished().
    running_ = true;
    if (!StartsWithNoCase(hop.url, "http://") && !StartsWithNoCase(hop.url, "https://")) {
        finish(QStringLiteral("Invalid address: ") + QString::fromUtf8(hop.url));
        return;
    }
    if (!Curl().loaded) {
        finish(QStringLiteral("The HTTP library could not be loaded: ") + Curl().problem);
        return;
    }
    url_ = hop.url;
    // curl does not copy what CURLOPT_POSTFIELDS points to, so the body is held in a member for as
    // long as the handle may read it.
    requestBody_ = hop.body;
    easy_ = Curl().easy_init();
    multi_ = Curl().multi_init();
    if (!easy_ || !multi_) {
        finish(QStringLiteral("The HTTP client could not be set up."));
        return;
    }

    Curl().easy_setopt(easy_, CURLOPT_ERRORBUFFER, curlError_);
    // Keeps curl from using signals for its time-outs, which would be unsound in a program with
    // several threads.
    Curl().easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // The signed address goes out byte for byte: no dot segments removed, nothing re-encoded.
    Curl().easy_setopt(easy_, CURLOPT_URL, url_.constData());
    Curl().easy_setopt(easy_, CURLOPT_PATH_AS_IS, 1L);
    Curl().easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    // The terminal talks to its services directly, whatever the environment says about proxies.
    Curl().easy_setopt(easy_, CURLOPT_PROXY, "");
    Curl().easy_setopt(easy_, CURLOPT_NOPROXY, "*");
    // One connection per request, closed once its reply is in.
    Curl().easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    Curl().easy_setopt(easy_, CURLOPT_FRESH_CONNECT, 1L);
    Curl().easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(easy_, CURLOPT_USERAGENT, kUserAgentHeader);
    headers_ = Curl().slist_append(headers_, (QByteArray("Accept: ") + kAcceptHeader).constData());
    headers_ = Curl().slist_append(headers_, (QByteArray("Accept-Encoding: ") + kAcceptEncodingHeader).constData());
    headers_ = Curl().slist_append(headers_, "Connection: close");
    // A header name with nothing after the colon tells curl to leave out the header it might add
    // itself, so no body waits for a "100 Continue".
    headers_ = Curl().slist_append(headers_, "Expect:");
    if (hop.post) {
        // GET speaks HTTP/1.1; a POST goes as HTTP/1.0, its body as it is and without a content type.
        headers_ = Curl().slist_append(headers_, "Content-Type:");
        Curl().easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
        Curl().easy_setopt(easy_, CURLOPT_POST, 1L);
        Curl().easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(requestBody_.size()));
        Curl().easy_setopt(easy_, CURLOPT_POSTFIELDS, requestBody_.constData());
    } else {
        Curl().easy_setopt(easy_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        Curl().easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    }
    Curl().easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);

    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    if (HasExtraCertificates()) {
        // The extra CA joins the system store in each connection's own store, never a shared one.
        Curl().easy_setopt(easy_, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        Curl().easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
        // A curl built without this hook refuses the option. That ends an https request, while a
        // plain http one needs no certificates and goes on.
        if (Curl().easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &CurlTransfer::onTlsContext) != CURLE_OK &&
            StartsWithNoCase(url_, "https://")) {
            finish(QStringLiteral("The extra CA file needs libcurl with OpenSSL."));
            return;
        }
    }

    // At least 1, because curl reads 0 as its own default of 300 seconds rather than as no time at
    // all.
    Curl().easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(1, hop.limits.connectMs)));
    Curl().easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    Curl().easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    Curl().easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    Curl().easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    // curl calls the progress function only when this is switched off; without it a long upload
    // would not restart the silence timer.
    Curl().easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::onProgress);
    Curl().easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    Curl().easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CurlTransfer::onConnected);
    Curl().easy_setopt(easy_, CURLOPT_PREREQDATA, this);

    Curl().multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlTransfer::onSocket);
    Curl().multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    Curl().multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlTransfer::onTimer);
    Curl().multi_setopt(multi_, CURLMOPT_TIMERDATA, this);

    // Sets the length without starting the timer; onConnected starts it.
    silence_.setInterval(std::max(1, hop.limits.SilenceMs()));
    // A deadline set to never reports -1 and starts no timer. One already past reports 0, so the
    // timer fires as soon as the event loop runs.
    const qint64 remaining = hop.deadline.remainingTime();
    if (remaining >= 0)
        deadline_.start(ClampMs(remaining));
    // curl asks for its first turn through the timer function.
    if (Curl().multi_add_handle(multi_, easy_) != CURLM_OK)
        finish(QStringLiteral("The HTTP client could not start the request."));
}

void CurlTransfer::Abort(const QString &error) {
    if (running_)
        finish(error);
}

// Returning fewer bytes than curl handed over makes it fail the transfer; takeHeader and takeBody
// return 0 for that after setting refusal_.
size_t CurlTransfer::onHeader(char *data, size_t size, size_t count, void *self) {
    return static_cast<CurlTransfer *>(self)->takeHeader(QByteArrayView(data, qsizetype(size * count)));
}

size_t CurlTransfer::onBody(char *data, size_t size, size_t count, void *self) {
    return static_cast<CurlTransfer *>(self)->takeBody(QByteArrayView(data, qsizetype(size * count)));
}

int CurlTransfer::onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto *transfer = static_cast<CurlTransfer *>(self);
    // curl also calls this when nothing has moved, so only a grown upload count restarts the
    // silence timer. Received bytes restart it in takeHeader and takeBody.
    if (uploaded > transfer->uploaded_) {
        transfer->uploaded_ = uploaded;
        transfer->silence_.start();
    }
    return 0;
}

int CurlTransfer::onConnected(void *self, char *, char *, int, int) {
    // Silence counts from here on; until now the connect limit was the one that applied.
    static_cast<CurlTransfer *>(self)->silence_.start();
    return CURL_PREREQFUNC_OK;
}

int CurlTransfer::onSocket(CURL *, curl_socket_t socket, int what, void *self, void *) {
    static_cast<CurlTransfer *>(self)->watch(socket, what);
    return 0;
}

int CurlTransfer::onTimer(CURLM *, long timeoutMs, void *self) {
    auto *transfer = static_cast<CurlTransfer *>(self);
    // curl passes -1 to drop its time-out. A value of 0 asks for a turn at once, which still goes
    // through the event loop, as curl must not be called from inside this callback.
    if (timeoutMs < 0 || !transfer->running_)
        transfer->curlTimer_.stop();
    else
        transfer->curlTimer_.start(ClampMs(timeoutMs));
    return 0;
}

CURLcode CurlTransfer::onTlsContext(CURL *, void *sslContext, void *) {
    TrustExtraCertificates(sslContext);
    return CURLE_OK;
}

// Every header line of every reply on the connection (interim 1xx ones too), each with its line end.
size_t CurlTransfer::takeHeader(QByteArrayView bytes) {
    const size_t taken = size_t(bytes.size());
    silence_.start();
    const QByteArray line = bytes.trimmed().toByteArray();
    if (line.startsWith("HTTP/")) {
        begunNoted_ = true;
        status_ = StatusOf(line);
        statusLine_ = line;
        // Each status line opens a new head, so a length from an interim reply does not count
        // against the real one.
        contentLength_.reset();
        return taken;
    }
    // Trimming took the line end away, so the blank line that closes a head arrives here as empty.
    if (line.isEmpty()) {
        if (status_ >= 100 && status_ < 200)
            return taken;   // an interim reply; the real one follows
        headEnded_ = true;
        // Refuses by the announced length before any of the body is taken; takeBody catches a
        // reply that announced none.
        if (contentLength_ && *contentLength_ > hop_.limits.maxBodyBytes) {
            refusal_ = BodyTooLargeText(hop_.limits.maxBodyBytes);
            return 0;
        }
        // A redirect or error reply does not go to the sink: its body is collected in body_ even
        // when a sink is given.
        if (hop_.sink && status_ >= 200 && status_ < 300) {
            streaming_ = true;
            sinkBegins_ = true;
        }
        return taken;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return taken;
    const QByteArray name = line.left(colon).trimmed().toLower();
    const QByteArray value = line.mid(colon + 1).trimmed();
    if (name == "content-length") {
        // A length told twice must be the same length, or the body's end is anyone's guess.
        for (const QByteArray &part : value.split(',')) {
            bool ok = false;
            const qint64 length = part.trimmed().toLongLong(&ok);
            if (!ok || length < 0) {
                refusal_ = QStringLiteral("The reply's Content-Length \"%1\" is not a length.").arg(QString::fromLatin1(value));
                return 0;
            }
            // "5, 5" passes and leaves 5, as do two headers of 5; "5, 6" is refused at the second
            // part. An empty part, as in "5,", already failed as no number.
            if (contentLength_ && *contentLength_ != length) {
                refusal_ = QStringLiteral("The reply has conflicting Content-Length headers.");
                return 0;
            }
            contentLength_ = length;
        }
    } else if (name == "transfer-encoding") {
        for (const QByteArray &part : value.split(',')) {
            // Parameters after ";" are ignored, so "chunked;x=1" passes, while "gzip, chunked" is
            // refused at its first part.
            const QByteArray coding = part.split(';').first().trimmed().toLower();
            if (coding != "chunked") {
                refusal_ = QStringLiteral("The reply's transfer coding \"%1\" is not supported.").arg(QString::fromLatin1(coding));
                return 0;
            }
        }
    }
    return taken;
}

size_t CurlTransfer::takeBody(QByteArrayView bytes) {
    silence_.start();
    received_ += bytes.size();
    // The count runs over all pieces of the body, and a body of exactly maxBodyBytes still passes.
    if (received_ > hop_.limits.maxBodyBytes) {
        refusal_ = BodyTooLargeText(hop_.limits.maxBodyBytes);
        return 0;
    }
    // Both branches copy, since curl's buffer is valid only during the callback.
    if (streaming_)
        forSink_.append(bytes.toByteArray());
    else
        body_.append(bytes);
    return size_t(bytes.size());
}

void CurlTransfer::watch(curl_socket_t socket, int what) {
    if (what == CURL_POLL_REMOVE) {
        const auto found = watches_.find(socket);
        if (found == watches_.end())
            return;
        // Disabled but not deleted: this call may come from that notifier's own activated signal,
        // by way of act and curl. notifiers_ owns it until the transfer is destroyed.
        if (found->second.read)
            found->second.read->setEnabled(false);
        if (found->second.write)
            found->second.write->setEnabled(false);
        watches_.erase(found);
        return;
    }
    Watch &watched = watches_[socket];
    // Makes a notifier the first time its direction is wanted and from then on only switches it.
    // After a removal the same socket number starts with an empty Watch and gets new ones.
    const auto notifier = [&](QSocketNotifier *&slot, QSocketNotifier::Type type, int events, bool wanted) {
        if (wanted && !slot) {
            notifiers_.push_back(std::make_unique<QSocketNotifier>(qintptr(socket), type));
            slot = notifiers_.back().get();
            connect(slot, &QSocketNotifier::activated, this, [this, socket, events] { act(socket, events); });
        }
        if (slot)
            slot->setEnabled(wanted);
    };
    // CURL_POLL_INOUT is 3, the bits of IN (1) and OUT (2) together, so it enables both notifiers.
    notifier(watched.read, QSocketNotifier::Read, CURL_CSELECT_IN, what & CURL_POLL_IN);
    notifier(watched.write, QSocketNotifier::Write, CURL_CSELECT_OUT, what & CURL_POLL_OUT);
}

void CurlTransfer::act(curl_socket_t socket, int events) {
    // An event that still comes in after finish must not reach curl.
    if (!running_)
        return;
    // The count goes unused; deliver learns of the end from curl's message queue.
    int stillRunning = 0;
    Curl().multi_socket_action(multi_, socket, events, &stillRunning);
    deliver();
}

// Takes up what curl's callbacks noted during the last turn, then looks whether the transfer ended.
void CurlTransfer::deliver() {
    if (!running_)
        return;
    if (begunNoted_ && !begunSignalled_) {
        // Marked before the signal goes out, so a further turn begun from within a slot does not
        // signal again. A slot may also call Abort, hence the check after it.
        begunSignalled_ = true;
        emit begun();
        if (!running_)
            return;
    }
    // begin comes before the first write, even when head and body arrived in the same turn; it
    // gets -1 when the reply gave no length.
    if (sinkBegins_) {
        sinkBegins_ = false;
        if (hop_.sink->begin)
            hop_.sink->begin(contentLength_.value_or(-1));
    }
    // The list is moved out first, because finish clears forSink_ and a nested turn could append
    // to it while the loop runs.
    for (const QByteArray &bytes : std::exchange(forSink_, {})) {
        if (!hop_.sink->write(bytes)) {
            finish(WriteFailedText());
            return;
        }
    }
    // Looked at only after the pieces are written, so on success the sink has the whole body
    // before finished() is emitted.
    int queued = 0;
    while (CURLMsg *message = Curl().multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // Copied out now, since the message is no longer valid once finish removes the handle.
        const CURLcode code = message->data.result;
        if (code != CURLE_OK || !refusal_.isEmpty())
            finish(failureText(code));
        else if (!headEnded_)
            finish(ConnectionClosedText());   // curl takes a head cut inside a line for a reply without a body
        else
            finish({});
        return;
    }
}

QString CurlTransfer::failureText(CURLcode code) const {
    // Comes first because curl itself knows only that a callback stopped the transfer, not why.
    if (!refusal_.isEmpty())
        return refusal_;
    switch (code) {
    // The service closed or cut the connection before its reply was whole.
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return ConnectionClosedText();
    // No time-out but the connect limit is curl's own.
    case CURLE_OPERATION_TIMEDOUT:
        return ConnectTimeoutText();
    default:
        // The buffer holds curl's detailed text; when it is empty, the general text for the code
        // is used.
        return curlError_[0] ? QString::fromUtf8(curlError_) : QString::fromUtf8(Curl().easy_strerror(code));
    }
}

void CurlTransfer::finish(const QString &error) {
    if (!running_)
        return;
    // Cleared before the handle is removed: a second call returns at once, and onTimer, if curl
    // calls it during the removal, leaves the timer stopped.
    running_ = false;
    error_ = error;
    silence_.stop();
    deadline_.stop();
    if (easy_) {
        // The string belongs to the easy handle, so it is copied. curl fills it in because
        // following redirects is switched off.
        char *location = nullptr;
        if (Curl().easy_getinfo(easy_, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location)
            redirectUrl_ = location;
    }
    // The connection is never reused: taking the handle away closes it.
    if (multi_ && easy_)
        Curl().multi_remove_handle(multi_, easy_);
    curlTimer_.stop();
    for (const auto &notifier : notifiers_)
        notifier->setEnabled(false);
    watches_.clear();
    forSink_.clear();
    // Comes last, so that a slot finds the error, the redirect address and the stopped timers
    // already in place.
    emit finished();
}

}  // namespace tovan
