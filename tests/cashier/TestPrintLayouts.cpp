// The printed layouts: what each one carries, and the rules that run while it prints.
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "cashier/printing/LayoutDesigns.h"
#include "cashier/printing/PrintLayouts.h"
#include "cashier/printing/ReportRenderer.h"
#include "tests/cashier/PrintTestSupport.h"

using namespace tovan;
using tovan::test::PdfPageSize;
using tovan::test::PdfText;
using tovan::test::SamePageSize;

namespace {

// Sample values for a plain WeChat payment, and the base that the boss card sample is built on.
// The amounts agree with each other: 12.5 ordered, minus the 0.5 discount, leaves 12 paid.
// paidCaption and reprint are not set here, so tests using this sample also depend on the defaults
// of PaymentReceiptValues.
PaymentReceiptValues wechatPayment() {
    PaymentReceiptValues v;
    v.tradeTime = QStringLiteral("2026-12-18 09:41:59");
    v.merchantOrderNumber = QStringLiteral("1001W20261218094159A3F");
    v.transactionNumber = QStringLiteral("4200001234202612181234567890");
    v.paymentWay = QStringLiteral("微信");
    v.orderAmount = QStringLiteral("12.5");
    v.merchantDiscount = QStringLiteral("0");
    v.merchantReceived = QStringLiteral("12.5");
    v.discountCaption = QStringLiteral("微信优惠:");
    v.discountValue = QStringLiteral("0.5");
    v.paidValue = QStringLiteral("12");
    return v;
}

// Starts from the WeChat sample and changes only what a card payment shows differently: the
// discount line carries the card number and the paid line carries the holder's name, each with its
// own caption. Times, order numbers and amounts stay the same, so a difference between the two
// receipts comes from these five fields.
PaymentReceiptValues bossCardPayment() {
    PaymentReceiptValues v = wechatPayment();
    v.paymentWay = QStringLiteral("老总卡");
    v.discountCaption = QStringLiteral("卡号:");
    v.discountValue = QStringLiteral("8800123L");
    v.paidCaption = QStringLiteral("姓名:");
    v.paidValue = QStringLiteral("王小明");
    return v;
}

// The reason may be empty, and that is a case of its own: the receipt then has no reason line and
// the cashier line takes its place. The reprint flag is left at its default; a test that wants a
// reprint sets it on the returned value.
RefundReceiptValues refund(const QString &reason) {
    RefundReceiptValues v;
    v.refundTime = QStringLiteral("2026-12-18 10:02:03");
    v.merchantOrderNumber = QStringLiteral("1001W20261218094159A3F");
    v.refundNumber = QStringLiteral("TK20261218100203B71");
    v.paymentWay = QStringLiteral("微信");
    v.orderAmount = QStringLiteral("12.5");
    v.refundAmount = QStringLiteral("12.5");
    v.reason = reason;
    return v;
}

// Index of the first line holding `text`, -1 when none does.
int lineOf(const QString &pageText, const QString &text) {
    // The index counts lines of the text taken from the PDF, not pixels, so tests use it to
    // compare the order and distance of printed lines.
    const QStringList lines = pageText.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(text)) return i;
    return -1;
}

// Draws a stand-in QR bitmap where the invoice QR writer would have put one.
QString writePicture(const QString &path) {
    // A one-bit image filled with index 1, on which cells of 4 by 4 pixels are set to index 0
    // where the cell column plus the cell row is even. Pixel (0,0) gives 0 + 0 and is set, pixel
    // (4,0) gives 1 + 0 and is not. As 29 is not a multiple of 4, the last column and row of cells
    // are one pixel wide.
    QImage image(29, 29, QImage::Format_Mono);
    image.fill(1);
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 29; ++x)
            if ((x / 4 + y / 4) % 2 == 0) image.setPixel(x, y, 0);
    // A failed save gives an empty string, the same answer the invoice QR hook gives when it has
    // no picture.
    return image.save(path, "BMP") ? path : QString();
}

}  // namespace

// Checks the layouts by filling them, printing them to PDF or images, and then reading back the
// page text and the item positions. Each test builds its own PrintLayouts through makeLayouts();
// the hooks passed in read and write the members below, which is how a test steers the QR code and
// sees what was asked for. Qt Test runs init() before every test function and every data row, so
// no row sees the state of another. A slot ending in _data supplies the rows for the slot of the
// same name.
class TestPrintLayouts : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Set by the setLastBillNumber hook. It must still be empty after a receipt that asked for no
    // invoice QR.
    QString lastBillNumber;
    QStringList qrRequests;   // "bill|amount|type" per invoice QR asked for
    // Returned by the selectedInvoiceTypeId hook. Empty means no type is chosen and the QR request
    // carries "0"; "7" turns it into "0~7".
    QString selectedType;
    // When false, the QR hook still records the request but returns an empty path, as if no
    // picture could be made.
    bool qrWritesPicture = true;

    // An empty printFormat selects the 80 mm receipts and "1" the 58 mm ones. qrMode "3" is the
    // mode in which a payment receipt asks for an invoice QR; the default "0" keeps that out of
    // tests about other things. The hooks capture this test object, so the returned layouts must
    // not outlive it.
    std::unique_ptr<PrintLayouts> makeLayouts(const QString &printFormat, const QString &qrMode = QStringLiteral("0"),
                                              int offset = 0) {
        PrintLayoutHooks hooks;
        // The member is read when the layouts call the hook, not when the hook is made, so a test
        // may set it at any time before the receipt is filled.
        hooks.selectedInvoiceTypeId = [this] { return selectedType; };
        hooks.setLastBillNumber = [this](const QString &bill) { lastBillNumber = bill; };
        hooks.invoiceQrImage = [this](const QString &bill, const QString &amount, const QString &type) {
            // Recorded before the choice below, so a request that yields no picture is counted
            // too.
            qrRequests << bill + QLatin1Char('|') + amount + QLatin1Char('|') + type;
            // The file is named after the bill and lies in the temporary folder, which lets a test
            // check by name that the layouts removed it after loading.
            return qrWritesPicture ? writePicture(dir->filePath(bill + QStringLiteral(".bmp"))) : QString();
        };
        auto layouts = std::make_unique<PrintLayouts>(
            PrintSettings{printFormat, QString(), qrMode, offset}, std::move(hooks));
        // The shop name and cashier set here are what tests later look for on the receipts,
        // although the filled values of those receipts do not contain them.
        layouts->SetHeader(QStringLiteral("桐湾咖啡(南山店)"), QStringLiteral("cashier01"));
        return layouts;
    }

private slots:
    void init() {
        // Assigning a new folder destroys the previous QTemporaryDir, which deletes its folder
        // with all PDFs and bitmaps of the test before.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        lastBillNumber.clear();
        qrRequests.clear();
        selectedType.clear();
        qrWritesPicture = true;
    }

    // Both widths are combined with both kinds of payment. The layout column is the name of the
    // report that PaymentReceipt() must pick for the print format, and it also names the PDF file.
    void paymentReceiptCarriesTheFilledValues_data() {
        QTest::addColumn<QString>("printFormat");
        QTest::addColumn<bool>("bossCard");
        QTest::addColumn<QString>("layout");
        QTest::newRow("WeChat, 80 mm") << QString() << false << QStringLiteral("QuickRep1");
        QTest::newRow("WeChat, 58 mm copies the 80 mm values") << QStringLiteral("1") << false
                                                               << QStringLiteral("QuickRep58");
        QTest::newRow("boss card, 80 mm") << QString() << true << QStringLiteral("QuickRep1");
        QTest::newRow("boss card, 58 mm keeps the name caption") << QStringLiteral("1") << true
                                                                 << QStringLiteral("QuickRep58");
    }
    // Fills through the common entry point and prints whichever report PaymentReceipt() returns,
    // so the choice of width and the copying of values are tested together.
    void paymentReceiptCarriesTheFilledValues() {
        QFETCH(QString, printFormat);
        QFETCH(bool, bossCard);
        QFETCH(QString, layout);
        auto layouts = makeLayouts(printFormat);
        const PaymentReceiptValues values = bossCard ? bossCardPayment() : wechatPayment();
        layouts->FillPaymentReceipt(values);
        Report &receipt = layouts->PaymentReceipt();
        QCOMPARE(receipt.name(), layout);
        const QString text = PdfText(receipt, *dir, layout);
        // Stops at the first missing text and puts the whole page text in the failure message, so
        // a wrong value can be told from a missing line.
        for (const QString &expected :
             {QStringLiteral("付款回执单"), QStringLiteral("桐湾咖啡(南山店)"), QStringLiteral("交易时间:"),
              values.tradeTime, values.merchantOrderNumber, values.transactionNumber, values.paymentWay,
              QStringLiteral("订单金额:"), QStringLiteral("商家优惠:"), QStringLiteral("商家实收:"), values.discountCaption,
              values.discountValue, values.paidValue, QStringLiteral("收银ID:"), QStringLiteral("cashier01")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in\n") + text));
        // The paid value prints behind its own caption on both widths.
        QVERIFY2(text.contains(QRegularExpression(QRegularExpression::escape(values.paidCaption) + QStringLiteral("\\s+") +
                                                   QRegularExpression::escape(values.paidValue))),
                 qPrintable(text));
        // The name caption must replace the usual paid caption, not print next to it.
        if (bossCard) QVERIFY(!text.contains(QStringLiteral("用户实付:")));
    }

    // Both payments go through one PrintLayouts object, and the order matters: the card payment
    // changes the captions of the two variable lines, and the WeChat fill has to put them back.
    // With a new object for the second receipt the test could not notice a caption that stayed
    // behind.
    void cardReceiptIsFollowedByAPlainWeChatReceipt() {
        auto layouts = makeLayouts(QStringLiteral("1"));
        layouts->FillPaymentReceipt(bossCardPayment());
        PdfText(layouts->PaymentReceipt(), *dir, QStringLiteral("card"));
        layouts->FillPaymentReceipt(wechatPayment());
        const QString text = PdfText(layouts->PaymentReceipt(), *dir, QStringLiteral("wechat"));
        QVERIFY(text.contains(QStringLiteral("用户实付:")));
        QVERIFY(text.contains(QStringLiteral("微信优惠:")));
        QVERIFY(!text.contains(QStringLiteral("姓名:")));
    }

    // The reason is either given or empty on each width, since the two widths use different
    // reports with their own label names.
    void refundReasonLineDecidesWhereTheCashierLineGoes_data() {
        QTest::addColumn<QString>("printFormat");
        QTest::addColumn<QString>("reason");
        QTest::newRow("80 mm with reason") << QString() << QStringLiteral("顾客不要了");
        QTest::newRow("80 mm without reason") << QString() << QString();
        QTest::newRow("58 mm with reason") << QStringLiteral("1") << QStringLiteral("顾客不要了");
        QTest::newRow("58 mm without reason") << QStringLiteral("1") << QString();
    }
    // Checks the cashier line in two ways: by the pixel positions of the labels and by the order
    // of lines in the printed text. The labels are read after printing, so they show the positions
    // the page was really printed with.
    void refundReasonLineDecidesWhereTheCashierLineGoes() {
        QFETCH(QString, printFormat);
        QFETCH(QString, reason);
        auto layouts = makeLayouts(printFormat);
        layouts->FillRefundReceipt(refund(reason));
        Report &receipt = layouts->RefundReceipt();
        const bool is58 = printFormat == QStringLiteral("1");
        const QString text = PdfText(receipt, *dir, QStringLiteral("refund"));
        // The 58 mm report names these labels with a 2 at the end. The cashier caption has the
        // same name in both reports, so it needs no such choice.
        const ReportLabel &reasonValue = receipt.label(is58 ? QStringLiteral("QRL_TKNR2") : QStringLiteral("QRL_TKNR"));
        const ReportLabel &cashier = receipt.label(is58 ? QStringLiteral("QRL_TKID2") : QStringLiteral("QRL_TKID"));
        const ReportLabel &cashierCaption = receipt.label(QStringLiteral("CashierCaption"));
        // Caption and value are separate labels, so moving one without the other would tear the
        // line apart.
        QCOMPARE(cashierCaption.y, cashier.y);
        QVERIFY(text.contains(QStringLiteral("cashier01")));
        QVERIFY(text.contains(QStringLiteral("TK20261218100203B71")));
        if (reason.isEmpty()) {
            QVERIFY(!text.contains(QStringLiteral("退款原因:")));
            // Without a reason the cashier line moves up to exactly where the reason would have
            // stood, leaving no gap.
            QCOMPARE(cashier.y, reasonValue.y);
            // One other text line lies between the refund amount and the cashier line. A missing
            // cashier line cannot pass by accident: lineOf() would give -1, while the right side
            // is at least 1.
            QCOMPARE(lineOf(text, QStringLiteral("收银ID:")), lineOf(text, QStringLiteral("退款金额:")) + 2);
        } else {
            QVERIFY(text.contains(QStringLiteral("退款原因:")));
            QVERIFY(text.contains(reason));
            // With a reason the cashier line sits 2 pixels below the reason label. If that label
            // were at y 100 with a height of 15, the cashier line would have to be at 117.
            QCOMPARE(cashier.y, reasonValue.y + reasonValue.height + 2);
            // The two checks above have already shown that the reason line exists, so the -1 of a
            // missing text cannot distort this sum.
            QCOMPARE(lineOf(text, QStringLiteral("收银ID:")), lineOf(text, QStringLiteral("退款原因:")) + 1);
        }
    }

    void reprintTitleLastsForOnePrint_data() {
        QTest::addColumn<QString>("printFormat");
        QTest::newRow("80 mm") << QString();
        QTest::newRow("58 mm") << QStringLiteral("1");
    }
    // One fill is followed by two prints, since each PdfText() call prints the report once. The
    // first print must use up the reprint title, so that a later print does not pass for a
    // reprint.
    void reprintTitleLastsForOnePrint() {
        QFETCH(QString, printFormat);
        auto layouts = makeLayouts(printFormat);
        RefundReceiptValues reprint = refund(QString());
        reprint.reprint = true;
        layouts->FillRefundReceipt(reprint);
        QVERIFY(PdfText(layouts->RefundReceipt(), *dir, QStringLiteral("reprint")).contains(kRefundReprintTitle));
        // Printed again without a new fill: the title is back.
        const QString next = PdfText(layouts->RefundReceipt(), *dir, QStringLiteral("next"));
        QVERIFY(next.contains(kRefundTitle));
        // Checked separately because finding the plain title would not rule out a longer title
        // that contains it.
        QVERIFY(!next.contains(QStringLiteral("(补单)")));
    }

    // The 58 mm receipt's title is fixed for payments and changes only for one reprint.
    void paymentReprintTitleOnBothWidths_data() {
        QTest::addColumn<QString>("printFormat");
        QTest::newRow("80 mm") << QString();
        QTest::newRow("58 mm") << QStringLiteral("1");
    }
    void paymentReprintTitleOnBothWidths() {
        QFETCH(QString, printFormat);
        auto layouts = makeLayouts(printFormat);
        PaymentReceiptValues payment = wechatPayment();
        payment.reprint = true;
        layouts->FillPaymentReceipt(payment);
        QVERIFY(PdfText(layouts->PaymentReceipt(), *dir, QStringLiteral("reprint")).contains(kPaymentReprintTitle));
        const QString next = PdfText(layouts->PaymentReceipt(), *dir, QStringLiteral("next"));
        QVERIFY(next.contains(kPaymentTitle));
        QVERIFY(!next.contains(QStringLiteral("(补单)")));
        // Here the reprint fill is never printed, so no print can restore the title. The normal
        // fill that follows has to do it.
        layouts->FillPaymentReceipt(payment);
        layouts->FillPaymentReceipt(wechatPayment());
        QVERIFY(!PdfText(layouts->PaymentReceipt(), *dir, QStringLiteral("normal")).contains(QStringLiteral("(补单)")));
    }

    // Reads QuickRep1 and QuickRep_CZ directly, which ties the one-print rule to these two reports
    // and not to the choice by print format. The recharge values are left at their defaults apart
    // from the reprint flag, as only the title matters.
    void paymentAndRechargeReprintTitles() {
        auto layouts = makeLayouts(QString());
        PaymentReceiptValues payment = wechatPayment();
        payment.reprint = true;
        layouts->FillPaymentReceipt(payment);
        QVERIFY(PdfText(*layouts->QuickRep1, *dir, QStringLiteral("p1")).contains(kPaymentReprintTitle));
        QVERIFY(!PdfText(*layouts->QuickRep1, *dir, QStringLiteral("p2")).contains(QStringLiteral("(补单)")));
        RechargeReceiptValues recharge;
        recharge.reprint = true;
        layouts->FillRechargeReceipt(recharge);
        QVERIFY(PdfText(*layouts->QuickRep_CZ, *dir, QStringLiteral("c1")).contains(kRechargeReprintTitle));
        QVERIFY(!PdfText(*layouts->QuickRep_CZ, *dir, QStringLiteral("c2")).contains(QStringLiteral("(补单)")));
    }

    // expectedType is the last part of the QR request: "0" alone when no type is selected,
    // otherwise "0~" and the id, so "12" becomes "0~12". In the rows with mode 2 or 0 it stays
    // empty and is not compared, because no request may be made.
    void invoiceQrOnPaymentReceipt_data() {
        QTest::addColumn<QString>("printFormat");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("invoiceTypeId");
        QTest::addColumn<QString>("expectedType");
        QTest::newRow("80 mm, mode 3, picture, no type") << QString() << "3" << true << QString() << "0";
        QTest::newRow("80 mm, mode 3, picture, type 7") << QString() << "3" << true << "7" << "0~7";
        QTest::newRow("80 mm, mode 3, no picture") << QString() << "3" << false << QString() << "0";
        QTest::newRow("58 mm, mode 3, picture") << "1" << "3" << true << "12" << "0~12";
        QTest::newRow("58 mm, mode 3, no picture") << "1" << "3" << false << QString() << "0";
        QTest::newRow("80 mm, mode 2") << QString() << "2" << true << QString() << QString();
        QTest::newRow("58 mm, mode 0") << "1" << "0" << true << QString() << QString();
    }
    // Follows the QR code from the request through the hooks to the printed page. It covers three
    // outcomes: a picture arrives, a picture is asked for but none arrives, and none is asked for.
    void invoiceQrOnPaymentReceipt() {
        QFETCH(QString, printFormat);
        QFETCH(QString, mode);
        QFETCH(bool, picture);
        QFETCH(QString, invoiceTypeId);
        QFETCH(QString, expectedType);
        // Both members must be set before the fill, because the hooks read them while the layouts
        // are working.
        qrWritesPicture = picture;
        selectedType = invoiceTypeId;
        auto layouts = makeLayouts(printFormat, mode);
        const PaymentReceiptValues values = wechatPayment();
        layouts->FillPaymentReceipt(values);
        Report &receipt = layouts->PaymentReceipt();
        const bool is58 = printFormat == QStringLiteral("1");
        // Printing comes before all checks, so they cover requests and changes made during the
        // fill as well as during the print.
        const QString text = PdfText(receipt, *dir, QStringLiteral("qr"));
        const ReportBand &child = receipt.band(is58 ? QStringLiteral("ChildBand2") : QStringLiteral("ChildBand1"));
        const ReportPicture &image = receipt.picture(is58 ? QStringLiteral("QRImage2") : QStringLiteral("QRImage1"));
        // Mode 3 alone is not enough; without a picture the slip part must vanish completely. The
        // band, the image and the title are all held to this one value, so neither an empty band
        // nor a title without a code can print.
        const bool printsQr = mode == QStringLiteral("3") && picture;
        QCOMPARE(child.enabled, printsQr);
        QCOMPARE(image.visible, printsQr);
        QCOMPARE(!image.picture.isNull(), printsQr);
        QCOMPARE(text.contains(kInvoiceSlipTitle), printsQr);
        if (mode == QStringLiteral("3")) {
            // Comparing the whole list also proves that there was exactly one request for the fill
            // and the print together. The amount sent is what the merchant received, 12.5, and not
            // the 12 the customer paid; with type 7 the entry is
            // "1001W20261218094159A3F|12.5|0~7".
            QCOMPARE(qrRequests, QStringList{values.merchantOrderNumber + "|" + values.merchantReceived + "|" + expectedType});
            // The bill number is reported even when the hook returned no picture.
            QCOMPARE(lastBillNumber, values.merchantOrderNumber);
        } else {
            QVERIFY(qrRequests.isEmpty());
            QVERIFY(lastBillNumber.isEmpty());
        }
        // The bitmap is loaded, then removed from the program folder.
        QVERIFY(!QFile::exists(dir->filePath(values.merchantOrderNumber + QStringLiteral(".bmp"))));
    }

    // One report serves both widths, and the print format decides its font height: 11 pixels for
    // 80 mm and 9 for 58 mm.
    void qrSlipBandFollowsItsTextLines_data() {
        QTest::addColumn<QString>("printFormat");
        QTest::addColumn<int>("textFont");
        QTest::newRow("80 mm invoice slip") << QString() << 11;
        QTest::newRow("58 mm invoice slip") << QStringLiteral("1") << 9;
    }
    // The text block grows with its lines, and everything below it has to move along. The test
    // follows that chain from the amount label to the bottom of the band, where one wrong height
    // would make items overlap or cut off the footer.
    void qrSlipBandFollowsItsTextLines() {
        QFETCH(QString, printFormat);
        QFETCH(int, textFont);
        auto layouts = makeLayouts(printFormat);
        InvoiceSlipValues slip;
        slip.orderId = QStringLiteral("10015S88001");
        slip.amount = QStringLiteral("36.8");
        slip.picture.load(writePicture(dir->filePath(QStringLiteral("slip.bmp"))));
        // Three lines, which is the 3 in the expected block height further down.
        slip.textLines = {QStringLiteral("开票有效期:30天,请尽快开票！"), QStringLiteral("失效日期:2027/1/17"),
                          QStringLiteral("感谢光临")};
        layouts->FillInvoiceSlip(slip);
        Report &r = *layouts->QuickRepEwm;
        const QString text = PdfText(r, *dir, QStringLiteral("slip"));
        for (const QString &expected : {QStringLiteral("发票二维码"), QStringLiteral("桐湾咖啡(南山店)"),
                                        QStringLiteral("订单号:10015S88001"), QStringLiteral("订单金额:36.8"),
                                        QStringLiteral("失效日期:2027/1/17"), QStringLiteral("感谢光临"),
                                        QStringLiteral("本服务由Tovan云单提供")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in\n") + text));
        const ReportLabel &amount = r.label(QStringLiteral("QRL_FKJE"));
        const ReportTextBlock &block = r.textBlock(QStringLiteral("QRL_fpTEXT"));
        const ReportLabel &footer = r.label(QStringLiteral("QRL_MF"));
        QCOMPARE(block.font.pixelHeight, textFont);
        QCOMPARE(footer.font.pixelHeight, textFont);
        // The block starts 5 pixels below the amount label, whatever the font.
        QCOMPARE(block.y, amount.y + amount.height + 5);
        // Each line takes the font height plus one pixel: 3 * 12 = 36 for the 80 mm font and 3 *
        // 10 = 30 for the 58 mm font.
        QCOMPARE(block.height, 3 * (textFont + 1));
        QCOMPARE(footer.y, block.y + block.height + 10);
        // The band ends 10 pixels below the footer, so its height follows the text above and is
        // not a fixed number.
        QCOMPARE(r.band(QStringLiteral("QRBand3")).height, footer.y + footer.height + 10);
        const ReportLabel &number = r.label(QStringLiteral("QRL_DDH"));
        const ReportPicture &picture = r.picture(QStringLiteral("QRImage_EWM"));
        // Only the narrow slip is checked for widths: its labels and text block are all set to 200
        // pixels.
        if (printFormat == QStringLiteral("1")) {
            QCOMPARE(r.label(QStringLiteral("QRLabel1")).width, 200);
            QCOMPARE(number.width, 200);
            QCOMPARE(footer.width, 200);
            QCOMPARE(block.width, 200);
            QCOMPARE(amount.width, 200);
            // Centres a 121 pixel wide picture on the 200 pixel line. Integer division makes the
            // left gap 79 / 2 = 39, counted from the left edge of the order number label.
            QCOMPARE(picture.x, number.x + (200 - 121) / 2);
        }
    }

    // The points slip borrows the report of the invoice slip, so its title must be gone after one
    // print or the next invoice slip would carry it.
    void pointsSlipTitleLastsForOnePrint() {
        auto layouts = makeLayouts(QString());
        PointsSlipValues slip;
        slip.billNumber = QStringLiteral("1001W20261218094159A3F");
        slip.amount = QStringLiteral("20");
        layouts->FillPointsSlip(slip);
        const QString text = PdfText(*layouts->QuickRepEwm, *dir, QStringLiteral("points"));
        QVERIFY(text.contains(kPointsSlipTitle));
        // The points slip also words its amount line differently: 付款金额 here, 订单金额 on the invoice
        // slip.
        QVERIFY(text.contains(QStringLiteral("付款金额:20")));
        // Reads the label itself and not a second print, which shows that the title and its font
        // height were put back as soon as the first print was done.
        QCOMPARE(layouts->QuickRepEwm->label(QStringLiteral("QRLabel1")).caption, kInvoiceSlipTitle);
        QCOMPARE(layouts->QuickRepEwm->label(QStringLiteral("QRLabel1")).font.pixelHeight, 18);
    }

    // The offset of 20 pixels is not applied when the layouts are made, nor by printing a payment
    // receipt. The first QR slip applies it to all the reports sampled here, once. The order of
    // the steps is therefore the test itself: measure, print a receipt, print a slip, print the
    // slip again.
    void printOffsetStartsWithTheFirstQrSlip() {
        auto layouts = makeLayouts(QString(), QStringLiteral("0"), 20);
        layouts->FillPaymentReceipt(wechatPayment());
        const auto xOf = [&](Report &r, const QString &name) { return r.item(name).x; };
        // These start positions are taken before anything is rendered. Later checks compare with
        // them and not with fixed numbers, so a changed design does not break the test.
        const int shopX = xOf(*layouts->QuickRep1, QStringLiteral("QRL_SHOP"));
        const int cashierX = xOf(*layouts->QuickRep1, QStringLiteral("QRL_SYID"));
        const int pictureX = xOf(*layouts->QuickRep1, QStringLiteral("QRImage1"));
        const int refund58X = xOf(*layouts->QuickRep_TK2, QStringLiteral("QRL_TKID2"));
        const int voucherX = xOf(*layouts->QuickRep_DH, QStringLiteral("QRL_ODNO"));
        const int slipX = xOf(*layouts->QuickRepEwm, QStringLiteral("QRL_DDH"));
        RenderReportToImages(*layouts->QuickRep1);
        // An ordinary receipt printed before any QR slip stays where it was designed.
        QCOMPARE(xOf(*layouts->QuickRep1, QStringLiteral("QRL_SHOP")), shopX);

        // No picture and no text lines are needed, as only the printing of the slip matters here.
        layouts->FillInvoiceSlip(InvoiceSlipValues{QStringLiteral("A1"), QStringLiteral("1"), QImage(), {}});
        RenderReportToImages(*layouts->QuickRepEwm);
        QCOMPARE(xOf(*layouts->QuickRep1, QStringLiteral("QRL_SHOP")), shopX + 20);
        QCOMPARE(xOf(*layouts->QuickRep1, QStringLiteral("QRL_SYID")), cashierX + 20);
        QCOMPARE(xOf(*layouts->QuickRep1, QStringLiteral("QRImage1")), pictureX + 20);
        // The refund and voucher reports are never filled or printed in this test, yet they move
        // as well.
        QCOMPARE(xOf(*layouts->QuickRep_TK2, QStringLiteral("QRL_TKID2")), refund58X + 20);
        QCOMPARE(xOf(*layouts->QuickRep_DH, QStringLiteral("QRL_ODNO")), voucherX + 20);
        QCOMPARE(xOf(*layouts->QuickRepEwm, QStringLiteral("QRL_DDH")), slipX + 20);

        RenderReportToImages(*layouts->QuickRepEwm);
        // Still shopX + 20 after the second slip; an offset added on every print would give shopX
        // + 40.
        QCOMPARE(xOf(*layouts->QuickRep1, QStringLiteral("QRL_SHOP")), shopX + 20);
    }

    // The shop name and cashier are not part of the values filled below, so finding them on the
    // page shows that they come from SetHeader(). The sample balances add up: 10 before, plus 100
    // paid and 5 as a gift, makes 115.
    void rechargeReceiptTakesTheSessionHeader() {
        auto layouts = makeLayouts(QString());
        RechargeReceiptValues v;
        v.tradeTime = QStringLiteral("2026-12-18 10:30:00");
        v.rechargeOrderNumber = QStringLiteral("CZ20261218103000C1");
        v.phone = QStringLiteral("13800138000");
        v.memberName = QStringLiteral("李雷");
        v.previousBalance = QStringLiteral("10");
        v.rechargeAmount = QStringLiteral("100");
        v.giftAmount = QStringLiteral("5");
        v.currentBalance = QStringLiteral("115");
        v.paymentWay = QStringLiteral("现金");
        layouts->FillRechargeReceipt(v);
        const QString text = PdfText(*layouts->QuickRep_CZ, *dir, QStringLiteral("recharge"));
        for (const QString &expected :
             {QStringLiteral("充值小票"), QStringLiteral("桐湾咖啡(南山店)"), QStringLiteral("手 机 号:"), v.phone,
              v.memberName, QStringLiteral("上期余额:"), QStringLiteral("赠送金额:"), QStringLiteral("当前余额:"),
              v.currentBalance, QStringLiteral("充值方式:"), v.paymentWay, QStringLiteral("cashier01")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in\n") + text));
    }

    void benefitVoucherCarriesItsLines() {
        auto layouts = makeLayouts(QString());
        // The values are given by position, so a change in the field order of BenefitVoucherValues
        // would swap lines here without a compile error, as the fields are all given as strings.
        layouts->FillBenefitVoucher(BenefitVoucherValues{QStringLiteral("HX0001"), QStringLiteral("免费拿铁一杯"),
                                                         QStringLiteral("桐湾咖啡(南山店)"),
                                                         QStringLiteral("2026/12/18 10:31:00"), QString()});
        const QString text = PdfText(*layouts->QuickRep_DH, *dir, QStringLiteral("voucher"));
        for (const QString &expected : {QStringLiteral("权益核销凭证"), QStringLiteral("凭证编号:"),
                                        QStringLiteral("HX0001"), QStringLiteral("核销权益:"),
                                        QStringLiteral("免费拿铁一杯"), QStringLiteral("核销门店:"),
                                        QStringLiteral("操作时间:"), QStringLiteral("2026/12/18 10:31:00")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" missing in\n") + text));
    }

    // The target folder does not exist, so the file cannot be opened. The failure must come back
    // as a text the caller can show; an empty string means success, as the page size test relies
    // on.
    void printFailureComesBackAsText() {
        auto layouts = makeLayouts(QString());
        layouts->FillPaymentReceipt(wechatPayment());
        const QString error = WriteReportPdf(*layouts->QuickRep1, dir->filePath(QStringLiteral("missing/folder/x.pdf")));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("missing/folder/x.pdf"))));
    }

    void everyCaptionFitsBeforeItsValue_data() {
        QTest::addColumn<QString>("printFormat");
        QTest::newRow("80 mm") << QString();
        QTest::newRow("58 mm") << QStringLiteral("1");
    }
    // Caption and value are separate labels at fixed positions, so a caption that is too long
    // would print over its value. All 5 * 2 pairs of captions are filled in and then measured,
    // without printing.
    void everyCaptionFitsBeforeItsValue() {
        QFETCH(QString, printFormat);
        auto layouts = makeLayouts(printFormat);
        // Every caption a payment receipt's variable lines can carry, the longest ones first.
        const QStringList discountCaptions{QStringLiteral("支付宝优惠:"), QStringLiteral("会员卡优惠:"),
                                           QStringLiteral("微信优惠:"), QStringLiteral("优惠:"), QStringLiteral("卡号:")};
        const QStringList paidCaptions{QStringLiteral("用户实付:"), QStringLiteral("姓名:")};
        for (const QString &discount : discountCaptions) {
            for (const QString &paid : paidCaptions) {
                PaymentReceiptValues v = wechatPayment();
                v.discountCaption = discount;
                v.paidCaption = paid;
                layouts->FillPaymentReceipt(v);
                // The refund receipt is not filled here; its captions are measured as they stand
                // in the new layouts.
                for (Report *r : {&layouts->PaymentReceipt(), &layouts->RefundReceipt()}) {
                    for (const auto &band : r->bands()) {
                        // A caption ends in ":"; the next label on its line is its value.
                        for (const auto &item : band->items()) {
                            const auto *caption = dynamic_cast<const ReportLabel *>(item.get());
                            // Skips pictures, text blocks and labels that do not end in an ASCII
                            // colon. A caption ending in a full-width colon would not be measured.
                            if (!caption || !caption->caption.endsWith(QLatin1Char(':'))) continue;
                            // Starting at the page width means that a caption with nothing to its
                            // right must still end before the edge of the page.
                            int valueX = r->pageWidthPixels();
                            // Takes the nearest label to the right. Only labels with exactly the
                            // same y count as being on the line, so a value set one pixel higher
                            // or lower would be overlooked.
                            for (const auto &other : band->items())
                                if (dynamic_cast<const ReportLabel *>(other.get()) && other->y == caption->y &&
                                    other->x > caption->x)
                                    valueX = std::min(valueX, other->x);
                            const double width = QFontMetricsF(FontFor(caption->font)).horizontalAdvance(caption->caption);
                            // Touching is allowed: a caption at x 10 that is 60 pixels wide passes
                            // with its value at 70 and fails with it at 69.
                            QVERIFY2(caption->x + width <= valueX,
                                     qPrintable(r->name() + QLatin1Char(' ') + caption->caption +
                                                QStringLiteral(" ends at %1, its value starts at %2")
                                                    .arg(caption->x + width)
                                                    .arg(valueX)));
                        }
                    }
                }
            }
        }
    }

    // Sizes are in millimetres and belong to each report, so they differ even among receipts of
    // the same paper width: the 58 mm refund is much shorter than the 58 mm payment receipt.
    void everyLayoutPrintsOnePageOfItsSize_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<double>("widthMm");
        QTest::addColumn<double>("heightMm");
        QTest::newRow("payment 80 mm") << "QuickRep1" << 79.9 << 138.1;
        QTest::newRow("payment 58 mm") << "QuickRep58" << 61.6 << 140.2;
        QTest::newRow("refund 80 mm") << "QuickRep_TK1" << 79.9 << 138.1;
        QTest::newRow("refund 58 mm") << "QuickRep_TK2" << 61.6 << 76.7;
        QTest::newRow("QR slip") << "QuickRepEwm" << 79.9 << 138.1;
        QTest::newRow("recharge") << "QuickRep_CZ" << 79.9 << 138.1;
        QTest::newRow("benefit voucher") << "QuickRep_DH" << 80.0 << 297.0;
    }
    // One object holds all seven reports whatever the print format, so a single setup serves every
    // row. Mode 3 with a picture, a refund reason and three slip lines make the pages as full as
    // these samples allow, which is when a second page would show up.
    void everyLayoutPrintsOnePageOfItsSize() {
        QFETCH(QString, layout);
        QFETCH(double, widthMm);
        QFETCH(double, heightMm);
        qrWritesPicture = true;
        auto layouts = makeLayouts(QString(), QStringLiteral("3"));
        layouts->FillPaymentReceipt(wechatPayment());
        layouts->FillRefundReceipt(refund(QStringLiteral("顾客不要了")));
        layouts->FillInvoiceSlip(InvoiceSlipValues{QStringLiteral("A1"), QStringLiteral("1"), QImage(),
                                                   {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}});
        Report *report = nullptr;
        for (Report *r : {layouts->QuickRep1.get(), layouts->QuickRep58.get(), layouts->QuickRep_TK1.get(),
                          layouts->QuickRep_TK2.get(), layouts->QuickRepEwm.get(), layouts->QuickRep_CZ.get(),
                          layouts->QuickRep_DH.get()})
            if (r->name() == layout) report = r;
        // Guards the lines below against a null pointer when a row names a layout that does not
        // exist.
        QVERIFY(report);
        // Everything, the invoice QR block included, fits on one page.
        const auto pages = RenderReportToImages(*report, 203);
        QCOMPARE(pages.size(), std::size_t(1));
        // Optional output for looking at the layouts by eye. With the variable unset or empty
        // nothing is saved, and the result of the test does not depend on it.
        if (!qEnvironmentVariableIsEmpty("TOVAN_RECEIPT_PNG_DIR"))
            pages.front().save(qEnvironmentVariable("TOVAN_RECEIPT_PNG_DIR") + QLatin1Char('/') + layout +
                               QStringLiteral(".png"));
        const QString pdf = dir->filePath(layout + QStringLiteral(".pdf"));
        // An empty result means that the file was written. Checking this first keeps a failed
        // write from appearing as a wrong page size.
        QCOMPARE(WriteReportPdf(*report, pdf), QString());
        QVERIFY2(SamePageSize(PdfPageSize(pdf), widthMm, heightMm), qPrintable(PdfPageSize(pdf)));
    }
};

// Supplies main() with the Qt application object, which the font measuring and drawing in these
// tests need. The moc include after it is required because the Q_OBJECT class is declared in a
// source file and not in a header.
QTEST_MAIN(TestPrintLayouts)
#include "TestPrintLayouts.moc"
