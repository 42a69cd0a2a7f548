#pragma once
// The main window's printed layouts (never shown) and the rules that run while they print:
// the 58 mm copies of the 80 mm values, the refund reason line, the invoice QR on payment
// receipts, the QR slip geometry, the one-time print offset and the one-print titles.
#include <QString>

#include <functional>
#include <memory>

#include "cashier/printing/Report.h"
#include "cashier/printing/ReceiptValues.h"

namespace tovan {

struct PrintSettings {
    QString printFormat;       // "1": 58 mm payment and refund receipts
    QString printerName;       // empty: the default printer
    QString invoiceQrMode;     // "3": payment receipts carry the invoice QR
    int printOffset = 0;       // layout pixels, moved right from the first QR slip on
};

// What the print-time rules need from the main window.
struct PrintLayoutHooks {
    // `id` of the selected invoice type of the cashier page; empty when none is selected.
    std::function<QString()> selectedInvoiceTypeId;
    // Writes the invoice QR bitmap for (bill number, amount, invoice type) and gives its
    // path, or empty when no picture could be made.
    std::function<QString(const QString &, const QString &, const QString &)> invoiceQrImage;
    // The main window's last bill number.
    std::function<void(const QString &)> setLastBillNumber;
};

class PrintLayouts {
public:
    PrintLayouts(PrintSettings settings, PrintLayoutHooks hooks);
    ~PrintLayouts();
    PrintLayouts(const PrintLayouts &) = delete;
    PrintLayouts &operator=(const PrintLayouts &) = delete;

    bool uses58mm() const { return settings_.printFormat == QStringLiteral("1"); }

    // Shop and cashier of the session, written when the main window is shown.
    void SetHeader(const QString &shopName, const QString &cashierName);

    // Callers fill the 80 mm values; the 58 mm layouts copy them when they print.
    void FillPaymentReceipt(const PaymentReceiptValues &values);
    void FillRefundReceipt(const RefundReceiptValues &values);
    void FillRechargeReceipt(const RechargeReceiptValues &values);
    void FillBenefitVoucher(const BenefitVoucherValues &values);
    void FillPointsSlip(const PointsSlipValues &values);
    void FillInvoiceSlip(const InvoiceSlipValues &values);

    // The payment and refund receipt of the configured width.
    Report &PaymentReceipt() { return uses58mm() ? *QuickRep58 : *QuickRep1; }
    Report &RefundReceipt() { return uses58mm() ? *QuickRep_TK2 : *QuickRep_TK1; }

    // Prints once on the configured printer; empty on success, else the error text.
    QString Print(Report &report, const QString &jobTitle = {});
    // Prints once on the system's default printer, whatever printer the settings name.
    QString PrintOnDefault(Report &report, const QString &jobTitle = {});
    // Fills the payment receipt and prints it on the configured width.
    QString PrintPaymentReceipt(const PaymentReceiptValues &values);

    // Where printed layouts go instead of the printer (a PDF file, say); unset: the printer.
    using Output = std::function<QString(Report &report, const QString &jobTitle)>;
    void SetOutput(Output output) { output_ = std::move(output); }
    // What a payment receipt with the invoice QR reads of the cashier page: its invoice type
    // choice and the maker of the QR picture.
    void SetInvoiceQrSources(std::function<QString()> selectedInvoiceTypeId,
                             std::function<QString(const QString &, const QString &, const QString &)> invoiceQrImage) {
        hooks_.selectedInvoiceTypeId = std::move(selectedInvoiceTypeId);
        hooks_.invoiceQrImage = std::move(invoiceQrImage);
    }

    std::unique_ptr<Report> QuickRep1;
    std::unique_ptr<Report> QuickRep58;
    std::unique_ptr<Report> QuickRep_TK1;
    std::unique_ptr<Report> QuickRep_TK2;
    std::unique_ptr<Report> QuickRepEwm;
    std::unique_ptr<Report> QuickRep_CZ;
    std::unique_ptr<Report> QuickRep_DH;

    // The print-time rules, attached to their layouts and bands.
    void QuickRep58BeforePrint();
    void QuickRep_TK2BeforePrint();
    void QRBand1BeforePrint();
    void QRBand5BeforePrint();
    void QRBand2BeforePrint();
    void QRBand3BeforePrint(ReportBand &band);
    void QRBand7BeforePrint();
    void QRBand9BeforePrint();
    void QuickRepEwmBeforePrint();
    void QuickRep_CZBeforePrint();
    void QuickRep_TK1AfterPrint();
    void QuickRep_TK2AfterPrint();

private:
    void placeReasonLine(Report &report, const QString &captionName, const QString &valueName,
                         const QString &cashierName);
    void attachInvoiceQr(Report &report, const QString &childBand, const QString &pictureName,
                         const QString &billNumberLabel, const QString &receivedLabel);
    void applySlipFonts(int number, int title, int shop, int text);

    PrintSettings settings_;
    PrintLayoutHooks hooks_;
    Output output_;
    QString shopName_;
    QString cashierName_;
    bool printOffsetPending_ = true;
};

}  // namespace tovan
