// Appends rows to a table, leaving unset columns to their defaults.
#include "jet/appender.h"

namespace jet {

// Collects one row in memory, as parallel lists of values and set flags, and writes it with an
// INSERT that names the set columns alone. open() loads the columns and starts an empty row, set()
// fills it, and update() stores it but leaves it pending, so add_new() has to come before an
// unrelated row. The connection is held by pointer and must stay in place while rows are written.
bool Appender::open(Connection& connection, std::string_view table) {
  connection_ = nullptr;
  inserts_.clear();
  columns_.clear();
  error_.clear();
  if (!connection.columns(table, columns_)) {
    error_ = connection.error();
    return false;
  }
  // Keeps the spelling stored in the database, since columns() finds the table ignoring case.
  table_ = columns_.empty() ? std::string(table) : columns_.front().table;
  connection_ = &connection;
  add_new();
  return true;
}

int Appender::field_index(std::string_view name) const {
  for (int i = 0; i < field_count(); ++i) {
    if (equal_ignoring_case(columns_[i].name, name)) return i;
  }
  return -1;
}

void Appender::add_new() {
  values_.assign(columns_.size(), Value());
  set_.assign(columns_.size(), false);
}

bool Appender::set(int index, Value value) {
  if (index < 0 || index >= field_count()) return false;
  values_[index] = std::move(value);
  set_[index] = true;
  return true;
}

// An unknown name gives index -1, which the other overload refuses.
bool Appender::set(std::string_view name, Value value) {
  return set(field_index(name), std::move(value));
}

bool Appender::is_set(int index) const {
  return index >= 0 && index < field_count() && set_[index];
}

const Value& Appender::value(int index) const { return values_.at(index); }

bool Appender::update() {
  if (connection_ == nullptr) {
    error_ = "the table is not open";
    return false;
  }
  std::string pattern;
  std::vector<Value> params;
  // Values are gathered in column order, the order of the marks below: with the first and third of
  // three columns set, the pattern is "101" and two values are bound. A column set to null counts
  // as set, so it gets null and not its default.
  for (int i = 0; i < field_count(); ++i) {
    pattern += set_[i] ? '1' : '0';
    if (set_[i]) params.push_back(values_[i]);
  }
  auto it = inserts_.find(pattern);
  if (it == inserts_.end()) {
    std::string sql = "INSERT INTO " + quote_identifier(table_);
    if (params.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string names;
      std::string marks;
      for (int i = 0; i < field_count(); ++i) {
        if (!set_[i]) continue;
        if (!names.empty()) {
          names += ", ";
          marks += ", ";
        }
        names += quote_identifier(columns_[i].name);
        marks += '?';
      }
      sql += " (" + names + ") VALUES (" + marks + ")";
    }
    Statement statement(*connection_, sql);
    if (!statement.is_valid()) {
      error_ = statement.error();
      return false;
    }
    it = inserts_.emplace(pattern, std::move(statement)).first;
  }
  if (!it->second.execute(params)) {
    error_ = it->second.error();
    return false;
  }
  error_.clear();
  return true;
}

}  // namespace jet
