/*
 * Turns a request kind and a page's parameters into a signed GET through one table, whose rows
 * each pair a kind with a function that builds its URL. MakeRequestContext first gathers the
 * session's and settings' values as std::string; BuildBackgroundRequest then finds the row and
 * calls its function with both sets of values. The table is constant, so nothing here changes
 * between calls.
 */
#include "cashier/BackgroundRequest.h"

#include <array>

#include "request/RequestCatalogue.h"

namespace tovan {

namespace {

using Params = BackgroundParams;
using Context = BackgroundRequestContext;

std::string s(const QString &text) { return text.toStdString(); }

std::string weChat(const Params &p, const Context &c, const std::string &flag) {
    return GetpayBillUrlstr(c.signing, c.serviceBase, s(p.firstDate), s(p.lastDate), s(p.orderType), c.companyid,
                            s(p.shops), c.station, flag);
}

// Unlike the other two helpers it also sends paymentTypeId, which lets the invoice kinds share it
// with the other-payment kinds.
std::string other(const Params &p, const Context &c, const std::string &flag) {
    return GetFkfsBillUrlstr(c.signing, c.serviceBase, s(p.firstDate), s(p.lastDate), s(p.orderType),
                             s(p.paymentTypeId), c.companyid, s(p.shops), c.station, flag);
}

// Starts from alipayBase, where the rest of the table uses serviceBase.
std::string alipay(const Params &p, const Context &c, const std::string &flag) {
    return GetAlipayBillUrlstr(c.signing, c.alipayBase, s(p.firstDate), s(p.lastDate), s(p.orderType), c.companyid,
                               s(p.shops), c.station, flag);
}

// The lambdas capture nothing, as they must to convert to the row's plain function pointer. The
// size is written out: change it with the rows, since a spare element would be zero-filled, with
// kind 0 and a null url.
const std::array<BackgroundKindRow, 10> kKinds{{
    {kWeChatList, "pl5", true, [](const Params &p, const Context &c) { return weChat(p, c, "0"); }},
    {kOtherList, "pl5", true, [](const Params &p, const Context &c) { return other(p, c, "0"); }},
    {kAlipayList, "pl5", true, [](const Params &p, const Context &c) { return alipay(p, c, "0"); }},
    {kWeChatStatistics, "pl5", false, [](const Params &p, const Context &c) { return weChat(p, c, s(p.modeFlag)); }},
    {kOtherStatistics, "pl5", false, [](const Params &p, const Context &c) { return other(p, c, s(p.modeFlag)); }},
    {kAlipayStatistics, "pl5", false, [](const Params &p, const Context &c) { return alipay(p, c, s(p.modeFlag)); }},
    {kSynchronisation, "pl5", false,
     [](const Params &p, const Context &c) {
         // Company and shop go as one joined argument: "12" and "3" arrive as "123".
         return UpdateBillUrlstr(c.signing, c.serviceBase, s(p.firstDate), s(p.lastDate), s(p.orderType), c.mchid_wx,
                                 c.companyid + c.shopid);
     }},
    {kHandoverFigures, "pl5", false,
     [](const Params &, const Context &c) {
         // Takes everything from the context, so dates or shops set by the page have no effect on
         // this kind.
         return GetNewJB(c.signing, c.serviceBase, c.companyid, c.shopid, c.station, c.loginName, "");
     }},
    {kInvoiceList, "Pan_FP", true, [](const Params &p, const Context &c) { return other(p, c, s(p.orderType)); }},
    {kInvoiceSearch, "Pan_FP", false, [](const Params &p, const Context &c) { return other(p, c, s(p.modeFlag)); }},
}};

}  // namespace

BackgroundRequestContext MakeRequestContext(const AppSettings &settings, const SessionInfo &session) {
    BackgroundRequestContext c;
    c.signing = RequestSigning(settings);
    c.serviceBase = s(settings.ServiceBase);
    c.alipayBase = s(settings.AlipayBase);
    c.station = s(settings.Station);
    c.companyid = s(session.companyid);
    c.shopid = s(session.shopid);
    c.mchid_wx = s(session.mchid_wx);
    c.loginName = s(session.LoginName);
    return c;
}

// The pointer refers to the static table: it stays valid and the caller must not free it.
const BackgroundKindRow *FindBackgroundKind(int kind) {
    for (const BackgroundKindRow &row : kKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

std::optional<ExchangeRequest> BuildBackgroundRequest(const BackgroundParams &params,
                                                      const BackgroundRequestContext &context) {
    const BackgroundKindRow *row = FindBackgroundKind(params.kind);
    // Must come before the url call, as kind 8, for example, has no row to call through.
    if (!row) return std::nullopt;
    return ExchangeRequest::Get(QString::fromStdString(row->url(params, context)));
}

}  // namespace tovan
