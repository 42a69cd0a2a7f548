#pragma once
// libcurl, loaded at the first request rather than with the program: its own libraries (TLS,
// LDAP, SSH, …) take several milliseconds to load, which the login window would otherwise wait
// for before its first picture. The first request of a run is the login's or the version
// check's, both on a worker thread.
#include <QString>

#include <curl/curl.h>

#include <openssl/ssl.h>

namespace tovan {

struct CurlLibrary {
    bool loaded = false;
    QString problem;   // why it could not be loaded

    CURLcode (*global_init)(long flags) = nullptr;
    CURL *(*easy_init)() = nullptr;
    void (*easy_cleanup)(CURL *easy) = nullptr;
    CURLcode (*easy_setopt)(CURL *easy, CURLoption option, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL *easy, CURLINFO info, ...) = nullptr;
    const char *(*easy_strerror)(CURLcode code) = nullptr;
    CURLM *(*multi_init)() = nullptr;
    CURLMcode (*multi_cleanup)(CURLM *multi) = nullptr;
    CURLMcode (*multi_setopt)(CURLM *multi, CURLMoption option, ...) = nullptr;
    CURLMcode (*multi_add_handle)(CURLM *multi, CURL *easy) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM *multi, CURL *easy) = nullptr;
    CURLMcode (*multi_socket_action)(CURLM *multi, curl_socket_t socket, int events, int *running) = nullptr;
    CURLMsg *(*multi_info_read)(CURLM *multi, int *queued) = nullptr;
    CURLcode (*easy_send)(CURL *easy, const void *buffer, size_t length, size_t *sent) = nullptr;
    CURLcode (*easy_recv)(CURL *easy, void *buffer, size_t length, size_t *received) = nullptr;
    CURLU *(*url)() = nullptr;
    void (*url_cleanup)(CURLU *url) = nullptr;
    CURLUcode (*url_set)(CURLU *url, CURLUPart part, const char *content, unsigned int flags) = nullptr;
    CURLUcode (*url_get)(const CURLU *url, CURLUPart part, char **content, unsigned int flags) = nullptr;
    const char *(*url_strerror)(CURLUcode code) = nullptr;
    void (*free)(void *pointer) = nullptr;
    // Of the TLS library that libcurl uses, for the extra CA.
    X509_STORE *(*ssl_ctx_get_cert_store)(const SSL_CTX *context) = nullptr;
};

// Loaded and initialised once, on first use from any thread.
const CurlLibrary &Curl();
// True once Curl() has returned, without loading it.
bool CurlLoaded();

}  // namespace tovan
