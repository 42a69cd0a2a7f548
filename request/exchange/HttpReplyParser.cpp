/*
 * Cuts a byte stream into a status line, header fields and a body, however the bytes are split
 * between calls. Feed() appends to pending_, and the parse steps take from its front what is whole
 * and leave the rest for the next call. parseHead() chooses the framing that parseBody() then
 * follows. Close() matters only for a body that runs to the end of the connection. Complete and
 * Malformed are final: later bytes are ignored.
 */
#include "request/exchange/HttpReplyParser.h"

namespace tovan {

namespace {

// A head larger than this is not a reply of our services.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// Takes one line ending in LF (a CR before it dropped) off the front; false when none is whole.
bool takeLine(QByteArray &pending, QByteArray &line) {
    // From "OK\r\nrest" the line is "OK" and "rest" stays pending. Without an LF nothing is taken,
    // so the caller can try again when more has arrived.
    const qsizetype end = pending.indexOf('\n');
    if (end < 0)
        return false;
    line = pending.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    pending.remove(0, end + 1);
    return true;
}

}  // namespace

HttpReplyParser::State HttpReplyParser::Feed(QByteArrayView bytes) {
    if (state_ == State::Complete || state_ == State::Malformed)
        return state_;
    pending_.append(bytes);
    // Two separate tests, not an else: one block may hold the head and the start of the body, and
    // the body bytes would otherwise wait for the next call.
    if (state_ == State::Head)
        state_ = parseHead();
    if (state_ == State::Body)
        state_ = parseBody();
    return state_;
}

HttpReplyParser::State HttpReplyParser::Close() {
    if (state_ == State::Body && framing_ == Framing::UntilClose)
        state_ = State::Complete;
    return state_;
}

QByteArray HttpReplyParser::Header(QByteArrayView name) const {
    for (const auto &[field, value] : headers_)
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

HttpReplyParser::State HttpReplyParser::fail() {
    // Partial body bytes are dropped, so they can't be taken for a reply. The new state is only
    // returned here; Feed() stores it.
    pending_.clear();
    body_.clear();
    return State::Malformed;
}

HttpReplyParser::State HttpReplyParser::parseHead() {
    for (;;) {
        // The head is parsed only once its blank line is in, with CRLF or bare LF endings, so the
        // steps below never meet half a head.
        const qsizetype crlf = pending_.indexOf("\n\r\n"), lf = pending_.indexOf("\n\n");
        if (crlf < 0 && lf < 0)
            return pending_.size() > kMaxHeadBytes ? fail() : State::Head;
        QByteArray line;
        takeLine(pending_, line);
        const QList<QByteArray> parts = line.split(' ');
        bool number = false;
        // "HTTP/1.1 200 OK" gives "200" as the second part. The code must be a number of exactly
        // three characters; the words after it are not needed.
        status_ = parts.size() >= 2 ? parts[1].toInt(&number) : 0;
        if (!line.startsWith("HTTP/1.") || !number || parts[1].size() != 3)
            return fail();
        statusLine_ = line;
        headers_.clear();
        // Stops after taking the blank line, so pending_ then begins with the first body byte.
        // Lines without a name before a colon are skipped.
        while (takeLine(pending_, line) && !line.isEmpty()) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                headers_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        // An interim reply ("100 Continue") is followed by the real one.
        if (status_ >= 100 && status_ < 200)
            continue;
        break;
    }
    // These replies have no body by definition; without this, one lacking a length would be waited
    // on until the connection closed.
    if (status_ == 204 || status_ == 304)
        return State::Complete;
    // Tested before Content-Length, which is ignored when both are present.
    if (Header("Transfer-Encoding").toLower().contains("chunked")) {
        framing_ = Framing::Chunked;
        return State::Body;
    }
    const QByteArray length = Header("Content-Length");
    if (length.isEmpty()) {
        framing_ = Framing::UntilClose;
        return State::Body;
    }
    bool number = false;
    // A length of 0 is valid: parseBody() then completes in the same Feed() call, without further
    // bytes.
    remaining_ = length.toLongLong(&number);
    if (!number || remaining_ < 0)
        return fail();
    framing_ = Framing::Length;
    return State::Body;
}

HttpReplyParser::State HttpReplyParser::parseBody() {
    switch (framing_) {
    case Framing::UntilClose:
        body_.append(pending_);
        pending_.clear();
        return State::Body;
    case Framing::Length: {
        const qsizetype taken = static_cast<qsizetype>(qMin<qint64>(remaining_, pending_.size()));
        body_.append(pending_.left(taken));
        pending_.clear();   // bytes past the announced length belong to no reply
        remaining_ -= taken;
        return remaining_ == 0 ? State::Complete : State::Body;
    }
    case Framing::Chunked:
        return parseChunks();
    }
    return fail();
}

// For "5\r\nhello\r\n0\r\n\r\n" the parts run Size (5), Data ("hello"), DataEnd, Size (0),
// Trailer, and the empty line completes the reply. chunkPart_ and remaining_ are kept between
// calls, so a block may end in the middle of any part.
HttpReplyParser::State HttpReplyParser::parseChunks() {
    for (;;) {
        QByteArray line;
        switch (chunkPart_) {
        case ChunkPart::Size: {
            if (!takeLine(pending_, line))
                return pending_.size() > kMaxHeadBytes ? fail() : State::Body;
            bool number = false;
            // The size is hexadecimal and anything from ";" on is dropped: "1a;x=y" means 26
            // bytes.
            remaining_ = line.left(line.indexOf(';') >= 0 ? line.indexOf(';') : line.size()).trimmed().toLongLong(&number, 16);
            if (!number || remaining_ < 0)
                return fail();
            chunkPart_ = remaining_ == 0 ? ChunkPart::Trailer : ChunkPart::Data;
            break;
        }
        case ChunkPart::Data: {
            const qsizetype taken = static_cast<qsizetype>(qMin<qint64>(remaining_, pending_.size()));
            body_.append(pending_.left(taken));
            pending_.remove(0, taken);
            remaining_ -= taken;
            if (remaining_ > 0)
                return State::Body;
            chunkPart_ = ChunkPart::DataEnd;
            break;
        }
        case ChunkPart::DataEnd:
            if (!takeLine(pending_, line))
                return State::Body;
            // Data must be followed directly by a line end; other bytes mean the announced size
            // was wrong.
            if (!line.isEmpty())
                return fail();
            chunkPart_ = ChunkPart::Size;
            break;
        // Trailer fields are read and dropped up to the empty line.
        case ChunkPart::Trailer:
            if (!takeLine(pending_, line))
                return pending_.size() > kMaxHeadBytes ? fail() : State::Body;
            if (line.isEmpty())
                return State::Complete;
            break;
        }
    }
}

}  // namespace tovan
