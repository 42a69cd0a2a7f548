// The time service, the update host, the request log and the tovan-counterpart binary.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/counterpart/CounterpartFixture.h"
#include "tests/support/TestCertificates.h"

namespace tovan::counterpart::testing {
namespace {

class HostsTest : public CounterpartTest {};

TEST_F(HostsTest, TheTimeServiceAnswersTheCutOff) {
    // The fixture's clock stands at 12:00:00, and H=3 takes three hours off it.
    EXPECT_EQ(Get("/time.php?H=3").body, "2026-12-18 09:00:00");
    EXPECT_EQ(Get("/time.php?H=abc").status, 400);
}

TEST_F(HostsTest, TheUpdateHostServesVersionHashAndPackage) {
    // Before any update is set, the version reads "0" and there is no package to fetch.
    EXPECT_EQ(Get("/update/version.php").json["version"], "0");
    EXPECT_EQ(Get("/update/package.php").status, 404);
    service->SetUpdate("1.00.30", "abc");
    const nlohmann::json version = Get("/update/version.php").json;
    EXPECT_EQ(version["version"], "1.00.30");
    // The SHA-256 of the three bytes "abc", so the hash is computed from the package itself.
    EXPECT_EQ(version["sha256"], "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(version["size"], 3);
    EXPECT_EQ(Get("/update/package.php").body, "abc");
    // A hash passed explicitly replaces the computed one, which lets a test announce a hash that
    // does not match its package.
    service->SetUpdate("1.00.31", "abc", std::string("00"));
    EXPECT_EQ(Get("/update/version.php").json["sha256"], "00");

    // The admin route takes the package as base64 and stores the decoded bytes, as the fetch below
    // shows. Text that is not base64 is answered with 400.
    EXPECT_EQ(Post("/admin/update", R"({"version":"2.0","package_base64":"aGVsbG8="})").status, 200);
    EXPECT_EQ(Get("/update/package.php").body, "hello");
    EXPECT_EQ(Post("/admin/update", R"({"version":"2.0","package_base64":"***"})").status, 400);
}

TEST_F(HostsTest, TheRequestLogShowsWhatWasSent) {
    // CUID is appended after the URL was signed. The signature must still count as valid, and the
    // extra parameter must still show up in the log.
    Get(GetPayUrlstr(signing, base, "134567890123456780", "", "1", kMerchant, "LOG1", "店", "CP1001") + "&CUID=abc");
    const RecordedRequest last = service->Requests().back();
    EXPECT_EQ(last.path, "/Zfmod/zfmod/wxfkpay.php");
    EXPECT_EQ(last.method, "wxfkpay");
    EXPECT_TRUE(last.signatureValid);
    EXPECT_EQ(last.params.at("goods_tag"), "CP1001");
    EXPECT_EQ(last.params.at("body"), "商家微信支付");
    EXPECT_EQ(last.params.at("CUID"), "abc");
    const nlohmann::json log = Get("/admin/requests").json;
    // The newest entry is still the payment, so the request that reads the log does not appear in
    // its own answer.
    EXPECT_EQ(log.back()["params"]["bill"], "LOG1");
}

// The tovan-counterpart binary started with the demo deploy.ini, its state in a folder of its
// own, and the arguments given; stopped and reaped whatever the checks find.
class RunningBinary {
public:
    // Starts the binary and waits for the port it prints. If the environment variable is unset or
    // no pipe can be made, it returns early with `port` at 0, which is why the tests check the
    // port before they go on.
    explicit RunningBinary(const std::vector<std::string> &extra) {
        const char *binary = std::getenv("TOVAN_COUNTERPART_BINARY");
        if (!binary) return;
        std::filesystem::create_directories(folder);
        // Port 0 lets the system choose a free port, so runs side by side do not collide; the real
        // number comes back through the pipe.
        std::vector<std::string> args = {binary, "--port", "0", "--deploy", SourcePath("demo/deploy.ini"), "--db", db,
                                         "--seed", SourcePath("demo/counterpart-seed.json")};
        args.insert(args.end(), extra.begin(), extra.end());
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // Makes the pipe the child's standard output, so the line with the port reaches the
            // parent.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            // execv wants a null-terminated array of pointers. They point into `args`, which
            // therefore has to stay unchanged until the call.
            std::vector<char *> argv;
            for (auto &arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            execv(binary, argv.data());
            // Reached only when execv fails. _exit ends the child without running the exit
            // handlers or flushing the buffers it inherited from the test process.
            _exit(127);
        }
        // The parent must give up its own write end: while it stays open, a child that dies before
        // printing would never produce an end of file, and the read loop below would wait forever.
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
        close(out[0]);
        // The text "43127" becomes port 43127; a child that ended without printing leaves the line
        // empty, and the port stays 0.
        port = line.empty() ? 0 : std::stoi(line);
    }
    ~RunningBinary() {
        // Stops the service only if it was started and not yet waited for, so a test that already
        // called Stop does not signal a process id that may since belong to another process.
        if (pid_ > 0 && status_ == -1) Stop();
        std::filesystem::remove_all(folder);
    }
    // SIGTERM; true when the service ended cleanly.
    bool Stop() {
        // Needs a started child: with `pid_` still at -1, kill would address every process the
        // user may signal. The wait reaps the child and fills `status_`. A child ended by the
        // signal itself does not count as clean; it has to exit with 0.
        kill(pid_, SIGTERM);
        waitpid(pid_, &status_, 0);
        return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

    // The process id separates test runs and the counter separates instances within one run.
    // `folder` must be declared before `db`, whose initialiser uses it.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("counterpart-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
    const std::string db = (folder / "state.sqlite").string();
    int port = 0;

private:
    static inline int count_ = 0;
    pid_t pid_ = -1;
    // -1 marks a child that has not been waited for.
    int status_ = -1;
};

TEST(CounterpartBinary, PrintsItsPortAndServes) {
    RunningBinary service({});
    ASSERT_GT(service.port, 0);
    HttpClient client("127.0.0.1", service.port);
    const auto reply = client.Post("/Zfmod/zfmod/getmember.php",
                                   R"({"companyid":"8888","appid":"wx6a2c8f3e5b1d4a70","openid":"13900139000","type":"phone","method":"info"})",
                                   "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->body.find("o8888M000000000000002"), std::string::npos);
    const auto scenario = client.Post("/admin/scenario", R"({"code":"131111111111111110","kind":"password_forever"})",
                                      "application/json");
    ASSERT_TRUE(scenario);
    EXPECT_EQ(scenario->status, 200);
    // A kind the service does not know is turned down with 400.
    EXPECT_EQ(client.Post("/admin/scenario", R"({"code":"1","kind":"explode"})", "application/json")->status, 400);
    EXPECT_TRUE(service.Stop());
    // Checked while `service` is still in scope, since its destructor deletes the folder with the
    // database.
    EXPECT_TRUE(std::filesystem::exists(service.db));
}

// With a certificate and key the same service speaks HTTPS; a client that checks the
// certificate against its CA gets through.
TEST(CounterpartBinary, ServesHttpsWithACertificate) {
    const auto folder = std::filesystem::temp_directory_path() / ("counterpart-tls-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    test_support::TestCertificates certificates(folder.string());
    const test_support::CertificateFiles files = certificates.Issue("service", {"127.0.0.1"});
    RunningBinary service({"--tls-cert", files.certificate, "--tls-key", files.key});
    ASSERT_GT(service.port, 0);
    HttpClient client("https://127.0.0.1:" + std::to_string(service.port), certificates.CaPath());
    const auto reply = client.Get("/update/version.php");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_NE(reply->body.find("\"version\""), std::string::npos);
    HttpClient plain("127.0.0.1", service.port);   // plain HTTP gets no answer there
    const auto plainReply = plain.Get("/update/version.php");
    // Either no reply or any status but 200 will do, since a TLS port may drop a plain request or
    // answer it with an error.
    EXPECT_TRUE(!plainReply || plainReply->status != 200);
    EXPECT_TRUE(service.Stop());
    std::filesystem::remove_all(folder);
}

TEST(Counterpart, StartsOnTlsForTests) {
    const auto folder = std::filesystem::temp_directory_path() / ("counterpart-tls-lib-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    test_support::TestCertificates certificates(folder.string());
    const test_support::CertificateFiles files = certificates.Issue("service", {"127.0.0.1"});
    Options options;
    options.deployPath = SourcePath("demo/deploy.ini");
    options.tlsCertPath = files.certificate;
    options.tlsKeyPath = files.key;
    Counterpart service(options);
    const int port = service.Start();
    EXPECT_EQ(service.BaseUrl(), "https://127.0.0.1:" + std::to_string(port));
    HttpClient client("https://127.0.0.1:" + std::to_string(port), certificates.CaPath());
    const auto reply = client.Get("/time.php?H=1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    ASSERT_EQ(service.Requests().size(), 1u);

    // Both faults must show on construction, before Start: a certificate without a key is an
    // invalid argument, while a key file that holds no key is a runtime error.
    options.tlsKeyPath.clear();
    EXPECT_THROW(Counterpart{options}, std::invalid_argument);
    options.tlsKeyPath = files.certificate;   // no key in it
    EXPECT_THROW(Counterpart{options}, std::runtime_error);
    std::filesystem::remove_all(folder);
}

TEST(CounterpartBinary, RefusesBadArguments) {
    const char *binary = std::getenv("TOVAN_COUNTERPART_BINARY");
    // Has to stop the test here, because building a std::string from a null pointer is undefined.
    ASSERT_NE(binary, nullptr);
    // system returns once the command has ended, so a non-zero result means the binary gave up by
    // itself. Its error text is discarded to keep the test output readable.
    EXPECT_NE(std::system((std::string(binary) + " --port x 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((std::string(binary) + " --port 0 --deploy /nonexistent/deploy.ini 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((std::string(binary) + " --port 0 --deploy " + SourcePath("demo/deploy.ini") +
                           " --tls-cert /nonexistent.crt 2>/dev/null").c_str()),
              0);
}

}  // namespace
}  // namespace tovan::counterpart::testing
