/*
 * Sends GET and POST requests through cpp-httplib and returns just status and body. The
 * constructors differ in how they address the service and whether they set up certificate
 * checking. Both calls use that one client and share one conversion.
 */
#include "tests/counterpart/HttpClient.h"

#include <httplib.h>

namespace tovan::counterpart::testing {

namespace {

// A false result means no reply arrived; an error status such as 404 is still a reply.
std::optional<HttpReply> ReplyOf(const httplib::Result &result) {
    if (!result) return std::nullopt;
    return HttpReply{result->status, result->body};
}

}  // namespace

HttpClient::HttpClient(const std::string &origin) : client_(std::make_unique<httplib::Client>(origin)) {}

HttpClient::HttpClient(const std::string &host, int port) : client_(std::make_unique<httplib::Client>(host, port)) {}

HttpClient::HttpClient(const std::string &origin, const std::string &caPath)
    : client_(std::make_unique<httplib::Client>(origin)) {
    client_->set_ca_cert_path(caPath.c_str());
    client_->enable_server_certificate_verification(true);
}

// Defined here because unique_ptr needs the complete Client type to delete it.
HttpClient::~HttpClient() = default;

std::optional<HttpReply> HttpClient::Get(const std::string &target) { return ReplyOf(client_->Get(target)); }

std::optional<HttpReply> HttpClient::Post(const std::string &path, const std::string &body,
                                          const std::string &contentType) {
    return ReplyOf(client_->Post(path, body, contentType));
}

}  // namespace tovan::counterpart::testing
