// Conversion of a Jet (.mdb) database into this system's SQLite form, on top
// of the mdbtools programs: mdb-tables lists the tables, mdb-schema gives
// their columns (its "access" dialect keeps the Jet types; its "postgres"
// dialect tells the autonumber columns and the column descriptions) and
// mdb-export gives the rows as CSV.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "jet/connection.h"

namespace mdb2sqlite {

// ---- parsing of the programs' output (pure functions) ----

// Tables and columns from `mdb-schema FILE access`: Jet types as the
// dialect names them ("Long Integer", "Text (50)", "Memo/Hyperlink", ...).
// Throws std::runtime_error naming the line it cannot read.
std::vector<jet::TableDef> parse_access_schema(std::string_view ddl);

// From `mdb-schema FILE postgres`: marks SERIAL columns as COUNTER and sets
// the descriptions of COMMENT ON COLUMN statements, on tables already read.
void apply_postgres_schema(std::string_view ddl, std::vector<jet::TableDef>& tables);

// An index of the Jet database: mdb-schema's "postgres" dialect prints each
// as CREATE [UNIQUE] INDEX, and a primary key as ALTER TABLE ... ADD
// CONSTRAINT ... PRIMARY KEY (kept as a unique index).
struct IndexDef {
  std::string name;
  std::string table;
  std::vector<std::string> columns;
  std::vector<bool> descending;  // per column
  bool unique = false;
  friend bool operator==(const IndexDef&, const IndexDef&) = default;
};
// The indexes of `mdb-schema FILE postgres`, in their order. Throws
// std::runtime_error naming a statement it cannot read.
std::vector<IndexDef> parse_postgres_indexes(std::string_view ddl);

// One field of a CSV row: its text, and whether it was quoted (an unquoted
// empty field is a null).
struct CsvField {
  std::string text;
  bool quoted = false;
};
using CsvRow = std::vector<CsvField>;
// Rows of `mdb-export` CSV: comma-separated, '"' quoting with doubled
// quotes, quoted fields may hold line ends. The header row is included.
std::vector<CsvRow> parse_csv(std::string_view text);

// The value a CSV field gives a column of that type: yes/no 1 or TRUE is -1;
// binary columns come as hexadecimal text. Throws std::runtime_error when
// the text does not fit the type.
jet::Value column_value(const jet::ColumnDef& column, const CsvField& field);

// ---- running the programs ----

// Runs a program with arguments (no shell) and returns its standard output;
// throws std::runtime_error (with its standard error) when it fails.
using Runner = std::function<std::string(const std::vector<std::string>& argv)>;
// Runs through posix_spawnp with LC_ALL=C.
std::string run_program(const std::vector<std::string>& argv);

// Converts the Jet file `source` into a new SQLite file `target` (which must
// not exist), with the tables' indexes. Throws std::runtime_error; a half-made target is removed.
void convert(const std::string& source, const std::string& target, const Runner& run = run_program);

// Converts in place: the original is kept as source + ".jet" (which must not
// exist) and the converted database takes the source's name.
void convert_in_place(const std::string& source, const Runner& run = run_program);

}  // namespace mdb2sqlite
