#pragma once
// A small SQLite handle for the counterpart's state. One connection, guarded by one mutex:
// each service call runs as a single transaction, so concurrent requests never interleave.
#include <cstdint>
#include <map>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace tovan::counterpart {

using Value = std::variant<std::nullptr_t, std::int64_t, std::string>;
using Row = std::map<std::string, std::string>;   // column -> text (NULL reads as "")

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database {
public:
    explicit Database(const std::string &path);   // empty = in-memory
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void Exec(const std::string &sql);   // one or more statements, no parameters
    std::vector<Row> Query(const std::string &sql, const std::vector<Value> &params = {});
    std::int64_t Run(const std::string &sql, const std::vector<Value> &params = {});   // rows changed
    std::int64_t LastInsertId() const;

    // Runs `work` inside BEGIN IMMEDIATE ... COMMIT with the lock held; rolls back on throw.
    template <typename Work>
    auto Transaction(Work &&work) {
        std::lock_guard lock(mutex_);
        Exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(work())>) {
                work();
                Exec("COMMIT");
            } else {
                auto result = work();
                Exec("COMMIT");
                return result;
            }
        } catch (...) {
            Exec("ROLLBACK");
            throw;
        }
    }

    std::recursive_mutex &Mutex() { return mutex_; }

private:
    sqlite3 *db_ = nullptr;
    std::recursive_mutex mutex_;
};

}  // namespace tovan::counterpart
