// The shift handover's figures and texts without a window.
#include <gtest/gtest.h>

#include "orders/handover/HandoverFigures.h"

using namespace tovan;

namespace {

// Passes fixed service replies to the functions behind the handover and checks the results they
// return, with no window or network. figuresText makes the full reply, which the figures tests use
// as it is or spoil in one place, and shown looks up what a label would be given. The remaining
// tests cover the save reply, the progress text and the choice of custom payment types.
QString figuresText(const QString &wechatAmount = QStringLiteral("100.5")) {
    return QStringLiteral(
               "{\"code\":\"0\",\"msg\":\"ok\",\"wxje\":\"%1\",\"wxtk\":\"-20\",\"wxbs\":\"10\",\"wxtkbs\":\"2\","
               "\"zfbje\":\"30.25\",\"zfbtk\":\"0\",\"zfbbs\":\"3\",\"zfbtkbs\":\"0\","
               "\"FKJE1\":\"12\",\"FKTK1\":\"-2.5\",\"FKBS1\":\"4\",\"TKBS1\":\"1\","
               "\"FKJE2\":\"0.1\",\"FKTK2\":\"0\",\"FKBS2\":\"1\",\"TKBS2\":\"0\","
               "\"bill_time1\":\"2026-12-18 08:00:00\",\"bill_time2\":\"2026-12-18 16:00:00\","
               "\"DATEMAIN\":\"2026-12-18\",\"jbid\":\"7\"}")
        .arg(wechatAmount);
}

// The marker differs from any real figure, so a label that was left out can be told from one
// filled with an empty text.
QString shown(const HandoverFigures &f, const char *label) {
    for (const auto &[name, value] : f.fill)
        if (name == QLatin1String(label)) return value;
    return QStringLiteral("<not filled>");
}

// Refund amounts arrive negative and are added, while refund counts arrive positive and are
// subtracted: WeChat gives 100.5 + -20 = 80.5 and 10 - 2 = 8. Over the four ways, 142.85 + -22.5 =
// 120.35 and 18 - 3 = 15.
TEST(HandoverFigures, ReceivedIsTransactionsPlusRefundsAndCountsMinusRefundCounts) {
    const HandoverFigures f = ReadHandoverFigures(figuresText());
    ASSERT_FALSE(f.refusal);
    EXPECT_EQ(shown(f, "Lab_WXJE"), "100.5");
    EXPECT_EQ(shown(f, "Lab_WXSSJE"), "80.5");
    EXPECT_EQ(shown(f, "Lab_WXSSBS"), "8");
    EXPECT_EQ(shown(f, "Lab_ZFSSJE1"), "9.5");
    EXPECT_EQ(shown(f, "Lab_ZFSSBS1"), "3");
    EXPECT_EQ(shown(f, "Lab_ZJE"), "142.85");
    EXPECT_EQ(shown(f, "Lab_ZBS"), "18");
    EXPECT_EQ(shown(f, "Lab_ZTKJE"), "-22.5");
    EXPECT_EQ(shown(f, "Lab_ZTKBS"), "3");
    EXPECT_EQ(shown(f, "Lab_YXJE"), "120.35");
    EXPECT_EQ(shown(f, "Lab_YXBS"), "15");
    EXPECT_EQ(shown(f, "lab_JBID"), "2026-12-18(7)");
    EXPECT_EQ(f.totalReceived, "120.35");
    EXPECT_EQ(f.totalReceivedCount, "15");
}

// Labels are filled in a fixed order and a bad value stops the rest without counting as a refusal.
// The WeChat amount comes first, so "abc" leaves nothing filled; a bad Alipay count still leaves
// the Alipay amount as the last entry, and no totals.
TEST(HandoverFigures, AValueThatIsNoNumberEndsTheFillingThere) {
    const HandoverFigures f = ReadHandoverFigures(figuresText(QStringLiteral("abc")));
    ASSERT_FALSE(f.refusal);
    EXPECT_TRUE(f.fill.empty());
    QString text = figuresText();
    text.replace(QStringLiteral("\"zfbbs\":\"3\""), QStringLiteral("\"zfbbs\":\"x\""));
    const HandoverFigures g = ReadHandoverFigures(text);
    ASSERT_FALSE(g.fill.empty());
    EXPECT_EQ(g.fill.back().first, "Lab_ZFBJE");
    EXPECT_EQ(shown(g, "Lab_YXJE"), "<not filled>");
}

TEST(HandoverFigures, ARefusalCarriesTheServicesMessage) {
    const HandoverFigures f = ReadHandoverFigures(QStringLiteral("{\"code\":\"1\",\"msg\":\"门店不存在\"}"));
    ASSERT_TRUE(f.refusal);
    EXPECT_EQ(*f.refusal, "门店不存在");
}

// A refusal passes on the service's own message, while a reply that is not JSON gets a fixed text.
TEST(HandoverSave, TheReplyDecides) {
    EXPECT_EQ(ReadSaveReply(QStringLiteral("{\"code\":\"0\",\"msg\":\"交班成功\"}")).kind, SaveOutcome::Kind::Saved);
    const SaveOutcome refused = ReadSaveReply(QStringLiteral("{\"code\":\"1\",\"msg\":\"该班次已经交班\"}"));
    EXPECT_EQ(refused.kind, SaveOutcome::Kind::Refused);
    EXPECT_EQ(refused.msg, "该班次已经交班");
    const SaveOutcome unreadable = ReadSaveReply(QStringLiteral("<html>"));
    EXPECT_EQ(unreadable.kind, SaveOutcome::Kind::Unreadable);
    EXPECT_EQ(unreadable.msg, "获取不到响应数据");
}

TEST(HandoverSave, TheProgressTextGoesThroughTwoFourSixAndEightDots) {
    const char *const expected[] = {"正在保存交班数据........", "正在保存交班数据..", "正在保存交班数据....",
                                    "正在保存交班数据......"};
    // The index is the remainder by 4, which is why the eight-dot text stands first: tick 4 gives
    // 0, and tick 5 starts again with two dots.
    for (int ticks = 1; ticks <= 8; ++ticks) EXPECT_EQ(SaveProgressText(ticks), expected[ticks % 4]) << ticks;
}

// The figures reply carries amounts for types 1 and 2, so a third configured type has no row to go
// in; the order of the list decides which are kept.
TEST(HandoverCustomTypes, OnlyTheFirstTwoAreShown) {
    SessionInfo session;
    session.PaymentTypes = {QStringLiteral("现金"), QStringLiteral("银行卡"), QStringLiteral("挂账")};
    EXPECT_EQ(HandoverCustomTypes(session), (QStringList{QStringLiteral("现金"), QStringLiteral("银行卡")}));
    session.PaymentTypes.clear();
    EXPECT_TRUE(HandoverCustomTypes(session).isEmpty());
}

}  // namespace
