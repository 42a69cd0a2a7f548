// The payment journal on real files: what is written before the wire survives a killed
// program, final states leave the unsettled list, and a journal that cannot be written says so.
#include "cashier/payment/FollowUpDecision.h"
#include "cashier/payment/PaymentJournal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovan;

namespace {

// Sets neither kind, subject, detail nor state; a test that needs them fills them in afterwards. A
// record made from this reads back as Sent. The amount is 1230 fen, that is 12.30.
JournalEntry entry(const QString &bill, const QDateTime &started, PaymentWay way = PaymentWay::WeChat) {
    JournalEntry e;
    e.billNumber = bill;
    e.way = way;
    e.fen = 1230;
    e.started = started;
    e.cashier = QStringLiteral("1001");
    return e;
}

// A whole second, with no milliseconds to lose when the time is stored as text. The hand-written
// row further down holds the same moment as '2026-12-18 12:00:00'.
const QDateTime kNoon(QDate(2026, 12, 18), QTime(12, 0, 0));

}  // namespace

// The child writes one record and kills itself with SIGKILL, so no destructor runs and nothing is
// closed or flushed. The parent then opens the same folder. The parent opens its own journal after
// the fork, since an SQLite connection must not be carried across one.
TEST(PaymentJournal, KeepsWhatWasWrittenWhenTheProgramIsKilledRightAfter) {
    QTemporaryDir folder;
    const pid_t child = fork();
    if (child == 0) {
        PaymentJournal journal;
        // _exit skips the destructors, so the child does not remove the temporary folder that the
        // parent still uses. It also ends the child normally, which is how the parent tells a
        // failed write from the intended kill.
        if (!journal.Open(folder.path()) || !journal.Record(entry(QStringLiteral("190001"), kNoon))) _exit(1);
        ::kill(getpid(), SIGKILL);
    }
    int status = 0;
    // The wait makes sure the child is dead before the journal is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write the journal";

    PaymentJournal journal;
    ASSERT_TRUE(journal.Open(folder.path())) << journal.Error().toStdString();
    const auto open = journal.Unsettled();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].billNumber, QStringLiteral("190001"));
    EXPECT_EQ(open[0].fen, 1230);
    EXPECT_EQ(open[0].started, kNoon);
    EXPECT_EQ(open[0].cashier, QStringLiteral("1001"));
    EXPECT_EQ(open[0].state, JournalState::Sent);
}

// Six records start a minute apart, from a at noon to f at 12:05, with the odd indexes on Alipay.
// Paid, Closed and Ended take a, b and c off the list; Unknown, Waiting and the untouched Sent
// keep d, e and f on it, oldest first.
TEST(PaymentJournal, FinalStatesLeaveTheUnsettledListAndTheCount) {
    QTemporaryDir folder;
    PaymentJournal journal;
    ASSERT_TRUE(journal.Open(folder.path()));
    const QStringList bills{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                            QStringLiteral("e"), QStringLiteral("f")};
    for (int i = 0; i < bills.size(); ++i)
        ASSERT_TRUE(journal.Record(entry(bills[i], kNoon.addSecs(60 * i), i % 2 ? PaymentWay::Alipay : PaymentWay::WeChat)));
    ASSERT_TRUE(journal.SetState(QStringLiteral("a"), JournalState::Paid));
    ASSERT_TRUE(journal.SetState(QStringLiteral("b"), JournalState::Closed, QStringLiteral("用户未支付订单！")));
    ASSERT_TRUE(journal.SetState(QStringLiteral("c"), JournalState::Ended));
    ASSERT_TRUE(journal.SetState(QStringLiteral("d"), JournalState::Unknown, QStringLiteral("Read timed out.")));
    ASSERT_TRUE(journal.SetState(QStringLiteral("e"), JournalState::Waiting));

    const auto open = journal.Unsettled();
    ASSERT_EQ(open.size(), 3u);
    EXPECT_EQ(open[0].billNumber, QStringLiteral("d"));
    // The text given to SetState is stored with the record and comes back with it.
    EXPECT_EQ(open[0].note, QStringLiteral("Read timed out."));
    EXPECT_EQ(open[0].way, PaymentWay::Alipay);
    EXPECT_EQ(open[1].billNumber, QStringLiteral("e"));
    EXPECT_EQ(open[1].way, PaymentWay::WeChat);
    EXPECT_EQ(open[2].state, JournalState::Sent);
    EXPECT_EQ(journal.UnsettledCount(kNoon), 3);
    // The bound is inclusive: noon plus 240 seconds is exactly the start of e, so e and f count,
    // while d at 180 seconds does not.
    EXPECT_EQ(journal.UnsettledCount(kNoon.addSecs(60 * 4)), 2);
    EXPECT_EQ(journal.UnsettledCount(kNoon.addDays(1)), 0);
    // A settled record leaves the list but stays in the journal, so it can still be looked up by
    // its number.
    EXPECT_EQ(journal.Find(QStringLiteral("b"))->state, JournalState::Closed);
    EXPECT_FALSE(journal.Find(QStringLiteral("zz")).has_value());
}

TEST(PaymentJournal, RunsInWriteAheadModeInTheProgramFolder) {
    QTemporaryDir folder;
    PaymentJournal journal;
    ASSERT_TRUE(journal.Open(folder.path()));
    ASSERT_TRUE(journal.Record(entry(QStringLiteral("x"), kNoon)));
    EXPECT_EQ(journal.Path(), QDir(folder.path()).filePath(kPaymentJournalFile));
    // SQLite creates the -wal file on a write and normally removes it when the last connection
    // closes, so the check needs the record above and has to run while the journal is still open.
    EXPECT_TRUE(QFile::exists(journal.Path() + QStringLiteral("-wal")));
}

TEST(PaymentJournal, SyncsEveryCommitToTheDisk) {
    QTemporaryDir folder;
    PaymentJournal journal;
    ASSERT_TRUE(journal.Open(folder.path()));
    // SQLite keeps this setting per connection and not in the file, so it is asked of the
    // journal's own connection. In write-ahead mode the lower level NORMAL would not sync at each
    // commit, and a power cut could lose the latest records.
    EXPECT_EQ(journal.Synchronous(), 2);   // FULL (the trace test shows the sync before the send)
}

// UnknownFor finds a record only if kind, subject and amount all match and its outcome is still
// open. The test changes one of the three at a time, then settles the record and asks again.
TEST(PaymentJournal, KeepsEveryKindWithItsSubjectAndAsksAboutAnOpenOneOfTheSameSubjectAndAmount) {
    QTemporaryDir folder;
    PaymentJournal journal;
    ASSERT_TRUE(journal.Open(folder.path()));
    JournalEntry refund = entry(QStringLiteral("TK20261218120000ab"), kNoon);
    refund.kind = JournalKind::Refund;
    refund.subject = QStringLiteral("88880001S20261218110000cd");
    refund.detail = QStringLiteral(R"({"route":"wechat"})");
    ASSERT_TRUE(journal.Record(refund));
    // Another journal object on the same file (a window's own) sees it at once.
    PaymentJournal other;
    ASSERT_TRUE(other.Open(folder.path()));
    const auto found = other.Find(refund.billNumber);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->kind, JournalKind::Refund);
    EXPECT_EQ(found->subject, refund.subject);
    EXPECT_EQ(found->detail, refund.detail);
    // Written through the second object and read through the first below, so neither may rely on a
    // copy it loaded earlier.
    ASSERT_TRUE(other.SetState(refund.billNumber, JournalState::Unknown, QStringLiteral("Read timed out.")));

    EXPECT_EQ(journal.UnknownFor(JournalKind::Refund, refund.subject, 1230)->billNumber, refund.billNumber);
    // One fen more, 1231 against 1230, is already a different refund.
    EXPECT_FALSE(journal.UnknownFor(JournalKind::Refund, refund.subject, 1231).has_value());
    EXPECT_FALSE(journal.UnknownFor(JournalKind::Recharge, refund.subject, 1230).has_value());
    EXPECT_FALSE(journal.UnknownFor(JournalKind::Refund, QStringLiteral("other"), 1230).has_value());
    ASSERT_TRUE(journal.SetState(refund.billNumber, JournalState::NotDone));
    // NotDone settles the record: it no longer matches and no longer counts as unsettled.
    EXPECT_FALSE(journal.UnknownFor(JournalKind::Refund, refund.subject, 1230).has_value());
    EXPECT_EQ(journal.UnsettledCount(kNoon), 0);
    // NotDone can still be replaced: a record later found to be done is moved on to Done.
    ASSERT_TRUE(journal.SetState(refund.billNumber, JournalState::Done));
    EXPECT_EQ(journal.Find(refund.billNumber)->state, JournalState::Done);

    EXPECT_EQ(UnknownStateText(JournalKind::Refund, refund.billNumber),
              QStringLiteral("退款 TK20261218120000ab 状态未知，正在自动查询"));
    EXPECT_EQ(UnknownAgainText(JournalKind::CardDeduction), QStringLiteral("上一笔会员卡扣款结果未知，是否仍要继续？"));
}

// Builds by hand a table that lacks the columns for kind, subject and detail. Open has to accept
// it, and its rows must read as code payments with no subject, so that payments left open before
// an upgrade are still followed up.
TEST(PaymentJournal, ReadsAJournalWrittenBeforeThereWereKinds) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kPaymentJournalFile);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL;"
                           "CREATE TABLE payments (bill TEXT PRIMARY KEY, way TEXT NOT NULL, fen INTEGER NOT NULL,"
                           " started TEXT NOT NULL, cashier TEXT NOT NULL, state TEXT NOT NULL,"
                           " note TEXT NOT NULL DEFAULT '', updated TEXT NOT NULL);"
                           "INSERT INTO payments VALUES ('88880001S1', 'alipay', 500, '2026-12-18 12:00:00', '1001',"
                           " 'unknown', 'Read timed out.', '2026-12-18 12:00:40');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the journal opens the file, so the journal works on it alone.
    sqlite3_close(db);
    PaymentJournal journal;
    ASSERT_TRUE(journal.Open(folder.path())) << journal.Error().toStdString();
    const auto open = journal.Unsettled();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].kind, JournalKind::CodePayment);
    EXPECT_EQ(open[0].way, PaymentWay::Alipay);
    EXPECT_EQ(open[0].fen, 500);
    EXPECT_EQ(open[0].started, kNoon);
    EXPECT_TRUE(open[0].subject.isEmpty());
}

// make puts something unusable at the journal's path. It is a plain function pointer, which the
// lambdas in the table convert to because they capture nothing, and it returns void because
// ASSERT_TRUE needs that.
struct BadJournal { const char *name; void (*make)(const QString &path); };
class UnopenableJournals : public testing::TestWithParam<BadJournal> {};
// After a failed Open each call has to answer without a database. Unsettled gives an empty list,
// which looks the same as having nothing open; ReadUnsettled and UnsettledCount give no value
// instead, so a caller can tell a failed read from a count of zero.
TEST_P(UnopenableJournals, AreReportedAndRefuseWrites) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(kPaymentJournalFile);
    GetParam().make(path);
    PaymentJournal journal;
    EXPECT_FALSE(journal.Open(folder.path()));
    EXPECT_FALSE(journal.IsOpen());
    EXPECT_TRUE(journal.Error().contains(kPaymentJournalFile)) << journal.Error().toStdString();
    EXPECT_FALSE(journal.Record(entry(QStringLiteral("x"), kNoon)));
    EXPECT_TRUE(journal.Unsettled().empty());
    EXPECT_FALSE(journal.ReadUnsettled().has_value());
    EXPECT_FALSE(journal.UnsettledCount(kNoon).has_value());
}
// SQLite reads a file's header only when it first needs the content, so the file of 4096 x's is
// found out by the first statement and not by opening. The folder cannot be opened as a file at
// all. The QFile closes when its lambda ends, so the bytes are written before Open runs.
INSTANTIATE_TEST_SUITE_P(Table, UnopenableJournals, testing::Values(
    BadJournal{"NotADatabase", [](const QString &path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }},
    BadJournal{"AFolder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }}),
    [](const auto &info) { return std::string(info.param.name); });

// --- what the journal keeps after a payment's reply, and the follow-up's judgement ---

struct AfterReplyCase { const char *name; PaymentWay way; const char *reply; JournalState state; };
class StatesAfterReply : public testing::TestWithParam<AfterReplyCase> {};
// A payment is settled only by a reply that can be read and that names the result. Whatever leaves
// doubt stays Unknown, since calling it ended could make the customer pay twice.
TEST_P(StatesAfterReply, OnlyTheServicesWordSettlesAPayment) {
    EXPECT_EQ(StateAfterReply(GetParam().way, QString::fromUtf8(GetParam().reply)), GetParam().state);
}
// A result_code of SUCCESS does not count without a return_code. USERPAYING gives Waiting, but
// Alipay's 10003 gives Unknown, which hands the payment to the follow-up. SYSTEMERROR is no
// refusal, as the payment may have gone through; NOTENOUGH is one and ends it.
INSTANTIATE_TEST_SUITE_P(Table, StatesAfterReply, testing::Values(
    AfterReplyCase{"empty", PaymentWay::WeChat, "", JournalState::Unknown},
    AfterReplyCase{"garbage", PaymentWay::WeChat, "<html>502</html>", JournalState::Unknown},
    AfterReplyCase{"cut", PaymentWay::WeChat, R"({"return_code":"SUCC)", JournalState::Unknown},
    AfterReplyCase{"noReturnCode", PaymentWay::WeChat, R"({"result_code":"SUCCESS"})", JournalState::Unknown},
    AfterReplyCase{"paid", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"SUCCESS"})", JournalState::Paid},
    AfterReplyCase{"userPaying", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"USERPAYING"})", JournalState::Waiting},
    AfterReplyCase{"systemError", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"SYSTEMERROR"})", JournalState::Unknown},
    AfterReplyCase{"refused", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"NOTENOUGH"})", JournalState::Ended},
    AfterReplyCase{"signature", PaymentWay::WeChat, R"({"return_code":"FAIL","return_msg":"签名错误"})", JournalState::Ended},
    AfterReplyCase{"aliPaid", PaymentWay::Alipay, R"({"code":"10000","msg":"Success"})", JournalState::Paid},
    AfterReplyCase{"aliWaiting", PaymentWay::Alipay, R"({"code":"10003","msg":"order success pay inprocess"})", JournalState::Unknown},
    AfterReplyCase{"aliRefused", PaymentWay::Alipay, R"({"code":"40004","msg":"Business Failed","sub_code":"ACQ.PAYMENT_AUTH_CODE_INVALID"})", JournalState::Ended},
    AfterReplyCase{"aliGarbage", PaymentWay::Alipay, "\x8b\x08 <<", JournalState::Unknown}),
    [](const auto &info) { return std::string(info.param.name); });

// Nine ticks in 45 seconds make a tick 5 seconds, so a minute is 12 ticks: after 9 come 21 and 33,
// and the next would be 45, beyond the loop. Tick 0 is not due.
TEST(FollowUp, QueriesEveryTickForTheFirst45SecondsThenEveryMinute) {
    std::vector<int> due;
    for (int tick = 0; tick <= 40; ++tick)
        if (FollowUpDue(tick)) due.push_back(tick);
    EXPECT_EQ(due, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 21, 33}));
}

struct FollowUpCase { const char *name; PaymentWay way; const char *reply; FollowUpOutcome outcome; };
class FollowUps : public testing::TestWithParam<FollowUpCase> {};
// Besides the outcome, each case checks that the receipt is marked as a reprint when the payment
// is paid and not otherwise.
TEST_P(FollowUps, EndOnlyOnTheServicesWord) {
    const FollowUpDecision d = DecideFollowUp(GetParam().way, QString::fromUtf8(GetParam().reply));
    EXPECT_EQ(d.outcome, GetParam().outcome);
    EXPECT_EQ(d.receipt.reprint, d.outcome == FollowUpOutcome::Paid);
}
// A query that fails says nothing about the payment, so return_code FAIL keeps asking here,
// although the same code in the reply to the payment itself ends it. An order unknown to WeChat
// counts as NotPaid, like NOTPAY and PAYERROR, whereas for Alipay a missing trade is Ended.
INSTANTIATE_TEST_SUITE_P(Table, FollowUps, testing::Values(
    FollowUpCase{"unreadable", PaymentWay::WeChat, "garbage", FollowUpOutcome::KeepAsking},
    FollowUpCase{"returnFail", PaymentWay::WeChat, R"({"return_code":"FAIL"})", FollowUpOutcome::KeepAsking},
    FollowUpCase{"userPaying", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"USERPAYING"})", FollowUpOutcome::KeepAsking},
    FollowUpCase{"systemError", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"SYSTEMERROR"})", FollowUpOutcome::KeepAsking},
    FollowUpCase{"notPay", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"NOTPAY"})", FollowUpOutcome::NotPaid},
    FollowUpCase{"payError", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"PAYERROR"})", FollowUpOutcome::NotPaid},
    FollowUpCase{"unknownOrder", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"ORDERNOTEXIST"})", FollowUpOutcome::NotPaid},
    FollowUpCase{"closed", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"CLOSED"})", FollowUpOutcome::Ended},
    FollowUpCase{"paid", PaymentWay::WeChat, R"({"return_code":"SUCCESS","result_code":"SUCCESS","trade_state":"SUCCESS","transaction_id":"T","total_fee":1230,"cash_fee":1230})", FollowUpOutcome::Paid},
    FollowUpCase{"aliPaid", PaymentWay::Alipay, R"({"code":"10000","msg":"Success","trade_status":"TRADE_SUCCESS","total_amount":"12.30","receipt_amount":"12.30","buyer_pay_amount":"12.30"})", FollowUpOutcome::Paid},
    FollowUpCase{"aliWaiting", PaymentWay::Alipay, R"({"code":"10000","msg":"Success","trade_status":"WAIT_BUYER_PAY"})", FollowUpOutcome::KeepAsking},
    FollowUpCase{"aliClosed", PaymentWay::Alipay, R"({"code":"10000","msg":"Success","trade_status":"TRADE_CLOSED"})", FollowUpOutcome::Ended},
    FollowUpCase{"aliNotExist", PaymentWay::Alipay, R"({"code":"40004","msg":"Business Failed","sub_code":"ACQ.TRADE_NOT_EXIST"})", FollowUpOutcome::Ended},
    FollowUpCase{"aliSystem", PaymentWay::Alipay, R"({"code":"20000","msg":"Service Currently Unavailable"})", FollowUpOutcome::KeepAsking}),
    [](const auto &info) { return std::string(info.param.name); });

// The three amounts differ so that a mix-up shows: the order amount comes from total_amount,
// 12.30, and the paid value from buyer_pay_amount, 11.50, not from receipt_amount, 12.00. They
// stay text, which keeps the trailing zero.
TEST(FollowUp, AlipayPaidReceiptKeepsTheServicesAmounts) {
    const FollowUpDecision d = DecideFollowUp(PaymentWay::Alipay, QString::fromUtf8(
        R"({"code":"10000","msg":"Success","trade_no":"A9","out_trade_no":"B9","trade_status":"TRADE_SUCCESS","send_pay_date":"2026-12-18 10:20:30","total_amount":"12.30","receipt_amount":"12.00","buyer_pay_amount":"11.50"})"));
    EXPECT_EQ(d.transactionId, QStringLiteral("A9"));
    EXPECT_EQ(d.receipt.orderAmount, QStringLiteral("12.30"));
    EXPECT_EQ(d.receipt.paidValue, QStringLiteral("11.50"));
    EXPECT_EQ(d.receipt.tradeTime, QStringLiteral("2026-12-18 10:20:30"));
}

struct CloseCase { const char *name; const char *reply; FollowUpClose outcome; };
class FollowUpCloses : public testing::TestWithParam<CloseCase> {};
// Judges the answer to a close request. ORDERPAID must not be taken for a failed close: the
// customer paid after the last query, so the payment is Paid.
TEST_P(FollowUpCloses, AreJudged) {
    EXPECT_EQ(DecideFollowUpClose(QString::fromUtf8(GetParam().reply)), GetParam().outcome);
}
// An empty reply or a SYSTEMERROR leaves open whether the order was closed, so the follow-up goes
// on asking.
INSTANTIATE_TEST_SUITE_P(Table, FollowUpCloses, testing::Values(
    CloseCase{"closed", R"({"return_code":"SUCCESS","result_code":"SUCCESS"})", FollowUpClose::Closed},
    CloseCase{"paid", R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"ORDERPAID"})", FollowUpClose::Paid},
    CloseCase{"noSuchOrder", R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"ORDERNOTEXIST"})", FollowUpClose::NoSuchOrder},
    CloseCase{"systemError", R"({"return_code":"SUCCESS","result_code":"FAIL","err_code":"SYSTEMERROR"})", FollowUpClose::KeepAsking},
    CloseCase{"empty", "", FollowUpClose::KeepAsking}),
    [](const auto &info) { return std::string(info.param.name); });
