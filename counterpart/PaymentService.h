#pragma once
// The payment service's methods (both routes) acting on the stored shops, cashiers, orders,
// refunds and handovers. Each takes the decoded signed parameters and answers with the
// reply text the terminal reads.
#include <map>
#include <string>

#include "counterpart/ServiceContext.h"
#include "request/SignedRequestDecoder.h"

namespace tovan::counterpart {

enum class Route { Zfmod, F2fpay };

struct MethodReply {
    std::string body;
    bool known = true;        // false: no such method on this route
};

class PaymentService {
public:
    explicit PaymentService(ServiceContext &context) : context_(context) {}

    // `extras` are the plain query keys outside the signature (CUID, reason, beiz, P).
    MethodReply Call(Route route, const std::string &method, const DecodedRequest &request, const Params &extras);

    // The refusal of a bad or missing signature, in the route's reply form.
    static std::string SignatureRefusal(Route route);
    static std::string UnknownMethodRefusal(Route route, const std::string &method);

private:
    MethodReply Dispatch(Route route, const std::string &method, const DecodedRequest &request, const Params &extras);
    std::string Login(const Params &p);
    std::string Version(const Params &p);
    std::string WeChatPay(const Params &p, const std::string &body);
    std::string WeChatQuery(const Params &p);
    std::string WeChatClose(const Params &p, bool reverse);
    std::string WeChatRefund(const Params &p, const Params &extras);
    std::string StoredValueRefund(const Params &p, const Params &extras);
    std::string NativeOrder(const Params &p, const std::string &method);
    std::string ShopCode(const Params &p);
    std::string OtherPayment(const Params &p, const std::string &body, const Params &extras);
    std::string Synchronise(const Params &p);
    std::string NewHandover(const Params &p);
    std::string SaveHandover(const Params &p);
    std::string AlipayPay(const Params &p, const DecodedRequest &request);
    std::string AlipayQuery(const Params &p);
    std::string AlipayRefund(const Params &p);

    ServiceContext &context_;
};

}  // namespace tovan::counterpart
