// The member page pl2 against the counterpart's seeded members over real HTTP: every list type
// of the V and M editions listed and totalled under the titles of its table, the reprint of each
// type as it goes to print, the recharge list's station addition, the selected order handed to the
// refund, the buttons that open the member windows and their opener checks, the member query
// window on a seeded member, and the invoice mark set and shown again.
#include "cashier/TF_MAIN.h"
#include "members/BenefitRedemption.h"
#include "members/MemberExchange.h"
#include "members/MemberPage.h"
#include "members/Tf_CXHY.h"
#include "members/Tf_SMJF.h"
#include "members/Tf_SMKK.h"
#include "members/Tf_WXCZ.h"
#include "members/Tf_WXCZQX.h"
#include "members/Tf_WXHYFP.h"
#include "tests/cashier/PrintTestSupport.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

namespace {

// Upper limit for one reply. The waits end as soon as their condition holds, so the full time is
// spent only on a failure.
constexpr int kReplyMs = 15000;

// The titles of the shown columns, in order.
QStringList shownTitles(const TExtStringGrid &grid) {
    // A column counts as hidden when it is invisible or when its width is zero, so both are
    // tested.
    QStringList titles;
    for (int c = 0; c < grid.ColCount(); ++c)
        if (grid.Columns()[c].Visible() && grid.Columns()[c].Width() > 0) titles << grid.Columns()[c].Title().Caption();
    return titles;
}

// Row 0 holds the titles and is left out. A totals row at the end is included, so last() on the
// result reads that row.
QStringList column(const TExtStringGrid &grid, int col) {
    QStringList cells;
    for (int r = 1; r < grid.RowCount(); ++r) cells << grid.Cells(col, r);
    return cells;
}

// Gives the first matching row. Row 0 is not searched, so a hit is at least 1 and callers may test
// for "> 0"; -1 means no match.
int rowOf(const TExtStringGrid &grid, int col, const QString &text) {
    for (int r = 1; r < grid.RowCount(); ++r)
        if (grid.Cells(col, r) == text) return r;
    return -1;
}

// Runs `check` on the modal window of type W as soon as it is open, then closes it; `open`
// is what opens it (and returns once it closed). False when no such window opened.
template <class W>
bool whileOpen(const std::function<void()> &open, const std::function<void(W &)> &check) {
    bool seen = false;
    // open() blocks in the modal window's own event loop, so the check has to be started from a
    // timer that fires inside that loop.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *w = qobject_cast<W *>(QApplication::activeModalWidget());
        // The cast gives null both when nothing is modal and when another type of window is, and
        // the polling then goes on.
        if (!w) return;
        // The polling stops before the check runs, because a check may wait in an event loop of
        // its own, and the timer would otherwise start it a second time.
        poll.stop();
        seen = true;
        check(*w);
        // A failed QCOMPARE inside the check returns from that lambda only, so the window is still
        // closed and open() can return.
        w->close();
    });
    poll.start();
    // Ends the polling after 8 seconds. With poll as the context object, the shot is dropped if
    // this function has returned by then.
    QTimer::singleShot(8000, &poll, [&poll] { poll.stop(); });
    open();
    // If open() refuses with a message and shows no modal window of type W, this is still false;
    // the refusal tests rely on that.
    return seen;
}

}  // namespace

// The tests share one counterpart, one main window and one page, built in initTestCase together
// with the extra orders they look for. Qt Test calls init before each test function and each data
// row, which puts settings, messages and page back. A test then usually calls list() to fill the
// grid, select() to pick a row, and a button or slot whose result is read from the fixture's
// messages, a signal, a PDF or the requests the counterpart received.
class TestMemberPage : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Points into the fixture and is not owned here; it is set once the fixture has started.
    counterpart::Counterpart *service_ = nullptr;
    std::unique_ptr<TF_MAIN> main_;
    // Created in initTestCase and handed to the main window with AddPage; the tests do not delete
    // it.
    MemberPage *page_ = nullptr;

    // Waits for the exchanges of the main window, which the page's lists and totals use. The
    // member windows have a Busy() of their own and are waited for separately.
    bool settled() { return QTest::qWaitFor([this] { return !main_->Busy(); }, kReplyMs); }
    // Empty when there was no message, so it can also be used in the failure text of a check that
    // expects none.
    QString lastMessage() const { return fixture.messages.isEmpty() ? QString() : fixture.messages.last().text; }

    // Sends one member exchange body as the windows do; the reply text.
    QString member(const QByteArray &body) {
        // Goes straight to the service and blocks until the reply is there, without the page
        // taking part. Callers look for "0" in quotes in the text as the mark of success.
        return BlockingExchange().Send(MemberRequest(Settings().ServiceBase, body)).Text();
    }

    // The edition is set before PageActivate, so that the list types offered belong to it: four
    // for 35, five for 49.
    void useEdition(int edition) {
        Settings().Edition.Edition = edition;
        page_->PageActivate();
        main_->ShowPage(QStringLiteral("pl2"));
    }

    // The click slots are called directly after the index is set, in the order a user would cause
    // them: type first, then query. A timeout in QVERIFY records the failure but returns only from
    // this helper, so the calling test runs on.
    void list(int type) {
        page_->RadioVIP->SetItemIndex(type);
        page_->RadioVIPClick();
        page_->spdhy_CXClick();
        QVERIFY(settled());
    }

    // Clicks the list row whose order number is `number`.
    bool select(const QString &number) {
        // The number is looked for in column 2 for every type the tests select from, also for
        // redemptions, where it is the voucher code.
        const int row = rowOf(*page_->CXGrid1, 2, number);
        if (row < 0) return false;
        page_->CXGrid1->SetRow(row);
        // Moving the row is followed by the click slot, as a user's click would do both. The tests
        // read Selected() or press the buttons only after this.
        page_->CXGrid1Click();
        return true;
    }

private slots:
    void initTestCase() {
        // Start returns an error text, and an empty one means that the services are up. Everything
        // below needs them.
        QCOMPARE(fixture.Start(), QString());
        service_ = &fixture.Service();
        main_ = fixture.OpenMainWindow();
        page_ = new MemberPage(*main_);
        main_->AddPage(page_);
        // Today's points, a redeemed voucher and a boss card payment beside the seeded orders.
        const SessionInfo &s = fixture.LoggedIn();
        QVERIFY(member(ManualPointsBody(s, QStringLiteral("o8888M000000000000001"), QStringLiteral("88880001SPAGE1"), 12))
                    .contains(QStringLiteral("\"0\"")));
        // Without this redemption the redemption lists would lack the 葡式蛋挞两只 row and the reprint
        // test would find no QY20261218002.
        QVERIFY(member(BenefitRedeemBody(s, QStringLiteral("QY20261218002"))).contains(QStringLiteral("\"0\"")));
        // Written out by hand, with only the appid filled in from the session. Its reply is judged
        // by the word SUCCESS, unlike the two exchanges above.
        const QByteArray boss = QStringLiteral("{\"appid\":\"%1\",\"companyid\":\"8888\",\"openid\":\"8800000000001L\","
                                               "\"username\":\"0001;1001\",\"storename\":\"松溪茶餐厅\",\"boss_money\":\"66\","
                                               "\"method\":\"qyhx\"}")
                                    .arg(s.appid_wx)
                                    .toUtf8();
        const QString bossReply = member(boss);
        QVERIFY2(bossReply.contains(QStringLiteral("SUCCESS")), qPrintable(bossReply));
    }

    // Runs before each data row as well, so a row that switched to edition 49 or left messages
    // behind does not affect the next one.
    void init() {
        fixture.Reset();
        fixture.PrintToPdf(*main_);
        // The time request goes to the counterpart too, which lets rechargeVoidRefusals break it
        // with a fault on /time.php.
        Settings().Deploy.service.timeHost = service_->BaseUrl();
        // Edition 35 is the starting point; tests that need 49 call useEdition after this.
        Settings().Edition.Edition = 35;
        page_->PageActivate();
        main_->ShowPage(QStringLiteral("pl2"));
    }

    // Each row names an edition, a list type, its caption and titles, one value that must be found
    // in a given column, and the titles of the totals. Edition 35 gives four rows and edition 49
    // five.
    void listsAndTotalsEachTypeUnderItsTitles_data() {
        QTest::addColumn<int>("edition");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("valueColumn");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("totalsTitles");
        const QString sv = QStringLiteral("储值");
        const QStringList svTitles = {"序号", "交易时间", "交易单号", "状态", "优惠金额", "订单金额", "实收金额",
                                      "门店信息", "卡号", "姓名", "手机"};
        const QStringList svTotals = {"序号", "交易时间", "门店", "笔数", "优惠金额", "订单金额", "实收"};
        const QStringList points = {"序号", "交易时间", "交易单号", "状态", "订单金额", "订单积分", "门店信息"};
        const QStringList pointsTotals = {"序号", "交易时间", "门店", "笔数", "订单金额", "订单积分"};
        const QStringList redemption = {"序号", "交易时间", "扣除", "状态", "兑换内容", "权益编码", "门店信息"};
        const QStringList boss = {"序号", "交易时间", "交易单号", "状态", "会员信息", "订单金额", "核销编码", "门店信息"};
        const QStringList recharge = {"序号", "交易时间", "交易单号", "状态", "赠送金额", "充值金额", "订单金额",
                                      "门店信息", "方式", "卡号", "姓名", "手机"};
        const QStringList rechargeTotals = {"序号", "交易时间", "门店", "笔数", "充值金额", "赠送金额", "订单金额"};
        for (const int edition : {35, 49}) {
            // Type 2 depends on the edition: redemptions for 35, the boss card for 49. Edition 49
            // has its redemptions under type 4 instead.
            const bool m = edition == 49;
            const QString e = m ? QStringLiteral("M ") : QStringLiteral("V ");
            QTest::newRow(qPrintable(e + "stored value")) << edition << 0 << sv << svTitles << 2
                                                         << "88880001KDEMO0001" << svTotals;
            QTest::newRow(qPrintable(e + "points")) << edition << 1 << "积分" << points << 2 << "88880001SPAGE1"
                                                   << pointsTotals;
            if (m)
                QTest::newRow("M boss card") << edition << 2 << "老总卡" << boss << 4 << "陈总"
                                             << QStringList{"序号", "交易时间", "门店", "笔数", "优惠金额", "订单金额"};
            else
                QTest::newRow("V redemptions") << edition << 2 << "核销" << redemption << 4 << "葡式蛋挞两只"
                                               << QStringList{"序号", "交易时间", "门店", "笔数", "优惠金额"};
            QTest::newRow(qPrintable(e + "recharges")) << edition << 3 << "充值" << recharge << 2
                                                      << "88880001CDEMO0002" << rechargeTotals;
            if (m)
                QTest::newRow("M redemptions") << edition << 4 << "核销" << redemption << 4 << "葡式蛋挞两只"
                                               << QStringList{"序号", "交易时间", "门店", "笔数", "优惠金额"};
        }
    }
    void listsAndTotalsEachTypeUnderItsTitles() {
        QFETCH(int, edition);
        QFETCH(int, type);
        QFETCH(QString, caption);
        QFETCH(QStringList, titles);
        QFETCH(int, valueColumn);
        QFETCH(QString, value);
        QFETCH(QStringList, totalsTitles);
        useEdition(edition);
        // value() gives an empty string for an index out of range, so a missing type fails as a
        // wrong caption and does not crash.
        QCOMPARE(page_->RadioVIP->Items().value(type), caption);
        QCOMPARE(page_->RadioVIP->Items().size(), edition == 49 ? 5 : 4);
        list(type);
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(lastMessage()));
        QVERIFY(page_->CXGrid1->isVisible());
        QCOMPARE(shownTitles(*page_->CXGrid1), titles);
        // Only the presence of the value is asked for, since the other tests and the seed put
        // further orders into the same lists.
        QVERIFY2(column(*page_->CXGrid1, valueColumn).contains(value),
                 qPrintable(column(*page_->CXGrid1, valueColumn).join(QLatin1Char('|'))));
        QCOMPARE(page_->LastQueryType(), type);
        if (type == 0 && edition == 35) tovan::testing::KeepScreenshot(*main_, QStringLiteral("member-page-stored-value"));
        if (type == 3 && edition == 49) tovan::testing::KeepScreenshot(*main_, QStringLiteral("member-page-recharges-M"));

        page_->spdhy_TJClick();
        QVERIFY(settled());
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(lastMessage()));
        // The two grids take turns: the totals must cover the list, not stand beside it.
        QVERIFY(page_->TJGrid1->isVisible() && page_->CXGrid1->isHidden());
        QCOMPARE(shownTitles(*page_->TJGrid1), totalsTitles);
        // The dates of the totals include the closing row, whose text in this column is 合计, so it
        // is expected as the last entry.
        const QStringList days = column(*page_->TJGrid1, 1);
        QVERIFY2(days.contains(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))), qPrintable(days.join('|')));
        QCOMPARE(days.last(), QStringLiteral("合计"));
        // Row 1 is the first row below the titles, and its store must be the shop that is logged
        // in.
        QCOMPARE(page_->TJGrid1->Cells(2, 1), fixture.LoggedIn().shopname);
    }

    void storedValueAmountsAreYuan() {
        list(0);
        const int row = rowOf(*page_->CXGrid1, 2, QStringLiteral("88880001KDEMO0001"));
        QVERIFY(row > 0);
        QCOMPARE(page_->CXGrid1->Cells(6, row), QStringLiteral("15"));
        // Grid columns count hidden ones too: the card number is the ninth shown title, yet it
        // sits in column 10 and not in column 8. A position in shownTitles is therefore no index
        // for Cells.
        QCOMPARE(page_->CXGrid1->Cells(10, row), QStringLiteral("880000000001"));
        QCOMPARE(page_->CXGrid1->Cells(11, row), QStringLiteral("张三"));
        QVERIFY(page_->CXGrid1->Cells(1, row).contains(QLatin1Char('-')));
    }

    void rechargeListCarriesTheStationAsOneParameter_data() {
        QTest::addColumn<QString>("station");
        QTest::newRow("plain") << QStringLiteral("前台1号");
        // The station holds "&" and "=". Put into the request unescaped, it would split into three
        // parameters and could turn flag into sjtj and bill_type into 0.
        QTest::newRow("trying to add a parameter") << QStringLiteral("前台&flag=sjtj&bill_type=0");
    }
    void rechargeListCarriesTheStationAsOneParameter() {
        QFETCH(QString, station);
        Settings().Station = station;
        list(3);
        // This is a copy, so the reference to its parameters below does not depend on the
        // service's own record.
        const auto requests = service_->Requests();
        QCOMPARE(requests.size(), size_t(1));
        const auto &params = requests[0].params;
        // The whole station text must come back as P, while flag and bill_type keep the values of
        // a recharge list, 0 and 3.
        QCOMPARE(QString::fromStdString(params.at("P")), station);
        QCOMPARE(params.at("flag"), std::string("0"));
        QCOMPARE(params.at("bill_type"), std::string("3"));
        QVERIFY(requests[0].signatureValid);
        QVERIFY(rowOf(*page_->CXGrid1, 2, QStringLiteral("88880001CDEMO0002")) > 0);
        // Other lists carry no station.
        service_->ClearRequests();
        list(0);
        QVERIFY(service_->Requests()[0].params.count("P") == 0);
    }

    // Points have no row here because their reprint is refused, which reprintRefusals checks.
    void reprintOfEachType_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("printed");
        QTest::newRow("stored value") << 0 << "88880001KDEMO0001"
                                      << QStringList{"付款回执单(补单)", "88880001KDEMO0001", "储值卡", "15", "姓名卡号:",
                                                     "张三", "手机号:", "13800138000"};
        QTest::newRow("redemption") << 2 << "QY20261218002"
                                    << QStringList{"权益核销凭证", "QY20261218002", "葡式蛋挞两只", "松溪茶餐厅"};
        QTest::newRow("recharge") << 3 << "88880001CDEMO0002"
                                  << QStringList{"充值小票(补单)", "88880001CDEMO0002", "13900139000", "李四", "100", "现金"};
    }
    void reprintOfEachType() {
        QFETCH(int, type);
        QFETCH(QString, number);
        QFETCH(QStringList, printed);
        list(type);
        QVERIFY(select(number));
        page_->spd_BDClick();
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(lastMessage()));
        // init sends printing to PDF files, so one file stands for one print; a second copy would
        // fail here.
        QCOMPARE(fixture.pdfs.size(), 1);
        tovan::testing::KeepPdf(fixture.pdfs[0], QStringLiteral("reprint-type%1").arg(type));
        // The text is taken from the finished file, so what is checked is what reached the paper
        // and not what the layout was given.
        const QString text = tovan::test::PdfFileText(fixture.pdfs[0]);
        for (const QString &expected : printed)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in ") + text));
        // The reprint title is for that one print.
        if (type == 0)
            QCOMPARE(main_->Layouts().QuickRep1->label(QStringLiteral("QRL_TITLE")).caption, QStringLiteral("付款回执单"));
        // The slip was printed as 充值小票(补单), and the layout must be back at the plain title, or the
        // next ordinary recharge slip would carry the reprint mark.
        if (type == 3)
            QCOMPARE(main_->Layouts().QuickRep_CZ->label(QStringLiteral("Title")).caption, QStringLiteral("充值小票"));
    }

    void reprintRefusals() {
        list(0);
        // The list is filled but no row has been clicked yet, so there is nothing to print.
        page_->spd_BDClick();
        QCOMPARE(lastMessage(), QStringLiteral("请选择需要补打的订单！！"));
        QCOMPARE(fixture.messages.last().seconds, 1);
        // The list ends with a 总计 row that is no order. Clicking it must count as having selected
        // nothing.
        const int total = rowOf(*page_->CXGrid1, 1, QStringLiteral("总计"));
        QVERIFY(total > 0);
        page_->CXGrid1->SetRow(total);
        page_->CXGrid1Click();
        page_->spd_BDClick();
        QCOMPARE(lastMessage(), QStringLiteral("请选择需要补打的订单！！"));
        // A points order is a valid selection, so the refusal that follows comes from the type and
        // has another text.
        list(1);
        QVERIFY(select(QStringLiteral("88880001SPAGE1")));
        page_->spd_BDClick();
        QCOMPARE(lastMessage(), QStringLiteral("类型不对,无需补打印"));
        QVERIFY(fixture.pdfs.isEmpty());
    }

    void refundHandsTheSelectedOrderOn() {
        // isVisibleTo asks whether the control would show if the page did, so the result does not
        // depend on the windows above it.
        QVERIFY(page_->Panvip_tk->isVisibleTo(page_));
        QVERIFY(page_->spdhy_TK->isVisibleTo(page_));
        QSignalSpy refunds(page_, &MemberPage::RefundRequested);
        list(0);
        QVERIFY(select(QStringLiteral("88880001KDEMO0001")));
        // A real click is used here, which also tests that the button is connected; calling the
        // slot would not.
        page_->spdhy_TK->click();
        QCOMPARE(refunds.size(), 1);
        // The signal carries the order by value, and its amount is the same 15 that the list shows
        // for this order.
        const auto order = refunds[0][0].value<SelectedOrder>();
        QCOMPARE(order.number, QStringLiteral("88880001KDEMO0001"));
        QCOMPARE(order.amount, QStringLiteral("15"));
        QVERIFY(order.tradeTime.startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        // A new list type forgets the row; the recharge list hides the refund and shows the void.
        page_->RadioVIP->SetItemIndex(3);
        page_->RadioVIPClick();
        // Forgetting the order here keeps a stored-value order from being passed on under the
        // recharge type.
        QVERIFY(page_->Selected().IsEmpty());
        QVERIFY(!page_->spdhy_TK->isVisibleTo(page_));
        QVERIFY(page_->SPD_CZZF->isVisibleTo(page_));
    }

    // 发票 invoices only stored-value consumption; the order's own checks are the invoice window's.
    void invoiceHandsOnlyStoredValueOrdersOn() {
        QSignalSpy invoices(page_, &MemberPage::InvoiceRequested);
        page_->RadioVIP->SetItemIndex(3);
        page_->RadioVIPClick();
        // With the recharge type chosen and no order selected the button must answer with a
        // message and send no signal.
        page_->spd_FP2->click();
        QCOMPARE(lastMessage(), QStringLiteral("请选择需要储值消费的订单！！"));
        QCOMPARE(invoices.size(), 0);
        page_->RadioVIP->SetItemIndex(0);
        page_->RadioVIPClick();
        list(0);
        QVERIFY(select(QStringLiteral("88880001KDEMO0001")));
        page_->spd_FP2->click();
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices[0][0].value<SelectedOrder>().number, QStringLiteral("88880001KDEMO0001"));
    }

    void buttonsOpenTheirWindows() {
        // The file is in place before useEdition activates the page, which is then expected to
        // show Pan_SGJF.
        fixture.Touch(QStringLiteral("SGJF.kvx"));
        useEdition(49);
        QVERIFY(page_->Pan_KPZT->isVisibleTo(page_));
        QVERIFY(page_->Pan_SGJF->isVisibleTo(page_));
        QVERIFY(whileOpen<Tf_SMKK>([this] { page_->SpeedButton24->click(); }, [](Tf_SMKK &w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("手动会员扣款"));
        }));
        // Two buttons lead to the same recharge window, and each is tried on its own.
        QVERIFY(whileOpen<Tf_WXCZ>([this] { page_->SPD_HYCZ->click(); }, [](Tf_WXCZ &) {}));
        QVERIFY(whileOpen<Tf_WXCZ>([this] { page_->SpeedButton40->click(); }, [](Tf_WXCZ &) {}));
        QVERIFY(whileOpen<Tf_SMJF>([this] { page_->SpeedButton2->click(); }, [](Tf_SMJF &) {}));
        QVERIFY(whileOpen<Tf_WXHYFP>([this] { page_->SpeedButton41->click(); }, [](Tf_WXHYFP &w) {
            QCOMPARE(w.Label2->text(), QStringLiteral("请输入要查询的手机号:"));
        }));
        // Opened by its button the query window has no member yet: the label is empty and no
        // exchange is running. doubleClickShowsTheMembersRecords covers the opening with a member.
        QVERIFY(whileOpen<Tf_CXHY>([this] { page_->SPD_HYCX->click(); }, [](Tf_CXHY &w) {
            QVERIFY(w.Label1->text().isEmpty());
            QVERIFY(!w.Busy());
        }));
        // Each window is made once and kept.
        Tf_SMKK *deduction = page_->CardDeduction();
        QVERIFY(whileOpen<Tf_SMKK>([this] { page_->SpeedButton24->click(); }, [](Tf_SMKK &) {}));
        // The same pointer after a second opening shows that the window was reused.
        QCOMPARE(page_->CardDeduction(), deduction);
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(lastMessage()));
    }

    void rechargeVoidOpensWithTheSelectedRecharge() {
        page_->SPD_CZZF->click();
        QCOMPARE(lastMessage(), QStringLiteral("请选择需要作废的订单！！"));
        QCOMPARE(fixture.messages.last().seconds, 1);
        list(3);
        QVERIFY(page_->Pan_CZZF2->isVisibleTo(page_));
        QVERIFY(select(QStringLiteral("88880001CDEMO0002")));
        // Removes the refusal from the start of the test, so that the check at the end speaks only
        // of the opening.
        fixture.messages.clear();
        // The void has a second button, SpeedButton39; the refusal above came through SPD_CZZF.
        QVERIFY(whileOpen<Tf_WXCZQX>([this] { page_->SpeedButton39->click(); }, [](Tf_WXCZQX &w) {
            QCOMPARE(w.Lab_ODNO->text(), QStringLiteral("88880001CDEMO0002"));
            QCOMPARE(w.Lab_ddje->text(), QStringLiteral("100"));
            QCOMPARE(w.Lab_OPENID->text(), QStringLiteral("o8888M000000000000002"));
        }));
        QVERIFY2(fixture.messages.isEmpty(), qPrintable(lastMessage()));
    }

    void rechargeVoidRefusals() {
        // A voided recharge cannot be voided again.
        const SessionInfo &s = fixture.LoggedIn();
        RechargeRequest r;
        r.openid = QStringLiteral("o8888M000000000000003");
        r.orderNumber = QStringLiteral("88880001CPAGEVOID");
        // The amount is in fen, so 1000 is 10 yuan.
        r.rechargeFen = 1000;
        r.paymentType = QStringLiteral("现金");
        QVERIFY(member(RechargeBody(s, r, QString())).contains(QStringLiteral("\"0\"")));
        // The recharge is made and voided by direct exchanges, so the page learns of it only
        // through the list that follows, where its state reads 作废.
        QVERIFY(member(RechargeVoidBody(s, r.openid, r.orderNumber)).contains(QStringLiteral("\"0\"")));
        list(3);
        QVERIFY(select(QStringLiteral("88880001CPAGEVOID")));
        QCOMPARE(page_->Selected().state, QStringLiteral("作废"));
        page_->SPD_CZZFClick();
        QCOMPARE(lastMessage(), QStringLiteral("该订单已经作废！！"));

        // The time window fails closed: without the time service nothing is voided.
        QVERIFY(select(QStringLiteral("88880001CDEMO0002")));
        // With this file present the void depends on the time service, and the selected recharge
        // alone is no longer enough.
        fixture.Touch(QStringLiteral("TKSJ.KVX"));
        fixture.messages.clear();
        // One request to /time.php loses its connection before the body. The wording of the
        // resulting message is left open; there must be exactly one.
        service_->AddFault({"/time.php", Fault::Kind::ResetBeforeBody, 1});
        bool opened = whileOpen<Tf_WXCZQX>([this] { page_->SPD_CZZFClick(); }, [](Tf_WXCZQX &) {});
        QVERIFY(!opened);
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY(!lastMessage().isEmpty());
        // Nor with an answer that is no time.
        fixture.messages.clear();
        service_->AddFault({"/time.php", Fault::Kind::Garbage, 1});
        // The row is still selected and the file still in place, so the only change from the
        // attempt before is the kind of bad answer.
        opened = whileOpen<Tf_WXCZQX>([this] { page_->SPD_CZZFClick(); }, [](Tf_WXCZQX &) {});
        QVERIFY(!opened);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("获取不到响应数据")});
    }

    // A change of the list type sets its widths; totals leave no row of the hidden list selected.
    void typeChangeWidthsAndTotalsClearTheSelection() {
        list(3);
        // Taken for recharges so that the change can be seen: the same column has to be 160 once
        // type 1 is chosen below.
        QCOMPARE(page_->CXGrid1->Columns()[1].Width(), 150);
        QVERIFY(select(QStringLiteral("88880001CDEMO0002")));
        page_->spdhy_TJClick();
        QVERIFY(settled());
        QVERIFY(page_->Selected().IsEmpty());
        fixture.messages.clear();
        // The list is hidden behind the totals but its rows still exist. If the selection
        // survived, this would open the void window for an order nobody can see.
        bool opened = whileOpen<Tf_WXCZQX>([this] { page_->SPD_CZZFClick(); }, [](Tf_WXCZQX &) {});
        QVERIFY(!opened);
        page_->spd_BDClick();
        QCOMPARE(fixture.Texts(), (QStringList{QStringLiteral("请选择需要作废的订单！！"), QStringLiteral("请选择需要补打的订单！！")}));
        // Pairs of column and width for each type. The widths are checked right after the type
        // changes, without a query.
        const std::pair<int, std::vector<std::pair<int, int>>> types[] = {
            {1, {{0, 40}, {1, 160}, {2, 180}, {3, 60}, {4, 60}, {5, 60}, {6, 60}, {7, 160}}},
            {2, {{2, 100}, {4, 160}, {5, 100}}},
        };
        for (const auto &[type, widths] : types) {
            page_->RadioVIP->SetItemIndex(type);
            page_->RadioVIPClick();
            for (const auto &[c, width] : widths) QCOMPARE(page_->CXGrid1->Columns()[c].Width(), width);
        }
    }

    void doubleClickShowsTheMembersRecords() {
        list(0);
        const int row = rowOf(*page_->CXGrid1, 2, QStringLiteral("88880001KDEMO0001"));
        QVERIFY(row > 0);
        // Only the row is set, without the click slot, so the double click has to find the member
        // from the row itself.
        page_->CXGrid1->SetRow(row);
        QVERIFY(whileOpen<Tf_CXHY>([this] { page_->CXGrid1DblClick(); }, [](Tf_CXHY &w) {
            // The query runs while the window is open, so the wait takes place inside the modal
            // loop; whileOpen has already stopped its polling.
            QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, kReplyMs));
            QVERIFY(w.Label2->isVisible());
            QCOMPARE(w.Label2->text(), QStringLiteral("查询卡号:"));
            // Only the start of the label is compared. The points come after it and change with
            // the orders made by the tests.
            QVERIFY2(w.Label1->text().startsWith(QStringLiteral(" 卡号:880000000001 手机号:13800138000 姓名:张三 会员类型:金卡会员")),
                     qPrintable(w.Label1->text()));
            QVERIFY(w.Label1->text().contains(QStringLiteral(" 当前积分:")));
            QVERIFY(w.CXGrid3->isVisible());
            QVERIFY(column(*w.CXGrid3, 2).contains(QStringLiteral("88880001KDEMO0001")));
            QCOMPARE(w.CXGrid3->Cells(3, 1), QStringLiteral("储值消费"));
            // The recharges are filled although their grid is not on show yet; choosing index 1
            // below only swaps the grids.
            QVERIFY(column(*w.CXGrid2, 2).contains(QStringLiteral("88880001CDEMO0001")));
            w.RadioVIP->SetItemIndex(1);
            w.RadioVIPClick();
            QVERIFY(w.CXGrid2->isVisible() && w.CXGrid3->isHidden());
            tovan::testing::KeepScreenshot(w, QStringLiteral("Tf_CXHY"));
        }));
        // The card number of the row went out as a member code of "info_list".
        bool asked = false;
        for (const auto &r : service_->Requests())
            if (r.method == "info_list")
                asked = r.params.at("type") == "cardcode" && r.params.at("openid") == "880000000001";
        QVERIFY(asked);
    }

    void memberQueryByPhone() {
        Tf_CXHY w(*main_);
        w.show();
        // Nothing has been typed, so the window has to refuse the query itself.
        w.SPD_CX->click();
        QCOMPARE(lastMessage(), QStringLiteral("请输入正确的手机号！！"));
        w.Edit1->setText(QStringLiteral("13900139000"));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        // The field is emptied as soon as Return is handled, before the reply is there, so this
        // stands ahead of the wait.
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, kReplyMs));
        QVERIFY(w.Label2->isVisible());
        QCOMPARE(w.Label2->text(), QStringLiteral("手机号:"));
        QVERIFY2(w.Label1->text().contains(QStringLiteral("姓名:李四")), qPrintable(w.Label1->text()));
        QVERIFY(column(*w.CXGrid2, 2).contains(QStringLiteral("88880001CDEMO0002")));
        // The redeemed content is in column 3 of this grid, whereas the member page lists it in
        // column 4.
        QVERIFY(column(*w.CXGrid1, 3).contains(QStringLiteral("葡式蛋挞两只")));
    }

    void invoiceMarkIsSetAndShownAgain() {
        Tf_WXHYFP w(*main_);
        w.show();
        // Used twice, before and after the mark is set, so both readings come from a fresh query
        // of the same member.
        const auto lookUp = [&w] {
            w.Edit_CODE->setText(QStringLiteral("13800138000"));
            QTest::keyClick(w.Edit_CODE, Qt::Key_Return);
            return QTest::qWaitFor([&w] { return !w.Busy(); }, kReplyMs);
        };
        QVERIFY(lookUp());
        // Index 0 stands for 未开 and 1 for 已开. The reply sets the choice, so it also shows the
        // state that was read.
        QCOMPARE(w.RadioGroup1->ItemIndex(), 0);
        QVERIFY2(w.Label1->text().endsWith(QStringLiteral("\r\n 开票:未开")), qPrintable(w.Label1->text()));
        w.RadioGroup1->SetItemIndex(1);
        w.SpeedButton13Click();
        // Read before the event loop runs again, because the text belongs to the time in which the
        // reply is still awaited.
        QCOMPARE(w.LAB_SHOW1->text(), QStringLiteral("正在给会员标记开票状态..."));
        QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, kReplyMs));
        QCOMPARE(lastMessage(), QStringLiteral("会员开票状态标记成功！当前开票:已开"));
        QVERIFY(!w.isVisible());
        // Asked from the service's own data, so a success message alone is not enough to pass.
        QCOMPARE(service_->QueryValue("SELECT fpstatus FROM members WHERE phone = '13800138000'"), std::string("1"));
        // The member stays loaded after the closing.
        QCOMPARE(w.Lab_OPENID->text(), QStringLiteral("o8888M000000000000001"));

        w.show();
        // Showing the window again clears the member's text although the member's id was kept, so
        // the new look-up has to fill it.
        QVERIFY(w.Label1->text().isEmpty());
        QVERIFY(lookUp());
        QCOMPARE(w.RadioGroup1->ItemIndex(), 1);
        QVERIFY(w.Label1->text().endsWith(QStringLiteral("\r\n 开票:已开")));
        tovan::testing::KeepScreenshot(w, QStringLiteral("Tf_WXHYFP"));
        // Takes the mark back, which tests the other direction and leaves the seeded member as it
        // was found.
        w.RadioGroup1->SetItemIndex(0);
        w.SpeedButton13Click();
        QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, kReplyMs));
        QCOMPARE(lastMessage(), QStringLiteral("会员开票状态标记成功！当前开票:未开"));
        QCOMPARE(service_->QueryValue("SELECT fpstatus FROM members WHERE phone = '13800138000'"), std::string("0"));
    }

    void invoiceMarkNeedsAMember() {
        Tf_WXHYFP w(*main_);
        w.show();
        w.SpeedButton13Click();
        QCOMPARE(lastMessage(), QStringLiteral("请先获取会员资料！！"));
        w.Edit_CODE->setText(QStringLiteral("13000000000"));
        // Here btn_closeClick starts the look-up of the typed number, as Return does in the test
        // above.
        w.btn_closeClick();
        QVERIFY(QTest::qWaitFor([&w] { return !w.Busy(); }, kReplyMs));
        QCOMPARE(lastMessage(), QStringLiteral("没有该会员资料，请检查！！"));
    }

    void exportWritesTheListAsAWorkbook() {
        list(0);
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("会员报表"));
        // spdhy_CPClick blocks in the save dialog, so the answer to the dialog is queued first and
        // runs from inside its event loop.
        QTimer::singleShot(0, this, [&] {
            // Waits up to 5 seconds for the dialog and gives up without touching anything if none
            // appears.
            if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000)) return;
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                auto *files = qobject_cast<QFileDialog *>(dialog);
                // The name is given without a suffix, and the file is later read with .xlsx, so
                // the export has to add it.
                if (files) files->selectFile(chosen);
                dialog->accept();
            }
        });
        page_->spdhy_CPClick();
        QCOMPARE(lastMessage(), QStringLiteral("导出完毕！！"));
        // Off the top layer for the save dialog and back: the page stays on show, on top.
        QCOMPARE(main_->Pages->currentWidget(), page_);
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QProcess unzip;
        // An xlsx workbook is a zip archive of XML files. The option -p writes them all to the
        // output, where the cell texts can be searched.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), chosen + QStringLiteral(".xlsx")});
        QVERIFY(unzip.waitForFinished(30000));
        const QString all = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const QString &text : {QStringLiteral("88880001KDEMO0001"), QStringLiteral("实收金额"), QStringLiteral("张三")})
            QVERIFY2(all.contains(text), qPrintable(text));
    }

    // Destroys the main window while the fixture and its service are still there.
    void cleanupTestCase() { main_.reset(); }
};

QTEST_MAIN(TestMemberPage)
#include "TestMemberPage.moc"
