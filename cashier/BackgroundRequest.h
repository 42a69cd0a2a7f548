#pragma once
// The main window's background requests (message 1582): the one table of their kinds — which
// page starts each, whether it is a list, and the signed request it sends — with the parameters
// a page sets before it starts one.
#include <QString>

#include <optional>
#include <string>

#include "request/Signing.h"
#include "request/exchange/Exchange.h"
#include "session/AppSettings.h"
#include "session/SessionInfo.h"

namespace tovan {

enum BackgroundKind {
    kWeChatList = 0,
    kOtherList = 1,
    kAlipayList = 2,
    kWeChatStatistics = 3,
    kOtherStatistics = 4,
    kAlipayStatistics = 5,
    kSynchronisation = 6,
    kHandoverFigures = 7,
    kInvoiceList = 10,
    kInvoiceSearch = 11,
};

// The background request parameters a page sets before it starts a request; each kind reads the
// ones of its row.
struct BackgroundParams {
    int kind = kWeChatList;
    QString firstDate, lastDate;
    QString orderType = QStringLiteral("0");
    QString shops;
    QString paymentTypeId;   // "1", "2", "fp" or the invoice search key
    QString modeFlag;        // "sjtj" for statistics, the search value for the invoice search
};

// What the signed request of a kind needs, copied for the worker.
struct BackgroundRequestContext {
    SigningContext signing;
    std::string serviceBase, alipayBase, station;
    std::string companyid, shopid, mchid_wx, loginName;
};
BackgroundRequestContext MakeRequestContext(const AppSettings &settings, const SessionInfo &session);

struct BackgroundKindRow {
    int kind;
    const char *page;   // the objectName of the page that starts it
    bool list;          // its order type is the one the invoice search sends
    std::string (*url)(const BackgroundParams &, const BackgroundRequestContext &);
};

// The row of a kind; nothing for a kind the window does not know (8 and 9 are reserved), which is
// never sent.
const BackgroundKindRow *FindBackgroundKind(int kind);

// The signed GET of a kind; nothing for a kind the table does not hold.
std::optional<ExchangeRequest> BuildBackgroundRequest(const BackgroundParams &params,
                                                      const BackgroundRequestContext &context);

inline const QString kUnknownBackgroundKind = QStringLiteral("未知的请求类型:");

}  // namespace tovan
