// The shift handover from the transactions page against the counterpart over real HTTP: the
// shift's orders and refunds are made in the test, the handover window shows their figures, the
// save closes the shift at the service and prints the report (to PDF files read back as text).
#include "cashier/TF_MAIN.h"
#include "cashier/payment/PaymentController.h"
#include "cashier/payment/PaymentJournal.h"
#include "cashier/till/CashierPage.h"
#include "orders/handover/ShiftReport.h"
#include "orders/handover/TF_JBD.h"
#include "request/Money.h"
#include "request/RequestCatalogue.h"
#include "tests/cashier/PrintTestSupport.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TillFixture.h"
#include "transactions/TransactionsPage.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

namespace {

// fromStdString reads the bytes as UTF-8, so Chinese text stored at the counterpart, such as the
// remark, compares equal to the literals here.
QString q(const std::string &text) { return QString::fromStdString(text); }

// What the handover window showed when it opened, and what its save progress said.
struct Shown {
    // Label text by object name, copied before the save or cancel is pressed. Lookups use at(),
    // which throws on a name the window did not have instead of comparing an empty string.
    std::map<QString, QString> labels;
    QStringList progress;
    // Taken from the first custom payment label alone; the window's other custom rows are not
    // looked at.
    bool customRowsShown = false;
    QString unsettled;     // Lab_Unsettled
    bool closed = false;   // the window opened and closed again
};

}  // namespace

// One fixture serves the whole class, while the main window and the page are built anew for each
// test function and data row. Most tests go through handOver(), then compare what the window
// showed with the row stored at the counterpart, the messages and the PDFs.
class TestHandover : public QObject {
    Q_OBJECT

    TillFixture fixture;
    std::unique_ptr<TF_MAIN> main_;
    // Built on *main_, so it is usable only from open() until main_ is reset.
    TransactionsPage *page_ = nullptr;

    void open() {
        // Destroys the old window before the next is made; the assignment alone would build the
        // new one while the old still existed.
        main_.reset();
        main_ = fixture.OpenMainWindow();
        // Set before the page exists, so whatever the tests print lands in fixture.pdfs.
        fixture.PrintToPdf(*main_);
        page_ = new TransactionsPage(*main_);
        main_->AddPage(page_);
        main_->FormActivate();
        main_->SPD_TJClick();
    }

    // A WeChat refund of the last WeChat order, through the service's refund request.
    void refundLastWeChatOrder(const QString &amount) {
        // The order is looked up in the counterpart's own table, so nothing has to be remembered
        // from the payment. "Last" means the highest rowid among the 'wx' orders: a later Alipay
        // or cash payment does not change the choice, a later WeChat one does.
        counterpart::Counterpart &service = fixture.Service();
        const std::string bill =
            service.QueryValue("SELECT bill FROM orders WHERE rowid = (SELECT MAX(rowid) FROM orders WHERE way = 'wx')");
        const std::string transaction = service.QueryValue("SELECT transaction_id FROM orders WHERE bill = '" + bill + "'");
        const std::string total = service.QueryValue("SELECT total_fen FROM orders WHERE bill = '" + bill + "'");
        // The table holds fen and the request takes yuan text. This is the full order total;
        // `amount` is the part to give back.
        const std::string yuan = FenToYuanText(std::stoll(total));
        const ExchangeResult reply = BlockingExchange().Send(ExchangeRequest::Get(q(GetRefundUrlstr(
            RequestSigning(Settings()), Settings().ServiceBase.toStdString(), transaction, bill,
            Session().mchid_wx.toStdString(), yuan, amount.toStdString(), Session().shopid.toStdString(), "1001"))));
        // A failed check returns from this helper only. The failure is recorded, but the calling
        // test runs on.
        QVERIFY2(reply.ok && reply.Text().contains(QStringLiteral("\"result_code\":\"SUCCESS\"")), qPrintable(reply.Text()));
    }

    // Presses 交班 and, once the window is open, reads it, lets its progress tick, types the
    // remark and saves (or cancels).
    // `afterSave`: runs when the window is still open after the save (then it is cancelled).
    Shown handOver(const QString &remark, bool save = true, const std::function<void(TF_JBD &)> &afterSave = {}) {
        // Polling starts before the button is pressed, so the window is caught whether the click
        // returns at once or only after the window closes.
        Shown shown;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            TF_JBD *w = page_->Handover();
            if (!w || !w->isVisible()) return;
            // Stopped before anything is pressed, so an event loop running inside the click cannot
            // enter this block a second time. A stopped timer also tells the wait below that the
            // window was seen.
            poll.stop();
            for (QLabel *l : w->findChildren<QLabel *>())
                if (!l->objectName().isEmpty()) shown.labels[l->objectName()] = l->text();
            // isHidden() reports the label's own hidden flag, which stays meaningful whatever
            // state its parents are in.
            shown.customRowsShown = !w->Lab_ZF1->isHidden();
            shown.unsettled = w->Lab_Unsettled->text();
            // The timer's handler is called directly, so the progress text advances without real
            // waiting. Each call adds two dots: the four entries end in 2, 4, 6 and 8.
            for (int tick = 0; tick < 4; ++tick) {
                w->Timer1Timer();
                shown.progress << w->LAB_SHOW1->text();
            }
            w->IdHTTP1WorkBegin();
            w->Memo1->setPlainText(remark);
            tovan::testing::KeepScreenshot(*w, QStringLiteral("TF_JBD-") + w->lab_JBID->text());
            (save ? w->SpeedButton75 : w->SpeedButton1)->click();
            // A save that fails leaves the window up. Without `afterSave` nobody cancels it, the
            // wait below runs its full 30 seconds and `closed` stays false; a test that expects a
            // failed save must therefore pass a callback, even an empty one.
            if (w->isVisible() && afterSave) {
                afterSave(*w);
                w->SpeedButton1->click();
            }
        });
        poll.start();
        page_->spd_JBD->click();
        // Both conditions are needed: before the window opens it is not visible either, and only
        // the stopped timer tells "closed again" from "never opened".
        shown.closed = QTest::qWaitFor(
            [&] { return !poll.isActive() && !(page_->Handover() && page_->Handover()->isVisible()); }, 30000);
        return shown;
    }

    // The number goes into the SQL unquoted, so `jbid` must be the bare digits cut from the
    // window's header.
    QString handoverValue(const QString &jbid, const char *column) {
        return q(fixture.Service().QueryValue(std::string("SELECT ") + column + " FROM handovers WHERE jbid = " +
                                              jbid.toStdString()));
    }

    // Does nothing unless TOVAN_SCREENSHOTS names a folder. pdftoppm adds the page number and
    // extension to `name`, and execute() waits for it to finish.
    void keepPages(const QString &pdf, const QString &name) {
        const QString target = qEnvironmentVariable("TOVAN_SCREENSHOTS");
        if (target.isEmpty()) return;
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                                                       pdf, QDir(target).filePath(name)});
    }

private slots:
    // Runs once. Start() returns an empty text on success; if this check fails, Qt Test runs none
    // of the test functions.
    void initTestCase() {
        const QString problem = fixture.Start();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // Runs before every test function and data row. The shift mode and the touched file come after
    // the reset and before open(), so they are in place when the page is built.
    void init() {
        fixture.Reset();
        Settings().ShiftMode = QStringLiteral("1");
        fixture.Touch(QStringLiteral("xj.kvx"));
        open();
    }

    void cleanup() { main_.reset(); }

    void theHandoverShowsTheShiftSavesItAndPrintsIt() {
        QVERIFY(!page_->Pan_JB->isHidden());
        // The last shift ended a second ago, so this shift holds exactly what the test makes.
        const QString ended = QDateTime::currentDateTime().addSecs(-1).toString(QStringLiteral("yyyyMMddhhmmss"));
        // A saved handover whose bill_time2 is `ended`. The window takes that as the start of the
        // new shift, which Lab_TIM1 confirms below.
        fixture.Service().Execute("INSERT INTO handovers (companyid, shopid, bill_time1, bill_time2, datemain, figures, "
                                  "saved) VALUES ('8888', '0001', '20000101000000', '" + ended.toStdString() +
                                  "', '2000-01-01', '', 1)");
        TillFixture::Pay(*main_, QStringLiteral("wechat"), QStringLiteral("100.50"));
        TillFixture::Pay(*main_, QStringLiteral("wechat"), QStringLiteral("20"));
        // Must follow the 20 yuan payment directly: after another WeChat payment the helper would
        // pick that order instead.
        refundLastWeChatOrder(QStringLiteral("20"));
        TillFixture::Pay(*main_, QStringLiteral("alipay"), QStringLiteral("30.25"));
        TillFixture::Pay(*main_, QStringLiteral("cash"), QStringLiteral("12"));
        TillFixture::Pay(*main_, QStringLiteral("card"), QStringLiteral("0.1"));
        // The payments leave messages and receipts of their own; cleared here, so the counts of
        // one message and one PDF below belong to the handover.
        fixture.messages.clear();
        fixture.pdfs.clear();

        const Shown shown = handOver(QStringLiteral("交接正常"));
        QVERIFY(shown.closed);
        const auto is = [&shown](const char *label) { return shown.labels.at(QString::fromLatin1(label)); };
        // WeChat takes 100.50 + 20 = 120.50 in 2 payments. The refund of 20 leaves 100.5 in 1, as
        // a fully refunded order drops out of the received count.
        QCOMPARE(is("Lab_WXJE"), QStringLiteral("120.50"));
        QCOMPARE(is("Lab_WXBS"), QStringLiteral("2"));
        QCOMPARE(is("Lab_WXTKJE"), QStringLiteral("-20.00"));
        QCOMPARE(is("Lab_WXTKBS"), QStringLiteral("1"));
        QCOMPARE(is("Lab_WXSSJE"), QStringLiteral("100.5"));
        QCOMPARE(is("Lab_WXSSBS"), QStringLiteral("1"));
        QCOMPARE(is("Lab_ZFBJE"), QStringLiteral("30.25"));
        QCOMPARE(is("Lab_ZFBSSBS"), QStringLiteral("1"));
        // Suffix 1 is the first custom payment type, cash, and suffix 2 the second, card. The
        // refund and received captions are the type's name with a word added.
        QCOMPARE(is("Lab_ZF1"), QStringLiteral("现金"));
        QCOMPARE(is("Lab_ZFTK1"), QStringLiteral("现金退款"));
        QCOMPARE(is("Lab_ZFSS2"), QStringLiteral("银行卡实收"));
        QCOMPARE(is("Lab_ZFSSJE1"), QStringLiteral("12"));
        QCOMPARE(is("Lab_ZFSSJE2"), QStringLiteral("0.1"));
        // 120.50 + 30.25 + 12 + 0.1 = 162.85 over 5 payments; less the refund of 20 in 1, received
        // is 142.85 over 4.
        QCOMPARE(is("Lab_ZJE"), QStringLiteral("162.85"));
        QCOMPARE(is("Lab_ZBS"), QStringLiteral("5"));
        QCOMPARE(is("Lab_ZTKJE"), QStringLiteral("-20"));
        QCOMPARE(is("Lab_ZTKBS"), QStringLiteral("1"));
        QCOMPARE(is("Lab_YXJE"), QStringLiteral("142.85"));
        QCOMPARE(is("Lab_YXBS"), QStringLiteral("4"));
        QCOMPARE(is("Lab_TIM1"), QDateTime::fromString(ended, QStringLiteral("yyyyMMddhhmmss"))
                                     .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        QVERIFY(shown.customRowsShown);
        QCOMPARE(shown.unsettled, QStringLiteral("本班次的收款、退款和会员操作均已确认结果"));
        // The column headings and the six totals captions.
        const QStringList headings{is("AmountHeading0"), is("CountHeading0"), is("AmountHeading1"),
                                   is("CountHeading1"),  is("AmountHeading2"), is("CountHeading2")};
        QCOMPARE(headings, (QStringList{"金额", "笔数", "退款金额", "退款笔数", "实收金额", "实收笔数"}));
        const QStringList totals{is("Lab_ZJECaption"),   is("Lab_ZBSCaption"),  is("Lab_ZTKJECaption"),
                                 is("Lab_ZTKBSCaption"), is("Lab_YXJECaption"), is("Lab_YXBSCaption")};
        QCOMPARE(totals, (QStringList{"总金额", "总笔数", "总退款金额", "总退款笔数", "总实收金额", "总实收笔数"}));
        QCOMPARE(shown.progress, (QStringList{QStringLiteral("正在保存交班数据.."), QStringLiteral("正在保存交班数据...."),
                                              QStringLiteral("正在保存交班数据......"),
                                              QStringLiteral("正在保存交班数据........")}));
        const QString header = is("lab_JBID");
        // The header is the date with the handover number in brackets: from "date(17)" section()
        // keeps "17)" and chopped(1) leaves "17".
        const QString jbid = header.section(QLatin1Char('('), 1).chopped(1);
        QCOMPARE(header, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('(') + jbid + QLatin1Char(')'));

        // Saved at the service with the received totals and the remark; the notice closes after 3 s.
        QCOMPARE(handoverValue(jbid, "saved"), QStringLiteral("1"));
        QCOMPARE(handoverValue(jbid, "zje"), QStringLiteral("142.85"));
        QCOMPARE(handoverValue(jbid, "zbs"), QStringLiteral("4"));
        QCOMPARE(handoverValue(jbid, "beizhu"), QStringLiteral("交接正常"));
        QCOMPARE(fixture.messages.size(), 1);
        QCOMPARE(fixture.messages[0].text, QStringLiteral("交班成功"));
        QCOMPARE(fixture.messages[0].seconds, 3);

        // Printed on 80 mm with both custom types and the station line.
        QCOMPARE(fixture.pdfs.size(), 1);
        // Still valid after closing, and used again after the second handover, so the page has to
        // keep one window object instead of building another.
        TF_JBD &w = *page_->Handover();
        // The detail band grows by 125 for each custom type: 324 + 2 * 125 = 574.
        QCOMPARE(w.QuickRep1->band(QStringLiteral("DetailBand1")).height, 324 + 2 * 125);
        const QString text = tovan::test::PdfFileText(fixture.pdfs[0]);
        for (const QString &expected :
             {QStringLiteral("交班单"), QStringLiteral("松溪茶餐厅"), QStringLiteral("班次:"), header,
              QStringLiteral("微信实收金额:"), QStringLiteral("100.5"), QStringLiteral("支付宝交易金额:"),
              QStringLiteral("30.25"), QStringLiteral("现金交易金额"), QStringLiteral("银行卡实收笔数"),
              QStringLiteral("总实收金额:"), QStringLiteral("142.85"), QStringLiteral("收银ID"), QStringLiteral("站点信息"),
              QStringLiteral("前台1号"), QStringLiteral("打单时间:")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        // A form feed ends a page in the extracted text. If the first one is also the last
        // character, there is no second page.
        QVERIFY2(!text.contains(QLatin1Char('\f')) || text.indexOf(QLatin1Char('\f')) == text.size() - 1,
                 "the report fits on one page of the roll");
        keepPages(fixture.pdfs[0], QStringLiteral("shift-report-80"));

        // The next shift starts where this one ended; with no custom types, no station and the
        // 58 mm format its report is the narrow one with the base height.
        const QString end = is("Lab_TIM2");
        // Changed without calling open() again, so the second handover has to read these values
        // afresh. The PDFs are not cleared, which puts the narrow report at index 1.
        Session().PaymentTypes.clear();
        Settings().Station.clear();
        Settings().PrintFormat = QStringLiteral("1");
        fixture.messages.clear();
        const Shown next = handOver(QString());
        QVERIFY(next.closed);
        QCOMPARE(next.labels.at(QStringLiteral("Lab_TIM1")), end);
        QCOMPARE(next.labels.at(QStringLiteral("Lab_WXBS")), QStringLiteral("0"));
        QCOMPARE(next.labels.at(QStringLiteral("Lab_YXJE")), QStringLiteral("0"));
        QVERIFY(!next.customRowsShown);
        QCOMPARE(fixture.pdfs.size(), 2);
        QCOMPARE(w.QuickRep58->band(QStringLiteral("DetailBand1")).height, 262);
        const QString narrow = tovan::test::PdfFileText(fixture.pdfs[1]);
        QVERIFY2(narrow.contains(QStringLiteral("微信交易笔数:")), qPrintable(narrow));
        QVERIFY(!narrow.contains(QStringLiteral("站点信息")));
        QVERIFY(!narrow.contains(QStringLiteral("现金交易金额")));
        keepPages(fixture.pdfs[1], QStringLiteral("shift-report-58"));
    }

    void cancellingLeavesTheShiftOpen() {
        // A payment of this shift whose outcome the terminal never learnt.
        PaymentJournal journal;
        // Opened on the fixture's folder, the same journal the window reads. The entry exists only
        // there; no such order is made at the counterpart.
        QVERIFY(journal.Open(fixture.FolderPath()));
        QVERIFY(journal.Record({QStringLiteral("88880001S20261219000000abc"), PaymentWay::WeChat, 1230,
                                QDateTime::currentDateTime(), QStringLiteral("1001"), JournalState::Unknown, {},
                                JournalKind::CodePayment, {}, {}}));
        const Shown shown = handOver(QString(), false);
        QVERIFY(shown.closed);
        QCOMPARE(shown.unsettled, QStringLiteral("本班次还有 1 笔收款、退款或会员操作未确认结果，正在自动查询"));
        QVERIFY(journal.SetState(QStringLiteral("88880001S20261219000000abc"), JournalState::Paid));
        const QString jbid = shown.labels.at(QStringLiteral("lab_JBID")).section(QLatin1Char('('), 1).chopped(1);
        // Opening the window already creates the row under the header's number; only a save sets
        // `saved` to 1.
        QCOMPARE(handoverValue(jbid, "saved"), QStringLiteral("0"));
        QVERIFY(fixture.pdfs.isEmpty());
    }

    // A journal that cannot be read says so (never the green "all confirmed"), and the save, which
    // it could not record, is not sent.
    void anUnreadableJournalSaysSoAndKeepsTheSave() {
        // The file goes (the cashier page's connection keeps its own) and a folder takes its name.
        const QString path = QDir(fixture.FolderPath()).filePath(kPaymentJournalFile);
        // The journal's two side files go with it, so nothing of the old database is left beside
        // the folder that takes its name.
        for (const char *suffix : {"", "-wal", "-shm"}) QFile::remove(path + QLatin1String(suffix));
        QVERIFY(QDir().mkpath(path));
        // The unsent save leaves the window open. The empty callback is what makes handOver()
        // cancel it.
        const Shown shown = handOver(QString(), true, [](TF_JBD &) {});
        // Removed before the checks, because a failing check returns at once and would leave the
        // folder behind.
        QDir(path).removeRecursively();
        QVERIFY(shown.closed);
        QVERIFY2(shown.unsettled.startsWith(QStringLiteral("付款记录无法读取")), qPrintable(shown.unsettled));
        QVERIFY(fixture.Texts().last().startsWith(QStringLiteral("记录无法写入，本次交班保存未发送：")));
        const QString jbid = shown.labels.at(QStringLiteral("lab_JBID")).section(QLatin1Char('('), 1).chopped(1);
        QCOMPARE(handoverValue(jbid, "saved"), QStringLiteral("0"));
        QVERIFY(fixture.Service().Requests().back().method != "payjbsave");
    }

    // The save's reply is cut: the window says the state is unknown; the follow-up finds the shift
    // closed (the service names the next handover) and prints the report as a reprint. One save.
    void aSaveWhoseReplyIsCutIsFoundByTheFollowUp() {
        // The fault sits on the save's address alone, so the window still opens with its figures.
        fixture.Service().AddFault({"/Zfmod/zfmod/payjbsave.php", Fault::Kind::ResetDuringBody, 1});
        PaymentJournal journal;
        QVERIFY(journal.Open(fixture.FolderPath()));
        std::optional<JournalEntry> open;
        const Shown shown = handOver(QStringLiteral("断线"), true, [&](TF_JBD &) {
            // Read while the window is still open after the save. Had it closed by itself, the
            // callback would not run and `open` would stay empty, failing the check below.
            const auto unsettled = journal.Unsettled();
            if (!unsettled.empty()) open = unsettled.back();
        });
        QVERIFY(shown.closed);
        QVERIFY(open);
        QCOMPARE(open->kind, JournalKind::HandoverSave);
        QCOMPARE(open->state, JournalState::Unknown);
        const QString jbid = shown.labels.at(QStringLiteral("lab_JBID")).section(QLatin1Char('('), 1).chopped(1);
        // The entry has a bill number of its own as its key; the subject links it to the handover.
        QCOMPARE(open->subject, jbid);
        QCOMPARE(fixture.Texts().last(), UnknownStateText(JournalKind::HandoverSave, open->billNumber));
        QVERIFY(fixture.pdfs.isEmpty());

        fixture.messages.clear();
        PaymentFollowUp &followUp = TillFixture::Till(*main_).Payment().FollowUp();
        // Set before the follow-up runs, since this finder settles the entry. Its print function
        // goes through the main window's layouts, so the reprint reaches fixture.pdfs.
        followUp.SetFinder(JournalKind::HandoverSave,
                           HandoverFinder({[this](Report &r) { return main_->Layouts().Print(r); }, {},
                                           fixture.FolderPath()},
                                          main_.get()));
        // Called directly instead of waiting for the timer. The checks come straight after, so the
        // query, the notice and the print must all be done when it returns.
        followUp.TimerFollowUpTimer();
        QCOMPARE(journal.Find(open->billNumber)->state, JournalState::Done);
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("交班成功")});
        QCOMPARE(fixture.pdfs.size(), 1);
        QVERIFY(tovan::test::PdfFileText(fixture.pdfs[0]).contains(QStringLiteral("交班单(补单)")));
        QCOMPARE(handoverValue(jbid, "saved"), QStringLiteral("1"));
        QCOMPARE(handoverValue(jbid, "beizhu"), QStringLiteral("断线"));
    }

    void noFiguresSayWhy_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The fault kind travels as an int, which Qt Test can store in a column without
        // registering the enum.
        QTest::newRow("empty reply") << int(Fault::Kind::EmptyBody) << "生成数据失败！";
        QTest::newRow("cut connection") << int(Fault::Kind::ResetBeforeBody) << "网络请求失败，错误信息:";
    }
    void noFiguresSayWhy() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        fixture.Service().AddFault({"/Zfmod/zfmod/payjbnew.php", static_cast<Fault::Kind>(kind)});
        // Pressed directly, not through handOver(), which would wait 30 seconds for a window that
        // never opens here.
        page_->spd_JBD->click();
        QTRY_VERIFY_WITH_TIMEOUT(!main_->Busy(), 30000);
        QCOMPARE(fixture.messages.size(), 1);
        // Only the beginning is compared, as the network message goes on with the error's own
        // text.
        QVERIFY2(fixture.messages[0].text.startsWith(message), qPrintable(fixture.messages[0].text));
        QVERIFY(!page_->Handover());
    }
};

// Supplies main() with the application object that widgets need. The moc include below is required
// because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestHandover)
#include "TestHandover.moc"
