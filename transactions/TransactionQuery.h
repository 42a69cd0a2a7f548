#pragma once
// What the transactions page asks the service: the request kind, the date forms and the
// payment-type id chosen by the payment type index, and the texts of the synchronisation and
// handover replies.
#include <QDate>
#include <QString>

#include <optional>

#include "cashier/BackgroundRequest.h"

namespace tovan {

// `RadioGroup1`: day, month, range.
enum class PeriodMode { Day = 0, Month = 1, Range = 2 };

inline const QString kReversedRange = QStringLiteral("结束日期必须大于或等于开始日期");
inline const QString kWeChatOnlySync = QStringLiteral("目前数据只支持微信同步");
inline const QString kNoListData = QStringLiteral("没有查询数据！");
inline const QString kNoStatisticsData = QStringLiteral("没有统计数据！");
inline const QString kNoHandoverData = QStringLiteral("生成数据失败！");
inline constexpr int kSynchronisationTimeout = 20000;
inline constexpr int kWeChatIndex = 1;

struct QueryChoice {
    int kind = kWeChatList;
    bool alipayDates = false;    // "YYYY-MM-DD" instead of "YYYYMMDD"
    QString paymentTypeId;       // "1", "2" or empty
};

// The list: 1 WeChat; 0 cash ("1"); 3 the points item or first custom type ("2"); 2 and above 3 Alipay.
QueryChoice ListChoice(int paymentIndex);
// The statistics: 2 Alipay; 0 cash ("1"); every other index counts on the WeChat side.
QueryChoice StatisticsChoice(int paymentIndex);

struct QueryDates {
    QString first;
    QString last;
};
// Day: the first date twice; month: its month from the 1st to the last day; range: both dates.
QueryDates DatesFor(PeriodMode mode, const QDate &first, const QDate &second, bool alipayDates);

// The second date earlier than the first.
bool RangeReversed(const QDate &first, const QDate &second);

// The shop list the service reads: "'-1','<shopid>'".
QString ShopList(const QString &shopid);

// The synchronisation reply as the notice shows it: parsed from the first "{", written back as
// JSON text, each damaged byte-order mark (the bytes EF BB 3F) turned into a double quote.
// Nothing when the reply is empty or not JSON.
std::optional<QString> SynchronisationText(const QString &reply);

// The figures text the handover window opens with: from the first "{" up to and including the
// first "}"; nothing when the reply is shorter than 11 characters or holds no object.
std::optional<QString> HandoverFiguresText(const QString &reply);

}  // namespace tovan
