/*
 * Checks how server replies are turned into decisions, with plain strings in place of window and
 * network. A login reply yields either a filled session or a refusal with its message, and a
 * version reply yields an action and possibly a question. Refusals and version comparisons are
 * tables, each run through one test body. The remaining tests cover the masking of the log, the
 * level captions and the workstation id.
 */
#include "session/LoginReply.h"
#include "session/SessionInfo.h"

#include <gtest/gtest.h>

using namespace tovan;

namespace {

// The raw pieces are joined into one JSON text. It contains two values that must not be taken over
// as they are: the secret given as the word null, and 挂账 among the payment types.
const char *kFullReply = R"({"goods_info":[{"goods_id":"g1"}],"fp_info":[{"id":"1","fpname":"普票"}],)"
                         R"("shoplist":{"S1":"总店"},"shopinfo":{"companyid":"C1","shopid":"S1","shopname":"总店",)"
                         R"("level":"999","mchid_wx":"M1","mainid_zfb":"Z1","alipayStoreId":"A9","appid_zfb":"AP",)"
                         R"("appsecret_zfb":"null","appid_wx":"WX","printmod":"1","key_wx":"1","key_zfb":"0",)"
                         R"("FKFSSTR":"现金;银行卡;挂账","rate":"6","goodstag":"tag"}})";

}  // namespace

TEST(LoginReply, AcceptedReplyFillsTheSession) {
    // The login name comes from this second argument; the reply does not contain it.
    const LoginOutcome outcome = EvaluateLoginReply(QString::fromUtf8(kFullReply), QStringLiteral("1001"));
    ASSERT_TRUE(outcome.session);
    const SessionInfo &s = *outcome.session;
    EXPECT_EQ(s.LoginName, "1001");
    EXPECT_EQ(s.companyid, "C1");
    EXPECT_EQ(s.shopid, "S1");
    EXPECT_EQ(s.shopname, QString::fromUtf8("总店"));
    EXPECT_EQ(s.level, "999");
    EXPECT_EQ(s.mchid_wx, "M1");
    EXPECT_EQ(s.mainid_zfb, "Z1");
    EXPECT_EQ(s.alipayStoreId, "A9");
    EXPECT_EQ(s.appid_zfb, "AP");
    // The text "null" counts as no value.
    EXPECT_EQ(s.appsecret_zfb, "");
    EXPECT_EQ(s.appid_wx, "WX");
    EXPECT_EQ(s.printmod, "1");
    EXPECT_EQ(s.key_wx, "1");
    EXPECT_EQ(s.goodstag, "tag");
    // 挂账 is dropped for its name, not its place: the minimal reply below keeps all three of its
    // types.
    EXPECT_EQ(s.PaymentTypes, (QStringList{QString::fromUtf8("现金"), QString::fromUtf8("银行卡")}));
    EXPECT_DOUBLE_EQ(s.FeeRate, 0.006);
    EXPECT_EQ(s.goods_info, R"([{"goods_id":"g1"}])");
    EXPECT_EQ(s.shoplistJson.at("S1").get<std::string>(), "总店");
}

// Shows what is tolerated: text before the first brace is skipped, numbers are accepted where text
// is usual, and an empty appid_zfb is enough as long as the field exists and mchid_wx is filled.
TEST(LoginReply, DefaultsOfAMinimalReply) {
    const LoginOutcome outcome = EvaluateLoginReply(
        QStringLiteral("\xEF\xBB\xBF junk {\"shopinfo\":{\"companyid\":7,\"shopid\":8,\"shopname\":\"x\",\"level\":0,"
                       "\"appid_zfb\":\"\",\"mchid_wx\":\"M\",\"FKFSSTR\":\"a;b;c;\",\"rate\":\"n/a\"}}"),
        QStringLiteral("u"));
    ASSERT_TRUE(outcome.session);
    const SessionInfo &s = *outcome.session;
    EXPECT_EQ(s.companyid, "7");
    EXPECT_EQ(s.level, "0");
    EXPECT_EQ(s.printmod, "0");
    EXPECT_EQ(s.key_wx, "0");
    EXPECT_EQ(s.key_zfb, "0");
    // The semicolon at the end must not produce an empty fourth type.
    EXPECT_EQ(s.PaymentTypes, (QStringList{"a", "b", "c"}));
    // A rate that is not a number falls back to 0.0055, that is 5.5 thousandths, and not to zero.
    EXPECT_DOUBLE_EQ(s.FeeRate, 0.0055);
    EXPECT_EQ(s.goods_info, "");
    EXPECT_EQ(s.alipayStoreId, "");   // not needed without an Alipay main id
}

struct RefusalCase {
    const char *reply;
    const char *message;   // the start of the message shown
    int seconds;
};

class LoginRefusals : public testing::TestWithParam<RefusalCase> {};

// Runs once per table row. The message is compared only by its start, so a row need not spell out
// the whole text, but the seconds must match exactly.
TEST_P(LoginRefusals, ShowTheirMessage) {
    const LoginOutcome outcome = EvaluateLoginReply(QString::fromUtf8(GetParam().reply), QStringLiteral("1001"));
    EXPECT_FALSE(outcome.session);
    EXPECT_TRUE(outcome.refusal.text.startsWith(QString::fromUtf8(GetParam().message)))
        << outcome.refusal.text.toStdString();
    EXPECT_EQ(outcome.refusal.seconds, GetParam().seconds);
    EXPECT_EQ(outcome.refusal.buttons, 1);
}

// Wraps the fields by joining neighbouring literals: a shopid of S gives
// {"shopinfo":{"shopid":"S"}}. Commas inside the raw strings do not split the macro argument.
#define SHOP(fields) R"({"shopinfo":{)" fields "}}"
// Empty and missing are different cases: two empty merchant numbers mean the shop is not
// configured, while an absent appid_zfb is reported by name. Missing-field messages carry 15
// seconds, the others 0. Without companyid the received shopinfo is echoed instead. In the last
// row mainid_zfb is what makes alipayStoreId necessary.
INSTANTIATE_TEST_SUITE_P(
    Table, LoginRefusals,
    testing::Values(
        RefusalCase{"用户名或密码错误", "获取不到响应数据！用户名或密码错误", 0},
        RefusalCase{R"({"code":"-1","msg":"密码错误"})", R"({"code":"-1","msg":"密码错误"})", 0},
        RefusalCase{SHOP(R"("shopid":"S")"), "响应数据有误:{\"shopid\":\"S\"}", 0},
        RefusalCase{SHOP(R"("companyid":"C","shopid":"S","shopname":"n","level":"1","mchid_wx":"","appid_zfb":"")"),
                    "该用户没有配置商务号，无法进入！", 0},
        RefusalCase{SHOP(R"("companyid":"C","shopid":"S","shopname":"n","level":"1","mchid_wx":"M")"),
                    "响应数据缺少字段:appid_zfb", 15},
        RefusalCase{SHOP(R"("companyid":"C","shopname":"n","level":"1","mchid_wx":"M","appid_zfb":"A")"),
                    "响应数据缺少字段:shopid", 15},
        RefusalCase{SHOP(R"("companyid":"C","shopid":"S","level":"1","mchid_wx":"M","appid_zfb":"A")"),
                    "响应数据缺少字段:shopname", 15},
        RefusalCase{SHOP(R"("companyid":"C","shopid":"S","shopname":"n","mchid_wx":"M","appid_zfb":"A")"),
                    "响应数据缺少字段:level", 15},
        RefusalCase{SHOP(R"("companyid":"C","shopid":"S","shopname":"n","level":"1","mainid_zfb":"Z","appid_zfb":"A")"),
                    "响应数据缺少字段:alipayStoreId", 15}));
#undef SHOP

struct VersionCase {
    const char *reply;
    const char *edition;
    VersionDecision::Action action;
};

class VersionReplies : public testing::TestWithParam<VersionCase> {};

// Only the action is compared here; the question text has its own test below.
TEST_P(VersionReplies, CompareAsByteStrings) {
    EXPECT_EQ(EvaluateVersionReply(QString::fromUtf8(GetParam().reply), QString::fromUtf8(GetParam().edition)).action,
              GetParam().action);
}

// At the sixth character 1.00.3 beats 1.00.27 and 1.00.100 loses to it. A newer version is forced
// only by flag 1; a flag of 0 or none asks. An equal version, a missing one or unreadable text
// leaves the program as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, VersionReplies,
    testing::Values(VersionCase{R"({"version":"1.00.3","flag":1})", "1.00.27", VersionDecision::Action::Update},
                    VersionCase{R"({"version":"1.00.3"})", "1.00.27", VersionDecision::Action::Ask},
                    VersionCase{R"({"version":"1.00.3","flag":"0"})", "1.00.27", VersionDecision::Action::Ask},
                    VersionCase{R"({"version":"1.00.27","flag":1})", "1.00.27", VersionDecision::Action::Current},
                    VersionCase{R"({"version":"1.00.100","flag":1})", "1.00.27", VersionDecision::Action::Current},
                    VersionCase{R"({"flag":1})", "1.00.27", VersionDecision::Action::Current},
                    VersionCase{R"({"flag":1})", "4.00.48", VersionDecision::Action::Current},
                    VersionCase{"not json", "1.00.27", VersionDecision::Action::Current}));

// Version 9 sorts after 1.00.27 and no flag is given, so the user is asked, with the server's
// message on a line of its own.
TEST(VersionReply, QuestionCarriesTheUpdateMessage) {
    const VersionDecision decision =
        EvaluateVersionReply(QString::fromUtf8(R"({"version":"9","updatemsg":"修复打印"})"), QStringLiteral("1.00.27"));
    EXPECT_EQ(decision.question, QString::fromUtf8("检测到当前程序有新的版本，是否更新？\r\n修复打印"));
}

// The reply is made awkward on purpose: an escaped quote inside the secret, where masking must not
// stop early, and a repeated key with a space before the colon and a bare number. The neighbouring
// field must stay readable.
TEST(LoginReply, DebugLogNeverShowsTheAlipaySecret) {
    const QString masked = MaskedReplyForLog(
        QStringLiteral(R"({"shopinfo":{"appsecret_zfb":"s3cr\"et","x":1,"appsecret_zfb" : 12345}})"));
    EXPECT_FALSE(masked.contains(QStringLiteral("s3cr")));
    EXPECT_FALSE(masked.contains(QStringLiteral("12345")));
    EXPECT_TRUE(masked.contains(QStringLiteral(R"("appsecret_zfb":"********")")));
    EXPECT_TRUE(masked.contains(QStringLiteral(R"("x":1)")));
}

// The caption of 666 starts with a longer prefix than the other three.
TEST(SessionInfo, LevelCaptions) {
    EXPECT_EQ(LevelCaption("0"), QString::fromUtf8("级别:普通用户"));
    EXPECT_EQ(LevelCaption("1"), QString::fromUtf8("级别:操作员"));
    EXPECT_EQ(LevelCaption("999"), QString::fromUtf8("级别:超级用户"));
    EXPECT_EQ(LevelCaption("666"), QString::fromUtf8("用户级别:管理员"));
}

// The id depends on the machine, so only its form can be checked: 16 bytes written as 32
// lower-case hex digits.
TEST(SessionInfo, WorkstationIdIsAnMd5OfTheAdapterText) {
    const QString id = ComputeWorkstationId();
    EXPECT_EQ(id.size(), 32);
    EXPECT_EQ(id, id.toLower());
}
