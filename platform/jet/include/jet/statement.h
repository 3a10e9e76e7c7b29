// A prepared statement run many times with new parameters (bulk inserts and
// updates).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "jet/types.h"

struct sqlite3_stmt;

namespace jet {

class Connection;

class Statement {
 public:
  Statement() = default;
  // Prepares sql on the connection; is_valid() tells whether it worked.
  Statement(Connection& connection, std::string_view sql);
  ~Statement();
  Statement(Statement&&) noexcept;
  Statement& operator=(Statement&&) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool is_valid() const { return stmt_ != nullptr; }
  // Binds the parameters (the first to ?1), runs the statement to its end
  // (rows it returns are dropped) and resets it for the next run.
  bool execute(const std::vector<Value>& params = {});
  int64_t changes() const { return changes_; }
  const std::string& error() const { return error_; }

 private:
  Connection* connection_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  int64_t changes_ = 0;
  std::string error_;
};

// Binds one value to a parameter (1-based); SQLite's result code.
int bind_value(sqlite3_stmt* stmt, int index, const Value& value);

}  // namespace jet
