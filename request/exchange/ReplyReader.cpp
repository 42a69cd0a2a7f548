// The only unit that includes Boost.Beast: its parser headers are heavy, and nothing else of the
// program needs them.
#include "request/exchange/ReplyReader.h"

#include "request/exchange/HttpSettings.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/rfc7230.hpp>

#include <array>

namespace tovan {

namespace http = boost::beast::http;

namespace {

// As long a head as libcurl takes.
constexpr std::uint32_t kMaxHeadBytes = 100 * 1024;

QByteArray Bytes(boost::beast::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

bool Interim(int status) {
    return status >= 100 && status < 200;
}

}  // namespace

struct ReplyReader::Parser {
    http::response_parser<http::buffer_body> parser;
    bool headChecked = false;
};

ReplyReader::ReplyReader(qint64 maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {
    restart();
}

void ReplyReader::restart() {
    parser_ = std::make_unique<Parser>();
    // The head alone first: its checks come before any byte of the body is read.
    parser_->parser.eager(false);
    parser_->parser.header_limit(kMaxHeadBytes);
    parser_->parser.body_limit(std::uint64_t(std::max<qint64>(0, maxBodyBytes_)));
}

ReplyReader::~ReplyReader() = default;

ReplyReader::Progress ReplyReader::Take(QByteArrayView bytes) {
    if (refused_)
        return Progress::Refused;
    pending_.append(bytes);
    return feed();
}

ReplyReader::Progress ReplyReader::feed() {
    std::array<char, 16384> scratch;
    for (;;) {
        auto &parser = parser_->parser;
        if (parser.is_header_done() && !parser_->headChecked) {
            parser_->headChecked = true;
            // Beast reads any three digits as a status; those below 100 and from 600 on name none.
            if (const int status = parser.get().result_int(); status < 100 || status > 599)
                return refuse(QStringLiteral("The reply's status %1 is no HTTP status.").arg(status));
            // Beast reads an unknown coding as a body up to the close, and gzip before chunked as
            // chunks: either would hand over bytes that are not the reply's text.
            const auto fields = parser.get().equal_range(http::field::transfer_encoding);
            for (auto field = fields.first; field != fields.second; ++field)
                for (const auto coding : http::token_list(field->value()))
                    if (!boost::beast::iequals(coding, "chunked"))
                        return refuse(QStringLiteral("The reply's transfer coding \"%1\" is not supported.")
                                          .arg(QString::fromLatin1(Bytes(coding))));
            // Beast 1.74 lets an announced length past its body limit through.
            if (const auto length = parser.content_length(); length && *length > std::uint64_t(std::max<qint64>(0, maxBodyBytes_)))
                return refuse(BodyTooLargeText(maxBodyBytes_));
            parser.eager(true);
        }
        if (parser.is_done()) {
            if (!Interim(parser.get().result_int()))
                return Progress::Whole;
            // An interim reply; the real one follows on the same connection.
            restart();
            continue;
        }
        if (pending_.isEmpty())
            return Progress::More;
        auto &body = parser.get().body();
        body.data = scratch.data();
        body.size = scratch.size();
        boost::beast::error_code error;
        const std::size_t used = parser.put(boost::asio::buffer(pending_.constData(), std::size_t(pending_.size())), error);
        pending_.remove(0, qsizetype(used));
        body_.append(scratch.data(), qsizetype(scratch.size() - body.size));
        body.data = nullptr;
        if (error == http::error::need_buffer)
            continue;
        if (error == http::error::need_more) {
            if (used == 0)
                return Progress::More;
            continue;
        }
        if (error == http::error::body_limit)
            return refuse(BodyTooLargeText(maxBodyBytes_));
        if (error == http::error::header_limit)
            return refuse(QStringLiteral("The reply's head is longer than %1 bytes.").arg(kMaxHeadBytes));
        if (error == http::error::bad_content_length)
            return refuse(QStringLiteral("The reply's Content-Length is not one length."));
        if (error)
            return refuse(QStringLiteral("The reply is no HTTP reply (%1).").arg(QString::fromStdString(error.message())));
    }
}

ReplyReader::Progress ReplyReader::Closed() {
    if (refused_)
        return Progress::Refused;
    auto &parser = parser_->parser;
    if (parser.is_done() && !Interim(parser.get().result_int()))
        return Progress::Whole;
    if (HeadWhole()) {
        boost::beast::error_code error;
        parser.put_eof(error);
        if (!error && parser.is_done())
            return Progress::Whole;
    }
    return refuse(ConnectionClosedText());
}

bool ReplyReader::HeadWhole() const {
    return parser_->parser.is_header_done() && !Interim(parser_->parser.get().result_int());
}

int ReplyReader::Status() const {
    return HeadWhole() ? parser_->parser.get().result_int() : 0;
}

QByteArray ReplyReader::StatusLine() const {
    if (!HeadWhole())
        return {};
    const auto &head = parser_->parser.get();
    QByteArray line = "HTTP/" + QByteArray::number(head.version() / 10) + '.' + QByteArray::number(head.version() % 10) +
                      ' ' + QByteArray::number(head.result_int()).rightJustified(3, '0');
    if (!head.reason().empty())
        line += ' ' + Bytes(head.reason());
    return line;
}

std::optional<qint64> ReplyReader::ContentLength() const {
    if (!HeadWhole())
        return std::nullopt;
    const auto length = parser_->parser.content_length();
    if (!length)
        return std::nullopt;
    return qint64(*length);
}

QByteArray ReplyReader::Location() const {
    return HeadWhole() ? Bytes(parser_->parser.get()[http::field::location]) : QByteArray();
}

QByteArray ReplyReader::TakeBody() {
    return std::exchange(body_, {});
}

QString ReplyReader::Refusal() const {
    return refusal_;
}

ReplyReader::Progress ReplyReader::refuse(const QString &why) {
    refused_ = true;
    refusal_ = why;
    return Progress::Refused;
}

}  // namespace tovan
