/*
 * Turns the choices made on the transactions page into the values a request carries, and cuts the
 * text to show out of two kinds of reply. The payment type index picks a QueryChoice, whose
 * alipayDates then tells DatesFor how to write the dates.
 */
#include "transactions/TransactionQuery.h"

#include "request/exchange/PrepareReply.h"

namespace tovan {

namespace {

QString dateText(const QDate &date, bool alipay) {
    return date.toString(alipay ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyyMMdd"));
}

}  // namespace

// An index of -1 falls to the default too, so it asks for the Alipay list.
QueryChoice ListChoice(int paymentIndex) {
    switch (paymentIndex) {
    case 1: return {kWeChatList, false, {}};
    case 0: return {kOtherList, false, QStringLiteral("1")};
    case 3: return {kOtherList, false, QStringLiteral("2")};
    default: return {kAlipayList, true, {}};
    }
}

QueryChoice StatisticsChoice(int paymentIndex) {
    switch (paymentIndex) {
    case 2: return {kAlipayStatistics, true, {}};
    case 0: return {kOtherStatistics, false, QStringLiteral("1")};
    default: return {kWeChatStatistics, false, {}};
    }
}

QueryDates DatesFor(PeriodMode mode, const QDate &first, const QDate &second, bool alipayDates) {
    switch (mode) {
    case PeriodMode::Day: return {dateText(first, alipayDates), dateText(first, alipayDates)};
    case PeriodMode::Month: {
        const QDate start(first.year(), first.month(), 1);
        // Adding one day less than the month's length lands on its last day: 2024-02-01 plus 28
        // gives 2024-02-29.
        return {dateText(start, alipayDates), dateText(start.addDays(start.daysInMonth() - 1), alipayDates)};
    }
    case PeriodMode::Range: break;
    }
    return {dateText(first, alipayDates), dateText(second, alipayDates)};
}

bool RangeReversed(const QDate &first, const QDate &second) { return second < first; }

QString ShopList(const QString &shopid) { return QStringLiteral("'-1','") + shopid + QLatin1Char('\''); }

std::optional<QString> SynchronisationText(const QString &reply) {
    if (reply.isEmpty()) return std::nullopt;
    const auto parsed = PrepareReply(reply, '{');
    if (!parsed) return std::nullopt;
    // The replace handler writes a replacement character for bytes that are not valid UTF-8, where
    // the default handler would throw.
    return RepairQuotes(QString::fromStdString(parsed->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

std::optional<QString> HandoverFiguresText(const QString &reply) {
    if (reply.size() < 11) return std::nullopt;
    const qsizetype open = reply.indexOf(QLatin1Char('{'));
    // The search starts at the brace found, so a "}" before it is ignored, and a missing "{" is
    // carried on as -1 for the single check below.
    const qsizetype close = open < 0 ? -1 : reply.indexOf(QLatin1Char('}'), open);
    if (close < 0) return std::nullopt;
    return reply.mid(open, close - open + 1);
}

}  // namespace tovan
