#pragma once
// What the transactions page asks the service: the request kind, the date forms and the
// payment-type id chosen by the payment type index, and the background requests of kinds 0 to 7.
#include <QDate>
#include <QString>

#include <optional>

#include "request/Signing.h"
#include "request/exchange/Exchange.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

// The background request kinds of the main window.
enum BackgroundKind {
    kWeChatList = 0,
    kOtherList = 1,
    kAlipayList = 2,
    kWeChatStatistics = 3,
    kOtherStatistics = 4,
    kAlipayStatistics = 5,
    kSynchronisation = 6,
    kHandoverFigures = 7,
};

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

// The background request parameters the page sets before it starts a request.
struct BackgroundParams {
    int kind = kWeChatList;
    QString firstDate, lastDate;
    QString orderType = QStringLiteral("0");
    QString shops;
    QString paymentTypeId;
    QString modeFlag;
};

// The signed request of a kind, built on the worker from copies of what it needs.
struct BackgroundRequestContext {
    SigningContext signing;
    std::string serviceBase, alipayBase, station;
    std::string companyid, shopid, mchid_wx, loginName;
};
BackgroundRequestContext MakeRequestContext(const AppSettings &settings, const SessionInfo &session);
ExchangeRequest BuildBackgroundRequest(const BackgroundParams &params, const BackgroundRequestContext &context);

// The synchronisation reply as the notice shows it: parsed from the first "{", written back as
// JSON text, each damaged byte-order mark (the bytes EF BB 3F) turned into a double quote.
// Nothing when the reply is empty or not JSON.
std::optional<QString> SynchronisationText(const QString &reply);

// The figures text the handover window opens with: from the first "{" up to and including the
// first "}"; nothing when the reply is shorter than 11 characters or holds no object.
std::optional<QString> HandoverFiguresText(const QString &reply);

}  // namespace tovan
