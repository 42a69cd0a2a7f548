// The invoice page on the real main window against the counterpart's invoice service over real
// HTTP: records stored at the service are listed and searched, every record action is refused
// by state or carried out through its dialog and stored at the service, the operation passwords
// are checked against the deployment's hashes, PDFs are downloaded into a folder and shown in
// the viewer. Every message is observed.
#include "cashier/TF_MAIN.h"
#include "invoices/management/InvoicePage.h"
#include "invoices/management/PdfFileNames.h"
#include "session/TF_INPUTBOX.h"
#include "tests/support/Screenshots.h"
#include "tests/session/utilities/XlsxReader.h"
#include "tests/support/TillFixture.h"
#include "transactions/TransactionsPage.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPdfDocument>
#include <QPdfView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace tovan;
using namespace tovan::invoices;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

namespace {

// The service's SQL and parameter interfaces take std::string; toStdString encodes as UTF-8, so
// Chinese payment names reach the database unharmed.
std::string s(const QString &text) { return text.toStdString(); }

}  // namespace

// Opens system-browser addresses in tests: they are only written down.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Addresses in the order they were opened. init empties the list, so a test can compare its
    // size with the number of openings it caused itself.
    QList<QUrl> opened;
public slots:
    // Has to be a slot with this name and one QUrl argument, because QDesktopServices finds its
    // handler by the name given in initTestCase.
    void open(const QUrl &url) { opened << url; }
};

// One object runs all tests, but each test gets a new main window and page from init and loses
// them in cleanup. Most checks compare the whole list of observed messages, so a step that follows
// another in the same test clears fixture.messages first; otherwise an earlier notice would fail
// its comparison.
class TestInvoicePage : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Declared after the fixture and therefore destroyed before it. cleanup already empties it
    // after each test, so tests must not keep window or page pointers across test functions.
    std::unique_ptr<TF_MAIN> main_;
    InvoicePage *page_ = nullptr;   // owned by the main window
    UrlCatcher browser_;

    void open() {
        // The previous window is destroyed before the next one is made, so the two never exist
        // side by side. page_ dangles from here until the new page is assigned.
        main_.reset();
        main_ = fixture.OpenMainWindow();
        page_ = new InvoicePage(*main_);
        main_->AddPage(page_);
        main_->FormActivate();
        // The tests start with the invoice page entered through its navigation button, the same
        // way enteringThePageResetsTheBarPictures enters it.
        main_->SPD_FPDDClick();
    }

    // An invoice record stored at the service, printed (and issued or failed) on `day`.
    void record(const QString &ddh, const QString &rsta, const QDate &day, int fen = 3200,
                const QString &fkfs = QStringLiteral("微信")) {
        // The service keeps times as fourteen digits. The fixed ending 101500 is what the list and
        // search tests expect back in the grid as 10:15:00.
        const QString time = day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("101500");
        // States 3, 4 and 5 (shown as 蓝票, 已红冲 and 失败) get an end time; for the others, such as -1
        // and -3, time_end stays an empty text.
        const bool done = rsta == QStringLiteral("3") || rsta == QStringLiteral("4") || rsta == QStringLiteral("5");
        // Amounts are stored in hundredths, so the default 3200 appears as 32.00. The values are
        // pasted into the statement text as they stand, so order numbers and payment names given
        // here must not contain an apostrophe. A row that collides on a unique key is replaced
        // instead of making the insert fail.
        fixture.Service().Execute(s(QStringLiteral("INSERT OR REPLACE INTO invoices (ddh, companyid, shopid, amount_fen, "
                                                   "fkfs, rsta, dpsj, time_end) VALUES ('%1','8888','0001',%2,'%3','%4',"
                                                   "'%5','%6')")
                                        .arg(ddh).arg(fen).arg(fkfs, rsta, time, done ? time : QString())));
    }
    // Reads the service's own database rather than the grid, which keeps the old state until the
    // next list is asked for. An action's lasting effect can therefore be checked right after its
    // message.
    QString state(const QString &ddh) {
        return QString::fromStdString(fixture.Service().QueryValue(s(QStringLiteral("SELECT rsta FROM invoices WHERE ddh = '%1'").arg(ddh))));
    }

    // Runs the event loop until the window is no longer busy, for at most 30 seconds. On a timeout
    // the macro records the failure and normally leaves just this helper, so further failures in
    // the calling test may be mere consequences of it.
    void waitForReply() { QTRY_VERIFY_WITH_TIMEOUT(!main_->Busy(), 30000); }

    // 查询 of one day with the order type index.
    void list(const QDate &day, int type = 0) {
        // Index 0 is the single-day mode: the one date goes out as both bill_date1 and bill_date2.
        // Indexes 1 and 2 are the month and the date range.
        page_->Radio_FP->SetItemIndex(0);
        page_->Radio_FPClick();
        page_->Date_FP1->setDate(day);
        // Type 0 lists the states 3, 4, 5, -1 and -3 together; type 1 goes out as SUCCESS and
        // brings back the 蓝票 rows. The window remembers this choice for the later search.
        page_->Radio_FPLX->SetItemIndex(type);
        page_->spd_FPCXClick();
        waitForReply();
    }

    // The order number sits in column 2 of FPGrid1 but in column 1 of FPGrid3, so the caller names
    // the column.
    int rowOf(TExtStringGrid &grid, int column, const QString &ddh) {
        // Row 0 holds the headings, so the search begins at 1 and a found row is greater than 0.
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cells(column, r) == ddh) return r;
        // Not found is -1, which callers use in both directions: select demands a row above 0, and
        // the list test expects -1 for an order that must be absent.
        return -1;
    }
    // A click on the list grid's row of the order.
    void select(const QString &ddh) {
        // The row is looked up by order number, so tests do not depend on the sequence in which
        // the service returns its records.
        const int row = rowOf(*page_->FPGrid1, 2, ddh);
        QVERIFY2(row > 0, qPrintable(ddh));
        page_->FPGrid1->SetRow(row);
        // The handler is called directly after the row is set; the comparison below then makes
        // sure the page took over this very order before an action works on it.
        page_->FPGrid1Click();
        QCOMPARE(page_->Selected().order, ddh);
    }

    // Searches from the newest request backwards, so after several lists or searches the latest
    // one is found. Without a match the map is empty and a lookup yields an empty text, which
    // fails a comparison with an expected value.
    std::map<std::string, std::string> lastParams(const std::string &method) {
        const auto requests = fixture.Service().Requests();
        for (auto r = requests.rbegin(); r != requests.rend(); ++r)
            if (r->method == method) return r->params;
        return {};
    }
    // Counts by path, unlike lastParams, which matches the method. The count goes back to the last
    // ClearRequests, so a test that expects 0 clears the requests first.
    int requestsTo(const std::string &path) {
        int n = 0;
        for (const auto &r : fixture.Service().Requests()) n += r.path == path;
        return n;
    }

    // The next modal dialog of type D is handled by `act` once it is on screen.
    // A handler left over when no such dialog came is dropped when the next test starts.
    template <typename D>
    void whenShown(std::function<void(D &)> act, int generation = -1) {
        // Callers leave the generation out and get the current one. The retry below passes on the
        // number it was started with, so it stays tied to the test that armed it.
        if (generation < 0) generation = generation_;
        // Must be armed before the click that opens the dialog: that click does not return until
        // the dialog is closed, and this timer fires inside the dialog's own event loop. The
        // handler therefore has to close the dialog itself, or the test hangs.
        QTimer::singleShot(0, this, [this, act, generation] {
            // Ends the polling of a handler from an earlier test. The refused password rows rely
            // on this, since they arm a handler for a dialog that never comes.
            if (generation != generation_) return;
            // The cast gives null while no modal window is up, and also when one of another type
            // is in front, so the handler waits past a dialog that is not meant for it.
            auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
            if (!dialog) {
                // Looks again every 20 ms until the dialog is there or the generation has changed.
                QTimer::singleShot(20, this, [this, act, generation] { whenShown<D>(act, generation); });
                return;
            }
            act(*dialog);
        });
    }
    // Number of the running test, raised by init. A pending handler whose number differs belongs
    // to an earlier test.
    int generation_ = 0;

    // The observer stays installed until cleanup, so one call answers each password box that
    // follows in the same test. The answer is typed as key events; an empty one types nothing and
    // just confirms the box.
    void answerPassword(const QString &answer) {
        SetInputBoxObserver([answer](TF_INPUTBOX &box) {
            box.Edit1->clear();
            QTest::keyClicks(box.Edit1, answer);
            box.Button1->click();
        });
    }

    // The tests use different days, mostly matching the number in their order numbers (T9... on
    // day 9), so a list of one day does not pick up another test's records. Tests that compare row
    // counts, on days 3 and 11, have their day to themselves.
    QDate day(int n) const { return QDate(2025, 3, n); }

private slots:
    void initTestCase() {
        // Start reports a problem as text, and empty means that it worked. A failure in
        // initTestCase makes Qt Test skip all test functions, so they never run against a service
        // that is not there.
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser_, "open");
        InstallMessageBoxForNotices();
    }

    // Order matters: the generation is raised before anything else so that old dialog handlers
    // fall silent, the settings follow the fixture's reset, and the window is opened last, when
    // the addresses already point at the test service.
    void init() {
        ++generation_;
        fixture.Reset();
        const std::string base = fixture.Service().BaseUrl();
        // The service's address is known only once it runs, so the invoice host, the back office
        // login and the invoice page address are all built from its base address here.
        Settings().Deploy.service.invoiceHost = base;
        Settings().Deploy.service.taxCloudUrl = base + "/taxcloud/login.php";
        Settings().InvoicePage = QString::fromStdString(base) + QStringLiteral("/invoice/fp/gotoFP.php");
        browser_.opened.clear();
        open();
    }

    // Qt Test also calls this after a failed test, so a password answer or a window left over from
    // a failure does not reach the next one.
    void cleanup() {
        SetInputBoxObserver({});
        main_.reset();
    }

    // The handler object is a member of this test, so it is unregistered before the member is
    // destroyed.
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

    void pageShowsOnlyWhenTheQrModeIsNotZero() {
        QVERIFY(main_->Panel_FPBT->isHidden());   // the fixture's setup.ini leaves the QR mode at "0"
        // The changed setting shows at the next FormActivate, so each change in this test is
        // followed by that call.
        Settings().InvoiceQrMode = QStringLiteral("1");
        main_->FormActivate();
        QVERIFY(!main_->Panel_FPBT->isHidden());
        QCOMPARE(main_->Pages->currentWidget(), page_);
        QVERIFY(page_->Pan_YHT->isHidden());
        // Pan_YHT depends on the file YHT.kvx, and the activation looks for it anew: hidden before
        // the file exists, shown after it is made.
        fixture.Touch(QStringLiteral("YHT.kvx"));
        main_->FormActivate();
        QVERIFY(!page_->Pan_YHT->isHidden());
        QCOMPARE(page_->Date_FP1->date(), QDate::currentDate());
        // The mode decides the date fields: the month mode leaves one field, showing year and
        // month, and the range mode brings back the second field and changes the label to 从.
        page_->Radio_FP->SetItemIndex(1);
        page_->Radio_FPClick();
        QCOMPARE(page_->Lab_FPTJ->text(), QStringLiteral("统计月份"));
        QCOMPARE(page_->Date_FP1->displayFormat(), QStringLiteral("yyyy年MM月"));
        QVERIFY(page_->Date_FP2->isHidden());
        page_->Radio_FP->SetItemIndex(2);
        page_->Radio_FPClick();
        QCOMPARE(page_->Lab_FPTJ->text(), QStringLiteral("从"));
        QVERIFY(!page_->Date_FP2->isHidden());
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("invoice-page"));
    }

    // Entering the page resets the navigation bar's pictures; a busy window keeps the page on show.
    void enteringThePageResetsTheBarPictures() {
        main_->spd_xgMMClick();
        // Makes the window busy without a request being sent. No reply will end this state, so
        // ResetProgress has to do it below.
        main_->StartRequestProgress();
        main_->SPD_FPDDClick();
        QCOMPARE(fixture.Texts(), QStringList{kBusyNoticeText});
        QVERIFY(main_->Pages->currentWidget() != page_);
        main_->ResetProgress();
        // Goes to the other page once more and checks that its picture is lit; otherwise the
        // hidden pictures at the end would prove nothing.
        main_->spd_xgMMClick();
        QVERIFY(!main_->IMG_QT2->isHidden());
        main_->SPD_FPDDClick();
        QCOMPARE(main_->Pages->currentWidget(), page_);
        for (QLabel *picture : {main_->Img_syt2, main_->Img_TJ2, main_->IMG_QT2}) QVERIFY(picture->isHidden());
    }

    void listAndSearchFillTheGridsWithTheStateTexts() {
        const QDate d = day(3);
        record(QStringLiteral("T3LIST00001"), QStringLiteral("3"), d, 3200, QStringLiteral("现金收款"));
        record(QStringLiteral("T3LIST00002"), QStringLiteral("5"), d);
        record(QStringLiteral("T3LIST00003"), QStringLiteral("-3"), d);
        record(QStringLiteral("T3LIST00004"), QStringLiteral("-1"), d);
        record(QStringLiteral("T3LIST00005"), QStringLiteral("4"), d);
        record(QStringLiteral("T3LIST00006"), QStringLiteral("0"), d);   // the list does not ask for it
        list(d);
        QVERIFY(fixture.messages.isEmpty());
        TExtStringGrid &grid = *page_->FPGrid1;
        QVERIFY(!grid.isHidden());
        QVERIFY(page_->FPGrid3->isHidden());
        // Six rows are the heading and five records; the sixth record, in state 0, is missing.
        QCOMPARE(grid.RowCount(), 6);
        QCOMPARE(grid.Cells(0, 1), QStringLiteral("0"));
        const auto row = [&](const QString &ddh) { return rowOf(grid, 2, ddh); };
        QCOMPARE(grid.Cells(7, row(QStringLiteral("T3LIST00001"))), QStringLiteral("蓝票"));
        // The payment kind is stored as 现金收款 and shown in the short form 现付.
        QCOMPARE(grid.Cells(6, row(QStringLiteral("T3LIST00001"))), QStringLiteral("现付"));
        QCOMPARE(grid.Cells(3, row(QStringLiteral("T3LIST00001"))), QStringLiteral("32.00"));
        QCOMPARE(grid.Cells(1, row(QStringLiteral("T3LIST00001"))), QStringLiteral("2025-03-03 10:15:00"));
        QCOMPARE(grid.Cells(7, row(QStringLiteral("T3LIST00002"))), QStringLiteral("失败"));
        QCOMPARE(grid.Cells(7, row(QStringLiteral("T3LIST00003"))), QStringLiteral("已作废"));
        // For a voided or unscanned record the time column carries a state text instead of a time,
        // although the record has a print time.
        QCOMPARE(grid.Cells(1, row(QStringLiteral("T3LIST00003"))), QStringLiteral("已作废"));
        QCOMPARE(grid.Cells(7, row(QStringLiteral("T3LIST00004"))), QStringLiteral("未开票"));
        QCOMPARE(grid.Cells(1, row(QStringLiteral("T3LIST00004"))), QStringLiteral("已打票未扫码"));
        QCOMPARE(grid.Cells(7, row(QStringLiteral("T3LIST00005"))), QStringLiteral("已红冲"));
        QCOMPARE(row(QStringLiteral("T3LIST00006")), -1);
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("invoice-list"));
        // Pairs of column and width. Columns 4 and 5 are not compared here.
        for (const auto &[column, width] : std::vector<std::pair<int, int>>{{0, 64}, {1, 150}, {2, 200}, {3, 64}, {6, 80},
                                                                             {7, 80}, {8, 200}})
            QCOMPARE(grid.Columns()[column].Width(), width);
        // A list goes out with fkid "fp"; the searches use the same method with "js1" or "js4", so
        // fkid is what tells the two kinds of request apart.
        auto params = lastParams("fkfsbill");
        QCOMPARE(params["fkid"], std::string("fp"));
        QCOMPARE(params["bill_date1"], std::string("2025-03-03"));
        QCOMPARE(params["bill_date2"], std::string("2025-03-03"));
        QCOMPARE(params["flag"], std::string("0"));

        // 蓝票 only, then the search: it sends that list's order type.
        list(d, 1);
        QCOMPARE(grid.RowCount(), 2);
        QCOMPARE(grid.Cells(2, 1), QStringLiteral("T3LIST00001"));
        QCOMPARE(lastParams("fkfsbill")["bill_type"], std::string("SUCCESS"));
        // The order is in state 0 and so not in the list above, and the amount 99 does not fit its
        // 32.00. It is found all the same: with an order number given, the search goes by the
        // number, sent in flag, and the amount does not narrow it.
        page_->Edit_DH->setText(QStringLiteral("T3LIST00006"));
        page_->Edit_JE->setText(QStringLiteral("99"));
        page_->spd_FPJSClick();
        waitForReply();
        TExtStringGrid &found = *page_->FPGrid3;
        QVERIFY(!found.isHidden());
        QVERIFY(grid.isHidden());
        QCOMPARE(found.RowCount(), 2);
        QCOMPARE(found.Cells(1, 1), QStringLiteral("T3LIST00006"));
        QCOMPARE(found.Cells(2, 1), QStringLiteral("2025-03-03 10:15:00"));
        QCOMPARE(found.Cells(3, 1), QStringLiteral("已扫码未提交"));
        QCOMPARE(found.Cells(8, 1), QStringLiteral("待提交"));
        QCOMPARE(found.Cells(9, 1), QStringLiteral("松溪茶餐厅(总店)"));
        QCOMPARE(found.Columns()[1].Width(), 200);
        QCOMPARE(found.Columns()[9].Width(), 120);
        params = lastParams("fkfsbill");
        QCOMPARE(params["fkid"], std::string("js1"));
        QCOMPARE(params["flag"], std::string("T3LIST00006"));
        QCOMPARE(params["bill_type"], std::string("SUCCESS"));
        tovan::testing::KeepScreenshot(*main_, QStringLiteral("invoice-search"));

        // Related amount search.
        page_->Edit_DH->clear();
        // The number field was emptied first because it would take precedence over the amount.
        // With CB_GL checked the amount search goes out as js4, and 32 finds the record stored as
        // 3200.
        page_->Edit_JE->setText(QStringLiteral("32"));
        page_->CB_GL->setChecked(true);
        page_->spd_FPJSClick();
        waitForReply();
        QCOMPARE(lastParams("fkfsbill")["fkid"], std::string("js4"));
        QVERIFY(rowOf(found, 1, QStringLiteral("T3LIST00001")) > 0);
        QVERIFY(fixture.messages.isEmpty());
    }

    void searchAndListRefusals() {
        // Requests from opening the page must not count: the empty list checked further down shows
        // that none of the three refusals contacted the service.
        fixture.Service().ClearRequests();
        page_->Edit_JE->setText(QStringLiteral("abc"));
        page_->spd_FPJSClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请输入正确的订单金额!")});
        QVERIFY(page_->Edit_JE->text().isEmpty());
        fixture.messages.clear();
        // The refused amount was cleared from its field, so this second click finds neither a
        // number nor an amount and gets the other message.
        page_->spd_FPJSClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请输入检索条件")});
        fixture.messages.clear();
        page_->Radio_FP->SetItemIndex(2);
        page_->Radio_FPClick();
        page_->Date_FP1->setDate(day(5));
        page_->Date_FP2->setDate(day(4));
        page_->spd_FPCXClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("结束日期必须大于或等于开始日期")});
        QVERIFY(fixture.Service().Requests().empty());
        fixture.messages.clear();
        // A month sends its first and last day; a day without records shows that there are none.
        page_->Radio_FP->SetItemIndex(1);
        page_->Radio_FPClick();
        // Any day stands for its month: the 10th of February in a leap year is sent as the 1st to
        // the 29th, so the last day is calculated and not fixed.
        page_->Date_FP1->setDate(QDate(2024, 2, 10));
        page_->spd_FPCXClick();
        waitForReply();
        QCOMPARE(lastParams("fkfsbill")["bill_date1"], std::string("2024-02-01"));
        QCOMPARE(lastParams("fkfsbill")["bill_date2"], std::string("2024-02-29"));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("没有查询数据！")});
        // Without records the grid still has two rows, the heading and one row without a record. A
        // row count of 2 alone does not tell one record from none; the message does.
        QCOMPARE(page_->FPGrid1->RowCount(), 2);
    }

    void recordActionsRefuseByState() {
        const QDate d = day(6);
        record(QStringLiteral("T6STATE0004"), QStringLiteral("4"), d);
        record(QStringLiteral("T6STATE0003"), QStringLiteral("3"), d);
        record(QStringLiteral("T6STATE0005"), QStringLiteral("5"), d);
        record(QStringLiteral("T6STATE00M3"), QStringLiteral("-3"), d);
        list(d);
        // No selection yet: the first check of each action.
        page_->spd_FPTPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请选择需要推送的订单！！")});
        QCOMPARE(fixture.messages[0].seconds, 1);

        // One case of the table: the order to select, the page's click handler as a member
        // pointer, and the single message it must give.
        struct Refusal {
            QString ddh;
            void (InvoicePage::*action)();
            QString text;
        };
        const QList<Refusal> refusals = {
            {QStringLiteral("T6STATE0004"), &InvoicePage::spd_FPXZClick, QStringLiteral("订单已经红冲过了,无法下载！！")},
            {QStringLiteral("T6STATE0004"), &InvoicePage::spd_FPDPClick, QStringLiteral("订单已经红冲过了！！无法重打")},
            {QStringLiteral("T6STATE0004"), &InvoicePage::spd_FPTPClick, QStringLiteral("订单已经红冲过了！！无法推送")},
            {QStringLiteral("T6STATE0004"), &InvoicePage::spd_FPYPClick, QStringLiteral("订单已经红冲过了！！无法延期")},
            {QStringLiteral("T6STATE0004"), &InvoicePage::spd_FPZFClick, QStringLiteral("订单已经红冲过了！！无法作废")},
            {QStringLiteral("T6STATE0004"), &InvoicePage::spd_FPYXClick, QStringLiteral("订单已经红冲过了！！无法发送")},
            {QStringLiteral("T6STATE0003"), &InvoicePage::spd_FPDPClick, QStringLiteral("订单已经开过票了！！无法重打")},
            {QStringLiteral("T6STATE0003"), &InvoicePage::spd_FPYPClick, QStringLiteral("订单已经开过票了！！无需延期")},
            {QStringLiteral("T6STATE0003"), &InvoicePage::spd_FPZFClick, QStringLiteral("订单已经开过票了！！无需作废")},
            {QStringLiteral("T6STATE0005"), &InvoicePage::spd_FPXZClick, QStringLiteral("订单失败无法下载！！")},
            {QStringLiteral("T6STATE0005"), &InvoicePage::spd_FPCKClick, QStringLiteral("当前状态无法查看！！")},
            {QStringLiteral("T6STATE00M3"), &InvoicePage::spd_FPZFClick, QStringLiteral("订单已作废了！！无需重复操作")},
            {QStringLiteral("T6STATE00M3"), &InvoicePage::spd_FPCKClick, QStringLiteral("当前状态无法查看！！")},
        };
        for (const Refusal &r : refusals) {
            select(r.ddh);
            // Cleared after the selection and before the action, so that the comparison sees the
            // messages of this action alone.
            fixture.messages.clear();
            (page_->*r.action)();
            QCOMPARE(fixture.Texts(), QStringList{r.text});
        }
        // Questions answered no stop the action; nothing reaches the service.
        fixture.Service().ClearRequests();
        select(QStringLiteral("T6STATE0003"));
        fixture.messages.clear();
        page_->spd_FPTPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单已经开过票了！！确定重新推送？")});
        QCOMPARE(fixture.messages[0].seconds, 4);
        select(QStringLiteral("T6STATE00M3"));
        fixture.messages.clear();
        // Extending a voided record is not refused outright but asks first, because it would make
        // the invoice valid again; here the answer no ends it.
        page_->spd_FPYPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单已经被作废！延票将重新激活发票，确定延票？")});
        QVERIFY(fixture.Service().Requests().empty());

        // The red reversal asks for its password before anything else.
        select(QStringLiteral("T6STATE0004"));
        answerPassword(QStringLiteral("hongchong88"));
        fixture.messages.clear();
        page_->spd_FPHCClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单已经红冲过了！！")});
        // The password answer installed above still holds and serves this second red reversal. No
        // dialog handler is armed, since both states are refused before the dialog would open.
        select(QStringLiteral("T6STATE0005"));
        fixture.messages.clear();
        page_->spd_FPHCClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单失败无法红冲！！")});
    }

    // Each row has its own order number, because the accepted case changes its record's state at
    // the service. The third row types the password of another operation, which must not open this
    // one.
    void operationPasswordsAreCheckedAgainstTheHashes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("ddh");
        QTest::newRow("wrong") << QStringLiteral("hongchong8") << false << QStringLiteral("T7REDWRONG1");
        QTest::newRow("empty") << QString() << false << QStringLiteral("T7REDEMPTY1");
        QTest::newRow("the back office's") << QStringLiteral("houtai66") << false << QStringLiteral("T7REDOTHER1");
        QTest::newRow("right") << QStringLiteral("hongchong88") << true << QStringLiteral("T7REDRIGHT1");
    }
    void operationPasswordsAreCheckedAgainstTheHashes() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, ddh);
        record(ddh, QStringLiteral("3"), day(7));
        list(day(7));
        select(ddh);
        fixture.messages.clear();
        answerPassword(typed);
        bool dialogShown = false;
        // Armed for the refused rows as well. There no dialog comes, dialogShown plays no part,
        // and the handler is dropped by the next init.
        whenShown<TF_DDCH>([&](TF_DDCH &dialog) {
            dialogShown = true;
            QCOMPARE(dialog.windowTitle(), QStringLiteral("发票冲红"));
            QCOMPARE(dialog.E_BILL->text(), ddh);
            QCOMPARE(dialog.TKJE->text(), QStringLiteral("32.00"));
            tovan::testing::KeepScreenshot(dialog, QStringLiteral("invoice-red-reversal"));
            dialog.spb_1->click();
        });
        page_->spd_FPHCClick();
        if (!accepted) {
            QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("操作密码错误！！")});
            QCOMPARE(fixture.messages[0].seconds, 1);
            // After a refused password neither the dialog nor the record has changed: the state at
            // the service is still 3.
            QCOMPARE(state(ddh), QStringLiteral("3"));
            QVERIFY(page_->DDCH->isHidden());
            return;
        }
        QVERIFY(dialogShown);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单红冲成功!请重新查询刷新订单状态")});
        // The service has moved the record from 3 to 4. The grid has not been refreshed, which is
        // why the message asks for a new query.
        QCOMPARE(state(ddh), QStringLiteral("4"));
        QVERIFY(page_->DDCH->isHidden());
    }

    void aRefusedRedReversalKeepsItsDialogOpen() {
        const QString ddh = QStringLiteral("T8VOIDED001");
        // State -3 passes the page's own checks, unlike 4 and 5, so the refusal comes from the
        // service and its reason follows the page's text in the message.
        record(ddh, QStringLiteral("-3"), day(8));
        list(day(8));
        select(ddh);
        answerPassword(QStringLiteral("hongchong88"));
        bool stillOpen = false;
        whenShown<TF_DDCH>([&](TF_DDCH &dialog) {
            dialog.spb_1->click();
            // Read after the refused confirmation and before the cancel click. The dialog has to
            // be closed here by hand, as the page's click would otherwise not return.
            stillOpen = dialog.isVisible();
            dialog.spd_2->click();
        });
        page_->spd_FPHCClick();
        QVERIFY(stillOpen);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单红冲失败!发票未开具，无法红冲")});
        QCOMPARE(state(ddh), QStringLiteral("-3"));
    }

    // A row clicked on the transactions page is the selection here too until a row of this page
    // is clicked; 检索 sends the order type of the window's last list, that page's included.
    void theTransactionsSelectionAndListTypeHoldHere() {
        auto *transactions = new TransactionsPage(*main_);
        main_->AddPage(transactions);
        main_->FormActivate();
        // A real payment gives the transactions page an order to list. Its number is then read
        // from the newest row of the service's orders, and an invoice record of 770, the same 7.7,
        // is stored under it.
        TillFixture::Pay(*main_, QStringLiteral("wechat"), QStringLiteral("7.7"));
        const QString bill = QString::fromStdString(
            fixture.Service().QueryValue("SELECT bill FROM orders WHERE rowid = (SELECT MAX(rowid) FROM orders)"));
        record(bill, QStringLiteral("-1"), QDate::currentDate(), 770);
        record(QStringLiteral("T7OWNROW001"), QStringLiteral("-1"), day(7));
        fixture.messages.clear();

        main_->SPD_TJClick();
        transactions->Radio_ZF->SetItemIndex(1);
        // This first list, with type index 2, goes out as REFUND and is followed by one with index
        // 0. The ALL expected from the search below thus shows that the latest list counts, not
        // the first.
        transactions->RadioGroup2->SetItemIndex(2);
        transactions->SpeedButton65Click();
        waitForReply();
        transactions->RadioGroup2->SetItemIndex(0);
        transactions->SpeedButton65Click();
        waitForReply();
        int row = -1;
        for (int r = 1; r < transactions->StringGrid1->RowCount(); ++r)
            if (transactions->StringGrid1->Cells(2, r) == bill) row = r;
        QVERIFY(row > 0);
        transactions->StringGrid1->SetRow(row);
        transactions->StringGrid1Click();

        main_->SPD_FPDDClick();
        QCOMPARE(page_->Selected().order, bill);
        fixture.messages.clear();
        fixture.Service().ClearRequests();
        whenShown<TF_FPTS>([&](TF_FPTS &dialog) {
            QCOMPARE(dialog.E_BILL->text(), bill);
            // The amount comes from the transactions selection as 7.7, whereas a row of this page
            // hands over two decimals, such as 32.00.
            QCOMPARE(dialog.TKJE->text(), QStringLiteral("7.7"));
            dialog.spb_1->click();
        });
        page_->spd_FPTPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单发票推送成功!")});
        const auto pushed = fixture.Service().Requests();
        QCOMPARE(pushed.size(), size_t(1));
        // The body is compared as a whole, so the order of the keys C, B and M counts as well as
        // their values.
        QCOMPARE(pushed[0].body, R"({"C":"8888","B":")" + bill.toStdString() + R"(","M":"push"})");

        // The transactions page's last list asked for every order type: the search sends it.
        page_->Edit_DH->setText(bill);
        page_->spd_FPJSClick();
        waitForReply();
        QCOMPARE(lastParams("fkfsbill")["bill_type"], std::string("ALL"));
        QCOMPARE(lastParams("fkfsbill")["fkid"], std::string("js1"));

        // A row of this page takes over; a new list on the transactions page empties the selection.
        list(day(7));
        select(QStringLiteral("T7OWNROW001"));
        main_->SPD_TJClick();
        // Index 2 again: this list empties the shared selection and also sets the type that the
        // last search of this test must send, REFUND.
        transactions->RadioGroup2->SetItemIndex(2);
        transactions->SpeedButton65Click();
        waitForReply();
        main_->SPD_FPDDClick();
        QVERIFY(!page_->Selected().Selected());
        fixture.messages.clear();
        page_->spd_FPTPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请选择需要推送的订单！！")});
        page_->Edit_DH->setText(bill);
        page_->spd_FPJSClick();
        waitForReply();
        QCOMPARE(lastParams("fkfsbill")["bill_type"], std::string("REFUND"));
    }

    void pushExtendVoidAndEmailAreStoredAtTheService() {
        const QDate d = day(9);
        record(QStringLiteral("T9FAILED001"), QStringLiteral("5"), d);
        record(QStringLiteral("T9OPEN00001"), QStringLiteral("-1"), d);
        record(QStringLiteral("T9BLUE00001"), QStringLiteral("3"), d);
        list(d);

        // Push of a failed invoice.
        select(QStringLiteral("T9FAILED001"));
        fixture.messages.clear();
        fixture.Service().ClearRequests();
        whenShown<TF_FPTS>([&](TF_FPTS &dialog) {
            QCOMPARE(dialog.Lab_Title->text(), QStringLiteral("发票推送"));
            tovan::testing::KeepScreenshot(dialog, QStringLiteral("invoice-push"));
            dialog.spb_1->click();
        });
        // The click returns after the handler has confirmed and the dialog has closed, so message
        // and request can be compared at once.
        page_->spd_FPTPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单发票推送成功!")});
        const auto pushed = fixture.Service().Requests();
        QCOMPARE(pushed.size(), size_t(1));
        QCOMPARE(pushed[0].path, std::string("/WxFoods/zfmod/sendfpB.php"));
        QCOMPARE(pushed[0].body, std::string(R"({"C":"8888","B":"T9FAILED001","M":"push"})"));
        QVERIFY(page_->FPTS->isHidden());

        // Extension of the failed one: it becomes printed again.
        fixture.messages.clear();
        whenShown<TF_FPYQ>([&](TF_FPYQ &dialog) {
            // Extending and voiding share this dialog class; Lab_M holds the operation, "delay"
            // here and "zf" for the void below.
            QCOMPARE(dialog.Lab_M->text(), QStringLiteral("delay"));
            tovan::testing::KeepScreenshot(dialog, QStringLiteral("invoice-extend"));
            dialog.spb_1->click();
        });
        // The order pushed before is still selected, so no new click on the grid is needed. The
        // extension takes its record from state 5 back to -1.
        page_->spd_FPYPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("发票二维码已延期7天")});
        QCOMPARE(state(QStringLiteral("T9FAILED001")), QStringLiteral("-1"));

        // Void of the printed one.
        select(QStringLiteral("T9OPEN00001"));
        fixture.messages.clear();
        whenShown<TF_FPYQ>([&](TF_FPYQ &dialog) {
            QCOMPARE(dialog.Lab_M->text(), QStringLiteral("zf"));
            dialog.spb_1->click();
        });
        page_->spd_FPZFClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("发票二维码已作废")});
        QCOMPARE(state(QStringLiteral("T9OPEN00001")), QStringLiteral("-3"));
        // Voided again at the service (the grid still shows the old state): the refusal, closed.
        fixture.messages.clear();
        whenShown<TF_FPYQ>([&](TF_FPYQ &dialog) { dialog.spb_1->click(); });
        page_->spd_FPZFClick();
        // The text speaks of an extension although a void was asked for, as both go through the
        // same dialog. Unlike the refused red reversal, this refusal closes it.
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("订单发票延期失败!发票已作废")});
        QVERIFY(page_->FPYQ->isHidden());

        // E-mail: an address without "@" is refused and the dialog closes; then one is sent.
        select(QStringLiteral("T9BLUE00001"));
        fixture.messages.clear();
        fixture.Service().ClearRequests();
        whenShown<TF_emailTS>([&](TF_emailTS &dialog) {
            dialog.email->setText(QStringLiteral("kunde.example.cn"));
            dialog.spb_1->click();
        });
        page_->spd_FPYXClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("邮箱地址格式错误！")});
        QVERIFY(page_->emailTS->isHidden());
        // The address is checked before anything is sent, so the refused one causes no request.
        QVERIFY(fixture.Service().Requests().empty());
        fixture.messages.clear();
        whenShown<TF_emailTS>([&](TF_emailTS &dialog) {
            dialog.email->setText(QStringLiteral("kunde@example.cn"));
            tovan::testing::KeepScreenshot(dialog, QStringLiteral("invoice-email"));
            dialog.spb_1->click();
        });
        page_->spd_FPYXClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("邮件发送成功!")});
        QCOMPARE(fixture.Service().QueryValue("SELECT email FROM invoices WHERE ddh = 'T9BLUE00001'"),
                 std::string("kunde@example.cn"));
        // The field is emptied after the mail has gone, so the next order does not start with this
        // address.
        QVERIFY(page_->emailTS->email->text().isEmpty());

        // 打票 hands the record to the QR slip with its payment kind.
        select(QStringLiteral("T9OPEN00001"));
        // The spy has to exist before the click, because it records only signals sent after its
        // creation. The signal hands over order number, amount and payment kind as texts.
        QSignalSpy reprint(page_, &InvoicePage::ReprintRequested);
        page_->spd_FPDPClick();
        QCOMPARE(reprint.size(), 1);
        QCOMPARE(reprint[0][0].toString(), QStringLiteral("T9OPEN00001"));
        QCOMPARE(reprint[0][1].toString(), QStringLiteral("32.00"));
        QCOMPARE(reprint[0][2].toString(), QStringLiteral("微信"));
    }

    void aTransportFailureInADialogIsShown() {
        record(QStringLiteral("T10FAIL0001"), QStringLiteral("5"), day(10));
        list(day(10));
        select(QStringLiteral("T10FAIL0001"));
        fixture.messages.clear();
        // The connection breaks before the answer's body arrives. The handler below clicks once
        // and does not cancel, so the dialog must close itself after the failure for the click to
        // return.
        fixture.Service().AddFault(Fault{"/WxFoods/zfmod/sendfpB.php", Fault::Kind::ResetBeforeBody});
        whenShown<TF_FPTS>([&](TF_FPTS &dialog) { dialog.spb_1->click(); });
        page_->spd_FPTPClick();
        QCOMPARE(fixture.messages.size(), 1);
        QCOMPARE(fixture.messages[0].seconds, 15);
        QVERIFY(page_->FPTS->isHidden());
    }

    void downloadAllCountsAndWritesOnlyInsideTheFolder() {
        const QDate d = day(11);
        record(QStringLiteral("T11BLUE0001"), QStringLiteral("3"), d);
        record(QStringLiteral("T11BLUE0002"), QStringLiteral("3"), d);
        // An order number that would lead out of the chosen folder if it were used as a file name
        // unchanged. It must end up inside as __T11ESCAPE.pdf.
        record(QStringLiteral("../T11ESCAPE"), QStringLiteral("3"), d);
        record(QStringLiteral("T11BLUE0004"), QStringLiteral("3"), d);
        record(QStringLiteral("T11FAILED01"), QStringLiteral("5"), d);
        list(d);
        QCOMPARE(page_->FPGrid1->RowCount(), 6);
        // The first 蓝票 row's download fails at the service; an old file of its name stays whole,
        // the others' are written.
        QString first;
        // The failing download hits the first 蓝票 row of the grid, so its order number is read from
        // there instead of assuming a sequence.
        for (int r = 1; r < page_->FPGrid1->RowCount() && first.isEmpty(); ++r)
            if (page_->FPGrid1->Cells(7, r) == QStringLiteral("蓝票")) first = page_->FPGrid1->Cells(2, r);
        QTemporaryDir home;
        // The target is a subfolder of the temporary folder, so a file written one level too high
        // would show up beside "out" in the check below.
        const QString folder = QDir(home.path()).filePath(QStringLiteral("out"));
        QDir().mkpath(folder);
        // Uses the page's own naming function, so the old file has exactly the name under which
        // the failing download would be stored.
        const QString firstFile = PdfFileName(first);
        {
            // The braces close the file, which writes out its content before the download starts.
            QFile old(QDir(folder).filePath(firstFile));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // The service answers with HTTP status 500. One of the four downloads is hit, as the
        // counts below show.
        fixture.Service().AddFault(Fault{"/invoice/fp/downfpget.php", Fault::Kind::HttpStatus, 1, 0, 500});
        // Starts with the value that fails the check, so the test also fails if the folder dialog
        // never came up.
        bool onTopWhileChoosing = true;
        whenShown<QFileDialog>([&](QFileDialog &dialog) {
            onTopWhileChoosing = main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("请选择文件保存的路径"));
            dialog.selectFile(folder);
            // accept is protected in QFileDialog but public in QDialog, hence the cast. The call
            // is virtual and still runs the file dialog's own version.
            static_cast<QDialog &>(dialog).accept();
        });
        page_->spd_FPQBXZClick();
        QVERIFY(!onTopWhileChoosing);
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(main_->Pages->currentWidget(), page_);   // taking it off the top is no new login
        const QStringList texts = fixture.Texts();
        // Four 蓝票 rows were tried: one failed and three were written. The 失败 row is in neither
        // number, and just four requests reached the service.
        QCOMPARE(texts.last(), QStringLiteral("文件下载成功 3,失败1 !"));
        QCOMPARE(fixture.messages.last().seconds, 0);
        QVERIFY2(texts.first().startsWith(QStringLiteral("下载失败:")), qPrintable(texts.first()));
        QCOMPARE(requestsTo("/invoice/fp/downfpget.php"), 4);
        // Everything written lies in the folder; nothing beside it.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("out")});
        const QStringList written = QDir(folder).entryList(QDir::Files);
        // Three new files and the old one, which keeps its content because its download failed.
        QCOMPARE(written.size(), 4);
        QVERIFY2(written.contains(QStringLiteral("__T11ESCAPE.pdf")), qPrintable(written.join(',')));
        for (const QString &name : written) {
            QFile file(QDir(folder).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            if (name == firstFile)
                QCOMPARE(bytes, QByteArray("old"));
            else
                QVERIFY2(bytes.startsWith("%PDF"), qPrintable(name));
        }
        // No row had been clicked, yet after the run an order is selected, and it is the 失败 one
        // that was not downloaded. A record action used next would work on that order.
        QCOMPARE(page_->Selected().order, QStringLiteral("T11FAILED01"));

        // Without a folder nothing is asked of the service.
        fixture.messages.clear();
        fixture.Service().ClearRequests();
        whenShown<QFileDialog>([](QFileDialog &dialog) { dialog.reject(); });
        page_->spd_FPQBXZClick();
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(requestsTo("/invoice/fp/downfpget.php"), 0);
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void downloadOneAsksBeforeReplacing() {
        record(QStringLiteral("T12BLUE0001"), QStringLiteral("3"), day(12));
        list(day(12));
        select(QStringLiteral("T12BLUE0001"));
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("rechnung"));
        QString proposed;
        // whenShown deals with a single dialog, so this is called again before each of the two
        // download clicks.
        const auto answerDialog = [&] {
            whenShown<QFileDialog>([&](QFileDialog &dialog) {
                // Read before selectFile replaces it: the name the page suggests is the order
                // number with .pdf.
                proposed = dialog.selectedFiles().value(0);
                dialog.selectFile(chosen);
                static_cast<QDialog &>(dialog).accept();
            });
        };
        fixture.messages.clear();
        answerDialog();
        page_->spd_FPXZClick();
        QVERIFY2(proposed.endsWith(QStringLiteral("T12BLUE0001.pdf")), qPrintable(proposed));
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("文件下载成功！")});
        // The name was chosen without an ending and the page adds .pdf. The second round is
        // checked against this completed name, since "rechnung" itself does not exist.
        QFile file(chosen + QStringLiteral(".pdf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        // Again: the replace question answered no downloads nothing.
        fixture.messages.clear();
        fixture.Service().ClearRequests();
        answerDialog();
        page_->spd_FPXZClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("该文件已经存在，要替换掉吗？")});
        QCOMPARE(requestsTo("/invoice/fp/downfpget.php"), 0);
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void viewerShowsThePdfOrOpensTheBrowser() {
        record(QStringLiteral("T13BLUE0001"), QStringLiteral("3"), day(13));
        list(day(13));
        select(QStringLiteral("T13BLUE0001"));
        fixture.messages.clear();
        int pages = 0;
        // Both start with the values that fail below. They are read while the viewer is open
        // because both states are undone once it closes.
        bool frontTimerStopped = false, onTop = true;
        whenShown<TF_CXFP>([&](TF_CXFP &viewer) {
            QCOMPARE(viewer.windowTitle(), QStringLiteral("查看发票详情"));
            pages = viewer.Document()->pageCount();
            frontTimerStopped = !main_->TimGetFrom->isActive();
            onTop = main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            // WebBrowser1 stays hidden when the PDF is shown in the viewer itself; in the second
            // half, with the browser in use, the PDF view is the hidden one.
            QVERIFY(viewer.WebBrowser1->isHidden());
            viewer.resize(700, 560);
            // Lets the event loop run so that the new size is laid out and painted before the
            // picture is taken.
            QTest::qWait(50);
            tovan::testing::KeepScreenshot(viewer, QStringLiteral("invoice-viewer"));
            viewer.btn_close->click();
        });
        page_->spd_FPCKClick();
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(pages, 1);
        QVERIFY(frontTimerStopped);
        QVERIFY(!onTop);
        QVERIFY(main_->TimGetFrom->isActive());
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(main_->Pages->currentWidget(), page_);
        QVERIFY(browser_.opened.isEmpty());

        // With web.kvx the address opens in the browser.
        fixture.Touch(QStringLiteral("web.kvx"));
        whenShown<TF_CXFP>([&](TF_CXFP &viewer) {
            // The viewer window still opens in this mode and has to be closed, although the
            // invoice itself goes to the system browser.
            QVERIFY(viewer.PdfView()->isHidden());
            viewer.btn_close->click();
        });
        page_->spd_FPCKClick();
        QCOMPARE(browser_.opened.size(), 1);
        QCOMPARE(browser_.opened[0].path(), QStringLiteral("/invoice/fp/api/getpdf.php"));
        QCOMPARE(browser_.opened[0].query(), QStringLiteral("sjid=8888&B=T13BLUE0001"));
    }

    // The same four cases as for the red reversal with the passwords exchanged: the one that is
    // right there must be refused here.
    void backOfficeNeedsItsPassword_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("wrong") << QStringLiteral("houtai6") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("the red reversal's") << QStringLiteral("hongchong88") << false;
        QTest::newRow("right") << QStringLiteral("houtai66") << true;
    }
    void backOfficeNeedsItsPassword() {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        answerPassword(typed);
        whenShown<TF_CXFP>([](TF_CXFP &viewer) { viewer.btn_close->click(); });
        page_->spd_FPYHTClick();
        if (!accepted) {
            QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("操作密码错误！！")});
            QVERIFY(browser_.opened.isEmpty());
            // The page makes its viewer when it is first needed. Every test has a new page, so a
            // missing viewer shows that the refused password stopped the action before that point.
            QVERIFY(!page_->Viewer());
            return;
        }
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(browser_.opened.size(), 1);
        QCOMPARE(browser_.opened[0].toString(), QString::fromStdString(fixture.Service().BaseUrl()) +
                                                    QStringLiteral("/taxcloud/login.php"));
    }

    void exportSavesTheGridOnShow() {
        record(QStringLiteral("T14BLUE0001"), QStringLiteral("3"), day(14));
        list(day(14));
        page_->Edit_DH->setText(QStringLiteral("T14BLUE0001"));
        page_->Date_FP1->setDate(day(14));
        // The search puts FPGrid3 on show in place of the list grid, and it must still be showing
        // after the export.
        page_->spd_FPJSClick();
        waitForReply();
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("报表"));
        fixture.messages.clear();
        whenShown<QFileDialog>([&](QFileDialog &dialog) {
            dialog.selectFile(chosen);
            static_cast<QDialog &>(dialog).accept();
        });
        page_->spd_FPCPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("导出完毕！！")});
        QVERIFY(main_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(main_->Pages->currentWidget(), page_);
        QVERIFY(!page_->FPGrid3->isHidden());
        const QString file = chosen + QStringLiteral(".xlsx");
        // The saved file is read back from disk. The cells are then collected into one flat list,
        // so the heading and the order number are checked for presence, not for their position.
        const XlsxWorkbook book = ReadXlsx(file);
        QVERIFY(book.read);
        QStringList values;
        for (const XlsxCell &cell : book.cells) values << cell.value;
        QVERIFY2(values.contains(QStringLiteral("打票时间")), qPrintable(values.join(u'|')));
        QVERIFY(values.contains(QStringLiteral("T14BLUE0001")));
    }
};

// Supplies main with the application object the widgets need. The .moc include has to follow
// because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestInvoicePage)
#include "TestInvoicePage.moc"
