/*
 * Wraps one prepared SQLite statement from preparation to finalizing, and runs multi-statement
 * scripts. Errors are kept rather than thrown: the constructor and the binds store their codes,
 * and stepping returns the stored one instead of running. The usual cycle is bind, step, read
 * columns while a row is current, then reset before binding again.
 */
#include "library/statement.h"

#include <climits>

namespace library {

Statement::Statement(sqlite3* database, std::string_view sql) {
    prepareCode_ = sqlite3_prepare_v3(database, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::Bind(std::int64_t value) {
    const int code = sqlite3_bind_int64(statement_, nextParameter_++, value);
    // Only the first failure is kept, so a later successful bind can't hide it.
    if (bindCode_ == SQLITE_OK) {
        bindCode_ = code;
    }
    return *this;
}

Statement& Statement::Bind(double value) {
    const int code = sqlite3_bind_double(statement_, nextParameter_++, value);
    if (bindCode_ == SQLITE_OK) {
        bindCode_ = code;
    }
    return *this;
}

Statement& Statement::Bind(std::string_view text) {
    // SQLite's lengths are ints; the library's own limits keep texts far
    // below that.
    const int code = text.size() > INT_MAX
                         ? SQLITE_TOOBIG
                         : sqlite3_bind_text(statement_, nextParameter_++, text.data(),
                                             static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (bindCode_ == SQLITE_OK) {
        bindCode_ = code;
    }
    return *this;
}

Statement& Statement::BindNull() {
    const int code = sqlite3_bind_null(statement_, nextParameter_++);
    if (bindCode_ == SQLITE_OK) {
        bindCode_ = code;
    }
    return *this;
}

int Statement::Step() {
    // Checked before the bind code, because binding to a statement that failed to prepare fails
    // too and would mask the real cause.
    if (prepareCode_ != SQLITE_OK) {
        return prepareCode_;
    }
    if (bindCode_ != SQLITE_OK) {
        return bindCode_;
    }
    return sqlite3_step(statement_);
}

int Statement::Run() {
    int code = Step();
    while (code == SQLITE_ROW) {
        code = sqlite3_step(statement_);
    }
    return code;
}

// Clears the bindings as well, which sqlite3_reset alone keeps: a parameter not bound again is
// NULL, not its old value.
void Statement::Reset() {
    if (statement_ != nullptr) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    bindCode_ = SQLITE_OK;
    nextParameter_ = 1;
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double Statement::Real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::string Statement::Text(int column) const {
    // The text is fetched before its byte count, since fetching may convert the value to UTF-8 and
    // change its length. NULL gives an empty string; IsNull tells the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    if (text == nullptr) {
        return {};
    }
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

// Stops at the first error; statements already run are not undone here, so all-or-nothing needs a
// transaction around the call.
int RunScript(sqlite3* database, std::string_view sql) {
    const char* next = sql.data();
    const char* end = sql.data() + sql.size();
    while (next < end) {
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        int code =
            sqlite3_prepare_v2(database, next, static_cast<int>(end - next), &statement, &tail);
        if (code != SQLITE_OK) {
            return code;
        }
        if (statement == nullptr) {  // only blanks or comments were left
            break;
        }
        do {
            code = sqlite3_step(statement);
        } while (code == SQLITE_ROW);
        // Finalized before the code is checked, so a failed step doesn't leak the statement.
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) {
            return code;
        }
        // For "A; B;" the tail after A points at " B;", which the next round prepares.
        next = tail;
    }
    return SQLITE_OK;
}

}  // namespace library
