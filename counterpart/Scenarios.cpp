/*
 * Decides how a scanned payment code will play out: a kind of outcome, a poll count and an
 * optional error. A row for the code in the scenarios table comes first. Without a usable row,
 * length and leading digits sort the code into Alipay, WeChat or invalid, and its last digit picks
 * the outcome. One name table serves both to read stored kinds and to label the result.
 */
#include "counterpart/Scenarios.h"

#include <array>
#include <cctype>
#include <utility>

namespace tovan::counterpart {

namespace {

constexpr std::array<std::pair<const char *, Scenario::Kind>, 9> kNames{{
    {"paid", Scenario::Kind::Paid},
    {"password_then_paid", Scenario::Kind::PasswordThenPaid},
    {"password_then_notpay", Scenario::Kind::PasswordThenNotPay},
    {"password_then_payerror", Scenario::Kind::PasswordThenPayError},
    {"password_forever", Scenario::Kind::PasswordForever},
    {"paid_on_close", Scenario::Kind::PaidOnClose},
    {"close_fails", Scenario::Kind::CloseFails},
    {"refused", Scenario::Kind::Refused},
    {"invalid", Scenario::Kind::InvalidCode},
}};

bool Digits(const std::string &s) {
    // Unsigned because isdigit is undefined for the negative values a plain char can hold.
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return !s.empty();
}

// Gives -1 for short or non-digit input, which lies outside both wallets' prefix ranges.
int FirstTwo(const std::string &code) { return code.size() >= 2 && Digits(code.substr(0, 2)) ? std::stoi(code.substr(0, 2)) : -1; }

Scenario Make(Scenario::Kind kind, int polls = 3, std::string errCode = {}, std::string des = {}) {
    Scenario s;
    s.kind = kind;
    s.polls = polls;
    s.errCode = std::move(errCode);
    s.errCodeDes = std::move(des);
    for (const auto &[name, k] : kNames)
        if (k == kind) s.name = name;
    return s;
}

}  // namespace

// Leaves `kind` untouched when the name is unknown.
bool ScenarioKindFromName(const std::string &name, Scenario::Kind &kind) {
    for (const auto &[n, k] : kNames)
        if (name == n) {
            kind = k;
            return true;
        }
    return false;
}

bool IsWeChatCode(const std::string &code) {
    const int head = FirstTwo(code);
    return code.size() == 18 && Digits(code) && head >= 10 && head <= 15;
}

bool IsAlipayCode(const std::string &code) {
    const int head = FirstTwo(code);
    return code.size() >= 16 && code.size() <= 24 && Digits(code) && head >= 25 && head <= 30;
}

Scenario ScenarioForCode(Database &db, const std::string &code) {
    const auto rows = db.Query("SELECT kind, polls, err_code, err_code_des FROM scenarios WHERE code = ?", {code});
    if (!rows.empty()) {
        Scenario::Kind kind = Scenario::Kind::Paid;
        // A row with an unknown kind is ignored, and the digit rules below decide.
        if (ScenarioKindFromName(rows[0].at("kind"), kind)) {
            // Empty polls means 3; other text must start with a number, or stoi throws.
            Scenario s = Make(kind, std::stoi(rows[0].at("polls").empty() ? "3" : rows[0].at("polls")),
                              rows[0].at("err_code"), rows[0].at("err_code_des"));
            if (s.kind == Scenario::Kind::Refused && s.errCode.empty()) s.errCode = "SYSTEMERROR";
            return s;
        }
    }
    // Only a final 9 matters here: 16 digits starting 28 and ending in 5 are simply paid.
    if (IsAlipayCode(code))
        return code.back() == '9'
                   ? Make(Scenario::Kind::Refused, 0, "ACQ.PAYMENT_AUTH_CODE_INVALID",
                          "支付失败，获取顾客账户信息失败，请顾客刷新付款码后重新收款")
                   : Make(Scenario::Kind::Paid);
    if (!IsWeChatCode(code))
        return Make(Scenario::Kind::InvalidCode, 0, "AUTH_CODE_INVALID", "付款码无效，请顾客刷新付款码");
    // For example, 134567890123456785 has 18 digits, prefix 13 and final 5, so it gives
    // PasswordThenPaid with 3 polls.
    switch (code.back()) {
    case '5': return Make(Scenario::Kind::PasswordThenPaid, 3);
    case '6': return Make(Scenario::Kind::PasswordThenNotPay, 2);
    case '7': return Make(Scenario::Kind::PasswordForever);
    case '8': return Make(Scenario::Kind::Refused, 0, "AUTHCODEEXPIRE", "二维码已过期，请用户在微信上刷新后再试");
    case '9': return Make(Scenario::Kind::Refused, 0, "NOTENOUGH", "用户余额不足");
    default: return Make(Scenario::Kind::Paid);
    }
}

}  // namespace tovan::counterpart
