// Brings an attribute database into line with a change table of attribute
// links (old table, old key, new table, new key a row): every old key the
// table names that the database lacks is reported, the records it names are
// renumbered and the other records of its tables are deleted.
#pragma once
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace jet {
class Connection;
}

namespace CambioBDAtributos {

struct FilaDeCambio {
  int32_t TablaOld = 0;  // entitynum of the old table in mscatalog
  int32_t RegOld = 0;    // old mslink
  int32_t TablaNew = 0;  // read, not used here
  int32_t RegNew = 0;    // new mslink
  bool conserva = false; // a short row: its record is kept as it is
};

struct TablaDeCambios {
  std::vector<FilaDeCambio> filas;  // in file order
  QStringList avisos;               // one line per row that was left out
};

// Reads a change table: fields split as SepararCampos splits them, each of
// the first four read as a whole number. A line with two or three fields
// names a record that is kept as it is (neither renumbered nor deleted), and
// so does a line whose new key is no whole number; a line with fewer fields
// is left out; each gets a line in avisos. A file that
// cannot be read stops the command.
TablaDeCambios Cargar(const QString& ruta);

// The run on an open attribute database, in one transaction. informe gets
// every report line, estado the status texts.
//  1. Each row whose old key its table lacks: "No exite el MSLINK=<key> en
//     la tabla = <table number>".
//  2. Each table once, in the order the change table first names it: the
//     first row of each old key gives its new key (or keeps the record, for
//     a short row); the records no row names are reported ("No exite
//     MSLINK=<key> tabla = <table number>") and deleted; the named ones get
//     their new keys. Renumbering goes through keys above every key in use,
//     so that chains (A to B, B to C) and swaps come out right. No two
//     records end with one key: a record that cannot take its new key (a
//     kept record holds it, or one listed earlier takes it) keeps its old
//     one, with a report line.
// A table number mscatalog does not list, a table that cannot be read and a
// statement that fails get a report line, and the run goes on.
void Ejecutar(jet::Connection& bd, const std::vector<FilaDeCambio>& filas,
              const std::function<void(const QString&)>& informe,
              const std::function<void(const QString&)>& estado);

}  // namespace CambioBDAtributos
