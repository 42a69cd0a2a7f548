// The terminal's own share of a code payment, against a plain HTTP round trip of the same
// request to the same counterpart, in one run.
//
// The real main window is logged in at the in-process counterpart and paid offscreen through
// its pay button. A relay in front of the counterpart notes when the request's first byte is
// on the wire and when the reply's last bytes went back; a message observer notes when the
// success notice is on screen, and the receipt printer of the window's payment host notes when
// the receipt is handed over. Terminal overhead = (button → request on the wire) + (reply sent
// → receipt handed to the printer). The round trip is a plain cpp-httplib GET of a freshly
// signed payment address of the same kind, through the same relay.
#include <httplib.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "AppSettings.h"
#include "Counterpart.h"
#include "Exchange.h"
#include "LoginReply.h"
#include "MainWindowPayment.h"
#include "PaymentRequests.h"
#include "PaymentRules.h"
#include "ReportPrinter.h"
#include "RequestCatalogue.h"
#include "SessionInfo.h"
#include "TF_MAIN.h"
#include "TextCodec.h"
#include "WireRelay.h"
#include "tF_dialogbox.h"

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

int main(int argc, char **argv) {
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

    SigningContext context;
    context.requestKey = Settings().Deploy.keys.requestKey;
    context.tokenKey = Settings().Deploy.keys.tokenKey;
    const ExchangeResult reply = BlockingExchange().Send(ExchangeRequest::Get(QString::fromStdString(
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
    main.show();
    main.FormActivate();
    PaymentHost host = MainWindowPaymentHost(main);
    // The receipt is filled on the window's layouts and rendered as the printing system's PDF,
    // so no printer queue's speed enters the figures; the hand-over is the moment it is called.
    const QString receiptPdf = QDir(home.path()).filePath(QStringLiteral("receipt.pdf"));
    Figures rendering;
    host.printReceipt = [&](const PaymentReceiptValues &values) {
        receiptHanded = Clock::now();
        PrintLayouts &layouts = main.pan_print();
        layouts.FillPaymentReceipt(values);
        const QString error = WriteReportPdf(layouts.PaymentReceipt(), receiptPdf);
        rendering.values.push_back(micros(Clock::now() - receiptHanded));
        return error;
    };
    AttachPayment(main, folder, std::move(host));

    Figures before, wire, toNotice, toReceipt, overhead;
    int skipped = 0;
    for (int run = 0; run < kWarmUp + kRuns; ++run) {
        service.ClearRequests();
        relay.Reset();
        notice.clear();
        receiptHanded = {};
        main.Edit1->setText(kAmount);
        main.Edit2->setText(kCode);
        const Clock::time_point pressed = Clock::now();
        main.btn_close->click();
        const auto requests = service.Requests();
        if (!notice.startsWith(QStringLiteral("微信刷卡成功")) || receiptHanded == Clock::time_point{})
            return fail(qPrintable(QStringLiteral("the payment did not succeed: ") + notice));
        // Only the payment's own exchange may pass the relay during a measured payment.
        if (requests.size() != 1 || requests[0].method != "wxfkpay" || !requests[0].signatureValid) {
            ++skipped;
            continue;
        }
        if (run < kWarmUp) continue;
        before.values.push_back(micros(relay.RequestArrived() - pressed));
        wire.values.push_back(micros(relay.ReplySent() - relay.RequestArrived()));
        toNotice.values.push_back(micros(noticeShown - relay.ReplySent()));
        toReceipt.values.push_back(micros(receiptHanded - relay.ReplySent()));
        overhead.values.push_back(micros(relay.RequestArrived() - pressed) + micros(receiptHanded - relay.ReplySent()));
    }
    rendering.values.erase(rendering.values.begin(), rendering.values.begin() + kWarmUp);

    // The plain round trip: the same kind of signed payment address, a new order each time.
    httplib::Client client("127.0.0.1", relay.Port());
    client.set_keep_alive(true);
    client.set_url_encode(false);
    Figures roundTrip;
    for (int run = 0; run < kWarmUp + kRuns; ++run) {
        CodePaymentInput input;
        input.amount = kAmount;
        input.code = kCode;
        input.orderNumber = NextOrderNumber(Settings().Deploy.links);
        const PaymentRequest request = BuildCodePayment(input, Session(), Settings(), PaymentSigning(Settings()));
        const QUrl url(request.request.url);
        const std::string target = url.path(QUrl::FullyEncoded).toStdString() +
                                   (url.hasQuery() ? "?" + url.query(QUrl::FullyEncoded).toStdString() : "");
        service.ClearRequests();
        const Clock::time_point sent = Clock::now();
        const auto answer = client.Get(target.c_str());
        const Clock::time_point answered = Clock::now();
        const auto requests = service.Requests();
        if (!answer || answer->status != 200 || answer->body.find("SUCCESS") == std::string::npos ||
            requests.size() != 1 || !requests[0].signatureValid)
            return fail("the plain round trip was not a paid payment");
        if (run >= kWarmUp) roundTrip.values.push_back(micros(answered - sent));
    }
    SetMessageObserver({});

    const double overheadMedian = overhead.median(), roundTripMedian = roundTrip.median();
    std::printf("code payment, WeChat paid at once, %d runs after %d warm-up (%d skipped: other requests)\n", kRuns,
                kWarmUp, skipped);
    std::printf("%-48s %10s %10s\n", "microseconds", "median", "p90");
    std::printf("%-48s %10.0f %10.0f\n", "pay button -> request on the wire", before.median(), before.p90());
    std::printf("%-48s %10.0f %10.0f\n", "request on the wire -> reply sent (service)", wire.median(), wire.p90());
    std::printf("%-48s %10.0f %10.0f\n", "reply sent -> success notice on screen", toNotice.median(), toNotice.p90());
    std::printf("%-48s %10.0f %10.0f\n", "reply sent -> receipt handed to the printer", toReceipt.median(),
                toReceipt.p90());
    std::printf("%-48s %10.0f %10.0f\n", "terminal overhead (button->wire + reply->receipt)", overheadMedian,
                overhead.p90());
    std::printf("%-48s %10.0f %10.0f\n", "plain HTTP round trip, same request kind", roundTripMedian, roundTrip.p90());
    std::printf("%-48s %10.0f %10.0f\n", "(after the hand-over: receipt rendered as PDF)", rendering.median(),
                rendering.p90());
    std::printf("ratio terminal overhead / round trip: %.2f (goal <= 1)\n", overheadMedian / roundTripMedian);
    return 0;
}
