// Declared column types, identifier quoting and values.
#include "jet/types.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "vfs/numbers.h"

namespace jet {

namespace {

// Translates between declared column types and the Type enumeration, quotes identifiers for SQL
// text and converts values between kinds. parse_declared_type normalizes a declaration, looks the
// name up in kNames and falls back on its first word and then on SQLite's affinity words;
// declared_type goes the other way when a column is written. type_size supplies the size that goes
// with a type. The Value functions choose by kind_, which tells which of i_, d_ and s_ holds the
// content.
std::string upper_trimmed(std::string_view text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  std::string out(text.substr(b, e - b));
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

struct NamedType {
  std::string_view name;  // compared by length first: a look-up per column of every query
  Type type;
};

// Jet's type names and their synonyms.
constexpr NamedType kNames[] = {
    {"YESNO", Type::Boolean},      {"BIT", Type::Boolean},
    {"BOOLEAN", Type::Boolean},    {"LOGICAL", Type::Boolean},
    {"LOGICAL1", Type::Boolean},   {"YES/NO", Type::Boolean},
    {"BYTE", Type::Byte},          {"TINYINT", Type::Byte},
    {"INTEGER1", Type::Byte},      {"SHORT", Type::Short},
    {"SMALLINT", Type::Short},     {"INTEGER2", Type::Short},
    {"LONG", Type::Long},          {"INTEGER", Type::Long},
    {"INT", Type::Long},           {"INTEGER4", Type::Long},
    {"COUNTER", Type::Counter},    {"AUTOINCREMENT", Type::Counter},
    {"CURRENCY", Type::Currency},  {"MONEY", Type::Currency},
    {"SINGLE", Type::Single},      {"REAL", Type::Single},
    {"FLOAT4", Type::Single},      {"IEEESINGLE", Type::Single},
    {"DOUBLE", Type::Double},      {"DOUBLE PRECISION", Type::Double},
    {"FLOAT", Type::Double},       {"FLOAT8", Type::Double},
    {"IEEEDOUBLE", Type::Double},  {"NUMBER", Type::Double},
    {"DECIMAL", Type::Decimal},    {"NUMERIC", Type::Decimal},
    {"DEC", Type::Decimal},        {"DATETIME", Type::DateTime},
    {"DATE", Type::DateTime},      {"TIME", Type::DateTime},
    {"TIMESTAMP", Type::DateTime}, {"TEXT", Type::Text},
    {"CHAR", Type::Text},          {"VARCHAR", Type::Text},
    {"CHARACTER", Type::Text},     {"STRING", Type::Text},
    {"ALPHANUMERIC", Type::Text},  {"NCHAR", Type::Text},
    {"NVARCHAR", Type::Text},      {"CHARACTER VARYING", Type::Text},
    {"GUID", Type::Text},          {"UNIQUEIDENTIFIER", Type::Text},
    {"MEMO", Type::Memo},          {"LONGTEXT", Type::Memo},
    {"LONGCHAR", Type::Memo},      {"NOTE", Type::Memo},
    {"NTEXT", Type::Memo},         {"CLOB", Type::Memo},
    {"LONGBINARY", Type::Binary},  {"BINARY", Type::Binary},
    {"VARBINARY", Type::Binary},   {"OLEOBJECT", Type::Binary},
    {"GENERAL", Type::Binary},     {"BLOB", Type::Binary},
    {"IMAGE", Type::Binary},
};

// Expects a trimmed, upper-case name, as upper_trimmed gives, because the comparison is exact.
Type type_by_name(std::string_view name) {
  for (const NamedType& n : kNames) {
    if (name == n.name) return n.type;
  }
  return Type::Unknown;
}

// SQLite's own affinity words, for declared types of other origin.
Type type_by_affinity(const std::string& name) {
  if (contains(name, "INT")) return Type::Long;
  if (contains(name, "CHAR") || contains(name, "CLOB") || contains(name, "TEXT")) return Type::Text;
  if (contains(name, "BLOB")) return Type::Binary;
  if (contains(name, "REAL") || contains(name, "FLOA") || contains(name, "DOUB")) return Type::Double;
  if (contains(name, "BOOL")) return Type::Boolean;
  if (contains(name, "DATE") || contains(name, "TIME")) return Type::DateTime;
  return Type::Unknown;
}

}  // namespace

// "varchar(20)" becomes the name VARCHAR and size 20, so Text of 20. "DECIMAL(10,2)" reads 10,
// stops at the comma and drops the size again, since it is kept for Text only.
DeclaredType parse_declared_type(std::string_view declared) {
  DeclaredType out;
  std::string text = upper_trimmed(declared);
  std::string name = text;
  std::size_t paren = text.find('(');
  if (paren != std::string::npos) {
    // Trimmed again for the blank that may stand before the parenthesis, as in "TEXT (20)".
    name = upper_trimmed(std::string_view(text).substr(0, paren));
    const char* digits = text.c_str() + paren + 1;
    while (*digits == ' ') ++digits;
    int size = 0;
    // The limit keeps size from overflowing: the largest value that can come out is 999999 * 10 +
    // 9 = 9999999. The null character at the end of text also stops the loop.
    while (*digits >= '0' && *digits <= '9' && size < 1000000) {
      size = size * 10 + (*digits - '0');
      ++digits;
    }
    out.size = size;
  }
  // Reached for an empty declaration or one such as "(5)"; the size read is discarded too.
  if (name.empty()) return DeclaredType{};
  out.type = type_by_name(name);
  if (out.type == Type::Unknown) {
    // "LONG NOT NULL"-like leftovers or multi-word names: try the first word.
    std::size_t blank = name.find(' ');
    // The whole name was tried first, so "DOUBLE PRECISION" is found as it stands and not by its
    // first word.
    if (blank != std::string::npos) out.type = type_by_name(name.substr(0, blank));
  }
  if (out.type == Type::Unknown) out.type = type_by_affinity(name);
  if (out.type != Type::Text) out.size = 0;
  return out;
}

// The result can be read back by parse_declared_type: Text of size 0 is written as TEXT(255) and
// comes back as Text with 255.
std::string declared_type(Type type, int size) {
  switch (type) {
    case Type::Text:
      return "TEXT(" + std::to_string(size > 0 ? size : 255) + ")";
    // SQLite derives a column's affinity from the declared word. LONGTEXT contains TEXT and keeps
    // "0123" as written, while MEMO would get numeric affinity and store 123.
    case Type::Memo:
      return "LONGTEXT";
    case Type::Unknown:
      return "";
    default:
      return type_name(type);
  }
}

// Each name given here for a known type is also in kNames, so it parses back to the same type;
// keep the two in step. Unknown gives an empty string, not null.
const char* type_name(Type type) {
  switch (type) {
    case Type::Boolean: return "YESNO";
    case Type::Byte: return "BYTE";
    case Type::Short: return "SHORT";
    case Type::Long: return "LONG";
    case Type::Counter: return "COUNTER";
    case Type::Currency: return "CURRENCY";
    case Type::Single: return "SINGLE";
    case Type::Double: return "DOUBLE";
    case Type::Decimal: return "DECIMAL";
    case Type::DateTime: return "DATETIME";
    case Type::Text: return "TEXT";
    case Type::Memo: return "MEMO";
    case Type::Binary: return "LONGBINARY";
    case Type::Unknown: break;
  }
  return "";
}

// declared_size counts for Text alone, with 255 when it is zero or negative. Memo, Binary and
// Unknown have no fixed size and give 0.
int type_size(Type type, int declared_size) {
  switch (type) {
    case Type::Boolean: return 1;
    case Type::Byte: return 1;
    case Type::Short: return 2;
    case Type::Long: return 4;
    case Type::Counter: return 4;
    case Type::Currency: return 8;
    case Type::Single: return 4;
    case Type::Double: return 8;
    case Type::Decimal: return 16;
    case Type::DateTime: return 8;
    case Type::Text: return declared_size > 0 ? declared_size : 255;
    case Type::Memo:
    case Type::Binary:
    case Type::Unknown: break;
  }
  return 0;
}

std::string quote_identifier(std::string_view name) {
  // SQLite has no way to escape a closing bracket inside brackets, so such a name goes into double
  // quotes instead: a]b becomes "a]b".
  if (name.find(']') == std::string_view::npos) {
    std::string out = "[";
    out.append(name);
    out += ']';
    return out;
  }
  std::string out = "\"";
  for (char c : name) {
    // A quote inside the name is doubled, or it would end the identifier early.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

Value Value::blob(std::string bytes) {
  // The string constructor makes a Text value, so the kind is changed afterwards; the bytes are
  // the same.
  Value v(std::move(bytes));
  v.kind_ = Kind::Blob;
  return v;
}

// Null and Blob give 0, and so does a NaN. A real loses its fraction toward zero: -2.7 becomes -2.
int64_t Value::to_integer() const {
  switch (kind_) {
    case Kind::Integer:
      return i_;
    case Kind::Real: {
      if (std::isnan(d_)) return 0;
      // The constant is 2 to the 63rd, one above the largest int64_t. Converting a double outside
      // the range is undefined in C++, so such values are held to the nearest limit.
      if (d_ >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
      if (d_ <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
      return static_cast<int64_t>(d_);
    }
    case Kind::Text:
      return vfs::c_atoll(s_.c_str());
    case Kind::Null:
    case Kind::Blob:
      break;
  }
  return 0;
}

double Value::to_real() const {
  switch (kind_) {
    case Kind::Integer:
      // Integers beyond 2 to the 53rd may be rounded, as a double cannot hold each of them.
      return static_cast<double>(i_);
    case Kind::Real:
      return d_;
    case Kind::Text:
      return vfs::c_strtod(s_.c_str());
    case Kind::Null:
    case Kind::Blob:
      break;
  }
  return 0.0;
}

// Null and empty text both give an empty string, so a caller who must tell them apart has to look
// at the kind.
std::string Value::to_text() const {
  switch (kind_) {
    case Kind::Integer:
      return std::to_string(i_);
    case Kind::Real: {
      char buffer[64];
      // to_chars writes the shortest text that reads back as the same double, whatever the locale:
      // 0.5 gives "0.5" and 2.0 gives "2". That is well within 64 characters.
      auto result = std::to_chars(buffer, buffer + sizeof buffer, d_);
      return std::string(buffer, result.ptr);
    }
    case Kind::Text:
    case Kind::Blob:
      return s_;
    case Kind::Null:
      break;
  }
  return std::string();
}

// No conversion takes place: Integer 1 and Real 1.0 differ, as do Text and Blob of the same bytes.
// Two nulls are equal here, unlike in SQL.
bool Value::operator==(const Value& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::Integer: return i_ == other.i_;
    case Kind::Real: return d_ == other.d_;
    case Kind::Text:
    case Kind::Blob: return s_ == other.s_;
    case Kind::Null: return true;
  }
  return false;
}

// Folds only A to Z, byte by byte. Accented letters in UTF-8 must match exactly, so a capital and
// a small n with tilde count as different.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace jet
