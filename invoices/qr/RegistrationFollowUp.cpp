/*
 * Turns an invoice registration into a journal entry and later settles it from the service's
 * invoice records. The entry carries what the ticket needs, so it can be printed without the
 * dialog that started it. A direct reply is judged by its `code`; when that leaves the state
 * Unknown, the lookup request and its judgement decide from the order id and the start time.
 */
#include "invoices/qr/RegistrationFollowUp.h"

#include "cashier/payment/PaymentReplies.h"
#include "request/Money.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

// The invoice records looked up by order id within a date range.
constexpr auto kByOrder = "js1";
// The service's clock may run behind the till's by this much.
constexpr int kClockSlackSeconds = 120;

std::string s(const QString &text) {
    return text.toStdString();
}

QString detailMember(const JournalEntry &entry, const char *name) {
    const auto json = PrepareReply(entry.detail, '{');
    return json && json->is_object() ? TextMember(*json, name) : QString();
}

}  // namespace

JournalEntry RegistrationRecord(const QString &orderId, const QString &amount, const QString &kind,
                                const QString &number, const QString &cashier) {
    JournalEntry e;
    e.billNumber = number;
    e.kind = JournalKind::InvoiceRegistration;
    e.subject = orderId;
    // An unreadable amount is stored as 0 here, while `detail` keeps the original text for the
    // ticket.
    e.fen = ReadYuan(s(amount)).value_or(0);
    e.started = QDateTime::currentDateTime();
    e.cashier = cashier;
    e.detail = QString::fromStdString(Json{{"amount", s(amount)}, {"kind", s(kind)}}.dump());
    return e;
}

QString RegistrationAmount(const JournalEntry &entry) {
    return detailMember(entry, "amount");
}

QString RegistrationKind(const JournalEntry &entry) {
    return detailMember(entry, "kind");
}

JournalState StateAfterRegistrationReply(const QString &reply) {
    const auto json = PrepareReply(reply);
    // Anything that can't be read counts as Unknown rather than NotDone, since the order may be
    // registered all the same.
    if (reply.size() < 6 || !json || !json->is_object() || !json->contains("code")) return JournalState::Unknown;
    return TextMember(*json, "code") == QStringLiteral("0") ? JournalState::NotDone : JournalState::Done;
}

ExchangeRequest RegistrationLookup(const JournalEntry &entry, const SessionInfo &session, const AppSettings &settings) {
    const std::string day = s(entry.started.date().toString(QStringLiteral("yyyy-MM-dd")));
    // The shop list is quoted text: shop 12 gives '-1','12'. The start day serves as both ends of
    // the date range.
    const std::string shops = "'-1','" + s(session.shopid) + "'";
    return ExchangeRequest::Get(QString::fromStdString(
        GetFkfsBillUrlstr(RequestSigning(settings), s(settings.ServiceBase), day, day, "0", kByOrder,
                          s(session.companyid), shops, s(settings.Station), s(entry.subject))));
}

FinderAnswer JudgeRegistrationLookup(const JournalEntry &entry, const QString &reply) {
    const auto list = PrepareReply(reply, '[');
    // An unreadable reply gives the default answer instead of NotFound, because it proves nothing
    // about the order.
    if (!list || !list->is_array()) return {};
    // A start at 14:00:30 accepts rows from 13:58:30 on. Both times are compared as text, which
    // follows time order as long as `dpsj` has the same fixed-width digits. Older rows of the same
    // order are passed over, so an earlier registration isn't taken for this one.
    const QString since =
        entry.started.addSecs(-kClockSlackSeconds).toString(QStringLiteral("yyyyMMddhhmmss"));
    for (const Json &row : *list)
        if (row.is_object() && TextMember(row, "ddh") == entry.subject && TextMember(row, "dpsj") >= since)
            return {FinderAnswer::Outcome::Found, TextMember(row, "rsta")};
    return {FinderAnswer::Outcome::NotFound, QStringLiteral("not in the invoice records")};
}

}  // namespace tovan
