#pragma once
// A counterpart on a free loopback port with the demo keys and seed, its clock pinned, and a
// client that signs requests with the terminal's own builders.
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <string>

#include <nlohmann/json.hpp>

#include "counterpart/Counterpart.h"
#include "request/DeploySettings.h"
#include "request/RequestCatalogue.h"
#include "request/Signing.h"
#include "tests/counterpart/HttpClient.h"

namespace tovan::counterpart::testing {

// The seeded shop's WeChat merchant number, Alipay app and member account.
inline constexpr const char *kMerchant = "1900012345";
inline constexpr const char *kAlipayApp = "2021003144612345";
inline constexpr const char *kAppId = "wx6a2c8f3e5b1d4a70";

inline std::string SourcePath(const std::string &relative) { return std::string(TOVAN_SOURCE_DIR) + "/" + relative; }

// 2026-12-18 12:00:00 local time.
inline std::time_t Noon() {
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;
    tm.tm_mday = 18;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

struct Reply {
    int status = 0;
    std::string body;
    nlohmann::json json;   // the body from its first "{" or "[", parsed; discarded when unreadable
};

class CounterpartTest : public ::testing::Test {
protected:
    explicit CounterpartTest(bool seeded = true) : seeded_(seeded) {}

    void SetUp() override {
        Options options;
        options.deployPath = SourcePath("demo/deploy.ini");
        if (seeded_) options.seedPath = SourcePath("demo/counterpart-seed.json");
        options.clock = [this] { return now.load(); };
        service = std::make_unique<Counterpart>(options);
        service->Start();
        const DeploySettings deploy = LoadDeploySettings(options.deployPath);
        signing.requestKey = deploy.keys.requestKey;
        signing.tokenKey = deploy.keys.tokenKey;
        links = deploy.links;
        base = service->BaseUrl() + "/Zfmod/";
        alipayBase = service->BaseUrl() + "/AliPay/";
    }
    void TearDown() override { service.reset(); }

    // Sends a GET of a full URL (as the builders make them) or of a path.
    Reply Get(const std::string &url) {
        const std::string prefix = service->BaseUrl();
        const std::string target = url.rfind(prefix, 0) == 0 ? url.substr(prefix.size()) : url;
        HttpClient client(prefix);
        return Finish(client.Get(target));
    }
    Reply Post(const std::string &path, const std::string &body) {
        HttpClient client(service->BaseUrl());
        return Finish(client.Post(path, body, "text/plain"));
    }
    Reply Member(const nlohmann::json &body) { return Post("/Zfmod/zfmod/getmember.php", body.dump()); }

    std::string Value(const std::string &sql) { return service->QueryValue(sql); }

    std::atomic<std::time_t> now{Noon()};
    std::unique_ptr<Counterpart> service;
    SigningContext signing;
    LinkTables links;
    std::string base, alipayBase;

private:
    static Reply Finish(const std::optional<HttpReply> &result) {
        Reply reply;
        if (!result) return reply;
        reply.status = result->status;
        reply.body = result->body;
        const auto start = reply.body.find_first_of("{[");
        reply.json = nlohmann::json::parse(start == std::string::npos ? reply.body : reply.body.substr(start),
                                           nullptr, false);
        return reply;
    }
    bool seeded_;
};

}  // namespace tovan::counterpart::testing
