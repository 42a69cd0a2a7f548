// The time service, the update host, the request log and the tovan-counterpart binary.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/counterpart/CounterpartFixture.h"

namespace tovan::counterpart::testing {
namespace {

class HostsTest : public CounterpartTest {};

TEST_F(HostsTest, TheTimeServiceAnswersTheCutOff) {
    EXPECT_EQ(Get("/time.php?H=3").body, "2026-12-18 09:00:00");
    EXPECT_EQ(Get("/time.php?H=abc").status, 400);
}

TEST_F(HostsTest, TheUpdateHostServesVersionHashAndPackage) {
    EXPECT_EQ(Get("/update/version.php").json["version"], "0");
    EXPECT_EQ(Get("/update/package.php").status, 404);
    service->SetUpdate("1.00.30", "abc");
    const nlohmann::json version = Get("/update/version.php").json;
    EXPECT_EQ(version["version"], "1.00.30");
    EXPECT_EQ(version["sha256"], "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(version["size"], 3);
    EXPECT_EQ(Get("/update/package.php").body, "abc");
    service->SetUpdate("1.00.31", "abc", std::string("00"));
    EXPECT_EQ(Get("/update/version.php").json["sha256"], "00");

    EXPECT_EQ(Post("/admin/update", R"({"version":"2.0","package_base64":"aGVsbG8="})").status, 200);
    EXPECT_EQ(Get("/update/package.php").body, "hello");
    EXPECT_EQ(Post("/admin/update", R"({"version":"2.0","package_base64":"***"})").status, 400);
}

TEST_F(HostsTest, TheRequestLogShowsWhatWasSent) {
    Get(GetPayUrlstr(signing, base, "134567890123456780", "", "1", kMerchant, "LOG1", "店", "CP1001") + "&CUID=abc");
    const RecordedRequest last = service->Requests().back();
    EXPECT_EQ(last.path, "/Zfmod/zfmod/wxfkpay.php");
    EXPECT_EQ(last.method, "wxfkpay");
    EXPECT_TRUE(last.signatureValid);
    EXPECT_EQ(last.params.at("goods_tag"), "CP1001");
    EXPECT_EQ(last.params.at("body"), "商家微信支付");
    EXPECT_EQ(last.params.at("CUID"), "abc");
    const nlohmann::json log = Get("/admin/requests").json;
    EXPECT_EQ(log.back()["params"]["bill"], "LOG1");
}

TEST(CounterpartBinary, PrintsItsPortAndServes) {
    const char *binary = std::getenv("TOVAN_COUNTERPART_BINARY");
    ASSERT_NE(binary, nullptr);
    const auto folder = std::filesystem::temp_directory_path() / ("counterpart-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string db = (folder / "state.sqlite").string();
    const std::string deploy = SourcePath("demo/deploy.ini");
    const std::string seed = SourcePath("demo/counterpart-seed.json");
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        execl(binary, binary, "--port", "0", "--deploy", deploy.c_str(), "--db", db.c_str(), "--seed", seed.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    // Whatever the checks find, the service is stopped and reaped.
    struct Stopper {
        pid_t pid;
        int status = -1;
        ~Stopper() {
            if (status == -1) {
                kill(pid, SIGTERM);
                waitpid(pid, &status, 0);
            }
        }
    } stopper{child};
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    ASSERT_FALSE(line.empty());
    const int port = std::stoi(line);
    EXPECT_GT(port, 0);
    HttpClient client("127.0.0.1", port);
    const auto reply = client.Post("/Zfmod/zfmod/getmember.php",
                                   R"({"companyid":"8888","appid":"wx6a2c8f3e5b1d4a70","openid":"13900139000","type":"phone","method":"info"})",
                                   "text/plain");
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->body.find("o8888M000000000000002"), std::string::npos);
    const auto scenario = client.Post("/admin/scenario", R"({"code":"131111111111111110","kind":"password_forever"})",
                                      "application/json");
    ASSERT_TRUE(scenario);
    EXPECT_EQ(scenario->status, 200);
    EXPECT_EQ(client.Post("/admin/scenario", R"({"code":"1","kind":"explode"})", "application/json")->status, 400);
    kill(child, SIGTERM);
    waitpid(child, &stopper.status, 0);
    EXPECT_TRUE(WIFEXITED(stopper.status) && WEXITSTATUS(stopper.status) == 0);
    EXPECT_TRUE(std::filesystem::exists(db));
    std::filesystem::remove_all(folder);
}

TEST(CounterpartBinary, RefusesBadArguments) {
    const char *binary = std::getenv("TOVAN_COUNTERPART_BINARY");
    ASSERT_NE(binary, nullptr);
    EXPECT_NE(std::system((std::string(binary) + " --port x 2>/dev/null").c_str()), 0);
    EXPECT_NE(std::system((std::string(binary) + " --port 0 --deploy /nonexistent/deploy.ini 2>/dev/null").c_str()), 0);
}

}  // namespace
}  // namespace tovan::counterpart::testing
