// The Jet-to-SQLite converter on text fixtures shaped like the output of
// mdb-tables, mdb-schema and mdb-export (no real .mdb can be made here).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>

#include "jet/jet.h"
#include "mdb2sqlite/conversion.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

// The Access dialect of the schema gives the Jet type of each column. The 255 after Memo/Hyperlink
// and OLE is no real length: the test below expects size 0 for both and keeps only the 100 of the
// Text column.
const char kAccess[] = R"(-- ----------------------------------------------------------
-- MDB Tools - A library for reading MS Access database files
-- Copyright (C) 2000-2011 Brian Bruns and others.
-- ----------------------------------------------------------

-- That file uses encoding UTF-8

CREATE TABLE [Catalogo]
 (
	[Id]			Long Integer, 
	[MSLINK]			Long Integer, 
	[Descripcion]			Text (100), 
	[Tamaño alto]			Single, 
	[Activo]			Boolean, 
	[Notas]			Memo/Hyperlink (255), 
	[Alta]			DateTime, 
	[Precio]			Currency, 
	[Clase]			Byte, 
	[Plantas]			Integer, 
	[Area]			Double, 
	[Foto]			OLE (255)
);

CREATE TABLE [Tabla SQL]
 (
	[Id]			Text (50), 
	[ConsultaSQL]			Memo/Hyperlink (255)
);


)";

// The same two tables in the postgres dialect, which adds what the Access one cannot tell: SERIAL
// marks the autonumber, COMMENT ON COLUMN holds the descriptions, and the statements after each
// table hold its keys and indexes. It also carries awkward input on purpose: doubled quotes inside
// a name and a description, a comment on a table, and an index on "Otra", which no CREATE TABLE
// declares.
const char kPostgres[] = R"(-- ----------------------------------------------------------
-- MDB Tools - A library for reading MS Access database files
-- ----------------------------------------------------------

SET client_encoding = 'UTF-8';

CREATE TABLE "Catalogo"
 (
	"Id"			SERIAL, 
	"MSLINK"			INTEGER, 
	"Descripcion"			VARCHAR (100), 
	"Tamaño alto"			REAL, 
	"Activo"			BOOL NOT NULL, 
	"Notas"			TEXT, 
	"Alta"			TIMESTAMP WITHOUT TIME ZONE, 
	"Precio"			NUMERIC(15,2), 
	"Clase"			SMALLINT, 
	"Plantas"			INTEGER, 
	"Area"			DOUBLE PRECISION, 
	"Foto"			BYTEA
);
COMMENT ON COLUMN "Catalogo"."Descripcion" IS 'C,100 descripción del ''código''';
COMMENT ON COLUMN "Catalogo"."MSLINK" IS 'N,10,0';

-- CREATE INDEXES ...
ALTER TABLE "Catalogo" ADD CONSTRAINT "Catalogo_pkey" PRIMARY KEY ("Id");
CREATE INDEX "Catalogo_MSLINK_idx" ON "Catalogo" ("MSLINK");
CREATE UNIQUE INDEX "Catalogo_Orden ""alto""_idx" ON "Catalogo" ("Descripcion" DESC, "Tamaño alto");

CREATE TABLE "Tabla SQL"
 (
	"Id"			VARCHAR (50), 
	"ConsultaSQL"			TEXT
);
COMMENT ON TABLE "Tabla SQL" IS 'consultas';

-- CREATE INDEXES ...
CREATE INDEX "Tabla SQL_Id_idx" ON "Tabla SQL" ("Id");
CREATE INDEX "Otra_Id_idx" ON "Otra" ("Id");


)";

// Two rows for the twelve columns. The first has doubled quotes, a line break inside a quoted
// field and hexadecimal bytes; the second has a number with a leading zero, a quoted empty text
// and unquoted empty fields, which must become nulls.
const char kCatalogoCsv[] =
    "Id,MSLINK,Descripcion,Tama\xC3\xB1o alto,Activo,Notas,Alta,Precio,Clase,Plantas,Area,Foto\n"
    "1,1234,\"Edificio \"\"alto\"\"\",2.5,1,\"l\xC3\xADnea 1\nl\xC3\xADnea 2\",\"2010-03-15 14:05:09\",3.2500,7,-3,"
    "1.5e+02,0A0BFF\n"
    "5,0123,\"\",,0,,,,,,,\n";

// The key is in capitals here and is looked up as '@uso' further down, so the converted column has
// to compare without regard to case.
const char kTablaSqlCsv[] = "Id,ConsultaSQL\n\"@USO\",\"SELECT Uso FROM Usos WHERE mslink =\"\n";

// Stands in for the mdbtools programs.
std::string fake_tools(const std::vector<std::string>& argv) {
  const std::string& program = argv.at(0);
  if (program == "mdb-tables") return "Catalogo\nTabla SQL\n";
  // The last argument picks the answer: the dialect for mdb-schema and the table name for
  // mdb-export. The order in which the converter passes its arguments therefore matters to this
  // function.
  if (program == "mdb-schema") return argv.back() == "postgres" ? kPostgres : kAccess;
  if (program == "mdb-export") return argv.back() == "Catalogo" ? kCatalogoCsv : kTablaSqlCsv;
  // A program outside the three known ones fails the test instead of quietly returning an empty
  // text.
  throw std::runtime_error("unexpected program " + program);
}

// Writes a 4096-byte file with just the start of a Jet header: bytes 00 01 00 00 and then the 15
// characters of the signature at offset 4. The rest stays zero, because the tables and rows come
// from fake_tools and not from this file.
std::string jet_file(const TempDir& dir, const std::string& name) {
  std::string bytes(4096, '\0');
  bytes[0] = 0;
  bytes[1] = 1;
  bytes.replace(4, 15, "Standard Jet DB");
  testsupport::write_file(dir.file(name), bytes);
  return dir.file(name);
}

TEST(Mdb2Sqlite, AccessSchemaKeepsTheJetTypes) {
  // The Access schema is parsed first and makes the table list; the postgres schema is then laid
  // over that same list.
  std::vector<jet::TableDef> t = mdb2sqlite::parse_access_schema(kAccess);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].name, "Tabla SQL");
  ASSERT_EQ(t[0].columns.size(), 12u);
  // One type and size for each column, in the order of kAccess. Access's "Long Integer" is Long
  // and its plain "Integer" is Short, while INTEGER in the postgres text stands for both.
  const std::vector<std::pair<jet::Type, int>> expected = {
      {jet::Type::Long, 0},     {jet::Type::Long, 0},   {jet::Type::Text, 100}, {jet::Type::Single, 0},
      {jet::Type::Boolean, 0},  {jet::Type::Memo, 0},   {jet::Type::DateTime, 0}, {jet::Type::Currency, 0},
      {jet::Type::Byte, 0},     {jet::Type::Short, 0},  {jet::Type::Double, 0}, {jet::Type::Binary, 0},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(t[0].columns[i].type, expected[i].first) << t[0].columns[i].name;
    EXPECT_EQ(t[0].columns[i].size, expected[i].second) << t[0].columns[i].name;
  }
  EXPECT_EQ(t[0].columns[3].name, "Tama\xC3\xB1o alto");

  // Changes the tables in place. Id goes from Long to Counter because its postgres type is SERIAL;
  // MSLINK is INTEGER there and stays Long.
  mdb2sqlite::apply_postgres_schema(kPostgres, t);
  EXPECT_EQ(t[0].columns[0].type, jet::Type::Counter);
  EXPECT_EQ(t[0].columns[1].type, jet::Type::Long);
  // The literal is split before "digo" because a hexadecimal escape takes every hex digit that
  // follows, and 'd' is one: \xB3d would be a single escape too large for a char.
  EXPECT_EQ(t[0].columns[2].description, "C,100 descripci\xC3\xB3n del 'c\xC3\xB3" "digo'");
  EXPECT_EQ(t[0].columns[1].description, "N,10,0");

  // The list of columns never reaches its closing parenthesis, so the text is cut short and must
  // be refused, not taken as a table with one column.
  EXPECT_THROW(mdb2sqlite::parse_access_schema("CREATE TABLE [T]\n (\n\t[a]\t\t\tLong Integer\n"),
               std::runtime_error);
  EXPECT_THROW(mdb2sqlite::parse_access_schema("CREATE TABLE [T]\n (\n\tsin corchetes\n);\n"), std::runtime_error);
}

TEST(Mdb2Sqlite, Csv) {
  struct Case {
    const char* text;
    // Each field is its text and whether it was quoted. The flag has to survive parsing, since it
    // is what tells an empty text from a null.
    std::vector<std::vector<std::pair<std::string, bool>>> rows;
  };
  // Covers the ends of rows: a last row without a line break still counts, a comma at the end adds
  // an empty unquoted field, \r\n ends a row like \n, and an empty input has no rows at all.
  const Case cases[] = {
      {"a,b\n1,2\n", {{{"a", false}, {"b", false}}, {{"1", false}, {"2", false}}}},
      {"a,b", {{{"a", false}, {"b", false}}}},
      {"\"x,y\",\"\",\n", {{{"x,y", true}, {"", true}, {"", false}}}},
      {"\"dos\nl\xC3\xADneas\",\"say \"\"hi\"\"\"\r\n", {{{"dos\nl\xC3\xADneas", true}, {"say \"hi\"", true}}}},
      {"1\r\n2\r\n", {{{"1", false}}, {{"2", false}}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<mdb2sqlite::CsvRow> rows = mdb2sqlite::parse_csv(c.text);
    // The sizes are asserted before the loops index into both lists, so a wrong count stops the
    // test instead of reading past the end.
    ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      ASSERT_EQ(rows[r].size(), c.rows[r].size()) << c.text;
      for (std::size_t f = 0; f < rows[r].size(); ++f) {
        EXPECT_EQ(rows[r][f].text, c.rows[r][f].first) << c.text;
        EXPECT_EQ(rows[r][f].quoted, c.rows[r][f].second) << c.text;
      }
    }
  }
  EXPECT_THROW(mdb2sqlite::parse_csv("\"abierta\n"), std::runtime_error);
}

TEST(Mdb2Sqlite, ValuesByColumnType) {
  struct Case {
    jet::Type type;
    mdb2sqlite::CsvField field;
    jet::Value expected;
  };
  // An empty field is null when unquoted and an empty text when quoted. 0123 is decimal 123 in a
  // Long column but stays "0123" in a Memo, and a true Boolean becomes -1, the value Jet uses.
  const Case cases[] = {
      {jet::Type::Long, {"", false}, jet::Value()},
      {jet::Type::Text, {"", true}, jet::Value("")},
      {jet::Type::Long, {"0123", false}, jet::Value(123)},
      {jet::Type::Boolean, {"1", false}, jet::Value(-1)},
      {jet::Type::Boolean, {"FALSE", false}, jet::Value(0)},
      {jet::Type::Double, {"1.5e+02", false}, jet::Value(150.0)},
      {jet::Type::Currency, {"3.2500", false}, jet::Value(3.25)},
      {jet::Type::Memo, {"0123", true}, jet::Value("0123")},
      {jet::Type::Binary, {"0a0BfF", false}, jet::Value::blob("\x0a\x0b\xff")},
      {jet::Type::DateTime, {"2010-03-15 14:05:09", true}, jet::Value("2010-03-15 14:05:09")},
  };
  for (const Case& c : cases) {
    jet::ColumnDef column("c", c.type);
    EXPECT_TRUE(mdb2sqlite::column_value(column, c.field) == c.expected) << c.field.text;
  }
  // The expected value is left empty because only the exception matters. The cases are trailing
  // letters after a number, an unknown word for a Boolean, a decimal comma, and an odd number of
  // hexadecimal digits.
  const Case bad[] = {
      {jet::Type::Long, {"12a", false}, {}},
      {jet::Type::Boolean, {"quizá", false}, {}},
      {jet::Type::Double, {"1,5", false}, {}},
      {jet::Type::Binary, {"ABC", false}, {}},
  };
  for (const Case& c : bad) {
    EXPECT_THROW(mdb2sqlite::column_value(jet::ColumnDef("c", c.type), c.field), std::runtime_error) << c.field.text;
  }
}

TEST(Mdb2Sqlite, ConvertsTablesTypesDescriptionsAndRows) {
  TempDir dir;
  const std::string source = jet_file(dir, "Modelo.mdb");
  const std::string target = dir.file("Modelo.sqlite");
  // The third argument takes the place of running the mdbtools programs, so this test needs none
  // of them installed.
  mdb2sqlite::convert(source, target, fake_tools);

  jet::Connection db;
  ASSERT_TRUE(db.open_file(target)) << db.error();
  std::vector<jet::TableInfo> tables;
  ASSERT_TRUE(db.tables(tables));
  ASSERT_EQ(tables.size(), 2u);
  std::vector<jet::ColumnInfo> cols;
  ASSERT_TRUE(db.columns("Catalogo", cols));
  EXPECT_EQ(cols[0].declared, "COUNTER");
  EXPECT_EQ(cols[2].declared, "TEXT(100)");
  EXPECT_EQ(cols[2].description, "C,100 descripci\xC3\xB3n del 'c\xC3\xB3" "digo'");
  EXPECT_EQ(cols[5].type, jet::Type::Memo);
  EXPECT_EQ(cols[9].declared, "SHORT");

  jet::Recordset rs = db.query("SELECT * FROM Catalogo ORDER BY Id");
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.find("Descripcion")->value.to_text(), "Edificio \"alto\"");
  EXPECT_EQ(rs.find("Activo")->value.to_integer(), -1);
  EXPECT_EQ(rs.find("Notas")->value.to_text(), "l\xC3\xADnea 1\nl\xC3\xADnea 2");
  EXPECT_EQ(rs.find("Foto")->value.bytes(), "\x0a\x0b\xff");
  // Ordered by Id, the second row is the one with Id 5, which holds the empty fields.
  rs.move_next();
  EXPECT_EQ(rs.find("MSLINK")->value.to_integer(), 123);
  EXPECT_EQ(rs.find("Descripcion")->value.to_text(), "");
  // Descripcion was quoted and empty, so it is a text; this field was empty without quotes, so it
  // is null.
  EXPECT_TRUE(rs.find("Tamaño alto")->value.is_null());
  EXPECT_EQ(rs.find("Activo")->value.to_integer(), 0);
  // The autonumber goes on after the largest converted number.
  ASSERT_TRUE(db.execute("INSERT INTO Catalogo (MSLINK) VALUES (1)"));
  // The largest converted Id is 5, so the inserted row must get 6.
  EXPECT_EQ(db.query("SELECT MAX(Id) FROM Catalogo").field(0).value.to_integer(), 6);

  ASSERT_TRUE(testsupport::have_program("sqlite3"));
  // Reads the file with the sqlite3 program as well, so the result does not depend on the jet
  // library alone.
  auto r = testsupport::run_command({"sqlite3", target, "SELECT ConsultaSQL FROM [Tabla SQL] WHERE Id = '@uso'"});
  EXPECT_EQ(r.output, "SELECT Uso FROM Usos WHERE mslink =\n");
}

// The Jet database's indexes and primary keys come from the "postgres"
// dialect; the converted database has them under their names (sqlite3 reads
// them back, and a look-up by MSLINK uses its index).
TEST(Mdb2Sqlite, KeepsTheIndexesOfTheJetDatabase) {
  // Each entry holds the index name, its table, its columns, a descending flag for each column,
  // and whether it is unique. The primary key counts as unique, and DESC on Descripcion gives
  // {true, false}. The parser still returns the index on "Otra"; it is the conversion that leaves
  // it out.
  const std::vector<mdb2sqlite::IndexDef> esperados = {
      {"Catalogo_pkey", "Catalogo", {"Id"}, {false}, true},
      {"Catalogo_MSLINK_idx", "Catalogo", {"MSLINK"}, {false}, false},
      {"Catalogo_Orden \"alto\"_idx", "Catalogo", {"Descripcion", "Tama\xC3\xB1o alto"}, {true, false}, true},
      {"Tabla SQL_Id_idx", "Tabla SQL", {"Id"}, {false}, false},
      {"Otra_Id_idx", "Otra", {"Id"}, {false}, false},
  };
  EXPECT_EQ(mdb2sqlite::parse_postgres_indexes(kPostgres), esperados);
  // The three statements lack, in turn, the opening parenthesis, the word ON, and the comma
  // between two columns.
  for (const char* malo : {"CREATE INDEX \"a\" ON \"t\" \"x\");", "CREATE INDEX \"a\" \"t\" (\"x\");",
                           "ALTER TABLE \"t\" ADD CONSTRAINT \"k\" PRIMARY KEY (\"x\" \"y\");"}) {
    EXPECT_THROW(mdb2sqlite::parse_postgres_indexes(malo), std::runtime_error) << malo;
  }

  TempDir dir;
  const std::string target = dir.file("Modelo.sqlite");
  mdb2sqlite::convert(jet_file(dir, "Modelo.mdb"), target, fake_tools);
  ASSERT_TRUE(testsupport::have_program("sqlite3"));
  // Names starting with "sqlite" belong to indexes SQLite makes by itself and are left out. The
  // order is by byte, so the capitals M and O come before the p of pkey.
  auto indices = testsupport::run_command(
      {"sqlite3", target,
       "SELECT tbl_name, name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite%' ORDER BY name"});
  ASSERT_EQ(indices.status, 0) << indices.output;
  // "Otra" is no table of the database: its index is not made.
  EXPECT_EQ(indices.output,
            "Catalogo|Catalogo_MSLINK_idx\nCatalogo|Catalogo_Orden \"alto\"_idx\nCatalogo|Catalogo_pkey\n"
            "Tabla SQL|Tabla SQL_Id_idx\n");
  // The condition on key drops the extra row-number column that SQLite adds at the end of an
  // index; desc is 1 for a descending column.
  auto columnas = testsupport::run_command(
      {"sqlite3", target, "SELECT name, desc FROM pragma_index_xinfo('Catalogo_Orden \"alto\"_idx') WHERE key"});
  EXPECT_EQ(columnas.output, "Descripcion|1\nTama\xC3\xB1o alto|0\n");
  // Id 5 is already in the table, so the unique index made from the primary key must turn this row
  // away.
  auto unico = testsupport::run_command({"sqlite3", target, "INSERT INTO Catalogo (Id) VALUES (5)"});
  EXPECT_NE(unico.status, 0) << unico.output;
  // An index can exist and still not serve a look-up, for example when its collation differs from
  // the comparison's, so the query plan is checked too.
  auto plan = testsupport::run_command({"sqlite3", target, "EXPLAIN QUERY PLAN SELECT * FROM Catalogo WHERE mslink = 5"});
  EXPECT_NE(plan.output.find("USING INDEX Catalogo_MSLINK_idx"), std::string::npos) << plan.output;
  // The rows are all there.
  auto filas = testsupport::run_command({"sqlite3", target, "SELECT count(*) FROM Catalogo"});
  // Two rows also show that the refused insert above left nothing behind.
  EXPECT_EQ(filas.output, "2\n");
}

TEST(Mdb2Sqlite, RefusesAndLeavesNothingHalfMade) {
  TempDir dir;
  const std::string source = jet_file(dir, "a.mdb");
  testsupport::write_file(dir.file("texto.mdb"), "no soy Jet");
  testsupport::write_file(dir.file("existe.sqlite"), "x");
  // Three refusals before any conversion: a source without the Jet signature, a source that does
  // not exist, and a target that already exists. The last must keep its content, which is read
  // back below.
  EXPECT_THROW(mdb2sqlite::convert(dir.file("texto.mdb"), dir.file("b.sqlite"), fake_tools), std::runtime_error);
  EXPECT_THROW(mdb2sqlite::convert(dir.file("falta.mdb"), dir.file("b.sqlite"), fake_tools), std::runtime_error);
  EXPECT_THROW(mdb2sqlite::convert(source, dir.file("existe.sqlite"), fake_tools), std::runtime_error);
  EXPECT_EQ(testsupport::read_file(dir.file("existe.sqlite")), "x");
  // Catalogo still exports well; only Tabla SQL comes back with one field where its header has
  // two. The failure thus comes from the rows, after both schemas have been accepted.
  auto bad_rows = [](const std::vector<std::string>& argv) -> std::string {
    if (argv[0] == "mdb-export" && argv.back() == "Tabla SQL") return "Id,ConsultaSQL\n\"a\"\n";
    return fake_tools(argv);
  };
  try {
    mdb2sqlite::convert(source, dir.file("b.sqlite"), bad_rows);
    ADD_FAILURE() << "a short row was accepted";
  } catch (const std::runtime_error& e) {
    // The message must name the table, or the user could not tell which one has the bad row.
    EXPECT_NE(std::string(e.what()).find("Tabla SQL"), std::string::npos) << e.what();
  }
  // The test program exits with a status other than 0 when the path does not exist, so no partly
  // written target may remain.
  EXPECT_FALSE(testsupport::run_command({"test", "-e", dir.file("b.sqlite")}).status == 0);
}

// The program itself, in place, with shell scripts standing in for mdbtools.
TEST(Mdb2Sqlite, ProgramConvertsInPlaceAndKeepsTheOriginal) {
  TempDir dir;
  const std::string tools = dir.file("herramientas");
  ASSERT_EQ(testsupport::run_command({"mkdir", tools}).status, 0);
  testsupport::write_file(tools + "/access.txt", kAccess);
  testsupport::write_file(tools + "/postgres.txt", kPostgres);
  testsupport::write_file(tools + "/Catalogo.csv", kCatalogoCsv);
  testsupport::write_file(tools + "/Tabla SQL.csv", kTablaSqlCsv);
  // ${@: -1} is the last argument in bash, which is why the scripts ask for bash and not sh;
  // without the space, :- would mean a default value. $D is the folder with the fixtures, set in
  // the line written before each body.
  const std::map<std::string, std::string> scripts = {
      {"mdb-tables", "printf 'Catalogo\\nTabla SQL\\n'\n"},
      {"mdb-schema", "case \"$*\" in *postgres) cat \"$D/postgres.txt\";; *) cat \"$D/access.txt\";; esac\n"},
      {"mdb-export", "cat \"$D/${@: -1}.csv\"\n"},
  };
  for (const auto& [name, body] : scripts) {
    testsupport::write_file(tools + "/" + name, "#!/bin/bash\nD='" + tools + "'\n" + body);
    ASSERT_EQ(testsupport::run_command({"chmod", "+x", tools + "/" + name}).status, 0);
  }
  const std::string source = jet_file(dir, "Atributos.mdb");
  const std::string jet_bytes = testsupport::read_file(source);
  jet::Connection before;
  // A Jet file cannot be opened directly, and the error has to point the user to this converter.
  EXPECT_FALSE(before.open_file(source));
  EXPECT_NE(before.error().find("mdb2sqlite"), std::string::npos);

  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The fake tools go first in PATH so the child process finds them before any installed ones. The
  // old path stays behind them because the scripts still need cat.
  setenv("PATH", (tools + ":" + old_path).c_str(), 1);
  auto r = testsupport::run_command({MDB2SQLITE_PROGRAM, source});
  auto again = testsupport::run_command({MDB2SQLITE_PROGRAM, source});
  // PATH is put back before the first assertion on the results: a failed ASSERT leaves the
  // function at once and would leave the changed path to later tests.
  setenv("PATH", old_path.c_str(), 1);
  ASSERT_EQ(r.status, 0) << r.output;
  // The kept original must be the same bytes that were there before the run.
  EXPECT_EQ(testsupport::read_file(source + ".jet"), jet_bytes);
  jet::Connection after;
  ASSERT_TRUE(after.open_file(source)) << after.error();
  EXPECT_EQ(after.query("SELECT count(*) FROM Catalogo").field(0).value.to_integer(), 2);
  // A second run finds an SQLite file (and a kept original): it refuses.
  EXPECT_EQ(again.status, 1) << again.output;

  auto usage = testsupport::run_command({MDB2SQLITE_PROGRAM});
  // Wrong usage gives 2, apart from the 1 of a failed conversion.
  EXPECT_EQ(usage.status, 2);
}

}  // namespace
