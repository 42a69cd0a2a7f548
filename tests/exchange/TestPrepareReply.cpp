#include "request/exchange/Exchange.h"
#include "request/exchange/JsonBody.h"
#include "request/exchange/PrepareReply.h"
#include "request/exchange/WaitDisplay.h"

#include <gtest/gtest.h>

using namespace tovan;

struct ReplyCase {
    const char *name;
    std::string bytes;
    // Text before the first such character is dropped: "rows:[1,2]" with '[' leaves "[1,2]". If it
    // doesn't occur, the whole text is still tried, which is why bareString parses and noBrace
    // doesn't.
    char opening;
    bool parses;
    // The compact dump of the parsed value, compared only when parses is true.
    std::string dumped;
};

class PrepareReplies : public testing::TestWithParam<ReplyCase> {};

TEST_P(PrepareReplies, CutBeforeTheOpeningCharacter) {
    ExchangeResult reply;
    reply.ok = true;
    reply.body = QByteArray::fromStdString(GetParam().bytes);
    const auto json = PrepareReply(reply.Text(), GetParam().opening);
    // ASSERT ends the test on a mismatch, so the dump is compared only after both sides agree that
    // there is a value.
    ASSERT_EQ(json.has_value(), GetParam().parses);
    if (json) {
        EXPECT_EQ(json->dump(), GetParam().dumped);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrepareReplies,
    testing::Values(
        ReplyCase{"object", R"({"a":"1"})", '{', true, R"({"a":"1"})"},
        ReplyCase{"bomObject", "\xEF\xBB\xBF{\"a\":1}", '{', true, R"({"a":1})"},
        ReplyCase{"noticeBeforeObject", "Warning: x in y.php\r\n{\"a\":1}", '{', true, R"({"a":1})"},
        ReplyCase{"noBrace", "用户名或密码错误", '{', false, ""},
        ReplyCase{"bareString", "\"ok\"", '{', true, "\"ok\""},
        ReplyCase{"bomList", "\xEF\xBB\xBF[{\"id\":1}]", '[', true, R"([{"id":1}])"},
        ReplyCase{"listBehindText", "rows:[1,2]", '[', true, "[1,2]"},
        ReplyCase{"escapedText", R"({"msg":"\u652f\u4ed8"})", '{', true, "{\"msg\":\"支付\"}"},
        ReplyCase{"gbkBytes", "{\"msg\":\"\xD6\xA7\xB8\xB6\"}", '{', true, "{\"msg\":\"支付\"}"},
        ReplyCase{"truncated", "{\"a\":", '{', false, ""},
        ReplyCase{"empty", "", '{', false, ""}),
    [](const testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST(JsonText, StringsAsTheyAreOthersAsJson) {
    const auto json = nlohmann::ordered_json::parse(R"({"s":"x","n":12,"z":null,"o":{"a":[1]}})");
    EXPECT_EQ(MemberText(json, "s"), QString("x"));
    EXPECT_EQ(MemberText(json, "n"), QString("12"));
    // A null member gives the text "null", while a missing member, or a value that isn't an
    // object, gives nullopt.
    EXPECT_EQ(MemberText(json, "z"), QString("null"));
    EXPECT_EQ(MemberText(json, "o"), QString(R"({"a":[1]})"));
    EXPECT_EQ(MemberText(json, "missing"), std::nullopt);
    EXPECT_EQ(MemberText(nlohmann::ordered_json::array(), "s"), std::nullopt);
}

TEST(WaitDisplay, DotsAdvanceEveryTickAndTheCounterEveryThird) {
    DotsWaitDisplay dots;
    dots.Start(QString::fromUtf8("正在登陆后台"));
    EXPECT_EQ(dots.Count(), 0);
    // The dots repeat after three ticks, so the fourth tick shows ".." again.
    const QStringList expected = {"..", "....", "......", ".."};
    for (int tick = 0; tick < 4; ++tick) {
        dots.Tick();
        EXPECT_EQ(dots.Status(), QString::fromUtf8("正在登陆后台") + expected.at(tick));
    }
    // The count rises on the first tick of each group of three, here ticks 1 and 4, hence 2 and
    // not 1.
    EXPECT_EQ(dots.Count(), 2);
    for (int tick = 0; tick < 296; ++tick)
        dots.Tick();
    EXPECT_EQ(dots.Count(), 100);   // 300 ticks of 300 ms: one count every 900 ms
    dots.Start(QStringLiteral("again"));
    EXPECT_EQ(dots.Count(), 0);

    CounterWaitDisplay counter;
    counter.Start();
    for (int tick = 0; tick < 7; ++tick)
        counter.Tick();
    EXPECT_EQ(counter.Count(), 7);
}

// The request bodies of every page: one line, members in order, every value a JSON string.
TEST(JsonBody, OneLineOfStringsInTheGivenOrder) {
    EXPECT_EQ(Body({{"rsg", QStringLiteral("a\"b\\c")}, {"userid", QStringLiteral("1001~前台1号")}}).toStdString(),
              R"({"rsg":"a\"b\\c","userid":"1001~前台1号"})");
    EXPECT_EQ(Body({{"C", QStringLiteral("8888")}, {"B", QString()}, {"M", QStringLiteral("push")}}).toStdString(),
              R"({"C":"8888","B":"","M":"push"})");
    EXPECT_EQ(Body({}).toStdString(), "{}");
}
