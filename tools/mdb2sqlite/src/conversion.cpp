// Jet databases to SQLite through the mdbtools programs.
#include "mdb2sqlite/conversion.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "jet/jet.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

// Turns a Jet file into an SQLite file by running the mdbtools programs and reading their text
// output. Table definitions come first, from the "access" schema dump, and the "postgres" dump
// then refines those same definitions and supplies the indexes. The definitions shape the new
// database and decide how the CSV text of the rows is converted, so the schema has to be complete
// before a row is read. Rows go in before the indexes, inside one transaction. Parsing and running
// errors surface as std::runtime_error, on which the target is unlinked; the in-place variant
// swaps file names only once a conversion has succeeded.
extern char** environ;

namespace mdb2sqlite {

namespace {

// Strips blanks, tabs and carriage returns from both ends, so CR LF output parses like LF output.
// The result is a view into the caller's text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// substr clamps to the length of s, so a text shorter than the prefix compares unequal instead of
// throwing.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Splits at '\n' into views of the text, which must outlive them. A final line end adds no empty
// line, but inner empty lines are kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Being noreturn, it lets value-returning functions end in a call to it without a return
// statement.
[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

struct AccessType {
  const char* name;
  jet::Type type;
};

// The type names of mdb-schema's "access" dialect; longer names first where
// one begins another.
constexpr AccessType kAccessTypes[] = {
    {"Long Integer", jet::Type::Long},   {"Memo/Hyperlink", jet::Type::Memo},
    {"Replication ID", jet::Type::Text}, {"Boolean", jet::Type::Boolean},
    {"Byte", jet::Type::Byte},           {"Integer", jet::Type::Short},
    {"Currency", jet::Type::Currency},   {"Single", jet::Type::Single},
    {"Double", jet::Type::Double},       {"DateTime", jet::Type::DateTime},
    {"Binary", jet::Type::Binary},       {"Text", jet::Type::Text},
    {"OLE", jet::Type::Binary},          {"Numeric", jet::Type::Decimal},
};

// Reads one column line of the "access" dialect. "[Name]\t\tText (50)," gives the name Name, the
// type Text and the size 50. Whatever follows the type and its length is ignored.
jet::ColumnDef access_column(std::string_view line) {
  // [name]<tabs>Type (n) NOT NULL DEFAULT x,
  std::size_t close = line.find(']');
  if (line.empty() || line[0] != '[' || close == std::string_view::npos) fail("columna ilegible: " + std::string(line));
  jet::ColumnDef column;
  column.name = std::string(line.substr(1, close - 1));
  std::string_view spec = trim(line.substr(close + 1));
  while (!spec.empty() && (spec.back() == ',' || spec.back() == ' ')) spec.remove_suffix(1);
  // The first entry that is a prefix of the spec wins, which is why the order of the table
  // matters.
  const AccessType* found = nullptr;
  for (const AccessType& t : kAccessTypes) {
    if (starts_with(spec, t.name)) {
      found = &t;
      break;
    }
  }
  // An unknown type is no error: the column is kept as Memo with a warning on standard error, so
  // one odd column does not stop the conversion.
  if (found == nullptr) {
    std::fprintf(stderr, "mdb2sqlite: tipo desconocido \"%.*s\" de la columna %s: se guarda como MEMO\n",
                 static_cast<int>(spec.size()), spec.data(), column.name.c_str());
    column.type = jet::Type::Memo;
    return column;
  }
  column.type = found->type;
  if (column.type == jet::Type::Text) {
    // This is the default size, which stands when no readable positive length follows the type
    // name.
    column.size = std::string_view(found->name) == "Replication ID" ? 38 : 255;
    std::string_view rest = trim(spec.substr(std::strlen(found->name)));
    if (!rest.empty() && rest[0] == '(') {
      int n = 0;
      // Parsing starts just after the parenthesis and stops at the first non-digit, so "(50)"
      // yields 50. A zero, negative or unreadable length leaves the default.
      auto r = std::from_chars(rest.data() + 1, rest.data() + rest.size(), n);
      if (r.ec == std::errc() && n > 0) column.size = n;
    }
  }
  return column;
}

// A double-quoted identifier at the start of s (doubled quotes, \ooo
// escapes); s is advanced past it.
std::string dquoted(std::string_view& s) {
  std::string out;
  if (s.empty() || s[0] != '"') fail("se esperaba un nombre entre comillas: " + std::string(s));
  std::size_t i = 1;
  // On leaving the loop, i is at the closing quote, or at s.size() when there is none; the check
  // after the loop tells the two apart.
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '"') {
      // A doubled quote stands for one quote inside the name; a single one ends it.
      if (i + 1 < s.size() && s[i + 1] == '"') {
        out += '"';
        ++i;
        continue;
      }
      break;
    }
    if (c == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      // Three octal digits make one byte: \303 is 3*64 + 0*8 + 3 = 195. A first digit of at most 3
      // keeps the value within a byte.
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += c;
  }
  if (i >= s.size()) fail("nombre sin cerrar: " + std::string(s));
  // Drops the closing quote too, so the caller goes on with whatever follows the name.
  s.remove_prefix(i + 1);
  return out;
}

// A single-quoted literal (doubled quotes, \ooo escapes) at the start of s.
std::string squoted(std::string_view s) {
  std::string out;
  if (s.empty() || s[0] != '\'') fail("se esperaba un texto entre comillas: " + std::string(s));
  for (std::size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\'') {
      if (i + 1 < s.size() && s[i + 1] == '\'') {
        out += '\'';
        ++i;
        continue;
      }
      return out;
    }
    if (c == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += c;
  }
  fail("texto sin cerrar: " + std::string(s));
}

// Exact, case-sensitive match. The pointer refers into the vector and is valid only until that
// vector grows.
jet::TableDef* find_table(std::vector<jet::TableDef>& tables, const std::string& name) {
  for (jet::TableDef& t : tables) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

jet::ColumnDef* find_column(jet::TableDef& table, const std::string& name) {
  for (jet::ColumnDef& c : table.columns) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

// Returns 0 to 15, or -1 for a character that is not a hexadecimal digit.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// A small state machine over lines: current is the table being read, and in_columns tells whether
// its "(" has been seen. Outside a table unknown lines are skipped; inside one they must parse, or
// the whole read fails.
std::vector<jet::TableDef> parse_access_schema(std::string_view ddl) {
  std::vector<jet::TableDef> tables;
  jet::TableDef* current = nullptr;
  bool in_columns = false;
  for (std::string_view raw : lines_of(ddl)) {
    std::string_view line = trim(raw);
    if (line.empty() || starts_with(line, "--")) continue;
    if (starts_with(line, "CREATE TABLE ")) {
      std::string_view rest = trim(line.substr(13));
      std::size_t open = rest.find('[');
      // Searching for the last bracket keeps a table name that itself holds "]" in one piece.
      std::size_t close = rest.rfind(']');
      if (open != 0 || close == std::string_view::npos || close < open) fail("tabla ilegible: " + std::string(line));
      tables.push_back({std::string(rest.substr(1, close - 1)), {}});
      // push_back may move the earlier tables, so current is taken again after each one and no
      // older pointer is used.
      current = &tables.back();
      in_columns = false;
      continue;
    }
    if (current == nullptr) continue;  // DROP TABLE, encoding notes and the like
    if (!in_columns && line == "(") {
      in_columns = true;
      continue;
    }
    // A prefix test, so that both ")" and ");" end the table.
    if (in_columns && starts_with(line, ")")) {
      current = nullptr;
      in_columns = false;
      continue;
    }
    if (!in_columns) fail("se esperaba \"(\": " + std::string(line));
    current->columns.push_back(access_column(line));
  }
  // Output that was cut off in the middle of a table is refused rather than taken as a shorter
  // table.
  if (current != nullptr) fail("la tabla " + current->name + " no termina");
  return tables;
}

// Only refines what parse_access_schema built: it adds no table or column, and names it cannot
// find there are passed over. Table and column names must therefore agree exactly between the two
// dialects once their quoting is undone.
void apply_postgres_schema(std::string_view ddl, std::vector<jet::TableDef>& tables) {
  jet::TableDef* current = nullptr;
  for (std::string_view raw : lines_of(ddl)) {
    std::string_view line = trim(raw);
    if (line.empty() || starts_with(line, "--")) continue;
    if (starts_with(line, "CREATE TABLE ")) {
      std::string_view rest = trim(line.substr(13));
      // For a table that is not in the list this is null, and the column lines up to its ")" are
      // then skipped.
      current = find_table(tables, dquoted(rest));
      continue;
    }
    if (starts_with(line, "COMMENT ON COLUMN ")) {
      std::string_view rest = trim(line.substr(18));
      // dquoted advances rest, so the statement is consumed left to right: table, dot, column,
      // then IS and the text.
      std::string table = dquoted(rest);
      if (rest.empty() || rest[0] != '.') fail("comentario ilegible: " + std::string(line));
      rest.remove_prefix(1);
      std::string column = dquoted(rest);
      rest = trim(rest);
      if (!starts_with(rest, "IS ")) fail("comentario ilegible: " + std::string(line));
      jet::TableDef* t = find_table(tables, table);
      jet::ColumnDef* c = t != nullptr ? find_column(*t, column) : nullptr;
      // The literal is parsed only when the column was found, so a comment on an unknown column
      // cannot fail here.
      if (c != nullptr) c->description = squoted(trim(rest.substr(3)));
      continue;
    }
    if (starts_with(line, ")")) {
      current = nullptr;
      continue;
    }
    // Column lines begin with a quoted name; the "(" line and other statements do not.
    if (current != nullptr && line[0] == '"') {
      std::string_view rest = line;
      std::string column = dquoted(rest);
      rest = trim(rest);
      jet::ColumnDef* c = find_column(*current, column);
      if (c != nullptr && starts_with(rest, "SERIAL")) c->type = jet::Type::Counter;
    }
  }
}

namespace {

// The quoted column names of an index, "(" to ")", each perhaps with DESC.
void index_columns(std::string_view rest, std::string_view line, IndexDef& index) {
  // Appends to columns and descending in step, so both keep the same length. The list ("a", "b"
  // DESC) gives the columns a and b with the flags false and true. An empty list fails in dquoted.
  rest = trim(rest);
  if (rest.empty() || rest[0] != '(') fail("indice ilegible: " + std::string(line));
  rest.remove_prefix(1);
  while (true) {
    rest = trim(rest);
    index.columns.push_back(dquoted(rest));
    rest = trim(rest);
    const bool desc = starts_with(rest, "DESC");
    if (desc) rest = trim(rest.substr(4));
    index.descending.push_back(desc);
    if (starts_with(rest, ",")) {
      rest.remove_prefix(1);
      continue;
    }
    if (starts_with(rest, ")")) return;
    fail("indice ilegible: " + std::string(line));
  }
}

}  // namespace

std::vector<IndexDef> parse_postgres_indexes(std::string_view ddl) {
  std::vector<IndexDef> indexes;
  // Each statement is expected on a single line; lines of other kinds fall through to the
  // continue.
  for (std::string_view raw : lines_of(ddl)) {
    std::string_view line = trim(raw);
    IndexDef index;
    std::string_view rest;
    if (starts_with(line, "CREATE INDEX ") || starts_with(line, "CREATE UNIQUE INDEX ")) {
      index.unique = starts_with(line, "CREATE UNIQUE ");
      // Skipping past "INDEX " serves both the plain and the UNIQUE form.
      rest = trim(line.substr(line.find("INDEX ") + 6));
      index.name = dquoted(rest);
      rest = trim(rest);
      if (!starts_with(rest, "ON ")) fail("indice ilegible: " + std::string(line));
      rest = trim(rest.substr(3));
      index.table = dquoted(rest);
    } else if (starts_with(line, "ALTER TABLE ") && line.find(" PRIMARY KEY ") != std::string_view::npos) {
      rest = trim(line.substr(12));
      index.table = dquoted(rest);
      rest = trim(rest);
      if (!starts_with(rest, "ADD CONSTRAINT ")) fail("clave ilegible: " + std::string(line));
      rest = trim(rest.substr(15));
      index.name = dquoted(rest);
      rest = trim(rest);
      if (!starts_with(rest, "PRIMARY KEY")) fail("clave ilegible: " + std::string(line));
      rest = rest.substr(11);
      index.unique = true;
    } else {
      continue;
    }
    index_columns(rest, line, index);
    indexes.push_back(std::move(index));
  }
  return indexes;
}

// Reads character by character with two flags: in_quotes, where commas and line ends are plain
// text, and at_field_start, the only place where a quote opens a quoted field. The row a,"b
// ""c""", gives an unquoted a, a quoted b "c" and an unquoted empty field, which is a null.
std::vector<CsvRow> parse_csv(std::string_view text) {
  std::vector<CsvRow> rows;
  CsvRow row;
  CsvField field;
  bool in_quotes = false;
  bool at_field_start = true;
  auto end_field = [&] {
    row.push_back(std::move(field));
    // A moved-from string has an unspecified value, so the field is rebuilt; this also clears its
    // quoted flag.
    field = CsvField{};
    at_field_start = true;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_quotes) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field.text += '"';
          ++i;
        } else {
          in_quotes = false;
        }
      } else {
        field.text += c;
      }
      continue;
    }
    if (c == '"' && at_field_start) {
      in_quotes = true;
      field.quoted = true;
      at_field_start = false;
    } else if (c == ',') {
      end_field();
    } else if (c == '\n') {
      // The CR of a CR LF row end has been gathered into an unquoted last field by now and is
      // taken off. Text inside quotes keeps its CR.
      if (!field.quoted && !field.text.empty() && field.text.back() == '\r') field.text.pop_back();
      end_field();
      rows.push_back(std::move(row));
      // The row was moved from, and clear brings it back to a known empty state.
      row.clear();
    } else if (c == '\r' && field.quoted) {
      // after the closing quote of a CR LF row end
    } else {
      field.text += c;
      at_field_start = false;
    }
  }
  if (in_quotes) fail("CSV: comillas sin cerrar");
  // Stores a last row that has no line end. After a final '\n' both conditions are false, so no
  // empty row is added, while a text ending in "a," still gets its empty second field.
  if (!at_field_start || !row.empty()) {
    end_field();
    rows.push_back(std::move(row));
  }
  return rows;
}

// Each case returns as soon as the text fits; a break leads to the common error at the end. A
// quoted empty field is not null: it is an empty text or an empty blob, and an error for the
// number and yes/no types.
jet::Value column_value(const jet::ColumnDef& column, const CsvField& field) {
  if (!field.quoted && field.text.empty()) return jet::Value();
  const std::string& t = field.text;
  switch (column.type) {
    case jet::Type::Boolean:
      if (t == "1" || t == "-1" || t == "TRUE" || t == "true") return jet::Value::yes_no(true);
      if (t == "0" || t == "FALSE" || t == "false") return jet::Value::yes_no(false);
      break;
    case jet::Type::Byte:
    case jet::Type::Short:
    case jet::Type::Long:
    case jet::Type::Counter: {
      long long v = 0;
      auto r = std::from_chars(t.data(), t.data() + t.size(), v);
      // The whole text must be consumed, so "12a" or "12.0" is refused instead of being cut to 12.
      if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return jet::Value(v);
      break;
    }
    case jet::Type::Single:
    case jet::Type::Double:
    case jet::Type::Decimal:
    case jet::Type::Currency: {
      char* end = nullptr;
      double v = vfs::c_strtod(t.c_str(), &end);
      // The empty test is needed because with empty text the end pointer could equal the start and
      // pass for a full match.
      if (!t.empty() && end == t.c_str() + t.size()) return jet::Value(v);
      break;
    }
    case jet::Type::Binary: {
      std::string bytes;
      // Holds the first digit of a pair until the second arrives, with -1 meaning none is waiting.
      // "4a" gives 4*16 + 10 = 74.
      int high = -1;
      bool ok = true;
      for (char c : t) {
        if (c == ' ') continue;
        int d = hex_digit(c);
        if (d < 0) {
          ok = false;
          break;
        }
        if (high < 0) {
          high = d;
        } else {
          bytes += static_cast<char>(high * 16 + d);
          high = -1;
        }
      }
      // A digit still waiting means an odd number of digits, which is refused.
      if (ok && high < 0) return jet::Value::blob(bytes);
      break;
    }
    default:
      // The remaining types, Text, Memo and DateTime among them, keep the text as it came.
      return jet::Value(t);
  }
  fail("valor \"" + t + "\" no valido para la columna " + column.name + " (" + jet::type_name(column.type) + ")");
}

// Starts the child with two pipes, drains both until they close, then collects its exit status.
// Output is returned only for exit code 0; otherwise the child's standard error becomes part of
// the exception's message.
std::string run_program(const std::vector<std::string>& argv) {
  if (argv.empty()) fail("no program");
  int out[2];
  int err[2];
  // Close-on-exec keeps the pipe descriptors themselves out of the started program. The copies
  // that dup2 makes at 1 and 2 do not carry the flag, so they stay open there.
  if (::pipe2(out, O_CLOEXEC) != 0) fail(std::strerror(errno));
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    fail(std::strerror(errno));
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    // The inherited LC_ALL is left out before the new one is added, so the child does not see two
    // values for it.
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env_text.emplace_back(*e);
  }
  env_text.emplace_back("LC_ALL=C");
  std::vector<char*> env;
  // Pointers are taken only once env_text is complete, since its growth would move the strings
  // they point to.
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<char*> args;
  // posix_spawnp wants char* although it does not change the arguments; argv must outlive the
  // call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  // The parent's write ends are closed next. While they stayed open, the reads below would never
  // see the end of the output.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  // posix_spawnp returns its error number, so the message is made from rc and not from errno.
  if (rc != 0) {
    ::close(out[0]);
    ::close(err[0]);
    fail("no se pudo ejecutar " + argv[0] + ": " + std::strerror(rc));
  }
  std::string output;
  std::string errors;
  // Both pipes are watched together: reading one to its end first could block for ever, with the
  // child stuck writing to the other when its pipe is full.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = 2;
  char buffer[65536];
  while (open_fds > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event leads to a read, not just POLLIN, because a closed pipe may report only POLLHUP
      // and the read of 0 bytes is what ends it.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        (i == 0 ? output : errors).append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll ignores negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal counts as failed, just like one with a non-zero exit code.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(argv[0] + " fallo: " + errors);
  }
  return output;
}

namespace {

void copy_rows(jet::Connection& db, const jet::TableDef& table, const std::string& source, const Runner& run) {
  // The date format matches for -D and -T, and "-b hex" produces the hexadecimal text that
  // column_value expects for Binary columns.
  const std::string csv = run({"mdb-export", "-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", "-b", "hex",
                               source, table.name});
  std::vector<CsvRow> rows = parse_csv(csv);
  if (rows.empty()) fail("mdb-export no dio la cabecera de " + table.name);
  // The header row names the columns of the rows that follow.
  std::vector<const jet::ColumnDef*> columns;
  std::string names;
  std::string marks;
  // Columns are matched by name, so the CSV order may differ from the schema's. The INSERT names
  // its columns in CSV order, which lets values[i] and field i belong together.
  for (const CsvField& h : rows[0]) {
    const jet::ColumnDef* c = nullptr;
    for (const jet::ColumnDef& d : table.columns) {
      if (d.name == h.text) c = &d;
    }
    if (c == nullptr) fail("la columna " + h.text + " de " + table.name + " no esta en el esquema");
    columns.push_back(c);
    names += (names.empty() ? "" : ", ") + jet::quote_identifier(c->name);
    marks += marks.empty() ? "?" : ", ?";
  }
  if (columns.empty()) return;
  jet::Statement insert(db, "INSERT INTO " + jet::quote_identifier(table.name) + " (" + names + ") VALUES (" +
                                marks + ")");
  if (!insert.is_valid()) fail(insert.error());
  // One vector serves all the rows; each of its entries is overwritten for every row.
  std::vector<jet::Value> values(columns.size());
  for (std::size_t r = 1; r < rows.size(); ++r) {
    if (rows[r].size() != columns.size()) {
      // Row 0 is the header, so r in the message counts the data rows from 1.
      fail("la fila " + std::to_string(r) + " de " + table.name + " no tiene " + std::to_string(columns.size()) +
           " campos");
    }
    for (std::size_t i = 0; i < columns.size(); ++i) values[i] = column_value(*columns[i], rows[r][i]);
    if (!insert.execute(values)) fail(table.name + ": " + insert.error());
  }
}

// Creates the indexes of the converted tables, each under its Jet name (a
// name another index took gets a number).
void create_indexes(jet::Connection& db, const std::vector<IndexDef>& indexes,
                    const std::vector<jet::TableDef>& tables) {
  // SQLite index names are unique across the database, while Jet tables may each have one of the
  // same name. Three tables with an index PrimaryKey give PrimaryKey, PrimaryKey_2 and
  // PrimaryKey_3.
  std::vector<std::string> used;
  auto taken = [&](const std::string& name) {
    for (const std::string& u : used) {
      // SQLite compares names without regard to case, so the check for a taken name has to do the
      // same.
      if (jet::equal_ignoring_case(u, name)) return true;
    }
    return false;
  };
  for (const IndexDef& index : indexes) {
    const bool converted = std::any_of(tables.begin(), tables.end(),
                                       [&](const jet::TableDef& t) { return t.name == index.table; });
    // Indexes of tables left out of the conversion are dropped, since their CREATE INDEX would
    // fail for lack of a table.
    if (!converted) continue;
    std::string name = index.name;
    for (int n = 2; taken(name); ++n) name = index.name + "_" + std::to_string(n);
    used.push_back(name);
    std::string sql = std::string(index.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                      jet::quote_identifier(name) + " ON " + jet::quote_identifier(index.table) + " (";
    for (std::size_t i = 0; i < index.columns.size(); ++i) {
      sql += (i ? ", " : "") + jet::quote_identifier(index.columns[i]) + (index.descending[i] ? " DESC" : "");
    }
    if (!db.execute(sql + ")")) fail("indice " + index.name + " de " + index.table + ": " + db.error());
  }
}

// mdb-tables decides which tables are converted and in what order; the schema only describes them.
// Cleaning up after a failure is left to convert.
void convert_into(const std::string& source, const std::string& target, const Runner& run) {
  std::vector<std::string> names;
  // The text stays in a named variable because lines_of returns views into it.
  const std::string listed = run({"mdb-tables", "-1", source});
  for (std::string_view line : lines_of(listed)) {
    line = trim(line);
    if (!line.empty()) names.emplace_back(line);
  }
  std::vector<jet::TableDef> defs = parse_access_schema(run(
      {"mdb-schema", "--no-indexes", "--no-relations", "--no-drop-table", "--no-not-null", source, "access"}));
  // This dump is kept and read twice, for counters and descriptions and then for indexes, so
  // unlike the "access" call it must not be given --no-indexes.
  const std::string postgres =
      run({"mdb-schema", "--no-relations", "--no-drop-table", "--comments", source, "postgres"});
  apply_postgres_schema(postgres, defs);
  const std::vector<IndexDef> indexes = parse_postgres_indexes(postgres);
  std::vector<jet::TableDef> ordered;
  for (const std::string& name : names) {
    jet::TableDef* def = find_table(defs, name);
    // A listed table without a definition stops the conversion rather than being silently lost. A
    // definition that mdb-tables does not list is not converted.
    if (def == nullptr) fail("mdb-schema no describe la tabla " + name);
    if (name == jet::kDescriptionTable) continue;
    ordered.push_back(*def);
  }
  std::string error;
  if (!jet::create_database(target, ordered, error)) fail(error);
  jet::Connection db;
  if (!db.open_file(target)) fail(db.error());
  // Rows and indexes share one transaction, so they are committed together or not at all.
  jet::Transaction tx(db);
  if (!tx.active()) fail(tx.error());
  for (const jet::TableDef& t : ordered) copy_rows(db, t, source, run);
  // After the rows: one index build per index instead of an update per row.
  create_indexes(db, indexes, ordered);
  if (!tx.commit()) fail(tx.error());
}

}  // namespace

void convert(const std::string& source, const std::string& target, const Runner& run) {
  const std::string origin = vfs::resolve(source);
  if (!vfs::exists(origin)) fail("no existe el fichero " + source);
  if (!jet::is_jet_file(origin)) fail(source + " no es una base de datos Jet (Access)");
  // This check must stay before the try block: the handler unlinks the target, and there it would
  // delete a file that existed before.
  if (vfs::exists(target)) fail("ya existe el fichero " + target);
  try {
    convert_into(origin, target, run);
  } catch (...) {
    ::unlink(target.c_str());
    // The original exception goes on to the caller unchanged after the target has been unlinked.
    throw;
  }
}

void convert_in_place(const std::string& source, const Runner& run) {
  const std::string origin = vfs::resolve(source);
  const std::string backup = origin + ".jet";
  // It lies beside the original, so the renames stay within one directory; rename cannot move a
  // file to another file system.
  const std::string temporary = origin + ".sqlite-temporal";
  if (vfs::exists(backup)) fail("ya existe el fichero " + backup);
  // The original keeps its name and content until the conversion is complete; a failure here
  // leaves nothing to undo. convert also refuses a temporary file that already exists.
  convert(origin, temporary, run);
  if (::rename(origin.c_str(), backup.c_str()) != 0) {
    // The text of the error is taken before the clean-up calls, which may overwrite errno.
    const std::string why = std::strerror(errno);
    ::unlink(temporary.c_str());
    fail("no se pudo renombrar " + origin + ": " + why);
  }
  // Between the two renames no file has the source's name. If this one fails, the backup is
  // renamed back and the converted file is unlinked before the error is reported.
  if (::rename(temporary.c_str(), origin.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    ::rename(backup.c_str(), origin.c_str());
    ::unlink(temporary.c_str());
    fail("no se pudo renombrar " + temporary + ": " + why);
  }
}

}  // namespace mdb2sqlite
