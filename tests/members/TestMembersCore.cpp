// The member exchange's bodies and replies, the lookup record and summary, the order numbers,
// and the amount, preset and reply rules of the deduction, recharge, void and points windows.
#include "members/CardDeduction.h"
#include "members/ManualPoints.h"
#include "members/MemberExchange.h"
#include "members/MemberLookup.h"
#include "members/MemberOrderNumber.h"
#include "members/Recharge.h"

#include <QSet>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tovan;

namespace {

// UTF-8 text compares directly with the literals in the tests and stays readable when googletest
// prints a mismatch.
std::string u(const QString &text) { return text.toStdString(); }

// A logged-in session for the bodies and order numbers. The shop name contains a quote and a
// backslash, so the tests that write it into JSON also exercise the escaping.
SessionInfo Shop() {
    SessionInfo s;
    s.LoginName = QStringLiteral("1001");
    s.companyid = QStringLiteral("8888");
    s.shopid = QStringLiteral("0001");
    s.appid_wx = QStringLiteral("wx6a");
    s.mchid_wx = QStringLiteral("1900012345");
    s.shopname = QStringLiteral("松溪\"茶\\餐厅");
    return s;
}

// Keys of a body in their order.
std::vector<std::string> Keys(const QByteArray &body) {
    // ordered_json keeps the keys as they stand in the text. The plain json type sorts them, and
    // the order could then not be checked. Invalid JSON throws here and fails the test.
    const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(body.toStdString());
    std::vector<std::string> keys;
    for (const auto &[key, value] : parsed.items()) keys.push_back(key);
    return keys;
}

}  // namespace

// Compares complete key lists, so a missing or an additional key fails just like a changed order.
// The order differs between requests: the lookup begins with companyid, the others with appid.
TEST(MemberBodies, KeysInTheirFixedOrder) {
    const SessionInfo s = Shop();
    // Left at its defaults, which shows that the recharge body writes its keys even when there is
    // nothing to put in them.
    RechargeRequest r;
    using Keys_ = std::vector<std::string>;
    EXPECT_EQ(Keys(MemberInfoBody(s, QStringLiteral("13800138000"), LookupType::Phone)),
              (Keys_{"companyid", "appid", "openid", "type", "method"}));
    EXPECT_EQ(Keys(CardPayBody(s, QStringLiteral("o1"), QStringLiteral("K1"), 29)),
              (Keys_{"appid", "openid", "out_trade_no", "mch_id", "discount", "companyid", "device_info", "total_fee",
                     "method"}));
    // The points body is the only one here without a method key.
    EXPECT_EQ(Keys(ManualPointsBody(s, QStringLiteral("o1"), QStringLiteral("S1"), 12)),
              (Keys_{"appid", "openid", "out_trade_no", "companyid", "device_info", "total_fee"}));
    // pos is in the list because a till name is passed. The next test passes an empty one, and the
    // key is gone.
    EXPECT_EQ(Keys(RechargeBody(s, r, QStringLiteral("前台1号"))),
              (Keys_{"appid", "companyid", "openid", "out_trade_no", "transaction_id", "device_info", "total_fee",
                     "gift_money", "phone", "hyname", "fkfs", "shop", "pos", "beizhu", "beiz", "method"}));
    EXPECT_EQ(Keys(RechargeVoidBody(s, QStringLiteral("o1"), QStringLiteral("C1"))),
              (Keys_{"appid", "companyid", "openid", "out_trade_no", "beizhu", "method"}));
    EXPECT_EQ(Keys(BossCardRefundBody(s, QStringLiteral("H1"), QStringLiteral("8800000000001L"))),
              (Keys_{"appid", "companyid", "out_trade_no", "storename", "openid", "method"}));
}

// Compares the exact text for three bodies. Amounts are JSON strings, Chinese characters stay as
// they are, and the quote and backslash in the shop name are escaped.
TEST(MemberBodies, ValuesAreStringsAndQuotesStayInside) {
    const SessionInfo s = Shop();
    EXPECT_EQ(CardPayBody(s, QStringLiteral("o1"), QStringLiteral("88880001K1"), 1234).toStdString(),
              R"({"appid":"wx6a","openid":"o1","out_trade_no":"88880001K1","mch_id":"1900012345","discount":"1",)"
              R"("companyid":"8888","device_info":"松溪\"茶\\餐厅","total_fee":"1234","method":"cardpay"})");
    EXPECT_EQ(MemberInfoBody(s, QStringLiteral("880000000001"), LookupType::CardCode).toStdString(),
              R"({"companyid":"8888","appid":"wx6a","openid":"880000000001","type":"cardcode","method":"info"})");
    // Points are multiplied by a hundred and keep their sign, so -3 becomes -300.
    EXPECT_EQ(ManualPointsBody(s, QStringLiteral("o1"), QStringLiteral("S1"), -3).toStdString(),
              R"({"appid":"wx6a","openid":"o1","out_trade_no":"S1","companyid":"8888","device_info":"松溪\"茶\\餐厅",)"
              R"("total_fee":"-300"})");
    RechargeRequest r;
    r.remark = QStringLiteral("备\"注\\");
    // Already in fen and therefore sent unchanged, 12 as 12. The gift is not set and goes out as
    // 0.
    r.rechargeFen = 12;
    const auto recharge = nlohmann::ordered_json::parse(RechargeBody(s, r, QString()).toStdString());
    // An empty till name leaves the key out altogether, whereas an empty shop, checked below,
    // stays in the body as an empty string.
    EXPECT_FALSE(recharge.contains("pos"));
    EXPECT_EQ(recharge["beiz"], "备\"注\\");
    // beizhu is built from the login name and a fixed text, while beiz carries the remark from the
    // request. The void body uses beizhu with a text of its own.
    EXPECT_EQ(recharge["beizhu"], "1001 手工添加！");
    EXPECT_EQ(recharge["total_fee"], "12");
    EXPECT_EQ(recharge["gift_money"], "0");
    EXPECT_EQ(recharge["shop"], "");
    EXPECT_EQ(nlohmann::ordered_json::parse(RechargeVoidBody(s, QStringLiteral("o"), QStringLiteral("C")).toStdString())
                  ["beizhu"],
              "1001 作废！");
}

// Only builds the request and sends nothing. The path is appended directly to the base address,
// which ends in a slash here.
TEST(MemberRequest, PostToTheExchangeWithoutFollowingRedirects) {
    const ExchangeRequest request = MemberRequest(QStringLiteral("http://127.0.0.1:9/Zfmod/"), "{}");
    EXPECT_EQ(request.method, ExchangeRequest::Method::Post);
    EXPECT_EQ(u(request.url), "http://127.0.0.1:9/Zfmod/zfmod/getmember.php");
    EXPECT_EQ(request.redirects, Redirects::Keep);
}

// A reply must be one JSON object from the first character to the last. Text before the object, an
// array and an empty reply all give no value.
TEST(MemberReplies, OnlyAWholeJsonObjectCounts) {
    EXPECT_FALSE(ReadMemberReply(QStringLiteral("garbage{\"code\":\"0\"}")));
    EXPECT_FALSE(ReadMemberReply(QStringLiteral("[1]")));
    EXPECT_FALSE(ReadMemberReply(QString()));
    // The brackets are balanced, so this is well-formed JSON. It is refused for its depth of
    // 100000 levels alone.
    EXPECT_FALSE(ReadMemberReply(QStringLiteral("{\"code\":\"0\",\"msg\":") + QString(100000, QLatin1Char('[')) +
                                 QString(100000, QLatin1Char(']')) + QStringLiteral("}")));
    // A code sent as a number is read as its text, so later comparisons need to handle only one
    // form.
    const auto numeric = ReadMemberReply(QStringLiteral(R"({"code":-50,"msg":"无"})"));
    // ASSERT and not EXPECT, because the next lines dereference the value.
    ASSERT_TRUE(numeric);
    EXPECT_EQ(u(numeric->code), "-50");
    EXPECT_FALSE(numeric->Succeeded());
    // The code alone decides success; the message may be missing.
    EXPECT_TRUE(ReadMemberReply(QStringLiteral(R"({"code":"0"})"))->Succeeded());
}

// Eleven characters pass and ten do not. Only the length differs between the first two cases.
TEST(Lookup, OnlyCodesLongerThanTenCharacters) {
    EXPECT_TRUE(LookupCodeAccepted(QStringLiteral("13800138000")));
    EXPECT_FALSE(LookupCodeAccepted(QStringLiteral("1380013800")));
    EXPECT_FALSE(LookupCodeAccepted(QString()));
}

TEST(Lookup, RecordAndSummaryWithDefaults) {
    // The userinfo list mixes the wanted entries with others: name and phone are picked by their
    // labels, and the birthday does not appear in the summary.
    const LookupOutcome full = DecideLookupReply(
        QStringLiteral(R"({"code":"0","msg":"ok","info":{"openid":"o1","cardcode":"880000000001",)"
                       R"("level":{"name":"金卡会员","discount":"9.5"},"balance":8850,"bonus":1200,)"
                       R"("userinfo":[{"name":"姓名","value":"张三"},{"name":"生日","value":"x"},)"
                       R"({"name":"手机号","value":"13800138000"}]}})"),
        QStringLiteral("获取会员资料出错！！"));
    ASSERT_TRUE(full.member);
    EXPECT_EQ(u(full.member->phone), "13800138000");
    EXPECT_EQ(u(full.member->name), "张三");
    // Name and phone appear in the order in which the reply lists them. The balance of 8850 fen is
    // shown as 88.5, without a trailing zero.
    EXPECT_EQ(u(MemberSummary(*full.member)),
              " 卡号:880000000001\r\n 姓名:张三 手机号:13800138000\r\n 会员类型:金卡会员 折扣:9.5\r\n 当前余额:88.5 当前积分:1200");
    // With only openid and balance given, the rest falls back to defaults: an empty card code, an
    // empty line for name and phone, an unknown level, discount 10 and 0 points.
    const LookupOutcome bare = DecideLookupReply(QStringLiteral(R"({"code":"0","info":{"openid":"o3","balance":50000}})"),
                                                 QStringLiteral("获取会员资料出错！！"));
    ASSERT_TRUE(bare.member);
    EXPECT_EQ(u(MemberSummary(*bare.member)), " 卡号:\r\n\r\n 会员类型:未知 折扣:10\r\n 当前余额:500 当前积分:0");
}

// A reply, the text the calling window puts in front of errors, and the message expected from the
// two.
struct LookupFailure { const char *reply; const char *prefix; const char *message; };
class LookupFailures : public testing::TestWithParam<LookupFailure> {};
TEST_P(LookupFailures, ShowTheirText) {
    const LookupOutcome o = DecideLookupReply(QString::fromUtf8(GetParam().reply), QString::fromUtf8(GetParam().prefix));
    EXPECT_FALSE(o.member);
    EXPECT_EQ(u(o.message), GetParam().message);
}
// Three ways to fail. An unreadable reply gets a fixed text without the prefix, code -50 gets its
// own text for an unknown member, and other codes show the prefix followed by the service's
// message. The last two rows differ in the prefix, so it is really taken from the caller.
INSTANTIATE_TEST_SUITE_P(Table, LookupFailures, testing::Values(
    LookupFailure{"<html>", "获取会员资料出错！！", "获取不到响应数据！！"},
    LookupFailure{R"({"code":"-50","msg":"会员不存在"})", "获取会员资料出错！！", "没有该会员资料，请检查！！"},
    LookupFailure{R"({"code":"-1","msg":"会员账号(appid)不存在"})", "获取会员资料出错！！",
                  "获取会员资料出错！！会员账号(appid)不存在"},
    LookupFailure{R"({"code":"-1","msg":"x"})", "获取会员资料出错！", "获取会员资料出错！x"}));

// All numbers are made for the same second, so the time in them cannot keep them apart and
// something behind it has to. 300 rounds of three kinds give 900 numbers, and none may appear
// twice.
TEST(OrderNumbers, LettersAndNoneRepeatsWithinOneSecond) {
    const SessionInfo s = Shop();
    const LinkTables tables;
    const QDateTime now(QDate(2026, 12, 18), QTime(10, 20, 30));
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        for (const QString &number : {DeductionOrderNumber(s, tables, now), RechargeOrderNumber(s, tables, now),
                                      PointsOrderNumber(s, QStringLiteral("A7"), tables, now)}) {
            EXPECT_FALSE(seen.contains(number)) << u(number);
            seen.insert(number);
        }
    }
    // Company 8888 and shop 0001, the letter K for a deduction, then the date and time down to the
    // second. A recharge has C in place of K.
    EXPECT_TRUE(DeductionOrderNumber(s, tables, now).startsWith(QStringLiteral("88880001K20261218102030")));
    EXPECT_TRUE(RechargeOrderNumber(s, tables, now).startsWith(QStringLiteral("88880001C20261218102030")));
    const QString points = PointsOrderNumber(s, QStringLiteral("A7"), tables, now);
    // Points carry the serial number, here A7, where the other two kinds have the time.
    EXPECT_TRUE(points.startsWith(QStringLiteral("88880001SA7")));
    // The prefix checked above has 11 characters, so at least two more must follow it.
    EXPECT_GE(points.size(), 13);
}

// fen without a value means the text could not be read as an amount, while 0 means it could but
// comes to no charge. Both are turned down, and the table keeps the two apart.
struct FenCase { const char *text; std::optional<std::int64_t> fen; bool accepted; };
class DeductionAmounts : public testing::TestWithParam<FenCase> {};
TEST_P(DeductionAmounts, FractionOfAFenDroppedAndOnlyPositiveCharges) {
    const auto fen = DeductionFen(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(fen, GetParam().fen) << GetParam().text;
    EXPECT_EQ(DeductionAccepted(fen), GetParam().accepted) << GetParam().text;
}
// Whatever lies below one fen is dropped: 12.345 gives 1234 and 0.009 gives 0. 0.29 must give 29,
// although the floating point product is slightly less. Spaces around the number and a missing
// digit on one side of the point are accepted; a sign, an exponent, nan and inf are not. The last
// value has 20 digits and does not fit into 64 bits.
INSTANTIATE_TEST_SUITE_P(Table, DeductionAmounts, testing::Values(
    FenCase{"0.29", 29, true}, FenCase{"12.345", 1234, true}, FenCase{"0.009", 0, false}, FenCase{"0.01", 1, true},
    FenCase{"12", 1200, true}, FenCase{" 8.1 ", 810, true}, FenCase{"5.", 500, true}, FenCase{".5", 50, true},
    FenCase{"0", 0, false}, FenCase{"-1", std::nullopt, false}, FenCase{"abc", std::nullopt, false},
    FenCase{"1e9", std::nullopt, false}, FenCase{"", std::nullopt, false}, FenCase{"nan", std::nullopt, false},
    FenCase{"inf", std::nullopt, false}, FenCase{"1.2.3", std::nullopt, false},
    FenCase{"99999999999999999999", std::nullopt, false}));

// The success text is composed from the typed amount, with 12.30 shortened to 12.3, and the order
// number. A refusal passes on the service's words.
TEST(DeductionReply, SuccessNamesAmountAndOrder) {
    EXPECT_EQ(u(DecideDeductionReply(QStringLiteral(R"({"code":"0","msg":"扣款成功"})"), QStringLiteral("12.30"),
                                     QStringLiteral("88880001K1"))
                    .message),
              "扣款成功！本次金额:12.3 单号:88880001K1");
    const OperationOutcome refused =
        DecideDeductionReply(QStringLiteral(R"({"code":"-2","msg":"会员卡余额不足"})"), QStringLiteral("1"), {});
    EXPECT_EQ(refused.kind, OperationOutcome::Kind::Refused);
    EXPECT_EQ(u(refused.message), "会员卡余额不足");
    // A reply that cannot be read is a kind of its own, not a refusal, since it does not tell
    // whether the card was charged.
    EXPECT_EQ(DecideDeductionReply(QStringLiteral("oops"), {}, {}).kind, OperationOutcome::Kind::Unreadable);
}

// Only six filled presets lock the amount fields.
TEST(Presets, TwoPresetsLeaveTheAmountsEditable) {
    const PresetLayout two = ArrangePresets({QStringLiteral("100"), QStringLiteral("500-50")});
    EXPECT_TRUE(two.panelShown);
    EXPECT_TRUE(two.amountsEnabled);
    EXPECT_EQ(u(two.captions[1]), "500-50");
    EXPECT_TRUE(two.captions[2].isEmpty());
    const PresetLayout six = ArrangePresets({"1", "2", "3", "4", "5", "6"});
    EXPECT_FALSE(six.amountsEnabled);
    // Six entries with one empty: the gap keeps its place as an empty caption, and since only five
    // are filled, the amounts stay editable.
    const PresetLayout gap = ArrangePresets({"1", "", "3", "4", "5", "6"});
    EXPECT_TRUE(gap.amountsEnabled);
    EXPECT_TRUE(gap.captions[1].isEmpty());
    EXPECT_FALSE(ArrangePresets({}).panelShown);
    EXPECT_EQ(u(PresetClick(QStringLiteral("500-50")).recharge), "500");
    EXPECT_EQ(u(PresetClick(QStringLiteral("500-50")).gift), "50");
    // Without a hyphen the gift is set to 0 and not left blank.
    EXPECT_EQ(u(PresetClick(QStringLiteral("100")).gift), "0");
}

// Two typed amounts, the fen expected for each, and the refusal text, which is empty when the
// amounts are accepted.
struct RechargeCase { const char *recharge; const char *gift; std::int64_t rechargeFen; std::int64_t giftFen; const char *refusal; };
class RechargeAmountCases : public testing::TestWithParam<RechargeCase> {};
// A refusal sets both amounts to 0, even when one of them was readable.
TEST_P(RechargeAmountCases, RoundedHalfToEvenOrRefused) {
    const RechargeAmounts a = ReadRechargeAmounts(QString::fromUtf8(GetParam().recharge), QString::fromUtf8(GetParam().gift));
    EXPECT_EQ(u(a.refusal), GetParam().refusal);
    EXPECT_EQ(a.rechargeFen, GetParam().rechargeFen);
    EXPECT_EQ(a.giftFen, GetParam().giftFen);
}
INSTANTIATE_TEST_SUITE_P(Table, RechargeAmountCases, testing::Values(
    RechargeCase{"", "", 0, 0, ""}, RechargeCase{"0.125", "0", 12, 0, ""}, RechargeCase{"500", "50", 50000, 5000, ""},
    RechargeCase{"12.345", "0.135", 1234, 14, ""}, RechargeCase{"abc", "0", 0, 0, "请输入的正确的充值金额和赠送金额！"},
    RechargeCase{"1", "x", 0, 0, "请输入的正确的充值金额和赠送金额！"}, RechargeCase{"-1", "0", 0, 0, "充值金额不能小于0！"},
    RechargeCase{"1", "-0.5", 0, 0, "赠送金额不能小于0！"}));

TEST(RechargeReplies, MessageCutAndTheDeletedCard) {
    const QString longMessage = QString(100, QLatin1Char('x'));
    // The service's message of 100 characters is cut to 80.
    EXPECT_EQ(ServiceMessageText(longMessage, kRechargeCardDeletedText).size(), 80);
    // The status is recognised inside a longer message and replaced by a readable text. Recharge
    // and void react to the same status with different wording.
    const OperationOutcome deleted =
        DecideRechargeReply(QStringLiteral(R"({"code":"-1","msg":"error: invalid user-card status [deleted]"})"));
    EXPECT_EQ(deleted.kind, OperationOutcome::Kind::Refused);
    EXPECT_EQ(u(deleted.message), "会员卡已经被客户删除，无法进行充值！");
    EXPECT_EQ(u(DecideVoidReply(QStringLiteral(R"({"code":"-1","msg":"invalid user-card status"})")).message),
              "会员卡已经被客户删除，无法进行操作！");
    // The success texts are fixed, so a reply without a message is enough.
    EXPECT_EQ(u(DecideRechargeReply(QStringLiteral(R"({"code":"0"})")).message), "会员充值成功！！");
    EXPECT_EQ(u(DecideVoidReply(QStringLiteral(R"({"code":"0"})")).message), "充值订单作废操作成功！！");
    EXPECT_EQ(DecideVoidReply(QStringLiteral("x")).kind, OperationOutcome::Kind::Unreadable);
}

TEST(RechargeReceipt, BalancesInYuanAndCopies) {
    // The previous balance is text in yuan, as shown on the window, while recharge and gift are in
    // fen. The receipt brings them together: 500 + 500 + 50.5 = 1050.5.
    RechargeReceiptInput in{QStringLiteral("C1"), QStringLiteral("13800138000"), QStringLiteral("张三"),
                            QStringLiteral("500"), 50000, 5050, QStringLiteral("现金")};
    const RechargeReceiptValues v = RechargeReceipt(in, QDateTime(QDate(2026, 12, 18), QTime(9, 5, 7)));
    EXPECT_EQ(u(v.tradeTime), "2026-12-18 09:05:07");
    EXPECT_EQ(u(v.rechargeAmount), "500");
    EXPECT_EQ(u(v.giftAmount), "50.5");
    EXPECT_EQ(u(v.currentBalance), "1050.5");
    // When the previous balance is not a number, the current balance becomes 0 and is not made up
    // from the recharge and gift alone.
    in.previousBalanceYuan = QStringLiteral("?");
    EXPECT_EQ(u(RechargeReceipt(in).currentBalance), "0");
    // At least one copy is printed, also when the setting is 0 or not a number.
    EXPECT_EQ(RechargeReceiptCopies(QStringLiteral("0")), 1);
    EXPECT_EQ(RechargeReceiptCopies(QStringLiteral("abc")), 1);
    EXPECT_EQ(RechargeReceiptCopies(QStringLiteral("2")), 2);
}

// Negative points are allowed, so points can also be taken away.
TEST(Points, WholeNumbersOnly) {
    EXPECT_EQ(PointsValue(QStringLiteral("12")), 12);
    EXPECT_EQ(PointsValue(QStringLiteral("-5")), -5);
    EXPECT_FALSE(PointsValue(QStringLiteral("1.5")));
    EXPECT_FALSE(PointsValue(QStringLiteral("abc")));
    // A whole number, but too large. Multiplied by a hundred, as the points body needs it, it
    // would exceed 64 bits.
    EXPECT_FALSE(PointsValue(QStringLiteral("99999999999999999")));
    EXPECT_EQ(u(DecidePointsReply(QStringLiteral(R"({"code":"0"})")).message), "手工添加积分成功！");
    EXPECT_EQ(u(DecidePointsReply(QStringLiteral(R"({"code":"-1","msg":"该流水号已经积分"})")).message), "该流水号已经积分");
}
