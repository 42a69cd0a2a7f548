/*
 * Feeds literal HTTP replies to the incremental parser and checks the state it stops in, plus the
 * status and body of each reply that completes. The table suite takes its rows through a new
 * parser twice, once as one block and once byte by byte, so a result that depends on how the
 * network splits the bytes fails. Two separate tests cover what the table doesn't: header lookup
 * and the limit on the size of the head.
 */
#include "request/exchange/HttpReplyParser.h"

#include <gtest/gtest.h>

#include <string>

using tovan::HttpReplyParser;
using State = HttpReplyParser::State;

namespace {

struct ReplyCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold just
    // letters, digits or underscores.
    const char *name;
    std::string bytes;
    bool closed;          // the connection ends after the bytes
    State state;
    // Compared, like the body, only when the expected state is Complete; the other rows put 0 and
    // "" here as fillers.
    int status;
    std::string body;
};

class ParsedReply : public testing::TestWithParam<ReplyCase> {};

// Fed whole and fed one byte at a time, every reply parses the same.
TEST_P(ParsedReply, WholeOrByteByByte) {
    const ReplyCase &c = GetParam();
    for (const bool byteByByte : {false, true}) {
        HttpReplyParser parser;
        if (byteByByte)
            for (const char byte : c.bytes)
                parser.Feed(QByteArrayView(&byte, 1));
        else
            parser.Feed(QByteArrayView(c.bytes.data(), static_cast<qsizetype>(c.bytes.size())));
        // Close() can change the outcome: the bytes of untilClose and untilCloseStillOpen are
        // identical, but only the closed one goes from Body to Complete.
        const State state = c.closed ? parser.Close() : parser.Current();
        EXPECT_EQ(state, c.state) << (byteByByte ? "byte by byte" : "whole");
        if (c.state == State::Complete) {
            EXPECT_EQ(parser.Status(), c.status);
            EXPECT_EQ(parser.Body().toStdString(), c.body);
        }
    }
}

// In the chunked row, "4;x=y" takes four bytes and ignores the extension, "3" takes three more,
// and "0" ends the data; the trailer line T is read but stays out of the seven-byte body.
INSTANTIATE_TEST_SUITE_P(
    Replies, ParsedReply,
    testing::Values(
        ReplyCase{"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n{\"a\"}", false, State::Complete, 200,
                  "{\"a\"}"},
        ReplyCase{"lengthBytesBeyondAreDropped", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\n{}junk", false,
                  State::Complete, 200, "{}"},
        ReplyCase{"lengthCutShort", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n{\"a\"", true, State::Body, 0, ""},
        ReplyCase{"untilClose", "HTTP/1.0 200 OK\r\n\r\n[1,2]", true, State::Complete, 200, "[1,2]"},
        ReplyCase{"untilCloseStillOpen", "HTTP/1.0 200 OK\r\n\r\n[1,2]", false, State::Body, 0, ""},
        ReplyCase{"chunked",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=y\r\n{\"a\"\r\n3\r\n:1}\r\n0\r\nT: 1\r\n\r\n",
                  false, State::Complete, 200, "{\"a\":1}"},
        ReplyCase{"chunkedCutShort", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\n{\"a\"\r\n", true,
                  State::Body, 0, ""},
        ReplyCase{"interimReplySkipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n",
                  false, State::Complete, 201, ""},
        ReplyCase{"bareLineFeeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, State::Complete, 200, "ok"},
        ReplyCase{"noContent", "HTTP/1.1 204 No Content\r\n\r\n", false, State::Complete, 204, ""},
        ReplyCase{"notHttp", "<html>hello</html>\r\n\r\n", false, State::Malformed, 0, ""},
        ReplyCase{"badLength", "HTTP/1.1 200 OK\r\nContent-Length: -3\r\n\r\n", false, State::Malformed, 0, ""},
        ReplyCase{"badChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
                  State::Malformed, 0, ""},
        ReplyCase{"nothingBeforeTheClose", "", true, State::Head, 0, ""}),
    [](const testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST(HttpReplyParser, StatusLineAndHeadersAreKept) {
    HttpReplyParser parser;
    // The header is sent as LOCATION and asked for as Location, so the lookup must ignore case.
    parser.Feed("HTTP/1.1 302 Found\r\nLOCATION: /next.php?a=1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(parser.Current(), State::Complete);
    EXPECT_EQ(parser.StatusLine().toStdString(), "HTTP/1.1 302 Found");
    EXPECT_EQ(parser.Header("Location").toStdString(), "/next.php?a=1");
    EXPECT_TRUE(parser.Header("Set-Cookie").isEmpty());
}

TEST(HttpReplyParser, AnEndlessHeadIsRefused) {
    HttpReplyParser parser;
    parser.Feed("HTTP/1.1 200 OK\r\n");
    // Each line is 10 + 1000 + 2 = 1012 bytes, so a hundred of them offer about 101 KB of head
    // that never reaches its blank line.
    const std::string line = "X-Filler: " + std::string(1000, 'x') + "\r\n";
    State state = State::Head;
    // The bound of 100 makes a parser without a limit fail the check below instead of looping
    // forever.
    for (int i = 0; i < 100 && state == State::Head; ++i)
        state = parser.Feed(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
    EXPECT_EQ(state, State::Malformed);
}

}  // namespace
