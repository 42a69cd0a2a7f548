#pragma once
// The member exchange (one POST endpoint, the operation named by the body's "method") and
// the benefit query of the member-card pages. Members have balances in fen, points, levels,
// recharges and their voids, card deductions and an invoice mark; boss and gift cards
// (codes ending in "L" / "G") and benefit vouchers are redeemed through "qyhx".
#include <string>

#include "counterpart/ServiceContext.h"

namespace tovan::counterpart {

class MemberExchange {
public:
    explicit MemberExchange(ServiceContext &context) : context_(context) {}

    std::string Call(const std::string &bodyBytes);
    std::string BenefitQuery(const std::string &bodyBytes);

private:
    ServiceContext &context_;
};

}  // namespace tovan::counterpart
