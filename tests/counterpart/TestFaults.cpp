// Every fault kind as a client sees it on a real socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/counterpart/CounterpartFixture.h"

namespace tovan::counterpart::testing {
namespace {

// Puts faults into the service and checks what a client then receives, byte for byte. RawGet sends
// one request over a plain loopback socket and keeps the raw reply and the way the connection
// ended; BodyOf cuts the body out of those bytes. FaultTest registers a fault for one path and
// then sends to that path, so the fault has to be added before the request it should hit.
// DamagedReplies runs the same steps over a table of fault kinds, and the last two tests inject
// over the admin endpoints instead of calling the service object.
struct RawReply {
    std::string bytes;   // everything received, headers included
    bool reset = false;  // the connection ended with a reset
};

// One HTTP/1.0 GET on a plain socket, so resets and partial bodies show as they happen.
RawReply RawGet(int port, const std::string &target) {
    RawReply reply;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connect gives empty bytes with reset still false, so a test that expects a reset
    // fails here and does not mistake an unreachable service for one.
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return reply;
    }
    const std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    // Without MSG_NOSIGNAL, writing to a connection the peer has already dropped would raise
    // SIGPIPE and end the whole test process.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[4096];
    // Reads until the peer closes or recv fails, so the request relies on HTTP/1.0, where the
    // connection closes after one reply.
    for (;;) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reply.bytes.append(buffer, static_cast<size_t>(n));
            continue;
        }
        // A return of 0 is an orderly close and leaves reset false. errno means something only
        // after a negative return, and it has to be read before close(fd), which may overwrite it.
        reply.reset = n < 0 && errno == ECONNRESET;
        break;
    }
    close(fd);
    return reply;
}

std::string BodyOf(const std::string &bytes) {
    // The blank line ends the headers, and 4 is its length. Bytes without one give an empty body,
    // the same result as a real empty body, so a check for emptiness needs the status line as
    // well.
    const auto end = bytes.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : bytes.substr(end + 4);
}

// Faults are registered for the path without its query, while requests carry the query. The answer
// is 19 bytes long, which is the Content-Length the cut-off test looks for.
constexpr const char *kPath = "/time.php";
constexpr const char *kTarget = "/time.php?H=1";
constexpr const char *kAnswer = "2026-12-18 11:00:00";

class FaultTest : public CounterpartTest {
protected:
    // Status and delay are filled in for every kind, though a kind need not use them: the redirect
    // loop still answers 302 with 503 set here.
    void Inject(Fault::Kind kind, int count = 1) {
        Fault fault{kPath, kind};
        fault.count = count;
        fault.status = 503;
        fault.delayMs = 300;
        service->AddFault(fault);
    }
    RawReply Send() { return RawGet(service->Port(), kTarget); }
};

TEST_F(FaultTest, ResetBeforeTheReplySendsNothing) {
    Inject(Fault::Kind::ResetBeforeBody);
    const RawReply reply = Send();
    EXPECT_TRUE(reply.bytes.empty()) << reply.bytes;
    EXPECT_TRUE(reply.reset);
    EXPECT_EQ(BodyOf(Send().bytes), kAnswer) << "the fault hit one request only";
}

TEST_F(FaultTest, ResetDuringTheBodyCutsItShort) {
    Inject(Fault::Kind::ResetDuringBody);
    const RawReply reply = Send();
    // The headers announce the full 19 bytes, but only the first 9, "2026-12-1", arrive before the
    // reset.
    EXPECT_NE(reply.bytes.find("Content-Length: 19"), std::string::npos) << reply.bytes;
    EXPECT_EQ(BodyOf(reply.bytes), std::string(kAnswer).substr(0, 9));
    EXPECT_TRUE(reply.reset);
}

TEST_F(FaultTest, DelayHoldsTheReplyBack) {
    Inject(Fault::Kind::Delay);
    const auto start = std::chrono::steady_clock::now();
    const RawReply reply = Send();
    // Only a lower bound is checked, on a clock that cannot jump back, so a slow machine does not
    // fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(BodyOf(reply.bytes), kAnswer);
}

struct Damage {
    const char *name;
    Fault::Kind kind;
    // Runs on two replies in a row, so it must hold for a repeated hit as well as for the first.
    std::function<void(const RawReply &)> check;
};

class DamagedReplies : public FaultTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedReplies, ShowOnTheWire) {
    Inject(GetParam().kind, 0);
    GetParam().check(Send());
    GetParam().check(Send());   // count 0 keeps hitting until cleared
    service->ClearFaults();
    EXPECT_EQ(BodyOf(Send().bytes), kAnswer);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DamagedReplies,
    ::testing::Values(
        Damage{"status", Fault::Kind::HttpStatus,
               [](const RawReply &r) { EXPECT_EQ(r.bytes.rfind("HTTP/1.1 503", 0), 0u) << r.bytes; }},
        Damage{"empty", Fault::Kind::EmptyBody,
               [](const RawReply &r) {
                   EXPECT_EQ(r.bytes.rfind("HTTP/1.1 200", 0), 0u);
                   EXPECT_EQ(BodyOf(r.bytes), "");
               }},
        Damage{"garbage", Fault::Kind::Garbage,
               [](const RawReply &r) {
                   const std::string body = BodyOf(r.bytes);
                   EXPECT_FALSE(body.empty());
                   // Without a brace or bracket the body cannot hold a JSON object or array.
                   EXPECT_EQ(body.find_first_of("{["), std::string::npos);
               }},
        Damage{"bom", Fault::Kind::Bom,
               [](const RawReply &r) { EXPECT_EQ(BodyOf(r.bytes), "\xEF\xBB\xBF" + std::string(kAnswer)); }},
        Damage{"redirect_loop", Fault::Kind::RedirectLoop,
               [](const RawReply &r) {
                   EXPECT_EQ(r.bytes.rfind("HTTP/1.1 302", 0), 0u);
                   // Location names the very target that was requested, so a client that follows
                   // it meets the same fault again.
                   EXPECT_NE(r.bytes.find(std::string("Location: ") + kTarget + "\r\n"), std::string::npos) << r.bytes;
               }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FaultTest, TheAdminEndpointInjectsAndClears) {
    HttpClient admin(service->BaseUrl());
    const auto bad = admin.Post("/admin/fault", R"({"path":"/time.php","kind":"explode"})", "application/json");
    // This tests that a reply arrived, not that it was a success: the unknown kind still comes
    // back as a reply with status 400.
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);
    // The trailing star matches by prefix, so "/time*" covers /time.php. With count 0 the fault
    // stays until the clear below, which the last check depends on.
    ASSERT_TRUE(admin.Post("/admin/fault", R"({"path":"/time*","kind":"status","status":502,"count":0})", "application/json"));
    EXPECT_EQ(Send().bytes.rfind("HTTP/1.1 502", 0), 0u);
    ASSERT_TRUE(admin.Post("/__admin/faults", R"({"path":"/Zfmod/zfmod/wxfkpay.php","mode":"empty"})", "application/json"));
    ASSERT_TRUE(admin.Post("/admin/clear-faults", "", "application/json"));
    EXPECT_EQ(BodyOf(Send().bytes), kAnswer);
}

TEST_F(FaultTest, ARedirectPointsWhereItIsTold) {
    HttpClient admin(service->BaseUrl());
    ASSERT_TRUE(admin.Post("/admin/fault",
                           R"({"path":"/time.php","kind":"redirect","status":307,"location":"http://elsewhere.example/a.php"})",
                           "application/json"));
    const RawReply moved = Send();
    // The given status and location replace the 302 and the own target that the redirect loop
    // answers with.
    EXPECT_EQ(moved.bytes.rfind("HTTP/1.1 307", 0), 0u) << moved.bytes;
    EXPECT_NE(moved.bytes.find("Location: http://elsewhere.example/a.php\r\n"), std::string::npos) << moved.bytes;
    EXPECT_EQ(BodyOf(Send().bytes), kAnswer);   // count 1
}

}  // namespace
}  // namespace tovan::counterpart::testing
