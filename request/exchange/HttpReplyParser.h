#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace tovan {

// Reads one HTTP/1.x reply from the bytes of its connection as they arrive: the status line,
// the header fields and the body framed by Content-Length, by chunks, or by the end of the
// connection. Interim replies (1xx) are skipped.
class HttpReplyParser {
public:
    enum class State { Head, Body, Complete, Malformed };

    // Adds the next bytes of the connection; returns the state after them.
    State Feed(QByteArrayView bytes);
    // The connection has ended: a body read up to the end is complete now, anything else
    // still under way stays incomplete.
    State Close();

    State Current() const { return state_; }
    int Status() const { return status_; }
    QByteArray StatusLine() const { return statusLine_; }
    // The value of the first header field of that name (case-insensitive), empty when none.
    QByteArray Header(QByteArrayView name) const;
    const QByteArray &Body() const { return body_; }

private:
    enum class Framing { Length, Chunked, UntilClose };
    enum class ChunkPart { Size, Data, DataEnd, Trailer };

    State parseHead();
    State parseBody();
    State parseChunks();
    State fail();

    QByteArray pending_;   // bytes received but not yet taken
    State state_ = State::Head;
    int status_ = 0;
    QByteArray statusLine_;
    QList<QPair<QByteArray, QByteArray>> headers_;
    Framing framing_ = Framing::UntilClose;
    qint64 remaining_ = 0;   // body bytes (Length) or bytes of the current chunk (Chunked) still due
    ChunkPart chunkPart_ = ChunkPart::Size;
    QByteArray body_;
};

}  // namespace tovan
