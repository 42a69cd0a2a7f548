/*
 * Fills seven report layouts with receipt and slip values and attaches the rules that adjust them
 * while they print. Callers fill a layout first and then print it; the 80 mm payment and refund
 * layouts also serve as the source from which their 58 mm twins copy captions at print time.
 * Layouts are reused between prints, so titles, visibility and positions set for one print are
 * reset or worked out again for a later one. Output goes to a printer unless a replacement output
 * has been set.
 */
#include "cashier/printing/PrintLayouts.h"

#include <QFile>

#include "cashier/printing/LayoutDesigns.h"
#include "cashier/printing/ReportPrinter.h"

namespace tovan {

namespace {

// The slip's lines narrow to this width on 58 mm paper.
constexpr int kNarrowSlipWidth = 200;

// Copies the caption alone; position, font and width stay those of the target layout.
void copyCaption(const Report &from, const QString &fromName, Report &to, const QString &toName) {
    to.label(toName).caption = from.label(fromName).caption;
}

}  // namespace

// The rules attached below capture this object, so it has to stay at one address while its reports
// can print; the class is not copyable for the same reason.
PrintLayouts::PrintLayouts(PrintSettings settings, PrintLayoutHooks hooks)
    : QuickRep1(DesignPaymentReceipt80()),
      QuickRep58(DesignPaymentReceipt58()),
      QuickRep_TK1(DesignRefundReceipt80()),
      QuickRep_TK2(DesignRefundReceipt58()),
      QuickRepEwm(DesignQrSlip()),
      QuickRep_CZ(DesignRechargeReceipt()),
      QuickRep_DH(DesignBenefitVoucher()),
      settings_(std::move(settings)),
      hooks_(std::move(hooks)) {
    QuickRep1->band(QStringLiteral("QRBand1")).beforePrint = [this](ReportBand &) { QRBand1BeforePrint(); };
    // A reprint title lasts for one print.
    QuickRep1->afterPrint = [](Report &r) { r.label(QStringLiteral("QRL_TITLE")).caption = kPaymentTitle; };
    // This copy has to run before the rule of QRBand5, which reads the bill number and received
    // amount from the 58 mm labels filled here.
    QuickRep58->beforePrint = [this](Report &) { QuickRep58BeforePrint(); };
    QuickRep58->afterPrint = [](Report &r) { r.label(QStringLiteral("QRL_TITLE2")).caption = kPaymentTitle; };
    QuickRep58->band(QStringLiteral("QRBand5")).beforePrint = [this](ReportBand &) { QRBand5BeforePrint(); };
    QuickRep_TK1->band(QStringLiteral("QRBand9")).beforePrint = [this](ReportBand &) { QRBand9BeforePrint(); };
    QuickRep_TK1->afterPrint = [this](Report &) { QuickRep_TK1AfterPrint(); };
    QuickRep_TK2->beforePrint = [this](Report &) { QuickRep_TK2BeforePrint(); };
    QuickRep_TK2->band(QStringLiteral("QRBand7")).beforePrint = [this](ReportBand &) { QRBand7BeforePrint(); };
    QuickRep_TK2->afterPrint = [this](Report &) { QuickRep_TK2AfterPrint(); };
    // The offset rule belongs to the QR slip alone, yet it moves the items of all the layouts.
    QuickRepEwm->beforePrint = [this](Report &) { QuickRepEwmBeforePrint(); };
    QuickRepEwm->band(QStringLiteral("QRBand2")).beforePrint = [this](ReportBand &) { QRBand2BeforePrint(); };
    QuickRepEwm->band(QStringLiteral("QRBand3")).beforePrint = [this](ReportBand &b) { QRBand3BeforePrint(b); };
    // The points slip borrows the slip for one print under its own title.
    QuickRepEwm->afterPrint = [](Report &r) { r.label(QStringLiteral("QRLabel1")).caption = kInvoiceSlipTitle; };
    QuickRep_CZ->beforePrint = [this](Report &) { QuickRep_CZBeforePrint(); };
    QuickRep_CZ->afterPrint = [](Report &r) { r.label(QStringLiteral("Title")).caption = kRechargeTitle; };
}

PrintLayouts::~PrintLayouts() = default;

// The two names are also kept as fields because the recharge receipt takes them when it prints.
// The QR slip and the 58 mm receipts get theirs from the 80 mm labels at print time, so those
// labels must be set here first.
void PrintLayouts::SetHeader(const QString &shopName, const QString &cashierName) {
    shopName_ = shopName;
    cashierName_ = cashierName;
    QuickRep1->label(QStringLiteral("QRL_SHOP")).caption = shopName;
    QuickRep58->label(QStringLiteral("QRL_SHOP2")).caption = shopName;
    QuickRep_TK1->label(QStringLiteral("QRL_SHOP3")).caption = shopName;
    QuickRep1->label(QStringLiteral("QRL_SYID")).caption = cashierName;
    QuickRep_TK1->label(QStringLiteral("QRL_TKID")).caption = cashierName;
}

// Writes the values to the 80 mm layout whatever the configured width; QuickRep58BeforePrint
// carries them over. A label added here also needs a line there, or the 58 mm receipt keeps its
// old caption.
void PrintLayouts::FillPaymentReceipt(const PaymentReceiptValues &v) {
    Report &r = *QuickRep1;
    // The 58 mm title is not copied when it prints: only a reprint changes it, for that one print.
    const QString title = v.reprint ? kPaymentReprintTitle : kPaymentTitle;
    r.label(QStringLiteral("QRL_TITLE")).caption = title;
    QuickRep58->label(QStringLiteral("QRL_TITLE2")).caption = title;
    r.label(QStringLiteral("QRL_JYSJ")).caption = v.tradeTime;
    r.label(QStringLiteral("QRL_SJDH")).caption = v.merchantOrderNumber;
    r.label(QStringLiteral("QRL_JYDH")).caption = v.transactionNumber;
    r.label(QStringLiteral("QRL_JYFS")).caption = v.paymentWay;
    r.label(QStringLiteral("QRL_TOTAL")).caption = v.orderAmount;
    r.label(QStringLiteral("QRL_SJYH")).caption = v.merchantDiscount;
    r.label(QStringLiteral("QRL_SJSS")).caption = v.merchantReceived;
    r.label(QStringLiteral("QRL_zfyhname")).caption = v.discountCaption;
    r.label(QStringLiteral("QRL_zfyh")).caption = v.discountValue;
    r.label(QStringLiteral("QRL_YHSFN")).caption = v.paidCaption;
    r.label(QStringLiteral("QRL_YHSF")).caption = v.paidValue;
}

// Title and reason go to both widths at once because QuickRep_TK2BeforePrint does not copy them.
// Setting both titles on every fill also overwrites a reprint title left on the width that was not
// printed.
void PrintLayouts::FillRefundReceipt(const RefundReceiptValues &v) {
    Report &r = *QuickRep_TK1;
    const QString title = v.reprint ? kRefundReprintTitle : kRefundTitle;
    r.label(QStringLiteral("QRL_TKHZ2")).caption = title;
    QuickRep_TK2->label(QStringLiteral("QRL_TKHZ")).caption = title;
    r.label(QStringLiteral("QRL_TKSJ")).caption = v.refundTime;
    r.label(QStringLiteral("QRL_SJDH3")).caption = v.merchantOrderNumber;
    r.label(QStringLiteral("QRL_TKDH")).caption = v.refundNumber;
    r.label(QStringLiteral("QRL_JYFS3")).caption = v.paymentWay;
    r.label(QStringLiteral("QRL_DDJE")).caption = v.orderAmount;
    r.label(QStringLiteral("QRL_TKJE")).caption = v.refundAmount;
    r.label(QStringLiteral("QRL_TKNR")).caption = v.reason;
    QuickRep_TK2->label(QStringLiteral("QRL_TKNR2")).caption = v.reason;
}

// Shop and cashier are missing here on purpose of order: QuickRep_CZBeforePrint writes them from
// the session header just before printing.
void PrintLayouts::FillRechargeReceipt(const RechargeReceiptValues &v) {
    Report &r = *QuickRep_CZ;
    r.label(QStringLiteral("Title")).caption = v.reprint ? kRechargeReprintTitle : kRechargeTitle;
    r.label(QStringLiteral("QRL_TIMECZ")).caption = v.tradeTime;
    r.label(QStringLiteral("QRL_CZDD")).caption = v.rechargeOrderNumber;
    r.label(QStringLiteral("QRL_PP")).caption = v.phone;
    r.label(QStringLiteral("QRL_HYNN")).caption = v.memberName;
    r.label(QStringLiteral("QRL_SCYE")).caption = v.previousBalance;
    r.label(QStringLiteral("QRL_CZJE")).caption = v.rechargeAmount;
    r.label(QStringLiteral("QRL_ZSJE")).caption = v.giftAmount;
    r.label(QStringLiteral("QRL_DQYE")).caption = v.currentBalance;
    r.label(QStringLiteral("QRL_CZFS")).caption = v.paymentWay;
}

// The shop name comes with the values, not from SetHeader, and no print-time rule is attached to
// this layout.
void PrintLayouts::FillBenefitVoucher(const BenefitVoucherValues &v) {
    Report &r = *QuickRep_DH;
    r.label(QStringLiteral("QRL_ODNO")).caption = v.voucherNumber;
    r.label(QStringLiteral("QRL_QYNR")).caption = v.benefit;
    r.label(QStringLiteral("QRL_NAME")).caption = v.shopName;
    r.label(QStringLiteral("QRL_TIM")).caption = v.time;
    r.label(QStringLiteral("QRLabel1")).caption = v.freeLine;
}

// Sets the font heights of the shared QR slip and, on 58 mm paper, its widths. A text height of 0
// leaves the text block as it is: after an 80 mm invoice slip set it to 11, a points slip keeps
// 11, and the footer follows with 11.
void PrintLayouts::applySlipFonts(int number, int title, int shop, int text) {
    Report &r = *QuickRepEwm;
    r.label(QStringLiteral("QRL_DDH")).font.pixelHeight = number;
    r.label(QStringLiteral("QRLabel1")).font.pixelHeight = title;
    r.label(QStringLiteral("QRL_SHOPEWM")).font.pixelHeight = shop;
    if (text > 0) r.textBlock(QStringLiteral("QRL_fpTEXT")).font.pixelHeight = text;
    // The footer reads like the text lines above it.
    r.label(QStringLiteral("QRL_MF")).font.pixelHeight = r.textBlock(QStringLiteral("QRL_fpTEXT")).font.pixelHeight;
    // On the wider paper the designed widths and picture position stay. The narrow ones are not
    // undone later, which works because the paper setting is fixed when the object is built.
    if (!uses58mm()) return;
    auto &titleLabel = r.label(QStringLiteral("QRLabel1"));
    auto &numberLine = r.label(QStringLiteral("QRL_DDH"));
    titleLabel.width = kNarrowSlipWidth;
    r.label(QStringLiteral("QRL_MF")).width = kNarrowSlipWidth;
    numberLine.width = kNarrowSlipWidth;
    r.textBlock(QStringLiteral("QRL_fpTEXT")).width = titleLabel.width;
    r.label(QStringLiteral("QRL_SHOPEWM")).width = titleLabel.width;
    r.label(QStringLiteral("QRL_FKJE")).width = titleLabel.width;
    auto &picture = r.picture(QStringLiteral("QRImage_EWM"));
    // Centred under the number line, wherever the print offset has put that line.
    picture.x = numberLine.x + (numberLine.width - picture.width) / 2;
}

// The invoice slip uses the same report, so title, captions, picture and text are all replaced
// here. Clearing the text lines keeps an earlier invoice text off the points slip and lets
// QRBand3BeforePrint close the gap.
void PrintLayouts::FillPointsSlip(const PointsSlipValues &v) {
    Report &r = *QuickRepEwm;
    if (uses58mm())
        applySlipFonts(8, 16, 12, 0);
    else
        applySlipFonts(9, 18, 14, 0);
    r.label(QStringLiteral("QRLabel1")).caption = kPointsSlipTitle;
    r.label(QStringLiteral("QRL_DDH")).caption = QStringLiteral("订单号:") + v.billNumber;
    r.label(QStringLiteral("QRL_FKJE")).caption = QStringLiteral("付款金额:") + v.amount;
    r.picture(QStringLiteral("QRImage_EWM")).picture = v.picture;
    r.textBlock(QStringLiteral("QRL_fpTEXT")).lines.clear();
}

// The number of text lines given here decides the footer position and band height when the slip
// prints. The title is set again as a points slip may have been filled but not printed.
void PrintLayouts::FillInvoiceSlip(const InvoiceSlipValues &v) {
    Report &r = *QuickRepEwm;
    if (uses58mm())
        applySlipFonts(8, 14, 12, 9);
    else
        applySlipFonts(9, 16, 14, 11);
    r.label(QStringLiteral("QRLabel1")).caption = kInvoiceSlipTitle;
    r.label(QStringLiteral("QRL_DDH")).caption = QStringLiteral("订单号:") + v.orderId;
    r.label(QStringLiteral("QRL_FKJE")).caption = QStringLiteral("订单金额:") + v.amount;
    r.picture(QStringLiteral("QRImage_EWM")).picture = v.picture;
    r.textBlock(QStringLiteral("QRL_fpTEXT")).lines = v.textLines;
}

// A set output takes the place of the printer entirely, and its return text is passed on as the
// result.
QString PrintLayouts::Print(Report &report, const QString &jobTitle) {
    if (output_) return output_(report, jobTitle);
    return PrintReport(report, settings_.printerName, jobTitle);
}

// The empty printer name selects the default printer. With an output set, this does the same as
// Print.
QString PrintLayouts::PrintOnDefault(Report &report, const QString &jobTitle) {
    if (output_) return output_(report, jobTitle);
    return PrintReport(report, QString(), jobTitle);
}

// Filling must come first: the 58 mm report copies its captions from the filled 80 mm layout
// during the print.
QString PrintLayouts::PrintPaymentReceipt(const PaymentReceiptValues &values) {
    FillPaymentReceipt(values);
    return Print(PaymentReceipt());
}

void PrintLayouts::QuickRep58BeforePrint() {
    const Report &from = *QuickRep1;
    Report &to = *QuickRep58;
    copyCaption(from, QStringLiteral("QRL_SHOP"), to, QStringLiteral("QRL_SHOP2"));
    copyCaption(from, QStringLiteral("QRL_JYSJ"), to, QStringLiteral("QRL_JYSJ2"));
    copyCaption(from, QStringLiteral("QRL_SJDH"), to, QStringLiteral("QRL_SJDH2"));
    copyCaption(from, QStringLiteral("QRL_JYDH"), to, QStringLiteral("QRL_JYDH2"));
    copyCaption(from, QStringLiteral("QRL_JYFS"), to, QStringLiteral("QRL_JYFS2"));
    copyCaption(from, QStringLiteral("QRL_zfyhname"), to, QStringLiteral("QRL_zfyhname2"));
    copyCaption(from, QStringLiteral("QRL_TOTAL"), to, QStringLiteral("QRL_TOTAL2"));
    copyCaption(from, QStringLiteral("QRL_SJYH"), to, QStringLiteral("QRL_SJYH2"));
    copyCaption(from, QStringLiteral("QRL_SJSS"), to, QStringLiteral("QRL_SJSS2"));
    copyCaption(from, QStringLiteral("QRL_zfyh"), to, QStringLiteral("QRL_zfyh2"));
    copyCaption(from, QStringLiteral("QRL_YHSF"), to, QStringLiteral("QRL_YHSF2"));
    // The paid line's caption goes with its value: a card receipt's "姓名:" must not
    // print as "用户实付:" in front of the member's name.
    copyCaption(from, QStringLiteral("QRL_YHSFN"), to, QStringLiteral("QRL_YHSFN2"));
    copyCaption(from, QStringLiteral("QRL_SYID"), to, QStringLiteral("QRL_SYID2"));
}

// Title, reason text and reason visibility are not copied: FillRefundReceipt sets the first two on
// this layout, and QRBand7BeforePrint works out the last.
void PrintLayouts::QuickRep_TK2BeforePrint() {
    const Report &from = *QuickRep_TK1;
    Report &to = *QuickRep_TK2;
    copyCaption(from, QStringLiteral("QRL_SHOP3"), to, QStringLiteral("QRL_SHOP4"));
    copyCaption(from, QStringLiteral("QRL_TKSJ"), to, QStringLiteral("QRL_TKSJ2"));
    copyCaption(from, QStringLiteral("QRL_SJDH3"), to, QStringLiteral("QRL_SJDH4"));
    copyCaption(from, QStringLiteral("QRL_TKDH"), to, QStringLiteral("QRL_TKDH2"));
    copyCaption(from, QStringLiteral("QRL_JYFS3"), to, QStringLiteral("QRL_JYFS4"));
    copyCaption(from, QStringLiteral("QRL_DDJE"), to, QStringLiteral("QRL_DDJE2"));
    copyCaption(from, QStringLiteral("QRL_TKJE"), to, QStringLiteral("QRL_TKJE2"));
    copyCaption(from, QStringLiteral("QRL_TKID"), to, QStringLiteral("QRL_TKID2"));
}

// Fetches a QR picture for the bill shown on the report and switches the child band, picture and
// caption on or off together. It runs during printing, so the labels named by the last two
// arguments must already hold their captions.
void PrintLayouts::attachInvoiceQr(Report &report, const QString &childBand, const QString &pictureName,
                                   const QString &billNumberLabel, const QString &receivedLabel) {
    // In other modes nothing is touched, and the QR block stays as the layout was designed.
    if (settings_.invoiceQrMode != QStringLiteral("3")) return;
    ReportBand &child = report.band(childBand);
    ReportPicture &picture = report.picture(pictureName);
    ReportItem &caption = report.item(QStringLiteral("InvoiceQrCaption"));
    const auto show = [&](bool on) {
        child.enabled = on;
        picture.visible = on;
        caption.visible = on;
    };
    // An earlier print without a picture may have switched the block off, so it is switched on
    // again before each attempt.
    show(true);
    const QString billNumber = report.label(billNumberLabel).caption;
    // The bill number is reported before the picture is made, so it is passed on even when no
    // picture results.
    if (hooks_.setLastBillNumber) hooks_.setLastBillNumber(billNumber);
    const QString typeId = hooks_.selectedInvoiceTypeId ? hooks_.selectedInvoiceTypeId() : QString();
    // Without a selected type the argument is "0"; with the id 12, for example, it becomes "0~12".
    const QString invoiceType = typeId.isEmpty() ? QStringLiteral("0") : QStringLiteral("0~") + typeId;
    const QString path = hooks_.invoiceQrImage
                             ? hooks_.invoiceQrImage(billNumber, report.label(receivedLabel).caption, invoiceType)
                             : QString();
    QImage image;
    if (!path.isEmpty()) {
        // The image is held in memory once loaded, so the file can go at once. It is removed even
        // when loading failed, which keeps bitmaps from piling up.
        image.load(path);
        QFile::remove(path);
    }
    // One test covers a missing hook, an empty path and a file that could not be loaded. The old
    // picture is dropped too, so a former bill's QR code cannot stay on this receipt.
    if (image.isNull()) {
        // No picture: the receipt prints without its QR block.
        picture.picture = QImage();
        show(false);
        return;
    }
    picture.picture = image;
}

void PrintLayouts::QRBand1BeforePrint() {
    attachInvoiceQr(*QuickRep1, QStringLiteral("ChildBand1"), QStringLiteral("QRImage1"), QStringLiteral("QRL_SJDH"),
                    QStringLiteral("QRL_SJSS"));
}

// Reads the 58 mm copies of the bill number and received amount, not the 80 mm labels.
void PrintLayouts::QRBand5BeforePrint() {
    attachInvoiceQr(*QuickRep58, QStringLiteral("ChildBand2"), QStringLiteral("QRImage2"),
                    QStringLiteral("QRL_SJDH2"), QStringLiteral("QRL_SJSS2"));
}

// Takes the name from the 80 mm payment layout at print time, so a later SetHeader reaches the
// slip without a refill.
void PrintLayouts::QRBand2BeforePrint() {
    QuickRepEwm->label(QStringLiteral("QRL_SHOPEWM")).caption = QuickRep1->label(QStringLiteral("QRL_SHOP")).caption;
}

// Stacks text and footer below the amount line, each position built on the one before, so the
// order matters. With the amount at y 100 and 20 high, three text lines of 15 start at 125 and
// take 45; a footer 15 high goes to 180 and the band becomes 205 high. With no lines the footer
// moves up to 135 and the band shrinks to 160.
void PrintLayouts::QRBand3BeforePrint(ReportBand &band) {
    Report &r = *QuickRepEwm;
    const ReportLabel &amount = r.label(QStringLiteral("QRL_FKJE"));
    ReportTextBlock &text = r.textBlock(QStringLiteral("QRL_fpTEXT"));
    ReportLabel &footer = r.label(QStringLiteral("QRL_MF"));
    text.y = amount.y + amount.height + 5;
    text.height = static_cast<int>(text.lines.size()) * text.lineHeight();
    footer.y = text.y + text.height + 10;
    band.height = footer.y + footer.height + 10;
}

// Hides an empty refund reason and lets the cashier line take its place. With the reason at y 80
// and 20 high, the cashier line prints at 102, or at 80 without a reason. The position is worked
// out from the reason label, which is not moved here, so repeated prints do not drift. Both refund
// layouts must have a label named CashierCaption.
void PrintLayouts::placeReasonLine(Report &report, const QString &captionName, const QString &valueName,
                                   const QString &cashierName) {
    ReportLabel &reasonCaption = report.label(captionName);
    ReportLabel &reason = report.label(valueName);
    ReportLabel &cashierCaption = report.label(QStringLiteral("CashierCaption"));
    ReportLabel &cashier = report.label(cashierName);
    const bool hasReason = !reason.caption.isEmpty();
    reasonCaption.visible = hasReason;
    reason.visible = hasReason;
    const int cashierY = hasReason ? reason.y + reason.height + 2 : reason.y;
    cashierCaption.y = cashierY;
    cashier.y = cashierY;
}

void PrintLayouts::QRBand9BeforePrint() {
    placeReasonLine(*QuickRep_TK1, QStringLiteral("QRL_TKYY"), QStringLiteral("QRL_TKNR"), QStringLiteral("QRL_TKID"));
}

// The reason tested here is the one FillRefundReceipt wrote straight to the 58 mm layout.
void PrintLayouts::QRBand7BeforePrint() {
    placeReasonLine(*QuickRep_TK2, QStringLiteral("QRL_TKYY2"), QStringLiteral("QRL_TKNR2"),
                    QStringLiteral("QRL_TKID2"));
}

// Runs its shift once per object, at the first QR slip; until then the layouts print at their
// designed positions. The flag matters because the shift adds to the current positions: an offset
// of 5 applied at a second slip would move the items 10 in all.
void PrintLayouts::QuickRepEwmBeforePrint() {
    if (!printOffsetPending_) return;
    printOffsetPending_ = false;
    for (Report *r : {QuickRep1.get(), QuickRep58.get(), QuickRep_TK1.get(), QuickRep_TK2.get(), QuickRepEwm.get(),
                      QuickRep_CZ.get(), QuickRep_DH.get()})
        r->moveItemsRight(settings_.printOffset);
}

// Reads the stored names at print time, so a receipt filled before SetHeader still prints with the
// current shop and cashier.
void PrintLayouts::QuickRep_CZBeforePrint() {
    QuickRep_CZ->label(QStringLiteral("QRL_SHOPCZ")).caption = shopName_;
    QuickRep_CZ->label(QStringLiteral("QRL_USNO3")).caption = cashierName_;
}

// Puts the normal title back, so a reprint title does not carry over to a print made without a new
// fill.
void PrintLayouts::QuickRep_TK1AfterPrint() { QuickRep_TK1->label(QStringLiteral("QRL_TKHZ2")).caption = kRefundTitle; }

// Resets the 58 mm title only; the 80 mm one has its own rule, because a print runs the rules of
// the printed layout.
void PrintLayouts::QuickRep_TK2AfterPrint() { QuickRep_TK2->label(QStringLiteral("QRL_TKHZ")).caption = kRefundTitle; }

}  // namespace tovan
