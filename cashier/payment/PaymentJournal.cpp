/*
 * Stores each payment or other money request as one row in a SQLite file, keyed by bill number, so
 * that open ones survive a restart. Open() has to succeed first: it sets the sync level, creates
 * or extends the table and proves that it can write. Record() then writes the row at full sync,
 * and SetState() updates it with a cheaper sync as the outcome becomes known. The read methods
 * rebuild entries from the rows, using name tables that turn enum values into stored text and
 * back. While the journal is closed, writes fail with an error text and reads give no result.
 */
#include "cashier/payment/PaymentJournal.h"

#include <QDir>

#include <sqlite3.h>

#include <array>
#include <utility>

namespace tovan {

namespace {

// These names are the text in the database, so renaming one makes existing rows unreadable to
// valueOf(). The first pair is also the fallback for text that matches nothing, so an unrecognised
// state reads as Sent and still counts as open.
constexpr std::array kStateNames{std::pair{JournalState::Sent, "sent"},     std::pair{JournalState::Waiting, "waiting"},
                                 std::pair{JournalState::Unknown, "unknown"}, std::pair{JournalState::Paid, "paid"},
                                 std::pair{JournalState::Closed, "closed"},   std::pair{JournalState::Ended, "ended"},
                                 std::pair{JournalState::Done, "done"},       std::pair{JournalState::NotDone, "notdone"}};
constexpr std::array kWayNames{std::pair{PaymentWay::WeChat, "wechat"}, std::pair{PaymentWay::Alipay, "alipay"},
                               std::pair{PaymentWay::Card, "card"}, std::pair{PaymentWay::PaymentType, "type"}};

// `stored` goes into the database and must stay stable; `shown` is the wording for the cashier and
// may change freely.
struct KindName {
    JournalKind kind;
    const char *stored;
    const char16_t *shown;
};
// CodePayment must stay first, since kindOf() falls back to the front entry. The array size comes
// from kJournalKinds, so a new kind needs both the count and a row here.
constexpr std::array<KindName, kJournalKinds> kKinds{{
    {JournalKind::CodePayment, "code", u"扫码付款"},
    {JournalKind::PaymentType, "fkfspay", u"收款记录"},
    {JournalKind::CardDeduction, "cardpay", u"会员卡扣款"},
    {JournalKind::Recharge, "recharge", u"会员充值"},
    {JournalKind::RechargeVoid, "rechargevoid", u"充值作废"},
    {JournalKind::ManualPoints, "points", u"手工积分"},
    {JournalKind::BenefitRedemption, "benefit", u"权益核销"},
    {JournalKind::Refund, "refund", u"退款"},
    {JournalKind::HandoverSave, "handover", u"交班保存"},
    {JournalKind::InvoiceRegistration, "invoice", u"发票登记"},
}};

const KindName &kindOf(JournalKind kind) {
    for (const KindName &k : kKinds)
        if (k.kind == kind) return k;
    return kKinds.front();
}

JournalKind kindNamed(const QString &stored) {
    for (const KindName &k : kKinds)
        if (stored == QLatin1String(k.stored)) return k.kind;
    return JournalKind::CodePayment;
}

// Local time, so that the text orders as the times do and reads as the till's clock.
constexpr auto kTimeFormat = "yyyy-MM-dd HH:mm:ss";
// Pasted into the SQL of the queries for open records. It must list exactly the states for which
// Settled() returns false, spelled as in kStateNames.
constexpr auto kUnsettledStates = "('sent','waiting','unknown')";

template <typename Table, typename Value>
const char *nameOf(const Table &table, Value value) {
    for (const auto &[v, name] : table)
        if (v == value) return name;
    return table.front().second;
}

template <typename Table>
auto valueOf(const Table &table, const QString &name) {
    for (const auto &[v, n] : table)
        if (name == QLatin1String(n)) return v;
    return table.front().first;
}

// Owns one prepared statement and finalises it at the end of its scope. A failed prepare leaves
// stmt_ null, so callers check Ready() before they bind or step. Bind positions count from 1,
// result columns from 0.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool Ready() const { return stmt_ != nullptr; }
    void Bind(int index, const QString &text) {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text at once; `bytes` is gone when this method
        // returns, before the statement is stepped.
        sqlite3_bind_text(stmt_, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    void Bind(int index, long long number) { sqlite3_bind_int64(stmt_, index, number); }
    int Step() { return sqlite3_step(stmt_); }
    QString Text(int column) const {
        // The text is fetched before its length, because sqlite3_column_text may convert the value
        // and the byte count must describe the converted form. A NULL column gives a null string.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(stmt_, column)) : QString();
    }
    long long Number(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt *stmt_ = nullptr;
};

// Reads by position, so the numbers here must follow the order in kColumns. Call it only after a
// step that returned a row.
JournalEntry readEntry(const Statement &s) {
    JournalEntry e;
    e.billNumber = s.Text(0);
    e.way = valueOf(kWayNames, s.Text(1));
    e.fen = s.Number(2);
    e.started = QDateTime::fromString(s.Text(3), QString::fromLatin1(kTimeFormat));
    e.cashier = s.Text(4);
    e.state = valueOf(kStateNames, s.Text(5));
    e.note = s.Text(6);
    e.kind = kindNamed(s.Text(7));
    e.subject = s.Text(8);
    e.detail = s.Text(9);
    return e;
}

constexpr auto kColumns = "bill, way, fen, started, cashier, state, note, kind, subject, detail";

// Columns that came with the kinds; a journal written before them gains them empty (its records
// are code payments).
constexpr std::array kAddedColumns{"kind TEXT NOT NULL DEFAULT 'code'", "subject TEXT NOT NULL DEFAULT ''",
                                   "detail TEXT NOT NULL DEFAULT ''"};

}  // namespace

// The five final states. Sent, Waiting and Unknown remain open, matching kUnsettledStates.
bool Settled(JournalState state) {
    return state == JournalState::Paid || state == JournalState::Closed || state == JournalState::Ended ||
           state == JournalState::Done || state == JournalState::NotDone;
}

QString JournalKindName(JournalKind kind) {
    return QString::fromUtf16(kindOf(kind).shown);
}

// For a Refund numbered A17 this gives "退款 A17 状态未知，正在自动查询".
QString UnknownStateText(JournalKind kind, const QString &number) {
    return JournalKindName(kind) + QLatin1Char(' ') + number + QStringLiteral(" 状态未知，正在自动查询");
}

QString UnknownAgainText(JournalKind kind) {
    return QStringLiteral("上一笔") + JournalKindName(kind) + QStringLiteral("结果未知，是否仍要继续？");
}

// A code payment gets its own wording, since a failing journal suspends that whole way of paying;
// for other kinds the text says that this one request was not sent.
QString NotRecordedText(JournalKind kind, const QString &error) {
    if (kind == JournalKind::CodePayment) return QStringLiteral("付款记录无法写入，暂停扫码收款：") + error;
    return QStringLiteral("记录无法写入，本次") + JournalKindName(kind) + QStringLiteral("未发送：") + error;
}

QString JournalStateName(JournalState state) {
    return QString::fromLatin1(nameOf(kStateNames, state));
}

PaymentJournal::~PaymentJournal() {
    Close();
}

// Can be called repeatedly, as closing a null handle does nothing. Statements must be finalised
// first, because sqlite3_close refuses while any are left; here they all live in local scopes.
void PaymentJournal::Close() {
    sqlite3_close(db_);
    db_ = nullptr;
}

// Always returns false, so callers can write `return ok || fail(...)`. SQLite's message is added
// only while a handle exists, which is why Open() calls this before Close().
bool PaymentJournal::fail(const QString &what) {
    error_ = what;
    if (db_) error_ += QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db_));
    return false;
}

bool PaymentJournal::exec(const char *sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Closes any earlier database first, so it can be called again after a failure or for another
// folder. On failure the handle is closed again and later calls see a journal that is not open.
bool PaymentJournal::Open(const QString &folder) {
    Close();
    error_.clear();
    path_ = QDir(folder).filePath(kPaymentJournalFile);
    const QByteArray name = QDir::toNativeSeparators(path_).toUtf8();
    // SQLite can hand back a handle even when opening fails. It supplies the error message and
    // then still has to be closed.
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        fail(path_);
        Close();
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // WAL with FULL syncing: a record is on the disk when its commit returns, so not even a power
    // cut between the record and the request's first byte can lose a request that may move money.
    bool ok = false;
    {
        Statement mode(db_, "PRAGMA journal_mode = WAL");
        ok = mode.Ready() && mode.Step() == SQLITE_ROW && mode.Text(0) == QStringLiteral("wal");
    }
    ok = ok && exec("PRAGMA synchronous = FULL") &&
         exec("CREATE TABLE IF NOT EXISTS payments ("
              " bill TEXT PRIMARY KEY, way TEXT NOT NULL, fen INTEGER NOT NULL, started TEXT NOT NULL,"
              " cashier TEXT NOT NULL, state TEXT NOT NULL, note TEXT NOT NULL DEFAULT '', updated TEXT NOT NULL)") &&
         exec("CREATE INDEX IF NOT EXISTS payments_state ON payments(state, started)") && addKindColumns();
    // A journal that only reads is no journal: the proof is a write that changes nothing.
    ok = ok && exec("BEGIN IMMEDIATE") && exec("COMMIT");
    if (!ok) {
        fail(path_);
        Close();
        return false;
    }
    return true;
}

// Reports the sync level of this connection, which in SQLite is 2 for FULL and 1 for NORMAL; -1
// means closed or unreadable.
int PaymentJournal::Synchronous() const {
    if (!db_) return -1;
    Statement s(db_, "PRAGMA synchronous");
    return s.Ready() && s.Step() == SQLITE_ROW ? static_cast<int>(s.Number(0)) : -1;
}

bool PaymentJournal::addKindColumns() {
    for (const char *column : kAddedColumns) {
        // The first word of the definition is the column name: "subject TEXT NOT NULL DEFAULT ''"
        // gives "subject".
        const QByteArray name = QByteArray(column).split(' ').front();
        Statement has(db_, "SELECT 1 FROM pragma_table_info('payments') WHERE name = ?1");
        if (!has.Ready()) return false;
        has.Bind(1, QString::fromLatin1(name));
        // ADD COLUMN fails for a column that exists, so present ones are skipped. This lets the
        // method run at every Open() and finish an upgrade that stopped halfway.
        if (has.Step() == SQLITE_ROW) continue;
        if (!exec((QByteArray("ALTER TABLE payments ADD COLUMN ") + column).constData())) return false;
    }
    // Created last because it names the added columns. Its column order suits the lookup in
    // UnknownFor().
    return exec("CREATE INDEX IF NOT EXISTS payments_subject ON payments(kind, subject, fen, state)");
}

// Must return true before the request is sent, as that is what makes the request traceable later.
// A bill number already present has its whole row replaced, including state and note.
bool PaymentJournal::Record(const JournalEntry &entry) {
    if (!db_) return fail(QStringLiteral("payment journal not open"));
    Statement s(db_,
                "INSERT OR REPLACE INTO payments (bill, way, fen, started, cashier, state, note, updated, kind,"
                " subject, detail) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    if (!s.Ready()) return fail(path_);
    s.Bind(1, entry.billNumber);
    s.Bind(2, QString::fromLatin1(nameOf(kWayNames, entry.way)));
    s.Bind(3, entry.fen);
    s.Bind(4, entry.started.toString(QString::fromLatin1(kTimeFormat)));
    s.Bind(5, entry.cashier);
    s.Bind(6, JournalStateName(entry.state));
    s.Bind(7, entry.note);
    // `updated` is the time of this write, not a value from the entry; readEntry() does not load
    // it.
    s.Bind(8, QDateTime::currentDateTime().toString(QString::fromLatin1(kTimeFormat)));
    s.Bind(9, QString::fromLatin1(kindOf(entry.kind).stored));
    s.Bind(10, entry.subject);
    s.Bind(11, entry.detail);
    return s.Step() == SQLITE_DONE || fail(path_);
}

// True means that the statement ran; a bill without a record changes no row and still gives true.
bool PaymentJournal::SetState(const QString &billNumber, JournalState state, const QString &note) {
    if (!db_) return fail(QStringLiteral("payment journal not open"));
    // What was learnt need not wait for the disk: lost in a power cut, the record is only open
    // again and the follow-up asks the service once more. The next record's sync takes it along.
    exec("PRAGMA synchronous = NORMAL");
    bool ok = false;
    {
        // The inner block finalises the update before the sync level goes back to FULL, which
        // Record() relies on.
        Statement s(db_, "UPDATE payments SET state = ?2, note = ?3, updated = ?4 WHERE bill = ?1");
        if (s.Ready()) {
            s.Bind(1, billNumber);
            s.Bind(2, JournalStateName(state));
            s.Bind(3, note);
            s.Bind(4, QDateTime::currentDateTime().toString(QString::fromLatin1(kTimeFormat)));
            ok = s.Step() == SQLITE_DONE;
        }
    }
    exec("PRAGMA synchronous = FULL");
    return ok || fail(path_);
}

// An empty result can mean a closed journal, a failed read or no such bill; the three are not told
// apart.
std::optional<JournalEntry> PaymentJournal::Find(const QString &billNumber) const {
    if (!db_) return std::nullopt;
    Statement s(db_, (QByteArray("SELECT ") + kColumns + " FROM payments WHERE bill = ?1").constData());
    if (!s.Ready()) return std::nullopt;
    s.Bind(1, billNumber);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return readEntry(s);
}

// Oldest first; rowid orders records that started within the same second. An empty list means
// nothing is open, while nullopt means the journal could not be read.
std::optional<std::vector<JournalEntry>> PaymentJournal::ReadUnsettled() const {
    if (!db_) return std::nullopt;
    Statement s(db_, (QByteArray("SELECT ") + kColumns + " FROM payments WHERE state IN " + kUnsettledStates +
                      " ORDER BY started, rowid")
                         .constData());
    if (!s.Ready()) return std::nullopt;
    std::vector<JournalEntry> out;
    for (int step = s.Step(); step != SQLITE_DONE; step = s.Step()) {
        // An error partway discards the rows read so far, so a partial list is not taken for the
        // full one.
        if (step != SQLITE_ROW) return std::nullopt;
        out.push_back(readEntry(s));
    }
    return out;
}

// Treats a failed read as an empty list, which suits polling. Callers that must tell the two apart
// use ReadUnsettled().
std::vector<JournalEntry> PaymentJournal::Unsettled() const {
    return ReadUnsettled().value_or(std::vector<JournalEntry>{});
}

// Counts records started at or after `since`. Comparing text works because the format has fixed
// width with the largest unit first: on the same day "09:59:59" sorts before "10:00:00".
std::optional<int> PaymentJournal::UnsettledCount(const QDateTime &since) const {
    if (!db_) return std::nullopt;
    Statement s(db_, (QByteArray("SELECT COUNT(*) FROM payments WHERE state IN ") + kUnsettledStates +
                      " AND started >= ?1")
                         .constData());
    if (!s.Ready()) return std::nullopt;
    s.Bind(1, since.toString(QString::fromLatin1(kTimeFormat)));
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return static_cast<int>(s.Number(0));
}

// Finds the newest open record with the same kind, subject and exact amount, so a repeat can be
// noticed before it is sent. Sent and Waiting records match as well as Unknown ones. An open
// record of 1250 is found for 1250 but not for 1300.
std::optional<JournalEntry> PaymentJournal::UnknownFor(JournalKind kind, const QString &subject, long long fen) const {
    if (!db_) return std::nullopt;
    Statement s(db_, (QByteArray("SELECT ") + kColumns + " FROM payments WHERE kind = ?1 AND subject = ?2 AND fen = ?3"
                                                         " AND state IN " + kUnsettledStates +
                      " ORDER BY started DESC, rowid DESC LIMIT 1")
                         .constData());
    if (!s.Ready()) return std::nullopt;
    s.Bind(1, QString::fromLatin1(kindOf(kind).stored));
    s.Bind(2, subject);
    s.Bind(3, fen);
    if (s.Step() != SQLITE_ROW) return std::nullopt;
    return readEntry(s);
}

}  // namespace tovan
