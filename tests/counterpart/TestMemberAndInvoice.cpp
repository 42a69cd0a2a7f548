// The member exchange, the benefit query and the invoice service over real HTTP.
#include "tests/counterpart/CounterpartFixture.h"
#include "request/LinkCodes.h"

namespace tovan::counterpart::testing {
namespace {

using nlohmann::json;

// Sends member and invoice requests to the service and checks both the replies and the rows they
// leave in the database. MemberExchangeTest posts JSON bodies whose method member picks the
// operation, and reads balances straight from the members table. InvoiceServiceTest builds invoice
// links, posts or opens them, and follows the rsta column of the record. Within a test the steps
// build on each other: later balances, lists and refusals are right only if the earlier calls ran
// in the order shown.
class MemberExchangeTest : public CounterpartTest {
protected:
    static json Body(std::initializer_list<std::pair<const char *, std::string>> members) {
        json body = {{"appid", kAppId}, {"companyid", "8888"}};
        // The pairs are applied after the two defaults, so a pair with the same key replaces the
        // default. Values are strings, which is why amounts travel as text.
        for (const auto &[key, value] : members) body[key] = value;
        return body;
    }
    std::string Balance(const char *openid) {
        // The column holds fen and Value returns text, so 500.00 yuan reads as "50000".
        return Value(std::string("SELECT balance_fen FROM members WHERE openid = '") + openid + "'");
    }
    static constexpr const char *kZhang = "o8888M000000000000001";
};

TEST_F(MemberExchangeTest, LookupFindsMembersByPhoneOrCardAndRefusesUnknownOnes) {
    // The type member says how openid is to be read: here it carries a phone number, and the reply
    // gives back the member's real openid.
    const json byPhone = Member(Body({{"openid", "13800138000"}, {"type", "phone"}, {"method", "info"}})).json;
    EXPECT_EQ(byPhone["code"], "0");
    EXPECT_EQ(byPhone["info"]["openid"], kZhang);
    EXPECT_EQ(byPhone["info"]["balance"], 50000);
    EXPECT_EQ(byPhone["info"]["level"]["discount"], "9.5");
    EXPECT_EQ(byPhone["info"]["userinfo"][1]["value"], "张三");
    const json list = Member(Body({{"openid", "880000000001"}, {"type", "cardcode"}, {"method", "info_list"}})).json;
    EXPECT_EQ(list["chuzhi"].size(), 1u);
    EXPECT_EQ(list["carddata"].size(), 1u);
    EXPECT_EQ(list["xiaofei"][0]["total_fee"], "15.00");
    // An unknown member has its own code, -50, while a body that cannot be used gets -1.
    EXPECT_EQ(Member(Body({{"openid", "13000000000"}, {"type", "phone"}, {"method", "info"}})).json["code"], "-50");
    EXPECT_EQ(Post("/Zfmod/zfmod/getmember.php", "not json").json["code"], "-1");
    json huge = Body({{"openid", "13800138000"}, {"type", "phone"}, {"method", "info"}});
    // Two size limits apply: 100000 bytes of padding are refused in a normal JSON reply with -1,
    // while 5 << 20, or 5242880 bytes, gets HTTP status 413.
    huge["pad"] = std::string(100000, 'x');
    EXPECT_EQ(Member(huge).json["code"], "-1");
    EXPECT_EQ(Post("/Zfmod/zfmod/getmember.php", std::string(5 << 20, 'x')).status, 413);
    json wrongAccount = Body({{"openid", "13800138000"}, {"type", "phone"}, {"method", "info"}});
    // The phone number is known, so the refusal can come only from the foreign appid.
    wrongAccount["appid"] = "wxother";
    EXPECT_EQ(Member(wrongAccount).json["code"], "-1");
}

TEST_F(MemberExchangeTest, DeductionRechargeVoidAndPointsChangeTheCard) {
    // Amounts go out in fen as text, so "1234" is 12.34 yuan. The bill number identifies the
    // deduction.
    const auto pay = [&](const char *bill, const char *fen) {
        return Member(Body({{"openid", kZhang}, {"out_trade_no", bill}, {"mch_id", kMerchant}, {"discount", "1"},
                            {"device_info", "松溪茶餐厅"}, {"total_fee", fen}, {"method", "cardpay"}})).json;
    };
    EXPECT_EQ(pay("K1", "1234")["code"], "0");
    EXPECT_EQ(pay("K1", "1234")["code"], "0") << "a replay deducts nothing more";
    // 50000 - 1234 = 48766. Taking the replayed K1 twice would leave 47532.
    EXPECT_EQ(Balance(kZhang), "48766");
    // More than the balance and a zero amount are both refused. Neither may touch the card, or the
    // balances checked further down would be off.
    EXPECT_NE(pay("K2", "9999999")["code"], "0");
    EXPECT_NE(pay("K3", "0")["code"], "0");

    const json recharge = Member(Body({{"openid", kZhang}, {"out_trade_no", "C1"}, {"transaction_id", ""},
                                       {"device_info", "松溪茶餐厅"}, {"total_fee", "10000"}, {"gift_money", "1000"},
                                       {"phone", "13800138000"}, {"hyname", "张三"}, {"fkfs", "现金"}, {"shop", ""},
                                       {"beizhu", "1001 手工添加！"}, {"beiz", ""}, {"method", "vipcz"}}))
                              .json;
    EXPECT_EQ(recharge["code"], "0");
    // The gift is credited along with the payment: 48766 + 10000 + 1000 = 59766. The void takes
    // back both parts and returns the card to 48766.
    EXPECT_EQ(Balance(kZhang), "59766");
    const auto voidIt = [&] {
        return Member(Body({{"openid", kZhang}, {"out_trade_no", "C1"}, {"beizhu", "作废"}, {"method", "vipczqx"}})).json;
    };
    EXPECT_EQ(voidIt()["code"], "0");
    EXPECT_EQ(voidIt()["code"], "-1") << "a recharge is voided once";
    EXPECT_EQ(Balance(kZhang), "48766");

    // Type "0" lists deductions and "3" recharges. The flag "sjtj" asks for statistics in place of
    // single rows.
    const auto memberList = [&](const char *type, const char *flag) {
        return Get(GetVipbillUrlstr(signing, base, "20261218", "20261218", type, "8888", "'-1','0001'", kAppId, flag)).json;
    };
    const json spent = memberList("0", "0");
    ASSERT_EQ(spent.size(), 3u) << spent.dump();   // the seeded deduction, K1, the total row
    EXPECT_EQ(spent[1]["out_trade_no"], "K1");
    EXPECT_EQ(spent[1]["hyname"], "张三");
    EXPECT_EQ(spent[2]["total_fee"], 1500 + 1234);
    const json recharges = memberList("3", "0");
    EXPECT_EQ(recharges[1]["out_trade_no"], "C1");
    EXPECT_EQ(recharges[1]["rsta"], "1") << "a voided recharge";
    // The voided recharge stays in the list with its full credit, 10000 paid plus 1000 gift.
    EXPECT_EQ(recharges[1]["bill_fee"], 11000);
    const json totals = memberList("3", "sjtj");
    EXPECT_EQ(totals.back()["time_end"], "合计");
    // The sum is written as two recharges of 10000, so the gift that bill_fee includes does not
    // count here.
    EXPECT_EQ(totals.back()["total_fee"], 10000 + 10000);

    // No method member is sent, and the body is booked as points. Repeating bill J1 is refused
    // with -1, unlike the replayed payment K1, which is answered as a success.
    json points = Body({{"openid", kZhang}, {"out_trade_no", "J1"}, {"device_info", "店"}, {"total_fee", "1200"}});
    EXPECT_EQ(Member(points).json["code"], "0");
    EXPECT_EQ(Value("SELECT bonus FROM members WHERE openid = 'o8888M000000000000001'"), "1212");
    EXPECT_EQ(Member(points).json["code"], "-1");

    // This body is built without the helper because it carries no companyid. Success is "200"
    // here, not "0".
    const json mark = Member(json{{"appid", kAppId}, {"openid", kZhang}, {"fpstatus", "1"}, {"method", "fpzt"}}).json;
    EXPECT_EQ(mark["code"], "200");
    EXPECT_EQ(mark["fpstatus"], "1");
}

TEST_F(MemberExchangeTest, CardsAndVouchersAreRedeemedThroughQyhx) {
    // One method serves several kinds of code: those ending in L are boss cards, those ending in G
    // gift cards, and the QY code is a voucher. The amount is in yuan, so "66.60" comes back as
    // 6660 fen.
    const auto redeem = [&](const char *code, const char *money) {
        return Member(Body({{"openid", code}, {"username", "0001;1001"}, {"storename", "松溪茶餐厅"}, {"method", "qyhx"},
                            {"boss_money", money}})).json;
    };
    const json boss = redeem("8800000000001L", "66.60");
    EXPECT_EQ(boss["result_code"], "SUCCESS");
    EXPECT_EQ(boss["return_msg"], "L");
    EXPECT_EQ(boss["total_fee"], 6660);
    EXPECT_EQ(boss["names"], "陈总");
    EXPECT_EQ(redeem("8800000000001L", "1")["result_code"], "SUCCESS") << "a boss card is used again and again";
    EXPECT_EQ(redeem("6600000000001G", "50")["result_code"], "SUCCESS");
    EXPECT_EQ(redeem("6600000000001G", "50")["result_code"], "FAIL") << "a gift card is used once";
    EXPECT_EQ(redeem("9900000000000L", "5")["result_code"], "FAIL");

    // The redemption was sent without a bill number, so the refund must use the one the service
    // returned in the boss card reply. A second refund of it fails.
    const auto refund = [&] {
        return Member(Body({{"out_trade_no", boss["out_trade_no"].get<std::string>()}, {"storename", "店"},
                            {"openid", boss["out_trade_no"].get<std::string>()}, {"method", "qytk"}})).json;
    };
    EXPECT_EQ(refund()["return_code"], "SUCCESS");
    EXPECT_EQ(refund()["return_code"], "FAIL");

    // A voucher is answered with code and msg, not with result_code as the cards are. Redeeming it
    // again gives -40.
    const json voucher = redeem("QY20261218001", "");
    EXPECT_EQ(voucher["code"], "0");
    EXPECT_EQ(voucher["msg"]["prize"], "免费招牌奶茶一杯");
    EXPECT_EQ(redeem("QY20261218001", "")["code"], "-40");

    const auto query = [&](const std::string &token) {
        return Post("/wxvipcard/exchange/showQrCode",
                    json{{"sub_appid", kAppId}, {"changeId", "QY20261218001"}, {"token", token}}.dump()).json;
    };
    const std::string exchangeKey = LoadDeploySettings(SourcePath("demo/deploy.ini")).keys.exchangeKey;
    // The token is the MD5 of the appid followed directly by the exchange key, read here from the
    // same deploy settings. Status 4 is what the query shows once the voucher has been redeemed
    // above; a wrong token gives -1.
    const json found = query(Md5Hex(std::string(kAppId) + exchangeKey));
    EXPECT_EQ(found["code"], "0");
    EXPECT_EQ(found["msg"]["status"], "4");
    EXPECT_EQ(query("0123")["code"], "-1");
}

// Covers the invoice routes. Link makes the rsg value, State reads the rsta of one order as text,
// and Action posts a JSON body and returns the parsed reply.
class InvoiceServiceTest : public CounterpartTest {
protected:
    std::string Link(const std::string &order, const std::string &amount, const std::string &remark,
                     const std::string &kind, int digit) {
        LinkContext context;
        context.tables = &links;
        context.companyId = "8888";
        context.shopId = "0001";
        context.invoiceQrDays = "0";
        // A fixed digit makes the link repeatable. The tests pass different digits, so decoding is
        // tried with more than one. It is captured by value because the callback is stored in the
        // context.
        context.linkDigit = [digit] { return digit; };
        return InvoiceLinkParam(context, order, amount, remark, kind);
    }
    std::string State(const std::string &order) { return Value("SELECT rsta FROM invoices WHERE ddh = '" + order + "'"); }
    json Action(const char *path, const json &body) { return Post(path, body.dump()).json; }
};

TEST_F(InvoiceServiceTest, RegistrationScanAndIssueMoveTheRecordThroughItsStates) {
    const std::string order = "88880001S20261218120000bf";
    const json registered = Post("/invoice/fp/FPprint.php", json{{"rsg", Link(order, "12.50", "午餐", "0~1", 3)}}.dump()).json;
    EXPECT_EQ(registered["code"], "1");
    // The record starts at -1, moves to 0 when the page is opened, to 3 when a title is sent, and
    // to 4 when it is reversed.
    EXPECT_EQ(State(order), "-1");
    // The last link argument is split at the tilde: "0~1" is stored as 现金 with type 1. The amount
    // 12.50 becomes 1250 fen.
    EXPECT_EQ(Value("SELECT remark || '|' || fptype || '|' || fkfs || '|' || amount_fen FROM invoices WHERE ddh = '" + order + "'"),
              "午餐|1|现金|1250");
    EXPECT_EQ(Post("/invoice/fp/FPprint.php", json{{"rsg", "garbage"}}.dump()).json["code"], "0");

    // The link goes into a query string here, so it has to be percent-encoded; in the JSON bodies
    // it is sent as it is.
    const std::string page = "/invoice/fp/gotoFP.php?rsg=" + PercentEncode(Link(order, "12.50", "", "0~1", 0));
    EXPECT_NE(Get(page).body.find("form"), std::string::npos);
    EXPECT_EQ(State(order), "0");
    // The reply is not looked at; the state read next shows that sending the title issued the
    // invoice.
    Get(page + "&title=" + PercentEncode("某某公司"));
    EXPECT_EQ(State(order), "3");
    // Once the order is issued it cannot be registered again, even with a valid new link.
    EXPECT_EQ(Post("/invoice/fp/FPprint.php", json{{"rsg", Link(order, "12.50", "", "0", 8)}}.dump()).json["code"], "0");

    EXPECT_EQ(Action("/invoice/fp/FPemail.php", {{"C", "8888"}, {"B", order}, {"email", "a@b.cn"}})["code"], "1");
    EXPECT_EQ(Action("/invoice/fp/FPemail.php", {{"C", "8888"}, {"B", order}, {"email", "ab.cn"}})["code"], "0");
    const Reply pdf = Get("/invoice/fp/downfpget.php?sjid=8888&bill=" + order);
    EXPECT_EQ(pdf.body.rfind("%PDF-", 0), 0u);
    EXPECT_NE(pdf.body.find("%%EOF"), std::string::npos);
    // On this route 0 means done and 1 refused, the reverse of the registration and e-mail routes
    // above.
    EXPECT_EQ(Action("/invoice/fp/api/", {{"C", "8888"}, {"B", order}, {"M", "red"}})["code"], "0");
    EXPECT_EQ(State(order), "4");
    EXPECT_EQ(Action("/invoice/fp/api/", {{"C", "8888"}, {"B", order}, {"M", "red"}})["code"], "1");
    // The document can still be fetched after the reversal.
    EXPECT_EQ(Get("/invoice/fp/api/getpdf.php?sjid=8888&B=" + order).status, 200);
    EXPECT_EQ(Get("/invoice/fp/api/getpdf.php?sjid=8888&B=88880001SDEMO0006").status, 404);
}

TEST_F(InvoiceServiceTest, TheServiceBaseVariantAndTheNewModeRegisterToo) {
    // The doubled slash in the path has to reach the registration too, this time by GET and with
    // the link in the query.
    const Reply get = Get("/Zfmod//zfmod/FPprint.php?rsg=" + Link("88880001SREL1", "8", "", "0", 5));
    EXPECT_EQ(get.json["code"], "1") << get.body;
    const json fresh = Post("/invoice/fp/FPprintNew.php",
                            json{{"rsg", Link("88880001SREL2", "9.9", "", "微信~2", 4)}, {"userid", "1001~前台"}}.dump()).json;
    EXPECT_EQ(fresh["code"], "1");
    // The userid is kept whole, tilde included, while "微信~2" is split and only its first part
    // lands in fkfs.
    EXPECT_EQ(Value("SELECT userid || '|' || fkfs FROM invoices WHERE ddh = '88880001SREL2'"), "1001~前台|微信");
}

TEST_F(InvoiceServiceTest, VoidExtendPushAndTheListFollowTheRecords) {
    const json body = {{"C", "8888"}, {"B", "88880001SDEMO0006"}};
    // Takes a copy of the body, so each action starts from the same company and order and differs
    // only in M.
    auto with = [&](const char *m) { json b = body; b["M"] = m; return b; };
    EXPECT_EQ(Action("/WxFoods/zfmod/sendfpB.php", with("push"))["code"], "0");
    // Voiding sets -3 and works once; delay then brings the voided record back to -1. Swapping
    // these calls would change the expected codes.
    EXPECT_EQ(Action("/invoice/fp/FPdelay.php", with("zf"))["code"], "0");
    EXPECT_EQ(State("88880001SDEMO0006"), "-3");
    EXPECT_EQ(Action("/invoice/fp/FPdelay.php", with("zf"))["code"], "1");
    EXPECT_EQ(Action("/invoice/fp/FPdelay.php", with("delay"))["code"], "0");
    EXPECT_EQ(State("88880001SDEMO0006"), "-1");
    EXPECT_EQ(Action("/invoice/fp/FPdelay.php", {{"C", "8888"}, {"B", "88880001SDEMO0001"}, {"M", "zf"}})["code"], "1");

    // With "fp" the flag filters by state: "0" gives five records, "1" the issued one. With the js
    // values it carries the text to search for, such as a full order number for js1 or a part of
    // one for js3.
    const auto list = [&](const char *fkid, const char *flag) {
        return Get(GetFkfsBillUrlstr(signing, base, "2026-12-17", "2026-12-18", "0", fkid, "8888", "'-1','0001'", "", flag)).json;
    };
    EXPECT_EQ(list("fp", "0").size(), 5u);
    const json issued = list("fp", "1");
    ASSERT_EQ(issued.size(), 1u);
    // Amounts in this list are text in yuan, unlike the fen numbers of the member lists.
    EXPECT_EQ(issued[0]["total_fee"], "32.00");
    EXPECT_EQ(issued[0]["area"], "8888S0001");
    EXPECT_EQ(list("js1", "88880001SDEMO0002")[0]["rsta"], "4");
    EXPECT_EQ(list("js3", "DEMO000").size(), 5u);
    EXPECT_EQ(list("js2", "88")[0]["ddh"], "88880001SDEMO0007");
}

}  // namespace
}  // namespace tovan::counterpart::testing
