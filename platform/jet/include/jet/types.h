// Values, fields and declared column types of the database layer.
//
// Databases are SQLite 3 files whose columns keep the Jet type names in
// their declared types (LONG, SHORT, TEXT(50), YESNO, ...), so that every
// reader can format a field by its column's type.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace jet {

// Jet column types.
enum class Type {
  Unknown,   // no declared type (an expression) or a name not recognised
  Boolean,   // YESNO: -1 (yes) and 0 (no)
  Byte,      // BYTE: 0-255
  Short,     // SHORT: 16-bit integer
  Long,      // LONG: 32-bit integer
  Counter,   // COUNTER: LONG numbered automatically (max + 1) when left unset
  Currency,  // CURRENCY
  Single,    // SINGLE: 32-bit real
  Double,    // DOUBLE: 64-bit real
  Decimal,   // DECIMAL
  DateTime,  // DATETIME: text "YYYY-MM-DD HH:MM:SS"
  Text,      // TEXT(n): at most n characters, compared ignoring case
  Memo,      // MEMO (declared LONGTEXT, see declared_type)
  Binary,    // LONGBINARY / BINARY
};

struct DeclaredType {
  Type type = Type::Unknown;
  int size = 0;  // n of TEXT(n); 0 otherwise
};

// Reads a declared column type: the Jet names and their synonyms (LONG,
// INTEGER, SHORT, SMALLINT, TEXT(n), VARCHAR(n), MEMO, LONGTEXT, YESNO, BIT,
// DATETIME, ...); other names by SQLite's affinity words (INT, CHAR, TEXT,
// REAL, FLOA, DOUB, BOOL, DATE). Case is ignored.
DeclaredType parse_declared_type(std::string_view declared);

// The declared type written when a table is created: "LONG", "TEXT(50)",
// "YESNO", ... A Memo column is declared "LONGTEXT" (Jet's synonym of MEMO),
// which gives it SQLite's text affinity, so that a text such as "0123" is
// stored as written and not turned into the number 123.
std::string declared_type(Type type, int size = 0);

// Jet's name of a type ("LONG", "TEXT", "MEMO", "YESNO", ...).
const char* type_name(Type type);

// Size of a column as Jet reports it: n for TEXT(n), the bytes of the value
// for fixed-size types (LONG 4, SHORT 2, DOUBLE 8, ...), 0 for MEMO and
// binary columns.
int type_size(Type type, int declared_size);

// A table or column name quoted as an identifier: [name], or "name" with
// every '"' doubled when the name holds a ']' (SQLite has no escape inside
// brackets).
std::string quote_identifier(std::string_view name);

// Names compare as Jet compares them: ASCII letters ignoring case.
bool equal_ignoring_case(std::string_view a, std::string_view b);

// One value: null, 64-bit integer, 64-bit real, text (UTF-8) or bytes.
class Value {
 public:
  enum class Kind { Null, Integer, Real, Text, Blob };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : kind_(Kind::Integer), i_(v) {}
  Value(long v) : kind_(Kind::Integer), i_(v) {}
  Value(long long v) : kind_(Kind::Integer), i_(v) {}
  Value(double v) : kind_(Kind::Real), d_(v) {}
  Value(std::string v) : kind_(Kind::Text), s_(std::move(v)) {}
  Value(std::string_view v) : kind_(Kind::Text), s_(v) {}
  Value(const char* v) : kind_(v ? Kind::Text : Kind::Null), s_(v ? v : "") {}
  Value(bool) = delete;  // use yes_no()

  static Value yes_no(bool v) { return Value(v ? -1 : 0); }
  static Value blob(std::string bytes);

  Kind kind() const { return kind_; }
  bool is_null() const { return kind_ == Kind::Null; }

  // Conversions. Null gives 0, 0.0 or "". A text gives its leading number
  // (blanks skipped, '.' as decimal separator, 0 when none); a real is
  // truncated toward zero (saturating) for to_integer. to_text of a real
  // gives the shortest text that reads back as the same number.
  int64_t to_integer() const;
  double to_real() const;
  std::string to_text() const;
  // Text or bytes as held (empty for the other kinds).
  const std::string& bytes() const { return s_; }

  bool operator==(const Value& other) const;

 private:
  Kind kind_ = Kind::Null;
  int64_t i_ = 0;
  double d_ = 0.0;
  std::string s_;
};

// One field of a record: column name, the column's declared type and the
// value of the current row.
struct Field {
  std::string name;
  Type type = Type::Unknown;  // for an expression, the type of its value
  int size = 0;
  Value value;
};

}  // namespace jet
