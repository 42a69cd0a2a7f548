/*
 * Turns the service's handover replies into texts for the window and builds the request that saves
 * the shift. ReadHandoverFigures works in two passes: it copies and checks the figures of each
 * way, then computes received amounts and totals in whole fen. Along the way it lists label names
 * with their values, which the window applies in that order. The shown totals later return to
 * SaveHandoverRequest, and ReadSaveReply sorts the service's answer into saved, refused or
 * unreadable.
 */
#include "orders/handover/HandoverFigures.h"


#include "cashier/payment/PaymentReplies.h"
#include "cashier/payment/PaymentRules.h"
#include "request/Money.h"
#include "request/RequestCatalogue.h"
#include "request/exchange/Notices.h"
#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

// The figure keys of one way, and the labels that show them.
struct WayKeys {
    const char *amount, *refund, *count, *refundCount;
    const char *amountLabel, *countLabel, *refundLabel, *refundCountLabel, *receivedLabel, *receivedCountLabel;
};
// The position in this table is the index into HandoverFigures::ways, and the last two rows belong
// to the first and second custom type. The label names must match those TF_JBD registers, because
// it looks them up with at(), which throws on an unknown name.
constexpr std::array<WayKeys, kHandoverWays> kWays{{
    {"wxje", "wxtk", "wxbs", "wxtkbs", "Lab_WXJE", "Lab_WXBS", "Lab_WXTKJE", "Lab_WXTKBS", "Lab_WXSSJE", "Lab_WXSSBS"},
    {"zfbje", "zfbtk", "zfbbs", "zfbtkbs", "Lab_ZFBJE", "Lab_ZFBBS", "Lab_ZFBTKJE", "Lab_ZFBTKBS", "Lab_ZFBSSJE",
     "Lab_ZFBSSBS"},
    {"FKJE1", "FKTK1", "FKBS1", "TKBS1", "Lab_ZFJE1", "Lab_ZFBS1", "Lab_ZFTKJE1", "Lab_ZFTKBS1", "Lab_ZFSSJE1",
     "Lab_ZFSSBS1"},
    {"FKJE2", "FKTK2", "FKBS2", "TKBS2", "Lab_ZFJE2", "Lab_ZFBS2", "Lab_ZFTKJE2", "Lab_ZFTKBS2", "Lab_ZFSSJE2",
     "Lab_ZFSSBS2"},
}};

std::optional<long long> amountFen(const QString &text) { return ReadYuan(text.trimmed().toStdString()); }

// Text that is not a whole number, such as an empty one or "3.0", gives no value instead of 0, so
// a missing count cannot pass for zero.
std::optional<long long> count(const QString &text) {
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

}  // namespace

HandoverFigures ReadHandoverFigures(const QString &figuresText) {
    HandoverFigures f;
    const auto reply = PrepareReply(figuresText, '{');
    if (!reply || !reply->is_object()) {
        f.refusal = kNoReplyData;
        return f;
    }
    // Any other code is a refusal with the service's own message; no figures are read then and the
    // fill list stays empty.
    if (TextMember(*reply, "code") != QStringLiteral("0")) {
        f.refusal = TextMember(*reply, "msg");
        return f;
    }
    f.time1 = TextMember(*reply, "bill_time1");
    f.time2 = TextMember(*reply, "bill_time2");
    f.datemain = TextMember(*reply, "DATEMAIN");
    f.jbid = TextMember(*reply, "jbid");

    struct Numbers {
        long long amount = 0, refund = 0, count = 0, refundCount = 0;
    };
    std::array<Numbers, kHandoverWays> numbers{};
    const auto fill = [&f](const char *label, const QString &value) {
        f.fill.emplace_back(QString::fromLatin1(label), value);
    };
    // The shown figures first, each checked as it is filled.
    for (size_t w = 0; w < kWays.size(); ++w) {
        const WayKeys &k = kWays[w];
        WayFigures &way = f.ways[w];
        way.amount = TextMember(*reply, k.amount);
        way.count = TextMember(*reply, k.count);
        way.refund = TextMember(*reply, k.refund);
        way.refundCount = TextMember(*reply, k.refundCount);
        const auto a = amountFen(way.amount), c = count(way.count), r = amountFen(way.refund),
                   rc = count(way.refundCount);
        // Checks and fills alternate so that the list ends exactly at the first bad value. If a
        // way's count is unreadable, its amount is listed, but its count, its refund and all
        // totals are not, and refusal stays empty.
        if (!a) return f;
        fill(k.amountLabel, way.amount);
        if (!c) return f;
        fill(k.countLabel, way.count);
        if (!r) return f;
        fill(k.refundLabel, way.refund);
        if (!rc) return f;
        fill(k.refundCountLabel, way.refundCount);
        numbers[w] = {*a, *r, *c, *rc};
    }
    fill("Lab_TIM1", f.time1);
    fill("Lab_TIM2", f.time2);
    // Header() joins datemain and jbid, so both must have been read by now.
    fill("lab_JBID", f.Header());

    // Refund amounts arrive negative and refund counts positive.
    Numbers total;
    long long received = 0, receivedCount = 0;
    // Since refunds are negative, amounts are added and counts subtracted: 10000 fen with a refund
    // of -2000 gives 8000 received, and 5 payments with 1 refund give 4.
    for (size_t w = 0; w < kWays.size(); ++w) {
        const Numbers &n = numbers[w];
        WayFigures &way = f.ways[w];
        way.receivedCount = QString::number(n.count - n.refundCount);
        way.receivedAmount = FenText(n.amount + n.refund);
        fill(kWays[w].receivedCountLabel, way.receivedCount);
        fill(kWays[w].receivedLabel, way.receivedAmount);
        total.amount += n.amount;
        total.refund += n.refund;
        total.count += n.count;
        total.refundCount += n.refundCount;
        received += n.amount + n.refund;
        receivedCount += n.count - n.refundCount;
    }
    // The totals cover all four ways, including a custom way whose row the window hides.
    f.totalCount = QString::number(total.count);
    f.totalAmount = FenText(total.amount);
    f.totalRefundCount = QString::number(total.refundCount);
    f.totalRefund = FenText(total.refund);
    f.totalReceivedCount = QString::number(receivedCount);
    f.totalReceived = FenText(received);
    fill("Lab_ZBS", f.totalCount);
    fill("Lab_ZJE", f.totalAmount);
    fill("Lab_ZTKBS", f.totalRefundCount);
    fill("Lab_ZTKJE", f.totalRefund);
    fill("Lab_YXBS", f.totalReceivedCount);
    fill("Lab_YXJE", f.totalReceived);
    return f;
}

// mid() stops at the end of the list, so a session with one type or none gives a shorter or empty
// list.
QStringList HandoverCustomTypes(const SessionInfo &session) { return session.PaymentTypes.mid(0, 2); }

ExchangeRequest SaveHandoverRequest(const HandoverFigures &figures, const QString &remark, const QString &shownTotal,
                                    const QString &shownCount, const SessionInfo &session,
                                    const AppSettings &settings, const SigningContext &signing) {
    const auto s = [](const QString &text) { return text.toStdString(); };
    // The arguments are all strings, so a swapped pair would compile unnoticed; the order has to
    // follow GetSaveJB.
    return ExchangeRequest::Get(QString::fromStdString(GetSaveJB(signing, s(settings.ServiceBase), s(session.companyid),
                                                                 s(session.shopid), s(figures.jbid), s(remark),
                                                                 s(figures.datemain), s(shownTotal), s(shownCount))));
}

SaveOutcome ReadSaveReply(const QString &reply) {
    const auto parsed = PrepareReply(reply, '{');
    // Kept apart from a refusal because it leaves open whether the shift was saved;
    // StateAfterSaveReply relies on the difference.
    if (!parsed || !parsed->is_object()) return {SaveOutcome::Kind::Unreadable, kNoReplyData};
    const QString msg = TextMember(*parsed, "msg");
    return {TextMember(*parsed, "code") == QStringLiteral("0") ? SaveOutcome::Kind::Saved : SaveOutcome::Kind::Refused, msg};
}

QString UnsettledPaymentsText(std::optional<int> count) {
    // No count means the journal could not be consulted and must not read like a count of zero,
    // which confirms that everything is settled.
    if (!count) return QStringLiteral("付款记录无法读取，本班次未确认结果的收款、退款和会员操作笔数不明");
    if (*count == 0) return QStringLiteral("本班次的收款、退款和会员操作均已确认结果");
    return QStringLiteral("本班次还有 %1 笔收款、退款或会员操作未确认结果，正在自动查询").arg(*count);
}

QString SaveProgressText(int ticks) {
    // Multiples of 4 need their own value, otherwise the dots would vanish there. Tick 6 gives 6 %
    // 4 = 2 and so 4 dots.
    const int dots = ticks % 4 == 0 ? 8 : (ticks % 4) * 2;
    return kSaveProgressCaption + QString(dots, QLatin1Char('.'));
}

}  // namespace tovan
