#pragma once
// The follow-up of member operations whose outcome is unknown: each kind's finder asks the member
// service's day list of its type ("vipbill") for the operation's number. Found: the window's
// success notice, and its receipt printed as a reprint "(补单)" (the deduction's payment receipt,
// the recharge receipt, the benefit voucher on the system's default printer). Not found once the
// follow-up window has passed: not done, and the cashier may do it again.
#include "cashier/MainContext.h"
#include "cashier/payment/PaymentFollowUp.h"
#include "cashier/printing/PrintLayouts.h"
#include "members/MemberBill.h"

namespace tovan {

// The finder of the member operation kinds (each record is looked up by its own kind); its
// notices and reprints go through `host`.
FollowUpFinder MemberOperationFinder(MainContext &host);
// Registers the finder of every member operation kind.
void FollowMemberOperations(PaymentFollowUp &followUp, MainContext &host);

// Prints what a reprint of a member record prints; the voucher on the system's default printer
// when `voucherOnDefault`. Empty on success, the text to show otherwise ("PRINT:" and the error,
// or why nothing prints).
QString PrintMemberReprint(PrintLayouts &layouts, const ReprintValues &values, bool voucherOnDefault);

}  // namespace tovan
