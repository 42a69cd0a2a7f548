// Payments on the real main window after a login at the counterpart: its busy guard, its
// payment progress with the time-out, and the receipt on its printed layouts.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "session/AppSettings.h"
#include "counterpart/Counterpart.h"
#include "request/exchange/Exchange.h"
#include "session/LocalFiles.h"
#include "session/LoginReply.h"
#include "cashier/MainProgress.h"
#include "cashier/payment/MainWindowPayment.h"
#include "cashier/printing/ReportPrinter.h"
#include "request/RequestCatalogue.h"
#include "session/SessionInfo.h"
#include "cashier/TF_MAIN.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "session/tF_dialogbox.h"

using namespace tovan;
using Fault = tovan::counterpart::Fault;

namespace {

const std::string kSourceDir = TOVAN_SOURCE_DIR;

}  // namespace

class TestMainWindowPayment : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<counterpart::Counterpart> service;
    QStringList messages;
    std::unique_ptr<TF_MAIN> main;
    PaymentController *payment = nullptr;   // owned by the main window
    QStringList pdfs;

    QString folderPath() const { return QDir(home.path()).filePath(QStringLiteral("program")); }

    void pay(const QString &amount, const QString &code) {
        main->Edit1->setText(amount);
        main->Edit2->setText(code);
        QTest::keyClick(main->Edit2, Qt::Key_Return);
    }

private slots:
    void initTestCase() {
        QVERIFY(home.isValid());
        qputenv("XDG_CONFIG_HOME", QDir(home.path()).filePath(QStringLiteral("config")).toUtf8());
        service = std::make_unique<counterpart::Counterpart>(counterpart::Options{
            kSourceDir + "/demo/deploy.ini", "", kSourceDir + "/demo/counterpart-seed.json", true, {}});
        service->Start(0);
        QDir(home.path()).mkpath(QStringLiteral("program"));
        QVERIFY(QFile::copy(QString::fromStdString(kSourceDir + "/demo/deploy.ini"),
                            QDir(folderPath()).filePath(QStringLiteral("deploy.ini"))));
        QVERIFY(WriteLines(QDir(folderPath()).filePath(QStringLiteral("InfoLog.ini")),
                           {QStringLiteral("支付服务地址=%1/Zfmod/").arg(QString::fromStdString(service->BaseUrl()))}));
        QVERIFY(WriteLines(QDir(folderPath()).filePath(QStringLiteral("setup.ini")),
                           {QStringLiteral("站点信息=前台1号"), QStringLiteral("显示模式=1"),
                            QStringLiteral("打印格式=1"), QStringLiteral("打印机名称="), QStringLiteral("交班模式=0")}));
        QVERIFY(!LoadDeployment(Settings(), ProgramFolder(folderPath())).has_value());
        QVERIFY(LoadSettings(Settings(), ProgramFolder(folderPath())));
        SigningContext context;
        context.requestKey = Settings().Deploy.keys.requestKey;
        context.tokenKey = Settings().Deploy.keys.tokenKey;
        const ExchangeResult reply = BlockingExchange().Send(ExchangeRequest::Get(QString::fromStdString(
            Getloginusers(context, Settings().ServiceBase.toStdString(), "1001", "123456", "loginhx"))));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        const LoginOutcome login = EvaluateLoginReply(reply.Text(), QStringLiteral("1001"));
        QVERIFY2(login.session.has_value(), qPrintable(login.refusal.text));
        Session() = *login.session;
        SetMessageObserver([this](const ShownMessage &message) {
            messages << message.text;
            (message.buttons == 2 ? message.dialog->spb_2 : message.dialog->spd)->click();
        });
    }
    void cleanupTestCase() { SetMessageObserver({}); }

    void init() {
        messages.clear();
        pdfs.clear();
        service->ClearFaults();
        main = std::make_unique<TF_MAIN>(ProgramFolder(folderPath()));
        main->show();
        main->FormActivate();
        PaymentHost host = MainWindowPaymentHost(*main);
        // Receipts go to PDF files through the printing system's own PDF output.
        host.printReceipt = [this](const PaymentReceiptValues &values) {
            PrintLayouts &layouts = main->pan_print();
            layouts.FillPaymentReceipt(values);
            const QString path = QDir(home.path()).filePath(QStringLiteral("receipt%1.pdf").arg(pdfs.size()));
            pdfs << path;
            return WriteReportPdf(layouts.PaymentReceipt(), path);
        };
        payment = AttachPayment(*main, ProgramFolder(folderPath()), std::move(host));
    }
    void cleanup() {
        main.reset();
    }

    void couponAndPaymentOnTheCashierPage() {
        QVERIFY(main->spd_fkfs1->isEnabled());
        QTest::mouseClick(main->Goods[2], Qt::LeftButton);
        QCOMPARE(main->gn[2]->text(), QStringLiteral("1"));
        pay(QStringLiteral("12.30"), QStringLiteral("134567890123456780"));
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith(QStringLiteral("微信刷卡成功，订单号:")));
        QCOMPARE(main->gn[2]->text(), QStringLiteral("0"));
        QVERIFY(main->LastBillNumber().startsWith(QStringLiteral("88880001S")));
        QVERIFY(!main->Busy());
        QVERIFY(main->Edit1->text().isEmpty() && main->Edit2->text().isEmpty());
        // Print format "1": the 58 mm receipt, written as a PDF.
        QVERIFY(main->pan_print().uses58mm());
        QCOMPARE(pdfs.size(), 1);
        QVERIFY(QFileInfo(pdfs[0]).size() > 0);
        const std::string bill = main->LastBillNumber().toStdString();
        QCOMPARE(QString::fromStdString(service->QueryValue("SELECT total_fen FROM orders WHERE bill = '" + bill + "'")),
                 QStringLiteral("1230"));
    }

    void bossCardCaptionsLastOnePrintOnly() {
        const auto caption = [this](const char *name) {
            return main->pan_print().QuickRep1->label(QString::fromLatin1(name)).caption;
        };
        pay(QStringLiteral("20"), QStringLiteral("8800000000001L"));
        QCOMPARE(caption("QRL_YHSFN"), QStringLiteral("姓名:"));
        QCOMPARE(caption("QRL_zfyhname"), QStringLiteral("卡号:"));
        QCOMPARE(caption("QRL_YHSF"), QStringLiteral("陈总"));
        pay(QStringLiteral("20"), QStringLiteral("134567890123456780"));
        QCOMPARE(caption("QRL_YHSFN"), QStringLiteral("用户实付:"));
        QCOMPARE(caption("QRL_zfyhname"), QStringLiteral("微信优惠:"));
        QCOMPARE(pdfs.size(), 2);
    }

    void receiptAfterWaitingOnTheNarrowLayout() {
        pay(QStringLiteral("7.5"), QStringLiteral("134567890123456785"));
        TF_PAYWAIT *wait = payment->PayWait();
        QVERIFY(wait && wait->isVisible());
        wait->Timer1->setInterval(24 * 3600 * 1000);
        for (int tick = 0; tick < 5 && wait->isVisible(); ++tick) wait->Timer1Timer();
        QVERIFY(!wait->isVisible());
        QCOMPARE(pdfs.size(), 1);
        QVERIFY(main->pan_print().uses58mm());
        QCOMPARE(main->pan_print().QuickRep1->label(QStringLiteral("QRL_JYFS")).caption, QStringLiteral("微信"));
        QCOMPARE(main->pan_print().QuickRep58->label(QStringLiteral("QRL_TOTAL2")).caption, QStringLiteral("7.5"));
    }

    void noSuccessNoticeAtZeroSecondsButStillAReceipt() {
        const QString seconds = Settings().SuccessPopupSeconds;
        Settings().SuccessPopupSeconds = QStringLiteral("0");
        pay(QStringLiteral("3"), QStringLiteral("280000000000000010"));
        Settings().SuccessPopupSeconds = seconds;
        QVERIFY(messages.isEmpty());
        QCOMPARE(pdfs.size(), 1);
    }

    // The main window's controls are not told one by one that a message blocks it, yet a click on
    // the pay button while the success notice is up still reaches nothing.
    void theMainWindowTakesNoInputWhileTheNoticeIsUp() {
        int payments = 0;
        SetMessageObserver([&](const ShownMessage &message) {
            messages << message.text;
            main->Edit1->setText(QStringLiteral("1"));
            main->Edit2->setText(QStringLiteral("134567890123456780"));
            const QPoint pay = main->btn_close->mapTo(main.get(), main->btn_close->rect().center());
            QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, pay);
            for (const auto &request : service->Requests()) payments += request.method == "wxfkpay";
            message.dialog->spd->click();
        });
        service->ClearRequests();
        pay(QStringLiteral("2"), QStringLiteral("134567890123456780"));
        SetMessageObserver([this](const ShownMessage &message) {
            messages << message.text;
            (message.buttons == 2 ? message.dialog->spb_2 : message.dialog->spd)->click();
        });
        QCOMPARE(messages.size(), 1);
        QCOMPARE(payments, 1);
        // Once the notice is gone the window answers again.
        pay(QStringLiteral("2"), QStringLiteral("134567890123456780"));
        QCOMPARE(messages.size(), 2);
    }

    void busyMainWindowTurnsThePaymentAway() {
        main->StartPaymentProgress(QStringLiteral("正在请求付款"));
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QCOMPARE(messages, QStringList{kBusyNoticeText});
        main->ResetProgress();
    }

    void paymentTimeOutDropsTheRequest() {
        service->AddFault({"/Zfmod/zfmod/wxfkpay.php", Fault::Kind::Delay, 1, 1500, 500});
        // While the reply is awaited the payment progress ticks past its limit.
        QTimer::singleShot(0, this, [this] {
            for (int tick = 0; tick < 130 && main->IdHTTP1().IsOpen(); ++tick) main->timecntTimer();
        });
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QVERIFY(messages.contains(kPaymentTimedOut));
        QCOMPARE(messages.size(), 2);   // the time-out notice, then the dropped request's error
        QVERIFY(!main->Busy());
        QVERIFY(main->Edit1->text().isEmpty());
        QVERIFY(pdfs.isEmpty());
    }
};

QTEST_MAIN(TestMainWindowPayment)
#include "TestMainWindowPayment.moc"
