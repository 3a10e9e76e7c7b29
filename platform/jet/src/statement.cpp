// Prepared statements run many times with new parameters.
#include "jet/statement.h"

#include <sqlite3.h>

#include <utility>

#include "jet/connection.h"

namespace jet {

// Wraps one prepared SQLite statement that is run repeatedly with new parameters. The constructor
// prepares it or leaves stmt_ null with a message in error_; execute then resets it, binds the
// values through bind_value, steps it to the end and records the number of changed rows. The
// object owns stmt_, which moves hand over and the destructor finalizes.
int bind_value(sqlite3_stmt* stmt, int index, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      return sqlite3_bind_null(stmt, index);
    case Value::Kind::Integer:
      return sqlite3_bind_int64(stmt, index, value.to_integer());
    case Value::Kind::Real:
      return sqlite3_bind_double(stmt, index, value.to_real());
    case Value::Kind::Text:
      // SQLITE_TRANSIENT makes SQLite take its own copy, so the Value need not outlive the call.
      return sqlite3_bind_text64(stmt, index, value.bytes().data(), value.bytes().size(),
                                 SQLITE_TRANSIENT, SQLITE_UTF8);
    case Value::Kind::Blob:
      return sqlite3_bind_blob64(stmt, index, value.bytes().data(), value.bytes().size(),
                                 SQLITE_TRANSIENT);
  }
  return SQLITE_MISUSE;
}

Statement::Statement(Connection& connection, std::string_view sql) : connection_(&connection) {
  sqlite3* db = connection.handle();
  if (db == nullptr) {
    error_ = "no database open";
    return;
  }
  const char* tail = nullptr;
  // The length is passed along, so sql need not end in a null character.
  int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                              &stmt_, &tail);
  // Text with nothing but blanks or comments prepares without error yet yields no statement, hence
  // the second test.
  if (rc != SQLITE_OK || stmt_ == nullptr) {
    error_ = rc != SQLITE_OK ? sqlite3_errmsg(db) : "empty SQL statement";
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source keeps a null stmt_, so the statement is finalized once.
Statement::Statement(Statement&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      changes_(other.changes_),
      error_(std::move(other.error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement held so far is finalized before its pointer is overwritten; a null one is a
    // no-op.
    sqlite3_finalize(stmt_);
    connection_ = std::exchange(other.connection_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    changes_ = other.changes_;
    error_ = std::move(other.error_);
  }
  return *this;
}

bool Statement::execute(const std::vector<Value>& params) {
  changes_ = 0;
  if (stmt_ == nullptr) {
    // A message left by the constructor says more, so it is kept.
    if (error_.empty()) error_ = "statement not prepared";
    return false;
  }
  sqlite3* db = sqlite3_db_handle(stmt_);
  // Binding to a statement that is still under way is refused, so the reset comes first. Clearing
  // then drops the values of the run before.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  int expected = sqlite3_bind_parameter_count(stmt_);
  if (expected != static_cast<int>(params.size())) {
    error_ = "the statement takes " + std::to_string(expected) + " parameters, " +
             std::to_string(params.size()) + " given";
    return false;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite numbers parameters from 1, so params[0] goes to index 1.
    if (bind_value(stmt_, static_cast<int>(i) + 1, params[i]) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db);
      return false;
    }
  }
  int rc;
  // Rows the statement returns are stepped over and dropped.
  do {
    rc = sqlite3_step(stmt_);
  } while (rc == SQLITE_ROW);
  if (rc != SQLITE_DONE) {
    error_ = sqlite3_errmsg(db);
    sqlite3_reset(stmt_);
    return false;
  }
  // Taken before another statement on this connection can alter the count.
  changes_ = sqlite3_changes64(db);
  sqlite3_reset(stmt_);
  error_.clear();
  return true;
}

}  // namespace jet
