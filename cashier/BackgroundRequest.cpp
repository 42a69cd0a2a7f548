/*
 * Turns a request kind into its signed URL, and later hands the finished reply to the handler
 * registered under the same number. The URL half keeps no state and works from its arguments
 * alone; the dispatch half holds a map from kind to handler, so a handler must be registered
 * before its reply is dispatched.
 */
#include "cashier/BackgroundRequest.h"

#include <stdexcept>

#include "request/RequestCatalogue.h"

namespace tovan {

std::string BackgroundRequestUrl(int kind, const BackgroundRequestParams &p, const SessionInfo &session,
                                 const AppSettings &settings, const SigningContext &context) {
    const std::string base = settings.ServiceBase.toStdString();
    const std::string alipayBase = settings.AlipayBase.toStdString();
    const std::string from = p.firstDate.toStdString(), to = p.lastDate.toStdString();
    const std::string type = p.orderType.toStdString();
    const std::string companyId = session.companyid.toStdString();
    const std::string shops = p.shopList.toStdString();
    const std::string station = settings.Station.toStdString();
    const std::string fkid = p.paymentTypeId.toStdString();
    const std::string mode = p.modeFlag.toStdString();
    switch (kind) {
    case kWeChatList:
    case kWeChatStatistics:
        return GetpayBillUrlstr(context, base, from, to, type, companyId, shops, station,
                                kind == kWeChatList ? "0" : mode);
    case kPaymentTypeList:
    case kPaymentTypeStatistics:
    case kInvoiceList:
    case kInvoiceSearch: {
        // The plain list sends "0", the invoice list repeats the order type, and the other two
        // send the page's mode flag. An invoice list with order type "2" thus passes "2" both as
        // type and as flag.
        const std::string flag = kind == kPaymentTypeList ? std::string("0") : kind == kInvoiceList ? type : mode;
        return GetFkfsBillUrlstr(context, base, from, to, type, fkid, companyId, shops, station, flag);
    }
    case kAlipayList:
    case kAlipayStatistics:
        return GetAlipayBillUrlstr(context, alipayBase, from, to, type, companyId, shops, station,
                                   kind == kAlipayList ? "0" : mode);
    case kSynchronisation:
        // Company and shop go as one joined value: "8888" and "0001" become "88880001".
        return UpdateBillUrlstr(context, base, from, to, type, session.mchid_wx.toStdString(),
                                companyId + session.shopid.toStdString());
    case kShiftHandover:
        return GetNewJB(context, base, companyId, session.shopid.toStdString(), station,
                        session.LoginName.toStdString(), "");
    default:
        break;
    }
    throw std::invalid_argument("no background request of kind " + std::to_string(kind));
}

// Registering a kind again replaces its earlier handler.
void BackgroundReplyDispatch::Register(int kind, Handler handler) { handlers_[kind] = std::move(handler); }

// Either the handler or show runs, not both: the early return keeps a handled reply from also
// raising the notice.
void BackgroundReplyDispatch::Dispatch(int kind, const QString &reply,
                                       const std::function<void(const Notice &)> &show) const {
    const auto found = handlers_.find(kind);
    if (found != handlers_.end()) {
        found->second(reply);
        return;
    }
    show(WorkerFailureNotice(reply));
}

}  // namespace tovan
