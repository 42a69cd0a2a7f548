// The refund desk and dialogs on the real main window against the counterpart: refunds of real
// stored orders by every route with their receipts and the service's stored refund, the guards
// in their order, the member page's rules, the variant, and the faults of the services.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "cashier/TF_MAIN.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/till/CashierPage.h"
#include "cashier/payment/PaymentRequests.h"
#include "members/MemberExchange.h"
#include "orders/refund/RefundDesk.h"
#include "orders/refund/TF_DDTK.h"
#include "platform/SecretStore.h"
#include "request/exchange/PrepareReply.h"
#include "session/LocalFiles.h"
#include "session/TF_INPUTBOX.h"
#include "tests/orders/OrdersTestSupport.h"
#include "tests/support/TillFixture.h"

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

namespace {

// writeRefundPassword() stores it in protected form, and the input box observer types it unless a
// test sets another `typedPassword`.
const QString kRefundPassword = QStringLiteral("8866");

// Current time in the form that dashed() produces, for orders that a test puts together by hand
// instead of taking them from listed().
QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// "20261218091500" as the transactions list shows it.
QString dashed(const QString &digits) {
    // Text of another length, an empty one included, is handed back as it came, and so the fixed
    // positions below are read from 14 characters only. "20261218091500" becomes "2026-12-18
    // 09:15:00".
    if (digits.size() != 14) return digits;
    return digits.left(4) + u'-' + digits.mid(4, 2) + u'-' + digits.mid(6, 2) + u' ' + digits.mid(8, 2) + u':' +
           digits.mid(10, 2) + u':' + digits.mid(12, 2);
}

}  // namespace

// Each test gets a fresh main window and a RefundDesk of its own on it. A refund runs from an
// order, paid through the helpers or taken from the service's list, through the desk's guards into
// the modal dialog, which onDialog() operates. Results are then checked on several sides: the
// messages, the requests received, the service's database and the text of the printed PDFs.
class TestRefund : public QObject {
    Q_OBJECT

    TillFixture fixture;
    std::unique_ptr<TF_MAIN> main;
    // Built on the window in `main` and therefore declared after it, so that it is destroyed
    // first. A test that replaces the window resets the desk beforehand.
    std::unique_ptr<RefundDesk> desk;
    // What the observer set in init() types into the password box; changing it is enough to try a
    // wrong password.
    QString typedPassword;
    // Counts the password boxes that came up, so that a test can also tell when none was asked
    // for.
    int inputBoxes = 0;

    // Reads one value from the service's own database. It comes back as text, so counts and
    // amounts are compared as strings such as "1" or "1900".
    std::string query(const std::string &sql) { return fixture.Service().QueryValue(sql); }

    // Runs `act` on the refund dialog once it is up modally; cancels it afterwards if still open.
    // False when the dialog never came up.
    bool onDialog(const std::function<void(TF_DDTK &)> &act, const std::function<void()> &open) {
        bool opened = false;
        // open() does not return while the dialog is up modally, so the dialog has to be worked
        // from a timer that fires inside its event loop.
        QTimer poll;
        poll.setInterval(5);
        connect(&poll, &QTimer::timeout, this, [&] {
            TF_DDTK &dialog = desk->Dialog();
            // Another modal window, such as the password box, may be up first; the poll goes on
            // until the refund dialog itself is the active one.
            if (QApplication::activeModalWidget() != &dialog) return;
            // Stopped before `act` runs, because pressing the refund button can run an event loop,
            // and a further tick there would start `act` a second time.
            poll.stop();
            opened = true;
            act(dialog);
            // A refused refund can leave the dialog up. Without this cancel open() would never
            // return and the test would hang.
            if (dialog.isVisible()) dialog.spd_2Click();
        });
        poll.start();
        open();
        // When a guard refuses, open() returns without the dialog, and the poll is still running
        // at this point.
        poll.stop();
        return opened;
    }

    // By default the dialog is confirmed as it stands. The result is false when a guard of the
    // desk kept the dialog from opening.
    bool refundFromList(const SelectedOrder &order, int paymentType,
                        const std::function<void(TF_DDTK &)> &act = [](TF_DDTK &d) { d.spb_1Click(); }) {
        return onDialog(act, [&] { desk->RefundFromTransactions(order, paymentType); });
    }

    // The row of the service's transactions list for the bill in the given state, as the list
    // hands it on.
    SelectedOrder listed(const QString &bill, bool alipay, const QString &state) {
        // The list is asked from yesterday to today, so an order paid just before midnight is
        // still found after it.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        const SigningContext signing = RequestSigning(Settings());
        const std::string url =
            alipay ? GetAlipayBillUrlstr(signing, testing::s(Settings().AlipayBase), testing::s(yesterday),
                                         testing::s(today), "0", testing::s(Session().companyid), "", "", "")
                   : GetpayBillUrlstr(signing, testing::s(Settings().ServiceBase), testing::s(yesterday),
                                      testing::s(today), "0", testing::s(Session().companyid), "", "", "");
        const auto rows = PrepareReply(BlockingExchange().Send(ExchangeRequest::Get(QString::fromStdString(url))).Text(), '[');
        // A reply that is unreadable or not an array gives an empty order, the same as a bill that
        // is not listed. Callers notice it when they compare the number or test IsEmpty().
        if (!rows || !rows->is_array()) return {};
        for (const auto &row : *rows) {
            // The bill alone is not enough, since a refunded order has more than one row:
            // 88880001SDEMO0003 is listed both as 转入退款 and as 退款. The state picks the row that is
            // wanted.
            if (JsonText(row.at("out_trade_no")) != bill || JsonText(row.at("rsta")) != state) continue;
            QString amount = JsonText(row.at("total_fee"));
            // The WeChat list gives fen, so "3250" becomes "32.50" and "-2000" becomes "-20.00".
            // Alipay's amount is already in yuan and is passed on unchanged.
            if (!alipay) amount = QString::number(amount.toDouble() / 100.0, 'f', 2);
            return {bill, dashed(JsonText(row.at("time_end"))), amount, state, JsonText(row.at("device_info")),
                    JsonText(row.at("reason"))};
        }
        return {};
    }

    // Returns an empty text when there is no such page, so that a missing receipt fails the
    // caller's text check instead of reading past the end of the list.
    QString receiptText(int index = 0) {
        if (fixture.pdfs.size() <= index) return {};
        return testing::PdfFileText(fixture.pdfs.at(index));
    }

    // The file holds the password in protected form, as the desk expects to read it. In the guard
    // tests the password box appears exactly for the rows that have this file, the cash and points
    // lists excepted.
    void writeRefundPassword() {
        QVERIFY(WriteLines(fixture.Folder().FilePath(QStringLiteral("TKMM.KVX")),
                           {platform::SecretStore().Protect(kRefundPassword)}));
    }

private slots:
    void initTestCase() {
        // The text says what kept the counterpart from starting. When it is not empty, the check
        // fails here and no test function is run.
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void init() {
        fixture.Reset();
        // These settings are made before the window and the desk are built. A test that needs
        // other copies, width or reasons has to build both again, as receiptCopiesAndWidth() does.
        Settings().RefundCopies = QStringLiteral("1");
        Settings().RefundReasons = {QStringLiteral("顾客取消"), QStringLiteral("菜品问题")};
        Settings().Deploy.service.timeHost = fixture.Service().BaseUrl();
        main = fixture.OpenMainWindow();
        fixture.PrintToPdf(*main);
        desk = std::make_unique<RefundDesk>(*main);
        typedPassword = kRefundPassword;
        inputBoxes = 0;
        // The password box would otherwise wait for a person. The observer counts it, types
        // `typedPassword` and confirms. It captures this object, so cleanup() has to take it out
        // again.
        SetInputBoxObserver([this](TF_INPUTBOX &box) {
            ++inputBoxes;
            box.Edit1->setText(typedPassword);
            box.Button1Click();
        });
    }
    // The observer goes first, since it refers to this object, then the desk, then the window on
    // which the desk was built.
    void cleanup() {
        SetInputBoxObserver({});
        desk.reset();
        main.reset();
    }

    // A paid order of each way, refunded from its list: the service stores the refund, the
    // list shows the order refunded, and the receipt carries the refund.
    void refundsByEveryRoute_data() {
        // The payment type is the number the transactions page hands to the desk: 1 for WeChat, 2
        // for Alipay.
        QTest::addColumn<int>("paymentType");
        QTest::addColumn<QString>("way");
        QTest::newRow("WeChat") << 1 << QStringLiteral("微信");
        QTest::newRow("Alipay") << 2 << QStringLiteral("支付宝");
    }
    void refundsByEveryRoute() {
        QFETCH(int, paymentType);
        QFETCH(QString, way);
        const bool alipay = paymentType == 2;
        const QString bill = alipay ? testing::PayAlipay(QStringLiteral("286543210987654300"), QStringLiteral("45.00"))
                                    : testing::PayWeChat(QStringLiteral("134567890123456780"), QStringLiteral("32.50"));
        // The order is taken from the service's list and not typed in, so that its amount, time
        // and shop are those a cashier would select.
        const SelectedOrder order = listed(bill, alipay, QStringLiteral("支付成功"));
        QCOMPARE(order.number, bill);
        // Drops the requests of the payment and of the list, so that the one counted below is the
        // refund.
        fixture.Service().ClearRequests();
        bool alipayBox = false;
        QString reason;
        // What the dialog shows is copied out while it is up. A failing QCOMPARE in here leaves
        // the lambda alone, not the test; onDialog() then cancels the dialog and the checks after
        // it go on.
        QVERIFY(refundFromList(order, paymentType, [&](TF_DDTK &d) {
            alipayBox = d.CheckBox1->isVisible() && d.CheckBox1->isChecked();
            QCOMPARE(d.TKJE->text(), order.amount);
            QCOMPARE(d.E_BILL->text(), bill);
            reason = d.ComboBox1->currentText();
            testing::KeepGrab(d, QStringLiteral("dialog-refund-%1").arg(alipay ? "alipay" : "wechat"));
            d.spb_1Click();
        }));
        QCOMPARE(alipayBox, alipay);
        QCOMPARE(reason, QStringLiteral("顾客取消"));
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY2(fixture.messages[0].text.startsWith(QStringLiteral("退款成功，退款单号:")), qPrintable(fixture.Texts().join('|')));
        // The success notice closes by itself after a second.
        QCOMPARE(fixture.messages[0].seconds, 1);
        QVERIFY(!desk->Dialog().isVisible());

        const auto requests = fixture.Service().Requests();
        QCOMPARE(requests.size(), size_t(1));
        const auto &p = requests[0].params;
        QCOMPARE(requests[0].method, std::string(alipay ? "alirefund" : "wxrefund"));
        QVERIFY(requests[0].signatureValid);
        QCOMPARE(p.at(alipay ? "out_trade_no" : "bill"), bill.toStdString());
        QCOMPARE(p.at("reason"), std::string("顾客取消"));
        // Each route has its own units and names. Alipay gets the amount in yuan as text and the
        // cashier as operator. WeChat gets fen, 32.50 as 3250, once as the order's total and once
        // as the refund, which makes it a full refund, and the cashier as number and name joined
        // by a tilde.
        if (alipay) {
            QCOMPARE(p.at("refund_fee"), std::string("45.00"));
            QCOMPARE(p.at("operator"), std::string("前台1号"));
        } else {
            QCOMPARE(p.at("total"), std::string("3250"));
            QCOMPARE(p.at("refund"), std::string("3250"));
            QCOMPARE(p.at("user_id"), std::string("1001~前台1号"));
            QCOMPARE(p.at("shopid"), order.shopInfo.toStdString());
        }
        // The refund is confirmed from three sides: the order's state, exactly one stored refund,
        // and the new row in the list.
        QCOMPARE(query("SELECT state FROM orders WHERE bill = '" + bill.toStdString() + "'"), std::string("REFUND"));
        QCOMPARE(query("SELECT COUNT(*) FROM refunds WHERE bill = '" + bill.toStdString() + "'"), std::string("1"));
        QCOMPARE(listed(bill, alipay, QStringLiteral("退款")).number, bill);

        // One page, because init() sets RefundCopies to "1".
        QCOMPARE(fixture.pdfs.size(), 1);
        testing::KeepPng(fixture.pdfs[0], QStringLiteral("refund-%1").arg(alipay ? "alipay" : "wechat"));
        const QString text = receiptText();
        // The title has no (补单) here, since this is the refund's first receipt and not a reprint.
        QVERIFY2(text.contains(QStringLiteral("退款回执单")) && !text.contains(QStringLiteral("(补单)")), qPrintable(text));
        QVERIFY(text.contains(bill));
        QVERIFY(text.contains(way));
        QVERIFY(text.contains(alipay ? QStringLiteral("45.00") : QStringLiteral("32.5")));
        QVERIFY(text.contains(QStringLiteral("退款原因:")) && text.contains(QStringLiteral("顾客取消")));
    }

    // The member page refunds a stored-value order: the balance goes back to the member.
    void refundsAStoredValueOrderFromTheMemberPage() {
        // Read before the payment, so that the balance after the refund can be compared with the
        // starting point.
        const std::string balance = query("SELECT balance_fen FROM members WHERE cardcode = '880000000001'");
        const QString bill = testing::PayWeChat(QStringLiteral("880000000001"), QStringLiteral("20.00"));
        const std::string paid = query("SELECT total_fen FROM member_orders WHERE out_trade_no = '" + bill.toStdString() + "'");
        // Of the 20.00 charged the service records 1900 fen, so the refund below is for 19.00.
        // That is also the amount that brings the balance back to exactly where it was.
        QCOMPARE(paid, std::string("1900"));
        fixture.Service().ClearRequests();
        const SelectedOrder order{bill, now(), QStringLiteral("19.00"), QStringLiteral("消费"), fixture.LoggedIn().shopname, {}};
        QString card;
        QVERIFY(onDialog([&](TF_DDTK &d) {
            // The text is taken only when the card label is visible and the Alipay box is not;
            // otherwise it stays empty, and the comparison below covers all three conditions.
            card = d.LabVip->isVisible() && !d.CheckBox1->isVisible() ? d.LabVip->text() : QString();
            testing::KeepGrab(d, QStringLiteral("dialog-refund-card"));
            d.spb_1Click();
        }, [&] { desk->RefundFromMembers(order); }));
        QCOMPARE(card, QStringLiteral("储值卡"));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("退款成功，退款单号:") + bill});
        const auto requests = fixture.Service().Requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, std::string("viprefund"));
        QCOMPARE(requests[0].params.at("sjid"), fixture.LoggedIn().companyid.toStdString());
        // The shop is sent by its name, the one that stands in the order as its shop information.
        QCOMPARE(requests[0].params.at("shopid"), fixture.LoggedIn().shopname.toStdString());
        QCOMPARE(query("SELECT refunded FROM member_orders WHERE out_trade_no = '" + bill.toStdString() + "'"), std::string("1"));
        QCOMPARE(query("SELECT balance_fen FROM members WHERE cardcode = '880000000001'"), balance);
        QCOMPARE(fixture.pdfs.size(), 1);
        testing::KeepPng(fixture.pdfs[0], QStringLiteral("refund-stored-value"));
        const QString text = receiptText();
        QVERIFY(text.contains(QStringLiteral("储值卡")));
        QVERIFY(text.contains(QStringLiteral("19.00")));
        QVERIFY(text.contains(bill));
    }

    // A stored-value refund whose reply is unreadable after the service made it: unknown, then
    // found in the member service's day list of card payments and refunds, its receipt a reprint.
    void aStoredValueRefundWithAnUnreadableReplyIsFoundInTheMemberList() {
        const QString bill = testing::PayWeChat(QStringLiteral("880000000001"), QStringLiteral("20.00"));
        // The service carries the refund out and only its reply is spoilt, which the check on
        // `refunded` at the end confirms.
        fixture.Service().AddFault({"/Zfmod/zfmod/viprefund.php", Fault::Kind::Garbage, 1});
        const SelectedOrder order{bill, now(), QStringLiteral("19.00"), QStringLiteral("消费"), fixture.LoggedIn().shopname, {}};
        QVERIFY(onDialog([&](TF_DDTK &d) { d.spb_1Click(); }, [&] { desk->RefundFromMembers(order); }));
        // The desk cannot tell whether the refund was made, so it reports the state as unknown and
        // prints no receipt.
        QVERIFY(fixture.Texts().last().endsWith(QStringLiteral("状态未知，正在自动查询")));
        QVERIFY(fixture.pdfs.isEmpty());
        fixture.messages.clear();
        PaymentFollowUp &followUp = TillFixture::Till(*main).Payment().FollowUp();
        // The follow-up belongs to the till page, while this desk was created by the test; its
        // finder is therefore handed over before the follow-up can look for refunds.
        followUp.SetFinder(JournalKind::Refund, desk->Finder());
        // Runs one tick by hand instead of waiting for the timer.
        followUp.TimerFollowUpTimer();
        // The follow-up looks in the member list; a second viprefund here could refund the order
        // twice.
        QCOMPARE(fixture.Service().LastMethod(), std::string("vipbill"));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("退款成功，退款单号:") + bill});
        QCOMPARE(fixture.pdfs.size(), 1);
        const QString text = receiptText();
        QVERIFY(text.contains(QStringLiteral("退款回执单(补单)")));
        QVERIFY(text.contains(QStringLiteral("储值卡")));
        QCOMPARE(query("SELECT refunded FROM member_orders WHERE out_trade_no = '" + bill.toStdString() + "'"), std::string("1"));
    }

    // Copies follow the setting, on the configured width; none with 0.
    void receiptCopiesAndWidth_data() {
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("printed");
        QTest::newRow("no copies") << QStringLiteral("0") << QStringLiteral("0") << 0;
        QTest::newRow("two 58 mm copies") << QStringLiteral("2") << QStringLiteral("1") << 2;
    }
    void receiptCopiesAndWidth() {
        QFETCH(QString, copies);
        QFETCH(QString, format);
        QFETCH(int, printed);
        // init() has already built a window with other settings, so both window and desk are made
        // again after the change. The desk goes first because it refers to the old window.
        Settings().RefundCopies = copies;
        Settings().PrintFormat = format;
        // With no reasons configured the dialog hides the choice, the request carries no reason
        // parameter and the receipt has no reason line.
        Settings().RefundReasons.clear();
        desk.reset();
        main = fixture.OpenMainWindow();
        fixture.PrintToPdf(*main);
        desk = std::make_unique<RefundDesk>(*main);
        const QString bill = testing::PayWeChat(QStringLiteral("134567890123456781"), QStringLiteral("12.00"));
        fixture.Service().ClearRequests();
        bool reasonShown = true;
        QVERIFY(refundFromList({bill, now(), QStringLiteral("12.00"), QStringLiteral("支付成功"), {}, {}}, 1, [&](TF_DDTK &d) {
            reasonShown = d.ComboBox1->isVisible();
            d.spb_1Click();
        }));
        QVERIFY(!reasonShown);
        QCOMPARE(fixture.Service().Requests()[0].params.count("reason"), size_t(0));
        QCOMPARE(fixture.pdfs.size(), printed);
        for (const QString &pdf : fixture.pdfs) {
            // The size is that of the 58 mm receipt. The row with the other width prints no
            // copies, so its run never enters this loop.
            QVERIFY(test::SamePageSize(test::PdfPageSize(pdf), 61.6, 76.7));
            const QString text = testing::PdfFileText(pdf);
            QVERIFY(text.contains(bill));
            QVERIFY(!text.contains(QStringLiteral("退款原因:")));
        }
        if (printed) testing::KeepPng(fixture.pdfs[0], QStringLiteral("refund-58mm"));
    }

    // Each guard refuses in its turn: a later guard is never reached while an earlier one refuses.
    void guardsRefuseInTheirOrder_data() {
        // The permission goes into key_zfb: in these rows "0" refuses the refund, "1" allows it
        // within the time window and "2" sets no limit. `files` are the switch files present in
        // the folder, and `typed` is what goes into the password box.
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("paymentType");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("order");   // "new", "old", "refunded", "none"
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("opened");
        const QString points = QStringLiteral("积分打印记录无法进行操作！！");
        const QString wrong = QStringLiteral("密码错误,请重新输入！");
        const QString disabled = QStringLiteral("退款功能需要开通，需要开通请联系服务商！！");
        const QString late = QStringLiteral("已经过了门店退款的时间，请联系总部操作！！");
        const QString none = QStringLiteral("请选择需要退款的订单！！");
        const QStringList all = {QStringLiteral("JF.kvx"), QStringLiteral("TKMM.KVX"), QStringLiteral("TKSJ.KVX")};
        // Everything else is wrong in this row too: password, permission and selection. The points
        // notice alone appears, so this guard comes first.
        QTest::newRow("points list") << "0" << all << 3 << "1234" << "none" << QStringList{points} << false;
        QTest::newRow("cash list does nothing") << "0" << all << 0 << "1234" << "none" << QStringList{} << false;
        // The permission would refuse as well, but the password is judged before it. The next row
        // types the right one and gets as far as the permission.
        QTest::newRow("wrong refund password") << "0" << all << 1 << "1234" << "none" << QStringList{wrong} << false;
        QTest::newRow("no permission") << "0" << all << 1 << "8866" << "new" << QStringList{disabled} << false;
        // Permission "1" depends on TKSJ.KVX: without the file the refund is refused as not
        // enabled, even for an order just paid.
        QTest::newRow("window without TKSJ.KVX") << "1" << QStringList{} << 1 << "" << "new" << QStringList{disabled}
                                                << false;
        QTest::newRow("outside the time window") << "1" << all << 1 << "8866" << "old" << QStringList{late} << false;
        QTest::newRow("no order selected") << "2" << QStringList{} << 1 << "" << "none" << QStringList{none} << false;
        QTest::newRow("inside the time window") << "1" << all << 1 << "8866" << "new" << QStringList{} << true;
        // Permission "2" skips the time window and the question about a reprint, so even an order
        // already refunded gets as far as the dialog.
        QTest::newRow("no limit, even refunded") << "2" << QStringList{} << 1 << "" << "refunded" << QStringList{}
                                                << true;
    }
    void guardsRefuseInTheirOrder() {
        QFETCH(QString, permission);
        QFETCH(QStringList, files);
        QFETCH(int, paymentType);
        QFETCH(QString, typed);
        QFETCH(QString, order);
        QFETCH(QStringList, messages);
        QFETCH(bool, opened);
        Session().key_zfb = permission;
        for (const QString &file : files) {
            // This file must hold the protected password, while the others count by being there.
            if (file == QStringLiteral("TKMM.KVX"))
                writeRefundPassword();
            else
                fixture.Touch(file);
        }
        typedPassword = typed;
        SelectedOrder selected;
        // "old" and "refunded" are two rows of the same seeded bill, told apart by the state in
        // the list. "none" leaves the selection empty.
        if (order == QStringLiteral("new"))
            selected = listed(testing::PayWeChat(QStringLiteral("134567890123456780"), QStringLiteral("9.90")), false,
                              QStringLiteral("支付成功"));
        else if (order == QStringLiteral("old"))
            selected = listed(QStringLiteral("88880001SDEMO0003"), false, QStringLiteral("转入退款"));
        else if (order == QStringLiteral("refunded"))
            selected = listed(QStringLiteral("88880001SDEMO0003"), false, QStringLiteral("退款"));
        // Catches a row missing from the list here, before its empty selection could be mistaken
        // for the case without an order.
        if (order != QStringLiteral("none")) QVERIFY(!selected.IsEmpty());
        // The payment and the list have sent requests of their own, and the check further down
        // looks at the first one.
        fixture.Service().ClearRequests();
        // The dialog is not confirmed: the action is empty, and onDialog() cancels whatever came
        // up.
        QCOMPARE(refundFromList(selected, paymentType, [](TF_DDTK &) {}), opened);
        QCOMPARE(fixture.Texts(), messages);
        // The cash and points lists are turned away before the password. For the other rows the
        // box comes up once when TKMM.KVX exists, and not at all without it.
        QCOMPARE(inputBoxes, files.contains(QStringLiteral("TKMM.KVX")) && paymentType != 0 && paymentType != 3 ? 1 : 0);
        // The short notices close after a second.
        if (!messages.isEmpty() && messages.first() == QStringLiteral("请选择需要退款的订单！！")) {
            QCOMPARE(fixture.messages[0].seconds, 1);
        }
        // The time service is asked only with permission 1 and TKSJ.KVX, for the window's hours.
        const auto requests = fixture.Service().Requests();
        const bool timeAsked = !requests.empty() && requests[0].path == "/time.php";
        QCOMPARE(timeAsked, permission == QStringLiteral("1") && files.contains(QStringLiteral("TKSJ.KVX")) &&
                                typed != QStringLiteral("1234"));
        if (timeAsked) QCOMPARE(requests[0].params.at("H"), std::string("1"));
    }

    // Permission 1 with the window: a refunded order asks for the reprint instead.
    void refundedOrderOffersTheReprint_data() {
        // The answer given to the question: 1 is yes, 2 is no.
        QTest::addColumn<int>("answer");
        QTest::newRow("yes prints one reprint") << 1;
        QTest::newRow("no prints nothing") << 2;
    }
    void refundedOrderOffersTheReprint() {
        QFETCH(int, answer);
        Session().key_zfb = QStringLiteral("1");
        fixture.Touch(QStringLiteral("TKSJ.KVX"));
        // No copies are configured, yet a yes must still print one page: the reprint does not
        // follow this setting.
        Settings().RefundCopies = QStringLiteral("0");
        fixture.answer = answer;
        const SelectedOrder refunded = listed(QStringLiteral("88880001SDEMO0003"), false, QStringLiteral("退款"));
        // The list shows the refund row with a negative amount, and the reprint carries it
        // unchanged.
        QCOMPARE(refunded.amount, QStringLiteral("-20.00"));
        // False is expected with either answer, because the question takes the place of the refund
        // dialog.
        QVERIFY(!refundFromList(refunded, 1));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("该订单已经退款！是否需要补单？")});
        QCOMPARE(fixture.messages[0].buttons, 2);
        QCOMPARE(fixture.messages[0].seconds, 0);   // waits for the cashier
        QCOMPARE(fixture.pdfs.size(), answer == 1 ? 1 : 0);
        if (answer != 1) return;
        testing::KeepPng(fixture.pdfs[0], QStringLiteral("refund-reprint-transactions"));
        const QString text = receiptText();
        QVERIFY2(text.contains(QStringLiteral("退款回执单(补单)")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("88880001SDEMO0003")));
        QVERIFY(text.contains(QStringLiteral("微信")));
        QVERIFY(text.contains(QStringLiteral("-20.00")));
        QVERIFY(text.contains(QStringLiteral("顾客取消")));
        // The title is changed on the shared layout for the reprint and has to be back afterwards,
        // or the next ordinary refund receipt would be marked as a reprint.
        QCOMPARE(main->Layouts().RefundReceipt().label(QStringLiteral("QRL_TKHZ2")).caption, QStringLiteral("退款回执单"));
    }

    // The member page: no order, the reprint with the sign inverted, the window without reading the permission.
    void memberPageRules() {
        // From the transactions list this permission is refused. Here the desk gets past it to the
        // missing order.
        Session().key_zfb = QStringLiteral("0");
        desk->RefundFromMembers({});
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请选择需要退款的订单！！")});

        fixture.messages.clear();
        fixture.answer = 1;
        // The member list gives the refund as a positive 26.00, which the receipt must show as
        // -26.00. The reason handed over with the order must not appear on it.
        desk->RefundFromMembers({QStringLiteral("88880001KDEMO0002"), QStringLiteral("2026-12-17 15:00:00"),
                                 QStringLiteral("26.00"), QStringLiteral("退款"), {}, QStringLiteral("不印")});
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("该订单已经退款！是否需要补单？")});
        QCOMPARE(fixture.messages[0].seconds, 0);
        QCOMPARE(fixture.pdfs.size(), 1);
        testing::KeepPng(fixture.pdfs[0], QStringLiteral("refund-reprint-members"));
        const QString text = receiptText();
        QVERIFY(text.contains(QStringLiteral("退款回执单(补单)")));
        QVERIFY(text.contains(QStringLiteral("储值卡")));
        QVERIFY(text.contains(QStringLiteral("-26.00")));
        QVERIFY(!text.contains(QStringLiteral("不印")));

        fixture.messages.clear();
        // The time window applies to the member page from the moment this file exists. The order's
        // state is now 消费, so the question about a reprint does not come up and the window is what
        // refuses.
        fixture.Touch(QStringLiteral("TKSJ.KVX"));
        const SelectedOrder old{QStringLiteral("88880001KDEMO0002"), QStringLiteral("2026-12-17 15:00:00"),
                                QStringLiteral("26.00"), QStringLiteral("消费"), {}, {}};
        QVERIFY(!onDialog([](TF_DDTK &) {}, [&] { desk->RefundFromMembers(old); }));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("已经过了门店退款的时间，请联系总部操作！！")});
    }

    // The 桐湾 edition's dialog has no reason, so none is sent.
    void variantSendsNoReason() {
        Settings().Edition.Edition = kTongwanEdition;
        // The desk picks its dialog by edition, so it is built again after the edition has been
        // changed. The main window stays the same.
        desk = std::make_unique<RefundDesk>(*main);
        QCOMPARE(desk->Dialog().objectName(), QStringLiteral("TF_DDTK_twn"));
        // The name alone would not prove that the edition's own class was created, so the type is
        // checked as well.
        QVERIFY(qobject_cast<TF_DDTK_twn *>(&desk->Dialog()));
        const QString bill = testing::PayWeChat(QStringLiteral("134567890123456782"), QStringLiteral("7.00"));
        fixture.Service().ClearRequests();
        bool reasonShown = true;
        QVERIFY(refundFromList({bill, now(), QStringLiteral("7.00"), QStringLiteral("支付成功"), {}, {}}, 1, [&](TF_DDTK &d) {
            // Both the choice and its label are looked at while the dialog is up, since neither
            // would count as visible afterwards.
            reasonShown = d.ComboBox1->isVisible() || d.Lab_reason->isVisible();
            d.spb_1Click();
        }));
        QVERIFY(!reasonShown);
        QCOMPARE(fixture.Service().Requests()[0].params.count("reason"), size_t(0));
        QCOMPARE(query("SELECT state FROM orders WHERE bill = '" + bill.toStdString() + "'"), std::string("REFUND"));
    }

    // The variant refunds a boss card payment through the member exchange.
    void variantRefundsABossCardPayment() {
        Settings().Edition.Edition = kTongwanEdition;
        desk = std::make_unique<RefundDesk>(*main);
        CodePaymentInput payment;
        // The payment is made straight through the member exchange, past the till, to give the
        // service a boss card order that can be refunded.
        payment.amount = QStringLiteral("18.00");
        payment.code = QStringLiteral("8800000000001L");
        const auto paid = PrepareReply(BlockingExchange()
                                           .Send(MemberRequest(Settings().ServiceBase, CardPaymentBody(payment, Session())))
                                           .Text());
        // Has to come before the bill is read, as at() throws when the key is missing.
        QVERIFY(paid && paid->contains("out_trade_no"));
        const QString bill = JsonText(paid->at("out_trade_no"));
        fixture.Service().ClearRequests();
        const SelectedOrder order{bill, now(), QStringLiteral("18.00"), QStringLiteral("消费"), {}, {}};
        QString card;
        QVERIFY(onDialog([&](TF_DDTK &d) {
            card = d.LabVip->text();
            d.spb_1Click();
        }, [&] { desk->RefundFromMembers(order, true); }));
        // The second argument of RefundFromMembers() turns the same page's refund into one for a
        // boss card, and the dialog names the card accordingly.
        QCOMPARE(card, QStringLiteral("老总卡"));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("退款成功，退款单号:") + bill});
        const auto requests = fixture.Service().Requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, std::string("qytk"));
        // The service's method takes the bill twice, as out_trade_no and as openid.
        QCOMPARE(requests[0].params.at("out_trade_no"), bill.toStdString());
        QCOMPARE(requests[0].params.at("openid"), bill.toStdString());
        // The order was built without shop information, so the store name comes from the login.
        QCOMPARE(requests[0].params.at("storename"), fixture.LoggedIn().shopname.toStdString());
        QCOMPARE(query("SELECT state FROM orders WHERE bill = '" + bill.toStdString() + "'"), std::string("REFUND"));
        QCOMPARE(fixture.pdfs.size(), 1);
        testing::KeepPng(fixture.pdfs[0], QStringLiteral("refund-boss-card"));
        const QString text = receiptText();
        QVERIFY(text.contains(QStringLiteral("老总卡")));
        QVERIFY(text.contains(bill));
        QVERIFY(!text.contains(QStringLiteral("退款原因:")));

        // Without a member account the boss card cannot be refunded; the dialog stays.
        fixture.messages.clear();
        Session().appid_wx.clear();
        bool stayed = false;
        QVERIFY(onDialog([&](TF_DDTK &d) {
            d.spb_1Click();
            // Read inside the action, because onDialog() cancels a dialog that is still open as
            // soon as the action ends.
            stayed = d.isVisible();
        }, [&] { desk->RefundFromMembers(order, true); }));
        QVERIFY(stayed);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("没有配置会员账号,无法退老总卡！")});
    }

    // A reason is one parameter's text: "&total=1" in it changes nothing else of the request.
    void reasonCannotAddParameters() {
        // The first configured reason is the one preselected, so confirming the dialog sends this
        // text.
        Settings().RefundReasons = {QStringLiteral("顾客&total=1")};
        const QString bill = testing::PayWeChat(QStringLiteral("134567890123456783"), QStringLiteral("32.50"));
        fixture.Service().ClearRequests();
        QVERIFY(refundFromList({bill, now(), QStringLiteral("32.50"), QStringLiteral("支付成功"), {}, {}}, 1));
        QVERIFY(fixture.Texts().first().startsWith(QStringLiteral("退款成功，退款单号:")));
        const auto requests = fixture.Service().Requests();
        QCOMPARE(requests.size(), size_t(1));
        const auto &p = requests[0].params;
        QCOMPARE(p.at("reason"), std::string("顾客&total=1"));
        // If the reason had been split at its ampersand, the total could have become 1. It is
        // still 3250 for 32.50, and the service has stored the reason whole.
        QCOMPARE(p.at("total"), std::string("3250"));
        QCOMPARE(query("SELECT reason FROM refunds WHERE bill = '" + bill.toStdString() + "'"), std::string("顾客&total=1"));
    }

    // The window fails closed: without the cut-off no refund is made, and the error is shown.
    void timeServiceDownRefusesTheRefund_data() {
        // Each failure leaves the desk without a time to measure the order against, in two cases
        // through the transport and in one through a reply with nothing in it.
        QTest::addColumn<QString>("failure");
        QTest::newRow("nothing listening") << QStringLiteral("unreachable");
        QTest::newRow("connection reset") << QStringLiteral("reset");
        QTest::newRow("empty answer") << QStringLiteral("empty");
    }
    void timeServiceDownRefusesTheRefund() {
        QFETCH(QString, failure);
        Session().key_zfb = QStringLiteral("1");
        fixture.Touch(QStringLiteral("TKSJ.KVX"));
        if (failure == QStringLiteral("unreachable"))
            Settings().Deploy.service.timeHost = "http://127.0.0.1:1";
        else
            fixture.Service().AddFault({"/time.php",
                                        failure == QStringLiteral("reset") ? Fault::Kind::ResetBeforeBody
                                                                           : Fault::Kind::EmptyBody,
                                        1});
        const SelectedOrder order{QStringLiteral("88880001SDEMO0002"), now(), QStringLiteral("58.50"),
                                  QStringLiteral("支付成功"), {}, {}};
        QVERIFY(!refundFromList(order, 1));
        QCOMPARE(fixture.messages.size(), 1);
        // An empty answer is a completed exchange and is reported as missing data. The other two
        // are transport errors, shown for 15 seconds.
        if (failure == QStringLiteral("empty")) {
            QCOMPARE(fixture.messages[0].text, QStringLiteral("获取不到响应数据"));
        } else {
            QCOMPARE(fixture.messages[0].seconds, 15);
            if (failure == QStringLiteral("unreachable"))
                QVERIFY2(!fixture.messages[0].text.isEmpty(), "the transport error is shown");
            else
                QCOMPARE(fixture.messages[0].text, QStringLiteral("Connection Closed Gracefully."));
        }
        // The order is still paid at the service, and the window is no longer busy, so the till
        // can go on working after the failure.
        QCOMPARE(query("SELECT state FROM orders WHERE bill = '88880001SDEMO0002'"), std::string("SUCCESS"));
        QVERIFY(!main->Busy());
    }

    // A reply cut off in its body: the transport message and that the refund's state is unknown,
    // no receipt; the follow-up finds the order refunded and prints the receipt as a reprint. A
    // second attempt on the order meanwhile asks first.
    void resetDuringTheRefundReply() {
        const QString bill = testing::PayWeChat(QStringLiteral("134567890123456784"), QStringLiteral("5.00"));
        fixture.Service().AddFault({"/Zfmod/zfmod/wxrefund.php", Fault::Kind::ResetDuringBody, 1});
        const SelectedOrder order{bill, now(), QStringLiteral("5.00"), QStringLiteral("支付成功"), {}, {}};
        bool stayed = false;
        QVERIFY(refundFromList(order, 1, [&](TF_DDTK &d) {
            d.spb_1Click();
            // The dialog stays up because the outcome is unknown, and its timer must not be left
            // running.
            stayed = d.isVisible();
            QVERIFY(!d.Timer1->isActive());
        }));
        QVERIFY(stayed);
        // A second journal opened on the same folder reads what the desk has written there. The
        // amount is in fen, so 5.00 is looked up as 500.
        PaymentJournal journal;
        QVERIFY(journal.Open(fixture.FolderPath()));
        const auto open = journal.UnknownFor(JournalKind::Refund, bill, 500);
        // The record found here supplies the number for the texts below and for the lookup after
        // the follow-up.
        QVERIFY(open);
        QCOMPARE(fixture.Texts(), (QStringList{QStringLiteral("Connection Closed Gracefully."),
                                               UnknownStateText(JournalKind::Refund, open->billNumber)}));
        QCOMPARE(fixture.messages[0].seconds, 15);
        QVERIFY(fixture.pdfs.isEmpty());

        // Asked again while unknown: the question (answered no) sends nothing.
        fixture.messages.clear();
        fixture.Service().ClearRequests();
        // Declines the question. The requests were cleared just before, so the empty list proves
        // that asking again sent nothing.
        fixture.answer = 2;
        QVERIFY(refundFromList(order, 1));
        QCOMPARE(fixture.Texts(), QStringList{UnknownAgainText(JournalKind::Refund)});
        QVERIFY(fixture.Service().Requests().empty());

        fixture.messages.clear();
        PaymentFollowUp &followUp = TillFixture::Till(*main).Payment().FollowUp();
        followUp.SetFinder(JournalKind::Refund, desk->Finder());
        followUp.TimerFollowUpTimer();
        // A WeChat refund is looked up through the order query, not by sending the refund again.
        QCOMPARE(fixture.Service().LastMethod(), std::string("wxorderquery"));
        // The record that was unknown is now closed under the same number, which keeps it from
        // being followed up again.
        QCOMPARE(journal.Find(open->billNumber)->state, JournalState::Done);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("退款成功，退款单号:") + bill});
        QCOMPARE(fixture.pdfs.size(), 1);
        QVERIFY(receiptText().contains(QStringLiteral("退款回执单(补单)")));
        // Neither the second attempt nor the follow-up has made another refund.
        QCOMPARE(query("SELECT COUNT(*) FROM refunds WHERE bill = '" + bill.toStdString() + "'"), std::string("1"));
    }

    // Refusals of the service in the route's words: the WeChat one closes, the card one stays.
    void refusedRefundsShowTheirText() {
        // With no limit set, a refunded order is neither refused nor answered with the reprint
        // question, so the test reaches the dialog's own checks.
        Session().key_zfb = QStringLiteral("2");
        // The list shows a refunded order with its refund as a negative amount: no refund is made
        // of that, and nothing is sent.
        SelectedOrder refunded = listed(QStringLiteral("88880001SDEMO0003"), false, QStringLiteral("退款"));
        QCOMPARE(refunded.amount, QStringLiteral("-20.00"));
        fixture.Service().ClearRequests();
        bool stayed = false;
        QVERIFY(refundFromList(refunded, 1, [&](TF_DDTK &d) {
            d.spb_1Click();
            stayed = d.isVisible();
        }));
        QVERIFY(stayed);
        // The desk refuses the negative amount itself, before any exchange, and keeps the dialog
        // open.
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("退款金额有误:-20.00")});
        QVERIFY(fixture.Service().Requests().empty());

        // Its payment's amount goes to the service, which refuses in its own words.
        fixture.messages.clear();
        // A positive amount passes the desk's check, so the refusal now comes from the service,
        // and on this route it closes the dialog.
        refunded.amount = QStringLiteral("20.00");
        QVERIFY(refundFromList(refunded, 1, [&](TF_DDTK &d) {
            d.spb_1Click();
            stayed = d.isVisible();
        }));
        QVERIFY2(!stayed, qPrintable(fixture.Texts().join(QLatin1Char('|'))));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("退款失败，错误信息:订单已全额退款，不能重复退款")});

        fixture.messages.clear();
        QVERIFY(onDialog([&](TF_DDTK &d) {
            d.spb_1Click();
            // The bill is unknown to the member service. On the card route the dialog stays open
            // after such a refusal.
            stayed = d.isVisible();
        }, [&] { desk->RefundFromMembers({QStringLiteral("88880001KDEMO9999"), now(), QStringLiteral("1.00"), {}, {}, {}}); }));
        QVERIFY(stayed);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("退款失败！订单不存在")});
        QVERIFY(fixture.pdfs.isEmpty());
    }

    // An unreadable WeChat reply goes into the refund log file, added to one of the same second.
    void unreadableReplyIsLoggedAndAppended() {
        const QDateTime at = QDateTime::currentDateTime();
        // Files are prepared for this second and the next two, so that the log entry meets an
        // existing file even if the clock moves on before it is written.
        for (int second = 0; second < 3; ++second)
            QVERIFY(WriteLines(fixture.Folder().FilePath(at.addSecs(second).toString(QStringLiteral("yyyyMMddhhmmss")) +
                                                         QStringLiteral(".log")),
                               {QStringLiteral("earlier")}));
        // The redirect ends at a JSON reply with a version and no return_code, which the refund
        // cannot interpret.
        fixture.Service().AddFault({"/Zfmod/zfmod/wxrefund.php", Fault::Kind::Redirect, 1, 0, 302,
                                    fixture.Service().BaseUrl() + "/update/version.php"});
        QVERIFY(refundFromList({QStringLiteral("88880001SDEMO0001"), now(), QStringLiteral("32.00"), {}, {}, {}}, 1));
        QCOMPARE(fixture.Texts().first(), QStringLiteral("响应数据有误"));
        // Such a reply does not say whether the refund was made, so it is treated as unknown and
        // left to the follow-up, not reported as failed.
        QVERIFY(fixture.Texts().last().endsWith(QStringLiteral("状态未知，正在自动查询")));
        QStringList lines;
        const QDir folder(fixture.FolderPath());
        for (const QString &name : folder.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Lines are trimmed so that a carriage return before the newline does not keep
            // "earlier" from matching.
            for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                lines << line.trimmed();
            file.remove();
        }
        // Three untouched lines show that the entry was added to the file and did not replace it.
        QCOMPARE(lines.count(QStringLiteral("earlier")), 3);
        QCOMPARE(lines.filter(QStringLiteral("\"version\"")).size(), 1);
    }
};

// The test class with Q_OBJECT is defined in this source file, so its generated meta-object code
// has to be included below.
QTEST_MAIN(TestRefund)
#include "TestRefund.moc"
