#pragma once
// The list and statistics methods, computed from the stored rows in the formats the
// terminal reads: fen integers and "YYYYMMDDhhmmss" times on the WeChat and cash side, yuan
// texts and dashed times on the Alipay side, with a "总计" row after lists and a "合计" row
// after statistics.
#include <map>
#include <string>

#include "counterpart/ServiceContext.h"

namespace tovan::counterpart {

std::string WeChatBill(ServiceContext &c, const Params &p);          // zfmodbill
std::string OtherPaymentBill(ServiceContext &c, const Params &p);    // fkfsbill (also the invoice list and search)
std::string AlipayBill(ServiceContext &c, const Params &p);          // alipaybill
std::string MemberBill(ServiceContext &c, const Params &p);          // vipbill

}  // namespace tovan::counterpart
