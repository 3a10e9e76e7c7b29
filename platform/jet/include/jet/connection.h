// A connection to one database file, opened from a Jet connection string
// ("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=PATH") or from a path.
//
// Every call reports failure by its result and leaves the reason in error();
// nothing throws.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "jet/recordset.h"
#include "jet/types.h"

struct sqlite3;

namespace jet {

// The table of the layer's own that holds column descriptions. It is never
// listed by tables().
inline constexpr const char* kDescriptionTable = "_jet_descripciones";

struct ConnectionString {
  std::string provider;
  std::string data_source;
  std::string user;
  std::string password;
};
// Parses "Key=Value;Key=Value" (keys ignore case and surrounding blanks; a
// value may be quoted with " or '). False when no "Data Source" is given.
bool parse_connection_string(std::string_view text, ConnectionString& out);

struct TableInfo {
  std::string name;
  std::string type;  // "TABLE" or "VIEW"
};

struct ColumnInfo {
  std::string table;
  std::string name;
  std::string declared;  // the declared type as stored, e.g. "TEXT(50)"
  Type type = Type::Unknown;
  int size = 0;          // type_size()
  std::string description;
};

struct ColumnDef {
  ColumnDef() = default;
  ColumnDef(std::string n, Type t, int s = 0, std::string d = {})
      : name(std::move(n)), type(t), size(s), description(std::move(d)) {}
  std::string name;
  Type type = Type::Long;
  int size = 0;  // n of TEXT(n)
  std::string description;
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;
};

// True when the file starts like a Jet or ACE database ("Standard Jet DB" or
// "Standard ACE DB" at byte 4).
bool is_jet_file(std::string_view path);
// The message given for such a file; it names the conversion command.
std::string jet_file_message(std::string_view path);

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens an existing database (never creates one) from a connection string.
  // Provider, user and password are accepted and not checked: the files
  // have no accounts.
  bool open(std::string_view connection_string, std::string_view user = {},
            std::string_view password = {});
  // Opens an existing database file (through the case-insensitive resolver).
  // A Jet file is refused with jet_file_message(); a file that is not a
  // database, or a missing file, is refused with SQLite's message.
  bool open_file(std::string_view path);
  void close();
  bool is_open() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

  // Runs a query with bound parameters (?1, ?2, ... or ?) and returns its
  // forward record set; a failure gives a record set that is not open, and
  // error() of both tells why. Statements that return no rows may run here
  // too (the record set is then at eof).
  Recordset query(std::string_view sql, const std::vector<Value>& params = {});
  // Runs one statement with bound parameters; rows it returns are dropped.
  bool execute(std::string_view sql, const std::vector<Value>& params = {});
  // Runs several statements without parameters (creation scripts).
  bool execute_script(std::string_view sql);
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int64_t changes() const;

  // Tables (and views) of the database, by name ignoring case; the layer's
  // own tables are left out.
  bool tables(std::vector<TableInfo>& out);
  // Columns of one table in their order, with declared type, size and
  // description. False when the table does not exist.
  bool columns(std::string_view table, std::vector<ColumnInfo>& out);
  // True when an index of the table (a key's too) starts with the column,
  // names compared ignoring case: a look-up by the column then reads no
  // whole table. False too when the table does not exist.
  bool has_index_on(std::string_view table, std::string_view column);
  // Columns of every table, table by table as tables() lists them.
  bool schema_columns(std::vector<ColumnInfo>& out);

  // Creates a table with its columns (text columns compare ignoring case;
  // COUNTER columns are numbered max + 1 when a row leaves them unset) and
  // stores the columns' descriptions.
  bool create_table(const TableDef& def);
  // Sets (or, with an empty text, removes) a column's description.
  bool set_description(std::string_view table, std::string_view column,
                       std::string_view description);

  sqlite3* handle() const { return db_; }

 private:
  friend class Statement;
  friend class Appender;
  friend class Transaction;
  friend bool create_database(std::string_view, const std::vector<TableDef>&, std::string&);
  bool fail(std::string message);
  bool fail_sqlite(std::string_view what);
  bool has_description_table();
  void finalize_prepared();

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string error_;
  // Queries with parameters, kept prepared by their text.
  std::map<std::string, sqlite3_stmt*, std::less<>> prepared_;
};

// Creates a new database file with its tables. Refuses (false, nothing
// changed) when the file exists. On any failure the half-made file is
// removed and error tells why.
bool create_database(std::string_view path, const std::vector<TableDef>& tables,
                     std::string& error);

}  // namespace jet
