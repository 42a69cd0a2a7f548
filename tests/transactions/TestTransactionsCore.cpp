// The transactions page's decisions without a window: the request each payment type index
// chooses, the date forms, the row rules of lists and statistics, and the reply texts of the
// synchronisation and the handover.
#include <gtest/gtest.h>

#include "request/Money.h"
#include "request/exchange/Exchange.h"
#include "transactions/TransactionQuery.h"
#include "transactions/TransactionRows.h"

using namespace tovan;

namespace {

// One payment type index with the kind and id expected for the list and, separately, for the
// statistics, because the same index can lead the two to different sides.
struct ChoiceCase {
    int index;
    int listKind;
    QString listId;
    int statisticsKind;
    QString statisticsId;
};

class Choices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choices, ListAndStatisticsFollowThePaymentTypeIndex) {
    const ChoiceCase c = GetParam();
    const QueryChoice list = ListChoice(c.index), statistics = StatisticsChoice(c.index);
    EXPECT_EQ(list.kind, c.listKind);
    EXPECT_EQ(list.paymentTypeId, c.listId);
    // The date form is derived from the expected kind, so a case needs no column for it. Index 4
    // thus wants Alipay dates for its list but not for its statistics.
    EXPECT_EQ(list.alipayDates, c.listKind == kAlipayList);
    EXPECT_EQ(statistics.kind, c.statisticsKind);
    EXPECT_EQ(statistics.paymentTypeId, c.statisticsId);
    EXPECT_EQ(statistics.alipayDates, c.statisticsKind == kAlipayStatistics);
}

// A payment type id is expected only with the "other" kinds; the WeChat and Alipay kinds leave it
// empty.
INSTANTIATE_TEST_SUITE_P(
    Indexes, Choices,
    ::testing::Values(ChoiceCase{0, kOtherList, "1", kOtherStatistics, "1"},
                      ChoiceCase{1, kWeChatList, "", kWeChatStatistics, ""},
                      ChoiceCase{2, kAlipayList, "", kAlipayStatistics, ""},
                      // The fourth item lists as payment type "2" but counts on the WeChat side.
                      ChoiceCase{3, kOtherList, "2", kWeChatStatistics, ""},
                      ChoiceCase{4, kAlipayList, "", kWeChatStatistics, ""}));

// 2024 is a leap year, so any day in February gives the 1st to the 29th. The last argument selects
// the dashed Alipay form and changes nothing else.
TEST(Dates, MonthModeOfALeapFebruaryEndsOnThe29th) {
    const QDate mid(2024, 2, 10);
    const QueryDates weChat = DatesFor(PeriodMode::Month, mid, mid, false);
    EXPECT_EQ(weChat.first, "20240201");
    EXPECT_EQ(weChat.last, "20240229");
    const QueryDates alipay = DatesFor(PeriodMode::Month, mid, mid, true);
    EXPECT_EQ(alipay.first, "2024-02-01");
    EXPECT_EQ(alipay.last, "2024-02-29");
    // The two dates lie in different years, and the result follows the first: February 2023 ends
    // on the 28th.
    EXPECT_EQ(DatesFor(PeriodMode::Month, QDate(2023, 2, 3), mid, false).last, "20230228");
}

TEST(Dates, DayModeUsesTheFirstDateTwiceAndRangeModeBoth) {
    const QDate first(2026, 12, 18), second(2026, 12, 20);
    const QueryDates day = DatesFor(PeriodMode::Day, first, second, false);
    EXPECT_EQ(day.first, "20261218");
    EXPECT_EQ(day.last, "20261218");
    const QueryDates range = DatesFor(PeriodMode::Range, first, second, true);
    EXPECT_EQ(range.first, "2026-12-18");
    EXPECT_EQ(range.last, "2026-12-20");
    // Only a first date later than the second is reversed; equal dates make a valid range of one
    // day.
    EXPECT_TRUE(RangeReversed(second, first));
    EXPECT_FALSE(RangeReversed(first, first));
    // The list for a single shop starts with '-1' and quotes each entry.
    EXPECT_EQ(ShopList("0001"), "'-1','0001'");
}

TEST(ListRows, WeChatRowsShowTimesYuanAndTheRemark) {
    // The reply opens with a UTF-8 byte-order mark, which must not keep it from being parsed.
    // Amounts are in fen and come both as numbers and as strings.
    const std::string reply =
        "\xEF\xBB\xBF[{\"time_end\":\"20240315093000\",\"out_trade_no\":\"B1\",\"transaction_id\":\"T1\","
        "\"rsta\":\"支付成功\",\"cash_fee\":0,\"total_fee\":1230,\"sxf\":7,\"device_info\":\"店\",\"area\":\"东区\","
        "\"reason\":\"\"},"
        "{\"time_end\":\"20240315100000\",\"out_trade_no\":\"B2\",\"transaction_id\":\"R2\",\"rsta\":\"退款\","
        "\"cash_fee\":\"0\",\"total_fee\":\"-500\",\"sxf\":-3,\"device_info\":\"店\",\"area\":\"东区\",\"reason\":\"顾客取消\"},"
        "{\"time_end\":\"总计\",\"out_trade_no\":\"\",\"transaction_id\":\"\",\"rsta\":\"2笔\",\"cash_fee\":0,"
        "\"total_fee\":730,\"sxf\":4,\"device_info\":\"\",\"area\":\"\",\"reason\":\"\"}]";
    const auto rows = insert_data(reply, ListRowRules{false, 0.006, ""});
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Rows(), 3);
    // 1230 fen show as 12.3 and the fee of 7 as 0.07, which leaves 12.3 - 0.07 = 12.23. The time
    // 20240315093000 gets its dashes and colons.
    const std::vector<std::string> first = {"0", "2024-03-15 09:30:00", "B1", "T1", "支付成功", "0", "12.3",
                                            "0.07", "12.23", "店", "东区"};
    // Cell() takes the column first and then the row; the streamed c names the column that
    // differs.
    for (int c = 0; c < kListColumns; ++c) EXPECT_EQ(rows->Cell(c, 0), first[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(rows->Cell(6, 1), "-5");
    // A refund with a reason shows it in the last column, where the first row shows its area.
    EXPECT_EQ(rows->Cell(10, 1), "顾客取消");
    // The closing row has a word in place of a time, which must pass through unformatted. It is
    // numbered like the others, from 0.
    EXPECT_EQ(rows->Cell(1, 2), "总计");
    EXPECT_EQ(rows->Cell(0, 2), "2");
    EXPECT_TRUE(rows->remarkShown);
}

TEST(ListRows, TheStationTakesTheRemarkUnlessARefundHasAReason) {
    const std::string reply =
        "[{\"time_end\":\"20240315093000\",\"rsta\":\"支付成功\",\"total_fee\":100,\"cash_fee\":0,\"sxf\":0,"
        "\"area\":\"东区\",\"reason\":\"x\"},"
        "{\"time_end\":\"20240315093000\",\"rsta\":\"退款\",\"total_fee\":-100,\"cash_fee\":0,\"sxf\":0,"
        "\"area\":\"东区\",\"reason\":\"坏了\"},"
        "{\"time_end\":\"20240315093000\",\"rsta\":\"退款\",\"total_fee\":-100,\"cash_fee\":0,\"sxf\":0,"
        "\"area\":\"东区\",\"reason\":\"\"}]";
    const auto rows = insert_data(reply, ListRowRules{false, 0.006, "前台1号"});
    ASSERT_TRUE(rows);
    // The reason "x" is ignored because this row is a payment; only a refund's reason comes before
    // the station.
    EXPECT_EQ(rows->Cell(10, 0), "前台1号");
    EXPECT_EQ(rows->Cell(10, 1), "坏了");
    EXPECT_EQ(rows->Cell(10, 2), "前台1号");
    // With neither a station nor an area in the reply there is no remark to show, so the column is
    // reported as not needed.
    const auto empty = insert_data("[{\"time_end\":\"1\",\"total_fee\":1,\"area\":\"\"}]", ListRowRules{});
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->remarkShown);
    // A member nested past the limit of outside JSON is no list (written back as text it would
    // overflow the stack).
    const std::string deep = "[{\"time_end\":" + std::string(100000, '[') + std::string(100000, ']') + "}]";
    EXPECT_FALSE(insert_data(deep, ListRowRules{}));
    EXPECT_FALSE(insert_dataTJ(deep, StatisticsRowRules{}));
}

TEST(ListRows, AlipayRowsKeepTheirTextsAndTakeTheFeeFromTheRate) {
    const std::string reply =
        "[{\"time_end\":\"2024-03-15 09:30:00\",\"out_trade_no\":\"A1\",\"transaction_id\":\"2024\",\"rsta\":\"支付成功\","
        "\"cash_fee\":\"1.00\",\"total_fee\":\"100.00\",\"sxf\":\"0.60\",\"device_info\":\"\",\"area\":\"\"}]";
    const auto rows = insert_data(reply, ListRowRules{true, 0.0055, ""});
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->Cell(1, 0), "2024-03-15 09:30:00");
    EXPECT_EQ(rows->Cell(5, 0), "1.00");
    EXPECT_EQ(rows->Cell(6, 0), "100.00");
    // The fee is the rate times the total, 100.00 * 0.0055 = 0.55, and the 0.60 in the reply is
    // not used. The net amount is 100.00 - 1.00 - 0.55 = 98.45. The amounts here are already in
    // yuan and keep their two decimals, unlike the WeChat ones.
    EXPECT_EQ(rows->Cell(7, 0), "0.55");
    EXPECT_EQ(rows->Cell(8, 0), "98.45");
}

// The first reply is valid JSON but an object, the second is not JSON at all; both give no result
// instead of an empty table.
TEST(ListRows, AReplyThatIsNoArrayGivesNoRows) {
    EXPECT_FALSE(insert_data("{\"return_code\":\"FAIL\"}", ListRowRules{}));
    EXPECT_FALSE(insert_data("[{broken", ListRowRules{}));
}

TEST(StatisticsRows, DaysWithDashesShopAndOrderType) {
    const std::string reply =
        "[{\"time_end\":\"20240201\",\"CNT\":3,\"cash_fee\":0,\"total_fee\":4530,\"sxf\":27},"
        "{\"time_end\":\"合计\",\"CNT\":3,\"cash_fee\":0,\"total_fee\":4530,\"sxf\":27}]";
    const auto rows = insert_dataTJ(reply, StatisticsRowRules{false, 0.006, "松溪茶餐厅", "消费"});
    ASSERT_TRUE(rows);
    // Shop and order type come from the rules, not from the reply. 4530 fen show as 45.3, and less
    // the fee of 0.27 that leaves 45.03.
    const std::vector<std::string> first = {"0", "2024-02-01", "松溪茶餐厅", "消费", "3", "0", "45.3", "0.27", "45.03"};
    for (int c = 0; c < kStatisticsColumns; ++c) EXPECT_EQ(rows->Cell(c, 0), first[static_cast<size_t>(c)]) << c;
    EXPECT_EQ(rows->Cell(1, 1), "合计");
}

// Fen become yuan without trailing zeros or a bare decimal point: 1230 is 12.3 and 100 is 1.
// Amounts below one yuan keep the leading zero and the sign, so -5 is -0.05.
TEST(Amounts, ShortestYuan) {
    EXPECT_EQ(ShortestYuan(1230), "12.3");
    EXPECT_EQ(ShortestYuan(100), "1");
    EXPECT_EQ(ShortestYuan(-5), "-0.05");
    EXPECT_EQ(ShortestYuan(0), "0");
    EXPECT_EQ(ShortestYuan(1234), "12.34");
}

TEST(Synchronisation, TheReplyIsWrittenBackWithDamagedMarksAsQuotes) {
    ExchangeResult result;
    result.ok = true;
    // The bytes EF BB 3F are not valid UTF-8. A quote is expected in their place, followed by the
    // reply's own closing quote, hence two in a row. The result no longer parses as JSON, so it is
    // compared as text.
    result.body = QByteArray("{\"return_code\":\"SUCCESS\",\"return_msg\":\"ok\xEF\xBB\x3F\"}");
    const auto text = SynchronisationText(result.Text());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toStdString(), "{\"return_code\":\"SUCCESS\",\"return_msg\":\"ok\"\"}");
    // An empty reply and a page of HTML both give no text.
    EXPECT_FALSE(SynchronisationText(QString()));
    EXPECT_FALSE(SynchronisationText(QStringLiteral("<html>")));
}

TEST(Handover, TheFiguresAreTheFirstObjectOfALongEnoughReply) {
    // The leading byte-order mark is dropped, and the second object that directly follows the
    // first is ignored.
    EXPECT_EQ(HandoverFiguresText(QStringLiteral("\uFEFF{\"code\":\"0\",\"a\":\"1\"}{\"x\":1}")),
              QStringLiteral("{\"code\":\"0\",\"a\":\"1\"}"));
    // A complete object, but at ten characters too short to count as figures; the next reply holds
    // no object.
    EXPECT_FALSE(HandoverFiguresText(QStringLiteral("{\"code\":1}")));
    EXPECT_FALSE(HandoverFiguresText(QStringLiteral("no figures at all")));
}

}  // namespace
