/*
 * Checks the rules behind invoice registration as plain function calls, with no window and no
 * service. The first tests compare exact texts, verdicts and notice times for related numbers,
 * remarks, ticket lines and listed orders. The registration tests then build requests for the
 * three variants and read sample replies. The last tests scramble link texts with the demo tables,
 * undo them and expect the same text back. Those tests share one set of tables and try the link
 * digits 1, 2 and 0 in turn.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cashier/payment/PaymentRules.h"
#include "invoices/qr/InvoiceIssue.h"
#include "request/DeploySettings.h"
#include "request/LinkCodes.h"
#include "request/SignedRequestDecoder.h"

using namespace tovan;

namespace {

// The static local is loaded on the first call and lives until the program ends, so a LinkContext
// may keep a pointer to these tables.
const LinkTables &DemoTables() {
    static const DeploySettings settings = LoadDeploySettings(TOVAN_SOURCE_DIR "/demo/deploy.ini");
    return settings.links;
}

struct RelatedCase {
    int length, minimum, maximum;
    RelatedNumberCheck::Verdict verdict;
    const char *message;
};

class RelatedNumberRules : public ::testing::TestWithParam<RelatedCase> {};

TEST_P(RelatedNumberRules, AcceptAskOrRefuseWithTheirMessages) {
    const RelatedCase c = GetParam();
    const RelatedNumberCheck check = CheckRelatedNumber(c.length, c.minimum, c.maximum);
    EXPECT_EQ(check.verdict, c.verdict);
    EXPECT_EQ(check.message.toStdString(), c.message);
}

using V = RelatedNumberCheck::Verdict;
// With equal bounds one message covers both too short and too long. With 10 to 14, length 10
// passes at once, 12 and 14 ask first, and 9 and 15 are refused, each with its own text.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RelatedNumberRules,
    ::testing::Values(RelatedCase{14, 14, 14, V::Accepted, ""},
                      RelatedCase{13, 14, 14, V::Refused, "请输入14位的关联单号！"},
                      RelatedCase{15, 14, 14, V::Refused, "请输入14位的关联单号！"},
                      RelatedCase{10, 10, 14, V::Accepted, ""},
                      RelatedCase{12, 10, 14, V::Ask, "关联单号超过10位，确定单号无误？"},
                      RelatedCase{14, 10, 14, V::Ask, "关联单号超过10位，确定单号无误？"},
                      RelatedCase{15, 10, 14, V::Refused, "关联单号不允许超过14位！"},
                      RelatedCase{9, 10, 14, V::Refused, "关联单号不允许小于10位！"}));

TEST(InvoiceTexts, RemarkKindAndAmount) {
    // The two remark parts are joined by ";" and line breaks vanish, so "A" and "B\r\nC" give
    // "A;BC". An empty part takes the ";" with it.
    EXPECT_EQ(InvoiceRemarkText("A", "B\r\nC"), "A;BC");
    EXPECT_EQ(InvoiceRemarkText("", "B\r\nC"), "BC");
    EXPECT_EQ(InvoiceRemarkText("A", ""), "A");
    EXPECT_EQ(InvoiceKindText("0", ""), "0");
    EXPECT_EQ(InvoiceKindText("微信", "2"), "微信~2");
    // The amount must be a number other than zero; it need not be positive, since "-5" passes.
    for (const char *bad : {"0", "0.00", "", "abc"}) EXPECT_FALSE(InvoiceAmountValid(bad)) << bad;
    for (const char *good : {"12.30", "-5", "0.01"}) EXPECT_TRUE(InvoiceAmountValid(good)) << good;
    // An empty store number gives no prefill and "N" gives the bare date, while "YZ01" is put in
    // front of the date.
    EXPECT_EQ(RelatedNumberPrefill("", QDate(2026, 12, 19)), "");
    EXPECT_EQ(RelatedNumberPrefill("N", QDate(2026, 12, 19)), "20261219");
    EXPECT_EQ(RelatedNumberPrefill("YZ01", QDate(2026, 12, 19)), "YZ0120261219");
    EXPECT_EQ(NewModeOrderId("8888", "0001", "20261219"), "88880001S20261219");
}

TEST(InvoiceTicket, ValidityLinesOnlyForPositiveWholeDaysThenTheTipLines) {
    const QDate today(2026, 12, 19);
    // Seven days counted from 2026/12/19 end on 2026/12/26.
    EXPECT_EQ(InvoiceTicketLines("7", "", today),
              (QStringList{"开票有效期:7天,请尽快开票！", "失效日期:2026/12/26"}));
    EXPECT_TRUE(InvoiceTicketLines("0", "", today).isEmpty());
    EXPECT_TRUE(InvoiceTicketLines("sieben", "", today).isEmpty());
    // Settings turn the file's "^^" into "##" and end the tip with one.
    EXPECT_EQ(InvoiceTicketLines("0", "扫码开票##当月有效##", today), (QStringList{"扫码开票", "当月有效"}));
}

TEST(ListedOrder, ChecksInTheirOrder) {
    const SelectedOrder paid{"W1", "", "12.50", "支付成功", "", ""};
    EXPECT_EQ(ListedOrderRefusal(paid, true)->text, "积分打印记录无法进行操作！！");
    // An empty order has no amount either, so this text also shows that the missing selection is
    // reported before the amount.
    EXPECT_EQ(ListedOrderRefusal(SelectedOrder{}, false)->text, "请选择需要开票的订单！！");
    SelectedOrder refunded = paid;
    refunded.state = "退款";
    EXPECT_EQ(ListedOrderRefusal(refunded, false)->text, "该订单已经退款,无法开票！！");
    EXPECT_EQ(ListedOrderRefusal(refunded, false)->seconds, 1);
    SelectedOrder zero = paid;
    zero.amount = "0.00";
    EXPECT_EQ(ListedOrderRefusal(zero, false)->text, "订单金额异常！");
    // Zero seconds means the notice stays until it is dismissed; the refund notice above goes
    // after one second.
    EXPECT_EQ(ListedOrderRefusal(zero, false)->seconds, 0);
    EXPECT_FALSE(ListedOrderRefusal(paid, false));
}

TEST(Registration, BodiesAreOneLineOfJsonStringsInMemberOrder) {
    const QString page = "http://inv.test/invoice/fp/gotoFP.php";
    const ExchangeRequest post = RegistrationRequest(RegistrationVariant::Post, page, "", "a(b\"c", "");
    EXPECT_EQ(post.method, ExchangeRequest::Method::Post);
    // The script name at the end of the page address is replaced, and the folder stays.
    EXPECT_EQ(post.url, "http://inv.test/invoice/fp/FPprint.php");
    EXPECT_EQ(post.body.toStdString(), R"({"rsg":"a(b\"c"})");
    const ExchangeRequest fresh = RegistrationRequest(RegistrationVariant::NewModePost, page, "", "x*y", "1001~前台");
    EXPECT_EQ(fresh.url, "http://inv.test/invoice/fp/FPprintNew.php");
    EXPECT_EQ(fresh.body.toStdString(), R"({"rsg":"x*y","userid":"1001~前台"})");
}

TEST(Registration, TheServiceBaseVariantPercentEncodesRsgSoItCannotAddParameters) {
    const ExchangeRequest get =
        RegistrationRequest(RegistrationVariant::ServiceGet, "", "http://pay.test/Zfmod/", "a(b&sjid=9 c", "");
    EXPECT_EQ(get.method, ExchangeRequest::Method::Get);
    // The base already ends in "/", and the path is appended with its own, hence the double slash.
    // The "&", "=" and space inside rsg are encoded.
    EXPECT_EQ(get.url, "http://pay.test/Zfmod//zfmod/FPprint.php?rsg=a(b%26sjid%3D9%20c");
    const auto query = ParseUrlQuery(get.url.mid(get.url.indexOf('?') + 1).toStdString());
    // An unencoded "&sjid=9 c" would show up here as a second parameter.
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query.at("rsg"), "a(b&sjid=9 c");
}

TEST(Registration, ReplyTable) {
    struct Case {
        const char *reply;
        bool newMode;
        std::optional<std::string> message;
    };
    // A code of "0" is a refusal: the old mode shows the code, the new mode shows the service's
    // msg. Text before the first brace is skipped, and a code may be a number as well as a string.
    const Case cases[] = {
        {"{\"a\"}", false, "请求出错,获取不到数据"},
        {"<html>oops</html>", false, "获取不到响应数据<html>oops</html>"},
        {"{\"msg\":\"x\"}", false, "响应数据有误:{\"msg\":\"x\"}"},
        {"{\"code\":\"0\",\"msg\":\"该订单已经开过发票\"}", false, "请求出错:0"},
        {"{\"code\":\"0\",\"msg\":\"该订单已经开过发票\"}", true, "该订单已经开过发票"},
        {"xx{\"code\":\"1\",\"msg\":\"开票登记成功\"}", false, std::nullopt},
        {"{\"code\":2}", true, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto refusal = RegistrationRefusal(QString::fromUtf8(c.reply), c.newMode);
        EXPECT_EQ(refusal ? std::optional(refusal->text.toStdString()) : std::nullopt, c.message) << c.reply;
        if (refusal) {
            EXPECT_EQ(refusal->seconds, 0) << c.reply;
        }
    }
}

// True when the text comes back from the service's decoding of an `rsg` as it went in, whichever
// table the link digit picks.
bool SurvivesLinkTables(const std::string &text, const LinkTables &tables) {
    // The decoder recognises a link by its head; the text is checked where it stands in one.
    const std::string link = "s=1S1&t=1&b=" + text + "&f=0";
    for (int digit : {1, 2, 0}) {
        // The whole link is compared, so a field that damages its neighbours fails too.
        const auto back = LinkUnscramble(LinkScramble(link, digit, tables), tables);
        if (!back || *back != link) return false;
    }
    return true;
}

// The order numbers the terminal makes, amounts, kinds and dates come back from the service's
// decoding as they went in.
TEST(LinkFields, OrderNumbersAndTheOtherFieldsSurviveAsMade) {
    const LinkTables &tables = DemoTables();
    // Each number is freshly made, so many different digit patterns meet all three link digits.
    for (int i = 0; i < 300; ++i) {
        const std::string bill = NextOrderNumber(tables).toStdString();
        ASSERT_TRUE(SurvivesLinkTables(bill, tables)) << bill;
    }
    for (const char *field : {"88880001S20261219", "88880001SYZ0120261219", "12.30", "-5", "0~2", "微信~2",
                              "2026/12/26"})
        EXPECT_TRUE(SurvivesLinkTables(field, tables)) << field;
}

// The remark goes inside the registration text as UTF-8, as typed; only "&" and "=", which would
// start fields of their own, keep a remark from being sent.
TEST(LinkFields, TheRemarkGoesAsTextAndOnlyFieldSignsAreRefused) {
    const struct {
        const char *remark;
        bool accepted;
    } cases[] = {{"午餐", true},       {"靠窗;A-3 (加急) 100%", true}, {"table 5", true}, {"", true},
                 {"a&sjid=1", false}, {"A&B", false},               {"x=1", false}};
    for (const auto &c : cases) EXPECT_EQ(InvoiceRemarkAccepted(QString::fromUtf8(c.remark)), c.accepted) << c.remark;

    LinkContext context;
    context.tables = &DemoTables();
    context.companyId = "8888";
    context.shopId = "0001";
    for (int digit : {1, 2, 0}) {
        // Fixing the digit makes each pass use a known table; it is captured by value because the
        // context keeps the callback.
        context.linkDigit = [digit] { return digit; };
        const auto decoded = LinkUnscramble(InvoiceLinkParam(context, "W1", "8.80", "午餐 5号;靠窗%", "0"), DemoTables());
        ASSERT_TRUE(decoded) << digit;
        // Searching with the neighbouring field names shows that the remark starts and ends
        // exactly where it should.
        EXPECT_NE(decoded->find("&r=午餐 5号;靠窗%&f=0"), std::string::npos) << *decoded;
    }
}

}  // namespace
