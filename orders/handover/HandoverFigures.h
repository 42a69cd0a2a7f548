#pragma once
// The shift handover's figures: what the window shows from the "payjbnew" reply (received
// amounts and counts per way, the totals), the "payjbsave" request and reply, and the save
// progress text.
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "request/Signing.h"
#include "request/exchange/Exchange.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

inline const QString kSaveProgressCaption = QStringLiteral("正在保存交班数据");

// One way of payment: WeChat, Alipay, the first and the second custom type.
struct WayFigures {
    QString amount, refund, count, refundCount;
    QString receivedAmount, receivedCount;
};
inline constexpr int kHandoverWays = 4;

struct HandoverFigures {
    // `msg` when `code` is not "0" (or the figures are not JSON).
    std::optional<QString> refusal;
    std::array<WayFigures, kHandoverWays> ways;
    QString time1, time2, datemain, jbid;
    QString totalAmount, totalCount, totalRefund, totalRefundCount, totalReceived, totalReceivedCount;
    // The shown values in the order they are filled, by label name (Lab_WXJE, …, Lab_YXBS). A value
    // that is not a number ends the list there: the labels after it keep what they showed.
    std::vector<std::pair<QString, QString>> fill;

    QString Header() const { return datemain + QLatin1Char('(') + jbid + QLatin1Char(')'); }
};

HandoverFigures ReadHandoverFigures(const QString &figuresText);

// The first two custom payment types of the session; further ones are not shown.
QStringList HandoverCustomTypes(const SessionInfo &session);

// "payjbsave": the total received amount and count as the window shows them (Lab_YXJE, Lab_YXBS).
ExchangeRequest SaveHandoverRequest(const HandoverFigures &figures, const QString &remark, const QString &shownTotal,
                                    const QString &shownCount, const SessionInfo &session,
                                    const AppSettings &settings, const SigningContext &signing);

struct SaveOutcome {
    enum class Kind { Unreadable, Refused, Saved } kind = Kind::Unreadable;
    QString msg;
};
SaveOutcome ReadSaveReply(const QString &reply);

// What the handover says of the shift's records still open in the journal (every kind: takings,
// refunds, member operations, …); `count` is empty when the journal could not be read.
QString UnsettledPaymentsText(std::optional<int> count);

// "正在保存交班数据" with 2, 4, 6 or 8 dots by the tick count modulo 4 (1, 2, 3, 0).
QString SaveProgressText(int ticks);

}  // namespace tovan
