#pragma once
// The test counterpart of every remote service the terminal talks to, on one loopback port:
// the payment service (both routes), the member exchange and benefit query, the invoice
// service and its files, the time service and the update host. Signed requests are verified
// with the deployment keys; state lives in SQLite; faults can be injected per path.
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovan::counterpart {

struct InvoiceLink;   // counterpart/InvoiceService.h

struct Options {
    std::string deployPath;   // deploy.ini (keys, link tables)
    std::string dbPath;       // SQLite file; empty = in-memory
    std::string seedPath;     // seed JSON; empty = demo/counterpart-seed.json is NOT loaded (empty service)
    // Some replies start with a UTF-8 byte-order mark, as the real service's do, so the
    // terminal's handling of it is always exercised. Off gives plain JSON everywhere.
    bool byteOrderMarks = true;
    // The service's clock; empty means the system clock. Tests pin it to get fixed dates.
    std::function<std::time_t()> clock;
    // Serves HTTPS with this certificate chain and key (PEM files) when both are named; plain
    // HTTP otherwise.
    std::string tlsCertPath = {};
    std::string tlsKeyPath = {};
    // The address it listens on.
    std::string listenAddress = "127.0.0.1";
    // Like a real server, it closes a connection that sends no request for this long.
    int idleLimitSeconds = 60;
};

struct Fault {
    std::string path;         // exact request path, e.g. "/Zfmod/zfmod/wxfkpay.php"; a trailing "*" matches a prefix
    enum class Kind { Delay, ResetBeforeBody, ResetDuringBody, HttpStatus, EmptyBody, Garbage, Bom, RedirectLoop, Redirect } kind;
    int count = 1;            // how many requests it hits; 0 = until cleared
    int delayMs = 0;          // Delay
    int status = 500;         // HttpStatus; Redirect: a 3xx status, else 302
    std::string location = {};   // Redirect: the Location it answers with
};

struct RecordedRequest {
    std::string path;                            // e.g. "/Zfmod/zfmod/wxfkpay.php"
    std::string method;                          // catalogue method name, e.g. "wxfkpay" ("" for non-catalogue routes;
                                                 // the member exchange records its body's "method")
    std::map<std::string, std::string> params;   // decoded signed params (canonical query, plus "body", "goods" on
                                                 // f2fpay, and unsigned extras such as CUID or reason) or JSON body
                                                 // keys / plain query
    std::string body;                            // raw request body for POSTs
    bool signatureValid = false;
    int remotePort = 0;                          // the client's port: which connection carried it
};

class Counterpart {
public:
    explicit Counterpart(Options options);
    ~Counterpart();                     // stops
    Counterpart(const Counterpart &) = delete;
    Counterpart &operator=(const Counterpart &) = delete;

    int Start(int port = 0);            // listens on Options::listenAddress, serves on its own threads, returns the port
    void Stop();
    std::string BaseUrl() const;        // "http://<listen address>:<port>" ("https://" with TLS)
    int Port() const;

    void AddFault(const Fault &fault);
    void ClearFaults();
    // The update host: GET /update/version.php answers {"version": v, "sha256": hex, "size": n};
    // GET /update/package.php answers the package bytes and /update/package.php.minisig its
    // signature. sha256Override replaces the true hash (for tests of a package that fails
    // verification); signature replaces the signature made with the demo key for "version:<v>"
    // ("" serves none).
    void SetUpdate(const std::string &version, const std::string &package,
                   const std::optional<std::string> &sha256Override = std::nullopt,
                   const std::optional<std::string> &signature = std::nullopt);
    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    std::string LastMethod() const;     // method of the last catalogue request
    void Execute(const std::string &sql);   // direct seeding for tests
    // Names a payment-code scenario (kinds as in the README: "paid", "password_then_paid",
    // "password_then_notpay", "password_then_payerror", "password_forever", "paid_on_close",
    // "close_fails", "refused"). Throws std::invalid_argument for an unknown kind.
    void AddScenario(const std::string &code, const std::string &kind, int polls = 3, const std::string &errCode = {},
                     const std::string &errCodeDes = {});
    // One value of a query, "" when there is no row; for tests that look at stored state.
    std::string QueryValue(const std::string &sql);
    // The facts of an invoice link's `rsg` as the invoice service reads them; nothing when it
    // names no known shop or cannot be undone.
    std::optional<InvoiceLink> DecodeInvoiceLink(const std::string &rsg);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Parses the admin API's fault kind names ("delay", "reset_before_body", ..., "redirect").
std::optional<Fault::Kind> FaultKindFromName(const std::string &name);

}  // namespace tovan::counterpart
