/*
 * Runs SQL on one SQLite connection and reports failures as DatabaseError with the SQL in the
 * message. Query and Run take the lock, bind their values through Prepare and step the statement,
 * which Statement finalizes even on a throw. Exec takes the same lock but accepts several
 * statements at once. The mutex is recursive, so work inside a Transaction can call these methods.
 */
#include "counterpart/Database.h"

#include <sqlite3.h>

namespace tovan::counterpart {

namespace {

struct Statement {
    sqlite3_stmt *stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void Check(sqlite3 *db, int rc, const std::string &sql) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DatabaseError(std::string(sqlite3_errmsg(db)) + " in: " + sql);
}

void Prepare(sqlite3 *db, const std::string &sql, const std::vector<Value> &params, Statement &s) {
    Check(db, sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s.stmt, nullptr), sql);
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] binds to index 1.
        const int index = static_cast<int>(i + 1);
        const Value &v = params[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(v))
            rc = sqlite3_bind_null(s.stmt, index);
        else if (const auto *n = std::get_if<std::int64_t>(&v))
            rc = sqlite3_bind_int64(s.stmt, index, *n);
        else {
            const auto &text = std::get<std::string>(v);
            // SQLITE_TRANSIENT makes SQLite copy the text, and the explicit size keeps embedded
            // zero bytes.
            rc = sqlite3_bind_text(s.stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        Check(db, rc, sql);
    }
}

}  // namespace

Database::Database(const std::string &path) {
    const std::string name = path.empty() ? ":memory:" : path;
    if (sqlite3_open(name.c_str(), &db_) != SQLITE_OK) {
        // A failed open usually still leaves a handle; its message must be copied before the
        // close.
        std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw DatabaseError("cannot open " + name + ": " + message);
    }
    // Waits up to five seconds for another connection's lock before failing as busy.
    sqlite3_busy_timeout(db_, 5000);
    Exec("PRAGMA foreign_keys = ON");
    if (!path.empty()) Exec("PRAGMA journal_mode = WAL");
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(const std::string &sql) {
    std::lock_guard lock(mutex_);
    char *error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "error";
        sqlite3_free(error);
        throw DatabaseError(message + " in: " + sql);
    }
}

std::vector<Row> Database::Query(const std::string &sql, const std::vector<Value> &params) {
    std::lock_guard lock(mutex_);
    Statement s;
    Prepare(db_, sql, params, s);
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE) break;
        Check(db_, rc, sql);
        Row row;
        const int columns = sqlite3_column_count(s.stmt);
        for (int c = 0; c < columns; ++c) {
            // Read before the byte count, because this call may convert the value, as from 42 to
            // "42".
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s.stmt, c));
            const int size = sqlite3_column_bytes(s.stmt, c);
            row[sqlite3_column_name(s.stmt, c)] = text ? std::string(text, static_cast<size_t>(size)) : std::string();
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::int64_t Database::Run(const std::string &sql, const std::vector<Value> &params) {
    std::lock_guard lock(mutex_);
    Statement s;
    Prepare(db_, sql, params, s);
    Check(db_, sqlite3_step(s.stmt), sql);
    // Counts only INSERT, UPDATE and DELETE; other statements leave the previous count standing.
    return sqlite3_changes(db_);
}

std::int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace tovan::counterpart
