// The soak: thousands of code payments of mixed scenarios through the real main window against
// the counterpart (paid at once, refused, waiting then paid, waiting then not paid, Alipay, and
// replies cut on the wire that the journal follows up). At the end every payment's state in the
// journal must agree with the order the counterpart stored, and the resident memory after the
// first 200 payments is compared with the end. Not part of the test run:
//   build/bin/bench_soak [payments, default 2000]
#include "cashier/TF_MAIN.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/payment/PaymentFollowUp.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "cashier/till/CashierPage.h"
#include "session/AppSettings.h"
#include "tests/support/TillFixture.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <cstdio>
#include <map>

using namespace tovan;
using Fault = tovan::counterpart::Fault;

namespace {

long ResidentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// The order's state as the counterpart stored it, in the journal's words.
QString ServiceState(counterpart::Counterpart &service, const QString &bill) {
    const std::string state =
        service.QueryValue("SELECT COALESCE((SELECT state FROM orders WHERE bill = '" + bill.toStdString() + "'), '')");
    if (state == "SUCCESS") return QStringLiteral("paid");
    if (state == "CLOSED" || state == "REVOKED") return QStringLiteral("closed");
    return QStringLiteral("not paid");
}

QString JournalWord(JournalState state) {
    switch (state) {
    case JournalState::Paid: return QStringLiteral("paid");
    case JournalState::Closed: return QStringLiteral("closed");
    case JournalState::Ended: return QStringLiteral("not paid");
    default: return QStringLiteral("open");
    }
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int payments = argc > 1 ? std::atoi(argv[1]) : 2000;
    testing::TillFixture fixture;
    const QString problem = fixture.Start();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(problem));
        return 1;
    }
    fixture.Reset();
    Settings().SuccessPopupSeconds = QStringLiteral("0");
    std::unique_ptr<TF_MAIN> main = fixture.OpenMainWindow();
    main->Layouts().SetOutput([](Report &, const QString &) { return QString(); });
    CashierPage &page = testing::TillFixture::Till(*main);
    PaymentController &controller = page.Payment();
    counterpart::Counterpart &service = fixture.Service();

    QStringList bills;
    long residentAfter200 = 0;
    for (int n = 0; n < payments; ++n) {
        const int scenario = n % 10;
        // WeChat codes: the last digit chooses (0-4 paid, 5 waits then paid, 6 waits then NOTPAY,
        // 8 refused); Alipay codes pay at once, or are refused when they end in 9.
        const QString code = scenario < 4  ? QStringLiteral("13456789012345678") + QString::number(scenario)
                             : scenario == 4 ? QStringLiteral("134567890123456785")
                             : scenario == 5 ? QStringLiteral("134567890123456786")
                             : scenario == 6 ? QStringLiteral("134567890123456788")
                             : scenario == 7 ? QStringLiteral("2865432109876543%1").arg(n % 9, 2, 10, QLatin1Char('0'))
                             : scenario == 8 ? QStringLiteral("286543210987654329")
                                             : QStringLiteral("134567890123456781");
        if (scenario == 9) service.AddFault({"/Zfmod/zfmod/wxfkpay.php", Fault::Kind::ResetDuringBody, 0, 0, 500});
        page.Edit1->setText(QString::number(1 + n % 50) + QStringLiteral(".") + QString::number(n % 100));
        page.Edit2->setText(code);
        QTest::keyClick(page.Edit2, Qt::Key_Return);
        service.ClearFaults();
        bills << main->LastBillNumber();
        if (TF_PAYWAIT *wait = controller.PayWait(); wait && wait->isVisible()) {
            for (int tick = 0; tick < 20 && wait->isVisible(); ++tick) {
                wait->Timer1Timer();
                if (wait->TimerClosePause->isActive()) wait->TimerClosePauseTimer();
            }
        }
        if (scenario == 9) controller.FollowUp().TimerFollowUpTimer();
        // The counterpart runs in this process: what it records of each request is not the terminal's.
        fixture.messages.clear();
        service.ClearRequests();
        if (n + 1 == 200) residentAfter200 = ResidentKb();
    }
    const long residentAtEnd = ResidentKb();

    std::map<QString, int> disagreements;
    int open = 0;
    for (const QString &bill : bills) {
        const auto entry = controller.Journal().Find(bill);
        const QString journal = entry ? JournalWord(entry->state) : QStringLiteral("missing");
        const QString stored = ServiceState(service, bill);
        if (journal == QStringLiteral("open")) ++open;
        if (journal != stored) ++disagreements[journal + QStringLiteral(" / ") + stored];
    }
    int disagreeing = 0;
    for (const auto &[kind, count] : disagreements) disagreeing += count;
    const double perThousand = payments > 200 ? (residentAtEnd - residentAfter200) * 1000.0 / (payments - 200) : 0;
    std::printf("soak: %d payments, %d journal entries disagree with the service, %d still open\n", payments,
                disagreeing, open);
    for (const auto &[kind, count] : disagreements) std::printf("  journal / service %s: %d\n", qPrintable(kind), count);
    std::printf("soak: resident memory %ld kB after 200 payments, %ld kB at the end: %.0f kB per 1000 payments "
                "(goal: at most 2048)\n",
                residentAfter200, residentAtEnd, perThousand);
    return disagreements.empty() && perThousand <= 2048 ? 0 : 1;
}
