// The invoicing dialogs on the real main window against the counterpart's invoice service over
// real HTTP: registrations, the printed ticket (as a PDF whose QR code is read back with zbar),
// the related-number rules, 收银 with the invoicing password, and the list page's opener.
#include "cashier/CashierPageSetup.h"
#include "cashier/TF_MAIN.h"
#include "cashier/payment/PaymentRules.h"
#include "cashier/till/CashierPage.h"
#include "counterpart/InvoiceService.h"
#include "invoices/qr/InvoiceQrWindows.h"
#include "invoices/qr/TF_QRKP.h"
#include "invoices/qr/TF_QRKP_NEW.h"
#include "invoices/qr/tF_dialogkp.h"
#include "request/LinkCodes.h"
#include "request/SignedRequestDecoder.h"
#include "session/TF_INPUTBOX.h"
#include "tests/support/TillFixture.h"
#include "transactions/TransactionsPage.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace tovan;
using tovan::testing::TillFixture;
using Fault = tovan::counterpart::Fault;

namespace {

// The service's strings are UTF-8, which fromStdString expects, so Chinese text compares
// correctly.
QString q(const std::string &text) { return QString::fromStdString(text); }

// Every QR symbol zbar finds on the pages of a PDF; the page images stay beside it for a look.
QStringList QrTextsOn(const QString &pdf) {
    // Drops the four characters of ".pdf"; pdftoppm uses the rest as the prefix of its page
    // images, which therefore land beside the PDF.
    const QString stem = pdf.left(pdf.size() - 4);
    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, stem});
    render.waitForFinished(60000);
    QStringList texts;
    // If rendering produced no images the list stays empty, and the callers' check for exactly one
    // code fails.
    for (const QString &page : QDir(QFileInfo(pdf).path()).entryList({QFileInfo(stem).fileName() + QStringLiteral("*.png")})) {
        QProcess zbar;
        // With --raw zbarimg prints only the content of a symbol, without its type in front, so
        // each line can be compared with a link as it is.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), QFileInfo(pdf).dir().filePath(page)});
        zbar.waitForFinished(60000);
        for (const QString &line : QString::fromUtf8(zbar.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts << line;
    }
    return texts;
}

}  // namespace

// Each test writes its settings, calls open(), presses the real buttons and then compares four
// things: the messages shown, the PDFs printed, the requests the service logged and the rows it
// stored. Settings and session are global, so init() resets the fixture before every test and
// every data row, and cleanup() takes the window down again.
class TestInvoiceQrWindows : public QObject {
    Q_OBJECT

    TillFixture fixture;
    // Declared after the fixture, so it is destroyed first and the window never outlives the
    // service and folder it works with.
    std::unique_ptr<TF_MAIN> main_;

    void open() {
        // The old window must be gone before the next one is built; a plain assignment would build
        // the new one while the old still exists.
        main_.reset();
        main_ = fixture.OpenMainWindow();
        // Printed layouts become PDF files, whose paths the tests read from fixture.pdfs.
        fixture.PrintToPdf(*main_);
    }
    CashierPage &till() { return TillFixture::Till(*main_); }
    // The invoice QR on, the link page on the counterpart.
    void invoicing(const QString &mode = QStringLiteral("2")) {
        // In these tests mode "2" prints a ticket after a registration, "3" puts the code on every
        // receipt and "0" makes the dialogs refuse.
        Settings().InvoiceQrMode = mode;
        Settings().InvoicePage = q(fixture.Service().BaseUrl()) + QStringLiteral("/invoice/fp/gotoFP.php");
    }
    // The columns text goes into the query as an SQL expression, so a caller can join several
    // fields with || and compare them as one string.
    QString stored(const QString &order, const char *columns) {
        return q(fixture.Service().QueryValue(std::string("SELECT ") + columns + " FROM invoices WHERE ddh = '" +
                                              order.toStdString() + "'"));
    }
    // "FPprint" occurs in the paths of all three variants (FPprint.php, FPprintNew.php and the one
    // under the service base) but not in gotoFP.php, so opening the link page would not count.
    int registrations() {
        int n = 0;
        for (const auto &r : fixture.Service().Requests())
            if (r.path.find("FPprint") != std::string::npos) ++n;
        return n;
    }
    // The registration text of the last registration in the service's request log, undone.
    std::optional<std::string> registrationLink() {
        // The log is kept in a variable so that rbegin() and rend() belong to the same list.
        const auto requests = fixture.Service().Requests();
        for (auto r = requests.rbegin(); r != requests.rend(); ++r) {
            if (r->path.find("FPprint") == std::string::npos) continue;
            const auto rsg = r->params.find("rsg");
            // A newest registration without rsg ends the search with nothing, rather than falling
            // back to an older one that would hide the problem.
            if (rsg == r->params.end()) return std::nullopt;
            return LinkUnscramble(rsg->second, Settings().Deploy.links);
        }
        return std::nullopt;
    }
    // The QR code goes through a bitmap in the program folder; an empty list means it was removed
    // again, whether the ticket printed or not.
    QStringList bitmapsLeft() { return QDir(fixture.FolderPath()).entryList({QStringLiteral("*.bmp")}); }
    // value(0) gives an empty string when the session offers no types, where indexing would fail.
    QString firstTypeId() { return DecideInvoiceTypes(Session().fp_info).ids.value(0); }
    // Prepares and shows the dialog only; nothing is sent until the test clicks SpeedButton1. The
    // payment name is fixed to 现金, which the stored rows and link kinds are compared with.
    TF_QRKP &confirm(const QString &order, const QString &amount) {
        TF_QRKP &dialog = till().Invoices().Confirm();
        dialog.Prepare(order, amount, QStringLiteral("现金"));
        dialog.ShowOnTop();
        return dialog;
    }
    // The amount is fixed at 8.80, because the tests using this helper look at the related number,
    // the remark or the refusal.
    TF_QRKP_NEW &newMode(const QString &related) {
        TF_QRKP_NEW &dialog = till().Invoices().NewMode();
        dialog.Prepare(QStringLiteral("8.80"), related, QString());
        dialog.ShowOnTop();
        return dialog;
    }

private slots:
    // Start() returns an error text, so an empty one means success. A failure here makes Qt Test
    // skip the tests themselves.
    void initTestCase() { QVERIFY2(fixture.Start().isEmpty(), "fixture"); }
    void init() {
        fixture.Reset();
        // An observer left from an earlier test would answer the password box of the next one, and
        // the one set below refers to a local variable that is gone by then.
        SetInputBoxObserver({});
    }
    void cleanup() {
        // Dialogs still open after a failed or refusing test are closed while the main window
        // exists, and the window itself goes after them.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w) && w->isVisible()) w->close();
        main_.reset();
    }

    void aRegisteredTicketPrintsAndItsQrNamesTheOrder_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("80 mm") << QStringLiteral("0");
        QTest::newRow("58 mm") << QStringLiteral("1");
    }
    // Follows one order through three places that must agree: the row the service stored, the
    // labels of the ticket layout and the code read back from the printed page.
    void aRegisteredTicketPrintsAndItsQrNamesTheOrder() {
        QFETCH(QString, format);
        invoicing();
        Settings().PrintFormat = format;
        Settings().InvoiceQrDays = QStringLiteral("7");
        Settings().InvoiceTip = QStringLiteral("扫码填写抬头##当月有效##");
        Settings().ShowInvoiceRemark = QStringLiteral("1");
        Settings().DefaultInvoiceRemark = QStringLiteral("餐费");
        open();
        // A number made by the terminal itself, as in real use, so its characters also pass
        // through the link tables.
        const QString order = NextOrderNumber(Settings().Deploy.links);
        TF_QRKP &dialog = confirm(order, QStringLiteral("12.50"));
        QVERIFY(dialog.Radio_KPLX->isVisible());
        QCOMPARE(dialog.Radio_KPLX->ItemIndex(), 0);
        // The remark mixes brackets, a percent sign and a line break. The default remark goes in
        // front with ";" and the line break is dropped, which gives 餐费;5号桌【加急】100%靠窗 below.
        dialog.FPBZ_MEMO->setPlainText(QStringLiteral("5号桌【加急】100%\r\n靠窗"));
        dialog.SpeedButton1->click();

        // No message at all and a closed dialog are how success looks to the cashier.
        QCOMPARE(fixture.Texts(), QStringList());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(fixture.pdfs.size(), 1);
        QVERIFY(bitmapsLeft().isEmpty());
        // What the registration told the service, as it stored it.
        QCOMPARE(stored(order, "companyid || '|' || shopid || '|' || amount_fen || '|' || fkfs || '|' || fptype || '|' || remark"),
                 QStringLiteral("8888|0001|1250|现金|%1|餐费;5号桌【加急】100%靠窗").arg(firstTypeId()));
        // The remark travels inside the registration text as UTF-8, as typed.
        const auto sent = registrationLink();
        QVERIFY(sent);
        QVERIFY2(sent->find("&r=餐费;5号桌【加急】100%靠窗&f=") != std::string::npos, sent->c_str());
        const Report &ticket = *main_->Layouts().QuickRepEwm;
        QCOMPARE(ticket.label(QStringLiteral("QRL_DDH")).caption, QStringLiteral("订单号:") + order);
        QCOMPARE(ticket.label(QStringLiteral("QRL_FKJE")).caption, QStringLiteral("订单金额:12.50"));
        const QStringList lines = ticket.textBlock(QStringLiteral("QRL_fpTEXT")).lines;
        QCOMPARE(lines.value(0), QStringLiteral("开票有效期:7天,请尽快开票！"));
        QCOMPARE(lines.mid(2), (QStringList{QStringLiteral("扫码填写抬头"), QStringLiteral("当月有效")}));

        // The QR on the printed page: the link page with an rsg the service reads back.
        const QStringList codes = QrTextsOn(fixture.pdfs[0]);
        QCOMPARE(codes.size(), 1);
        const QString prefix = Settings().InvoicePage + QStringLiteral("?rsg=");
        QVERIFY2(codes[0].startsWith(prefix), qPrintable(codes[0]));
        // The percent encoding is undone first, as a web server would do it, and only then is the
        // rsg decoded.
        const auto link = fixture.Service().DecodeInvoiceLink(PercentDecode(codes[0].mid(prefix.size()).toStdString()));
        QVERIFY(link);
        QCOMPARE(q(link->companyId), QStringLiteral("8888"));
        QCOMPARE(q(link->shopId), QStringLiteral("0001"));
        QCOMPARE(q(link->amount), QStringLiteral("12.50"));
        QCOMPARE(q(link->order), order);
        // Inside the link, payment name and type id are one field joined by "~", unlike the two
        // columns compared above.
        QCOMPARE(q(link->kind), QStringLiteral("现金~") + firstTypeId());
        // The expiry depends on the day of the run, so only its presence is checked.
        QVERIFY(!link->expires.empty());
    }

    void everyReceiptCarriesTheInvoiceQrInModeThree() {
        invoicing(QStringLiteral("3"));
        open();
        till().Edit1->setText(QStringLiteral("9.90"));
        till().Edit2->setText(QStringLiteral("134567890123456780"));
        // Return in the code field starts the payment, and the receipt prints as part of it.
        QTest::keyClick(till().Edit2, Qt::Key_Return);
        QCOMPARE(fixture.pdfs.size(), 1);
        // The program makes the bill number itself, so the test reads it from the newest row in
        // the service's orders.
        const QString bill = q(fixture.Service().QueryValue("SELECT bill FROM orders WHERE rowid = (SELECT MAX(rowid) FROM orders)"));
        const QStringList codes = QrTextsOn(fixture.pdfs[0]);
        QCOMPARE(codes.size(), 1);
        const QString prefix = Settings().InvoicePage + QStringLiteral("?rsg=");
        QVERIFY2(codes[0].startsWith(prefix), qPrintable(codes[0]));
        const auto link = fixture.Service().DecodeInvoiceLink(PercentDecode(codes[0].mid(prefix.size()).toStdString()));
        QVERIFY(link);
        QCOMPARE(q(link->order), bill);
        // The received amount as the receipt prints it.
        QCOMPARE(q(link->amount), main_->Layouts().QuickRep1->label(QStringLiteral("QRL_SJSS")).caption);
        // The check above compares text with text; this one makes sure that the text really means
        // 9.90, which is 990 in hundredths.
        QCOMPARE(counterpart::ParseYuan(link->amount), std::optional<std::int64_t>(990));
        // A receipt's link carries "0" where the confirm dialog puts the payment name.
        QCOMPARE(q(link->kind), QStringLiteral("0~") + firstTypeId());
        // In this mode the receipt only shows the link, so payment and printing send no
        // registration.
        QCOMPARE(registrations(), 0);
        QVERIFY(bitmapsLeft().isEmpty());
    }

    // An order number from a list names the QR bitmap; one holding path parts still prints, and
    // nothing is written beside the program folder.
    void anOrderNumberWithPathPartsStaysInTheProgramFolder() {
        invoicing();
        open();
        const QString order = QStringLiteral("../W8");
        const QDir outside(QDir(fixture.FolderPath()).filePath(QStringLiteral("..")));
        // The folder above the program folder is listed before printing, so that anything new in
        // it can be told apart afterwards.
        const QStringList before = outside.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        confirm(order, QStringLiteral("8")).SpeedButton1->click();
        QCOMPARE(fixture.Texts(), QStringList());
        QCOMPARE(fixture.pdfs.size(), 1);
        QStringList added = outside.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        for (const QString &name : before) added.removeAll(name);
        // The PDF may itself be new in that folder and is expected, so it is taken out of the
        // comparison. QrTextsOn must stay below this check, because it writes page images beside
        // the PDF and they would count as strays.
        added.removeAll(QFileInfo(fixture.pdfs[0]).fileName());
        QCOMPARE(added, QStringList());
        QVERIFY(bitmapsLeft().isEmpty());
        // Only the file name has to cope with the path parts; the service gets the order number
        // unchanged, and so does the printed code further down.
        QCOMPARE(stored(order, "amount_fen"), QStringLiteral("800"));
        const QStringList codes = QrTextsOn(fixture.pdfs[0]);
        QCOMPARE(codes.size(), 1);
        const QString prefix = Settings().InvoicePage + QStringLiteral("?rsg=");
        const auto link = fixture.Service().DecodeInvoiceLink(PercentDecode(codes[0].mid(prefix.size()).toStdString()));
        QVERIFY(link);
        QCOMPARE(q(link->order), order);
    }

    void modeZeroRefusesInEveryDialog() {
        invoicing(QStringLiteral("0"));
        // The number passed below has 14 digits, so it satisfies the length rule and the mode is
        // the only reason left to refuse.
        Settings().RelatedNoMin = Settings().RelatedNoMax = 14;
        open();
        confirm(QStringLiteral("W1"), QStringLiteral("1")).SpeedButton1->click();
        newMode(QStringLiteral("20261219000000")).SpeedButton1->click();
        OpenInvoicePrompt(*main_, till().FPBZ_MEMO, QStringLiteral("W2"), QStringLiteral("2"), QString());
        // The prompt is created by the call above, not held by the till, so it has to be looked up
        // among the main window's children.
        auto *prompt = main_->findChild<tF_dialogkp *>();
        QVERIFY(prompt);
        prompt->spb_1->click();
        // One message from each of the three dialogs, in the order they were clicked.
        QCOMPARE(fixture.Texts(), QStringList(3, QStringLiteral("没有配置发票二维码")));
        QCOMPARE(registrations(), 0);
        QVERIFY(fixture.pdfs.isEmpty());
        QVERIFY(prompt->isVisible());
    }

    void aRefusedRegistrationPrintsNothing() {
        invoicing();
        open();
        Session().shopid = QStringLiteral("9999");   // a shop the service does not know
        TF_QRKP &dialog = confirm(QStringLiteral("W3"), QStringLiteral("3"));
        dialog.SpeedButton1->click();
        Settings().RelatedNoMin = Settings().RelatedNoMax = 14;
        TF_QRKP_NEW &fresh = newMode(QStringLiteral("20261219000001"));
        fresh.SpeedButton1->click();
        // Both registrations fail for the same shop, but the old mode shows only the reply's code
        // while the new mode shows the service's own text.
        QCOMPARE(fixture.Texts(), (QStringList{QStringLiteral("请求出错:0"), QStringLiteral("无法识别的开票参数")}));
        QCOMPARE(fixture.messages[0].seconds, 0);
        // A refusal leaves the dialogs open, so the cashier loses neither the order nor the typed
        // number.
        QVERIFY(dialog.isVisible() && fresh.isVisible());
        QVERIFY(fixture.pdfs.isEmpty());
        QVERIFY(bitmapsLeft().isEmpty());
    }

    // The service has registered the order, but the ticket did not print: the error stays on screen
    // until dismissed and the dialog stays open to print again; nothing looks like success.
    void aPrintErrorAfterTheRegistrationIsShownAndKept() {
        invoicing();
        open();
        // Replaces the PDF output that open() installed, so it must come after it. The returned
        // text is the printer's error, and the notice shows it behind "PRINT:".
        main_->Layouts().SetOutput([](Report &, const QString &) { return QStringLiteral("打印机脱机"); });
        TF_QRKP &dialog = confirm(QStringLiteral("W9"), QStringLiteral("9"));
        dialog.SpeedButton1->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("PRINT:打印机脱机")});
        QCOMPARE(fixture.messages[0].seconds, 0);
        // The registration is sent before printing, so the service already holds the order when
        // the printer fails.
        QCOMPARE(registrations(), 1);
        QCOMPARE(stored(QStringLiteral("W9"), "amount_fen"), QStringLiteral("900"));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.SpeedButton1->isEnabled());
        QVERIFY(bitmapsLeft().isEmpty());
    }

    void aTransportFailureLeavesNoTicket() {
        invoicing();
        open();
        // The connection breaks before the reply's body arrives, so the client cannot tell whether
        // the service registered the order.
        fixture.Service().AddFault(Fault{"/invoice/fp/FPprint.php", Fault::Kind::ResetBeforeBody});
        TF_QRKP &dialog = confirm(QStringLiteral("W4"), QStringLiteral("4"));
        dialog.SpeedButton1->click();
        // The registration's outcome is unknown: the journal's follow-up will look for it.
        QCOMPARE(fixture.messages.size(), 3);
        // Three notices come in order: the transport error with its own display time, the failed
        // registration, and the hint that the state is unknown and being looked up.
        QCOMPARE(fixture.messages[0].seconds, ErrorNoticeSeconds);
        QCOMPARE(fixture.messages[1].text, QStringLiteral("请求出错,获取不到数据"));
        QVERIFY(fixture.messages[2].text.endsWith(QStringLiteral("状态未知，正在自动查询")));
        QVERIFY(dialog.isVisible());
        // The button must be usable again after the failure, or the cashier could not retry from
        // this dialog.
        QVERIFY(dialog.SpeedButton1->isEnabled());
        QVERIFY(dialog.Lab_CNT->text().isEmpty());
        QVERIFY(fixture.pdfs.isEmpty());
        QVERIFY(bitmapsLeft().isEmpty());
    }

    void theServiceBaseVariantSendsRsgEncoded() {
        invoicing();
        Settings().ShowInvoiceRemark = QStringLiteral("1");
        open();
        // With this file in the program folder, the registration goes to the service base with rsg
        // in the address. It is created after open() and still takes effect.
        fixture.Touch(QStringLiteral("G.kvx"));
        TF_QRKP &dialog = confirm(QStringLiteral("W5"), QStringLiteral("5"));
        dialog.FPBZ_MEMO->setPlainText(QStringLiteral("包间 5号 100%"));
        dialog.SpeedButton1->click();
        QCOMPARE(fixture.Texts(), QStringList());
        const auto requests = fixture.Service().Requests();
        // back() on an empty list is undefined, so the test has to stop here if nothing was sent.
        QVERIFY(!requests.empty());
        QVERIFY2(requests.back().path.find("/Zfmod//zfmod/FPprint.php") != std::string::npos, requests.back().path.c_str());
        // The space and the percent sign have special meaning in an address, so this remark
        // arrives intact only if rsg was encoded.
        QCOMPARE(stored(QStringLiteral("W5"), "remark"), QStringLiteral("包间 5号 100%"));
        QCOMPARE(fixture.pdfs.size(), 1);
    }

    // "&" or "=" in the remark would start fields of their own inside the registration text: every
    // dialog refuses such a remark in the remark box's words, and nothing is made or sent.
    void aRemarkWithFieldSignsIsRefusedAndNothingIsSent_data() {
        QTest::addColumn<QString>("remark");
        // Tells whether the remark comes from the settings or is typed into the box, since both
        // end up in the same text and need the same check.
        QTest::addColumn<bool>("defaultRemark");
        QTest::addColumn<QString>("refusal");
        const QString signs = QStringLiteral("发票备注不能含有“&”或“=”，请修改发票备注！");
        QTest::newRow("box &") << QStringLiteral("a&sjid=1 b") << false << signs;
        QTest::newRow("box =") << QStringLiteral("x=1") << false << signs;
        QTest::newRow("default &") << QStringLiteral("A&B") << true << signs;
        // Every table's stand-ins for "&" and "=": whichever digit is drawn, the service would read fields.
        QTest::newRow("box stand-ins") << QStringLiteral("(f*9_fy9*fg9") << false
                                       << QStringLiteral("发票备注中有会被读成“&”或“=”的字符，请修改发票备注！");
    }
    void aRemarkWithFieldSignsIsRefusedAndNothingIsSent() {
        QFETCH(QString, remark);
        QFETCH(bool, defaultRemark);
        QFETCH(QString, refusal);
        invoicing();
        Settings().ShowInvoiceRemark = QStringLiteral("1");
        // The new-mode number used below has 14 digits, so the length rule passes and the remark
        // is what gets refused.
        Settings().RelatedNoMin = Settings().RelatedNoMax = 14;
        if (defaultRemark) Settings().DefaultInvoiceRemark = remark;
        open();
        TF_QRKP &dialog = confirm(QStringLiteral("W6"), QStringLiteral("6"));
        if (!defaultRemark) dialog.FPBZ_MEMO->setPlainText(remark);
        dialog.SpeedButton1->click();
        TF_QRKP_NEW &fresh = newMode(QStringLiteral("20261219000006"));
        if (!defaultRemark) fresh.FPBZ_MEMO->setPlainText(remark);
        fresh.SpeedButton1->click();
        // The prompt is handed the till's remark box, so the text is typed there and not in the
        // prompt.
        if (!defaultRemark) till().FPBZ_MEMO->setPlainText(remark);
        OpenInvoicePrompt(*main_, till().FPBZ_MEMO, QStringLiteral("W7"), QStringLiteral("7"), QString());
        auto *prompt = main_->findChild<tF_dialogkp *>();
        QVERIFY(prompt);
        prompt->spb_1->click();
        // The same words come from all three dialogs, so the count of three shows that none of
        // them skips the check.
        QCOMPARE(fixture.Texts(), QStringList(3, refusal));
        QCOMPARE(fixture.messages[0].seconds, 0);
        QCOMPARE(registrations(), 0);
        QVERIFY(fixture.pdfs.isEmpty());
        QVERIFY(bitmapsLeft().isEmpty());
        QVERIFY(dialog.isVisible() && fresh.isVisible() && prompt->isVisible());
        // The typed remark stays in the box to be corrected. A default remark is not copied into
        // the box, so there it remains empty.
        QCOMPARE(dialog.FPBZ_MEMO->toPlainText(), defaultRemark ? QString() : remark);
    }

    void theRelatedNumberRules_data() {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("related");
        // The button the fixture presses on a question: 1 agrees and 2 declines. Rows that expect
        // no question carry 2, so a question asked by mistake would stop the registration and fail
        // the row.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("registered");
        // The question repeats the number on a line of its own, so each row appends its related
        // number to this text.
        const QString ask = QStringLiteral("关联单号超过10位，确定单号无误？\r\n");
        QTest::newRow("14/14, 13") << 14 << 14 << "2026121900001" << 2 << "请输入14位的关联单号！" << false;
        QTest::newRow("14/14, 14") << 14 << 14 << "20261219000014" << 2 << QString() << true;
        QTest::newRow("10/14, 10") << 10 << 14 << "2026121910" << 2 << QString() << true;
        QTest::newRow("10/14, 12, no") << 10 << 14 << "202612191200" << 2 << ask + "202612191200" << false;
        QTest::newRow("10/14, 12, yes") << 10 << 14 << "202612191201" << 1 << ask + "202612191201" << true;
        QTest::newRow("10/14, 15") << 10 << 14 << "202612191500000" << 2 << "关联单号不允许超过14位！" << false;
        QTest::newRow("10/14, 9") << 10 << 14 << "202612199" << 2 << "关联单号不允许小于10位！" << false;
    }
    void theRelatedNumberRules() {
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, related);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, registered);
        invoicing();
        Settings().RelatedNoMin = minimum;
        Settings().RelatedNoMax = maximum;
        open();
        fixture.answer = answer;
        TF_QRKP_NEW &dialog = newMode(related);
        // The second choice is taken instead of the preset first one, and the stored row must then
        // name 支付宝.
        dialog.Radio_KPLX->SetItemIndex(1);
        dialog.SpeedButton1->click();
        QCOMPARE(fixture.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty() && message.startsWith(QStringLiteral("关联单号超过"))) {
            // Only the question has two buttons, and it is shown for four seconds; the refusals in
            // the other rows skip this block.
            QCOMPARE(fixture.messages[0].buttons, 2);
            QCOMPARE(fixture.messages[0].seconds, 4);
        }
        QCOMPARE(registrations(), registered ? 1 : 0);
        QCOMPARE(fixture.pdfs.size(), registered ? 1 : 0);
        // The dialog closes after a registration and stays open after a refusal or a declined
        // question.
        QCOMPARE(dialog.isVisible(), !registered);
        if (registered) {
            // The service files a new-mode order under company id, shop id, "S" and the related
            // number, so the row is looked up by 88880001S plus the number.
            QCOMPARE(stored(QStringLiteral("88880001S") + related, "fkfs || '|' || userid"),
                     QStringLiteral("支付宝|1001~前台1号"));
        }
    }

    // The related number is taken as typed: a partner-store prefix in lower case registers and
    // prints like any other.
    void aLowerCasePartnerStorePrefixIsTakenAsTyped() {
        invoicing();
        Settings().PartnerStoreNo = QStringLiteral("st");
        // The prefix "st" and the eight digits of the date make exactly 10 characters, so the
        // number is accepted without a question.
        Settings().RelatedNoMin = Settings().RelatedNoMax = 10;
        open();
        // With this file in the program folder, SpeedButton29 opens the new-mode dialog and does
        // not take a cash payment first.
        fixture.Touch(QStringLiteral("fpnew.kvx"));
        till().Edit1->setText(QStringLiteral("6.60"));
        till().SpeedButton29->click();
        TF_QRKP_NEW &dialog = till().Invoices().NewMode();
        QVERIFY(dialog.isVisible());
        const QString related = QStringLiteral("st") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        QCOMPARE(dialog.BILLNO->text(), related);
        dialog.BILLNO->clear();
        // The prefilled number is cleared and typed key by key, because setText would bypass an
        // input mask or validator that could alter lower-case letters.
        QTest::keyClicks(dialog.BILLNO, related);
        QCOMPARE(dialog.BILLNO->text(), related);
        dialog.SpeedButton1->click();
        QCOMPARE(fixture.Texts(), QStringList());
        QCOMPARE(registrations(), 1);
        QCOMPARE(fixture.pdfs.size(), 1);
        QCOMPARE(stored(QStringLiteral("88880001S") + related, "amount_fen"), QStringLiteral("660"));
        QCOMPARE(main_->Layouts().QuickRepEwm->label(QStringLiteral("QRL_DDH")).caption,
                 QStringLiteral("订单号:88880001S") + related);
    }

    void cashThroughTheInvoiceButtonOffersTheTicket() {
        invoicing();
        Settings().InvoicePassword = QStringLiteral("kp2026");
        Settings().ShowInvoiceRemark = QStringLiteral("1");
        open();
        QString typed = QStringLiteral("wrong");
        // Fills in the password box and confirms it whenever it opens. The variable is captured by
        // reference, so changing it below changes the next answer without a new observer.
        SetInputBoxObserver([&typed](TF_INPUTBOX &box) {
            box.Edit1->setText(typed);
            box.Button1Click();
        });
        till().Edit1->setText(QStringLiteral("18.80"));
        till().SpeedButton29->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("开票密码输入错误！")});
        // An empty last method shows that the wrong password stopped the sale before any payment
        // request went out.
        QCOMPARE(fixture.Service().LastMethod(), std::string());

        // Drops the password error, so that the later check for no messages covers the second
        // attempt alone.
        fixture.messages.clear();
        typed = QStringLiteral("kp2026");
        till().FPBZ_MEMO->setPlainText(QStringLiteral("包间"));
        till().SpeedButton29->click();
        QCOMPARE(fixture.Service().LastMethod(), std::string("fkfspay"));
        auto *prompt = main_->findChild<tF_dialogkp *>();
        QVERIFY(prompt);
        QVERIFY(prompt->isVisible());
        const QString order = prompt->BILLNO->text();
        // The prompt must name the order that was just paid; the newest row on the service tells
        // which one that is.
        QCOMPARE(order, q(fixture.Service().QueryValue("SELECT bill FROM orders WHERE rowid = (SELECT MAX(rowid) FROM orders)")));
        QCOMPARE(prompt->Lab_JE->text(), QStringLiteral("18.80"));
        // A QPointer turns null when its object is deleted, so the test can watch the prompt go
        // without touching freed memory.
        QPointer<tF_dialogkp> watched(prompt);
        prompt->spb_1->click();
        QCOMPARE(fixture.Texts(), QStringList());
        QCOMPARE(fixture.pdfs.size(), 1);
        QCOMPARE(stored(order, "fkfs || '|' || fptype || '|' || remark || '|' || amount_fen"),
                 QStringLiteral("现金|%1|包间|1880").arg(firstTypeId()));
        // The till's remark belonged to this sale and must not carry over into the next one.
        QVERIFY(till().FPBZ_MEMO->toPlainText().isEmpty());
        // The prompt is not necessarily deleted during the click, so this waits and lets the event
        // loop run until the pointer is null.
        QTRY_VERIFY(watched.isNull());
    }

    void theNewModeStartsFromTheAmountField() {
        invoicing();
        // "N" as the store number prefills the date alone, which the number field is compared with
        // below.
        Settings().PartnerStoreNo = QStringLiteral("N");
        open();
        fixture.Touch(QStringLiteral("fpnew.kvx"));
        till().Edit1->setText(QStringLiteral("abc"));
        till().SpeedButton29->click();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请输入有效的金额")});
        // A refused amount is also cleared, so the cashier starts from an empty field.
        QVERIFY(till().Edit1->text().isEmpty());
        till().Edit1->setText(QStringLiteral("6.60"));
        till().SpeedButton29->click();
        TF_QRKP_NEW &dialog = till().Invoices().NewMode();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.Lab_JE->text(), QStringLiteral("6.60"));
        QCOMPARE(dialog.BILLNO->text(), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        QCOMPARE(dialog.Radio_KPLX->ItemIndex(), 0);
        QCOMPARE(dialog.Radio_KPLX->toolTip(), firstTypeId());
        // The dialog has taken over the amount, so the till's field is free for the next sale.
        QVERIFY(till().Edit1->text().isEmpty());
        // Opening the new mode takes no payment, so the service has not been called yet.
        QCOMPARE(fixture.Service().LastMethod(), std::string());
    }

    void theListPagesInvoiceButtonChecksFirst() {
        invoicing();
        open();
        auto *page = new TransactionsPage(*main_);
        main_->AddPage(page);
        // The page only emits a request; this connection passes it to the till's invoice windows,
        // where the order is checked. Without it the clicks below would show nothing.
        connect(page, &TransactionsPage::InvoiceRequested, this,
                [this](const SelectedOrder &order, const QString &kind, bool points) {
                    till().Invoices().OpenForListedOrder(order, kind, points);
                });
        main_->FormActivate();
        QVERIFY(page->spd_FP->isEnabled());
        // No row is selected, so the page passes on an empty order, and the refusal comes back as
        // a notice of one second.
        page->spd_FPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("请选择需要开票的订单！！")});
        QCOMPARE(fixture.messages[0].seconds, 1);

        fixture.messages.clear();
        fixture.Touch(QStringLiteral("JF.kvx"));
        // The tooltip holds which item the last list was for. Together with the file above, "3"
        // marks the list as points records, and that refusal replaces the one about a missing
        // selection.
        page->SpeedButton65->setToolTip(QStringLiteral("3"));   // the last list was of the points item
        page->spd_FPClick();
        QCOMPARE(fixture.Texts(), QStringList{QStringLiteral("积分打印记录无法进行操作！！")});
        // A refused order must not open the confirm dialog behind the notice.
        QVERIFY(!till().Invoices().Confirm().isVisible());
    }
};

// Supplies main() with the QApplication that widgets need. The class with Q_OBJECT sits in a
// source file, so its moc output is included after it.
QTEST_MAIN(TestInvoiceQrWindows)
#include "TestInvoiceQrWindows.moc"
