// Attribute tables looked up by mslink that no index on mslink serves:
// without one every look-up by mslink reads the whole table. Such a table
// is read once (the mslink and rowid of each row) and each look-up then
// reads its one row by rowid; a row not found so (changed by another program
// since) is asked by mslink.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "bd/conexion_bd.h"
#include "jet/connection.h"
#include "jet/recordset.h"

// The rowid of each mslink's first row, the row a look-up "WHERE mslink=?"
// finds (rows in rowid order), and the mslinks of more than one row (an
// update "WHERE mslink=?" changes them all).
struct FilasPorMslink {
  std::unordered_map<int64_t, int64_t> primera;
  std::unordered_set<int64_t> repetidas;
};

// The table's rows by mslink. Nothing when an index of the table starts with
// mslink (a look-up per row is then fast), when the query fails (a view, a
// table without rowid) or when an mslink is not a whole number (the
// database's own comparison decides then).
std::optional<FilasPorMslink> lee_filas_por_mslink(jet::Connection& bd, const std::string& tabla);

// The tables one run looks up by mslink, shared by the run's maps: each
// (database file, table) is read at its first look-up and kept to the end
// of the run.
class CFilasPorMslink {
 public:
  // Opens rs on "SELECT columnas FROM tabla WHERE mslink=?" (columnas: a
  // select list), by the row's rowid when the table is read here
  // (lee_filas_por_mslink). False when the query fails (printed as
  // AbreConsulta does, with `mostrada`); rs at its end when no row has that
  // mslink.
  bool AbreFila(CConexionBD& bd, const std::string& tabla, const std::string& columnas, int64_t mslink,
                jet::Recordset& rs, const std::string& mostrada);
  // How many tables were read whole so far.
  int Lecturas() const { return lecturas_; }
  // The table's rows by mslink, read at the first call for the database
  // and table; null when lee_filas_por_mslink gives nothing.
  const FilasPorMslink* Filas(jet::Connection& bd, const std::string& tabla);

 private:

  // By database file and table name (names compared ignoring case).
  std::map<std::string, std::optional<FilasPorMslink>> tablas_;
  // The database file of the last look-up, found once for the look-ups
  // that follow on the same path.
  std::string ruta_, base_;
  int lecturas_ = 0;
};
