// The order query dialog on the real main window against the counterpart: real stored orders
// of both ways in every state, the reprint of a paid one on both widths, the opener on the
// cashier page, and the query log file.
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <memory>

#include "cashier/TF_MAIN.h"
#include "cashier/till/CashierPage.h"
#include "orders/query/OrderQuery.h"
#include "orders/query/TF_CXDD.h"
#include "tests/orders/OrdersTestSupport.h"
#include "tests/support/TillFixture.h"

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

// One fixture lives for the whole run, while each test builds its own main window through open()
// and cleanup() takes it down again, so field texts and the dialog's state never pass from one
// test to the next. The usual path is open(), ask(), then a comparison of what the fixture
// collected: message texts, printed PDFs and the requests that reached the counterpart.
class TestOrderQuery : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Declared after the fixture, so if cleanup() has not run, reverse destruction still removes
    // the window before the fixture that opened it.
    std::unique_ptr<TF_MAIN> main;
    TF_CXDD *query = nullptr;   // owned by the main window

    // Tests that change Settings() or Session() do so before this call, so that the window is
    // built with the changed values already in place.
    void open() {
        main = fixture.OpenMainWindow();
        fixture.PrintToPdf(*main);
        // Borrowed pointer: it is valid only as long as `main` holds this window.
        query = &TillFixture::Till(*main).OrderQuery();
        // show() returns at once, so the test body goes on while the dialog is up, and a later
        // isVisible() tells whether the query itself closed it.
        query->show();
    }

    // Calls the button's handler directly, without mouse events. The tests compare messages and
    // requests right after this returns, so they rely on the handler having finished its exchange
    // by then.
    void ask(const QString &bill, const QString &transaction, bool alipay) {
        query->E_BILL->setText(bill);
        query->E_WXBILL->setText(transaction);
        query->CheckBox1->setChecked(alipay);
        query->spb_1Click();
    }

    // Collects the non-empty lines of every .log file in the fixture's folder. Callers search and
    // count the lines because the file names depend on the second of writing. A file that cannot
    // be opened adds nothing and so shows up as a missing line.
    QStringList logLines() const {
        QStringList lines;
        const QDir folder(fixture.FolderPath());
        for (const QString &name : folder.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                lines << QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return lines;
    }

private slots:
    void initTestCase() {
        // Start() returns a description of what went wrong, or an empty text when the counterpart
        // is ready. A failure here makes Qt Test leave out all the test functions.
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Log files are removed as well as the fixture reset, because logLines() reads the whole
    // folder: a file left by an earlier test would upset the exact counts of 1 and 4 lines
    // expected below.
    void init() {
        fixture.Reset();
        for (const QString &name : QDir(fixture.FolderPath()).entryList({QStringLiteral("*.log")}, QDir::Files))
            QFile::remove(QDir(fixture.FolderPath()).filePath(name));
    }
    // Qt Test runs this even after a failed check has left the test early. The borrowed pointer is
    // cleared before the window that owns the dialog goes.
    void cleanup() {
        query = nullptr;
        main.reset();
    }

    void openerPrefillsTheLastBillAndRefusesWhileBusy() {
        open();
        // open() has already shown the dialog; it is closed here so that its being visible later
        // can only come from the opener button.
        query->close();
        CashierPage &till = TillFixture::Till(*main);
        QVERIFY(till.SpeedButton6->isEnabled());
        main->SetLastBillNumber(QStringLiteral("88880001W20261218090000"));
        QString shownBill, selected;
        bool shown = false;
        // Nothing handles events between the click below and the check of `shown`, so this zero
        // timer has to fire in the event loop that runs inside the click. The values are copied
        // out at that moment because the bill field is expected to be empty once the dialog has
        // been cancelled.
        QTimer::singleShot(0, query, [&] {
            shown = query->isVisible();
            shownBill = query->E_BILL->text();
            selected = query->E_BILL->selectedText();
            // Cancels the dialog from within its own loop, so that the click that opened it can
            // return to the test.
            query->spd_2Click();
        });
        till.SpeedButton6->click();
        QVERIFY(shown);
        QCOMPARE(shownBill, QStringLiteral("88880001W20261218090000"));
        // The whole number is selected, so the cashier's first keystroke or scan replaces it.
        QCOMPARE(selected, shownBill);
        QVERIFY(query->E_BILL->text().isEmpty());

        // With a payment in progress the same button must give the busy notice and leave the
        // dialog closed. The progress is reset before the comparisons, since a failed comparison
        // leaves the function at once.
        main->StartPaymentProgress(QStringLiteral("正在支付"));
        till.SpeedButton6->click();
        main->ResetProgress();
        QCOMPARE(fixture.Texts(), QStringList{kBusyNoticeText});
        QVERIFY(!query->isVisible());
    }

    // The refusal comes before any exchange, which the empty request list proves.
    void bothNumbersMissing() {
        open();
        ask(QString(), QString(), false);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("商家单号或交易单号必须至少有一个不为空")});
        QVERIFY(fixture.Service().Requests().empty());
    }

    // Stored orders of both ways in each state; only a paid one closes the dialog and reprints.
    void ordersInEveryState_data() {
        // `message` is the text of the box, `status` what LAB_SHOW1 holds afterwards, and `paid`
        // decides both whether the dialog closes and whether a page is printed.
        QTest::addColumn<bool>("alipay");
        QTest::addColumn<QString>("bill");
        QTest::addColumn<QString>("transaction");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("paid");
        QTest::newRow("WeChat paid") << false << QStringLiteral("88880001SDEMO0001") << QString()
                                     << QStringLiteral("微信支付订单成功，订单号:4200002026121800000001")
                                     << QStringLiteral("微信支付订单成功，订单号:4200002026121800000001") << true;
        // With the bill left empty the order is found by its transaction number alone. It is the
        // number that bill 88880001SDEMO0002 reports in printmodZeroReportsWithoutPrinting().
        QTest::newRow("WeChat paid, transaction number only")
            << false << QString() << QStringLiteral("4200002026121800000002")
            << QStringLiteral("微信支付订单成功，订单号:4200002026121800000002")
            << QStringLiteral("微信支付订单成功，订单号:4200002026121800000002") << true;
        QTest::newRow("WeChat refunded") << false << QStringLiteral("88880001SDEMO0003") << QString()
                                         << QStringLiteral("订单已转入退款！") << QStringLiteral("订单已转入退款！")
                                         << false;
        QTest::newRow("WeChat unknown") << false << QStringLiteral("88880001NOSUCHBILL") << QString()
                                        << QStringLiteral("提示信息:此交易订单号不存在")
                                        << QStringLiteral("提示信息:此交易订单号不存在") << false;
        // These Alipay results leave the status line alone, so the label is still empty as in a
        // new window.
        QTest::newRow("Alipay paid") << true << QStringLiteral("88880001SDEMO0004") << QString()
                                     << QStringLiteral("支付宝交易成功！订单号:2026121822001400000004") << QString()
                                     << true;
        QTest::newRow("Alipay unknown") << true << QStringLiteral("88880001NOSUCHBILL") << QString()
                                        << QStringLiteral("查询失败，提示信息:交易不存在") << QString() << false;
    }
    void ordersInEveryState() {
        QFETCH(bool, alipay);
        QFETCH(QString, bill);
        QFETCH(QString, transaction);
        QFETCH(QString, message);
        QFETCH(QString, status);
        QFETCH(bool, paid);
        open();
        ask(bill, transaction, alipay);
        QCOMPARE(fixture.Texts(), QStringList{message});
        QCOMPARE(query->LAB_SHOW1->text(), status);
        // A paid order closes the dialog; after another answer it stays up for the next query.
        QCOMPARE(query->isVisible(), !paid);
        // Both fields are cleared whatever the answer was, so a test that asks again has to fill
        // them again.
        QVERIFY(query->E_BILL->text().isEmpty());
        QVERIFY(query->E_WXBILL->text().isEmpty());
        QCOMPARE(fixture.pdfs.size(), paid ? 1 : 0);
        const auto requests = fixture.Service().Requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].method, std::string(alipay ? "aliquery" : "wxorderquery"));
        // at() throws when a parameter is missing, so the number that was not typed must still be
        // sent, as an empty value. For the first row that means bill=88880001SDEMO0001 together
        // with an empty transaction_id.
        QCOMPARE(requests[0].params.at(alipay ? "out_trade_no" : "bill"), bill.toStdString());
        QCOMPARE(requests[0].params.at(alipay ? "trade_no" : "transaction_id"), transaction.toStdString());
        // The same parameter carries a different account for each way: appid_zfb for Alipay,
        // mchid_wx for WeChat. The app_auth_token is checked for Alipay alone.
        QCOMPARE(requests[0].params.at("sjid"),
                 (alipay ? fixture.LoggedIn().appid_zfb : fixture.LoggedIn().mchid_wx).toStdString());
        if (alipay) QCOMPARE(requests[0].params.at("app_auth_token"), fixture.LoggedIn().appsecret_zfb.toStdString());
    }

    // An order still waiting for the customer, then failed at the service; the dialog stays open.
    void unpaidOrdersOfBothWays() {
        open();
        const QString wechat = testing::PayWeChat(QStringLiteral("134567890123456786"), QStringLiteral("8.00"));
        // The same bill is asked twice because the service's state moves on between the two
        // queries: the first answer reads as still paying, the second as not paid. The expected
        // texts depend on this order.
        ask(wechat, QString(), false);
        ask(wechat, QString(), false);
        const QString alipay = testing::PayAlipay(QStringLiteral("280000000000000021"), QStringLiteral("9.00"));
        ask(alipay, QString(), true);
        QCOMPARE(fixture.Texts(), (QStringList{QStringLiteral("用户正在支付订单！"), QStringLiteral("用户未支付订单！"),
                                               QStringLiteral("查询成功，交易状态:等待用户支付")}));
        QVERIFY(query->isVisible());
        QVERIFY(query->E_BILL->text().isEmpty());
        QVERIFY(fixture.pdfs.isEmpty());
        // Each query has emptied the field, so the bill is put back for the picture alone.
        query->E_BILL->setText(wechat);
        testing::KeepGrab(*query, QStringLiteral("dialog-query"));
    }

    void refundedAlipayOrderReadsClosed() {
        open();
        const QString bill = testing::PayAlipay(QStringLiteral("286543210987654300"), QStringLiteral("6.60"));
        // The refund goes straight to the service, past the refund desk, and covers the full 6.60.
        // Send() blocks until the reply, so the order is already refunded when it is queried.
        BlockingExchange().Send(ExchangeRequest::Get(QString::fromStdString(GetAlirefund(
            RequestSigning(Settings()), testing::s(Settings().AlipayBase), "", testing::s(bill), "6.60",
            testing::s(Session().appid_zfb), "", testing::s(Session().appsecret_zfb)))));
        fixture.Service().ClearRequests();
        ask(bill, QString(), true);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("查询成功，交易状态:订单已关闭，交易失败")});
        QVERIFY(query->isVisible());
    }

    // The reprint of a paid order: its title and values on the configured width, the title back after.
    void reprintOnBothWidths_data() {
        QTest::addColumn<bool>("alipay");
        QTest::addColumn<QString>("format");
        QTest::newRow("WeChat 80 mm") << false << QStringLiteral("0");
        QTest::newRow("WeChat 58 mm") << false << QStringLiteral("1");
        QTest::newRow("Alipay 80 mm") << true << QStringLiteral("0");
        QTest::newRow("Alipay 58 mm") << true << QStringLiteral("1");
    }
    void reprintOnBothWidths() {
        QFETCH(bool, alipay);
        QFETCH(QString, format);
        // Set before open() so that the window starts with the width under test: "0" for 80 mm
        // paper, "1" for 58 mm.
        Settings().PrintFormat = format;
        open();
        // Paying through the helper leaves nothing in fixture.pdfs, so the single file counted
        // below is the reprint.
        const QString bill = alipay ? testing::PayAlipay(QStringLiteral("286543210987654310"), QStringLiteral("45.00"))
                                    : testing::PayWeChat(QStringLiteral("134567890123456783"), QStringLiteral("32.50"));
        ask(bill, QString(), alipay);
        QCOMPARE(fixture.pdfs.size(), 1);
        const QString pdf = fixture.pdfs.first();
        QVERIFY(test::SamePageSize(test::PdfPageSize(pdf), format == QStringLiteral("1") ? 61.6 : 79.9,
                                   format == QStringLiteral("1") ? 140.2 : 138.1));
        const QString text = testing::PdfFileText(pdf);
        testing::KeepPng(pdf, QStringLiteral("query-reprint-%1-%2").arg(alipay ? "alipay" : "wechat", format));
        QVERIFY2(text.contains(QStringLiteral("付款回执单(补单)")), qPrintable(text));
        QVERIFY(text.contains(bill));
        QVERIFY(text.contains(alipay ? QStringLiteral("支付宝") : QStringLiteral("微信")));
        // WeChat amounts come in fen and are written without trailing zeros, so 3250 prints as
        // 32.5, while Alipay's 45.00 is printed as the service sent it.
        QVERIFY(text.contains(alipay ? QStringLiteral("45.00") : QStringLiteral("32.5")));
        QVERIFY(text.contains(fixture.LoggedIn().shopname));
        // The layout object is shared with ordinary receipts. If the reprint title stayed in its
        // label, the next normal receipt would carry it too. Each width has a title label of its
        // own.
        Report &receipt = main->Layouts().PaymentReceipt();
        const QString titleName = format == QStringLiteral("1") ? QStringLiteral("QRL_TITLE2") : QStringLiteral("QRL_TITLE");
        QCOMPARE(receipt.label(titleName).caption, QStringLiteral("付款回执单"));
    }

    // With printmod "0" the order is still reported as paid and the dialog still closes; the
    // receipt alone is left out.
    void printmodZeroReportsWithoutPrinting() {
        Session().printmod = QStringLiteral("0");
        open();
        ask(QStringLiteral("88880001SDEMO0002"), QString(), false);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("微信支付订单成功，订单号:4200002026121800000002")});
        QVERIFY(!query->isVisible());
        QVERIFY(fixture.pdfs.isEmpty());
    }

    void transportFailureCountsAsAnEmptyReply() {
        open();
        fixture.Service().AddFault({"/Zfmod/zfmod/wxorderquery.php", Fault::Kind::ResetBeforeBody, 1});
        ask(QStringLiteral("88880001SDEMO0001"), QString(), false);
        const QStringList texts = fixture.Texts();
        QCOMPARE(texts.size(), 2);
        // The first message is the transport error, recognised here by its 15 seconds; its wording
        // is not compared. The second is the text an empty reply gives.
        QCOMPARE(fixture.messages[0].seconds, 15);
        QCOMPARE(texts[1], QStringLiteral("查询失败，获取不到数据"));
        QCOMPARE(query->LAB_SHOW1->text(), QStringLiteral("查询失败，获取不到数据"));
        QVERIFY(query->isVisible());
    }

    // A paid order whose amounts cannot be read (the cash above the total) is reported as paid and
    // the dialog closes; the reprint is left out with a notice saying why, and the reply is logged.
    // Pressed through the window system.
    void paidOrderWithUnreadableAmountsIsStillPaid() {
        open();
        // A real mouse click needs a window that the window system has exposed, unlike ask(),
        // which calls the handler itself.
        QVERIFY(QTest::qWaitForWindowExposed(query));
        const QString bill = testing::PayWeChat(QStringLiteral("134567890123456780"), QStringLiteral("3.00"));
        // The order was paid with 3.00, so total_fen is 300 and cash_fen becomes 400: more cash
        // than the order was worth, which the reprint values cannot express.
        fixture.Service().QueryValue("UPDATE orders SET cash_fen = total_fen + 100 WHERE bill = '" + bill.toStdString() + "'");
        fixture.messages.clear();
        query->E_BILL->setText(bill);
        QTest::mouseClick(query->spb_1, Qt::LeftButton);
        const QStringList texts = fixture.Texts();
        QVERIFY2(texts.size() == 2, qPrintable(texts.join(QLatin1Char('|'))));
        // The transaction number is given out by the service during the test, so the text is
        // compared only up to it.
        QVERIFY2(texts[0].startsWith(QStringLiteral("微信支付订单成功，订单号:")), qPrintable(texts[0]));
        QCOMPARE(texts[1], kReprintSkipped);
        QVERIFY(!query->isVisible());
        QVERIFY(fixture.pdfs.isEmpty());
        // The logged reply names the bill, which is how its one line is found among the others.
        QCOMPARE(logLines().filter(bill).size(), 1);
    }

    // A WeChat reply without return_code goes into the query log file, added to a file of the
    // same second rather than replacing it.
    void unreadableWeChatReplyIsLoggedAndAppended() {
        open();
        const QDateTime now = QDateTime::currentDateTime();
        // A log file is named after the second of writing, so files are prepared for now and the
        // two seconds after it. A query at 09:15:00 finds 091500, 091501 and 091502 in place, and
        // the reply lands in one of them even if the second turns over meanwhile.
        for (int second = 0; second < 3; ++second) {
            QFile earlier(QDir(fixture.FolderPath())
                              .filePath(now.addSecs(second).toString(QStringLiteral("yyyyMMddhhmmss")) +
                                        QStringLiteral(".log")));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier\n");
        }
        // The redirect leads to a readable JSON reply that has a version but no return_code, the
        // case DecideWeChatQuery() reports as wrong data and asks to have logged.
        const std::string version = fixture.Service().BaseUrl() + "/update/version.php";
        fixture.Service().AddFault(
            {"/Zfmod/zfmod/wxorderquery.php", Fault::Kind::Redirect, 1, 0, 302, version});
        ask(QStringLiteral("88880001SDEMO0001"), QString(), false);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("响应数据有误")});
        QCOMPARE(query->LAB_SHOW1->text(), QStringLiteral("响应数据有误"));
        const QStringList lines = logLines();
        // All three prepared lines must survive, plus one for the reply, which makes 4. Had the
        // file been replaced, an "earlier" line would be missing.
        QCOMPARE(lines.count(QStringLiteral("earlier")), 3);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.filter(QStringLiteral("\"version\"")).size() == 1);
    }
};

// The include that follows brings in the meta-object code, needed here because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestOrderQuery)
#include "TestOrderQuery.moc"
