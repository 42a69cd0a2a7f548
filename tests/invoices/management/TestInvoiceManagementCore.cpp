// The invoice page's decisions without a window: the state texts of both grids, the rows of the
// list and search replies, the check table of every record action, the search terms, the
// action bodies and replies, and the file names of downloaded PDFs.
#include <gtest/gtest.h>

#include <QDir>

#include "invoices/management/InvoiceChecks.h"
#include "invoices/management/InvoiceRequests.h"
#include "invoices/management/InvoiceRows.h"
#include "invoices/management/PdfFileNames.h"

using namespace tovan;
using namespace tovan::invoices;

namespace {

// Calls the invoice page's decision functions with literal input and compares what they return.
// Two parameterised suites hold the larger tables: one puts a state code through StateFor for both
// grids, the other puts a state's shown text through CheckAction. The two meet in that text: what
// StateFor gives as a row's type is what the action checks decide by, so a changed wording has to
// change in both tables. The remaining tests feed the row readers, search terms, request builders,
// reply judge and file name functions directly. The tests share only constants, so their order
// doesn't matter.
struct StateCase {
    std::string rsta;
    std::string listType, listTime;     // "" time: time_end kept
    std::string searchType, searchTime;
};

class States : public ::testing::TestWithParam<StateCase> {};

TEST_P(States, EachGridShowsItsTextsForTheCode) {
    const StateCase c = GetParam();
    // Both grids are asked for the same code because their answers can differ: "-2" gives the list
    // nothing but gives the search 未打票.
    const StateTexts list = StateFor(InvoiceGrid::List, c.rsta), search = StateFor(InvoiceGrid::Search, c.rsta);
    EXPECT_EQ(list.type, c.listType);
    // An absent time is folded into "", so an empty string in the table means that the state
    // supplies no time text.
    EXPECT_EQ(list.time.value_or(""), c.listTime);
    EXPECT_EQ(search.type, c.searchType);
    EXPECT_EQ(search.time.value_or(""), c.searchTime);
}

// The codes fall into three groups. "3", "5" and "4" name a type and leave the time alone; "-3"
// and "-1" replace the time in both grids; "-2", "0", "1" and "7" have texts in the search grid
// only.
INSTANTIATE_TEST_SUITE_P(
    Table, States,
    ::testing::Values(StateCase{"3", "蓝票", "", "蓝票", ""}, StateCase{"5", "失败", "", "失败", ""},
                      StateCase{"4", "已红冲", "", "已红冲", ""},
                      StateCase{"-3", "已作废", "已作废", "已作废", "已作废"},
                      StateCase{"-1", "未开票", "已打票未扫码", "未开票", "已打票未扫码"},
                      StateCase{"-2", "", "", "未打票", "已支付未打票"},
                      StateCase{"0", "", "", "待提交", "已扫码未提交"},
                      StateCase{"1", "", "", "待开票", "已扫码待开票"},
                      StateCase{"7", "", "", "未开票", "已打票待开票"}));

// Cells are addressed as column, then row, both from zero. Column 0 holds the row's own counter as
// text, so the first record shows "0".
TEST(InvoiceRows, ListReplyFillsNineColumnsCountingFromZero) {
    // The reply starts with the three bytes of a UTF-8 byte order mark, which the reader has to
    // get past before it meets the array.
    const auto rows = ListRows(
        "\xEF\xBB\xBF[{\"ddh\":\"88880001SDEMO0001\",\"time_end\":\"2026-12-19 09:20:00\",\"total_fee\":\"32\","
        "\"cash_fee\":\"30.19\",\"sxf\":\"1.81\",\"fkfs\":\"现金收款\",\"rsta\":\"3\",\"area\":\"8888S0001\"},"
        "{\"ddh\":\"88880001SDEMO0006\",\"time_end\":\"\",\"total_fee\":10,\"rsta\":\"-3\",\"fkfs\":\"微信\"},"
        "{\"ddh\":\"X\",\"time_end\":\"t\",\"rsta\":\"0\"}]");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Rows(), 3);
    EXPECT_EQ(rows->Cell(0, 0), "0");
    EXPECT_EQ(rows->Cell(1, 0), "2026-12-19 09:20:00");
    EXPECT_EQ(rows->Cell(2, 0), "88880001SDEMO0001");
    // 现金收款 is shortened to 现付 for display, while 微信 in the next record passes through unchanged.
    EXPECT_EQ(rows->Cell(6, 0), "现付");
    EXPECT_EQ(rows->Cell(7, 0), "蓝票");
    EXPECT_EQ(rows->Cell(8, 0), "8888S0001");
    EXPECT_EQ(rows->Cell(0, 1), "1");
    // This record's time_end is empty; the text comes from its state "-3".
    EXPECT_EQ(rows->Cell(1, 1), "已作废");
    EXPECT_EQ(rows->Cell(3, 1), "10");   // a number is read as text
    EXPECT_EQ(rows->Cell(6, 1), "微信");
    EXPECT_EQ(rows->Cell(1, 2), "t");   // "0" is unknown to the list: time kept, type empty
    EXPECT_EQ(rows->Cell(7, 2), "");
    // An unreadable reply gives no table at all, which keeps it apart from "[]" below, a readable
    // reply with zero rows.
    EXPECT_FALSE(ListRows("<html>"));
    EXPECT_FALSE(ListRows("[{broken"));
    // The brackets are nested 100000 deep and properly closed. A parser that recurses once per
    // level could run out of stack here, so both readers must give up and return nothing.
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(ListRows("[{\"ddh\":" + nested + "}]"));
    EXPECT_FALSE(SearchRows("[{\"ddh\":" + nested + "}]", ""));
    EXPECT_EQ(ListRows("[]")->Rows(), 0);
}

// The search grid is laid out differently from the list: the order number sits in column 1 instead
// of 2, the print time follows it, and the type moves from column 7 to 8.
TEST(InvoiceRows, SearchReplyShowsPrintTimeStateAndShopName) {
    // The key has no "S", but the area in the reply does: 8888S0001 must find the entry 88880001.
    const std::string shops = R"j({"88880001":"松溪茶餐厅(总店)"})j";
    // The two records carry dpsj in both accepted forms. The fourteen digits 20240229131415 become
    // 2024-02-29 13:14:15; the value already in that form stays as it is.
    const auto rows = SearchRows(
        "[{\"ddh\":\"A1234567890\",\"dpsj\":\"20240229131415\",\"time_end\":\"\",\"rsta\":\"1\",\"fkfs\":\"现金\","
        "\"area\":\"8888S0001\"},{\"ddh\":\"B1234567890\",\"dpsj\":\"2024-02-29 13:14:15\",\"time_end\":\"x\","
        "\"rsta\":\"3\",\"area\":\"8888S0009\"}]",
        shops);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Rows(), 2);
    EXPECT_EQ(rows->Cell(1, 0), "A1234567890");
    EXPECT_EQ(rows->Cell(2, 0), "2024-02-29 13:14:15");
    // State "1" supplies this text. State "3" in the second record supplies none, so its time_end
    // "x" is shown.
    EXPECT_EQ(rows->Cell(3, 0), "已扫码待开票");
    EXPECT_EQ(rows->Cell(7, 0), "现付");
    EXPECT_EQ(rows->Cell(8, 0), "待开票");
    EXPECT_EQ(rows->Cell(9, 0), "松溪茶餐厅(总店)");
    EXPECT_EQ(rows->Cell(2, 1), "2024-02-29 13:14:15");
    EXPECT_EQ(rows->Cell(3, 1), "x");
    EXPECT_EQ(rows->Cell(9, 1), "8888S0009");   // unknown shop: the area as received
    // With an empty, unreadable or too deeply nested shop map the area itself is shown, so a bad
    // map costs the name but not the row.
    EXPECT_EQ(ShopShown("8888S0001", ""), "8888S0001");
    EXPECT_EQ(ShopShown("8888S0001", "not json"), "8888S0001");
    EXPECT_EQ(ShopShown("8888S0001", "{\"0001\":" + std::string(100000, '[') + std::string(100000, ']') + "}"),
              "8888S0001");
    // Thirteen digits are one short of a full time and come back untouched instead of being split
    // wrongly.
    EXPECT_EQ(ShownTradeTime("2024022913141"), "2024022913141");
}

// --- the check table: every action for every state ---

struct CheckCase {
    InvoiceAction action;
    // The check works on the type text shown in the grid, not on the rsta code.
    QString type;
    ActionCheck::Verdict verdict;
    // Empty for Go, which has nothing to tell the cashier.
    QString text;
};

class Checks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checks, TheStateDecides) {
    const CheckCase c = GetParam();
    // A long enough order number and a valid amount pass the checks that come before the state, so
    // only the type text can change the verdict.
    const ActionCheck check = CheckAction(c.action, {QStringLiteral("88880001SDEMO0001"), QStringLiteral("32"), c.type, {}});
    EXPECT_EQ(check.verdict, c.verdict) << c.type.toStdString();
    EXPECT_EQ(check.text, c.text);
}

using A = InvoiceAction;
using V = ActionCheck::Verdict;
// kEmpty is the type of a list row whose code has no text there, such as "0".
const QString kBlue = QStringLiteral("蓝票"), kRed = QStringLiteral("已红冲"), kFail = QStringLiteral("失败"),
              kVoid = QStringLiteral("已作废"), kOpen = QStringLiteral("未开票"), kEmpty;

// Ask occurs twice: pushing a 蓝票 again and extending a voided invoice. View is the strictest
// action, passing only 蓝票 and 已红冲 here.
INSTANTIATE_TEST_SUITE_P(
    Table, Checks,
    ::testing::Values(
        CheckCase{A::RedReversal, kBlue, V::Go, {}}, CheckCase{A::RedReversal, kRed, V::Refuse, "订单已经红冲过了！！"},
        CheckCase{A::RedReversal, kFail, V::Refuse, "订单失败无法红冲！！"}, CheckCase{A::RedReversal, kVoid, V::Go, {}},
        CheckCase{A::RedReversal, kEmpty, V::Go, {}},
        CheckCase{A::Download, kBlue, V::Go, {}}, CheckCase{A::Download, kRed, V::Refuse, "订单已经红冲过了,无法下载！！"},
        CheckCase{A::Download, kFail, V::Refuse, "订单失败无法下载！！"}, CheckCase{A::Download, kVoid, V::Go, {}},
        CheckCase{A::Reprint, kBlue, V::Refuse, "订单已经开过票了！！无法重打"},
        CheckCase{A::Reprint, kRed, V::Refuse, "订单已经红冲过了！！无法重打"}, CheckCase{A::Reprint, kFail, V::Go, {}},
        CheckCase{A::Reprint, kVoid, V::Go, {}}, CheckCase{A::Reprint, kOpen, V::Go, {}},
        CheckCase{A::Push, kBlue, V::Ask, "订单已经开过票了！！确定重新推送？"},
        CheckCase{A::Push, kRed, V::Refuse, "订单已经红冲过了！！无法推送"}, CheckCase{A::Push, kFail, V::Go, {}},
        CheckCase{A::View, kBlue, V::Go, {}}, CheckCase{A::View, kRed, V::Go, {}},
        CheckCase{A::View, kFail, V::Refuse, "当前状态无法查看！！"}, CheckCase{A::View, kVoid, V::Refuse, "当前状态无法查看！！"},
        CheckCase{A::View, kEmpty, V::Refuse, "当前状态无法查看！！"},
        CheckCase{A::Extend, kBlue, V::Refuse, "订单已经开过票了！！无需延期"},
        CheckCase{A::Extend, kRed, V::Refuse, "订单已经红冲过了！！无法延期"}, CheckCase{A::Extend, kFail, V::Go, {}},
        CheckCase{A::Extend, kVoid, V::Ask, "订单已经被作废！延票将重新激活发票，确定延票？"},
        CheckCase{A::Void, kBlue, V::Refuse, "订单已经开过票了！！无需作废"},
        CheckCase{A::Void, kRed, V::Refuse, "订单已经红冲过了！！无法作废"},
        CheckCase{A::Void, kVoid, V::Refuse, "订单已作废了！！无需重复操作"}, CheckCase{A::Void, kFail, V::Go, {}},
        CheckCase{A::Void, kOpen, V::Go, {}},
        CheckCase{A::Email, kBlue, V::Go, {}}, CheckCase{A::Email, kRed, V::Refuse, "订单已经红冲过了！！无法发送"},
        CheckCase{A::Email, kFail, V::Go, {}}, CheckCase{A::Email, kVoid, V::Go, {}}));

// Ten characters are the shortest order number taken as a selection: nine are refused here, while
// 1234567890 below gets as far as the amount.
TEST(Checks, NineCharactersAreNoSelectionAndABadAmountStays) {
    const InvoiceSelection short9{QStringLiteral("123456789"), QStringLiteral("1"), kBlue, {}};
    // The type is 蓝票, for which Reprint would otherwise answer that the invoice is already issued.
    // Getting the selection text instead shows that the length is checked before the state.
    const std::pair<A, QString> refusals[] = {
        {A::RedReversal, "请选择需要红冲的订单！！"}, {A::Download, "请选择需要下载的订单！！"},
        {A::Reprint, "请选择需要重新打票的订单！！"},   {A::Push, "请选择需要推送的订单！！"},
        {A::View, "请选择需要查看的订单！！"},          {A::Extend, "请选择需要延长有效期的发票订单！！"},
        {A::Void, "请选择需要作废的发票订单！！"},      {A::Email, "请选择需要发送的订单！！"}};
    for (const auto &[action, text] : refusals) {
        const ActionCheck check = CheckAction(action, short9);
        EXPECT_EQ(check.verdict, V::Refuse);
        EXPECT_EQ(check.text, text);
        EXPECT_EQ(check.seconds, 1);
    }
    // Zero, text and an empty amount are refused alike. 未开票 may be reprinted, so the refusal can
    // only come from the amount.
    for (const QString &amount : {QStringLiteral("0"), QStringLiteral("abc"), QString()}) {
        const ActionCheck check = CheckAction(A::Reprint, {QStringLiteral("1234567890"), amount, kOpen, {}});
        EXPECT_EQ(check.text, QStringLiteral("订单金额异常！"));
        EXPECT_EQ(check.seconds, 0);
    }
    // The amount is empty here, yet Push still arrives at its question with 4 seconds: the amount
    // doesn't stop it.
    EXPECT_EQ(CheckAction(A::Push, {QStringLiteral("1234567890"), {}, kBlue, {}}).seconds, 4);
}

// --- search terms, bodies, replies ---

TEST(SearchTerms, OrderBeforeAmountAndTheRelatedKeys) {
    struct Case {
        QString order, amount;
        bool related;
        QString key, value, refusal;
        bool rejected;
    };
    // The order number wins over the amount: "A123" with "5" gives js1 and A123, and the 5 is
    // dropped. The related flag turns js1 into js3 and js2 into js4. Only the amount that isn't a
    // number sets amountRejected; missing terms are refused without it.
    const Case cases[] = {
        {"", "", false, "", "", "请输入检索条件", false},
        {"A123", "5", false, "js1", "A123", "", false},
        {"A123", "", true, "js3", "A123", "", false},
        {"", "5.5", false, "js2", "5.5", "", false},
        {"", "5.5", true, "js4", "5.5", "", false},
        {"", "abc", false, "", "", "请输入正确的订单金额!", true},
    };
    for (const Case &c : cases) {
        const SearchTerms t = ChooseSearchTerms(c.order, c.amount, c.related);
        EXPECT_EQ(t.key, c.key);
        EXPECT_EQ(t.value, c.value);
        EXPECT_EQ(t.refusal, c.refusal);
        EXPECT_EQ(t.amountRejected, c.rejected);
    }
}

// Bodies are compared as whole strings, so the key order and the absence of spaces are part of the
// rule.
TEST(ActionBodies, OneLineJsonInTheGivenOrder) {
    // The quote inside the order number must be escaped, or it would end the JSON string early.
    EXPECT_EQ(ActionBody(InvoiceDialog::RedReversal, "8888", "A\"1", "red"), R"({"C":"8888","B":"A\"1","M":"red"})");
    EXPECT_EQ(ActionBody(InvoiceDialog::Extend, "8888", "B2", "zf"), R"({"C":"8888","B":"B2","M":"zf"})");
    // For an e-mail the last argument goes under "email" instead of "M".
    EXPECT_EQ(ActionBody(InvoiceDialog::Email, "8888", "B2", "a@b.cn"), R"({"C":"8888","B":"B2","email":"a@b.cn"})");
    // The red reversal's address comes from the invoice page's own address: gotoFP.php is cut off
    // and api/ put in its place. The other dialogs start from the host.
    EXPECT_EQ(ActionUrl(InvoiceDialog::RedReversal, "http://h/", "http://h/invoice/fp/gotoFP.php"),
              "http://h/invoice/fp/api/");
    // The host is given with and without its final slash; neither form may lead to a doubled or
    // missing one.
    EXPECT_EQ(ActionUrl(InvoiceDialog::Push, "http://h/", {}), "http://h/WxFoods/zfmod/sendfpB.php");
    EXPECT_EQ(ActionUrl(InvoiceDialog::Extend, "http://h", {}), "http://h/invoice/fp/FPdelay.php");
    EXPECT_EQ(ActionUrl(InvoiceDialog::Email, "http://h", {}), "http://h/invoice/fp/FPemail.php");
    // "/", "&" and "=" are percent-encoded. Left raw, "&y=1" would reach the service as a
    // parameter of its own.
    EXPECT_EQ(DownloadUrl("http://h", "8888", "../x&y=1"), "http://h/invoice/fp/downfpget.php?sjid=8888&bill=..%2Fx%26y%3D1");
    EXPECT_EQ(ViewerUrl("http://h", "8888", "A1"), "http://h/invoice/fp/api/getpdf.php?sjid=8888&B=A1");
}

TEST(ActionReplies, CodeDecidesPerDialog) {
    struct Case {
        InvoiceDialog dialog;
        QString reply;
        bool success;
        QString text;
    };
    // E-mail counts "1" as success, the other dialogs 0, which may be a string or a number. Text
    // before the first brace is skipped, as in "xx{". A successful extension shows the service's
    // own msg, and a reply without a code is told apart from one that isn't JSON.
    const Case cases[] = {
        {InvoiceDialog::RedReversal, R"(xx{"code":"0","msg":"ok"})", true, "订单红冲成功!请重新查询刷新订单状态"},
        {InvoiceDialog::RedReversal, R"({"code":"1","msg":"不行"})", false, "订单红冲失败!不行"},
        {InvoiceDialog::Push, R"({"code":0,"msg":"m"})", true, "订单发票推送成功!"},
        {InvoiceDialog::Push, R"({"code":"1","msg":"m"})", false, "订单发票推送失败!m"},
        {InvoiceDialog::Extend, R"({"code":"0","msg":"已延期7天"})", true, "已延期7天"},
        {InvoiceDialog::Extend, R"({"code":"1","msg":"m"})", false, "订单发票延期失败!m"},
        {InvoiceDialog::Email, R"({"code":"1","msg":"m"})", true, "邮件发送成功!"},
        {InvoiceDialog::Email, R"({"code":"0","msg":"m"})", false, "邮件发送失败!m"},
        {InvoiceDialog::Push, "<html>", false, "获取不到响应数据"},
        {InvoiceDialog::Push, R"({"msg":"m"})", false, "获取响应数据格式有问题"},
    };
    for (const Case &c : cases) {
        const auto verdict = JudgeActionReply(c.dialog, c.reply);
        ASSERT_TRUE(verdict) << c.reply.toStdString();
        EXPECT_EQ(verdict->success, c.success) << c.reply.toStdString();
        EXPECT_EQ(verdict->text, c.text);
    }
    // An empty reply gives no verdict, so a caller must test the result before using it.
    EXPECT_FALSE(JudgeActionReply(InvoiceDialog::Push, QString()));
    // The code is readable here, but the deeply nested msg makes the whole reply count as no
    // response data.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const auto nested = JudgeActionReply(InvoiceDialog::Push, QString::fromStdString(R"({"code":"1","msg":)" + deep + "}"));
    ASSERT_TRUE(nested);
    EXPECT_FALSE(nested->success);
    EXPECT_EQ(nested->text, "获取不到响应数据");
}

// --- file names of downloads ---

TEST(PdfFileNames, AnOrderNumberNeverLeadsOutOfTheFolder) {
    const QString folder = QStringLiteral("/tmp/invoices");
    // The list covers both kinds of slash, a bare "..", an absolute path and dots after a line
    // break.
    for (const QString &order : {QStringLiteral("../../etc/passwd"), QStringLiteral("..\\..\\x"), QStringLiteral("a/b"),
                                QStringLiteral(".."), QStringLiteral("/abs"), QStringLiteral("x\n..")}) {
        const QString path = PdfPathIn(folder, order);
        // The parent must be the folder itself, so even a subfolder made from "a/b" would fail.
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << path.toStdString();
        EXPECT_FALSE(PdfFileName(order).contains(QStringLiteral(".."))) << order.toStdString();
        EXPECT_TRUE(path.endsWith(QStringLiteral(".pdf")));
    }
    EXPECT_EQ(PdfFileName(QStringLiteral("88880001SDEMO0001")), QStringLiteral("88880001SDEMO0001.pdf"));
    // The ending is added only where it is missing, and .PDF in capitals counts as present.
    EXPECT_EQ(ChosenPdfName(QStringLiteral("/t/a")), QStringLiteral("/t/a.pdf"));
    EXPECT_EQ(ChosenPdfName(QStringLiteral("/t/a.PDF")), QStringLiteral("/t/a.PDF"));
    // Two zeros have a text of their own, since "0 downloaded, 0 failed" would not say that there
    // was nothing to fetch.
    EXPECT_EQ(BulkDownloadSummary(0, 0), QStringLiteral("没有需要下载的文件!"));
    EXPECT_EQ(BulkDownloadSummary(2, 1), QStringLiteral("文件下载成功 2,失败1 !"));
}

}  // namespace
