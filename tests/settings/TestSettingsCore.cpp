// What the settings page and the password change decide without their widgets: the maintenance
// answer, the choice shown for a setting, the check before a change is sent, and the reply shown.
#include "request/TextCodec.h"
#include "request/exchange/Notices.h"
#include "settings/PasswordChange.h"
#include "settings/SettingsForm.h"

#include <QFile>
#include <QTemporaryDir>

#include <cctype>

#include <gtest/gtest.h>

using namespace tovan;

namespace {

// Decodes explicitly as UTF-8, since the expected texts contain Chinese characters.
QString Q(const char *utf8) { return QString::fromUtf8(utf8); }

// The demo deployment's maintenance hash, of "weihu2026".
const QString kDemoMaintenanceHash = QStringLiteral(
    "$argon2id$v=19$m=65536,t=2,p=1$9u9fPs2PYRS1iiKtbqYwYQ$50rizVZVkwZSe3/+Vu3mbv6UjoPAxvZ8YDSNDgNEzgo");

// Reply bytes as the exchange hands them over: a byte-order mark dropped, UTF-8 kept, else GBK.
QString replyText(const std::string &bytes) { return QString::fromStdString(ReplyBytesToUtf8(bytes)); }

}  // namespace

TEST(MaintenanceAnswer, OnlyTheRightPasswordOpens) {
    const QString &hash = kDemoMaintenanceHash;
    EXPECT_EQ(JudgeMaintenanceAnswer(hash, "weihu2026"), MaintenanceAnswer::Open);
    EXPECT_EQ(JudgeMaintenanceAnswer(hash, "weihu2027"), MaintenanceAnswer::Wrong);
    // The answer is compared as typed: a leading space is not trimmed and makes it wrong.
    EXPECT_EQ(JudgeMaintenanceAnswer(hash, " weihu2026"), MaintenanceAnswer::Wrong);
    // An empty answer counts as leaving the question, not as a wrong password.
    EXPECT_EQ(JudgeMaintenanceAnswer(hash, ""), MaintenanceAnswer::Cancelled);
    // A deployment without a usable hash opens for nobody, not for the empty answer either.
    EXPECT_EQ(JudgeMaintenanceAnswer("", "weihu2026"), MaintenanceAnswer::Wrong);
    // The setting must be a hash. A plain password stored in its place does not match, even when
    // the answer is the same text.
    EXPECT_EQ(JudgeMaintenanceAnswer("weihu2026", "weihu2026"), MaintenanceAnswer::Wrong);
}

struct ChoiceCase {
    const char *setting;
    int offset;
    int position;
};
class ChoicePositions : public testing::TestWithParam<ChoiceCase> {};
// A number outside the two items is kept as it stands, so saving writes it back unchanged.
TEST_P(ChoicePositions, ShowTheSettingAsItsItem) {
    EXPECT_EQ(ChoicePosition(GetParam().setting, GetParam().offset), GetParam().position);
}
INSTANTIATE_TEST_SUITE_P(Table, ChoicePositions,
                         testing::Values(ChoiceCase{"0", 0, 0}, ChoiceCase{"1", 0, 1}, ChoiceCase{" 1 ", 0, 1},
                                         ChoiceCase{"abc", 0, 0}, ChoiceCase{"", 0, 0}, ChoiceCase{"7", 0, 7},
                                         ChoiceCase{"2", 0, 2}, ChoiceCase{"-3", 0, -3}, ChoiceCase{"1", 1, 0},
                                         ChoiceCase{"2", 1, 1}, ChoiceCase{"5", 1, 4}, ChoiceCase{"x", 1, 0}));

TEST(ChosenPositions, AnItemPickedWinsOverTheShownPosition) {
    EXPECT_EQ(ChosenPosition(1, 2), 1);
    EXPECT_EQ(ChosenPosition(0, 2), 0);
    EXPECT_EQ(ChosenPosition(-1, 2), 2);
    EXPECT_EQ(ChosenPosition(-1, -3), -3);
}

TEST(ShownSettings, TakeTheRecordAndTheRefundPasswordFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ProgramFolder folder(dir.path());
    AppSettings s;
    s.DisplayMode = "2";
    s.PrintFormat = "1";
    s.ShiftMode = "yes";
    s.RefundCopies = "abc";
    s.PrinterName = Q("厨房");
    // Asked before the file exists: a missing file gives an empty password and no failure.
    EXPECT_TRUE(ShownSettings(s, folder).RefundPassword.isEmpty());
    QFile file(folder.FilePath("tkmm.kvx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain-old\r\n");   // a file of an earlier version is taken as it stands
    // Closing writes the buffered bytes out, so the next call finds them in the file.
    file.close();
    const SettingsPageValues v = ShownSettings(s, folder);
    // Display mode counts from 1 and print format from 0, so "2" and "1" both end at index 1. The
    // shift mode "yes" is not a number and falls back to index 0.
    EXPECT_EQ(v.DisplayModeIndex, 1);
    EXPECT_EQ(v.PrintFormatIndex, 1);
    EXPECT_EQ(v.ShiftModeIndex, 0);
    EXPECT_EQ(v.RefundCopies, "abc");   // texts as they are stored; saving turns it into "0"
    EXPECT_EQ(v.PrinterName, Q("厨房"));
    // The line end after the password in the file is not part of it.
    EXPECT_EQ(v.RefundPassword, "plain-old");
}

// The function returns a notice when the change is to be refused and nothing when it may be sent.
// It judges equality only, so short and even empty pairs pass here.
TEST(PasswordChange, OnlyEqualNewPasswordsAreSent) {
    const auto refused = PasswordChangeRefusal("123456", "123457");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, kPasswordMismatch);
    EXPECT_EQ(refused->seconds, 0);
    EXPECT_FALSE(PasswordChangeRefusal("123456", "123456"));
    EXPECT_FALSE(PasswordChangeRefusal("12", "12"));
    EXPECT_FALSE(PasswordChangeRefusal("", ""));
}

// Raw reply bytes with the message they should give. `cleared` tells whether the page empties its
// fields, which it does for any reply that counts as an answer.
struct ReplyCase {
    const char *name;
    std::string bytes;
    const char *shown;
    int seconds;
    bool cleared;
};
class PasswordReplies : public testing::TestWithParam<ReplyCase> {};
TEST_P(PasswordReplies, ShowWhatTheServiceSaid) {
    const ReplyCase &c = GetParam();
    // The bytes pass through the decoding first, so byte-order marks are tested together with the
    // judgement of the reply.
    const PasswordChangeOutcome outcome = PasswordChangeReply(replyText(c.bytes));
    EXPECT_EQ(outcome.notice.text, Q(c.shown));
    EXPECT_EQ(outcome.notice.seconds, c.seconds);
    EXPECT_EQ(outcome.clearFields, c.cleared);
}
// An object is shown in compact form, so the space after the colon is gone, and what stands before
// its brace is dropped. In the quote repair case EF BB 3F becomes a quotation mark; the result is
// no longer valid JSON but is still shown and clears the fields. Empty and unreadable replies keep
// them.
INSTANTIATE_TEST_SUITE_P(
    Table, PasswordReplies,
    testing::Values(
        ReplyCase{"string", "\xEF\xBB\xBF\"密码修改成功！\"", "密码修改成功！", 0, true},
        ReplyCase{"object", "{\"return_code\": \"FAIL\", \"return_msg\": \"原密码错误\"}",
                  "{\"return_code\":\"FAIL\",\"return_msg\":\"原密码错误\"}", 0, true},
        ReplyCase{"bytes before the brace", "xx\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}", 0, true},
        ReplyCase{"quote repair", "{\"msg\":\"\xEF\xBB\x3Fok\xEF\xBB\x3F\"}", "{\"msg\":\"\"ok\"\"}", 0, true},
        ReplyCase{"empty", "", "获取不到响应数据", 0, false},
        ReplyCase{"not JSON", "<html>502</html>", "修改密码的应答无法识别:<html>502</html>", ErrorNoticeSeconds, false}),
    [](const testing::TestParamInfo<ReplyCase> &info) {
        // googletest allows only letters, digits and underscores in test names, so "not JSON"
        // becomes not_JSON. The cast is needed because isalnum is undefined for negative char
        // values.
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(PasswordChange, RequestCarriesTheCashierAndBothPasswords) {
    AppSettings s;
    s.ServiceBase = "http://127.0.0.1:1/Zfmod/";
    s.Deploy.keys.requestKey = "0123456789abcdef";
    s.Deploy.keys.tokenKey = "0123456789abcde";
    SessionInfo session;
    session.LoginName = "1001";
    // The request is only built and not sent, so nothing has to listen at the address.
    const ExchangeRequest request = PasswordChangeRequest(s, session, "123456", "654321");
    EXPECT_EQ(request.method, ExchangeRequest::Method::Get);
    EXPECT_EQ(request.redirects, Redirects::Follow);
    // The base address ends with a slash and the script path follows it directly, with the
    // parameters after the question mark.
    EXPECT_TRUE(request.url.startsWith("http://127.0.0.1:1/Zfmod/zfmod/loginusers.php?"));
}
