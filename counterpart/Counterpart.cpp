#include "counterpart/Counterpart.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <deque>
#include <thread>

#include <httplib.h>

#include "request/DeploySettings.h"
#include "counterpart/Faults.h"
#include "counterpart/InvoiceService.h"
#include "counterpart/MemberExchange.h"
#include "counterpart/PaymentService.h"
#include "counterpart/Scenarios.h"
#include "counterpart/UpdateService.h"
#include "request/SignedRequestDecoder.h"
#include "counterpart/Store.h"
#include "request/JsonLimits.h"
#include "request/TextCodec.h"

namespace tovan::counterpart {

namespace {

constexpr size_t kMaxBody = 4 << 20;          // the HTTP layer refuses bigger bodies outright
constexpr size_t kMaxRecorded = 20000;        // the request log keeps the latest ones
constexpr const char *kBom = "\xEF\xBB\xBF";
constexpr const char *kTextType = "text/html; charset=utf-8";

// Methods whose replies start with a byte-order mark unless that is switched off, as the
// real service's lists and login do.
bool BomByDefault(const std::string &method) {
    return method == "zfmodbill" || method == "fkfsbill" || method == "alipaybill" || method == "vipbill" ||
           method == "loginusers" || method == "payjbnew";
}

// "//Zfmod///zfmod/a.php" becomes "/Zfmod/zfmod/a.php". Only Serve matches on this form; the fault
// lookup and the log get the path as it was sent.
std::string CollapseSlashes(const std::string &path) {
    std::string out;
    for (char c : path)
        if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
    return out;
}

// "<anything>/zfmod/<name>.php" or ".../f2fpay/<name>.php" -> route word and method name.
bool SplitMethodPath(const std::string &path, std::string &route, std::string &name) {
    // The length test comes first because size() - 4 is unsigned and would wrap on a shorter path.
    if (path.size() < 5 || path.compare(path.size() - 4, 4, ".php") != 0) return false;
    const auto slash = path.rfind('/');
    // A slash at position 0 has nothing before it, and slash - 1 below would wrap round.
    if (slash == std::string::npos || slash == 0) return false;
    const auto before = path.rfind('/', slash - 1);
    if (before == std::string::npos) return false;
    route = path.substr(before + 1, slash - before - 1);
    // The 5 covers the slash and ".php". In "/Zfmod/zfmod/wxfkpay.php" (24 characters) the slashes
    // used are at 6 and 12, so the route is the 5 characters from 7 and the name the 24 - 12 - 5 =
    // 7 characters from 13.
    name = path.substr(slash + 1, path.size() - slash - 5);
    // The comparison is case-sensitive. Both outputs are already written when this returns false,
    // so callers may read them only after true.
    if (route != "zfmod" && route != "f2fpay") return false;
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

// Returns the query still percent-encoded, without the '?', so that callers decide how to split
// and decode it.
std::string RawQuery(const httplib::Request &req) {
    const auto at = req.target.find('?');
    return at == std::string::npos ? std::string() : req.target.substr(at + 1);
}

// A reply as Serve and Catalogue produce it, before Handle applies a fault. The brace-initialised
// returns depend on the field order, and the mark stays a flag until Handle puts it in front of
// the body.
struct Answer {
    int status = 200;
    std::string body;
    std::string type = kTextType;
    bool bom = false;
};

}  // namespace

// Names match exactly, including case; an unknown one gives nullopt, which Admin turns into a 400.
std::optional<Fault::Kind> FaultKindFromName(const std::string &name) {
    using K = Fault::Kind;
    static const std::map<std::string, K> kinds = {
        {"delay", K::Delay},           {"reset_before_body", K::ResetBeforeBody}, {"reset_during_body", K::ResetDuringBody},
        {"status", K::HttpStatus},     {"empty", K::EmptyBody},                   {"garbage", K::Garbage},
        {"bom", K::Bom},               {"redirect_loop", K::RedirectLoop},        {"redirect", K::Redirect}};
    const auto it = kinds.find(name);
    if (it == kinds.end()) return std::nullopt;
    return it->second;
}

struct Counterpart::Impl {
    Options options;
    DeploySettings deploy;
    Database db;
    ServiceContext context;
    PaymentService payments;
    MemberExchange members;
    InvoiceService invoices;
    FaultTable faults;

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Set when the listening call returns, so that Start stops waiting even if the server never
    // gets to run.
    std::atomic<bool> listenEnded{false};
    int port = 0;

    // Guards both log and lastMethod.
    mutable std::mutex logMutex;
    std::deque<RecordedRequest> log;
    // Written by Catalogue alone, so member exchange and invoice requests leave it as it was.
    std::string lastMethod;

    UpdateService updates;

    explicit Impl(Options o)
        : options(std::move(o)),
          deploy(LoadDeploySettings(options.deployPath)),
          db(options.dbPath),
          context{db, deploy, options.clock},
          payments(context),
          members(context),
          invoices(context),
          updates(options.deployPath) {
        if (options.tlsCertPath.empty() != options.tlsKeyPath.empty())
            throw std::invalid_argument("TLS needs both a certificate and a key");
        if (options.tlsCertPath.empty()) {
            server = std::make_unique<httplib::Server>();
        } else {
            auto secure = std::make_unique<httplib::SSLServer>(options.tlsCertPath.c_str(), options.tlsKeyPath.c_str());
            if (!secure->is_valid())
                throw std::runtime_error("cannot use the TLS certificate " + options.tlsCertPath + " with the key " +
                                         options.tlsKeyPath);
            server = std::move(secure);
        }
        CreateSchema(db);
        if (!options.seedPath.empty()) LoadSeedFile(db, options.seedPath, context.Now());
    }

    // Appends first and then drops the oldest entry once there are more than kMaxRecorded, so the
    // 20001st request pushes out the first.
    void Record(RecordedRequest request) {
        std::lock_guard lock(logMutex);
        log.push_back(std::move(request));
        if (log.size() > kMaxRecorded) log.pop_front();
    }

    Answer Serve(const httplib::Request &req, RecordedRequest &record);
    Answer Catalogue(const httplib::Request &req, Route route, const std::string &method, RecordedRequest &record);
    void Admin(const httplib::Request &req, httplib::Response &res);
    void Handle(const httplib::Request &req, httplib::Response &res);
};

// Splits the query into the part the decoder verifies and the unsigned rest, then calls the
// payment service only if the signature holds. It replaces whatever Serve had already put into
// record.params.
Answer Counterpart::Impl::Catalogue(const httplib::Request &req, Route route, const std::string &method,
                                    RecordedRequest &record) {
    // The method is noted here and in lastMethod before the signature check, so refused requests
    // still show which method was called.
    record.method = method;
    {
        std::lock_guard lock(logMutex);
        lastMethod = method;
    }
    const auto query = ParseUrlQuery(RawQuery(req));
    std::map<std::string, std::string> signedKeys, extras;
    for (const auto &[key, value] : query) {
        // These five keys go to the signature decoder. Everything else is kept apart as extras and
        // reaches the service marked as such.
        if (key == "body" || key == "goods" || key == "ranstr" || key == "reqmsg" || key == "signstr")
            signedKeys[key] = value;
        else
            extras[key] = value;
    }
    const SignatureResult check = DecodeSignedQuery(signedKeys, deploy.keys.requestKey, deploy.keys.tokenKey);
    record.signatureValid = check.check == SignatureCheck::Valid;
    // A refusal is still HTTP 200, with the error in the body, and the log then holds only the
    // unsigned extras.
    if (!record.signatureValid) {
        record.params = extras;
        return {200, PaymentService::SignatureRefusal(route)};
    }
    record.params = check.request.params;
    // emplace never overwrites, so signed values win: if the signed part has a=1 and the URL adds
    // a=2, the log keeps 1.
    record.params.emplace("body", check.request.body);
    if (route == Route::F2fpay) record.params.emplace("goods", check.request.goods);
    for (const auto &[key, value] : extras) record.params.emplace(key, value);
    const MethodReply reply = payments.Call(route, method, check.request, extras);
    // The mark needs all three: a method the service knows, the option switched on, and a name
    // listed in BomByDefault.
    return {200, reply.body, kTextType, reply.known && options.byteOrderMarks && BomByDefault(method)};
}

Answer Counterpart::Impl::Serve(const httplib::Request &req, RecordedRequest &record) {
    const std::string path = CollapseSlashes(req.path);
    const bool post = req.method == "POST";
    if (post) {
        const auto body = ParseOutsideJson<nlohmann::json>(ReplyBytesToUtf8(req.body));
        if (body.is_object())
            for (const auto &[key, value] : body.items()) record.params[key] = value.is_string() ? value.get<std::string>() : value.dump();
    } else {
        record.params = ParseUrlQuery(RawQuery(req));
    }
    const auto ends = [&](const char *suffix) {
        const std::string s = suffix;
        return path.size() >= s.size() && path.compare(path.size() - s.size(), s.size(), s) == 0;
    };
    std::string routeWord, name;
    if (SplitMethodPath(path, routeWord, name)) {
        const Route route = routeWord == "f2fpay" ? Route::F2fpay : Route::Zfmod;
        if (name == "getmember") {
            record.method = Get(record.params, "method");
            if (!post) return {405, "POST only"};
            return {200, members.Call(req.body)};
        }
        if (name == "FPprint") {
            // The service-base variant carries rsg raw in the URL: everything after "rsg=" is the value.
            const std::string raw = RawQuery(req);
            const auto at = raw.find("rsg=");
            const std::string rsg = post ? Get(record.params, "rsg")
                                         : PercentDecode(at == std::string::npos ? "" : raw.substr(at + 4));
            return {200, invoices.Register(rsg, "")};
        }
        if (name == "sendfpB") return {200, invoices.Action("sendfpB", req.body)};
        return Catalogue(req, route, name, record);
    }
    if (ends("/exchange/showQrCode")) return {200, members.BenefitQuery(req.body)};
    const Params &p = record.params;
    if (ends("/FPprintNew.php")) return {200, invoices.Register(Get(p, "rsg"), Get(p, "userid"))};
    if (ends("/FPprint.php")) return {200, invoices.Register(Get(p, "rsg"), "")};
    if (ends("/gotoFP.php")) return {200, invoices.CustomerPage(Get(p, "rsg"), Get(p, "title"))};
    if (ends("/invoice/fp/api/getpdf.php") || ends("/invoice/fp/downfpget.php")) {
        const auto pdf = invoices.Pdf(Get(p, "sjid"), ends("/downfpget.php") ? Get(p, "bill") : Get(p, "B"));
        if (!pdf) return {404, "发票文件不存在"};
        return {200, *pdf, "application/pdf"};
    }
    if (ends("/invoice/fp/api/") || ends("/invoice/fp/api")) return {200, invoices.Action("api", req.body)};
    if (ends("/FPdelay.php")) return {200, invoices.Action("FPdelay", req.body)};
    if (ends("/FPemail.php")) return {200, invoices.Action("FPemail", req.body)};
    if (path == "/time.php") {
        const auto hours = ParseFen(Get(p, "H"));
        if (!hours || *hours < 0 || *hours > 24 * 366) return {400, "H must be a number of hours"};
        return {200, TimeDashed(context.Now() - *hours * 3600), "text/plain; charset=utf-8"};
    }
    if (auto update = updates.Serve(path)) return {update->status, update->body, update->type};
    if (ends("/taxcloud/login.php"))
        return {200, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>税务云</title></head>"
                     "<body><h2>税务云后台登录</h2><form><p>账号 <input name=\"u\"></p><p>密码 <input type=\"password\" "
                     "name=\"p\"></p></form></body></html>"};
    return {404, "not found"};
}

void Counterpart::Impl::Admin(const httplib::Request &req, httplib::Response &res) {
    auto reply = [&](int status, const OrderedJson &value) {
        res.status = status;
        res.set_content(ReplyText(value), "application/json");
    };
    const std::string &path = req.path;
    const bool post = req.method == "POST";
    const auto body = ParseOutsideJson<nlohmann::json>(req.body.empty() ? "{}" : req.body);
    if (post && (path == "/admin/fault" || path == "/__admin/faults")) {
        if (!body.is_object() || !body.contains("path") || !body["path"].is_string())
            return reply(400, {{"error", "a fault needs a \"path\""}});
        const auto kind = FaultKindFromName(body.value("kind", body.value("mode", std::string())));
        if (!kind) return reply(400, {{"error", "unknown fault kind"}});
        Fault fault{body["path"].get<std::string>(), *kind};
        fault.count = body.value("count", 1);
        fault.delayMs = body.value("ms", 0);
        fault.status = body.value("status", 500);
        fault.location = body.value("location", std::string());
        faults.Add(fault);
        return reply(200, {{"ok", true}});
    }
    if ((post && path == "/admin/clear-faults") || (req.method == "DELETE" && path == "/__admin/faults")) {
        faults.Clear();
        return reply(200, {{"ok", true}});
    }
    if (post && path == "/admin/update") {
        if (const auto error = updates.PublishFromAdmin(body)) return reply(400, {{"error", *error}});
        return reply(200, {{"ok", true}});
    }
    if (req.method == "GET" && (path == "/admin/requests" || path == "/__admin/requests")) {
        OrderedJson list = OrderedJson::array();
        std::lock_guard lock(logMutex);
        for (const auto &r : log)
            list.push_back({{"path", r.path}, {"method", r.method}, {"params", r.params}, {"body", r.body},
                            {"signatureValid", r.signatureValid}, {"remotePort", r.remotePort}});
        return reply(200, list);
    }
    if (post && path == "/admin/scenario") {
        Scenario::Kind kind = Scenario::Kind::Paid;
        if (!body.is_object() || !body.contains("code") || !body["code"].is_string() ||
            !ScenarioKindFromName(body.value("kind", std::string()), kind))
            return reply(400, {{"error", "a scenario needs a \"code\" and a known \"kind\""}});
        db.Run("INSERT OR REPLACE INTO scenarios VALUES (?,?,?,?,?,?)",
               {body["code"].get<std::string>(), body["kind"].get<std::string>(), std::int64_t{body.value("polls", 3)},
                body.value("err_code", std::string()), body.value("err_code_des", std::string()), std::string()});
        return reply(200, {{"ok", true}});
    }
    if (post && path == "/admin/clear-requests") {
        std::lock_guard lock(logMutex);
        log.clear();
        return reply(200, {{"ok", true}});
    }
    reply(404, {{"error", "unknown admin call"}});
}

void Counterpart::Impl::Handle(const httplib::Request &req, httplib::Response &res) {
    if (req.path.rfind("/admin/", 0) == 0 || req.path.rfind("/__admin/", 0) == 0) {
        if (req.remote_addr.rfind("127.", 0) != 0 && req.remote_addr != "::1") {
            res.status = 403;
            return;
        }
        return Admin(req, res);
    }
    const std::optional<Fault> fault = faults.Take(req.path);
    using K = Fault::Kind;
    RecordedRequest record;
    record.path = req.path;
    record.remotePort = req.remote_port;
    if (req.method == "POST") record.body = req.body;
    if (fault && fault->kind == K::RedirectLoop) {
        // Points back at itself, so a client that follows redirects never arrives.
        Record(record);
        res.status = 302;
        res.set_header("Location", req.target);
        return;
    }
    if (fault && fault->kind == K::Redirect) {
        Record(record);
        res.status = fault->status >= 300 && fault->status < 400 ? fault->status : 302;
        res.set_header("Location", fault->location);
        return;
    }
    if (fault && fault->kind == K::HttpStatus) {
        Record(record);
        res.status = fault->status;
        res.set_content("<html><body>" + std::to_string(fault->status) + " service error</body></html>", kTextType);
        return;
    }
    Answer answer = Serve(req, record);
    Record(record);
    std::string body = (answer.bom ? std::string(kBom) : std::string()) + answer.body;
    if (fault) {
        switch (fault->kind) {
        case K::Delay: std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs)); break;
        case K::EmptyBody: body.clear(); break;
        case K::Garbage: body = "\x8b\x08 <<Service temporarily unavailable>> #@!%\x01"; break;
        case K::Bom:
            if (body.rfind(kBom, 0) != 0) body = kBom + body;
            break;
        case K::ResetBeforeBody:
            ResetConnection(FindConnection(port, req.remote_port));
            break;
        case K::ResetDuringBody: {
            const int fd = FindConnection(port, req.remote_port);
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + answer.type +
                                     "\r\nContent-Length: " + std::to_string(body.size()) +
                                     "\r\nConnection: close\r\n\r\n" + body.substr(0, body.size() / 2);
            SendNow(fd, head.data(), head.size());
            ResetConnection(fd);
            break;
        }
        default: break;
        }
    }
    res.status = answer.status;
    res.set_content(body, answer.type);
}

Counterpart::Counterpart(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {
    auto handler = [this](const httplib::Request &req, httplib::Response &res) { impl_->Handle(req, res); };
    impl_->server->set_payload_max_length(kMaxBody);
    impl_->server->set_keep_alive_max_count(1);
    // The wait for a request, on a new connection as after one, and the wait for its bytes.
    impl_->server->set_keep_alive_timeout(impl_->options.idleLimitSeconds);
    impl_->server->set_read_timeout(impl_->options.idleLimitSeconds);
    impl_->server->Get(".*", handler);
    impl_->server->Post(".*", handler);
    impl_->server->Delete(".*", handler);
    impl_->server->set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        res.status = 500;
        res.set_content("internal error", kTextType);
    });
}

Counterpart::~Counterpart() { Stop(); }

int Counterpart::Start(int port) {
    if (impl_->thread.joinable()) return impl_->port;
    const std::string &address = impl_->options.listenAddress;
    if (port == 0) {
        impl_->port = impl_->server->bind_to_any_port(address);
    } else {
        impl_->port = impl_->server->bind_to_port(address, port) ? port : -1;
    }
    if (impl_->port <= 0) throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    impl_->listenEnded = false;
    impl_->thread = std::thread([this] {
        impl_->server->listen_after_bind();
        impl_->listenEnded = true;
    });
    // Stop() only reaches a server whose accept loop runs, so wait until it does.
    while (!impl_->server->is_running() && !impl_->listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return impl_->port;
}

void Counterpart::Stop() {
    if (!impl_->thread.joinable()) return;
    impl_->server->stop();
    // Connections still open (opened ahead, say) would keep their threads waiting up to the idle limit.
    ShutdownConnections(impl_->port);
    impl_->thread.join();
}

std::string Counterpart::BaseUrl() const {
    return (impl_->options.tlsCertPath.empty() ? "http://" : "https://") + impl_->options.listenAddress + ":" +
           std::to_string(impl_->port);
}
int Counterpart::Port() const { return impl_->port; }

void Counterpart::AddFault(const Fault &fault) { impl_->faults.Add(fault); }
void Counterpart::ClearFaults() { impl_->faults.Clear(); }

void Counterpart::SetUpdate(const std::string &version, const std::string &package,
                            const std::optional<std::string> &sha256Override,
                            const std::optional<std::string> &signature) {
    impl_->updates.Publish({version, package, sha256Override, signature});
}

// Copies the log under the lock, so later requests do not alter the caller's list.
std::vector<RecordedRequest> Counterpart::Requests() const {
    std::lock_guard lock(impl_->logMutex);
    return {impl_->log.begin(), impl_->log.end()};
}

void Counterpart::ClearRequests() {
    std::lock_guard lock(impl_->logMutex);
    impl_->log.clear();
    impl_->lastMethod.clear();
}

std::string Counterpart::LastMethod() const {
    std::lock_guard lock(impl_->logMutex);
    return impl_->lastMethod;
}

void Counterpart::Execute(const std::string &sql) { impl_->db.Exec(sql); }

// Checks the name before writing, so an unknown kind leaves the table untouched.
void Counterpart::AddScenario(const std::string &code, const std::string &kind, int polls, const std::string &errCode,
                              const std::string &errCodeDes) {
    Scenario::Kind parsed = Scenario::Kind::Paid;
    if (!ScenarioKindFromName(kind, parsed)) throw std::invalid_argument("unknown scenario kind: " + kind);
    impl_->db.Run("INSERT OR REPLACE INTO scenarios VALUES (?,?,?,?,?,?)",
                  {code, kind, std::int64_t{polls}, errCode, errCodeDes, std::string()});
}

std::string Counterpart::QueryValue(const std::string &sql) {
    const auto rows = impl_->db.Query(sql);
    if (rows.empty() || rows[0].empty()) return {};
    // Row is a map sorted by column name, so "SELECT b, a" yields a; select a single column to be
    // sure.
    return rows[0].begin()->second;
}

std::optional<InvoiceLink> Counterpart::DecodeInvoiceLink(const std::string &rsg) { return impl_->invoices.DecodeLink(rsg); }

}  // namespace tovan::counterpart
