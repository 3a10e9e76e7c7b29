// Connections, queries, schema listing and database creation.
#include "jet/connection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "jet/statement.h"
#include "jet/transaction.h"
#include "vfs/paths.h"

namespace jet {

namespace {

// Owns the SQLite handle behind a connection and runs SQL on it. open() reduces a connection
// string to a path; open_file() resolves it, refuses Jet files and forces a first read. query()
// and execute() share the helpers that prepare and bind, and query() keeps statements with
// parameters for later calls, to be finalized before the handle is closed. The schema calls are
// built on query(), joining SQLite's own catalogue with the layer's description table, while
// create_table() and create_database() write inside transactions. Member functions leave the
// reason for a failure in error_, mostly through fail().
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_text(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower(c);
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Only blanks, line ends and semicolons may follow the statement.
bool only_separators(const char* tail, const char* end) {
  // An SQL comment after the closing semicolon is refused too, as '-' is no separator.
  for (; tail < end; ++tail) {
    char c = *tail;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') return false;
  }
  return true;
}

}  // namespace

// Walks from '=' to ';', one pair at a time. In "Provider=X; Data Source=a.mdb" the second key
// starts at the blank after the ';', which trim() removes. Keys not known here are skipped, and a
// repeated key keeps its last value.
bool parse_connection_string(std::string_view text, ConnectionString& out) {
  out = ConnectionString{};
  bool have_source = false;
  std::size_t pos = 0;
  // After a trailing ';' pos equals the size; the search for '=' then finds nothing and ends the
  // loop.
  while (pos <= text.size()) {
    std::size_t eq = text.find('=', pos);
    if (eq == std::string_view::npos) break;
    std::string key = lower_text(trim(text.substr(pos, eq - pos)));
    std::size_t vpos = eq + 1;
    while (vpos < text.size() && (text[vpos] == ' ' || text[vpos] == '\t')) ++vpos;
    std::string value;
    std::size_t next;
    if (vpos < text.size() && (text[vpos] == '"' || text[vpos] == '\'')) {
      char quote = text[vpos];
      std::size_t close = text.find(quote, vpos + 1);
      // A quote left open takes the rest of the text as the value, and the search for ';' from
      // there ends the loop.
      if (close == std::string_view::npos) close = text.size();
      value = std::string(text.substr(vpos + 1, close - vpos - 1));
      // Searching from the closing quote lets a quoted value hold a ';'. Text between that quote
      // and the next ';' is dropped.
      next = text.find(';', close);
    } else {
      next = text.find(';', vpos);
      value = std::string(trim(text.substr(vpos, next == std::string_view::npos ? std::string_view::npos
                                                                                : next - vpos)));
    }
    if (key == "provider") {
      out.provider = value;
    } else if (key == "data source") {
      out.data_source = value;
      have_source = true;
    } else if (key == "user id" || key == "uid" || key == "user") {
      out.user = value;
    } else if (key == "password" || key == "pwd") {
      out.password = value;
    }
    if (next == std::string_view::npos) break;
    pos = next + 1;
  }
  return have_source && !out.data_source.empty();
}

bool is_jet_file(std::string_view path) {
  // Without blocking: a FIFO in place of a database is no database.
  int fd = vfs::open_regular(path);
  if (fd < 0) return false;
  // The 4 bytes before the name plus its 15 characters; a file with fewer than 19 bytes cannot
  // match.
  char header[19] = {};
  ssize_t got = ::pread(fd, header, sizeof header, 0);
  ::close(fd);
  if (got < static_cast<ssize_t>(sizeof header)) return false;
  return std::memcmp(header + 4, "Standard Jet DB", 15) == 0 ||
         std::memcmp(header + 4, "Standard ACE DB", 15) == 0;
}

std::string jet_file_message(std::string_view path) {
  std::string p(path);
  return "El fichero " + p +
         " es una base de datos de Access (Jet); este sistema usa bases de datos SQLite. "
         "Conviértalo con la orden: mdb2sqlite \"" + p + "\"";
}

Connection::~Connection() { close(); }

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)),
      prepared_(std::move(other.prepared_)) {
  // A moved-from map is only promised to be valid, not empty. A statement left in it would be
  // finalized twice, once by each connection.
  other.prepared_.clear();
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // Releases this connection's own statements and handle before the members that hold them are
    // overwritten.
    close();
    db_ = std::exchange(other.db_, nullptr);
    path_ = std::move(other.path_);
    error_ = std::move(other.error_);
    prepared_ = std::move(other.prepared_);
    other.prepared_.clear();
  }
  return *this;
}

void Connection::finalize_prepared() {
  for (auto& [sql, stmt] : prepared_) sqlite3_finalize(stmt);
  prepared_.clear();
}

// Returns false in every case, so that a caller can record the reason and leave in one line.
bool Connection::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

// SQLite's message describes the latest call on the handle, so this has to run before another
// SQLite call replaces it.
bool Connection::fail_sqlite(std::string_view what) {
  std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "no database open";
  if (!what.empty()) {
    message += ": ";
    message.append(what);
  }
  return fail(std::move(message));
}

// Does not touch error_, so a caller may close first and still report the earlier reason. A second
// call finds no handle and no statements to release.
void Connection::close() {
  finalize_prepared();
  if (db_ != nullptr) {
    // close_v2 waits for record sets still open to be finalized.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  path_.clear();
}

bool Connection::open(std::string_view connection_string, std::string_view /*user*/,
                      std::string_view /*password*/) {
  ConnectionString parts;
  if (!parse_connection_string(connection_string, parts)) {
    // A string that cannot be used also ends the current connection, as a failed open_file() does,
    // so the former database is not left in use by mistake.
    close();
    return fail("the connection string names no Data Source: " + std::string(connection_string));
  }
  return open_file(parts.data_source);
}

bool Connection::open_file(std::string_view path) {
  close();
  error_.clear();
  if (path.empty()) return fail("no database path given");
  std::string resolved = vfs::resolve(path);
  // Tested before SQLite sees the file, so that the user reads how to convert it and not merely
  // that it is no database.
  if (is_jet_file(resolved)) return fail(jet_file_message(path));
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(resolved.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite normally hands back a handle even when opening fails; it carries the message and
    // still has to be closed. It is null only when memory ran out, and then the result code gives
    // the text.
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return fail(message + ": " + std::string(path));
  }
  db_ = db;
  sqlite3_extended_result_codes(db_, 1);
  // A statement that meets another connection's lock retries for up to 5000 ms before it fails as
  // busy. Set before the read below, which can meet a lock itself.
  sqlite3_busy_timeout(db_, 5000);
  // SQLite reads the file lazily: make it read now, so that a file that is
  // not a database (or a folder) is refused here.
  rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // Copied before close(), because the text belongs to the handle.
    std::string message = sqlite3_errmsg(db_);
    close();
    return fail(message + ": " + std::string(path));
  }
  path_ = resolved;
  return true;
}

namespace {

// Prepares sql (one statement); nullptr with the reason in error on failure.
sqlite3_stmt* prepare(sqlite3* db, std::string_view sql, std::string& error) {
  if (db == nullptr) {
    error = "no database open";
    return nullptr;
  }
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  // The length is passed because a string_view need not end in a null byte. On success tail points
  // into the same buffer, just past the first statement.
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
  if (rc != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return nullptr;
  }
  // Blanks or a comment alone compile without an error but give no statement.
  if (stmt == nullptr) {
    error = "empty SQL statement";
    return nullptr;
  }
  // SQLite compiles only the first statement; without this test a second one would be ignored in
  // silence.
  if (tail != nullptr && !only_separators(tail, sql.data() + sql.size())) {
    error = "characters found after the end of the SQL statement";
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

// Binds params to the prepared statement; false with the reason in error.
bool bind_all(sqlite3_stmt* stmt, const std::vector<Value>& params, std::string& error) {
  int expected = sqlite3_bind_parameter_count(stmt);
  // The count is the highest parameter number, so ?1 used twice still takes one value. SQLite
  // reads an unbound parameter as null, so too few values would otherwise run with a wrong
  // meaning.
  if (expected != static_cast<int>(params.size())) {
    error = "the statement takes " + std::to_string(expected) + " parameters, " +
            std::to_string(params.size()) + " given";
    return false;
  }
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (bind_value(stmt, static_cast<int>(i) + 1, params[i]) != SQLITE_OK) {
      error = sqlite3_errmsg(sqlite3_db_handle(stmt));
      return false;
    }
  }
  return true;
}

// Prepares sql and binds params; nullptr with the reason in error on failure.
sqlite3_stmt* prepare_bound(sqlite3* db, std::string_view sql, const std::vector<Value>& params,
                            std::string& error) {
  sqlite3_stmt* stmt = prepare(db, sql, error);
  // The statement is freed here, so a null result leaves the caller nothing to finalize.
  if (stmt != nullptr && !bind_all(stmt, params, error)) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

// Prepared queries a connection keeps at most; past it they are all dropped.
constexpr std::size_t kPreparedQueries = 64;

}  // namespace

// With parameters, the statement comes from prepared_, keyed by its exact text, and stays there
// after the run; without them it is prepared, run and finalized once. The record set fetches its
// rows while start() runs, so the same statement can serve the next call while the caller still
// reads the earlier rows.
Recordset Connection::query(std::string_view sql, const std::vector<Value>& params) {
  Recordset rs;
  std::string error;
  // A query with parameters is kept prepared: it is run again with other
  // values (a look-up per entity), and preparing costs more than running.
  if (!params.empty() && db_ != nullptr) {
    auto kept = prepared_.find(sql);
    if (kept == prepared_.end()) {
      sqlite3_stmt* stmt = prepare(db_, sql, error);
      if (stmt == nullptr) {
        rs.error_ = error;
        fail(error);
        return rs;
      }
      // The new statement is not in the map yet, so it survives the purge: with 64 kept, a 65th
      // text leaves a map of one.
      if (prepared_.size() >= kPreparedQueries) finalize_prepared();
      kept = prepared_.emplace(std::string(sql), stmt).first;
    }
    sqlite3_stmt* stmt = kept->second;
    if (!bind_all(stmt, params, error)) {
      // Values bound before the failing one are released, so the kept statement holds none of them
      // until its next use.
      sqlite3_clear_bindings(stmt);
      rs.error_ = error;
      fail(error);
      return rs;
    }
    // The map still owns the statement, so start() is told to reset it and not finalize it.
    if (!rs.start(stmt, false)) fail(rs.error());
    sqlite3_clear_bindings(stmt);
    return rs;
  }
  sqlite3_stmt* stmt = prepare_bound(db_, sql, params, error);
  if (stmt == nullptr) {
    rs.error_ = error;
    fail(error);
    return rs;
  }
  if (!rs.start(stmt)) fail(rs.error());
  return rs;
}

bool Connection::execute(std::string_view sql, const std::vector<Value>& params) {
  std::string error;
  sqlite3_stmt* stmt = prepare_bound(db_, sql, params, error);
  if (stmt == nullptr) return fail(error);
  int rc;
  // Rows are stepped over unread, since a statement that returns rows has finished only at
  // SQLITE_DONE.
  do {
    rc = sqlite3_step(stmt);
  } while (rc == SQLITE_ROW);
  if (rc != SQLITE_DONE) {
    // Copied before the finalize, as a later call on the handle may replace the text.
    std::string message = sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    return fail(message);
  }
  sqlite3_finalize(stmt);
  return true;
}

bool Connection::execute_script(std::string_view sql) {
  if (db_ == nullptr) return fail("no database open");
  // sqlite3_exec reads up to a null byte, which a string_view does not promise.
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  // Execution stops at the first failing statement. No transaction is begun here, so earlier
  // statements stay in effect unless the caller or the script has one open.
  if (rc != SQLITE_OK) {
    std::string m = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return fail(m);
  }
  return true;
}

int64_t Connection::changes() const {
  // Rows changed by triggers are not counted: inserting a row with an unset COUNTER gives 1,
  // though the trigger updates that row as well.
  return db_ != nullptr ? sqlite3_changes64(db_) : 0;
}

// The table exists only once set_description() has stored a text, so readers ask here before they
// select from it.
bool Connection::has_description_table() {
  Recordset rs = query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1",
                       {kDescriptionTable});
  return rs.is_open() && !rs.eof();
}

bool Connection::tables(std::vector<TableInfo>& out) {
  out.clear();
  // '_' matches any character in LIKE, so it is escaped: sqlite_sequence is left out, but a table
  // named sqliteX would be listed.
  Recordset rs = query(
      "SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') "
      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name <> ?1 ORDER BY rowid",
      {kDescriptionTable});
  if (!rs.is_open()) return false;
  for (; !rs.eof(); rs.move_next()) {
    TableInfo t;
    t.name = rs.field(0).value.to_text();
    t.type = rs.field(1).value.to_text() == "view" ? "VIEW" : "TABLE";
    out.push_back(std::move(t));
  }
  // The loop ends in the same way at the last row and on a failure; only the error text tells them
  // apart.
  if (!rs.error().empty()) return fail(rs.error());
  // Listed by name, as Jet lists them; ties (names differing in case only,
  // which SQLite does not allow) would keep creation order.
  std::stable_sort(out.begin(), out.end(), [](const TableInfo& a, const TableInfo& b) {
    return lower_text(a.name) < lower_text(b.name);
  });
  return true;
}

bool Connection::has_index_on(std::string_view table, std::string_view column) {
  Recordset rs = query(
      "SELECT 1 FROM sqlite_master AS t, pragma_index_list(t.name) AS l, pragma_index_info(l.name) AS i "
      "WHERE t.type = 'table' AND t.name = ?1 COLLATE NOCASE AND i.seqno = 0 AND i.name = ?2 COLLATE NOCASE",
      {std::string(table), std::string(column)});
  return rs.is_open() && !rs.eof();
}

// Finds the stored spelling of the name first, because the later queries and each ColumnInfo use
// it; then reads the columns, and last fills in their descriptions. On a failure after the columns
// were read, out still holds them.
bool Connection::columns(std::string_view table, std::vector<ColumnInfo>& out) {
  out.clear();
  Recordset named = query(
      "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE",
      {std::string(table)});
  if (!named.is_open()) return false;
  if (named.eof()) return fail("no such table: " + std::string(table));
  std::string real_name = named.field(0).value.to_text();
  named.close();

  Recordset rs = query("SELECT name, type FROM pragma_table_info(?1)", {real_name});
  if (!rs.is_open()) return false;
  for (; !rs.eof(); rs.move_next()) {
    ColumnInfo c;
    c.table = real_name;
    c.name = rs.field(0).value.to_text();
    c.declared = rs.field(1).value.to_text();
    // For example, "TEXT(50)" gives Text with size 50, and "LONG" gives Long with size 4.
    DeclaredType t = parse_declared_type(c.declared);
    c.type = t.type;
    c.size = type_size(t.type, t.size);
    out.push_back(std::move(c));
  }
  if (!rs.error().empty()) return fail(rs.error());

  if (has_description_table()) {
    Recordset d = query("SELECT columna, descripcion FROM " + quote_identifier(kDescriptionTable) +
                            " WHERE tabla = ?1",
                        {real_name});
    if (!d.is_open()) return false;
    for (; !d.eof(); d.move_next()) {
      std::string column = d.field(0).value.to_text();
      for (ColumnInfo& c : out) {
        // Ignores ASCII case, as the description table's own keys do. A description whose column
        // is not in the list matches nothing and is passed over.
        if (lower_text(c.name) == lower_text(column)) c.description = d.field(1).value.to_text();
      }
    }
    if (!d.error().empty()) return fail(d.error());
  }
  return true;
}

bool Connection::schema_columns(std::vector<ColumnInfo>& out) {
  out.clear();
  std::vector<TableInfo> list;
  if (!tables(list)) return false;
  std::vector<ColumnInfo> one;
  for (const TableInfo& t : list) {
    // columns() clears its output first, so nothing carries over from the table before. On a
    // failure, out keeps the tables already read.
    if (!columns(t.name, one)) return false;
    out.insert(out.end(), one.begin(), one.end());
  }
  return true;
}

namespace {

// A Text column Nombre of size 50 gives [Nombre] TEXT(50) COLLATE NOCASE, so comparisons and
// indexes on it ignore ASCII case by default. A Boolean gets DEFAULT 0, so that a flag left unset
// reads as no and not as null.
std::string column_sql(const ColumnDef& c) {
  std::string sql = quote_identifier(c.name);
  std::string type = declared_type(c.type, c.size);
  if (!type.empty()) sql += " " + type;
  if (c.type == Type::Text || c.type == Type::Memo) sql += " COLLATE NOCASE";
  if (c.type == Type::Boolean) sql += " DEFAULT 0";
  return sql;
}

}  // namespace

bool Connection::create_table(const TableDef& def) {
  if (db_ == nullptr) return fail("no database open");
  if (def.name.empty()) return fail("a table needs a name");
  // The hidden description table is the layer's own: a table of that name
  // would be hidden from listings and clash with the descriptions.
  if (equal_ignoring_case(def.name, kDescriptionTable)) return fail("the name " + def.name + " is reserved");
  if (def.columns.empty()) return fail("the table " + def.name + " has no column");
  std::string table = quote_identifier(def.name);
  std::string sql = "CREATE TABLE " + table + " (";
  for (std::size_t i = 0; i < def.columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += column_sql(def.columns[i]);
  }
  sql += ")";

  // The table, its triggers and its descriptions succeed or fail together: each early return below
  // leaves the rollback to the destructor. Inside the transaction of create_database() this one
  // nests.
  Transaction tx(*this);
  if (!tx.active()) return fail(tx.error());
  if (!execute(sql)) return false;
  for (const ColumnDef& c : def.columns) {
    if (c.type == Type::Counter) {
      std::string column = quote_identifier(c.name);
      // Trigger names are shared by the whole database, so this one carries both table and column.
      std::string trigger = quote_identifier("_jet_contador_" + def.name + "_" + c.name);
      // The row is already stored with a null, which MAX ignores: with 3 and 7 present it becomes
      // 8, and in an empty table 0 + 1 = 1. A value given by the caller is not null, so the
      // trigger leaves it alone.
      std::string t = "CREATE TRIGGER " + trigger + " AFTER INSERT ON " + table +
                      " FOR EACH ROW WHEN NEW." + column + " IS NULL BEGIN UPDATE " + table +
                      " SET " + column + " = (SELECT IFNULL(MAX(" + column + "), 0) + 1 FROM " +
                      table + ") WHERE rowid = NEW.rowid; END";
      if (!execute(t)) return false;
    }
    if (!c.description.empty() && !set_description(def.name, c.name, c.description)) return false;
  }
  if (!tx.commit()) return fail(tx.error());
  return true;
}

// The names are stored as given, without a check against the schema.
bool Connection::set_description(std::string_view table, std::string_view column,
                                 std::string_view description) {
  if (db_ == nullptr) return fail("no database open");
  std::string name = quote_identifier(kDescriptionTable);
  if (description.empty()) {
    // With no description table there is nothing to remove, and none is created just for that.
    if (!has_description_table()) return true;
    return execute("DELETE FROM " + name + " WHERE tabla = ?1 AND columna = ?2",
                   {std::string(table), std::string(column)});
  }
  // NOCASE on both key columns makes "Recinto" and "RECINTO" one key, so the REPLACE below
  // overwrites a description and does not add a second one.
  if (!execute("CREATE TABLE IF NOT EXISTS " + name +
               " (tabla TEXT COLLATE NOCASE NOT NULL, columna TEXT COLLATE NOCASE NOT NULL, "
               "descripcion TEXT, PRIMARY KEY (tabla, columna))")) {
    return false;
  }
  return execute("INSERT OR REPLACE INTO " + name + " (tabla, columna, descripcion) VALUES (?1, ?2, ?3)",
                 {std::string(table), std::string(column), std::string(description)});
}

// Claims the path by creating an empty file, then opens that file with SQLite and creates all the
// tables in one transaction.
bool create_database(std::string_view path, const std::vector<TableDef>& tables, std::string& error) {
  error.clear();
  if (path.empty()) {
    error = "no database path given";
    return false;
  }
  std::string target = vfs::resolve_for_create(path);
  // O_EXCL: an existing file (or case variant of it) is never touched.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    // Returns before the unlink at the end, because a file that was already there is not this
    // call's to remove.
    error = std::string(std::strerror(errno)) + ": " + std::string(path);
    return false;
  }
  ::close(fd);

  bool ok = false;
  {
    sqlite3* db = nullptr;
    // SQLite takes an empty file as an empty database, so the create flag is not needed.
    int rc = sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
      error = (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + std::string(": ") +
              std::string(path);
      sqlite3_close_v2(db);
    } else {
      // The new connection is wrapped so that create_table can be used.
      Connection c;
      // From here the connection owns the handle, and its close() releases it.
      c.db_ = db;
      c.path_ = target;
      sqlite3_extended_result_codes(db, 1);
      ok = true;
      {
        // This block ends before c.close(), so a rollback by the destructor still has an open
        // handle. The transactions of create_table() nest in this one, so a failure in the third
        // table undoes the first two as well.
        Transaction tx(c);
        ok = tx.active();
        if (!ok) error = tx.error();
        for (std::size_t i = 0; ok && i < tables.size(); ++i) {
          ok = c.create_table(tables[i]);
          if (!ok) error = c.error();
        }
        if (ok && !tx.commit()) {
          ok = false;
          error = tx.error();
        }
      }
      c.close();
    }
  }
  // Reached only when this call created the file, and after the handle on it was closed.
  if (!ok) ::unlink(target.c_str());
  return ok;
}

}  // namespace jet
