// The terminal's own share of a code payment, against a plain HTTP round trip of the same
// request to the same counterpart, in one run.
//
// The real main window is logged in at the in-process counterpart and paid offscreen through
// its pay button. A relay in front of the counterpart notes when the request's first byte is
// on the wire and when the reply's last bytes went back; a message observer notes when the
// success notice is on screen, and the receipt printer of the window's payment host notes when
// the receipt is handed over. Terminal overhead = (button → request on the wire) + (reply sent
// → receipt handed to the printer). The round trip is a plain cpp-httplib GET of a freshly
// signed payment address of the same kind, through the same relay; it is also timed asking for
// compressed replies, which the counterpart then compresses (the terminal asks for none).
// The payment journal's part (the entry written before the wire and its final state, on the
// SQLite file in the program folder, each commit synced to the disk: synchronous=FULL) is inside
// the overhead; it is also timed alone, on a journal of its own in the same folder, right after
// each payment, with the synced record before the wire on a line of its own.
// Before each press the typed amount and code are painted, as they are on screen before a
// cashier presses pay.
// Run: bench_payment [--no-render]
#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "session/AppSettings.h"
#include "counterpart/Counterpart.h"
#include "request/exchange/Exchange.h"
#include "session/LoginReply.h"
#include "cashier/payment/PaymentJournal.h"
#include "cashier/payment/PaymentRequests.h"
#include "cashier/payment/PaymentRules.h"
#include "cashier/printing/ReportPrinter.h"
#include "request/RequestCatalogue.h"
#include "session/SessionInfo.h"
#include "cashier/TF_MAIN.h"
#include "cashier/till/CashierPage.h"
#include "request/TextCodec.h"
#include "bench/payment/WireRelay.h"
#include "session/tF_dialogbox.h"

using namespace tovan;
using tovan::bench::Clock;
using tovan::bench::WireRelay;

namespace {

const std::string kSourceDir = TOVAN_SOURCE_DIR;
const QString kCode = QStringLiteral("134567890123456780");   // WeChat, paid at once
const QString kAmount = QStringLiteral("12.30");
constexpr int kWarmUp = 10;
constexpr int kRuns = 100;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Figures {
    std::vector<double> values;
    double median() {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    }
    double p90() {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() * 9 / 10];
    }
};

bool writeGbk(const QString &path, const QString &text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    const std::string gbk = Utf8ToGbk(text.toStdString());
    return file.write(gbk.data(), static_cast<qint64>(gbk.size())) == static_cast<qint64>(gbk.size());
}

int fail(const char *what) {
    std::fprintf(stderr, "bench_payment: %s\n", what);
    return 1;
}

}  // namespace

// The offscreen platform warns once per notice that it cannot raise windows.
void quietRaise(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (!message.contains(QStringLiteral("does not support raise()")))
        std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(message));
}

int main(int argc, char **argv) {
    qInstallMessageHandler(quietRaise);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);

    counterpart::Counterpart service(counterpart::Options{kSourceDir + "/demo/deploy.ini", "",
                                                          kSourceDir + "/demo/counterpart-seed.json", true, {}});
    service.Start(0);
    WireRelay relay(service.Port());
    const QString relayBase = QStringLiteral("http://127.0.0.1:%1").arg(relay.Port());

    const QString folderPath = QDir(home.path()).filePath(QStringLiteral("program"));
    QDir(home.path()).mkpath(QStringLiteral("program"));
    if (!QFile::copy(QString::fromStdString(kSourceDir + "/demo/deploy.ini"),
                     QDir(folderPath).filePath(QStringLiteral("deploy.ini"))) ||
        !writeGbk(QDir(folderPath).filePath(QStringLiteral("InfoLog.ini")),
                  QStringLiteral("支付服务地址=%1/Zfmod/\r\n").arg(relayBase)) ||
        !writeGbk(QDir(folderPath).filePath(QStringLiteral("setup.ini")),
                  QStringLiteral("站点信息=前台1号\r\n显示模式=1\r\n打印格式=0\r\n打印机名称=\r\n交班模式=0\r\n"
                                 "退款打单数量=1\r\n支付成功弹框时间=2\r\n")))
        return fail("cannot write the program folder");
    const ProgramFolder folder(folderPath);
    if (LoadDeployment(Settings(), folder).has_value() || !LoadSettings(Settings(), folder))
        return fail("cannot load the program folder");

    const SigningContext context = RequestSigning(Settings());
    BlockingExchange loginExchange;
    const ExchangeResult reply = loginExchange.Send(ExchangeRequest::Get(QString::fromStdString(
        Getloginusers(context, Settings().ServiceBase.toStdString(), "1001", "123456", "loginhx"))));
    const LoginOutcome login = EvaluateLoginReply(reply.Text(), QStringLiteral("1001"));
    if (!reply.ok || !login.session) return fail("the demo cashier cannot log in");
    Session() = *login.session;

    Clock::time_point noticeShown{}, receiptHanded{};
    QString notice;
    SetMessageObserver([&](const ShownMessage &message) {
        noticeShown = Clock::now();
        notice = message.text;
        (message.buttons == 2 ? message.dialog->spb_2 : message.dialog->spd)->click();
    });

    TF_MAIN main(folder);
    auto *page = new CashierPage(main);
    main.AddPage(page);
    main.show();
    main.FormActivate();
    // The receipt is filled on the window's layouts and rendered as the printing system's PDF,
    // so no printer queue's speed enters the figures; the hand-over is the moment it is called.
    const QString receiptPdf = QDir(home.path()).filePath(QStringLiteral("receipt.pdf"));
    Figures rendering;
    bool measuring = false;
    // --no-render leaves the receipt unrendered, so that a profile of the run shows the rest.
    const bool render = !QCoreApplication::arguments().contains(QStringLiteral("--no-render"));
    main.Layouts().SetOutput([&](Report &receipt, const QString &) {
        receiptHanded = Clock::now();
        if (!render) return QString();
        const QString error = WriteReportPdf(receipt, receiptPdf);
        if (measuring) rendering.values.push_back(micros(Clock::now() - receiptHanded));
        return error;
    });

    // The plain round trip: the same kind of signed payment address, a new order each time, as a
    // bare GET (or with the given header fields). Timed right after each payment, so both meet the
    // same state of the machine.
    httplib::Client client("127.0.0.1", relay.Port());
    client.set_keep_alive(true);
    client.set_url_encode(false);
    const auto roundTrip = [&](const httplib::Headers &headers) -> std::optional<double> {
        CodePaymentInput input;
        input.amount = kAmount;
        input.code = kCode;
        input.orderNumber = NextOrderNumber(Settings().Deploy.links);
        const PaymentRequest request = BuildCodePayment(input, Session(), Settings(), RequestSigning(Settings()));
        const QUrl url(request.request.url);
        const std::string target = url.path(QUrl::FullyEncoded).toStdString() +
                                   (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toStdString() : "");
        service.ClearRequests();
        const Clock::time_point sent = Clock::now();
        const auto answer = client.Get(target.c_str(), headers);
        const Clock::time_point answered = Clock::now();
        const auto requests = service.Requests();
        if (!answer || answer->status != 200 || answer->body.find("SUCCESS") == std::string::npos ||
            requests.size() != 1 || !requests[0].signatureValid)
            return std::nullopt;
        return micros(answered - sent);
    };

    // The journal's two writes of one payment, as the payment makes them.
    const QString journalFolder = QDir(home.path()).filePath(QStringLiteral("journal"));
    QDir(home.path()).mkpath(QStringLiteral("journal"));
    PaymentJournal journal;
    if (!journal.Open(journalFolder)) return fail("cannot open the payment journal");
    int journaled = 0;
    // The record before the wire, and both writes.
    const auto journalWrites = [&]() -> std::optional<std::pair<double, double>> {
        JournalEntry entry;
        entry.billNumber = QStringLiteral("B%1").arg(++journaled);
        entry.fen = 1230;
        entry.started = QDateTime::currentDateTime();
        entry.cashier = Session().LoginName;
        const Clock::time_point start = Clock::now();
        if (!journal.Record(entry)) return std::nullopt;
        const Clock::time_point recorded = Clock::now();
        if (!journal.SetState(entry.billNumber, JournalState::Paid, QStringLiteral("T"))) return std::nullopt;
        return std::pair{micros(recorded - start), micros(Clock::now() - start)};
    };

    struct Payments {
        Figures before, wire, toNotice, toReceipt, overhead, overheadToNotice, roundTrip, journal, record;
        int skipped = 0;
    };
    // `noticeSeconds` is setup.ini's success notice time; "0" shows no notice at all.
    const auto measure = [&](const QString &noticeSeconds, Payments &out) {
        Settings().SuccessPopupSeconds = noticeSeconds;
        const bool withNotice = noticeSeconds != QStringLiteral("0");
        for (int run = 0; run < kWarmUp + kRuns; ++run) {
            service.ClearRequests();
            relay.Reset();
            notice.clear();
            receiptHanded = {};
            page->Edit1->setText(kAmount);
            page->Edit2->setText(kCode);
            // What the cashier typed is on screen before the pay button is pressed.
            QCoreApplication::processEvents();
            measuring = run >= kWarmUp;
            const Clock::time_point pressed = Clock::now();
            page->btn_close->click();
            const auto requests = service.Requests();
            if (withNotice != notice.startsWith(QStringLiteral("微信刷卡成功")) || receiptHanded == Clock::time_point{})
                return false;
            // Only the payment's own exchange may pass the relay during a measured payment.
            if (requests.size() != 1 || requests[0].method != "wxfkpay" || !requests[0].signatureValid) {
                ++out.skipped;
                continue;
            }
            if (run < kWarmUp) continue;
            out.before.values.push_back(micros(relay.RequestArrived() - pressed));
            out.wire.values.push_back(micros(relay.ReplySent() - relay.RequestArrived()));
            if (withNotice) {
                out.toNotice.values.push_back(micros(noticeShown - relay.ReplySent()));
                out.overheadToNotice.values.push_back(micros(relay.RequestArrived() - pressed) +
                                                      micros(noticeShown - relay.ReplySent()));
            }
            out.toReceipt.values.push_back(micros(receiptHanded - relay.ReplySent()));
            out.overhead.values.push_back(micros(relay.RequestArrived() - pressed) +
                                          micros(receiptHanded - relay.ReplySent()));
            const std::optional<double> plain = roundTrip({});
            if (!plain) return false;
            out.roundTrip.values.push_back(*plain);
            const auto written = journalWrites();
            if (!written) return false;
            out.record.values.push_back(written->first);
            out.journal.values.push_back(written->second);
        }
        return true;
    };
    Payments noticed, silent;
    if (!measure(QStringLiteral("2"), noticed)) return fail(qPrintable(QStringLiteral("the payment failed: ") + notice));
    if (!measure(QStringLiteral("0"), silent)) return fail("the payment without a notice failed");


    // For comparison only: plain round trips back to back, with nothing between them to cool the
    // caches, as no payment terminal sees them; and asking for compressed replies.
    Figures backToBack, compressedRoundTrip;
    for (const auto &[headers, out] : {std::pair<httplib::Headers, Figures *>{{}, &backToBack},
                                       std::pair<httplib::Headers, Figures *>{{{"Accept-Encoding", "gzip, deflate, br"}},
                                                                              &compressedRoundTrip}}) {
        for (int run = 0; run < kWarmUp + kRuns; ++run) {
            const std::optional<double> plain = roundTrip(headers);
            if (!plain) return fail("the plain round trip was not a paid payment");
            if (run >= kWarmUp) out->values.push_back(*plain);
        }
    }
    SetMessageObserver({});

    const auto row = [](const char *what, Figures &f) {
        std::printf("  %-62s %9.0f %9.0f\n", what, f.median(), f.p90());
    };
    std::printf("code payment on the main window, WeChat paid at once; %d runs after %d warm-up each,\n"
                "each followed by a plain HTTP GET of the same request kind through the same relay\n", kRuns, kWarmUp);
    std::printf("  %-62s %9s %9s\n", "microseconds", "median", "p90");
    const auto report = [&](const char *title, Payments &p, bool withNotice) {
        std::printf("%s (%d skipped: other requests on the wire)\n", title, p.skipped);
        row("pay button -> request on the wire", p.before);
        row("request on the wire -> reply sent (service)", p.wire);
        if (withNotice) row("reply sent -> success notice on screen", p.toNotice);
        row("reply sent -> receipt handed to the printer", p.toReceipt);
        if (withNotice) row("terminal overhead to the notice (button->wire + reply->notice)", p.overheadToNotice);
        row("terminal overhead (button->wire + reply->receipt)", p.overhead);
        row("plain round trip: GET -> whole reply", p.roundTrip);
        row("payment journal: entry before the wire + its final state after", p.journal);
        row("  of which the entry before the wire, synced (synchronous=FULL)", p.record);
        std::printf("  ratio journal / round trip: %.2f\n", p.journal.median() / p.roundTrip.median());
        std::printf("  ratio synced entry / round trip: %.2f\n", p.record.median() / p.roundTrip.median());
        if (withNotice)
            std::printf("  ratio overhead to the notice / round trip: %.2f\n", p.overheadToNotice.median() / p.roundTrip.median());
        std::printf("  ratio terminal overhead / round trip: %.2f (goal <= 1)\n", p.overhead.median() / p.roundTrip.median());
    };
    report("success notice shown (2 s, answered at once)", noticed, true);
    report("no success notice (0 s)", silent, false);
    std::printf("plain HTTP round trips back to back, for comparison\n");
    row("GET -> whole reply", backToBack);
    row("GET with Accept-Encoding: gzip, deflate, br (not asked by the terminal)", compressedRoundTrip);
    std::printf("after the hand-over (not terminal overhead)\n");
    if (render) row("receipt filled and rendered as PDF", rendering);
    return 0;
}
