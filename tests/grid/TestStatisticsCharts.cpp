// The statistics charts on the real pages against the counterpart over real HTTP: orders of
// known days are stored at the service, 统计 asks for them, and the chart's series are read
// back and compared with those figures; an empty reply empties the chart; a long period is
// grouped by week. 存盘 of the statistics writes a workbook that openpyxl reads back.
#include <QApplication>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include "cashier/TF_MAIN.h"
#include "grid/StatisticsChart.h"
#include "members/MemberPage.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"
#include "transactions/TransactionsPage.h"

using namespace tovan;
using tovan::testing::TillFixture;

namespace {

// The chart as drawn: category labels, bar values (yuan) and line values (counts).
struct Drawn {
    QStringList labels;
    QList<double> amounts;
    QList<double> counts;
};

Drawn ReadChart(const StatisticsChart &chart) {
    Drawn drawn;
    for (QAbstractSeries *series : chart.Chart()->series()) {
        if (auto *bars = qobject_cast<QBarSeries *>(series)) {
            for (QBarSet *set : bars->barSets())
                for (int i = 0; i < set->count(); ++i) drawn.amounts << set->at(i);
        } else if (auto *line = qobject_cast<QLineSeries *>(series)) {
            for (const QPointF &point : line->points()) drawn.counts << point.y();
        }
    }
    for (QAbstractAxis *axis : chart.Chart()->axes(Qt::Horizontal))
        if (auto *days = qobject_cast<QBarCategoryAxis *>(axis)) drawn.labels = days->categories();
    return drawn;
}

// Ten days of November 2026, with business on the 1st (two orders) and the 5th.
const QStringList kTenDays = {"11-01", "11-02", "11-03", "11-04", "11-05", "11-06", "11-07", "11-08", "11-09", "11-10"};
const QList<double> kTenDayAmounts = {20, 0, 0, 0, 3.45, 0, 0, 0, 0, 0};
const QList<double> kTenDayCounts = {2, 0, 0, 0, 1, 0, 0, 0, 0, 0};

// The openpyxl reading of a workbook, or an object holding "error".
QJsonObject ReadWithOpenpyxl(const QString &file) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TOVAN_TEST_SOURCE_DIR "/read_workbook_charts.py"), file});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {{"error", QString::fromUtf8(python.readAllStandardError())}};
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

}  // namespace

class TestStatisticsCharts : public QObject {
    Q_OBJECT

    TillFixture fixture;
    std::unique_ptr<TF_MAIN> main_;
    TransactionsPage *transactions_ = nullptr;
    MemberPage *members_ = nullptr;
    int stored_ = 0;

    void waitForReply() { QTRY_VERIFY_WITH_TIMEOUT(!main_->Busy(), 30000); }

    // An order of the shop at the service: "wx", "ali" or a "fkfs" payment type id.
    void store(const QString &way, const QString &fkid, const QString &day, int fen) {
        const QString bill = QStringLiteral("88880001SCHART%1").arg(++stored_, 4, 10, QLatin1Char('0'));
        const QString time = day + QStringLiteral("120000");
        fixture.Service().Execute(
            QStringLiteral("INSERT INTO orders (bill, way, companyid, shopid, total_fen, cash_fen, state, transaction_id, "
                           "time_end, created, fkid, device_info) VALUES ('%1','%2','8888','0001',%3,%3,'SUCCESS','T%1',"
                           "'%4','%4','%5','松溪茶餐厅')")
                .arg(bill, way, QString::number(fen), time, fkid)
                .toStdString());
    }

    void storeMemberOrder(const QString &day, int fen) {
        fixture.Service().Execute(
            QStringLiteral("INSERT INTO member_orders (out_trade_no, openid, companyid, total_fen, time_end, device_info) "
                           "VALUES ('88880001KCHART%1','o8888M000000000000001','8888',%2,'%3120000','松溪茶餐厅')")
                .arg(++stored_, 4, 10, QLatin1Char('0'))
                .arg(fen)
                .arg(day)
                .toStdString());
    }

    void period(TRadioGroup *mode, QDateEdit *from, QDateEdit *to, const QDate &first, const QDate &last) {
        mode->SetItemIndex(2);   // 时间段
        from->setDate(first);
        to->setDate(last);
    }

    void statistics(int paymentIndex, const QDate &first, const QDate &last) {
        transactions_->Radio_ZF->SetItemIndex(paymentIndex);
        period(transactions_->RadioGroup1, transactions_->DateTimePicker1, transactions_->d_p2, first, last);
        transactions_->SpeedButton71Click();
        waitForReply();
    }

    // Answers the save dialog that the next export opens with `path`.
    void chooseOnce(const QString &path) {
        QTimer::singleShot(0, this, [path] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                dialog->selectFile(path);
                static_cast<QDialog *>(dialog)->accept();
            }
        });
    }

private slots:
    void initTestCase() {
        QCOMPARE(fixture.Start(), QString());
        // The stored days lie in the past of every run, away from the seeded orders of today.
        for (const QString &way : {QStringLiteral("wx"), QStringLiteral("ali"), QStringLiteral("fkfs")}) {
            const QString fkid = way == QStringLiteral("fkfs") ? QStringLiteral("1") : QString();
            store(way, fkid, QStringLiteral("20261101"), 1230);
            store(way, fkid, QStringLiteral("20261101"), 770);
            store(way, fkid, QStringLiteral("20261105"), 345);
            // A 62-day period from 1 September: two in its first week, one in its last.
            store(way, fkid, QStringLiteral("20260901"), 100);
            store(way, fkid, QStringLiteral("20260906"), 250);
        }
        // A WeChat order of 10 August refunded on the 11th.
        store(QStringLiteral("wx"), QString(), QStringLiteral("20260810"), 1860);
        fixture.Service().Execute("INSERT INTO refunds VALUES ('RCHART', '88880001SCHART" +
                                  QString::number(stored_).rightJustified(4, QLatin1Char('0')).toStdString() +
                                  "', 1860, '20260811150000', '1001', '顾客取消')");
        storeMemberOrder(QStringLiteral("20261102"), 1500);
        storeMemberOrder(QStringLiteral("20261102"), 2550);
        storeMemberOrder(QStringLiteral("20261110"), 800);
    }

    void init() {
        fixture.Reset();
        main_ = fixture.OpenMainWindow();
        transactions_ = new TransactionsPage(*main_);
        members_ = new MemberPage(*main_);
        main_->AddPage(transactions_);
        main_->AddPage(members_);
        // The window's own activation fills the payment types; it comes before the test chooses one.
        QVERIFY(QTest::qWaitForWindowActive(main_.get()));
        main_->FormActivate();
    }

    void cleanup() { main_.reset(); }

    void statisticsOfEachPaymentTypeDrawTheirFigures_data() {
        QTest::addColumn<int>("paymentIndex");
        QTest::addColumn<QString>("method");
        QTest::newRow("cash") << 0 << "fkfsbill";
        QTest::newRow("wechat") << 1 << "zfmodbill";
        QTest::newRow("alipay") << 2 << "alipaybill";
    }
    void statisticsOfEachPaymentTypeDrawTheirFigures() {
        QFETCH(int, paymentIndex);
        QFETCH(QString, method);
        main_->SPD_TJClick();
        QVERIFY(!transactions_->spd_TB->isEnabled());
        statistics(paymentIndex, QDate(2026, 11, 1), QDate(2026, 11, 10));
        QCOMPARE(QString::fromStdString(fixture.Service().Requests().back().method), method);
        // 统计 shows the grid; 图表 puts the chart in its place, and back.
        QVERIFY(!transactions_->EStringGrid1->isHidden());
        QVERIFY(transactions_->Chart->isHidden());
        transactions_->spd_TB->click();
        QVERIFY(transactions_->EStringGrid1->isHidden());
        QVERIFY(!transactions_->Chart->isHidden());
        // The grid holds the two days with business and the total row; the chart every day.
        QCOMPARE(transactions_->EStringGrid1->RowCount(), 4);
        QVERIFY(transactions_->EStringGrid1->Cells(1, 3).contains(QStringLiteral("合计")));
        const Drawn drawn = ReadChart(*transactions_->Chart);
        QCOMPARE(drawn.labels, kTenDays);
        QCOMPARE(drawn.amounts, kTenDayAmounts);
        QCOMPARE(drawn.counts, kTenDayCounts);
        const QString description = transactions_->Chart->accessibleDescription();
        QVERIFY2(description.contains(QStringLiteral("11-01：金额 20元，笔数 2；")), qPrintable(description));
        QVERIFY2(description.contains(QStringLiteral("11-05：金额 3.45元，笔数 1")), qPrintable(description));
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("pl5-chart-%1").arg(paymentIndex));

        transactions_->spd_TB->click();
        QVERIFY(!transactions_->EStringGrid1->isHidden());
        QVERIFY(transactions_->Chart->isHidden());

        // A list takes the place and the button waits; an empty statistics reply empties the chart.
        transactions_->spd_TB->click();
        transactions_->SpeedButton65Click();
        waitForReply();
        QVERIFY(transactions_->Chart->isHidden());
        QVERIFY(transactions_->EStringGrid1->isHidden());
        QVERIFY(!transactions_->StringGrid1->isHidden());
        QVERIFY(!transactions_->spd_TB->isEnabled() && !transactions_->spd_TB->isChecked());
        fixture.messages.clear();
        statistics(paymentIndex, QDate(2026, 10, 10), QDate(2026, 10, 12));
        QVERIFY(transactions_->spd_TB->isEnabled());
        QCOMPARE(fixture.messages.value(0).text, QStringLiteral("没有统计数据！"));
        QVERIFY(transactions_->Chart->Figures().Empty());
        QVERIFY(transactions_->Chart->Chart()->series().isEmpty());
        QCOMPARE(transactions_->Chart->accessibleDescription(), QStringLiteral("统计图表：没有统计数据"));
    }

    void aPeriodOf62DaysIsDrawnByWeek() {
        main_->SPD_TJClick();
        statistics(1, QDate(2026, 9, 1), QDate(2026, 11, 1));
        transactions_->spd_TB->click();
        const Drawn drawn = ReadChart(*transactions_->Chart);
        QCOMPARE(transactions_->Chart->Figures().step, FigureStep::Week);
        QCOMPARE(drawn.labels, (QStringList{"09-01起", "09-07起", "09-14起", "09-21起", "09-28起", "10-05起", "10-12起",
                                            "10-19起", "10-26起"}));
        QCOMPARE(drawn.amounts, (QList<double>{3.5, 0, 0, 0, 0, 0, 0, 0, 20}));
        QCOMPARE(drawn.counts, (QList<double>{2, 0, 0, 0, 0, 0, 0, 0, 2}));
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("pl5-chart-weeks"));
    }

    // The refunds of a period are negative amounts: their bars reach below zero.
    void refundsAreDrawnBelowZero() {
        main_->SPD_TJClick();
        transactions_->RadioGroup2->SetItemIndex(2);   // 退款
        statistics(1, QDate(2026, 8, 10), QDate(2026, 8, 11));
        transactions_->spd_TB->click();
        const Drawn drawn = ReadChart(*transactions_->Chart);
        QCOMPARE(drawn.amounts, (QList<double>{0, -18.6}));
        QCOMPARE(drawn.counts, (QList<double>{0, 1}));
        const auto amountAxis = transactions_->Chart->Chart()->axes(Qt::Vertical).value(0);
        QVERIFY(qobject_cast<QValueAxis *>(amountAxis)->min() <= -18.6);
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("pl5-chart-refunds"));
    }

    void memberTotalsDrawTheirFigures() {
        main_->SPD_HYClick();
        members_->RadioVIP->SetItemIndex(0);
        period(members_->RadioTime, members_->Date1, members_->Date2, QDate(2026, 11, 1), QDate(2026, 11, 30));
        members_->spdhy_TJClick();
        waitForReply();
        members_->spd_TB->click();
        QVERIFY(!members_->Chart->isHidden());
        QVERIFY(members_->TJGrid1->isHidden());
        const Drawn drawn = ReadChart(*members_->Chart);
        QCOMPARE(drawn.labels.size(), 30);
        QCOMPARE(drawn.labels.value(1), QStringLiteral("11-02"));
        QList<double> amounts(30, 0), counts(30, 0);
        amounts[1] = 40.5;
        counts[1] = 2;
        amounts[9] = 8;
        counts[9] = 1;
        QCOMPARE(drawn.amounts, amounts);
        QCOMPARE(drawn.counts, counts);
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("pl2-chart"));

        members_->spdhy_CXClick();
        waitForReply();
        QVERIFY(members_->Chart->isHidden());
    }

    // The workbook of a statistics grid: its data cells as the grid holds them, as texts; the
    // figures beside them as numbers; a column chart of the amounts and a line chart of the
    // counts whose series refer to those cells.
    void theExportedStatisticsCarryTheirChart() {
        main_->SPD_TJClick();
        statistics(1, QDate(2026, 11, 1), QDate(2026, 11, 10));
        transactions_->spd_TB->click();   // the chart on show: 存盘 writes the statistics
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("统计.xlsx"));
        chooseOnce(file);
        transactions_->SpeedButton72Click();
        QCOMPARE(fixture.messages.value(0).text, QStringLiteral("导出完毕！！"));

        const QJsonObject book = ReadWithOpenpyxl(file);
        QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
        const QJsonObject cells = book.value("cells").toObject();
        const TExtStringGrid &grid = *transactions_->EStringGrid1;
        const auto cell = [&](int col, int row) {
            return cells.value(QStringLiteral("%1%2").arg(QChar('A' + col)).arg(row)).toObject();
        };
        for (int row = 0; row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col) {
                const QString text = row == 0 ? grid.Columns()[col].Title().Caption() : grid.Cells(col, row);
                QCOMPARE(cell(col, row + 1).value("value").toString(), text);
                if (!text.isEmpty()) QCOMPARE(cell(col, row + 1).value("type").toString(), QStringLiteral("s"));
                if (row > 0 && !text.isEmpty()) QCOMPARE(cell(col, row + 1).value("format").toString(), QStringLiteral("@"));
            }
        // The block: K, L and M (one column after the nine of the grid), a row per day.
        QCOMPARE(cell(10, 1).value("value").toString(), QStringLiteral("时间"));
        QCOMPARE(cell(11, 1).value("value").toString(), QStringLiteral("金额(元)"));
        QCOMPARE(cell(12, 1).value("value").toString(), QStringLiteral("笔数"));
        for (int day = 0; day < 10; ++day) {
            QCOMPARE(cell(10, day + 2).value("value").toString(), kTenDays[day]);
            QCOMPARE(cell(11, day + 2).value("value").toDouble(), kTenDayAmounts[day]);
            QCOMPARE(cell(11, day + 2).value("type").toString(), QStringLiteral("n"));
            QCOMPARE(cell(12, day + 2).value("value").toDouble(), kTenDayCounts[day]);
        }
        const QJsonArray charts = book.value("charts").toArray();
        QCOMPARE(charts.size(), 2);
        const QJsonObject amounts = charts[0].toObject(), counts = charts[1].toObject();
        QCOMPARE(amounts.value("kind").toString(), QStringLiteral("BarChart"));
        QCOMPARE(counts.value("kind").toString(), QStringLiteral("LineChart"));
        const QJsonObject amountSeries = amounts.value("series").toArray()[0].toObject();
        const QJsonObject countSeries = counts.value("series").toArray()[0].toObject();
        QCOMPARE(amountSeries.value("categories").toString(), QStringLiteral("'报表'!$K$2:$K$11"));
        QCOMPARE(amountSeries.value("values").toString(), QStringLiteral("'报表'!$L$2:$L$11"));
        QCOMPARE(amountSeries.value("name").toString(), QStringLiteral("'报表'!$L$1"));
        QCOMPARE(countSeries.value("categories").toString(), QStringLiteral("'报表'!$K$2:$K$11"));
        QCOMPARE(countSeries.value("values").toString(), QStringLiteral("'报表'!$M$2:$M$11"));
        // Beside the rows: right of the block, from the top.
        QCOMPARE(amounts.value("anchor").toArray()[0].toInt(), 0);
        QVERIFY(amounts.value("anchor").toArray()[1].toInt() > 12);
    }

    // A list has no chart: its workbook holds the rows alone.
    void theExportedListHasNoChart() {
        main_->SPD_TJClick();
        transactions_->Radio_ZF->SetItemIndex(1);
        transactions_->SpeedButton65Click();
        waitForReply();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("列表.xlsx"));
        chooseOnce(file);
        transactions_->SpeedButton72Click();
        const QJsonObject book = ReadWithOpenpyxl(file);
        QVERIFY2(!book.contains("error"), qPrintable(book.value("error").toString()));
        QVERIFY(book.value("charts").toArray().isEmpty());
    }
};

QTEST_MAIN(TestStatisticsCharts)
#include "TestStatisticsCharts.moc"
