// Forward-only record set over one prepared SQLite statement.
#include "jet/recordset.h"

#include <sqlite3.h>

#include <utility>

namespace jet {

namespace {

// Runs a SQLite statement to its end and keeps the rows in memory, so the caller walks them
// without holding the statement. start steps it, describes the columns and copies the rows;
// load_row then moves the row at position_ into fields_, where callers read it. move_next goes one
// row on and tells whether there was one. Columns without a declared type are flagged in
// typed_by_value_ and take their type from the current row's value.
Value column_value(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return Value(static_cast<long long>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
      const unsigned char* text = sqlite3_column_text(stmt, i);
      // The size is asked for after the text, since fetching the text may convert the value and
      // change its length.
      int size = sqlite3_column_bytes(stmt, i);
      return Value(std::string(reinterpret_cast<const char*>(text), text ? size : 0));
    }
    case SQLITE_BLOB: {
      const void* data = sqlite3_column_blob(stmt, i);
      int size = sqlite3_column_bytes(stmt, i);
      // SQLite gives a null pointer for a zero-length blob, which becomes an empty Blob here and
      // not a Null.
      return Value::blob(std::string(static_cast<const char*>(data), data ? size : 0));
    }
    default:
      return Value();
  }
}

// The type of an expression column, from its value.
Type type_of_value(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Integer: return Type::Long;
    case Value::Kind::Real: return Type::Double;
    case Value::Kind::Text: return Type::Text;
    case Value::Kind::Blob: return Type::Binary;
    case Value::Kind::Null: break;
  }
  return Type::Unknown;
}

}  // namespace

Recordset::Recordset() = default;

Recordset::~Recordset() = default;

// The source is left closed and at its end, so move_next on it returns false.
Recordset::Recordset(Recordset&& other) noexcept
    : fields_(std::move(other.fields_)),
      typed_by_value_(std::move(other.typed_by_value_)),
      rows_(std::move(other.rows_)),
      position_(std::exchange(other.position_, 0)),
      open_(std::exchange(other.open_, false)),
      eof_(std::exchange(other.eof_, true)),
      error_(std::move(other.error_)) {}

Recordset& Recordset::operator=(Recordset&& other) noexcept {
  if (this != &other) {
    fields_ = std::move(other.fields_);
    typed_by_value_ = std::move(other.typed_by_value_);
    rows_ = std::move(other.rows_);
    position_ = std::exchange(other.position_, 0);
    open_ = std::exchange(other.open_, false);
    eof_ = std::exchange(other.eof_, true);
    error_ = std::move(other.error_);
  }
  return *this;
}

// The values travel in fields_ while rows_ stays empty, so the first move_next finds position 1
// past 0 rows and ends the set.
Recordset Recordset::single_row(std::vector<Field> fields) {
  Recordset r;
  r.fields_ = std::move(fields);
  r.typed_by_value_.assign(r.fields_.size(), false);
  r.open_ = true;
  r.eof_ = false;
  return r;
}

// fields_ and error_ are kept: column names and the last error can still be read after closing.
void Recordset::close() {
  rows_.clear();
  position_ = 0;
  open_ = false;
  eof_ = true;
}

// Either way the statement is let go on each exit: finalized when finalize is true, otherwise
// reset so that its owner can run it again.
bool Recordset::start(sqlite3_stmt* stmt, bool finalize) {
  auto done = [&] {
    if (finalize) sqlite3_finalize(stmt);
    else sqlite3_reset(stmt);
  };
  close();
  fields_.clear();
  typed_by_value_.clear();
  error_.clear();
  // The columns are read after the first step: a statement kept prepared
  // is prepared again there when the schema changed since.
  int rc = sqlite3_step(stmt);
  const int count = sqlite3_column_count(stmt);
  fields_.resize(count);
  typed_by_value_.assign(count, false);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    if (name == nullptr) {
      error_ = "out of memory";
      done();
      return false;
    }
    fields_[i].name = name;
    const char* declared = sqlite3_column_decltype(stmt, i);
    if (declared != nullptr && *declared != '\0') {
      DeclaredType t = parse_declared_type(declared);
      fields_[i].type = t.type;
      fields_[i].size = type_size(t.type, t.size);
    } else {
      typed_by_value_[i] = true;
    }
  }
  // rc still holds the result of the first step, so the first row is taken before stepping again.
  for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
    std::vector<Value> row(count);
    for (int i = 0; i < count; ++i) row[i] = column_value(stmt, i);
    rows_.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    // The message is fetched while stmt is still alive, because done may finalize it.
    error_ = sqlite3_errmsg(sqlite3_db_handle(stmt));
    done();
    rows_.clear();
    return false;
  }
  done();
  open_ = true;
  position_ = 0;
  load_row();
  return true;
}

void Recordset::load_row() {
  // With no rows, 0 >= 0 puts the set at its end at once, though it is open.
  eof_ = position_ >= rows_.size();
  for (int i = 0; i < field_count(); ++i) {
    // The value is moved out of rows_, so a row can be loaded just once; this is why the set only
    // goes forward.
    fields_[i].value = eof_ ? Value() : std::move(rows_[position_][i]);
    // The type may differ from row to row: an integer gives Long with size 4, a null gives Unknown
    // with size 0.
    if (typed_by_value_[i]) {
      fields_[i].type = type_of_value(fields_[i].value);
      fields_[i].size = type_size(fields_[i].type, 0);
    }
  }
}

bool Recordset::move_next() {
  if (!open_ || eof_) return false;
  ++position_;
  load_row();
  return !eof_;
}

int Recordset::field_index(std::string_view name) const {
  for (int i = 0; i < field_count(); ++i) {
    if (equal_ignoring_case(fields_[i].name, name)) return i;
  }
  return -1;
}

// The pointer leads into fields_, whose values load_row overwrites in place, so after move_next it
// shows the new row.
const Field* Recordset::find(std::string_view name) const {
  int i = field_index(name);
  return i < 0 ? nullptr : &fields_[i];
}

}  // namespace jet
