#pragma once
// The main window's background requests: the parameters the pages set, the table of kinds
// with their methods, and the dispatch of a finished request to the page that handles it.
#include <QString>

#include <functional>
#include <map>
#include <string>

#include "session/AppSettings.h"
#include "request/exchange/Notices.h"
#include "session/SessionInfo.h"
#include "request/Signing.h"

namespace tovan {

// Set by a page immediately before it starts a request; each kind reads its own values.
struct BackgroundRequestParams {
    QString firstDate;
    QString lastDate;
    QString orderType;       // "0", "1" or "2"
    QString shopList;
    QString paymentTypeId;   // "1" or "2", or the invoice page's search key
    QString modeFlag;
    QString searchText1;
    QString searchText2;
};

enum BackgroundKind {
    kWeChatList = 0,
    kPaymentTypeList = 1,
    kAlipayList = 2,
    kWeChatStatistics = 3,
    kPaymentTypeStatistics = 4,
    kAlipayStatistics = 5,
    kSynchronisation = 6,
    kShiftHandover = 7,
    kInvoiceList = 10,
    kInvoiceSearch = 11,
};

// The signed URL of a kind. Throws std::invalid_argument for a kind outside the table.
std::string BackgroundRequestUrl(int kind, const BackgroundRequestParams &params, const SessionInfo &session,
                                 const AppSettings &settings, const SigningContext &context);

// Hands a finished background request to the page that registered for its kind. A transport
// failure, and a kind no page has taken yet, end in the failure notice with the reply text.
class BackgroundReplyDispatch {
public:
    using Handler = std::function<void(const QString &reply)>;
    void Register(int kind, Handler handler);
    // Runs the page's handler, or shows the failure notice through `show`.
    void Dispatch(int kind, const QString &reply, const std::function<void(const Notice &)> &show) const;

private:
    std::map<int, Handler> handlers_;
};

}  // namespace tovan
