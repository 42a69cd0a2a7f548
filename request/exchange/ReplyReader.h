#pragma once
// Reads one HTTP/1.x reply from the bytes of its connection as they arrive: Boost.Beast's
// response parser, fed from a buffer, behind a small face, so Beast's heavy headers stay in one
// unit. Framing by Content-Length, chunks or the close; interim 1xx replies are skipped.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace tovan {

class ReplyReader {
public:
    enum class Progress { More, Whole, Refused };

    // A body longer than maxBodyBytes (announced or arriving) is refused.
    explicit ReplyReader(qint64 maxBodyBytes);
    ~ReplyReader();
    ReplyReader(const ReplyReader &) = delete;
    ReplyReader &operator=(const ReplyReader &) = delete;

    // The next bytes from the connection.
    Progress Take(QByteArrayView bytes);
    // The connection has ended: the reply is whole only when it is framed by the close.
    Progress Closed();

    // The final reply's head has been read (interim replies don't count).
    bool HeadWhole() const;
    int Status() const;
    // "HTTP/1.1 503 Service Unavailable", as the reply wrote it.
    QByteArray StatusLine() const;
    // The announced length of the body, when the head announced one.
    std::optional<qint64> ContentLength() const;
    // The redirect target as the reply wrote it, empty when none.
    QByteArray Location() const;
    // The body bytes that arrived since the last call.
    QByteArray TakeBody();
    // Why the reply was refused (after Refused): a cut connection, framing that can't be trusted,
    // a body over the cap, or bytes that are no HTTP reply.
    QString Refusal() const;

private:
    struct Parser;
    void restart();
    Progress feed();
    Progress refuse(const QString &why);

    qint64 maxBodyBytes_;
    std::unique_ptr<Parser> parser_;
    QByteArray pending_;   // bytes the parser has not taken yet (an unfinished head)
    QByteArray body_;
    QString refusal_;
    bool refused_ = false;
};

}  // namespace tovan
