#pragma once
// What the invoice page and its dialogs send: the search terms of 检索, the one-line JSON bodies of the record actions and their addresses on the invoice service,
// how a dialog reads the reply, and the download and viewer addresses.
#include <QByteArray>
#include <QString>

#include <optional>

#include "request/exchange/Exchange.h"

namespace tovan::invoices {

inline constexpr int kInvoiceRequestTimeout = 120;
// The start of a PDF: a download without it is an error page, not the invoice.
inline constexpr char kPdfSignature[] = "%PDF-";

// The search key and value from the two search fields; a refusal text when they can't be used.
struct SearchTerms {
    QString key, value;
    QString refusal;
    bool amountRejected = false;   // the amount field is emptied and takes the focus
};
inline const QString kNoSearchTerms = QStringLiteral("请输入检索条件");
inline const QString kBadSearchAmount = QStringLiteral("请输入正确的订单金额!");
SearchTerms ChooseSearchTerms(const QString &order, const QString &amount, bool related);

// The four dialogs that post one body.
enum class InvoiceDialog { RedReversal, Push, Extend, Email };

// `C`, `B`, then `M` (or `email` for the e-mail), every value a JSON string, one line.
QByteArray ActionBody(InvoiceDialog dialog, const QString &companyid, const QString &order, const QString &third);
// The red reversal posts to the invoice link page with "gotoFP.php" replaced by "api/"; the others
// to their paths on the invoice service host.
QString ActionUrl(InvoiceDialog dialog, const QString &invoiceHost, const QString &invoicePage);

struct DialogVerdict {
    bool success = false;
    QString text;   // the message the dialog shows
};
// Nothing for an empty reply (the action ends without a message).
std::optional<DialogVerdict> JudgeActionReply(InvoiceDialog dialog, const QString &reply);

// Values are percent-encoded as UTF-8 so an order number can't add parameters.
QString DownloadUrl(const QString &invoiceHost, const QString &companyid, const QString &order);
QString ViewerUrl(const QString &invoiceHost, const QString &companyid, const QString &order);

}  // namespace tovan::invoices
