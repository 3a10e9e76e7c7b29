// Forward-only record set: the rows of one query, read one at a time.
// Every row is fetched when the query runs (a client-side cursor), so an
// open record set holds no lock on the database and its failures show at
// once.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "jet/types.h"

struct sqlite3_stmt;

namespace jet {

class Connection;

class Recordset {
 public:
  Recordset();
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  // A record set of one row, already current: the fields with their values
  // (a row kept from another record set).
  static Recordset single_row(std::vector<Field> fields);

  // True when the query ran (even with no rows); false after a failure.
  bool is_open() const { return open_; }
  // True when there is no current row (no rows at all, or past the last).
  bool eof() const { return eof_; }
  // Moves to the next row. False at the end or on a failure (see error()).
  bool move_next();

  // Fields of the current row. Names and types are known also at eof (values
  // are then null).
  int field_count() const { return static_cast<int>(fields_.size()); }
  const Field& field(int index) const { return fields_.at(index); }
  // A field may be changed in memory; nothing is written to the database.
  Field& field(int index) { return fields_.at(index); }
  // Index of the first field of that name, ignoring ASCII case; -1 if none.
  int field_index(std::string_view name) const;
  const Field* find(std::string_view name) const;
  const std::vector<Field>& fields() const { return fields_; }

  // Description of the last failure.
  const std::string& error() const { return error_; }
  void close();

 private:
  friend class Connection;
  // Runs the prepared, bound statement and finalizes it (reset when
  // `finalize` is false: the connection keeps it prepared).
  bool start(sqlite3_stmt* stmt, bool finalize = true);
  void load_row();

  std::vector<Field> fields_;
  std::vector<bool> typed_by_value_;  // columns without a declared type
  std::vector<std::vector<Value>> rows_;
  std::size_t position_ = 0;
  bool open_ = false;
  bool eof_ = true;
  std::string error_;
};

}  // namespace jet
