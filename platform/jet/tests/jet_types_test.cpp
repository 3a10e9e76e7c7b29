// Declared types, identifier quoting and value conversions.
#include <gtest/gtest.h>

#include "jet/types.h"

namespace {

// Checks the conversions of jet/types.h without opening a database: type text to jet::Type and
// back, names to quoted identifiers, and values between kinds. Parsing and quoting run over tables
// of cases, and a failure prints the input so that the broken row can be found. A size of 0 stands
// for a type that keeps no length.
struct DeclaredCase {
  const char* declared;
  jet::Type type;
  int size;
};

TEST(DeclaredType, ReadsJetNamesSynonymsAndAffinityWords) {
  // Case and stray blanks do not matter. The number in parentheses is kept for Text only: " text (
  // 12 ) " gives 12, while DECIMAL(10,2) gives 0.
  const DeclaredCase cases[] = {
      {"LONG", jet::Type::Long, 0},
      {"long", jet::Type::Long, 0},
      {"INTEGER", jet::Type::Long, 0},
      {"SHORT", jet::Type::Short, 0},
      {"BYTE", jet::Type::Byte, 0},
      {"YESNO", jet::Type::Boolean, 0},
      {"BIT", jet::Type::Boolean, 0},
      {"DOUBLE", jet::Type::Double, 0},
      {"SINGLE", jet::Type::Single, 0},
      {"CURRENCY", jet::Type::Currency, 0},
      {"DATETIME", jet::Type::DateTime, 0},
      {"COUNTER", jet::Type::Counter, 0},
      {"TEXT(50)", jet::Type::Text, 50},
      {" text ( 12 ) ", jet::Type::Text, 12},
      {"VARCHAR(20)", jet::Type::Text, 20},
      {"MEMO", jet::Type::Memo, 0},
      {"LONGTEXT", jet::Type::Memo, 0},
      {"LONGBINARY", jet::Type::Binary, 0},
      {"DECIMAL(10,2)", jet::Type::Decimal, 0},
      {"BIGINT", jet::Type::Long, 0},
      {"NATIVE CHARACTER(70)", jet::Type::Text, 70},
      {"FLOATING POINT", jet::Type::Long, 0},  // SQLite's rule: "INT" comes first
      {"", jet::Type::Unknown, 0},
      {"WHATEVER", jet::Type::Unknown, 0},
  };
  for (const DeclaredCase& c : cases) {
    jet::DeclaredType t = jet::parse_declared_type(c.declared);
    EXPECT_EQ(t.type, c.type) << c.declared;
    EXPECT_EQ(t.size, c.size) << c.declared;
  }
}

TEST(DeclaredType, WrittenTypesReadBackAsTheSameType) {
  // The length 36 is passed for every type, but only the type is compared. Counter must come back
  // as Counter, not as Long.
  const jet::Type types[] = {jet::Type::Boolean, jet::Type::Byte,   jet::Type::Short,
                             jet::Type::Long,    jet::Type::Counter, jet::Type::Currency,
                             jet::Type::Single,  jet::Type::Double,  jet::Type::Decimal,
                             jet::Type::DateTime, jet::Type::Text,   jet::Type::Memo,
                             jet::Type::Binary};
  for (jet::Type type : types) {
    jet::DeclaredType back = jet::parse_declared_type(jet::declared_type(type, 36));
    EXPECT_EQ(back.type, type) << jet::type_name(type);
  }
  EXPECT_EQ(jet::declared_type(jet::Type::Text, 36), "TEXT(36)");
  EXPECT_EQ(jet::type_size(jet::Type::Text, 36), 36);
  EXPECT_EQ(jet::type_size(jet::Type::Long, 0), 4);
  EXPECT_EQ(jet::type_size(jet::Type::Memo, 0), 0);
}

TEST(QuoteIdentifier, BracketsOrDoubleQuotes) {
  // SQLite has no escape for ']' inside brackets, so a name holding one takes double quotes, with
  // inner quotes doubled.
  const std::pair<const char*, const char*> cases[] = {
      {"Catalogo", "[Catalogo]"},
      {"Tabla DBF", "[Tabla DBF]"},
      {"it's", "[it's]"},
      {"a]b", "\"a]b\""},
      {"x\"]y", "\"x\"\"]y\""},
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(jet::quote_identifier(name), quoted) << name;
}

TEST(Value, Conversions) {
  EXPECT_EQ(jet::Value().to_integer(), 0);
  EXPECT_EQ(jet::Value().to_text(), "");
  // Leading blanks are skipped and reading stops at the first non-digit.
  EXPECT_EQ(jet::Value(" 42abc").to_integer(), 42);
  EXPECT_EQ(jet::Value("001234").to_integer(), 1234);
  EXPECT_DOUBLE_EQ(jet::Value("12.5").to_real(), 12.5);
  // Truncates toward zero; rounding down would give -8.
  EXPECT_EQ(jet::Value(-7.9).to_integer(), -7);
  // Clamped, since a plain C++ cast of an out-of-range double is undefined.
  EXPECT_EQ(jet::Value(1e300).to_integer(), INT64_MAX);
  EXPECT_EQ(jet::Value(0.1).to_text(), "0.1");
  EXPECT_EQ(jet::Value(123).to_text(), "123");
  EXPECT_EQ(jet::Value::yes_no(true).to_integer(), -1);
  EXPECT_EQ(jet::Value::yes_no(false).to_integer(), 0);
  // The cast selects a character pointer; a null one becomes Null, not empty text.
  EXPECT_EQ(jet::Value(static_cast<const char*>(nullptr)).kind(), jet::Value::Kind::Null);
  // Equality does not convert between kinds.
  EXPECT_FALSE(jet::Value("1") == jet::Value(1));
  EXPECT_TRUE(jet::Value::blob("ab") == jet::Value::blob("ab"));
}

}  // namespace
