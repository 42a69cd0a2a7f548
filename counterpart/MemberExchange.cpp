/*
 * Answers member-card requests sent as JSON: lookup, payment, points, top-up and its reversal,
 * invoice status, and the redeeming or refunding of cards and vouchers. Call checks the body and,
 * for most methods, the shop's member account, then runs one branch per method inside a
 * transaction. The balances in members are changed together with a matching row in member_orders,
 * points or recharges, and the order numbers in those rows are what stop a repeated request from
 * being booked twice. BenefitQuery is a separate, read-only entry with its own token check.
 */
#include "counterpart/MemberExchange.h"

#include <cctype>

#include "request/Signing.h"
#include "request/JsonLimits.h"
#include "request/TextCodec.h"

namespace tovan::counterpart {

namespace {

using Body = nlohmann::json;

// Lets callers send a value as a string or as a bare number: "5" and 5 both give the text 5. A
// missing key and null both give an empty string, which is why later checks test only for
// emptiness.
std::string Text(const Body &body, const char *key) {
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string Code(const std::string &code, const std::string &msg) {
    return ReplyText(OrderedJson{{"code", code}, {"msg", msg}});
}

OrderedJson MemberRecord(const Row &m) {
    return {{"openid", m.at("openid")},
            {"cardcode", m.at("cardcode")},
            {"level", {{"name", m.at("level_name")}, {"discount", m.at("discount")}}},
            {"balance", Int(m, "balance_fen")},
            {"bonus", m.at("bonus")},
            {"userinfo", OrderedJson::array({{{"name", "手机号"}, {"value", m.at("phone")}},
                                             {{"name", "姓名"}, {"value", m.at("name")}}})},
            {"fpstatus", m.at("fpstatus")}};
}

}  // namespace

// Refusals inside the transaction are ordinary return values, not exceptions. Each branch
// therefore finishes its checks before its first write, and a new check belongs there too, or a
// refused request would leave a partial change behind.
std::string MemberExchange::Call(const std::string &bodyBytes) {
    if (bodyBytes.size() > kMaxJsonBody) return Code("-1", "请求数据过大");
    const Body body = ParseOutsideJson<Body>(ReplyBytesToUtf8(bodyBytes));
    if (!body.is_object()) return Code("-1", "请求数据格式错误");
    auto &db = context_.db;
    const std::string method = Text(body, "method");
    const std::string company = Text(body, "companyid");
    const std::string openid = Text(body, "openid");
    // Taken once, so the timestamps one request writes to several columns agree with each other.
    const std::string now = TimeDigits(context_.Now());
    // The search runs only when a branch calls it. An empty company matches a member of any
    // company, which is why the company is bound twice.
    auto member = [&]() {
        return First(db.Query("SELECT * FROM members WHERE openid = ? AND (companyid = ? OR ? = '')",
                              {openid, company, company}));
    };

    // Every operation but the card and voucher redemption names the shop's member account.
    const std::string appid = Text(body, "appid");
    // The test for a non-empty appid_wx keeps a request without an appid from matching shops that
    // have none configured.
    if (method != "qyhx" && method != "qytk" &&
        db.Query("SELECT 1 FROM shops WHERE appid_wx = ? AND appid_wx <> '' AND (companyid = ? OR ? = '')",
                 {appid, company, company})
            .empty())
        return Code("-1", "会员账号(appid)不存在");

    try {
        return db.Transaction([&]() -> std::string {
            if (method == "info" || method == "info_list") {
                // For the two lookups the request's openid field holds a card code or a phone
                // number. The column name is chosen from two fixed words, and the value itself is
                // bound.
                const bool byPhone = Text(body, "type") == "phone";
                const auto m = First(db.Query(std::string("SELECT * FROM members WHERE companyid = ? AND ") +
                                                  (byPhone ? "phone" : "cardcode") + " = ?",
                                              {company, openid}));
                if (!m) return Code("-50", "会员不存在");
                OrderedJson reply = {{"code", "0"}, {"msg", "ok"}, {"info", MemberRecord(*m)}};
                if (method == "info_list") {
                    // The histories are keyed by the openid of the row just found, since the
                    // request's own openid field is a card code or phone number here.
                    const std::vector<Value> who = {m->at("openid")};
                    OrderedJson spent = OrderedJson::array(), deposits = OrderedJson::array(),
                                redeemed = OrderedJson::array();
                    for (const Row &r : db.Query("SELECT * FROM member_orders WHERE openid = ? ORDER BY time_end", who))
                        spent.push_back({{"create_time", DigitsToDashed(r.at("time_end"))},
                                         {"out_trade_no", r.at("out_trade_no")},
                                         {"is_balance", "1"},
                                         {"total_fee", FenToYuanText(Int(r, "total_fen"))},
                                         {"bonus", "0"},
                                         {"storename", r.at("device_info")}});
                    for (const Row &r : db.Query("SELECT * FROM recharges WHERE openid = ? AND voided = 0 ORDER BY time_end", who))
                        deposits.push_back({{"create_time", DigitsToDashed(r.at("time_end"))},
                                            {"o_transaction_id", r.at("out_trade_no")},
                                            {"deposit", FenToYuanText(Int(r, "total_fen"))},
                                            {"gift", FenToYuanText(Int(r, "gift_fen"))},
                                            {"storename", r.at("device_info")}});
                    // Status 4 marks a redeemed benefit; those still open are left out of the
                    // history.
                    for (const Row &r : db.Query("SELECT * FROM benefits WHERE openid = ? AND status = '4' ORDER BY "
                                                 "redeemed_time", who))
                        redeemed.push_back({{"update_time", DigitsToDashed(r.at("redeemed_time"))},
                                            {"code", r.at("change_id")},
                                            {"award", r.at("prize")},
                                            {"storename", r.at("storename")}});
                    reply["xiaofei"] = spent;
                    reply["chuzhi"] = deposits;
                    reply["carddata"] = redeemed;
                }
                return ReplyText(reply);
            }
            // Pays from the card balance. Looking the bill up before the balance matters: a repeat
            // of a payment that emptied the card must still be answered as paid, not as short of
            // funds.
            if (method == "cardpay") {
                const auto m = member();
                if (!m) return Code("-50", "会员不存在");
                const auto fee = ParseAmountFen(Text(body, "total_fee"));
                const std::string bill = Text(body, "out_trade_no");
                if (!fee || *fee <= 0) return Code("-1", "扣款金额必须大于0");
                if (bill.empty()) return Code("-1", "订单号不能为空");
                // A repeat with the same amount and member is answered with success and no second
                // debit. If bill A was booked at 500, sending A with 500 again gives code 0, while
                // A with 600 gives -1.
                if (const auto done = First(db.Query("SELECT * FROM member_orders WHERE out_trade_no = ?", {bill})))
                    return Int(*done, "total_fen") == *fee && done->at("openid") == openid ? Code("0", "扣款成功")
                                                                                           : Code("-1", "订单号重复");
                // A balance equal to the fee is enough and leaves the card at zero.
                if (Int(*m, "balance_fen") < *fee) return Code("-2", "会员卡余额不足");
                db.Run("UPDATE members SET balance_fen = balance_fen - ? WHERE openid = ?", {*fee, openid});
                db.Run("INSERT INTO member_orders (out_trade_no, openid, companyid, total_fen, time_end, device_info) "
                       "VALUES (?,?,?,?,?,?)",
                       {bill, openid, m->at("companyid"), *fee, now, Text(body, "device_info")});
                return Code("0", "扣款成功");
            }
            if (method.empty()) {   // manual points carry no method key
                const auto m = member();
                if (!m) return Code("-50", "会员不存在");
                const auto fee = ParseAmountFen(Text(body, "total_fee"));
                const std::string bill = Text(body, "out_trade_no");
                // Points arrive in the form of an amount, where 100 parsed units make one point:
                // 300 adds 3, and 250 is refused because of its remainder of 50.
                if (!fee || *fee % 100 != 0) return Code("-1", "积分必须为整数");
                if (bill.empty()) return Code("-1", "流水号不能为空");
                // Unlike a card payment, a repeated number is refused here even when its content
                // is the same.
                if (!db.Query("SELECT 1 FROM points WHERE out_trade_no = ?", {bill}).empty())
                    return Code("-1", "该流水号已经积分");
                const std::int64_t points = *fee / 100;
                // A negative value takes points away, but not below zero: with a bonus of 2, a
                // change of -3 is refused.
                if (Int(*m, "bonus") + points < 0) return Code("-1", "会员积分不足");
                db.Run("UPDATE members SET bonus = bonus + ? WHERE openid = ?", {points, openid});
                db.Run("INSERT INTO points (out_trade_no, openid, companyid, points, time_end, device_info) "
                       "VALUES (?,?,?,?,?,?)",
                       {bill, openid, m->at("companyid"), points, now, Text(body, "device_info")});
                return Code("0", "积分成功");
            }
            if (method == "vipcz") {
                const auto m = member();
                if (!m) return Code("-50", "会员不存在");
                const auto total = ParseAmountFen(Text(body, "total_fee"));
                const auto gift = ParseAmountFen(Text(body, "gift_money"));
                const std::string bill = Text(body, "out_trade_no");
                if (!total || !gift || *total < 0 || *gift < 0) return Code("-1", "充值金额无效");
                // Either part may be zero, so a gift alone is accepted, but a top-up that adds
                // nothing is not.
                if (*total + *gift == 0) return Code("-1", "充值金额必须大于0");
                if (bill.empty()) return Code("-1", "订单号不能为空");
                if (!db.Query("SELECT 1 FROM recharges WHERE out_trade_no = ?", {bill}).empty())
                    return Code("-1", "充值订单号重复");
                // The balance grows by both parts at once, while the recharge row keeps them apart
                // so that a reversal can work out the same sum again.
                db.Run("UPDATE members SET balance_fen = balance_fen + ? WHERE openid = ?", {*total + *gift, openid});
                db.Run("INSERT INTO recharges (out_trade_no, openid, companyid, total_fen, gift_fen, transaction_id, "
                       "device_info, fkfs, shop, pos, beizhu, beiz, time_end) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                       {bill, openid, m->at("companyid"), *total, *gift, Text(body, "transaction_id"),
                        Text(body, "device_info"), Text(body, "fkfs"), Text(body, "shop"), Text(body, "pos"),
                        Text(body, "beizhu"), Text(body, "beiz"), now});
                return Code("0", "充值成功");
            }
            if (method == "vipczqx") {
                const auto m = member();
                if (!m) return Code("-50", "会员不存在");
                const auto r = First(db.Query("SELECT * FROM recharges WHERE out_trade_no = ? AND openid = ?",
                                              {Text(body, "out_trade_no"), openid}));
                if (!r) return Code("-1", "充值订单不存在");
                if (r->at("voided") != "0") return Code("-1", "该充值订单已经作废");
                // Takes back the gift along with the paid amount. A top-up of 1000 with a gift of
                // 100 needs a balance of at least 1100, so one that has been partly spent may no
                // longer be reversible.
                const std::int64_t credit = Int(*r, "total_fen") + Int(*r, "gift_fen");
                if (Int(*m, "balance_fen") < credit) return Code("-1", "会员卡余额不足，无法作废");
                db.Run("UPDATE members SET balance_fen = balance_fen - ? WHERE openid = ?", {credit, openid});
                // The voided flag makes a second reversal fail the check above, and also removes
                // the top-up from the member's deposit history.
                db.Run("UPDATE recharges SET voided = 1 WHERE out_trade_no = ?", {r->at("out_trade_no")});
                return Code("0", "作废成功");
            }
            if (method == "fpzt") {
                const std::string status = Text(body, "fpstatus");
                if (!member()) return Code("-50", "会员不存在");
                if (status != "0" && status != "1") return Code("-1", "开票状态无效");
                db.Run("UPDATE members SET fpstatus = ? WHERE openid = ?", {status, openid});
                // Success is reported as code 200 here, not as the 0 that the other methods use.
                return ReplyText(OrderedJson{{"code", "200"}, {"msg", "标记成功"}, {"fpstatus", status}});
            }
            if (method == "qyhx") {
                const std::string who = Text(body, "username");
                // Takes the text before the first semicolon: "7;till" gives shop "7". Without a
                // semicolon the entire name is used.
                const std::string shopId = who.substr(0, who.find(';'));
                // In this method openid carries the card or voucher code, and its last letter, in
                // either case, picks the table: L or G means cards, anything else benefits.
                // Calling back() on an empty string is undefined, hence the test, and toupper
                // needs the unsigned cast for bytes above 127.
                const char last = openid.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(openid.back())));
                if (last == 'L' || last == 'G') {
                    // Failures here carry both result_code with return_msg and code with msg,
                    // matching the keys of the success reply below.
                    auto refuse = [](const std::string &msg) {
                        return ReplyText(OrderedJson{{"result_code", "FAIL"}, {"return_msg", msg}, {"code", "-40"}, {"msg", msg}});
                    };
                    const auto card = First(db.Query("SELECT * FROM cards WHERE code = ? AND companyid = ?", {openid, company}));
                    if (!card) return refuse("卡券不存在");
                    const auto money = ParseAmountYuan(Text(body, "boss_money"));
                    if (!money || *money <= 0) return refuse("核销金额无效");
                    // Cards stored with kind G can be used once, judged by a successful order that
                    // holds their code. Other kinds can be redeemed repeatedly. The stored kind
                    // decides this, not the last letter of the code.
                    if (card->at("kind") == "G" &&
                        !db.Query("SELECT 1 FROM orders WHERE way = 'card' AND card_code = ? AND state = 'SUCCESS'", {openid}).empty())
                        return refuse("该礼品卡已经使用");
                    const std::string bill = NewId(company + shopId + "H", context_.Now());
                    // The order is booked with its full value as total and zero as cash. Storing
                    // the card code is what lets the single-use check find this order later.
                    db.Run("INSERT INTO orders (bill, way, companyid, shopid, total_fen, cash_fen, state, transaction_id, "
                           "time_end, created, operator, device_info, card_code) VALUES (?, 'card', ?,?,?, 0, 'SUCCESS', ?,?,?,?,?,?)",
                           {bill, company, shopId, *money, "C" + bill, now, now, who, Text(body, "storename"), openid});
                    return ReplyText(OrderedJson{{"result_code", "SUCCESS"},
                                                 {"return_msg", card->at("kind")},
                                                 {"out_trade_no", bill},
                                                 {"time_end", now},
                                                 {"total_fee", *money},
                                                 {"cardcode", card->at("cardcode")},
                                                 {"names", card->at("names")},
                                                 {"code", "0"},
                                                 {"msg", "核销成功"}});
                }
                const auto benefit = First(db.Query("SELECT * FROM benefits WHERE change_id = ? AND appid = ?",
                                                    {openid, Text(body, "appid")}));
                if (!benefit) return Code("-1", "权益凭证不存在");
                // Status 4 is final for a voucher: no branch here sets it back, so each can be
                // redeemed once.
                if (benefit->at("status") == "4") return Code("-40", "该权益已经被核销，不能重复核销");
                // The redeeming company is filled in only if the voucher had none; an existing
                // owner is kept.
                db.Run("UPDATE benefits SET status = '4', redeemed_time = ?, storename = ?, username = ?, "
                       "companyid = CASE WHEN companyid = '' THEN ? ELSE companyid END WHERE change_id = ?",
                       {now, Text(body, "storename"), who, company, openid});
                return ReplyText(OrderedJson{
                    {"code", "0"},
                    {"msg", {{"changeId", openid}, {"prize", benefit->at("prize")}, {"status", "4"}}}});
            }
            if (method == "qytk") {
                auto refuse = [](const std::string &msg, const std::string &bill) {
                    return ReplyText(OrderedJson{{"return_code", "FAIL"}, {"return_msg", msg}, {"out_trade_no", bill}});
                };
                const std::string bill = Text(body, "out_trade_no");
                // Limiting the search to card orders of this company keeps orders paid in other
                // ways from being refunded through this method.
                const auto order = First(db.Query("SELECT * FROM orders WHERE bill = ? AND way = 'card' AND companyid = ?",
                                                  {bill, company}));
                if (!order) return refuse("订单不存在", bill);
                if (order->at("state") == "REFUND") return refuse("该订单已经退款", bill);
                // The new state blocks a second refund and also frees a G card, since its
                // single-use check counts only orders in state SUCCESS.
                db.Run("UPDATE orders SET state = 'REFUND' WHERE bill = ?", {bill});
                // The statement names no columns, so the six values depend on the column order of
                // the refunds table. The refund covers the order's full total.
                db.Run("INSERT INTO refunds VALUES (?,?,?,?, '', '')",
                       {NewId("R", context_.Now()), bill, Int(*order, "total_fen"), now});
                return ReplyText(OrderedJson{{"return_code", "SUCCESS"}, {"return_msg", "退款成功"}, {"out_trade_no", bill}});
            }
            return Code("-1", "未知的操作:" + method);
        });
    } catch (const std::exception &e) {
        return Code("-1", std::string("系统错误:") + e.what());
    }
}

// Reports a voucher in whatever status it has, redeemed or not, and changes nothing. Both the
// voucher id and the appid must match, so a caller sees only vouchers that belong to the appid its
// token was made for.
std::string MemberExchange::BenefitQuery(const std::string &bodyBytes) {
    if (bodyBytes.size() > kMaxJsonBody) return Code("-1", "请求数据过大");
    const Body body = ParseOutsideJson<Body>(ReplyBytesToUtf8(bodyBytes));
    if (!body.is_object()) return Code("-1", "请求数据格式错误");
    const std::string appid = Text(body, "sub_appid");
    // The token must equal the MD5 hex text of the appid followed directly by the exchange key.
    // The comparison is exact, so letter case counts, and an empty appid is refused before any
    // hash is computed.
    if (appid.empty() || Text(body, "token") != Md5Hex(appid + context_.deploy.keys.exchangeKey))
        return Code("-1", "token验证失败");
    const auto benefit = First(context_.db.Query("SELECT * FROM benefits WHERE change_id = ? AND appid = ?",
                                                 {Text(body, "changeId"), appid}));
    if (!benefit) return Code("-1", "权益凭证不存在");
    return ReplyText(OrderedJson{{"code", "0"},
                                 {"msg",
                                  {{"changeId", benefit->at("change_id")},
                                   {"prize", benefit->at("prize")},
                                   {"status", benefit->at("status")},
                                   {"openid", benefit->at("openid")}}}});
}

}  // namespace tovan::counterpart
