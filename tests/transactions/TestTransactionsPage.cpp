// The transactions page on the real main window against the counterpart over real HTTP: orders
// are stored by real payments on the cashier page, then listed, counted, synchronised and
// exported; every message is observed.
#include "cashier/TF_MAIN.h"
#include "cashier/till/CashierPage.h"
#include "tests/support/Screenshots.h"
#include "tests/session/utilities/XlsxReader.h"
#include "tests/support/TillFixture.h"
#include "transactions/TransactionsPage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

// Drives the transactions page through its click handlers and checks the outcome in three places:
// the method and parameters the counterpart recorded, the two grids, and the messages the fixture
// collected. The service starts once for the whole run, while the window and page are built anew
// around each test after the fixture is reset. Requests are answered later than the click, so a
// test clicks, waits until the main window is no longer busy, and then reads the result. Tests
// that pay first clear the messages afterwards, so that only those of the page are judged.
Q_DECLARE_METATYPE(tovan::SelectedOrder)

namespace {

// The service hands out std::string and the page QString; QCOMPARE wants both sides of one type,
// so service values are converted here, read as UTF-8.
QString q(const std::string &text) { return QString::fromStdString(text); }

}  // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup round each
// data row; a slot ending in _data supplies the rows of its namesake. The helpers stand above the
// slots section so that they are not run as tests.
class TestTransactionsPage : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Destroying the window destroys the page too, so page_ must not be used between cleanup and
    // the next open.
    std::unique_ptr<TF_MAIN> main_;
    TransactionsPage *page_ = nullptr;   // owned by the main window

    // Builds the window and page in the order they depend on: output replaced, page added, window
    // activated, then the statistics button clicked.
    void open() {
        // The old window goes before the new one is made, so two of them never exist side by side.
        main_.reset();
        main_ = fixture.OpenMainWindow();
        // Printed layouts go to a function that ignores them, so a payment in these tests needs no
        // printer.
        main_->Layouts().SetOutput([](Report &, const QString &) { return QString(); });
        page_ = new TransactionsPage(*main_);
        main_->AddPage(page_);
        main_->FormActivate();
        main_->SPD_TJClick();
    }

    // Runs the event loop until the window is idle, and returns at once when no request was
    // started, as after a refused click. On a timeout the macro leaves this helper only: the
    // failure is recorded, but the calling test goes on to its next line.
    void waitForReply() { QTRY_VERIFY_WITH_TIMEOUT(!main_->Busy(), 30000); }

    // A payment on the cashier page; the bill number the service stored for it.
    QString pay(const QString &way, const QString &amount) {
        // The bill is read from the row with the highest rowid, so the query must follow its
        // payment directly, before another order is stored.
        TillFixture::Pay(*main_, way, amount);
        return q(fixture.Service().QueryValue("SELECT bill FROM orders WHERE rowid = (SELECT MAX(rowid) FROM orders)"));
    }

    // Finds an order by the bill number in column 2. Row 0 is the heading and is left out; -1
    // means not found, which is why callers test for a row above 0.
    int rowOf(TExtStringGrid &grid, const QString &bill) {
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cells(2, r) == bill) return r;
        return -1;
    }

    // Searches the recorded requests from the newest back, because one method can occur more than
    // once: for WeChat both the list and the statistics record zfmodbill, and after the second
    // click the statistics request must be the one returned. If the method was never asked the map
    // is empty, and at() in the caller throws.
    std::map<std::string, std::string> lastParams(const std::string &method) {
        const auto requests = fixture.Service().Requests();
        for (auto r = requests.rbegin(); r != requests.rend(); ++r)
            if (r->method == method) return r->params;
        return {};
    }

private slots:
    // When this slot fails Qt Test skips the test slots, so a service that did not start gives one
    // clear error instead of a failure in each test.
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The marker file has to be written after Reset, which removes marker files, and before the
    // window is built.
    void init() {
        fixture.Reset();
        fixture.Touch(QStringLiteral("xj.kvx"));
        open();
    }

    // Runs after a failed test as well, so the window of one test is gone before the next Reset
    // touches the service and the session.
    void cleanup() { main_.reset(); }

    void showsItsControlsAndPeriodModes() {
        // The label 现金 stands at index 0 and again at index 3, so the tests choose a payment type
        // by index and not by its text.
        QCOMPARE(page_->Radio_ZF->Items(), (QStringList{QStringLiteral("现金"), QStringLiteral("微信"),
                                                        QStringLiteral("支付宝"), QStringLiteral("现金"),
                                                        QStringLiteral("银行卡")}));
        QCOMPARE(page_->Radio_ZF->ItemIndex(), 0);
        QCOMPARE(page_->lb_tj->text(), QStringLiteral("统计日期"));
        // isHidden reads the widget's own flag and not whether it can be seen on screen, so these
        // checks hold even if a parent is not shown.
        QVERIFY(page_->d_p2->isHidden());
        QVERIFY(page_->StringGrid1->Columns()[7].Visible() == false);
        QVERIFY(page_->EStringGrid1->Columns()[8].Visible() == false);
        QVERIFY(page_->Pan_JB->isHidden());
        QVERIFY(!page_->Panel_TK->isHidden());   // cashier 1001 has refund right 2
        // Mode 1 is a month: one picker in month format covers the span, so the second date stays
        // hidden. The handler is called by hand after the index is set, and the checks follow that
        // call.
        page_->RadioGroup1->SetItemIndex(1);
        page_->RadioGroup1Click();
        QCOMPARE(page_->lb_tj->text(), QStringLiteral("统计月份"));
        QCOMPARE(page_->DateTimePicker1->displayFormat(), QStringLiteral("yyyy年MM月"));
        QVERIFY(page_->d_p2->isHidden());
        // Mode 2 is a range. Coming from month mode, the first picker must get its day format
        // back, and the second date appears with its label.
        page_->RadioGroup1->SetItemIndex(2);
        page_->RadioGroup1Click();
        QCOMPARE(page_->lb_tj->text(), QStringLiteral("从"));
        QCOMPARE(page_->DateTimePicker1->displayFormat(), QStringLiteral("yyyy年MM月dd日"));
        QVERIFY(!page_->d_p2->isHidden());
        QVERIFY(!page_->l_dao->isHidden());
        QVERIFY(page_->DateTimePicker1->isEnabled());
    }

    // An empty fkid means that the parameter is not checked for this row. The amount is what the
    // list shows for a payment of 12.30: Alipay keeps "12.30", the others come back as "12.3".
    void listAndStatisticsOfEachPaymentType_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("listMethod");
        QTest::addColumn<QString>("statisticsMethod");
        QTest::addColumn<QString>("fkid");
        QTest::addColumn<QString>("amount");      // the list's column 6
        QTest::addColumn<bool>("alipay");
        QTest::newRow("cash") << "cash" << 0 << "fkfsbill" << "fkfsbill" << "1" << "12.3" << false;
        QTest::newRow("wechat") << "wechat" << 1 << "zfmodbill" << "zfmodbill" << "" << "12.3" << false;
        QTest::newRow("alipay") << "alipay" << 2 << "alipaybill" << "alipaybill" << "" << "12.30" << true;
        // The fourth item lists through fkfsbill like cash, told apart by fkid 2 instead of 1, but
        // its statistics go to zfmodbill. That is why the list and the statistics method have
        // separate columns.
        QTest::newRow("bank card, fourth item") << "card" << 3 << "fkfsbill" << "zfmodbill" << "2" << "12.3" << false;
    }
    // One payment serves both halves: the list must show it as a row of its own, then the
    // statistics must count it for today.
    void listAndStatisticsOfEachPaymentType() {
        QFETCH(QString, way);
        QFETCH(int, index);
        QFETCH(QString, listMethod);
        QFETCH(QString, statisticsMethod);
        QFETCH(QString, fkid);
        QFETCH(QString, amount);
        QFETCH(bool, alipay);
        const QString bill = pay(way, QStringLiteral("12.30"));
        QVERIFY(!bill.isEmpty());
        // The payment may have shown messages; clearing them lets the later checks demand that the
        // query shows none.
        fixture.messages.clear();

        // The payment was keyed on the cashier page, so the button that open() clicked last is
        // clicked again before the query.
        main_->SPD_TJClick();
        page_->Radio_ZF->SetItemIndex(index);
        page_->SpeedButton65Click();
        waitForReply();
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(fixture.Texts().join(QLatin1Char('|'))));
        QCOMPARE(q(fixture.Service().LastMethod()), listMethod);
        const auto params = lastParams(listMethod.toStdString());
        // Alipay requests write the day with hyphens and the others without: 6 January 2024 is
        // 2024-01-06 or 20240106.
        const QString today = QDate::currentDate().toString(alipay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd"));
        // Day mode sends one day as both ends of the span.
        QCOMPARE(q(params.at("bill_date1")), today);
        QCOMPARE(q(params.at("bill_date2")), today);
        if (!fkid.isEmpty()) QCOMPARE(q(params.at("fkid")), fkid);
        QCOMPARE(page_->LastQueryTypeIndex(), index);

        TExtStringGrid &list = *page_->StringGrid1;
        QVERIFY(!list.isHidden());
        QVERIFY(page_->EStringGrid1->isHidden());
        const int row = rowOf(list, bill);
        QVERIFY2(row > 0, qPrintable(bill));
        // Column 0 numbers the orders from 0, so grid row 1 shows 0 and row 3 shows 2.
        QCOMPARE(list.Cells(0, row), QString::number(row - 1));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(list.Cells(1, row)).hasMatch(),
                 qPrintable(list.Cells(1, row)));
        QCOMPARE(list.Cells(4, row), QStringLiteral("支付成功"));
        QCOMPARE(list.Cells(6, row), amount);
        QCOMPARE(list.Cells(10, row), QStringLiteral("前台1号"));
        QCOMPARE(list.Columns()[10].Width(), 100);
        // The last row is the total and not an order. It reads 总计 here and 合计 in the statistics
        // grid.
        QCOMPARE(list.Cells(1, list.RowCount() - 1), QStringLiteral("总计"));
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("pl5-list-") + way);

        page_->SpeedButton71Click();
        waitForReply();
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(fixture.Texts().join(QLatin1Char('|'))));
        QCOMPARE(q(fixture.Service().LastMethod()), statisticsMethod);
        // For WeChat the list and the statistics use the same method, so the method name alone
        // cannot tell them apart; the flag does.
        QCOMPARE(q(lastParams(statisticsMethod.toStdString()).at("flag")), QStringLiteral("sjtj"));
        TExtStringGrid &stats = *page_->EStringGrid1;
        // The two grids take turns: showing one hides the other.
        QVERIFY(!stats.isHidden());
        QVERIFY(list.isHidden());
        QCOMPARE(stats.Cells(1, 1), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(stats.Cells(2, 1), Session().shopname);
        QCOMPARE(stats.Cells(3, 1), QStringLiteral("全部"));
        // At least one and not exactly one, since the day may hold other orders of this type
        // besides the one paid here.
        QVERIFY(stats.Cells(4, 1).toInt() >= 1);
        QCOMPARE(stats.Cells(1, stats.RowCount() - 1), QStringLiteral("合计"));
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("pl5-statistics-") + way);
    }

    void shortRepliesSayThereIsNoData_data() {
        // The fault kind travels as an int and is cast back in the test, so the enum needs no
        // metatype in this file.
        QTest::addColumn<int>("kind");          // Fault kind on the WeChat list
        QTest::addColumn<bool>("statistics");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty list") << int(Fault::Kind::EmptyBody) << false << "没有查询数据！";
        QTest::newRow("empty statistics") << int(Fault::Kind::EmptyBody) << true << "没有统计数据！";
    }
    void shortRepliesSayThereIsNoData() {
        QFETCH(int, kind);
        QFETCH(bool, statistics);
        QFETCH(QString, message);
        // The fault is tied to the path that index 1 asks for both list and statistics, and must
        // be set before the click.
        fixture.Service().AddFault({"/Zfmod/zfmod/zfmodbill.php", static_cast<Fault::Kind>(kind)});
        page_->Radio_ZF->SetItemIndex(1);
        statistics ? page_->SpeedButton71Click() : page_->SpeedButton65Click();
        waitForReply();
        QCOMPARE(fixture.Texts(), QStringList{message});
        TExtStringGrid &grid = statistics ? *page_->EStringGrid1 : *page_->StringGrid1;
        // A grid without data keeps two rows, the heading and one blank row, so the row count
        // alone does not show that an order is there.
        QCOMPARE(grid.RowCount(), 2);
        QVERIFY(grid.Cells(2, 1).isEmpty());
    }

    // The order must still be found by its bill number with its amount in column 6, so the mark
    // has neither stopped the reading nor shifted the values.
    void aByteOrderMarkBeforeTheListIsDropped() {
        const QString bill = pay(QStringLiteral("cash"), QStringLiteral("3.5"));
        fixture.messages.clear();
        fixture.Service().AddFault({"/Zfmod/zfmod/fkfsbill.php", Fault::Kind::Bom});
        page_->Radio_ZF->SetItemIndex(0);
        page_->SpeedButton65Click();
        waitForReply();
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(fixture.Texts().join(QLatin1Char('|'))));
        const int row = rowOf(*page_->StringGrid1, bill);
        QVERIFY(row > 0);
        QCOMPARE(page_->StringGrid1->Cells(6, row), QStringLiteral("3.5"));
    }

    // A failed request must also release the window, or waitForReply would run into its timeout.
    // The message is compared by its beginning only, as the rest depends on the network error.
    void aFailedRequestShowsTheError() {
        fixture.Service().AddFault({"/Zfmod/zfmod/zfmodbill.php", Fault::Kind::ResetBeforeBody});
        page_->Radio_ZF->SetItemIndex(1);
        page_->SpeedButton65Click();
        waitForReply();
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY(fixture.messages[0].text.startsWith(QStringLiteral("网络请求失败，错误信息:")));
    }

    // A list or statistics reply that arrives after "数据请求超时" is shown as usual, unless the
    // page has asked again since: then the newer request's answer stands.
    void aLateReplyIsShownUnlessThePageAskedAgain_data() {
        QTest::addColumn<bool>("statistics");
        QTest::addColumn<bool>("askedAgain");
        QTest::newRow("list") << false << false;
        QTest::newRow("statistics") << true << false;
        QTest::newRow("list, asked again") << false << true;
        QTest::newRow("statistics, asked again") << true << true;
    }
    void aLateReplyIsShownUnlessThePageAskedAgain() {
        QFETCH(bool, statistics);
        QFETCH(bool, askedAgain);
        constexpr int kDelayMs = 1500;
        const QString bill = pay(QStringLiteral("wechat"), QStringLiteral("6.6"));
        fixture.messages.clear();
        // The reply is held back for 1500 ms, long enough for the timeout to be forced while it is
        // still on its way.
        fixture.Service().AddFault(Fault{"/Zfmod/zfmod/zfmodbill.php", Fault::Kind::Delay, 1, kDelayMs});
        page_->Radio_ZF->SetItemIndex(1);
        const auto press = [&] { statistics ? page_->SpeedButton71Click() : page_->SpeedButton65Click(); };
        // Started before the click, so the wait further down is measured from a moment no later
        // than the start of the delay.
        QElapsedTimer since;
        since.start();
        press();
        // The timeout is reached by calling the timer handler directly, kDefaultRequestTimeout + 2
        // times, instead of waiting for real ticks.
        for (int tick = 0; tick <= kDefaultRequestTimeout + 1; ++tick) main_->TimgetTimer();
        QCOMPARE(fixture.Texts(), QStringList{kRequestTimedOut});
        // The timeout makes the window idle again although the reply is outstanding, which is what
        // lets the page ask a second time.
        QVERIFY(!main_->Busy());
        if (askedAgain) {
            // A day of long ago holds no order: the newer answer is the short one.
            page_->DateTimePicker1->setDate(QDate(2020, 1, 6));
            // The hidden second date is moved too, because statistics compare it even in day mode,
            // as the test of the reversed range shows.
            page_->d_p2->setDate(QDate(2020, 1, 6));
            press();
            waitForReply();
        }
        // Waits out what is left of 2000 ms while handling events, so the late reply is delivered:
        // after 600 ms it waits another 1400, after 2300 not at all.
        QTest::qWait(std::max(0, kDelayMs + 500 - int(since.elapsed())));
        TExtStringGrid &grid = statistics ? *page_->EStringGrid1 : *page_->StringGrid1;
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        bool todayShown = false;
        // Column 1 holds date and time in the list but the bare date in the statistics, so
        // comparing the beginning serves both grids.
        for (int r = 1; r < grid.RowCount(); ++r) todayShown = todayShown || grid.Cells(1, r).startsWith(today);
        if (askedAgain) {
            // The second message belongs to the newer, empty answer. Today's rows would mean that
            // the late reply had overwritten it.
            QCOMPARE(fixture.Texts(), (QStringList{kRequestTimedOut, statistics ? kNoStatisticsData : kNoListData}));
            QVERIFY(!todayShown);
        } else {
            QCOMPARE(fixture.Texts(), QStringList{kRequestTimedOut});
            QVERIFY(todayShown);
            if (!statistics) QVERIFY(rowOf(grid, bill) > 0);
        }
        QVERIFY(!main_->Busy());
    }

    // The list compares the two dates in range mode but not in day mode, where the second one is
    // hidden; the statistics compare them in both modes.
    void aReversedRangeIsRefused_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("statistics");
        QTest::addColumn<bool>("refused");
        QTest::newRow("list, range") << 2 << false << true;
        QTest::newRow("list, day mode does not compare") << 0 << false << false;
        QTest::newRow("statistics, day mode with the hidden second date") << 0 << true << true;
        QTest::newRow("statistics, range") << 2 << true << true;
    }
    void aReversedRangeIsRefused() {
        QFETCH(int, mode);
        QFETCH(bool, statistics);
        QFETCH(bool, refused);
        page_->RadioGroup1->SetItemIndex(mode);
        page_->RadioGroup1Click();
        // The dates are set after the mode's handler has run, so nothing it does to the pickers
        // can undo them. The second lies one day before the first.
        page_->DateTimePicker1->setDate(QDate::currentDate());
        page_->d_p2->setDate(QDate::currentDate().addDays(-1));
        page_->Radio_ZF->SetItemIndex(1);
        statistics ? page_->SpeedButton71Click() : page_->SpeedButton65Click();
        waitForReply();
        // Reset cleared the recorded requests and this test makes no payment, so an empty method
        // name proves that the click sent nothing.
        const bool asked = !fixture.Service().LastMethod().empty();
        QCOMPARE(asked, !refused);
        if (refused) QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("结束日期必须大于或等于开始日期")});
        QVERIFY(!main_->Busy());
    }

    // February 2024 has 29 days, so a fixed month length or a missed leap year would show in the
    // last date.
    void monthModeOfFebruary2024AsksForTheWholeMonth_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("wechat") << 1 << "zfmodbill" << "20240201" << "20240229";
        QTest::newRow("alipay") << 2 << "alipaybill" << "2024-02-01" << "2024-02-29";
    }
    void monthModeOfFebruary2024AsksForTheWholeMonth() {
        QFETCH(int, index);
        QFETCH(QString, method);
        QFETCH(QString, first);
        QFETCH(QString, last);
        page_->RadioGroup1->SetItemIndex(1);
        page_->RadioGroup1Click();
        // A day in the middle of the month shows that the picked day does not matter: the 17th
        // must still give the 1st to the 29th.
        page_->DateTimePicker1->setDate(QDate(2024, 2, 17));
        page_->Radio_ZF->SetItemIndex(index);
        page_->SpeedButton65Click();
        waitForReply();
        const auto params = lastParams(method.toStdString());
        QCOMPARE(q(params.at("bill_date1")), first);
        QCOMPARE(q(params.at("bill_date2")), last);
        // The request is still sent and recorded when the month holds no orders, so its dates can
        // be checked beside the message.
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("没有查询数据！")});
    }

    void synchronisationIsForWeChatOnly() {
        page_->Radio_ZF->SetItemIndex(2);
        page_->SpeedButton5Click();
        QCOMPARE(fixture.messages.size(), 1);
        QCOMPARE(fixture.messages[0].text, QStringLiteral("目前数据只支持微信同步"));
        QCOMPARE(fixture.messages[0].seconds, 4);
        // The refusal comes before any request is sent.
        QVERIFY(fixture.Service().LastMethod().empty());

        fixture.messages.clear();
        pay(QStringLiteral("wechat"), QStringLiteral("1"));
        fixture.messages.clear();
        page_->Radio_ZF->SetItemIndex(1);
        page_->SpeedButton5Click();
        waitForReply();
        QCOMPARE(q(fixture.Service().LastMethod()), QStringLiteral("wxgetpaybill"));
        const auto params = lastParams("wxgetpaybill");
        QCOMPARE(q(params.at("sjid")), Session().mchid_wx);
        // The shop is sent as company number and shop number joined without a separator, so "12"
        // and "345" would go out as "12345".
        QCOMPARE(q(params.at("shopid")), Session().companyid + Session().shopid);
        QCOMPARE(fixture.messages.size(), 1);
        // The service's reply is shown as it came, JSON and all; only its beginning is fixed here.
        QVERIFY2(fixture.messages[0].text.startsWith(QStringLiteral("{\"return_code\":\"SUCCESS\",\"return_msg\":\"同步完成\"")),
                 qPrintable(fixture.messages[0].text));
        QCOMPARE(fixture.messages[0].seconds, 0);
    }

    void selectingARowHandsTheOrderToTheRefund() {
        const QString bill = pay(QStringLiteral("wechat"), QStringLiteral("8.8"));
        fixture.messages.clear();
        page_->Radio_ZF->SetItemIndex(1);
        page_->SpeedButton65Click();
        waitForReply();
        const int row = rowOf(*page_->StringGrid1, bill);
        QVERIFY(row > 0);
        // Setting the row does not stand in for the click: the handler is called as well, and the
        // selection is read after it.
        page_->StringGrid1->SetRow(row);
        page_->StringGrid1Click();
        // This is a reference into the page, so its values are checked before the next list is
        // requested.
        const SelectedOrder &selected = page_->Selected();
        QCOMPARE(selected.number, bill);
        QCOMPARE(selected.amount, QStringLiteral("8.8"));
        QCOMPARE(selected.state, QStringLiteral("支付成功"));
        QCOMPARE(selected.tradeTime, page_->StringGrid1->Cells(1, row));
        QCOMPARE(selected.remark, QStringLiteral("前台1号"));

        // The spy must exist before the click, as it records only signals emitted after it was
        // made.
        QSignalSpy refund(page_, &TransactionsPage::RefundRequested);
        page_->SpeedButton76->click();
        QCOMPARE(refund.size(), 1);
        QCOMPARE(refund[0][0].value<SelectedOrder>().number, bill);
        QCOMPARE(refund[0][1].toInt(), 1);

        // A new list forgets the selection.
        page_->SpeedButton65Click();
        // Checked before the reply arrives: asking for a list drops the selection at once, so no
        // refund can start from an order of the old list meanwhile.
        QVERIFY(page_->Selected().IsEmpty());
        waitForReply();
    }

    void exportWritesTheListOnShowAsAWorkbook() {
        const QString bill = pay(QStringLiteral("wechat"), QStringLiteral("6.6"));
        fixture.messages.clear();
        page_->Radio_ZF->SetItemIndex(1);
        page_->SpeedButton65Click();
        waitForReply();
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("报表"));
        // Starts as true so that the check after the export fails if the dialog never appeared and
        // the callback returned early.
        bool onTopWhileChoosing = true;
        QString proposed;
        const auto answerDialog = [&] {
            // The export blocks in a modal dialog, so the answer is queued beforehand and runs
            // inside the dialog's own event loop. The captured locals outlive it, since the export
            // returns only after the dialog has closed.
            QTimer::singleShot(0, this, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog) return;
                // A window that stays on top could cover the dialog, so the flag must be off while
                // a name is chosen and on again afterwards.
                onTopWhileChoosing = main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                proposed = dialog->selectedFiles().value(0);
                dialog->selectFile(chosen);
                // QFileDialog makes accept protected, while QDialog has it public; the cast
                // reaches the same virtual function through the base.
                static_cast<QDialog *>(dialog)->accept();
            });
        };
        answerDialog();
        page_->SpeedButton72Click();
        QVERIFY(!onTopWhileChoosing);
        QVERIFY2(proposed.endsWith(QStringLiteral("报表")), qPrintable(proposed));
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(main_->Pages->currentWidget(), page_);   // back on top, still on this page
        // The name was chosen without an extension; the export adds .xlsx.
        const QString file = chosen + QStringLiteral(".xlsx");
        QVERIFY(QFile::exists(file));
        QCOMPARE(fixture.messages.size(), 1);
        QCOMPARE(fixture.messages[0].text, QStringLiteral("导出完毕！！"));
        QCOMPARE(fixture.messages[0].seconds, 1);
        QVERIFY(page_->ExportProgress->isHidden());

        const XlsxWorkbook book = ReadXlsx(file);
        QVERIFY(book.read);
        QVERIFY2(book.sheetNames.contains(QStringLiteral("报表")), qPrintable(book.sheetNames.join(u',')));
        QStringList values;
        // Cells are compared by value and not by position, so the check covers headings, the order
        // and the total row without fixing the layout.
        for (const XlsxCell &cell : book.cells) values << cell.value;
        for (const QString &text : {QStringLiteral("商户订单号"), QStringLiteral("交易时间"), bill, QStringLiteral("6.6"),
                                    QStringLiteral("总计")})
            QVERIFY2(values.contains(text), qPrintable(text));

        // Again under the same name: the replace question, answered no, keeps the file.
        fixture.messages.clear();
        fixture.answer = 2;
        // Each queued callback answers one dialog, so it is armed again before the second export.
        answerDialog();
        page_->SpeedButton72Click();
        // Exactly one message: after "no" the question is not followed by the one that reports a
        // finished export.
        QCOMPARE(fixture.messages.size(), 1);
        QCOMPARE(fixture.messages[0].text, QStringLiteral("该文件已经存在，要替换掉吗？"));
        QCOMPARE(fixture.messages[0].seconds, 4);
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        // Cancelled: nothing is asked, the window is on top again.
        fixture.messages.clear();
        QTimer::singleShot(0, this, [] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) dialog->reject();
        });
        page_->SpeedButton72Click();
        QVERIFY(fixture.messages.isEmpty());
        // The cancelled path must restore the flag too, or the window would stay behind others.
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
};

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTransactionsPage)
#include "TestTransactionsPage.moc"
