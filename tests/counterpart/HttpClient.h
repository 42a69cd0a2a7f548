#pragma once
// The tests' HTTP client, with plain types in and out: the HTTP library's header is compiled in
// this client's own unit only, not in every test unit that talks to the counterpart.
#include <memory>
#include <optional>
#include <string>

namespace httplib {
class Client;
}

namespace tovan::counterpart::testing {

struct HttpReply {
    int status = 0;
    std::string body;
};

// Requests to one service; none of them keeps its connection open.
class HttpClient {
public:
    explicit HttpClient(const std::string &origin);  // "http://127.0.0.1:port"
    HttpClient(const std::string &host, int port);
    // "https://127.0.0.1:port", its certificate checked against the CA in `caPath`.
    HttpClient(const std::string &origin, const std::string &caPath);
    ~HttpClient();

    // Nothing when no whole reply came back.
    std::optional<HttpReply> Get(const std::string &target);
    std::optional<HttpReply> Post(const std::string &path, const std::string &body, const std::string &contentType);

private:
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace tovan::counterpart::testing
