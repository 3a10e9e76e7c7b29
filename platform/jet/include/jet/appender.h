// Appends new rows to one table: start a row, set some fields, store it.
// Columns left unset take the table's defaults (null where none).
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "jet/connection.h"
#include "jet/statement.h"
#include "jet/types.h"

namespace jet {

class Appender {
 public:
  Appender() = default;
  // Opens the table's columns. False (see error()) when it does not exist.
  bool open(Connection& connection, std::string_view table);
  bool is_open() const { return connection_ != nullptr; }

  int field_count() const { return static_cast<int>(columns_.size()); }
  const ColumnInfo& column(int index) const { return columns_.at(index); }
  const std::vector<ColumnInfo>& columns() const { return columns_; }
  // Index of the column of that name, ignoring ASCII case; -1 if none.
  int field_index(std::string_view name) const;

  // Starts a new pending row with every column unset.
  void add_new();
  // Sets a column of the pending row. False for a bad index or name.
  bool set(int index, Value value);
  bool set(std::string_view name, Value value);
  bool is_set(int index) const;
  const Value& value(int index) const;

  // Inserts the pending row (set columns only). False on failure, with the
  // reason in error(); the pending row is then kept unchanged.
  bool update();
  const std::string& error() const { return error_; }

 private:
  Connection* connection_ = nullptr;
  std::string table_;
  std::vector<ColumnInfo> columns_;
  std::vector<Value> values_;
  std::vector<bool> set_;
  // Prepared INSERTs by the pattern of set columns ('1'/'0' per column).
  std::map<std::string, Statement> inserts_;
  std::string error_;
};

}  // namespace jet
