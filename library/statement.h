// A prepared SQLite statement, the only way the library speaks to the
// database: every value is bound, never written into the SQL text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace library {

class Statement {
public:
    Statement(sqlite3* database, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_OK once prepared, else why it could not be.
    int PrepareCode() const { return prepareCode_; }

    // Binds from 1, in the order of the statement's parameters; Reset()
    // starts the order again.
    Statement& Bind(std::int64_t value);
    Statement& Bind(int value) { return Bind(static_cast<std::int64_t>(value)); }
    Statement& Bind(double value);
    Statement& Bind(std::string_view text);
    template <typename T>
    Statement& Bind(const std::optional<T>& value) {
        if (value) {
            return Bind(*value);
        }
        return BindNull();
    }
    Statement& BindNull();

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Steps to the end: SQLITE_DONE or an error code.
    int Run();
    void Reset();

    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    template <typename T>
    std::optional<T> Optional(int column) const {
        if (IsNull(column)) {
            return std::nullopt;
        }
        return static_cast<T>(Int(column));
    }

private:
    sqlite3_stmt* statement_ = nullptr;
    int prepareCode_ = SQLITE_OK;
    int bindCode_ = SQLITE_OK;
    int nextParameter_ = 1;
};

// Runs fixed statements (no values), one after another: schema changes.
int RunScript(sqlite3* database, std::string_view sql);

}  // namespace library
