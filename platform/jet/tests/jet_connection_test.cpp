// Connections, queries, schema listing, creation, appending and
// transactions, checked against the sqlite3 program where it helps.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "jet/jet.h"
#include "test_support.h"

namespace {

using testsupport::TempDir;

// Exercises the jet library from connection strings to whole database files. Most tests use the
// JetDb fixture, which creates a database with two tables in a temporary directory and opens it,
// so that each test starts from the same empty tables. The JetOpen and JetCreate tests make their
// own files, since they are about what is refused and what is left on disk. Several results are
// confirmed from outside the connection under test, through a second connection, the sqlite3
// program or the file itself.
TEST(ConnectionString, Parts) {
  struct Case {
    const char* text;
    bool ok;
    const char* source;
    const char* user;
  };
  const Case cases[] = {
      {"Provider=Microsoft.Jet.OLEDB.4.0; Data Source=/j/Modelo.mdb", true, "/j/Modelo.mdb", ""},
      {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/j/a b.mdb;User ID=Admin;Password=", true,
       "/j/a b.mdb", "Admin"},
      {"data source = \"/j/x;y.mdb\" ; provider=z", true, "/j/x;y.mdb", ""},
      {"Provider=Microsoft.Jet.OLEDB.4.0; Data Source=", false, "", ""},
      {"Provider=Microsoft.Jet.OLEDB.4.0", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    jet::ConnectionString parts;
    EXPECT_EQ(jet::parse_connection_string(c.text, parts), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(parts.data_source, c.source) << c.text;
      EXPECT_EQ(parts.user, c.user) << c.text;
    }
  }
}

// A database with one table of every type and a few rows.
class JetDb : public ::testing::Test {
 protected:
  // The order of the columns matters to the tests: they address Nombre as 1, Precio as 6 and Num
  // as 9. Only the first two columns carry a description, the fourth value.
  void SetUp() override {
    path_ = dir_.file("Prueba.mdb");
    jet::TableDef t{"Datos Varios",
                    {{"mslink", jet::Type::Long, 0, "clave"},
                     {"Nombre", jet::Type::Text, 20, "C,20"},
                     {"Nota", jet::Type::Memo},
                     {"Activo", jet::Type::Boolean},
                     {"Alto", jet::Type::Single},
                     {"Area", jet::Type::Double},
                     {"Precio", jet::Type::Currency},
                     {"Fecha", jet::Type::DateTime},
                     {"Clase", jet::Type::Byte},
                     {"Num", jet::Type::Counter}}};
    std::string error;
    // Otra has a single column, which makes 11 columns in the database together with the ten
    // above.
    ASSERT_TRUE(jet::create_database(path_, {t, {"Otra", {{"x", jet::Type::Short}}}}, error)) << error;
    ASSERT_TRUE(db_.open("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path_, "Admin", ""))
        << db_.error();
  }
  // Members are destroyed in reverse order, so db_ goes before the directory that holds its file.
  TempDir dir_;
  std::string path_;
  jet::Connection db_;
};

// The descriptions given in SetUp are stored in a table of their own, which must not show up:
// exactly two tables are expected, in name order.
TEST_F(JetDb, ListsTablesByNameWithoutTheDescriptionTable) {
  std::vector<jet::TableInfo> tables;
  ASSERT_TRUE(db_.tables(tables));
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].name, "Datos Varios");
  EXPECT_EQ(tables[1].name, "Otra");
  EXPECT_EQ(tables[0].type, "TABLE");
}

TEST_F(JetDb, ListsColumnsWithDeclaredTypeSizeAndDescription) {
  std::vector<jet::ColumnInfo> cols;
  // The name is given in capitals on purpose; the table name in the results must still be spelled
  // as it was created.
  ASSERT_TRUE(db_.columns("DATOS VARIOS", cols)) << db_.error();
  ASSERT_EQ(cols.size(), 10u);
  EXPECT_EQ(cols[0].table, "Datos Varios");
  EXPECT_EQ(cols[0].declared, "LONG");
  EXPECT_EQ(cols[0].description, "clave");
  EXPECT_EQ(cols[1].type, jet::Type::Text);
  EXPECT_EQ(cols[1].size, 20);
  EXPECT_EQ(cols[1].description, "C,20");
  EXPECT_EQ(cols[2].type, jet::Type::Memo);
  EXPECT_EQ(cols[3].type, jet::Type::Boolean);
  EXPECT_EQ(cols[9].type, jet::Type::Counter);
  // An unknown table is a failure and not an empty list, and the message has to name it.
  EXPECT_FALSE(db_.columns("Nada", cols));
  EXPECT_NE(db_.error().find("Nada"), std::string::npos);

  std::vector<jet::ColumnInfo> all;
  ASSERT_TRUE(db_.schema_columns(all));
  // Ten columns of Datos Varios and one of Otra, with the tables in name order, so the last entry
  // belongs to Otra.
  EXPECT_EQ(all.size(), 11u);
  EXPECT_EQ(all.back().table, "Otra");
}

// Reads the file with another program to check what is really stored: the declared types, the
// default of the YESNO column and the NOCASE collation, which makes comparisons of text columns
// ignore case.
TEST_F(JetDb, SqliteProgramSeesJetTypesAndCaseInsensitiveText) {
  db_.close();
  // A missing program fails the test instead of skipping it, so the check cannot drop out
  // unnoticed.
  if (!testsupport::have_program("sqlite3")) FAIL() << "sqlite3 not installed (scripts/install-deps.sh installs it)";
  auto schema = testsupport::run_command({"sqlite3", path_, ".schema \"Datos Varios\""});
  ASSERT_EQ(schema.status, 0) << schema.output;
  EXPECT_NE(schema.output.find("[Nombre] TEXT(20) COLLATE NOCASE"), std::string::npos) << schema.output;
  EXPECT_NE(schema.output.find("[Activo] YESNO DEFAULT 0"), std::string::npos) << schema.output;
  EXPECT_NE(schema.output.find("[mslink] LONG"), std::string::npos) << schema.output;
  auto check = testsupport::run_command({"sqlite3", path_, "PRAGMA integrity_check"});
  EXPECT_EQ(check.output, "ok\n");
}

TEST_F(JetDb, BoundValuesArriveIntactAndFieldsAreTyped) {
  // The apostrophe in the name would end a literal if it were pasted into the SQL; as a bound
  // value it needs no escaping. The columns left out, such as Fecha, must come back null.
  ASSERT_TRUE(db_.execute(
      "INSERT INTO [Datos Varios] (mslink, Nombre, Nota, Activo, Alto, Area) VALUES (?, ?, ?, ?, ?, ?)",
      {7, "L'Hospitalet", "0123", jet::Value::yes_no(true), 2, 0.5}))
      << db_.error();
  // Table, column and value are all written in another case than the stored ones. The row is found
  // by the collation of the text column.
  jet::Recordset rs = db_.query("SELECT * FROM [datos varios] WHERE nombre = ?1", {"l'hospitalet"});
  ASSERT_TRUE(rs.is_open()) << rs.error();
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.field(0).value.to_integer(), 7);
  EXPECT_EQ(rs.find("NOMBRE")->value.to_text(), "L'Hospitalet");
  // A memo keeps a text that looks like a number as written.
  EXPECT_EQ(rs.find("Nota")->value.kind(), jet::Value::Kind::Text);
  EXPECT_EQ(rs.find("Nota")->value.to_text(), "0123");
  // A yes value is stored as -1, not 1.
  EXPECT_EQ(rs.find("Activo")->value.to_integer(), -1);
  EXPECT_EQ(rs.find("Activo")->type, jet::Type::Boolean);
  // The type comes from the declaration, so Alto is Single although the whole number 2 was bound.
  EXPECT_EQ(rs.find("Alto")->type, jet::Type::Single);
  EXPECT_TRUE(rs.find("Fecha")->value.is_null());
  EXPECT_EQ(rs.field_index("precio"), 6);
  EXPECT_EQ(rs.field_index("nada"), -1);
  // There is one row, so the first move already reaches the end and returns false.
  EXPECT_FALSE(rs.move_next());
  EXPECT_TRUE(rs.eof());
  EXPECT_EQ(rs.field_count(), 10);  // names stay known at the end
}

TEST_F(JetDb, ExpressionColumnsTakeTheTypeOfTheirValue) {
  // An aggregate without GROUP BY gives one row even for an empty table, here with a null. The set
  // is therefore not at its end, and without a value the type is Unknown.
  jet::Recordset empty = db_.query("SELECT MAX(mslink) FROM [Datos Varios]");
  ASSERT_TRUE(empty.is_open());
  ASSERT_FALSE(empty.eof());
  EXPECT_TRUE(empty.field(0).value.is_null());
  EXPECT_EQ(empty.field(0).type, jet::Type::Unknown);
  ASSERT_TRUE(db_.execute("INSERT INTO [Datos Varios] (mslink) VALUES (5), (9)"));
  // None of the three columns has a declared type. MAX gives the integer 9 and so Long, AVG gives
  // the real 7.0 and so Double, and the literal gives Text.
  jet::Recordset rs = db_.query("SELECT MAX(mslink), AVG(mslink), 'x' FROM [Datos Varios]");
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.field(0).type, jet::Type::Long);
  EXPECT_EQ(rs.field(0).value.to_integer(), 9);
  EXPECT_EQ(rs.field(1).type, jet::Type::Double);
  EXPECT_EQ(rs.field(2).type, jet::Type::Text);
}

TEST_F(JetDb, FailuresAreReportedNotThrown) {
  // An unknown table, a syntax error, two statements in one text and no statement at all. Both
  // query and execute must refuse each of them, and query has to leave a message in the record
  // set.
  const char* bad[] = {
      "SELECT * FROM Nada",
      "SELEC 1",
      "SELECT 1; DROP TABLE Otra",
      "",
  };
  for (const char* sql : bad) {
    jet::Recordset rs = db_.query(sql);
    EXPECT_FALSE(rs.is_open()) << sql;
    EXPECT_FALSE(rs.error().empty()) << sql;
    EXPECT_FALSE(db_.execute(sql)) << sql;
  }
  // A semicolon and blanks at the end are not a second statement, so this text is accepted.
  EXPECT_TRUE(db_.query("SELECT * FROM Otra ; ").is_open());
  EXPECT_TRUE(db_.query("SELECT 1").is_open());
  // The table survived the refused second statement.
  std::vector<jet::ColumnInfo> cols;
  EXPECT_TRUE(db_.columns("Otra", cols));
  // Wrong number of parameters.
  EXPECT_FALSE(db_.query("SELECT ?1", {}).is_open());
  EXPECT_FALSE(db_.execute("SELECT ?", {1, 2}));
}

// Columns that were not set must get their defaults, 0 for Activo and the next number for the
// counter Num, while those without a default become null.
TEST_F(JetDb, AppenderLeavesUnsetColumnsToTheirDefaults) {
  jet::Appender app;
  ASSERT_TRUE(app.open(db_, "datos varios")) << app.error();
  EXPECT_EQ(app.field_index("MSLINK"), 0);
  for (int m = 1; m <= 3; ++m) {
    app.add_new();
    ASSERT_TRUE(app.set("MSLINK", m));
    // Only the second row sets Nombre, so a value carried over from one row to the next would show
    // up in the third.
    if (m == 2) {
      ASSERT_TRUE(app.set(1, "dos"));
    }
    ASSERT_TRUE(app.update()) << app.error();
  }
  app.add_new();
  ASSERT_TRUE(app.update()) << app.error();  // a row with nothing set
  // An unknown name and an index past the last column are both reported by the return value.
  EXPECT_FALSE(app.set("nada", 1));
  EXPECT_FALSE(app.set(99, 1));

  // rowid follows the order of insertion here, so the rows can be compared one by one.
  jet::Recordset rs = db_.query("SELECT mslink, Nombre, Activo, Num FROM [Datos Varios] ORDER BY rowid");
  std::vector<std::string> rows;
  for (; !rs.eof(); rs.move_next()) {
    std::string row;
    for (const jet::Field& f : rs.fields()) row += (f.value.is_null() ? "null" : f.value.to_text()) + "|";
    rows.push_back(row);
  }
  // Each row is mslink, Nombre, Activo and Num. The last is the row with nothing set, which still
  // counts on to 4.
  const std::vector<std::string> expected = {"1|null|0|1|", "2|dos|0|2|", "3|null|0|3|", "null|null|0|4|"};
  EXPECT_EQ(rows, expected);

  jet::Appender missing;
  EXPECT_FALSE(missing.open(db_, "Nada"));
  // After a failed open the appender must refuse to write.
  EXPECT_FALSE(missing.update());
}

// A value given by hand moves the counter: after 40 the next row gets 41 and not 2.
TEST_F(JetDb, CounterContinuesAfterTheLargestValue) {
  ASSERT_TRUE(db_.execute("INSERT INTO [Datos Varios] (mslink, Num) VALUES (1, 40)"));
  ASSERT_TRUE(db_.execute("INSERT INTO [Datos Varios] (mslink) VALUES (2)"));
  jet::Recordset rs = db_.query("SELECT Num FROM [Datos Varios] WHERE mslink = 2");
  ASSERT_FALSE(rs.eof());
  EXPECT_EQ(rs.field(0).value.to_integer(), 41);
}

TEST_F(JetDb, TransactionsCommitOrRollBack) {
  {
    // The inner transaction ends without a commit, so its destructor undoes the 2 alone; the 1
    // written before it belongs to the outer one and is committed.
    jet::Transaction tx(db_);
    ASSERT_TRUE(tx.active()) << tx.error();
    ASSERT_TRUE(db_.execute("INSERT INTO Otra (x) VALUES (1)"));
    {
      jet::Transaction inner(db_);
      ASSERT_TRUE(inner.active());
      ASSERT_TRUE(db_.execute("INSERT INTO Otra (x) VALUES (2)"));
    }  // inner rolled back
    EXPECT_TRUE(tx.commit()) << tx.error();
  }
  {
    // No commit is called here, so leaving the block discards the 3.
    jet::Transaction tx(db_);
    ASSERT_TRUE(db_.execute("INSERT INTO Otra (x) VALUES (3)"));
  }  // rolled back
  jet::Recordset rs = db_.query("SELECT group_concat(x) FROM Otra");
  // A row that survived by mistake would appear in the list, as in "1,2".
  EXPECT_EQ(rs.field(0).value.to_text(), "1");
}

TEST_F(JetDb, PreparedStatementRunsAgainWithNewParameters) {
  jet::Statement st(db_, "INSERT INTO Otra (x) VALUES (?)");
  ASSERT_TRUE(st.is_valid()) << st.error();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(st.execute({i})) << st.error();
  // changes gives the count of the last run, 1, and not the sum of the five.
  EXPECT_EQ(st.changes(), 1);
  // The statement takes one parameter. The refused run must add no row, which the count of 5 at
  // the end confirms.
  EXPECT_FALSE(st.execute({}));
  jet::Statement bad(db_, "INSERT INTO Nada VALUES (1)");
  EXPECT_FALSE(bad.is_valid());
  // Running a statement that could not be prepared returns false and does no harm to the table.
  EXPECT_FALSE(bad.execute());
  EXPECT_EQ(db_.query("SELECT count(*) FROM Otra").field(0).value.to_integer(), 5);
}

// A query with parameters is kept prepared between runs: each run binds its
// own values and sees the table as it is then (rows, columns, a table made
// anew), a failed run leaves the next right, more queries than are kept
// still run, and a closed connection holds no lock on the file.
TEST_F(JetDb, AQueryKeptPreparedRunsWithItsOwnValuesOnTheTableAsItIs) {
  ASSERT_TRUE(db_.execute("INSERT INTO Otra (x) VALUES (1), (2), (3)"));
  const std::string sql = "SELECT * FROM Otra WHERE x >= ?";
  // The rows hold 1, 2 and 3, so the condition x >= desde leaves 4 - desde of them: three for 1
  // and none for 4. A value left from the run before would give a wrong count.
  for (int desde = 1; desde <= 4; ++desde) {
    jet::Recordset rs = db_.query(sql, {desde});
    int filas = 0;
    for (; !rs.eof(); rs.move_next()) ++filas;
    EXPECT_EQ(filas, 4 - desde) << desde;
  }
  // The refused run comes between two good ones on purpose, to show that it does not spoil the
  // kept statement.
  EXPECT_FALSE(db_.query(sql, {1, 2}).is_open());  // one parameter too many
  // The new column must appear in the same SQL text, whose * was expanded when it was first
  // prepared. For x = 3 the new column holds 3 * 10 = 30.
  ASSERT_TRUE(db_.execute("ALTER TABLE Otra ADD COLUMN y LONG"));
  ASSERT_TRUE(db_.execute("UPDATE Otra SET y = x * 10"));
  jet::Recordset nueva = db_.query(sql, {3});
  ASSERT_EQ(nueva.field_count(), 2);
  ASSERT_FALSE(nueva.eof());
  EXPECT_EQ(nueva.field(1).value.to_integer(), 30);
  ASSERT_TRUE(db_.execute("DROP TABLE Otra"));
  // The table made anew has its columns in another order, so the first field must now be z with
  // its text, not x.
  ASSERT_TRUE(db_.execute("CREATE TABLE Otra (z TEXT(5), x SHORT)"));
  ASSERT_TRUE(db_.execute("INSERT INTO Otra VALUES ('a', 7)"));
  jet::Recordset otra = db_.query(sql, {7});
  ASSERT_FALSE(otra.eof());
  EXPECT_EQ(otra.field(0).name, "z");
  EXPECT_EQ(otra.field(0).value.to_text(), "a");
  // Past the number kept, every query still runs, the first again too.
  for (int i = 0; i < 200; ++i) {
    // The number is part of the SQL text, which makes 200 different queries; with 1 bound, each
    // gives i + 1.
    jet::Recordset rs = db_.query("SELECT ? + " + std::to_string(i), {1});
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(0).value.to_integer(), i + 1);
  }
  EXPECT_FALSE(db_.query(sql, {7}).eof());
  // Closing must also let go of the statements kept prepared. The other connection then asks for
  // exclusive locking and writes, which a lock left on the file would prevent.
  db_.close();
  jet::Connection other;
  ASSERT_TRUE(other.open_file(path_));
  EXPECT_TRUE(other.execute("PRAGMA locking_mode = EXCLUSIVE")) << other.error();
  EXPECT_TRUE(other.execute("INSERT INTO Otra VALUES ('b', 8)")) << other.error();
}

TEST_F(JetDb, IdentifiersFromDataAreQuoted) {
  // An apostrophe, a closing bracket, double quotes and an SQL keyword. The bracket is the case
  // where quote_identifier changes to double quotes.
  const char* names[] = {"it's", "a]b", "Tabla \"rara\"", "select"};
  for (const char* name : names) {
    ASSERT_TRUE(db_.create_table({name, {{"v", jet::Type::Text, 10}}})) << name << db_.error();
    std::string table = jet::quote_identifier(name);
    // The name also serves as the value, so reading it back shows that the right table was
    // written.
    ASSERT_TRUE(db_.execute("INSERT INTO " + table + " (v) VALUES (?)", {name})) << db_.error();
    jet::Recordset rs = db_.query("SELECT v FROM " + table);
    ASSERT_FALSE(rs.eof()) << name;
    EXPECT_EQ(rs.field(0).value.to_text(), name);
    jet::Appender app;
    // The appender is given the plain name and has to do its own quoting.
    EXPECT_TRUE(app.open(db_, name)) << app.error();
    app.set(0, "x");
    EXPECT_TRUE(app.update()) << app.error();
  }
}

// Names the store keeps for itself are refused with an error, and no table
// is left behind under them.
TEST_F(JetDb, NamesTheStoreKeepsForItselfAreRefused) {
  std::vector<jet::TableInfo> before;
  ASSERT_TRUE(db_.tables(before));
  // Both spellings are tried because SQLite compares table names without regard to case, so a
  // check of the exact text would miss one.
  for (const char* name : {"_JET_DESCRIPCIONES", "_jet_descripciones", "sqlite_sequence", "SQLITE_x"}) {
    EXPECT_FALSE(db_.create_table({name, {{"v", jet::Type::Text, 10}}})) << name;
    EXPECT_FALSE(db_.error().empty()) << name;
  }
  std::vector<jet::TableInfo> after;
  ASSERT_TRUE(db_.tables(after));
  // The list must be as long as before, so a refused table did not stay behind.
  EXPECT_EQ(after.size(), before.size());
}

TEST_F(JetDb, AnOpenRecordsetDoesNotLockOutOtherConnections) {
  ASSERT_TRUE(db_.execute("INSERT INTO Otra (x) VALUES (1), (2), (3)"));
  // The rows are read into memory while the query runs, so the open set holds no read lock that
  // would block the other connection's INSERT.
  jet::Recordset rs = db_.query("SELECT x FROM Otra");
  ASSERT_FALSE(rs.eof());
  jet::Connection other;
  ASSERT_TRUE(other.open_file(path_));
  EXPECT_TRUE(other.execute("INSERT INTO Otra (x) VALUES (4)")) << other.error();
  int seen = 0;
  for (; !rs.eof(); rs.move_next()) ++seen;
  // Three and not four: the row added meanwhile does not enter a set already read.
  EXPECT_EQ(seen, 3);  // the rows as they were when the query ran
}

TEST_F(JetDb, DescriptionsCanBeChanged) {
  ASSERT_TRUE(db_.set_description("Otra", "x", "N,5,0"));
  std::vector<jet::ColumnInfo> cols;
  ASSERT_TRUE(db_.columns("Otra", cols));
  EXPECT_EQ(cols[0].description, "N,5,0");
  // An empty text takes the description away, and reading it then gives an empty string.
  ASSERT_TRUE(db_.set_description("Otra", "x", ""));
  ASSERT_TRUE(db_.columns("Otra", cols));
  EXPECT_EQ(cols[0].description, "");
}

// Each case must fail with a message that helps the user and leave the connection closed. Old Jet
// and ACE files are told apart from other files by their header, since for them the message names
// the conversion program.
TEST(JetOpen, RefusesWhatIsNoDatabaseAndCreatesNothing) {
  TempDir dir;
  testsupport::write_file(dir.file("texto.mdb"), "esto no es una base de datos, aunque lo parezca\n");
  std::string jet_header(2048, '\0');
  // The 15 characters of the signature go in at offset 4; the rest of the 2048 bytes stays zero.
  jet_header.replace(4, 15, "Standard Jet DB");
  testsupport::write_file(dir.file("viejo.mdb"), jet_header);
  std::string ace_header = jet_header;
  ace_header.replace(4, 15, "Standard ACE DB");
  testsupport::write_file(dir.file("nuevo.accdb"), ace_header);

  struct Case {
    std::string path;
    // An empty part is found in any message, so for the directory only the refusal itself is
    // checked.
    const char* message_part;
  };
  const Case cases[] = {
      {"", "no database path"},
      {dir.file("falta.mdb"), "falta.mdb"},
      {dir.file("texto.mdb"), "not a database"},
      {dir.path(), ""},
      {dir.file("viejo.mdb"), "mdb2sqlite"},
      {dir.file("VIEJO.MDB"), "Jet"},
      {dir.file("nuevo.accdb"), "mdb2sqlite"},
  };
  for (const Case& c : cases) {
    jet::Connection db;
    EXPECT_FALSE(db.open_file(c.path)) << c.path;
    EXPECT_FALSE(db.is_open());
    EXPECT_NE(db.error().find(c.message_part), std::string::npos) << c.path << ": " << db.error();
  }
  EXPECT_FALSE(testsupport::read_file(dir.file("falta.mdb")).size() > 0);
  // The old file must be byte for byte what it was, as opening never converts it in place.
  EXPECT_EQ(testsupport::read_file(dir.file("viejo.mdb")), jet_header);
  EXPECT_TRUE(jet::is_jet_file(dir.file("viejo.mdb")));
  EXPECT_FALSE(jet::is_jet_file(dir.file("texto.mdb")));
  EXPECT_NE(jet::jet_file_message("/x/viejo.mdb").find("Conviértalo con la orden: mdb2sqlite \"/x/viejo.mdb\""),
            std::string::npos);
}

// A FIFO in place of a database is refused at once instead of waiting for
// a writer.
TEST(JetOpen, AFifoIsRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo.mdb").c_str(), 0666), 0);
  const int rehusado = testsupport::run_in_child([&] {
    jet::Connection db;
    // True only if both calls refuse the FIFO; opening one for reading normally blocks until a
    // writer comes.
    return !jet::is_jet_file(dir.file("fifo.mdb")) && !db.open_file(dir.file("fifo.mdb"));
  });
  EXPECT_EQ(rehusado, 1);
}

// SQLite can create a missing file on opening, which would turn a wrong path into an empty
// database. Only create_database may make one.
TEST(JetOpen, MissingFileIsNotCreated) {
  TempDir dir;
  jet::Connection db;
  EXPECT_FALSE(db.open_file(dir.file("falta.mdb")));
  std::string error;
  EXPECT_TRUE(jet::create_database(dir.file("otra.mdb"), {}, error)) << error;
  // The shell program test with ! -e ends with status 0 when the path does not exist.
  EXPECT_TRUE(testsupport::run_command({"test", "!", "-e", dir.file("falta.mdb")}).status == 0);
}

TEST(JetOpen, FindsTheFileWhateverItsCase) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(jet::create_database(dir.file("Modelo.MDB"), {{"T", {{"a", jet::Type::Long}}}}, error));
  jet::Connection db;
  EXPECT_TRUE(db.open_file(dir.file("modelo.mdb"))) << db.error();
  // path gives the name as it is on disk, not as it was asked for.
  EXPECT_EQ(db.path(), dir.file("Modelo.MDB"));
}

TEST(JetCreate, RefusesAnExistingFileAndLeavesItUnchanged) {
  TempDir dir;
  testsupport::write_file(dir.file("Existe.mdb"), "contenido");
  std::string error;
  // The names differ only in case, so the check for an existing file must find it the way opening
  // does.
  EXPECT_FALSE(jet::create_database(dir.file("existe.mdb"), {{"T", {{"a", jet::Type::Long}}}}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(testsupport::read_file(dir.file("Existe.mdb")), "contenido");
}

// The first table is valid and the failure comes with the second, so the file was already begun
// and has to be removed again. Column names ignore case, which makes b and B the same.
TEST(JetCreate, FailureLeavesNoFile) {
  TempDir dir;
  std::string error;
  // Two columns of one name: the second table cannot be made.
  EXPECT_FALSE(jet::create_database(
      dir.file("mal.mdb"),
      {{"T", {{"a", jet::Type::Long}}}, {"U", {{"b", jet::Type::Long}, {"B", jet::Type::Long}}}}, error));
  EXPECT_NE(error.find("duplicate column"), std::string::npos) << error;
  EXPECT_TRUE(testsupport::run_command({"test", "!", "-e", dir.file("mal.mdb")}).status == 0);
}

}  // namespace
