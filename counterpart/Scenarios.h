#pragma once
// Payment-code scenarios: how the payment service answers a given customer code. Seeded
// named codes come first; otherwise WeChat codes (18 digits, first two 10-15) choose by their
// last digit and Alipay codes (first two 25-30) pay at once unless they end in 9.
#include <string>

#include "counterpart/Database.h"

namespace tovan::counterpart {

struct Scenario {
    enum class Kind {
        Paid,                 // paid at once
        PasswordThenPaid,     // USERPAYING, paid on query number `polls`
        PasswordThenNotPay,   // USERPAYING, NOTPAY from query number `polls`
        PasswordThenPayError, // USERPAYING, PAYERROR from query number `polls`
        PasswordForever,      // USERPAYING until closed
        PaidOnClose,          // USERPAYING; the close finds it paid (err_code ORDERPAID)
        CloseFails,           // USERPAYING; the close is refused (SYSTEMERROR)
        Refused,              // refused with err_code / err_code_des
        InvalidCode,          // not a code of any wallet
    };
    Kind kind = Kind::InvalidCode;
    int polls = 3;
    std::string errCode;
    std::string errCodeDes;
    std::string name;         // the stored name of the kind ("paid", "password_then_paid", ...)
};

bool IsWeChatCode(const std::string &code);
bool IsAlipayCode(const std::string &code);

Scenario ScenarioForCode(Database &db, const std::string &code);
// Stored name -> kind; false for an unknown name.
bool ScenarioKindFromName(const std::string &name, Scenario::Kind &kind);

}  // namespace tovan::counterpart
