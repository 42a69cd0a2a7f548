/*
 * Lists test calls for the library's request exports and pairs each with a function that builds
 * the expected URL from the same arguments. A test passes a case's texts to the export of that
 * name, then reads the random token back out of the URL it got. It puts that token in a
 * SigningContext and runs the builder with it, so that the two URLs can be compared as equal
 * strings. The texts are kept in UTF-8: a test converts them to GBK for the export and hands them
 * unconverted to the builder.
 */
#pragma once
// The inputs of the zfmod tests, one call of every request export, each with the terminal's own
// builder for the same arguments: shared by the Linux library's test and the Windows DLL's.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "request/RequestCatalogue.h"

namespace tovan {

using Texts = std::vector<std::string>;

using Builder = std::function<std::string(const SigningContext &, const Texts &)>;

// The order of the texts ties the two sides together: text i is the export's parameter i after the
// slot and also a[i] in the builder.
struct ExportCase {
    // Looked up unchanged as the export symbol, so case matters. It is also the googletest case
    // name, which must be unique and hold just letters, digits and underscores.
    std::string name;
    // An empty text stands for an absent one: the Linux test passes it as a null pointer and the
    // Windows test writes it as a dash.
    Texts args;  // base first
    Builder terminal;
};

// Googletest finds this by argument-dependent lookup when it prints a parameter; without it a
// failing case would show up as a dump of raw bytes.
inline void PrintTo(const ExportCase &c, std::ostream *os) { *os << c.name; }

// A new case needs a text count that Library::Call has a branch for (1 to 9, or 14), and its name
// belongs in the ordinal list of the Windows test too. Payment and refund amounts have to be at
// least 0.01, because the tests expect a URL from each case.
inline std::vector<ExportCase> Cases() {
    // The slash at the end is needed: a path such as zfmod/wxfkpay.php is joined to the base as it
    // stands.
    const std::string base = "http://pay.test/Zfmod/";
    return {
        {"GetFkfsBillUrlstr", {base, "d1", "d2", "1", "k", "c", "s", "收银员", "f"},
         [](auto &c, auto &a) { return GetFkfsBillUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); }},
        {"UpdateAllBillUrlstr", {base, "d1", "d2", "0", "m", "s"},
         [](auto &c, auto &a) { return UpdateAllBillUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5]); }},
        {"GetSaveJB", {base, "c", "s", "j", "交班备注", "2026-12-18", "100.00", "3"},
         [](auto &c, auto &a) { return GetSaveJB(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"GetNewJB", {base, "c", "s", "op", "张三", "r"},
         [](auto &c, auto &a) { return GetNewJB(c, a[0], a[1], a[2], a[3], a[4], a[5]); }},
        {"GetFkfspay", {base, "现金", "o", "u", "s", "c", "8.8", "k"},
         [](auto &c, auto &a) { return GetFkfspay(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"GetAlirefund", {base, "t", "o", "0.5", "m", "op", "tok"},
         [](auto &c, auto &a) { return GetAlirefund(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6]); }},
        {"GetAliQuery", {base, "t", "o", "m", "tok"},
         [](auto &c, auto &a) { return GetAliQuery(c, a[0], a[1], a[2], a[3], a[4]); }},
        {"GetAlibarpay", {base, "o", "28", "1.00", "", "s", "st", "u", "ap", "pid", "饮品", "body", "[]", "tok"},
         [](auto &c, auto &a) {
             return GetAlibarpay(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12],
                                 a[13]);
         }},
        {"GetAlipayBillUrlstr", {base, "d1", "d2", "2", "m", "s", "op", "f"},
         [](auto &c, auto &a) { return GetAlipayBillUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"GetPaycodeadrUrlstr", {base, "", "", "1", "o", "m", "s", ""},
         [](auto &c, auto &a) { return GetPaycodeadrUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"Getversion", {base, "56"}, [](auto &c, auto &a) { return Getversion(c, a[0], a[1]); }},
        {"GetCloseUrlstr", {base, "o", "m"}, [](auto &c, auto &a) { return GetCloseUrlstr(c, a[0], a[1], a[2]); }},
        {"GetReverseUrlstr", {base, "t", "o", "m"},
         [](auto &c, auto &a) { return GetReverseUrlstr(c, a[0], a[1], a[2], a[3]); }},
        {"GetUpdateusers", {base, "u", "p", "李四", "1", "c", "s", "tel", "f"},
         [](auto &c, auto &a) { return GetUpdateusers(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]); }},
        {"GetChangeusers", {base, "u", "old", "new", "xgmm"},
         [](auto &c, auto &a) { return GetChangeusers(c, a[0], a[1], a[2], a[3], a[4]); }},
        {"UpdateBillUrlstr", {base, "d1", "d2", "1", "m", "s"},
         [](auto &c, auto &a) { return UpdateBillUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5]); }},
        {"GetVipbillUrlstr", {base, "d1", "d2", "1", "m", "s", "ap", "f"},
         [](auto &c, auto &a) { return GetVipbillUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"GetpayBillUrlstr", {base, "d1", "d2", "1", "m", "s", "op~站点", "f"},
         [](auto &c, auto &a) { return GetpayBillUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"GetBillstrUrlstr", {base, "d", "0", "m", "s"},
         [](auto &c, auto &a) { return GetBillstrUrlstr(c, a[0], a[1], a[2], a[3], a[4]); }},
        {"Getloginusers", {base, "1001", "123456", "loginhx"},
         [](auto &c, auto &a) { return Getloginusers(c, a[0], a[1], a[2], a[3]); }},
        {"GetBillUrlstr", {base, "d", "2", "m", "s"},
         [](auto &c, auto &a) { return GetBillUrlstr(c, a[0], a[1], a[2], a[3], a[4]); }},
        {"GetVipRefundUrlstr", {base, "o", "m", "s", "u"},
         [](auto &c, auto &a) { return GetVipRefundUrlstr(c, a[0], a[1], a[2], a[3], a[4]); }},
        {"GetShopcodeUrlstr", {base, "http://x/pay?a=1&b=2", "sub", "s", "k", "n"},
         [](auto &c, auto &a) { return GetShopcodeUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5]); }},
        {"GetPaycodeUrlstr", {base, "p", "商品", "2.5", "o", "m", "s", "g"},
         [](auto &c, auto &a) { return GetPaycodeUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"GetRefundUrlstr", {base, "t", "o", "m", "10", "3.3", "s", "u"},
         [](auto &c, auto &a) { return GetRefundUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
        {"GetQueryUrlstr", {base, "t", "o", "m"},
         [](auto &c, auto &a) { return GetQueryUrlstr(c, a[0], a[1], a[2], a[3]); }},
        {"GetPayUrlstr", {base, "134567890123456789", "", "12.345", "m", "o", "s", ""},
         [](auto &c, auto &a) { return GetPayUrlstr(c, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]); }},
    };
}

}  // namespace tovan
