// The member page's list request and its "&P=" addition, the columns and rows of each list type,
// the totals, the reprint values, the member query's lists, the benefit query and redemption
// replies, and the invoice mark's reply.
#include "members/BenefitRedemption.h"
#include "members/InvoiceMark.h"
#include "members/MemberBill.h"
#include "members/MemberOperationFinder.h"
#include "request/SignedRequestDecoder.h"
#include "request/Signing.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace tovan;

namespace {

// Gives gtest plain UTF-8 text, so a failed comparison prints readable Chinese and the expected
// values can be ordinary string literals.
std::string u(const QString &text) { return text.toStdString(); }

// Everything except the station is fixed, so a difference between two cases can come only from the
// station or the list type. The service address is never contacted here, because the test reads
// the built URL as text.
MemberBillContext Context(const std::string &station) {
    MemberBillContext c;
    c.signing.requestKey = "0123456789abcdef";
    c.signing.tokenKey = "0123456789abcde";
    c.serviceBase = "http://127.0.0.1:1/Zfmod/";
    c.companyid = "8888";
    c.shopid = "0001";
    c.appid = "wx6a";
    c.station = station;
    return c;
}

}  // namespace

// One case: the list type, the station name in UTF-8 and whether the URL is expected to end in the
// "&P=" addition.
struct StationCase {
    int type;
    std::string station;
    bool addition;
};
class StationAddition : public ::testing::TestWithParam<StationCase> {};

TEST_P(StationAddition, RechargeListsCarryTheStationPercentEncoded) {
    const StationCase c = GetParam();
    const std::string url = MemberBillUrl({QStringLiteral("20261218"), QStringLiteral("20261218"), c.type, false},
                                          Context(c.station));
    const auto at = url.find("&P=");
    // This has to stop the test on a mismatch. If the addition were missing, at would be npos, at
    // + 3 would wrap round to 2, and the checks below would examine the wrong part of the URL.
    ASSERT_EQ(at != std::string::npos, c.addition) << url;
    if (!c.addition) return;
    // Skips the three characters of "&P=", leaving the encoded station up to the end of the URL.
    const std::string added = url.substr(at + 3);
    // Nothing in the station can start a parameter of its own.
    EXPECT_EQ(added.find_first_of("&=?# "), std::string::npos) << added;
    // Decoding has to give back the whole station, so the encoding may neither drop a character
    // nor cut the name at its "&".
    EXPECT_EQ(PercentDecode(added), c.station);
    // Matters for the station "前台&flag=sjtj": its "flag" may appear after "&P=" in encoded form,
    // but must not reach the parameters in front of it.
    EXPECT_EQ(url.substr(0, at).find("flag"), std::string::npos) << "the signed part is untouched";
}

// Type 3 gets the addition when the station is not empty. An empty station adds nothing, not even
// a bare "&P=", and types 0 and 2 leave the station out even when one is set.
INSTANTIATE_TEST_SUITE_P(MemberBill, StationAddition,
                         ::testing::Values(StationCase{3, "前台1号", true}, StationCase{3, "前台&flag=sjtj", true},
                                           StationCase{3, "", false}, StationCase{0, "前台1号", false},
                                           StationCase{2, "前台&x=1", false}));

// The second argument is the edition. It changes what index 2 means: redemption without it, boss
// card with it, where redemption moves to index 4. Code that stores or compares a bare index
// therefore has to carry the edition along.
TEST(MemberBill, ListKindsFollowTheEdition) {
    EXPECT_EQ(ListKindOf(0, false), MemberListKind::StoredValue);
    EXPECT_EQ(ListKindOf(1, true), MemberListKind::Points);
    EXPECT_EQ(ListKindOf(2, false), MemberListKind::Redemption);
    EXPECT_EQ(ListKindOf(2, true), MemberListKind::BossCard);
    EXPECT_EQ(ListKindOf(3, true), MemberListKind::Recharge);
    EXPECT_EQ(ListKindOf(4, true), MemberListKind::Redemption);
}

// Amounts arrive as whole fen and are shown in yuan without trailing zeros. The reply starts with
// a byte order mark, which the reader has to get past before it parses the JSON.
TEST(MemberBill, StoredValueRowsReadTheMarkedReply) {
    const QString reply = QStringLiteral("\uFEFF[{\"time_end\":\"20261218093005\",\"out_trade_no\":\"8888K1\",\"rsta\":\"消费\","
                                         "\"cash_fee\":150,\"total_fee\":2850,\"shopname\":\"松溪\",\"cardid\":\"880000000001\","
                                         "\"hyname\":\"张三\",\"phone\":\"13800138000\",\"reason\":\"\"},"
                                         "{\"time_end\":\"20261218100000\",\"out_trade_no\":\"8888K2\",\"rsta\":\"退款\","
                                         "\"cash_fee\":0,\"total_fee\":-2850,\"shopname\":\"松溪\",\"cardid\":\"880000000001\","
                                         "\"reason\":\"顾客不要了\"},"
                                         "{\"time_end\":\"总计\",\"cash_fee\":150,\"total_fee\":0}]");
    const auto rows = MemberListRows(reply, MemberListKind::StoredValue);
    // An empty optional means the reply could not be read. The assertion ends the test here,
    // because the lines below dereference the value.
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 3u);
    const QStringList &first = rows->rows[0];
    EXPECT_EQ(u(first[0]), "0");
    EXPECT_EQ(u(first[1]), "2026-12-18 09:30:05");
    EXPECT_EQ(u(first[4]), "1.5");
    // The order amount is not in the reply but is the sum of discount and paid: 150 + 2850 = 3000
    // fen, shown as 30. Column 4 shows the 150 as 1.5 and column 6 the 2850 as 28.5.
    EXPECT_EQ(u(first[5]), "30");
    EXPECT_EQ(u(first[6]), "28.5");
    EXPECT_EQ(u(first[10]), "880000000001");
    EXPECT_TRUE(first[13].isEmpty());
    EXPECT_EQ(u(rows->rows[1][13]), "顾客不要了");
    // A refund keeps its sign through the conversion: -2850 fen becomes -28.5.
    EXPECT_EQ(u(rows->rows[1][6]), "-28.5");
    // The total row has a label where other rows have a time, and it passes through unchanged
    // instead of being formatted as a date.
    EXPECT_EQ(u(rows->rows[2][1]), "总计");
    EXPECT_FALSE(rows->cardColumnsHidden) << "the total row carries no card";
    // Column 8 holds the row's own record as JSON. It is the kind of text MemberReprint takes, so
    // a reprint needs no second request.
    EXPECT_EQ(nlohmann::json::parse(u(first[8]))["out_trade_no"], "8888K1");

    // The card columns are hidden only when no row has a card. Here the single row lacks one,
    // while above two rows with cards outweigh a total row without.
    const auto noCard = MemberListRows(QStringLiteral("[{\"time_end\":\"20261218093005\",\"cash_fee\":0,\"total_fee\":100}]"),
                                       MemberListKind::StoredValue);
    ASSERT_TRUE(noCard);
    EXPECT_TRUE(noCard->cardColumnsHidden);
    EXPECT_FALSE(MemberListRows(QStringLiteral("<html>nothing</html>"), MemberListKind::StoredValue));
    // The brackets balance, so this is no syntax error. The nesting of 100000 levels has to end in
    // an empty result too, where a reader that recursed without a limit could exhaust the stack.
    const QString nested = QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']'));
    EXPECT_FALSE(MemberListRows(QStringLiteral("[{\"time_end\":") + nested + QStringLiteral("}]"), MemberListKind::StoredValue));
}

// For recharges rsta is a flag: "1" shows as void, "0" as normal, and a value such as "x" leaves
// the cell empty rather than guessing a state.
TEST(MemberBill, RechargeRowsShowTheVoidAndKeepTheRecord) {
    const QString reply = QStringLiteral("[{\"time_end\":\"20261218093005\",\"out_trade_no\":\"8888C1\",\"rsta\":\"1\","
                                         "\"cash_fee\":5000,\"total_fee\":20000,\"bill_fee\":25000,\"shopname\":\"松溪\","
                                         "\"fkfs\":\"现金\",\"openid\":\"o1\",\"cardid\":\"88\",\"hyname\":\"张三\",\"phone\":\"138\"},"
                                         "{\"time_end\":\"20261218093006\",\"rsta\":\"0\"},{\"time_end\":\"20261218093007\",\"rsta\":\"x\"}]");
    const auto rows = MemberListRows(reply, MemberListKind::Recharge);
    ASSERT_TRUE(rows);
    const QStringList &r = rows->rows[0];
    EXPECT_EQ(u(r[3]), "作废");
    EXPECT_EQ(u(rows->rows[1][3]), "正常");
    EXPECT_EQ(u(rows->rows[2][3]), "");
    // Unlike stored value rows, nothing is added up here. The three amounts come straight from
    // cash_fee, total_fee and bill_fee: 5000, 20000 and 25000 fen give 50, 200 and 250.
    EXPECT_EQ(u(r[4]), "50");
    EXPECT_EQ(u(r[5]), "200");
    EXPECT_EQ(u(r[6]), "250");
    EXPECT_EQ(u(r[8]), "现金");
    EXPECT_EQ(u(r[9]), "o1");
    // The record sits in column 14 for recharges, not in column 8 as for stored value, because
    // column 8 shows the payment way. Code that picks the record out of a row has to go by the
    // list kind.
    EXPECT_EQ(nlohmann::json::parse(u(r[14]))["out_trade_no"], "8888C1");
}

// titles and shown are indexed by the same column numbers as the cells of MemberListRows, so
// moving a column means changing both. The columns that hold the JSON record, 8 for stored value
// and 14 for recharges, stay hidden.
TEST(MemberBill, ColumnTitlesPerListKind) {
    const ColumnLayout sv = MemberListLayout(MemberListKind::StoredValue);
    EXPECT_EQ(u(sv.titles[4]), "优惠金额");
    EXPECT_TRUE(sv.shown[6] && sv.shown[10] && !sv.shown[8] && !sv.shown[13]);
    const ColumnLayout points = MemberListLayout(MemberListKind::Points);
    EXPECT_EQ(u(points.titles[5]), "订单积分");
    EXPECT_FALSE(points.shown[6]);
    const ColumnLayout redemption = MemberListLayout(MemberListKind::Redemption);
    EXPECT_EQ(u(redemption.titles[2]), "扣除");
    EXPECT_EQ(u(redemption.titles[5]), "权益编码");
    const ColumnLayout boss = MemberListLayout(MemberListKind::BossCard);
    EXPECT_EQ(u(boss.titles[6]), "核销编码");
    EXPECT_TRUE(boss.shown[6]);
    const ColumnLayout recharge = MemberListLayout(MemberListKind::Recharge);
    EXPECT_EQ(u(recharge.titles[8]), "方式");
    EXPECT_TRUE(recharge.shown[8] && !recharge.shown[9] && !recharge.shown[14]);
    // In the totals of type 2, column 6 is visible only with the edition flag set.
    EXPECT_FALSE(MemberTotalsLayout(2, false).shown[6]);
    EXPECT_TRUE(MemberTotalsLayout(2, true).shown[6]);
    EXPECT_EQ(u(MemberTotalsLayout(3, false).titles[7]), "订单金额");
}

// One reply is read under three types to show that the type alone decides which field lands in
// which column.
TEST(MemberBill, TotalsByType) {
    const QString reply = QStringLiteral("[{\"time_end\":\"20261218\",\"CNT\":2,\"cash_fee\":5000,\"total_fee\":20000,\"bill_fee\":25000},"
                                         "{\"time_end\":\"合计\",\"CNT\":2,\"cash_fee\":5000,\"total_fee\":20000,\"bill_fee\":25000}]");
    const auto recharge = MemberTotalsRows(reply, 3, QStringLiteral("松溪"));
    ASSERT_TRUE(recharge);
    // An eight digit day becomes a dashed date, while the "合计" label of the last row stays as it
    // is.
    EXPECT_EQ(u(recharge->rows[0][1]), "2026-12-18");
    EXPECT_EQ(u(recharge->rows[0][2]), "松溪");
    EXPECT_EQ(u(recharge->rows[0][4]), "2");
    EXPECT_EQ(u(recharge->rows[0][5]), "200");
    EXPECT_EQ(u(recharge->rows[0][6]), "50");
    EXPECT_EQ(u(recharge->rows[0][7]), "250");
    EXPECT_EQ(u(recharge->rows[1][1]), "合计");
    const auto stored = MemberTotalsRows(reply, 0, QString());
    // For type 0, column 6 takes bill_fee (250) and column 7 takes total_fee (200). For recharges
    // column 7 has bill_fee, so the two layouts cannot share an index.
    EXPECT_EQ(u(stored->rows[0][6]), "250");
    EXPECT_EQ(u(stored->rows[0][7]), "200");
    const auto points = MemberTotalsRows(reply, 1, QString());
    // Points are counts, not money: 5000 stays 5000 and is not divided by 100.
    EXPECT_EQ(u(points->rows[0][5]), "5000");
}

// The same record serves three reprints. cash_fee is text here because a redemption record carries
// the benefit's name in that field, and total_fee then stands for the voucher number.
TEST(MemberBill, ReprintPerType) {
    const QString record = QStringLiteral("{\"time_end\":\"20261218093005\",\"out_trade_no\":\"8888K1\",\"cash_fee\":\"免费洗车\","
                                          "\"total_fee\":2850,\"shopname\":\"松溪\",\"hyname\":\"张三\",\"phone\":\"138\",\"fkfs\":\"现金\"}");
    // MemberReprint returns a variant: receipt values, or a text when there is nothing to print.
    // std::get throws if another alternative is held, which gtest reports as a failure.
    const auto payment = std::get<PaymentReceiptValues>(MemberReprint(0, record));
    EXPECT_TRUE(payment.reprint);
    EXPECT_EQ(u(payment.paymentWay), "储值卡");
    EXPECT_EQ(u(payment.orderAmount), "28.5");
    // A stored value receipt uses its discount and paid lines for the member instead: the caption
    // announces name and card, and the paid value carries the phone.
    EXPECT_EQ(u(payment.discountCaption), "姓名卡号:");
    EXPECT_EQ(u(payment.paidValue), "138");
    const auto voucher = std::get<BenefitVoucherValues>(MemberReprint(2, record));
    // As a voucher number total_fee keeps its digits: 2850 here, against 28.5 on the payment
    // receipt above.
    EXPECT_EQ(u(voucher.voucherNumber), "2850");
    EXPECT_EQ(u(voucher.benefit), "免费洗车");
    const auto recharge = std::get<RechargeReceiptValues>(MemberReprint(3, record));
    EXPECT_TRUE(recharge.reprint);
    EXPECT_EQ(u(recharge.rechargeAmount), "28.5");
    // The record does not hold the balance before the recharge, so the reprint leaves it empty
    // rather than showing a made-up one.
    EXPECT_TRUE(recharge.previousBalance.isEmpty());
    for (const int type : {1, 4}) EXPECT_EQ(u(std::get<QString>(MemberReprint(type, record))), "类型不对,无需补打印");
    // A total row has no order behind it, so choosing it yields the request to select an order,
    // not an empty receipt.
    EXPECT_EQ(u(std::get<QString>(MemberReprint(0, QStringLiteral("{\"time_end\":\"总计\"}")))), "请选择需要补打的订单！！");
}

TEST(MemberQuery, RecordListsOfAnInfoListReply) {
    const QString reply = QStringLiteral("{\"code\":\"0\",\"info\":{},\"xiaofei\":[{\"create_time\":\"2026-12-18 09:30:05\","
                                         "\"out_trade_no\":\"K1\",\"is_balance\":\"0\",\"total_fee\":\"28.5\",\"bonus\":\"3\","
                                         "\"storename\":\"松溪\"},{\"is_balance\":\"1\"}],\"chuzhi\":[{\"o_transaction_id\":\"C1\","
                                         "\"deposit\":\"200\",\"gift\":\"50\"}]}");
    // Amounts in this reply are already text in yuan and are passed on unchanged, unlike the fen
    // of the list replies.
    const MemberRecordLists lists = MemberRecordRows(reply);
    ASSERT_EQ(lists.consumption.size(), 2u);
    // Joining the cells checks their order and number at once. is_balance picks the payment way:
    // "0" gives WeChat payment and "1" stored value.
    EXPECT_EQ(u(lists.consumption[0].join('|')), "0|2026-12-18 09:30:05|K1|微信支付|28.5|3|松溪");
    EXPECT_EQ(u(lists.consumption[1][3]), "储值消费");
    // Fields missing from the reply become empty cells, so the columns do not shift: the time
    // after the row number and the last cell are empty here.
    EXPECT_EQ(u(lists.recharges[0].join('|')), "0||C1|200|50|");
    // The reply has no redemption array at all. That counts as an empty list, not as an error.
    EXPECT_TRUE(lists.redemptions.empty());
}

TEST(BenefitRedemption, QueryBodyCarriesTheToken) {
    const QString key = QStringLiteral("0123456789abcdefg");
    // The token is the MD5 of app id and key joined with no separator, so both sides have to use
    // the same order.
    EXPECT_EQ(u(BenefitQueryToken(QStringLiteral("wx6a"), key)), Md5Hex("wx6a0123456789abcdefg"));
    // ordered_json keeps the keys as they stand in the text. Plain nlohmann::json would sort them,
    // and the order check below would prove nothing.
    const auto body = nlohmann::ordered_json::parse(BenefitQueryBody(QStringLiteral("wx6a"), QStringLiteral("QY1"), key).toStdString());
    std::vector<std::string> keys;
    for (const auto &[k, v] : body.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"sub_appid", "changeId", "token"}));
    SessionInfo s;
    s.shopid = QStringLiteral("0001");
    s.LoginName = QStringLiteral("1001");
    // The quote in the shop name would end the JSON string early if the body were pasted together
    // without escaping.
    s.shopname = QStringLiteral("松溪\"茶");
    const auto redeem = nlohmann::ordered_json::parse(BenefitRedeemBody(s, QStringLiteral("QY1")).toStdString());
    // The user name joins shop and login with a semicolon: "0001" and "1001" give "0001;1001".
    EXPECT_EQ(redeem["username"], "0001;1001");
    EXPECT_EQ(redeem["storename"], "松溪\"茶");
    EXPECT_EQ(redeem["method"], "qyhx");
}

TEST(BenefitRedemption, QueryAndRedemptionReplies) {
    EXPECT_EQ(u(DecideBenefitQueryReply(QStringLiteral("{\"code\":\"0\",\"msg\":{\"prize\":\"免费洗车\",\"status\":\"4\"}}")).resultLine),
              "兑换权益:免费洗车;状态:已被核销");
    // The code counts as success both as the text "0" and as the number 0. Status "4" means
    // already redeemed, and "1" means not yet redeemed.
    EXPECT_EQ(u(DecideBenefitQueryReply(QStringLiteral("{\"code\":0,\"msg\":{\"prize\":\"咖啡\",\"status\":\"1\"}}")).resultLine),
              "兑换权益:咖啡;状态:未核销");
    EXPECT_EQ(u(DecideBenefitQueryReply(QStringLiteral("{\"code\":\"-1\",\"msg\":\"不存在\"}")).message), "查询权益信息出错！！不存在");
    EXPECT_EQ(u(DecideBenefitQueryReply(QStringLiteral("oops")).message), "获取不到响应数据！！");

    using Kind = BenefitRedeemOutcome::Kind;
    const auto done = DecideBenefitRedeemReply(QStringLiteral("{\"code\":\"0\",\"msg\":{\"prize\":\"咖啡\"}}"));
    EXPECT_EQ(done.kind, Kind::Done);
    EXPECT_EQ(u(done.prize), "咖啡");
    // Code -40 is a plain refusal shown in the service's own words, whereas the -1 reply below
    // gets a prefix in front of its message.
    const auto refused = DecideBenefitRedeemReply(QStringLiteral("{\"code\":\"-40\",\"msg\":\"已经核销\"}"));
    EXPECT_EQ(refused.kind, Kind::Refused);
    EXPECT_EQ(u(refused.message), "已经核销");
    EXPECT_EQ(u(DecideBenefitRedeemReply(QStringLiteral("{\"code\":\"-1\",\"msg\":\"错\"}")).message), "获取权益信息出错！！错");
    // "[]" is valid JSON but no object with a code, so it says nothing about the redemption and
    // counts as unreadable, not as refused.
    EXPECT_EQ(DecideBenefitRedeemReply(QStringLiteral("[]")).kind, Kind::Unreadable);
}

// This reply succeeds on 200, as text or number, while the benefit replies succeed on 0. A shared
// success check would turn one of them round.
TEST(InvoiceMark, SuccessIsCode200) {
    using Kind = OperationOutcome::Kind;
    const auto done = DecideInvoiceMarkReply(QStringLiteral("{\"code\":\"200\",\"msg\":\"ok\",\"fpstatus\":\"1\"}"));
    EXPECT_EQ(done.kind, Kind::Done);
    EXPECT_EQ(u(done.message), "会员开票状态标记成功！当前开票:已开");
    EXPECT_EQ(u(DecideInvoiceMarkReply(QStringLiteral("{\"code\":200,\"fpstatus\":\"0\"}")).message),
              "会员开票状态标记成功！当前开票:未开");
    // The code decides, not the wording: "0" is refused here although its message says success.
    const auto zero = DecideInvoiceMarkReply(QStringLiteral("{\"code\":\"0\",\"msg\":\"成功\"}"));
    EXPECT_EQ(zero.kind, Kind::Refused);
    EXPECT_EQ(u(zero.message), "成功");
    // This one English message is replaced by a text that tells the cashier the customer has
    // deleted the card.
    EXPECT_EQ(u(DecideInvoiceMarkReply(QStringLiteral("{\"code\":\"-1\",\"msg\":\"invalid user-card status\"}")).message),
              "会员卡已经被客户删除，无法进行标记！");
    MemberRecord m;
    EXPECT_TRUE(InvoiceMarkSummary(m).endsWith(QStringLiteral("\r\n 开票:未开")));
    m.invoiced = true;
    EXPECT_TRUE(InvoiceMarkSummary(m).endsWith(QStringLiteral("\r\n 开票:已开")));
}

// The expected text is built from the same system locale, so the test holds on machines with other
// regional settings. The date comes first in short form, then one space, then the time in long
// form.
TEST(BenefitRedemption, VoucherTimeInTheSystemsShortDateAndLongTime) {
    const QDateTime at(QDate(2026, 12, 18), QTime(9, 41, 59));
    const QLocale system = QLocale::system();
    const BenefitVoucherValues v = BenefitVoucher(QStringLiteral("QY1"), QStringLiteral("咖啡"), QStringLiteral("松溪"), at);
    EXPECT_EQ(u(v.time), u(system.toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                            system.toString(at.time(), QLocale::LongFormat)));
}

// An operation whose outcome is unknown is looked for in the day list of its type, from the day
// it started to today, by the number the service books it under.
TEST(OperationFinder, ListOfItsTypeFromItsDayToToday) {
    // The two dates lie on either side of a year's end, so a query that used one day for both ends
    // would be noticed.
    const QDate started(2026, 12, 31), today(2027, 1, 1);
    const auto deduction = OperationListQuery(JournalKind::CardDeduction, started, today, false);
    ASSERT_TRUE(deduction);
    EXPECT_EQ(deduction->typeIndex, 0);
    EXPECT_EQ(u(deduction->fromDate), "20261231");
    EXPECT_EQ(u(deduction->toDate), "20270101");
    EXPECT_FALSE(deduction->totals);
    EXPECT_EQ(OperationListType(JournalKind::ManualPoints, false), 1);
    EXPECT_EQ(OperationListType(JournalKind::RechargeVoid, false), kRechargeType);
    EXPECT_EQ(OperationListType(JournalKind::BenefitRedemption, false), 2);
    // Follows ListKindOf: with the edition flag set, redemptions are listed under 4, because 2 is
    // then the boss card list.
    EXPECT_EQ(OperationListType(JournalKind::BenefitRedemption, true), 4);
    // A refund is in none of the member lists, so there is no query to send and the caller gets an
    // empty optional.
    EXPECT_FALSE(OperationListQuery(JournalKind::Refund, started, today, false));
}

TEST(OperationFinder, TheRowOfItsNumber) {
    using O = OperationFinding::Outcome;
    // In a UTF-16 literal each of these escapes is a character of its own, so the mark stands here
    // as three characters and not as the single U+FEFF of the stored value test. The search has to
    // get past this form as well.
    const QString list = QStringLiteral(
        "\xEF\xBB\xBF[{\"time_end\":\"20270104101500\",\"out_trade_no\":\"88880001K1\",\"rsta\":\"消费\",\"total_fee\":320,"
        "\"hyname\":\"张三\",\"phone\":\"13800138000\"},"
        "{\"time_end\":\"20270104101600\",\"out_trade_no\":\"88880001C1\",\"rsta\":\"0\",\"total_fee\":100},"
        "{\"time_end\":\"20270104101700\",\"out_trade_no\":\"88880001C2\",\"rsta\":\"1\",\"total_fee\":100},"
        "{\"time_end\":\"20261218090000\",\"out_trade_no\":\"QY1\",\"rsta\":\"已核销\"},"
        "{\"time_end\":\"总计\",\"out_trade_no\":\"\"}]");
    const auto found = FindOperation(JournalKind::CardDeduction, list, QStringLiteral("88880001K1"));
    EXPECT_EQ(found.outcome, O::Listed);
    EXPECT_TRUE(found.record.contains(QStringLiteral("张三")));
    // A readable list without the number gives Missing, and so does an empty one. An unreadable
    // reply is kept apart as Unreadable, because it proves nothing about the operation.
    EXPECT_EQ(FindOperation(JournalKind::CardDeduction, list, QStringLiteral("88880001K9")).outcome, O::Missing);
    EXPECT_EQ(FindOperation(JournalKind::CardDeduction, QStringLiteral("[]"), QStringLiteral("88880001K1")).outcome, O::Missing);
    EXPECT_EQ(FindOperation(JournalKind::CardDeduction, QStringLiteral("<html>"), QStringLiteral("88880001K1")).outcome,
              O::Unreadable);
    // A void is done once the recharge's row says void.
    EXPECT_EQ(FindOperation(JournalKind::RechargeVoid, list, QStringLiteral("88880001C1")).outcome, O::Missing);
    EXPECT_EQ(FindOperation(JournalKind::RechargeVoid, list, QStringLiteral("88880001C2")).outcome, O::Listed);
    // A voucher redeemed long before this attempt is not this attempt's redemption.
    EXPECT_EQ(FindOperation(JournalKind::BenefitRedemption, list, QStringLiteral("QY1"), QStringLiteral("20270104100000")).outcome,
              O::Missing);
    // Without a start time there is nothing to compare, so the same row counts. Above, its time
    // 20261218090000 lies before the start 20270104100000 and it is passed over.
    EXPECT_EQ(FindOperation(JournalKind::BenefitRedemption, list, QStringLiteral("QY1")).outcome, O::Listed);
    // The found deduction reprints its payment receipt; points print nothing.
    const auto receipt = std::get<PaymentReceiptValues>(OperationReprint(JournalKind::CardDeduction, found.record));
    EXPECT_TRUE(receipt.reprint);
    EXPECT_EQ(u(receipt.merchantOrderNumber), "88880001K1");
    // 320 fen become 3.2, which shows that the record handed over by FindOperation is complete
    // enough to print from.
    EXPECT_EQ(u(receipt.orderAmount), "3.2");
    EXPECT_TRUE(std::holds_alternative<QString>(OperationReprint(JournalKind::ManualPoints, found.record)));
}
