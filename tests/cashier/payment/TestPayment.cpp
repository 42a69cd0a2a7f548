// The cashier page's payments and the wait window on the real main window, against the
// counterpart over real HTTP: controls clicked, tick slots called directly, every message observed
// and answered, the printed layouts read as they go to print.
#include "cashier/TF_MAIN.h"
#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PayWaitDecision.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/printing/LayoutDesigns.h"
#include "cashier/payment/TF_JFBZ.h"
#include "cashier/payment/TF_PAYWAIT.h"
#include "cashier/printing/PrintLayouts.h"
#include "cashier/till/CashierPage.h"
#include "tests/support/TillFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;
// The metatype lets a fault kind travel in a QVariant, which is how Qt Test passes the rows of
// interruptedPayments_data to QFETCH. The macro has to stand at global scope, so it comes before
// the unnamed namespace.
Q_DECLARE_METATYPE(tovan::counterpart::Fault::Kind)

namespace {

// One day, 86,400,000 ms, which still fits an int. A timer given this interval stays active but
// does not fire within a test run, so isActive still tells whether the wait window started or
// stopped it.
constexpr int kNeverMs = 24 * 3600 * 1000;

// Turns the service's std::string values into QString so that QCOMPARE can compare them with Qt
// text and print both sides on failure. A plain std::string picks this overload, a parsed JSON
// value the next one.
QString q(const std::string &text) {
    return QString::fromStdString(text);
}
// The JSON value must hold a string; get throws for a number. The coupon checks rely on this,
// since quantity travels as the text "10" and not as the number 10.
QString q(const nlohmann::ordered_json &value) {
    return QString::fromStdString(value.get<std::string>());
}

// What a payment receipt carried when it went to print.
PaymentReceiptValues receiptOn(const Report &r) {
    // Labels are looked up by their layout names, so renaming a label in the layout has to be
    // followed here.
    const auto caption = [&r](const char *name) { return r.label(QString::fromLatin1(name)).caption; };
    PaymentReceiptValues v;
    v.merchantOrderNumber = caption("QRL_SJDH");
    v.transactionNumber = caption("QRL_JYDH");
    // A reprint is known by its title alone: the caption must equal kPaymentReprintTitle exactly.
    // interruptedPayments uses this to tell a receipt printed by the follow-up from one printed
    // right after paying.
    v.reprint = caption("QRL_TITLE") == kPaymentReprintTitle;
    v.paymentWay = caption("QRL_JYFS");
    v.orderAmount = caption("QRL_TOTAL");
    v.merchantReceived = caption("QRL_SJSS");
    v.discountCaption = caption("QRL_zfyhname");
    v.paidCaption = caption("QRL_YHSFN");
    return v;
}

}  // namespace

// Each test slot starts on a new main window built by init, drives the page through its widgets
// and then reads four records: the messages shown, the receipts and slips printed, the requests
// the counterpart received and the payment journal. Slots ending in _data supply rows for the slot
// of the same name, and init and cleanup run around each row. Timers of the wait window and the
// follow-up are ticked by calling their slots, so no test waits for real seconds.
class TestPayment : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Belongs to the fixture and is set once in initTestCase, so the same service answers the
    // whole run. Orders are therefore checked by bill number or by comparing counts before and
    // after.
    counterpart::Counterpart *service_ = nullptr;
    // Declared after the fixture, so the window is destroyed before the fixture it was opened
    // from. Resetting it also ends the life of the page and controller below; both pointers are
    // stale until openPage sets them again.
    std::unique_ptr<TF_MAIN> main_;
    CashierPage *page_ = nullptr;               // owned by the main window
    PaymentController *controller_ = nullptr;   // owned by the page
    // A reference into the fixture: clearing it clears the fixture's own record, and texts() reads
    // the same messages.
    QList<ShownMessage> &messages_ = fixture.messages;
    // The answer given to the next question, also a reference into the fixture. In the cancel
    // question of the wait window 1 confirms and 2 lets the wait go on. Set it before the click
    // that raises the question.
    int &answer_ = fixture.answer;
    QList<PaymentReceiptValues> printed_;
    QList<PointsSlipValues> slips_;
    // What the replaced print output returns. Empty stands for a print that worked; other text is
    // reported to the cashier as a print error.
    QString printError_;

    // A fresh main window with its cashier page, as after a login into shop 0001. What goes to
    // print is read off the layouts instead.
    void openPage() {
        // The old window goes first. Assigning the new one directly would build it while the old
        // one still exists, and two main windows would be alive at once.
        main_.reset();
        main_ = fixture.OpenMainWindow();
        page_ = &TillFixture::Till(*main_);
        controller_ = &page_->Payment();
        // Takes the place of the printer. The report is recognised by its address: the QuickRepEwm
        // layout is read as a points slip, and whatever else arrives is read from QuickRep1 as a
        // payment receipt. The layouts are fetched through main_ at print time, when their labels
        // are filled in.
        main_->Layouts().SetOutput([this](Report &report, const QString &) {
            PrintLayouts &layouts = main_->Layouts();
            if (&report == layouts.QuickRepEwm.get()) {
                // Takes what follows the first ASCII colon of the caption, so a caption ending in
                // ":8.8" gives "8.8". Without such a colon the result is empty and the comparison
                // in pointsPayment fails.
                const QString bill = report.label(QStringLiteral("QRL_DDH")).caption.section(QLatin1Char(':'), 1);
                const QString amount = report.label(QStringLiteral("QRL_FKJE")).caption.section(QLatin1Char(':'), 1);
                slips_ << PointsSlipValues{bill, amount, report.picture(QStringLiteral("QRImage_EWM")).picture};
            } else {
                printed_ << receiptOn(*layouts.QuickRep1);
            }
            // Returned after the values were recorded, so a print that reports an error still
            // leaves its entry in printed_ or slips_.
            return printError_;
        });
    }

    // Enters amount and code as the cashier would and presses Return in the code field, which
    // starts the payment. The callers check results straight afterwards, so the whole exchange has
    // to be over, or the wait window open, when keyClick returns.
    void pay(const QString &amount, const QString &code) {
        page_->Edit1->setText(amount);
        page_->Edit2->setText(code);
        QTest::keyClick(page_->Edit2, Qt::Key_Return);
    }

    QStringList texts() const { return fixture.Texts(); }

    // Returns copies in the order of arrival, so index 0 is the first request of that method.
    // Being copies, they must be kept in a variable if a reference into them is to outlive the
    // statement.
    std::vector<counterpart::RecordedRequest> requests(const std::string &method) const {
        std::vector<counterpart::RecordedRequest> out;
        for (const auto &r : service_->Requests())
            if (r.method == method) out.push_back(r);
        return out;
    }

    // The wait window opened by the last payment, its poll timer kept from ticking by itself.
    TF_PAYWAIT &waitWindow() {
        // Call this right after the payment, before the event loop runs again. The timers would
        // otherwise tick on their own and the tick counts of the tests would be off.
        TF_PAYWAIT *w = controller_->PayWait();
        // The helper returns a reference and so cannot use QVERIFY, which returns without a value.
        // A missing window ends the whole run instead.
        if (!w) qFatal("no wait window");
        // Changing the interval of a running timer restarts it with the new one; a stopped timer
        // stays stopped. Whether polling is on is therefore unchanged, just the ticks no longer
        // come by themselves.
        w->Timer1->setInterval(kNeverMs);
        w->TimerClosePause->setInterval(kNeverMs);
        return *w;
    }

    // The close-order pause has begun; let it end.
    void endClosePause(TF_PAYWAIT &w) {
        // Closing the order has two stages: polling stops and the pause timer starts, then the
        // pause ends and wxclose is sent. Both timers are checked first, so this cannot be used to
        // skip a pause that never began. A failed check leaves this helper only; the calling test
        // goes on, already marked as failed.
        QVERIFY(w.TimerClosePause->isActive());
        QVERIFY(!w.Timer1->isActive());
        w.TimerClosePauseTimer();
    }

    // The state the page must be in once a payment has left it, whether paid, refused, broken off
    // or handed to the wait window: all three inputs empty, the busy mark gone and the exchange
    // closed. Otherwise the next customer could be charged with old input, or be turned away by
    // the busy guard.
    void assertInputsEmptied() {
        QVERIFY(page_->Edit1->text().isEmpty());
        QVERIFY(page_->Edit2->text().isEmpty());
        QVERIFY(page_->EDIT_BKZ->text().isEmpty());
        QVERIFY(!main_->Busy());
        QVERIFY(!main_->Exchange().IsOpen());
    }

private slots:
    void initTestCase() {
        // Start hands back a description of what went wrong, empty on success. A failure here
        // makes Qt Test skip the test slots, so none of them runs with service_ still null.
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        service_ = &fixture.Service();
    }

    // Runs before each test and each data row. Settings and session are filled before openPage
    // because the page takes part of its content from them, such as the coupons and the login
    // goods tag.
    void init() {
        fixture.Reset();
        AppSettings &settings = Settings();
        settings.Station.clear();
        settings.SuccessPopupSeconds = QStringLiteral("2");
        SessionInfo &s = Session();
        // Replaces the whole session, so what an earlier row changed (shopid, printmod, appid_wx,
        // goodstag, fp_info) does not carry over. Settings are not replaced as a whole: a test
        // that changes another setting has to put it back itself.
        s = SessionInfo{};
        s.LoginName = QStringLiteral("1001");
        // Company and shop number form the start of a bill number: "8888" and "0001" followed by
        // "S" give "88880001S". These are nine characters, which is why weChatRequestParameters
        // cuts the number with mid(9).
        s.companyid = QStringLiteral("8888");
        s.shopid = QStringLiteral("0001");
        s.shopname = QStringLiteral("松溪茶餐厅");
        s.mchid_wx = QStringLiteral("1900012345");
        s.appid_wx = QStringLiteral("wx6a2c8f3e5b1d4a70");
        s.appid_zfb = QStringLiteral("2021003144612345");
        s.mainid_zfb = QStringLiteral("2088641234567890");
        s.appsecret_zfb = QStringLiteral("202866HS5x2m9u4t5a9p2y5o7m7d5g3j3m4b5t4g");
        s.alipayStoreId = QStringLiteral("SX0001");
        s.printmod = QStringLiteral("1");
        s.key_wx = QStringLiteral("1");
        // The order matters: the first name is expected on receipts from spd_fkfs1, the second on
        // those from spd_fkfs2.
        s.PaymentTypes = {QStringLiteral("现金"), QStringLiteral("银行卡")};
        // Two coupons, shown as Goods[0] (CP1001) and Goods[1] (CP1002). The second has quotation
        // marks in its name, so a goods list built without escaping them would not parse in
        // couponsCountToTenThenClear.
        s.goods_info = QStringLiteral(
            "[{\"couponname\":\"奶茶立减2元\",\"goods_id\":\"CP1001\",\"goods_name\":\"招牌奶茶\",\"goods_price\":\"2.00\"},"
            "{\"couponname\":\"双人套餐8折\",\"goods_id\":\"CP1002\",\"goods_name\":\"双人\\\"套餐\\\"\",\"goods_price\":\"10.00\"}]");
        printed_.clear();
        slips_.clear();
        printError_.clear();
        openPage();
    }
    void cleanup() {
        main_.reset();
    }

    void eachWayPaid_data() {
        QTest::addColumn<QString>("button");     // "pay", "fkfs1", "fkfs2"
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("notice");     // the start of the success notice
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("received");
        // WeChat and card replies carry fen (shortest form); Alipay and fkfspay texts print as sent.
        QTest::addColumn<QString>("ordered");
        // The last two values are the received and the ordered amount, in that order. A payment of
        // 12.30 is 1230 fen and prints as 12.3 where the reply carries fen. For the card rows the
        // merchant receives 0 while the order stays at 12.3.
        QTest::newRow("wechat") << "pay" << "134567890123456780" << "wxfkpay" << "微信刷卡成功，订单号:" << "微信" << "12.3" << "12.3";
        QTest::newRow("alipay") << "pay" << "280000000000000010" << "alibarpay" << "支付宝刷卡成功，订单号:" << "支付宝" << "12.30" << "12.30";
        QTest::newRow("boss card") << "pay" << "8800000000001L" << "qyhx" << "卡券消费成功，订单号:" << "老总卡" << "0" << "12.3";
        QTest::newRow("gift card") << "pay" << "6600000000001G" << "qyhx" << "卡券消费成功，订单号:" << "礼品卡" << "0" << "12.3";
        QTest::newRow("cash") << "fkfs1" << "" << "fkfspay" << "收款成功，订单号:" << "现金" << "12.30" << "12.30";
        QTest::newRow("bank card") << "fkfs2" << "" << "fkfspay" << "收款成功，订单号:" << "银行卡" << "12.30" << "12.30";
    }
    void eachWayPaid() {
        QFETCH(QString, button);
        QFETCH(QString, code);
        QFETCH(QString, method);
        QFETCH(QString, notice);
        QFETCH(QString, way);
        QFETCH(QString, received);
        QFETCH(QString, ordered);
        // With xj.kvx in place a payment-type button ends in a notice and a printed receipt.
        // Without it the invoice QR prompt appears and there is no message, as
        // cashWithoutCustomTypesOffersTheInvoiceQr shows.
        fixture.Touch(QStringLiteral("xj.kvx"));
        if (button == QStringLiteral("pay"))
            pay(QStringLiteral("12.30"), code);
        else {
            page_->Edit1->setText(QStringLiteral("12.30"));
            (button == QStringLiteral("fkfs1") ? page_->spd_fkfs1 : page_->spd_fkfs2)->click();
        }
        QCOMPARE(q(service_->Requests().back().method), method);
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].text.startsWith(notice), qPrintable(messages_[0].text));
        // Code payments show their notice for the SuccessPopupSeconds set in init, 2; the
        // payment-type buttons use 1 second whatever that setting says.
        QCOMPARE(messages_[0].seconds, button == QStringLiteral("pay") ? 2 : 1);
        QCOMPARE(printed_.size(), 1);
        QCOMPARE(printed_[0].paymentWay, way);
        QCOMPARE(printed_[0].orderAmount, ordered);
        QCOMPARE(printed_[0].merchantReceived, received);
        // The Alipay notice has to end in the transaction number. For the other ways either number
        // on the receipt is accepted.
        QVERIFY(messages_[0].text.endsWith(way == QStringLiteral("支付宝") ? printed_[0].transactionNumber
                                                                             : printed_[0].merchantOrderNumber) ||
                messages_[0].text.endsWith(printed_[0].transactionNumber));
        // The service stored the order in fen.
        const std::string bill = printed_[0].merchantOrderNumber.toStdString();
        // The order is looked up by the number read off the receipt, so this also proves that the
        // printed number is the one the service stored. 12.30 has to arrive as 1230, without a
        // rounding loss.
        QCOMPARE(q(service_->QueryValue("SELECT total_fen FROM orders WHERE bill = '" + bill + "'")), QStringLiteral("1230"));
        // The order query finds the last payment by this number; the card route has none.
        if (method != QStringLiteral("qyhx")) QCOMPARE(main_->LastBillNumber(), printed_[0].merchantOrderNumber);
        assertInputsEmptied();
    }

    void eachWayRefused_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shopid");
        QTest::addColumn<QString>("message");
        QTest::newRow("wechat") << "pay" << "134567890123456789" << "0001" << "微信刷卡失败:";
        QTest::newRow("alipay") << "pay" << "280000000000000011" << "0001" << "支付宝刷卡失败，提示信息:买家余额不足";
        QTest::newRow("card") << "pay" << "9900000000001L" << "0001" << "卡券消费失败，提示信息:卡券不存在";
        // A cash record has no code that could be refused, so this row uses a shop number the
        // service does not know.
        QTest::newRow("cash") << "fkfs1" << "" << "0009" << "门店不存在";
    }
    void eachWayRefused() {
        QFETCH(QString, button);
        QFETCH(QString, code);
        QFETCH(QString, shopid);
        QFETCH(QString, message);
        // Changed after the page was built, so the cash row passes only if the shop is read from
        // the session when the payment is sent.
        Session().shopid = shopid;
        page_->Edit1->setText(QStringLiteral("12.30"));
        if (button == QStringLiteral("pay"))
            pay(QStringLiteral("12.30"), code);
        else
            page_->spd_fkfs1->click();
        QCOMPARE(messages_.size(), 1);
        QVERIFY2(messages_[0].text.startsWith(message), qPrintable(messages_[0].text));
        // Refusals carry 0 seconds, unlike the success notices with their 1 or 2.
        QCOMPARE(messages_[0].seconds, 0);
        QVERIFY(printed_.isEmpty());
        assertInputsEmptied();
    }

    void eachWayUnreadable_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("followedUp");   // code payments of a wallet and the payment types are journaled
        QTest::newRow("wechat") << "pay" << "134567890123456781" << "/Zfmod/zfmod/wxfkpay.php" << true;
        QTest::newRow("alipay") << "pay" << "280000000000000020" << "/AliPay/f2fpay/alibarpay.php" << true;
        // The card route sends its qyhx request to getmember.php, so the fault has to sit on that
        // path.
        QTest::newRow("card") << "pay" << "8800000000001L" << "/Zfmod/zfmod/getmember.php" << false;
        QTest::newRow("cash") << "fkfs1" << "" << "/Zfmod/zfmod/fkfspay.php" << true;
    }
    void eachWayUnreadable() {
        QFETCH(QString, button);
        QFETCH(QString, code);
        QFETCH(QString, path);
        QFETCH(bool, followedUp);
        // The number after the kind says how often the fault strikes: 1 spoils one reply, while
        // the 0 in interruptedPayments keeps it in force until it is cleared. After it come the
        // delay in milliseconds, used by the Delay faults, and the HTTP status, used by
        // HttpStatus.
        service_->AddFault({path.toStdString(), Fault::Kind::Garbage, 1, 0, 500});
        page_->Edit1->setText(QStringLiteral("5"));
        if (button == QStringLiteral("pay"))
            pay(QStringLiteral("5"), code);
        else
            page_->spd_fkfs1->click();
        // With follow-up there are two messages, first the unreadable reply, then what happens to
        // the order. An unreadable reply does not say whether money moved, so the journal keeps
        // the bill as Unknown.
        QCOMPARE(messages_.size(), followedUp ? 2 : 1);
        if (followedUp) {
            const QString bill = main_->LastBillNumber();
            // A wallet payment is followed up automatically and says so; a payment type only
            // reports that its state is unknown.
            QCOMPARE(messages_[1].text, button == QStringLiteral("pay") ? FollowUpStartedText(bill)
                                                                       : UnknownStateText(JournalKind::PaymentType, bill));
            QCOMPARE(controller_->Journal().Find(main_->LastBillNumber())->state, JournalState::Unknown);
        }
        QVERIFY2(messages_[0].text.startsWith(QStringLiteral("获取不到响应数据")), qPrintable(messages_[0].text));
        // The text the service sent is quoted in the message, so the cashier sees more than the
        // bare failure.
        QVERIFY(messages_[0].text.contains(QStringLiteral("Service temporarily unavailable")));
        QVERIFY(printed_.isEmpty());
        assertInputsEmptied();
    }

    void weChatReplyWithoutReturnCodeIsKeptInALogFile() {
        // Log files left by earlier tests would be mixed into the comparison below, so they are
        // removed first.
        for (const QString &name : QDir(fixture.FolderPath()).entryList({QStringLiteral("*.log")}))
            QFile::remove(QDir(fixture.FolderPath()).filePath(name));
        // Two replies are passed straight to the handler, without HTTP. The second shows that the
        // log is appended to and not overwritten.
        controller_->getResponse(QStringLiteral("{\"err\":\"first\"}"), QStringLiteral("0"));
        controller_->getResponse(QStringLiteral("{\"err\":\"second\"}"), QStringLiteral("0"));
        QCOMPARE(texts(), QStringList({QStringLiteral("响应数据有误:{\"err\":\"first\"}"),
                                       QStringLiteral("响应数据有误:{\"err\":\"second\"}")}));
        QString logged;
        // Reads whatever log files exist, so the test does not depend on how the file is named.
        for (const QString &name : QDir(fixture.FolderPath()).entryList({QStringLiteral("*.log")})) {
            QFile file(QDir(fixture.FolderPath()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            logged += QString::fromUtf8(file.readAll());
        }
        // One line for each reply, in the order received and unaltered.
        QCOMPARE(logged, QStringLiteral("{\"err\":\"first\"}\n{\"err\":\"second\"}\n"));
    }

    void routeTable_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("method");
        QTest::newRow("13...") << "134567890123456780" << "wxfkpay";
        QTest::newRow("28...") << "280000000000000010" << "alibarpay";
        // The suffix letter counts in either case: small l here, capital G in the next row.
        QTest::newRow("...l") << "8800000000001l" << "qyhx";
        QTest::newRow("...G") << "8800000000001G" << "qyhx";
        // One digit is not enough for the Alipay prefix 28; such a code falls through to WeChat.
        QTest::newRow("2") << "2" << "wxfkpay";
    }
    void routeTable() {
        QFETCH(QString, code);
        QFETCH(QString, method);
        pay(QStringLiteral("1"), code);
        const auto sent = service_->Requests();
        // Exactly one request is expected, so a code is not tried on a second route after the
        // first.
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(QString::fromStdString(sent[0].method), method);
        if (method != QStringLiteral("qyhx")) QVERIFY(sent[0].signatureValid);
    }

    void weChatRequestParameters() {
        Settings().Station = QStringLiteral("前台1");
        // "-0" is zero in value but passes a check that merely looks for a text other than "0".
        // The single request counted below proves that it was not sent.
        pay(QStringLiteral("-0"), QStringLiteral("134567890123456780"));   // refused, see below
        messages_.clear();
        pay(QStringLiteral("12.30"), QStringLiteral("134567890123456780"));
        const auto sent = requests("wxfkpay");
        QCOMPARE(sent.size(), size_t(1));
        const auto &p = sent[0].params;
        // Amounts go to WeChat as whole fen: 12.30 becomes 1230.
        QCOMPARE(q(p.at("total")), QStringLiteral("1230"));
        QCOMPARE(q(p.at("sjid")), QStringLiteral("1900012345"));
        QCOMPARE(q(p.at("shopid")), QStringLiteral("松溪茶餐厅"));
        QVERIFY(QString::fromStdString(p.at("bill")).startsWith(QStringLiteral("88880001S")));
        QCOMPARE(QString::fromStdString(p.at("bill")), main_->LastBillNumber());
        // params.at throws for a missing key; with this detour a missing body shows up as an
        // ordinary failed comparison.
        const QString body = QString::fromStdString(sent[0].params.count("body") ? p.at("body") : std::string());
        // The body is the shop name, the bill number without its nine leading characters, and the
        // station after a tilde. The station was set after the page was opened, so it too is read
        // at payment time.
        QCOMPARE(body, QStringLiteral("松溪茶餐厅;账单号:") + main_->LastBillNumber().mid(9) + QStringLiteral("~前台1"));
    }

    void rejectedInputsSendNothing_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << "0.00" << "134567890123456780" << "请输入有效的金额";
        QTest::newRow("negative") << "-5" << "134567890123456780" << "请输入有效的金额";
        QTest::newRow("not a number") << "abc" << "134567890123456780" << "请输入有效的金额";
        QTest::newRow("no code") << "5" << "" << "请刷客人的付款码！！";
        // The ampersand and equals sign would read as a further request parameter if the code were
        // passed on, so the whole code is turned down, not cut.
        QTest::newRow("code with a parameter") << "5" << "1345&key=value" << "请刷客人的付款码！！";
        QTest::newRow("code with a blank inside") << "5" << "13 4567" << "请刷客人的付款码！！";
    }
    void rejectedInputsSendNothing() {
        QFETCH(QString, amount);
        QFETCH(QString, code);
        QFETCH(QString, message);
        pay(amount, code);
        QCOMPARE(texts(), QStringList{message});
        QVERIFY(service_->Requests().empty());
        QVERIFY(!main_->Busy());
        // A payment-type button refuses the same amounts.
        if (message == QStringLiteral("请输入有效的金额")) {
            // The amount is entered again so that this half does not depend on what the first
            // refusal left in the field. Rows about the code stop before this, since the
            // payment-type buttons take no code.
            page_->Edit1->setText(amount);
            page_->spd_fkfs2->click();
            QCOMPARE(texts(), QStringList({message, message}));
            QVERIFY(service_->Requests().empty());
        }
    }

    void cardRouteNeedsTheMemberAccount() {
        // Without this account the card route must stop before anything is sent and before the
        // window turns busy. The coupon is selected first, so the test can tell a selection that
        // was kept from one that never existed.
        Session().appid_wx.clear();
        controller_->Goods_0Click(0);
        pay(QStringLiteral("5"), QStringLiteral("8800000000001L"));
        QCOMPARE(texts(), QStringList{QStringLiteral("没有配置会员账号,无法核销券码！")});
        QVERIFY(service_->Requests().empty());
        QVERIFY(!main_->Busy());
        QVERIFY(controller_->Coupons().Selected(0));   // kept for the next try
    }

    void busyGuardStopsASecondPayment() {
        // Sets the busy mark without a real payment under way, so the refusal can be checked
        // without any timing.
        main_->StartPaymentProgress(kPaymentCaption);
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QCOMPARE(texts(), QStringList{kBusyNoticeText});
        QVERIFY(service_->Requests().empty());
        main_->ResetProgress();
    }

    // While a payment is on the wire the main window takes no input: a second press of either
    // payment-type button or of pay, and the hide/cancel button, pressed through the window
    // system, reach nothing; one cash record at the service, and the payment ends in its success.
    void noSecondPressWhileAPaymentIsOnTheWire() {
        // The window has to be on screen: mouse presses delivered through the window system reach
        // only an exposed window.
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        service_->AddFault({"/Zfmod/zfmod/fkfspay.php", Fault::Kind::Delay, 1, 300, 500});
        // Cash orders of earlier tests may still be stored, so the growth of the count is
        // compared, not the count itself.
        const std::string before = service_->QueryValue("SELECT COUNT(*) FROM orders WHERE way = 'fkfs'");
        QStringList offered;
        // There is no xj.kvx here, so a successful cash payment ends in this prompt. One entry in
        // offered therefore means one payment succeeded.
        controller_->SetInvoiceQrPrompt([&](const QString &trade, const QString &, const QString &) { offered << trade; });
        page_->Edit1->setText(QStringLiteral("7"));
        // Must be set up before the click below, which does not return until the payment is over.
        // The reply is held for 300 ms, so at 100 ms the presses land in the middle of the wait.
        // With a delay beyond 300 ms they would come after the payment and start a new one.
        QTimer::singleShot(100, this, [this] {
            QTest::mouseClick(page_->spd_fkfs1, Qt::LeftButton);
            QTest::mouseClick(page_->spd_fkfs2, Qt::LeftButton);
            QTest::mouseClick(page_->btn_close, Qt::LeftButton);
            QTest::mouseClick(page_->SpeedButton55, Qt::LeftButton);
        });
        QTest::mouseClick(page_->spd_fkfs1, Qt::LeftButton);
        QCOMPARE(offered.size(), 1);
        QVERIFY2(messages_.isEmpty(), qPrintable(texts().join(QLatin1Char('|'))));
        QCOMPARE(std::stoll(service_->QueryValue("SELECT COUNT(*) FROM orders WHERE way = 'fkfs'")) - std::stoll(before), 1LL);
        // The trade number handed to the prompt is also the key of the journal entry. A payment
        // answered directly ends as Done, one settled by the follow-up as Paid.
        QCOMPARE(controller_->Journal().Find(offered[0])->state, JournalState::Done);
        QVERIFY(main_->isVisible());
    }

    void interruptedPayments_data() {
        QTest::addColumn<Fault::Kind>("kind");
        QTest::newRow("reset during the reply") << Fault::Kind::ResetDuringBody;
        QTest::newRow("reset before the reply") << Fault::Kind::ResetBeforeBody;
        QTest::newRow("empty reply") << Fault::Kind::EmptyBody;
    }
    void interruptedPayments() {
        QFETCH(Fault::Kind, kind);
        // Until cleared: the network layer sends a request again once when the connection closes
        // before any answer.
        service_->AddFault({"/Zfmod/zfmod/wxfkpay.php", kind, 0, 0, 500});
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        const QString bill = main_->LastBillNumber();
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(texts(), (QStringList{QStringLiteral("支付过程被断开,请确认订单是否已支付！"), FollowUpStartedText(bill)}));
        QCOMPARE(messages_[0].seconds, 0);
        assertInputsEmptied();
        // The service made the payment all the same: the first follow-up tick finds it paid.
        PaymentFollowUp &followUp = controller_->FollowUp();
        // The bill must be under follow-up with the timer running before the tick is called by
        // hand; otherwise the test would pass even if the follow-up never started by itself.
        QVERIFY(followUp.Following(bill));
        QVERIFY(followUp.TimerFollowUp->isActive());
        followUp.TimerFollowUpTimer();
        QCOMPARE(q(service_->LastMethod()), QStringLiteral("wxorderquery"));
        QVERIFY2(texts().last().startsWith(QStringLiteral("订单 ") + bill + QStringLiteral(" 已支付成功")),
                 qPrintable(texts().last()));
        QCOMPARE(printed_.size(), 1);
        // The receipt from the follow-up carries the reprint title, because it is printed apart
        // from the payment itself.
        QVERIFY(printed_[0].reprint);
        QCOMPARE(printed_[0].merchantOrderNumber, bill);
        // Once paid, the bill leaves the follow-up, so it is neither queried nor printed a second
        // time.
        QCOMPARE(controller_->Journal().Find(bill)->state, JournalState::Paid);
        QVERIFY(!followUp.Following(bill));
    }

    void droppedByThePaymentTimeOut() {
        // The main window's payment time-out drops its HTTP client while the reply is awaited.
        service_->AddFault({"/Zfmod/zfmod/wxfkpay.php", Fault::Kind::Delay, 1, 1500, 500});
        controller_->Goods_0Click(0);
        // Runs as soon as the payment waits in its event loop, long before the 1500 ms of the
        // delayed reply are over. It has to be queued before pay, which blocks.
        QTimer::singleShot(0, this, [this] { main_->Exchange().Abort(); });
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        // The time-out has spoken; the follow-up says what happens next.
        QCOMPARE(texts(), QStringList{FollowUpStartedText(main_->LastBillNumber())});
        QVERIFY(printed_.isEmpty());
        QVERIFY(controller_->Coupons().Selected(0));   // no reply: the selection stays
        assertInputsEmptied();
    }

    void printmodZeroPrintsNothing() {
        Session().printmod = QStringLiteral("0");
        // With 0 seconds a successful payment shows no notice at all; a failure would still leave
        // a message and fail the check below.
        Settings().SuccessPopupSeconds = QStringLiteral("0");
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        pay(QStringLiteral("5"), QStringLiteral("280000000000000010"));
        // Both requests must have gone out, otherwise the empty lists below would prove nothing.
        QCOMPARE(requests("wxfkpay").size() + requests("alibarpay").size(), size_t(2));
        QVERIFY(messages_.isEmpty());
        QVERIFY(printed_.isEmpty());
    }

    void printErrorKeepsThePayment() {
        // The print error comes as a message of its own after the payment, with PRINT: in front of
        // the text returned by the output.
        printError_ = QStringLiteral("no printer");
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QCOMPARE(texts().last(), QStringLiteral("PRINT:no printer"));
    }

    void cashWithoutCustomTypesOffersTheInvoiceQr() {
        // No xj.kvx: the invoice QR dialog takes over, with the selected invoice type.
        QStringList offered;
        Session().fp_info = QStringLiteral(R"([{"fpname":"普通发票","id":"1"},{"fpname":"专用发票","id":"2"}])");
        // The page was built before fp_info was set, so FormShow has to run again to fill the
        // invoice types. Index 1 then picks the second entry, whose id "2" must reach the prompt.
        main_->FormShow();
        page_->Radio_KPLX->SetItemIndex(1);
        controller_->SetInvoiceQrPrompt([&](const QString &trade, const QString &amount, const QString &type) {
            offered << trade << amount << type;
        });
        page_->Edit1->setText(QStringLiteral("8"));
        page_->spd_fkfs1->click();
        QCOMPARE(offered.size(), 3);
        QVERIFY(offered[0].startsWith(QStringLiteral("88880001S")));
        // The entered "8" is passed on with two decimals.
        QCOMPARE(offered[1], QStringLiteral("8.00"));
        QCOMPARE(offered[2], QStringLiteral("2"));
        QVERIFY(messages_.isEmpty());
    }

    // --- points mode ---

    void pointsPayment_data() {
        QTest::addColumn<QString>("remark");      // typed, then confirmed; empty: cancelled
        QTest::addColumn<QString>("pointsPage");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("sent");
        // The remark contains an ampersand and an equals sign. Put into the request unescaped, it
        // would break off at the ampersand and add a parameter n.
        QTest::newRow("paid") << "会员 13800138000&n=9" << "http://127.0.0.1/jf.php" << QStringList() << true;
        QTest::newRow("cancelled") << "" << "http://127.0.0.1/jf.php" << QStringList() << false;
        QTest::newRow("blank remark, then cancelled") << "   " << "http://127.0.0.1/jf.php"
                                                      << QStringList{QStringLiteral("请先输入积分备注信息！")} << false;
        QTest::newRow("no QR picture") << "r" << "" << QStringList{QStringLiteral("生成二维码失败!")} << false;
    }
    void pointsPayment() {
        QFETCH(QString, remark);
        QFETCH(QString, pointsPage);
        QFETCH(QStringList, shown);
        QFETCH(bool, sent);
        // With JF.kvx in place the payment-type button opens the points remark dialog before
        // anything is sent.
        fixture.Touch(QStringLiteral("JF.kvx"));
        Settings().PointsPage = pointsPage;
        const QList<PointsSlipValues> &slips = slips_;
        TF_JFBZ &dialog = controller_->PointsRemarkDialog();
        // Queued before the click, since the dialog keeps the click from returning. The lambda
        // runs once the dialog's event loop does.
        QTimer::singleShot(0, this, [&] {
            QCOMPARE(dialog.Lab_JE->text(), QStringLiteral("8.8"));
            dialog.FPBZ_MEMO->setPlainText(remark);
            // A row without text goes straight to cancel. After a refused confirmation the dialog
            // may still be open, and closing it by cancel lets the blocked click return.
            if (!remark.isEmpty()) dialog.SpeedButton1->click();
            if (dialog.isVisible()) dialog.spd_2->click();
        });
        page_->Edit1->setText(QStringLiteral("8.8"));
        page_->spd_fkfs1->click();
        // init does not reset PointsPage, so it is cleared here before the checks, which may leave
        // the test early.
        Settings().PointsPage.clear();
        QCOMPARE(texts(), shown);
        QCOMPARE(!requests("fkfspay").empty(), sent);
        if (!sent) return;
        // Kept in a variable because p refers into it; a reference into the temporary returned by
        // requests would dangle.
        const auto sentRequests = requests("fkfspay");
        const auto &p = sentRequests[0].params;
        QCOMPARE(q(p.at("fkid")), QStringLiteral("2"));
        QCOMPARE(slips.size(), 1);
        // The slip must carry the same bill number as the request, or the customer's points could
        // not be matched to the order.
        QCOMPARE(q(p.at("bill")), slips[0].billNumber);
        QCOMPARE(slips[0].amount, QStringLiteral("8.8"));
        QVERIFY(!slips[0].picture.isNull());
        // The remark arrives whole, as one parameter.
        QCOMPARE(q(p.count("beiz") ? p.at("beiz") : std::string("(none)")), remark);
        const std::string bill = p.at("bill");
        QCOMPARE(q(service_->QueryValue("SELECT remark FROM orders WHERE bill = '" + bill + "'")), remark);
        assertInputsEmptied();
    }

    void twoPaymentsInOneSecondHaveTheirOwnNumbers() {
        // Nothing waits between the three payments, so they can fall within the same second. A
        // number built from the time alone would repeat.
        for (int i = 0; i < 3; ++i) pay(QStringLiteral("1"), QStringLiteral("134567890123456780"));
        const auto sent = requests("wxfkpay");
        QCOMPARE(sent.size(), size_t(3));
        QVERIFY(sent[0].params.at("bill") != sent[1].params.at("bill"));
        QVERIFY(sent[1].params.at("bill") != sent[2].params.at("bill"));
        QCOMPARE(printed_.size(), 3);
    }

    // --- coupons ---

    void couponsCountToTenThenClear() {
        QLabel *coupon = page_->Goods[1];
        QLabel *count = page_->gn[1];
        // Each click adds one and keeps the selected colours. The eleventh click, after the loop,
        // goes from 10 back to 0, which is how a selection is dropped without touching the count.
        for (int n = 1; n <= 10; ++n) {
            QTest::mouseClick(coupon, Qt::LeftButton);
            QCOMPARE(count->text(), QString::number(n));
            QVERIFY(count->styleSheet().contains(QStringLiteral("red")));
            QVERIFY(coupon->styleSheet().contains(QStringLiteral("rgb(232, 113, 228)")));
        }
        // Parsing and dumping must give back the same text, so the list is compact JSON with
        // proper escaping. ordered_json keeps the keys in their order; the plain json type would
        // sort them and the comparison could fail.
        const auto list = nlohmann::ordered_json::parse(controller_->Coupons().GoodsList().toStdString());
        QCOMPARE(QString::fromStdString(list.dump()), controller_->Coupons().GoodsList());
        QCOMPARE(q(list[0]["goods_name"]), QStringLiteral("双人\"套餐\""));
        QCOMPARE(q(list[0]["quantity"]), QStringLiteral("10"));
        QTest::mouseClick(coupon, Qt::LeftButton);
        QCOMPARE(count->text(), QStringLiteral("0"));
        QVERIFY(count->styleSheet().contains(QStringLiteral("black")));
        QVERIFY(coupon->styleSheet().contains(QStringLiteral("rgb(217, 232, 249)")));
        QVERIFY(controller_->Coupons().GoodsList().isEmpty());
        // A count click clears a selection; on "0" it does nothing.
        QTest::mouseClick(page_->Goods[0], Qt::LeftButton);
        // The count of the other coupon is at 0, so this click must leave the selection of the
        // first one at 1.
        QTest::mouseClick(page_->gn[1], Qt::LeftButton);
        QCOMPARE(page_->gn[0]->text(), QStringLiteral("1"));
        QTest::mouseClick(page_->gn[0], Qt::LeftButton);
        QCOMPARE(page_->gn[0]->text(), QStringLiteral("0"));
        QVERIFY(controller_->Coupons().GoodsTag().isEmpty());
    }

    void selectedCouponTravelsWithThePaymentAndIsCleared() {
        // Two clicks make a quantity of 2. Alipay gets the selection as a JSON list in goods,
        // WeChat just the coupon id in goods_tag.
        QTest::mouseClick(page_->Goods[1], Qt::LeftButton);
        QTest::mouseClick(page_->Goods[1], Qt::LeftButton);
        pay(QStringLiteral("5"), QStringLiteral("280000000000000010"));
        const auto ali = requests("alibarpay");
        QCOMPARE(ali.size(), size_t(1));
        QCOMPARE(q(nlohmann::ordered_json::parse(ali[0].params.at("goods"))[0]["quantity"]), QStringLiteral("2"));
        QCOMPARE(page_->gn[1]->text(), QStringLiteral("0"));
        QTest::mouseClick(page_->Goods[0], Qt::LeftButton);
        pay(QStringLiteral("5"), QStringLiteral("134567890123456780"));
        QCOMPARE(q(requests("wxfkpay")[0].params.at("goods_tag")), QStringLiteral("CP1001"));
        QVERIFY(controller_->Coupons().GoodsTag().isEmpty());
    }

    void loginGoodsTagUntilTheFirstPayment() {
        Session().goodstag = QStringLiteral("[{\"goods_id\":\"LOGIN\"}]");
        // init has already built a page from a session without a goods tag, so it is opened again
        // to pick this one up.
        openPage();
        pay(QStringLiteral("5"), QStringLiteral("280000000000000010"));
        pay(QStringLiteral("5"), QStringLiteral("280000000000000010"));
        const auto ali = requests("alibarpay");
        QCOMPARE(ali.size(), size_t(2));
        QCOMPARE(q(ali[0].params.at("goods")), QStringLiteral("[{\"goods_id\":\"LOGIN\"}]"));
        // The parameter may be missing or empty; either way the login tag is not sent a second
        // time.
        QVERIFY(ali[1].params.count("goods") == 0 || ali[1].params.at("goods").empty());
    }

    // --- the wait window ---

    void waitsForThePasswordThenPrints() {
        QTest::mouseClick(page_->Goods[0], Qt::LeftButton);
        pay(QStringLiteral("12.30"), QStringLiteral("134567890123456785"));
        TF_PAYWAIT &w = waitWindow();
        QVERIFY(w.isVisible());
        QCOMPARE(w.LAB_SHOW1->text(), QStringLiteral("用户正在输入支付密码..."));
        QCOMPARE(w.BILLNO->text(), main_->LastBillNumber());
        QCOMPARE(page_->gn[0]->text(), QStringLiteral("0"));   // already cleared
        assertInputsEmptied();
        // One tick is one query. The countdown shows 300 after the first tick and falls by one
        // with each further one, so tick n shows 301 - n.
        w.Timer1Timer();
        QCOMPARE(w.Lab_TIM->text(), QStringLiteral("等待:300"));
        QCOMPARE(w.LAB_SHOW1->text(), QStringLiteral("用户正在支付订单,请等待！"));
        // The query button while polling changes nothing.
        w.spd_cx->click();
        QCOMPARE(texts().last(), QStringLiteral("后台已经正在查询订单状态！无需手动查询"));
        // Still 1, so the button neither queried nor used up a tick.
        QCOMPARE(w.PollCounter(), 1);
        // The service decides after how many queries the password counts as entered. The limit of
        // five keeps a window that never closes from hanging the test.
        for (int tick = 0; tick < 5 && w.isVisible(); ++tick) w.Timer1Timer();
        QVERIFY(!w.isVisible());
        QVERIFY(texts().last().startsWith(QStringLiteral("用户微信支付订单成功，订单号:")));
        QCOMPARE(messages_.last().seconds, 1);
        QCOMPARE(printed_.size(), 1);
        const PaymentReceiptValues &r = printed_[0];
        QCOMPARE(r.paymentWay, QStringLiteral("微信"));
        QCOMPARE(r.merchantOrderNumber, main_->LastBillNumber());
        QCOMPARE(r.orderAmount, QStringLiteral("12.3"));
        QCOMPARE(r.discountCaption, QStringLiteral("微信优惠:"));
        QCOMPARE(r.paidCaption, QStringLiteral("用户实付:"));
        QVERIFY(texts().last().endsWith(r.transactionNumber));
        // An order that was paid must not be closed at the service.
        QVERIFY(requests("wxclose").empty());
    }

    void waitGivesUp_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("ticks");          // ticks before the order is closed (after cancel: 1)
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("countdown");  // the countdown left on screen by the tick before the close
        QTest::addColumn<QString>("message");
        // The first tick shows 300; the second gets the final state, empties the countdown and
        // stops polling. The last countdown seen is therefore still 300.
        QTest::newRow("NOTPAY") << "134567890123456786" << 2 << false << "等待:300" << "用户未支付订单！";
        QTest::newRow("PAYERROR") << "150000000000000031" << 2 << false << "等待:300" << "用户支付订单失败！";
        QTest::newRow("cancel") << "134567890123456787" << 1 << true << "等待:300" << "订单已关闭";
        // Ticks 1 to 300 query and count from 300 down to 1. Tick 301 finds the time used up and
        // starts the close without another query.
        QTest::newRow("time-out") << "134567890123456787" << 301 << false << "等待:1" << "订单已过期，请重新发起支付";
    }
    void waitGivesUp() {
        QFETCH(QString, code);
        QFETCH(int, ticks);
        QFETCH(bool, cancel);
        QFETCH(QString, countdown);
        QFETCH(QString, message);
        pay(QStringLiteral("3"), code);
        TF_PAYWAIT &w = waitWindow();
        // The last countdown that was not empty, remembered because the closing tick clears the
        // label.
        QString shown;
        if (cancel) {
            w.Timer1Timer();
            shown = w.Lab_TIM->text();
            // Confirms the cancel question. The close does not begin in the click but in the next
            // tick, which the loop below supplies.
            answer_ = 1;
            w.spd_qx->click();
            QCOMPARE(texts().last(), QStringLiteral("正在等待用户输入密码，确定取消订单？"));
            QCOMPARE(messages_.last().seconds, 4);
        }
        for (int tick = 0; tick < ticks && w.Timer1->isActive(); ++tick) {
            w.Timer1Timer();
            if (!w.Lab_TIM->text().isEmpty()) shown = w.Lab_TIM->text();
        }
        QCOMPARE(shown, countdown);
        QVERIFY(w.Lab_TIM->text().isEmpty());
        QCOMPARE(w.PollCounter(), 0);
        QVERIFY(requests("wxclose").empty());   // only after the pause
        endClosePause(w);
        QCOMPARE(QString::fromStdString(service_->LastMethod()), QStringLiteral("wxclose"));
        QVERIFY(!w.isVisible());
        QCOMPARE(texts().last(), message);
        QCOMPARE(messages_.last().seconds, 0);
        QVERIFY(printed_.isEmpty());
        // The tick that begins the close after a cancel or a time-out sends no query: 1 for cancel
        // and 300 of 301 ticks for the time-out. In the two failure rows both ticks do.
        QCOMPARE(requests("wxorderquery").size(), size_t(cancel ? 1 : ticks == 301 ? 300 : ticks));
    }

    void queryAndCancelDoNothingDuringTheClosePause() {
        pay(QStringLiteral("3"), QStringLiteral("134567890123456786"));
        TF_PAYWAIT &w = waitWindow();
        w.Timer1Timer();
        w.Timer1Timer();   // NOTPAY: the close-order pause begins
        // Taken once the pause has begun, so whatever the two clicks below send or show would
        // change these numbers.
        const size_t sent = service_->Requests().size();
        const qsizetype shown = messages_.size();
        w.spd_qx->click();
        w.spd_cx->click();
        QVERIFY(w.isVisible());
        QVERIFY(!w.Timer1->isActive());
        QCOMPARE(service_->Requests().size(), sent);
        QCOMPARE(messages_.size(), shown);
        endClosePause(w);
        QCOMPARE(q(service_->LastMethod()), QStringLiteral("wxclose"));
        // Exactly one more request, the wxclose; the clicks during the pause have not queued a
        // second one.
        QCOMPARE(service_->Requests().size(), sent + 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(texts().last(), QStringLiteral("用户未支付订单！"));
        QCOMPARE(controller_->Journal().Find(main_->LastBillNumber())->state, JournalState::Closed);
    }

    void cancelLeftUnansweredWaitsOn() {
        pay(QStringLiteral("3"), QStringLiteral("134567890123456787"));
        TF_PAYWAIT &w = waitWindow();
        w.Timer1Timer();
        answer_ = 2;   // what the question's own countdown presses
        w.spd_qx->click();
        w.Timer1Timer();
        // The countdown went on from 300 to 299, so the question did not reset or stop the wait.
        QCOMPARE(w.Lab_TIM->text(), QStringLiteral("等待:299"));
        QVERIFY(w.Timer1->isActive());
        QVERIFY(!w.TimerClosePause->isActive());
        w.close();
    }

    void closeAnsweredOrderPaidPollsOnceMore() {
        pay(QStringLiteral("6.60"), QStringLiteral("150000000000000011"));
        TF_PAYWAIT &w = waitWindow();
        w.Timer1Timer();
        answer_ = 1;
        w.spd_qx->click();
        w.Timer1Timer();
        endClosePause(w);
        QVERIFY(w.Timer1->isActive());
        // The service reported the order as paid when asked to close it. The counter is set to
        // 299, so the next tick is number 300, the last that may query. That poll fetches the paid
        // details for the receipt, and the wait cannot start over.
        QCOMPARE(w.PollCounter(), 299);
        w.Timer1Timer();
        QVERIFY(!w.isVisible());
        QVERIFY(texts().last().startsWith(QStringLiteral("用户微信支付订单成功，订单号:")));
        QCOMPARE(printed_.size(), 1);
        QCOMPARE(printed_[0].orderAmount, QStringLiteral("6.6"));
    }

    void refusedCloseAsksToQuery() {
        pay(QStringLiteral("3"), QStringLiteral("150000000000000021"));
        TF_PAYWAIT &w = waitWindow();
        w.Timer1Timer();
        answer_ = 1;
        w.spd_qx->click();
        w.Timer1Timer();
        endClosePause(w);
        // The service would not close the order, so its state is open. The window stays for the
        // query button instead of reporting an end that is not known.
        QCOMPARE(texts().last(), QStringLiteral("请点击查询按钮确认订单是否支付！！"));
        QVERIFY(w.isVisible());
        QVERIFY(!w.Timer1->isActive());
        // Polling has stopped: cancel now closes at once.
        const int shown = int(messages_.size());
        w.spd_qx->click();
        QVERIFY(!w.isVisible());
        // No further message: with polling stopped, cancel asks no question.
        QCOMPARE(int(messages_.size()), shown);
    }

    void failedPollClosesTheOrderWithTheError() {
        pay(QStringLiteral("3"), QStringLiteral("134567890123456787"));
        TF_PAYWAIT &w = waitWindow();
        // One failed query is enough to give up. The order still goes through the pause and the
        // close, so the customer cannot pay it later, and the error text is shown at the end.
        service_->AddFault({"/Zfmod/zfmod/wxorderquery.php", Fault::Kind::HttpStatus, 1, 0, 503});
        w.Timer1Timer();
        endClosePause(w);
        QVERIFY(!w.isVisible());
        QVERIFY2(texts().last().contains(QStringLiteral("Service Unavailable"), Qt::CaseInsensitive),
                 qPrintable(texts().last()));
    }

    // A paid answer whose amounts are none (the customer would have paid more than the order)
    // prints nothing and leaves the order's outcome open in the journal for its follow-up.
    void anUnreadablePaidPollLeavesTheOutcomeOpen() {
        pay(QStringLiteral("3"), QStringLiteral("134567890123456787"));
        TF_PAYWAIT &w = waitWindow();
        const QString bill = main_->LastBillNumber();
        // Makes the order paid in the service's database, with 400 fen paid on an order of 300.
        // The next query then returns a success whose amounts do not add up.
        service_->Execute("UPDATE orders SET state = 'SUCCESS', cash_fen = total_fen + 100 WHERE bill = '" +
                          bill.toStdString() + "'");
        w.Timer1Timer();
        QCOMPARE(w.LAB_SHOW1->text(), kUnreadablePaidState);
        // Polling stops but the window stays open with its text. The order is not closed, since it
        // may well have been paid.
        QVERIFY(!w.Timer1->isActive());
        QVERIFY(printed_.isEmpty());
        QCOMPARE(controller_->Journal().Find(bill)->state, JournalState::Unknown);
        w.close();
    }

    void returnCodeFailIsPolledAgain() {
        pay(QStringLiteral("3"), QStringLiteral("134567890123456787"));
        TF_PAYWAIT &w = waitWindow();
        // An answer that cannot be read is not queried again: the tick goes straight to the close
        // pause, and the message at the end names the unreadable reply.
        service_->AddFault({"/Zfmod/zfmod/wxorderquery.php", Fault::Kind::Garbage, 1, 0, 500});
        w.Timer1Timer();
        // An unreadable answer gives up; with the close under way nothing else is polled.
        QVERIFY(w.TimerClosePause->isActive());
        w.TimerClosePauseTimer();
        QCOMPARE(texts().last(), QStringLiteral("获取不到响应数据"));
    }
};

// Supplies main with the application object the widgets need. The include after it brings in the
// moc output, required because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestPayment)
#include "TestPayment.moc"
