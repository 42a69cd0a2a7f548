/*
 * Maps a journal entry to the list that would show it, picks its row out of the list reply, and
 * derives from the row and the entry what to print and say. Callers build the query first, then
 * pass FindOperation the reply with the results of ListedNumber and EarliestBooking, and hand the
 * found record to OperationReprint. The functions keep no state.
 */
#include "members/MemberOperationFinder.h"

#include "members/BenefitRedemption.h"
#include "members/CardDeduction.h"
#include "members/ManualPoints.h"
#include "request/exchange/PrepareReply.h"
#include "members/Recharge.h"
#include "request/JsonLimits.h"
#include "request/Money.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tovan {

namespace {

using Json = nlohmann::ordered_json;

QString Text(const Json &object, const char *name) {
    if (!object.is_object()) return {};
    return MemberText(object, name).value_or(QString());
}

constexpr int kClockRoomSeconds = 600;

QString Day(const QDate &date) { return date.toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

std::optional<int> OperationListType(JournalKind kind, bool tongwanEdition) {
    switch (kind) {
    case JournalKind::CardDeduction: return 0;
    case JournalKind::ManualPoints: return 1;
    case JournalKind::BenefitRedemption: return tongwanEdition ? 4 : 2;
    // A void has no list of its own: it shows as a change in the recharge's row.
    case JournalKind::Recharge:
    case JournalKind::RechargeVoid: return kRechargeType;
    default: return std::nullopt;
    }
}

std::optional<MemberBillQuery> OperationListQuery(JournalKind kind, const QDate &started, const QDate &today,
                                                  bool tongwanEdition) {
    const auto type = OperationListType(kind, tongwanEdition);
    if (!type) return std::nullopt;
    MemberBillQuery q;
    q.typeIndex = *type;
    q.fromDate = Day(started);
    // The service may have booked it on the next day, past midnight.
    q.toDate = Day(std::max(started, today));
    return q;
}

OperationFinding FindOperation(JournalKind kind, const QString &reply, const QString &number, const QString &notBefore) {
    const auto rows = MemberListRecords(reply);
    // A reply that is no list gives the default finding, Unreadable, which differs from a list
    // without the row.
    if (!rows) return {};
    for (const QString &recordText : *rows) {
        const Json record = ParseOutsideJson<Json>(recordText.toStdString());
        if (Text(record, "out_trade_no") != number) continue;
        // Both times are fixed-width digits, so text order is time order; a row without time_end
        // reads as empty and is skipped.
        if (!notBefore.isEmpty() && Text(record, "time_end") < notBefore) continue;
        // A void is done once the recharge's row says void ("1").
        if (kind == JournalKind::RechargeVoid && Text(record, "rsta") != QStringLiteral("1")) continue;
        return {OperationFinding::Outcome::Listed, recordText};
    }
    return {OperationFinding::Outcome::Missing, {}};
}

QString ListedNumber(const JournalEntry &entry) {
    return entry.kind == JournalKind::RechargeVoid ? entry.subject : entry.billNumber;
}

QString EarliestBooking(const JournalEntry &entry) {
    if (entry.kind != JournalKind::BenefitRedemption) return {};
    // Ten minutes back: a start at 14:05:00 accepts rows booked from 13:55:00 on.
    return entry.started.addSecs(-kClockRoomSeconds).toString(QStringLiteral("yyyyMMddHHmmss"));
}

ReprintValues OperationReprint(JournalKind kind, const QString &record) {
    switch (kind) {
    case JournalKind::CardDeduction: return MemberReprint(0, record);
    case JournalKind::Recharge: return MemberReprint(kRechargeType, record);
    // Type 2 in both editions, although the list query uses 4 for Tongwan.
    case JournalKind::BenefitRedemption: return MemberReprint(2, record);
    // The text alternative tells callers that there is nothing to print.
    default: return kReprintWrongTypeText;
    }
}

QString OperationDoneText(JournalKind kind, const JournalEntry &entry) {
    const QString prefix = entry.billNumber + QLatin1Char(' ');
    switch (kind) {
    case JournalKind::CardDeduction:
        // This text takes the number itself, so prefix is not used.
        return DeductionDoneText(QString::fromStdString(ShortestYuan(entry.fen)), entry.billNumber);
    case JournalKind::Recharge: return prefix + kRechargeDoneText;
    case JournalKind::RechargeVoid: return prefix + kVoidDoneText;
    case JournalKind::ManualPoints: return prefix + kPointsDoneText;
    case JournalKind::BenefitRedemption: return prefix + kBenefitDoneText;
    default: return {};
    }
}

}  // namespace tovan
