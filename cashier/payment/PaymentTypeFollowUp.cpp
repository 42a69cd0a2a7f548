/*
 * Settles payment-type records whose outcome is unknown by searching the day's list for the
 * record's order number. The record's detail text carries the method id and the points mark, and
 * the lookup and the receipt both read the id back from it. Judging the list and building the
 * receipt share one row search, so the same list gives both the same row.
 */
#include "cashier/payment/PaymentTypeFollowUp.h"

#include "cashier/payment/FollowUpDecision.h"
#include "request/Money.h"
#include "request/RequestCatalogue.h"
#include "session/AppSettings.h"

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

// Points payments are sent with method id "2", as bank card is, so this mark tells them apart:
// "2~points" against "2". Records already in the journal hold it, so changing it would make them
// read as bank card.
constexpr auto kPointsMark = "~points";

std::string s(const QString &text) {
    return text.toStdString();
}

// The list row of the record's order number that is a payment (not its refund row).
std::optional<Json> paymentRow(const JournalEntry &entry, const Json &list) {
    for (const Json &row : list)
        if (row.is_object() && TextMember(row, "out_trade_no") == entry.billNumber &&
            TextMember(row, "rsta") != QStringLiteral("退款"))
            return row;
    return std::nullopt;
}

}  // namespace

QString PaymentTypeDetail(const QString &methodId, bool points) {
    return points ? methodId + QLatin1String(kPointsMark) : methodId;
}

QString PaymentTypeMethod(const JournalEntry &entry) {
    // Takes the text before the first "~": "2~points" gives "2", and an unmarked "1" comes back
    // whole.
    return entry.detail.section(QLatin1Char('~'), 0, 0);
}

bool PaymentTypePoints(const JournalEntry &entry) {
    return entry.detail.endsWith(QLatin1String(kPointsMark));
}

QString PaymentTypeSubject(const QString &methodId, bool points) {
    return points ? QStringLiteral("积分") : PaymentTypeName(methodId);
}

JournalState StateAfterPaymentTypeReply(const QString &reply) {
    const auto json = PrepareReply(reply, '{');
    // Without a `code` the money may still have been taken, so the record must stay open.
    if (!json || !json->is_object() || !json->contains("code")) return JournalState::Unknown;
    return TextMember(*json, "code") == QStringLiteral("0") ? JournalState::Done : JournalState::NotDone;
}

ExchangeRequest PaymentTypeLookup(const JournalEntry &entry, const AppSettings &settings, const SessionInfo &session) {
    // The day the payment started, not today: one made just before midnight is still found after
    // it.
    const std::string day = s(entry.started.date().toString(QStringLiteral("yyyy-MM-dd")));
    const std::string shops = "'-1','" + s(session.shopid) + "'";
    return ExchangeRequest::Get(QString::fromStdString(
        GetFkfsBillUrlstr(RequestSigning(settings), s(settings.ServiceBase), day, day, "0", s(PaymentTypeMethod(entry)),
                          s(session.companyid), shops, s(settings.Station), "0")));
}

FinderAnswer JudgePaymentTypeList(const JournalEntry &entry, const QString &reply) {
    const auto list = PrepareReply(reply, '[');
    // An unreadable list doesn't prove the payment absent, so it must not give NotFound.
    if (!list || !list->is_array()) return {};
    if (const auto row = paymentRow(entry, *list))
        return {FinderAnswer::Outcome::Found, TextMember(*row, "transaction_id")};
    return {FinderAnswer::Outcome::NotFound, QStringLiteral("not in the day's list")};
}

ReplyDecision FoundPaymentTypeDecision(const JournalEntry &entry, const QString &listReply) {
    const auto list = PrepareReply(listReply, '[');
    const auto row = list && list->is_array() ? paymentRow(entry, *list) : std::nullopt;
    const auto fen = row ? FenMember(*row, "total_fee") : std::nullopt;
    // Code "0" is set even when no row was found, so call this only after JudgePaymentTypeList
    // answered Found. The recorded amount stands in when `total_fee` is no amount.
    const Json own = {{"code", "0"},
                      {"msg", "收款成功"},
                      {"trade_no", s(entry.billNumber)},
                      {"time_end", row ? s(TextMember(*row, "time_end")) : std::string()},
                      {"total_amount", FenToYuanText(fen.value_or(entry.fen))}};
    ReplyDecision d = DecidePaymentTypeReply(QString::fromStdString(own.dump()), PaymentTypeMethod(entry));
    d.receipt.reprint = true;
    return d;
}

}  // namespace tovan
