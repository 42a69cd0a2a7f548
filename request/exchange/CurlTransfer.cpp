#include "request/exchange/CurlTransfer.h"

#include "request/exchange/AheadConnection.h"
#include "request/exchange/Exchange.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <climits>

namespace tovan {

namespace {

// QTimer takes its milliseconds as int: a negative value becomes 0 and one beyond INT_MAX is cut
// to it.
int ClampMs(qint64 milliseconds) {
    return int(std::clamp<qint64>(milliseconds, 0, INT_MAX));
}

QString WriteFailedText() {
    return QStringLiteral("The reply could not be written.");
}

// The request as the terminal has always written it: GET as HTTP/1.1, POST as HTTP/1.0 with its
// body as it is and no content type; the Indy user agent, no compression, no keeping alive.
QByteArray RequestBytes(const WireAddress &address, const CurlTransfer::Hop &hop) {
    QByteArray bytes = (hop.post ? "POST " : "GET ") + address.target + (hop.post ? " HTTP/1.0\r\n" : " HTTP/1.1\r\n");
    bytes += "Host: " + address.host + "\r\n";
    bytes += QByteArray("User-Agent: ") + kUserAgentHeader + "\r\n";
    bytes += QByteArray("Accept: ") + kAcceptHeader + "\r\n";
    bytes += QByteArray("Accept-Encoding: ") + kAcceptEncodingHeader + "\r\n";
    bytes += "Connection: close\r\n";
    if (hop.post)
        bytes += "Content-Length: " + QByteArray::number(hop.body.size()) + "\r\n";
    bytes += "\r\n";
    if (hop.post)
        bytes += hop.body;
    return bytes;
}

}  // namespace

CurlTransfer::CurlTransfer(QObject *parent) : QObject(parent) {
    connect_.setSingleShot(true);
    connect(&connect_, &QTimer::timeout, this, [this] { Abort(ConnectTimeoutText()); });
    silence_.setSingleShot(true);
    connect(&silence_, &QTimer::timeout, this, [this] { Abort(TimeoutErrorText()); });
    deadline_.setSingleShot(true);
    deadline_.setTimerType(Qt::PreciseTimer);
    connect(&deadline_, &QTimer::timeout, this, [this] { Abort(DeadlineErrorText(hop_.limits.deadlineMs)); });
}

CurlTransfer::~CurlTransfer() {
    running_ = false;
    if (waitingFor_)
        waitingFor_->deleteLater();
}

void CurlTransfer::Start(const Hop &hop) {
    hop_ = hop;
    running_ = true;
    reader_ = std::make_unique<ReplyReader>(hop.limits.maxBodyBytes);
    QString problem;
    const std::optional<WireAddress> address = ParseWireAddress(hop.url, &problem);
    if (!address) {
        finish(problem);
        return;
    }
    address_ = *address;
    request_ = RequestBytes(address_, hop_);
    silence_.setInterval(std::max(1, hop.limits.SilenceMs()));
    const qint64 remaining = hop.deadline.remainingTime();
    if (remaining >= 0)
        deadline_.start(ClampMs(remaining));
    connect_.start(std::max(1, hop.limits.connectMs));

    AheadClaim claim = ClaimAhead(address_.origin);
    if (claim.ready) {
        use(std::move(*claim.ready), true);
    } else if (claim.opening) {
        waitingFor_ = claim.opening;
        connect(waitingFor_, &AheadConnection::settled, this, &CurlTransfer::takeAhead);
    } else {
        connectOnTheSpot();
    }
}

void CurlTransfer::Abort(const QString &error) {
    if (running_)
        finish(error);
}

QByteArray CurlTransfer::RedirectUrl() const {
    if (!reader_)
        return {};
    return ResolveAddress(hop_.url, reader_->Location());
}

void CurlTransfer::connectOnTheSpot() {
    connector_ = std::make_unique<CurlConnector>();
    connect(connector_.get(), &CurlConnector::settled, this, [this] {
        if (!running_)
            return;
        std::optional<CurlConnection> connection = connector_->Take();
        if (connection)
            use(std::move(*connection), false);
        else
            finish(connector_->Error());
    });
    connector_->Open(address_.origin, hop_.limits.connectMs);
}

void CurlTransfer::takeAhead() {
    AheadConnection *ahead = waitingFor_.data();
    waitingFor_.clear();
    if (!ahead || !running_)
        return;
    std::optional<CurlConnection> connection = ahead->Take();
    ahead->deleteLater();
    if (connection)
        use(std::move(*connection), true);
    else
        connectOnTheSpot();   // the same attempt again, with this request's own limits and error
}

void CurlTransfer::use(CurlConnection connection, bool ahead) {
    // A connection opened ahead that the service has closed (or written on) since is replaced
    // before anything of the request goes out.
    if (ahead && !connection.Unused()) {
        connectOnTheSpot();
        return;
    }
    connect_.stop();
    silence_.start();
    ahead_ = ahead;
    connection_ = std::move(connection);
    const curl_socket_t socket = connection_.Socket();
    if (socket == CURL_SOCKET_BAD) {
        finish(ConnectionClosedText());
        return;
    }
    readable_ = std::make_unique<QSocketNotifier>(qintptr(socket), QSocketNotifier::Read);
    readable_->setEnabled(false);
    connect(readable_.get(), &QSocketNotifier::activated, this, &CurlTransfer::read);
    writable_ = std::make_unique<QSocketNotifier>(qintptr(socket), QSocketNotifier::Write);
    writable_->setEnabled(false);
    connect(writable_.get(), &QSocketNotifier::activated, this, &CurlTransfer::write);
    write();
}

void CurlTransfer::write() {
    if (!running_)
        return;
    while (written_ < request_.size()) {
        const CurlConnection::IoResult sent =
            connection_.Send(request_.constData() + written_, size_t(request_.size() - written_));
        if (sent.io == CurlConnection::Io::Again) {
            writable_->setEnabled(true);
            return;
        }
        if (sent.io != CurlConnection::Io::Done) {
            // Nothing of the request left: a connection opened ahead that died just now is replaced.
            if (written_ == 0 && ahead_) {
                readable_.reset();
                writable_.reset();
                connection_.Close();
                connectOnTheSpot();
                return;
            }
            finish(ConnectionClosedText());
            return;
        }
        written_ += qsizetype(sent.bytes);
        silence_.start();
    }
    writable_->setEnabled(false);
    readable_->setEnabled(true);
    read();
}

void CurlTransfer::read() {
    // What runs on begun() or in the sink may spin an event loop of its own (a notice): the
    // socket is read by the outer turn only, so no bytes overtake the ones in hand.
    if (reading_)
        return;
    reading_ = true;
    std::array<char, 65536> buffer;
    // TLS may hold decrypted bytes that the socket no longer shows: read until curl has none.
    while (running_) {
        const CurlConnection::IoResult received = connection_.Receive(buffer.data(), buffer.size());
        if (received.io == CurlConnection::Io::Again)
            break;
        if (received.io == CurlConnection::Io::Failed) {
            finish(ConnectionClosedText());
            break;
        }
        ReplyReader::Progress progress = ReplyReader::Progress::More;
        if (received.io == CurlConnection::Io::Closed) {
            progress = reader_->Closed();
        } else {
            silence_.start();
            progress = reader_->Take(QByteArrayView(buffer.data(), qsizetype(received.bytes)));
            if (!std::exchange(begunSignalled_, true)) {
                emit begun();
                if (!running_)
                    break;
            }
        }
        // A refused reply's bytes reach no one.
        if (progress == ReplyReader::Progress::Refused) {
            finish(reader_->Refusal());
            break;
        }
        if (!deliver(reader_->TakeBody()))
            break;
        if (progress == ReplyReader::Progress::Whole)
            finish({});
    }
    reading_ = false;
}

// Hands the body bytes on: to the sink once the final reply is a 2xx one, else to Body().
bool CurlTransfer::deliver(QByteArray bytes) {
    if (!headSeen_ && reader_->HeadWhole()) {
        headSeen_ = true;
        const int status = reader_->Status();
        if (hop_.sink && status >= 200 && status < 300) {
            streaming_ = true;
            if (hop_.sink->begin)
                hop_.sink->begin(reader_->ContentLength().value_or(-1));
            if (!running_)
                return false;
        }
    }
    if (bytes.isEmpty())
        return true;
    if (!streaming_) {
        body_ += bytes;
        return true;
    }
    if (!hop_.sink->write(bytes)) {
        finish(WriteFailedText());
        return false;
    }
    return running_;
}

void CurlTransfer::finish(const QString &error) {
    if (!running_)
        return;
    running_ = false;
    error_ = error;
    connect_.stop();
    silence_.stop();
    deadline_.stop();
    readable_.reset();
    writable_.reset();
    // One request per connection: it is closed as soon as its reply is in.
    connection_.Close();
    if (waitingFor_) {
        waitingFor_->deleteLater();
        waitingFor_.clear();
    }
    emit finished();
}

}  // namespace tovan
