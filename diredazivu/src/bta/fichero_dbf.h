// CFicheroDBF: the dBASE III table written beside each shapefile of the BTA
// translation, one row per shape, with the attribute values of the entity's
// row in the attribute database. The table is written under a temporary
// name and takes its own when confirmed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bd/conexion_bd.h"
#include "bta/bloque_escritura.h"
#include "bta/elemento_vexo.h"
#include "dbf/codec.h"
#include "vfs/atomic_file.h"

class CFicheroDBF {
 public:
  CFicheroDBF();
  CFicheroDBF(const CFicheroDBF&) = delete;
  CFicheroDBF& operator=(const CFicheroDBF&) = delete;

  // Builds the columns from the record set's fields (the description of
  // column `tabla`.<field> in the database schema may set length and
  // decimals: "@12 2"; names cut to the format's 11 characters are made
  // unique), then starts a table of no rows and its code page (".cpg")
  // under temporary names beside `ruta`. False, creating nothing, when the
  // record set has no fields, the schema cannot be read or a row would pass
  // the format's 65,535 bytes; false when either file cannot be written.
  // With `carpetas`, the run's listings, which carry its notices
  // (vfs::AtomicFile).
  bool Crea(const std::string& ruta, const std::string& tabla, CConexionBD& bd, const jet::Recordset& rs,
            vfs::FolderNames* carpetas = nullptr);
  // The last Crea failed because the schema could not be read.
  bool EsquemaIlegible() const { return esquema_ilegible_; }
  // The row length the last Crea refused (0 when it refused none).
  uint32_t LargoFilaRechazado() const { return largo_rechazado_; }
  // The bytes of the record set's current row ('*' flag when `borrado`),
  // the first-vertex placeholders taking the height of the element's first
  // point; a number that does not fit its field, or is not finite, is
  // written null (blank), and Nulos names each such value and field.
  std::string Registro(bool borrado, const jet::Recordset& rs, const CElementoVexo& elemento);
  const std::vector<std::string>& Nulos() const { return nulos_; }
  // Appends a row made by Registro and counts it (the header takes the
  // count when the table is flushed); the rows are written a block at a
  // time. False when the file cannot be written.
  bool Escribe(const std::string& fila);
  // Registro and Escribe.
  bool EscribeRegistro(bool borrado, const jet::Recordset& rs, const CElementoVexo& elemento);
  // True when the record set of `tabla` gives the columns this table was
  // created with (another map's rows may join it).
  bool MismasColumnas(const std::string& tabla, CConexionBD& bd, const jet::Recordset& rs);
  // Writes the rows held for a block; false when a write fails.
  bool Vacia();
  // Writes the rows held and the header and flushes the table and its code
  // page to disk;
  // nothing can be written after it. False when either fails.
  bool Asegura();
  // Renames the table and its code page over their names together (after
  // Asegura, unless done). False when either fails. Without it the
  // temporary files are removed. What that has for a log goes with the
  // rest the table had (Avisos).
  bool Confirma();
  // What making and renaming the table had for a log: the notices of the
  // run's listings given to Crea, else the table's own.
  vfs::Notices& Avisos() const { return fichero_ ? fichero_->notices() : *propias_.notices(); }
  // The table and its code page, to be renamed with other files as one set.
  std::vector<vfs::AtomicFile*> Ficheros() const { return {fichero_.get(), cpg_.get()}; }
  // The row count, to go back to with VuelveA: the rows written after it
  // are dropped.
  uint32_t DameMarca() const { return cabecera_.records; }
  bool VuelveA(uint32_t filas);

 private:
  struct Columna {
    int indice = 0;  // the field's place in the record set
    dbf::Field campo;
    friend bool operator==(const Columna&, const Columna&) = default;
  };
  // The written columns of the record set; false when the schema cannot be
  // read (esquema_ilegible_ set) or the set has no fields.
  bool Columnas(const std::string& tabla, CConexionBD& bd, const jet::Recordset& rs, std::vector<Columna>& columnas);
  bool EscribeCabecera();

  dbf::Header cabecera_;
  std::vector<Columna> columnas_;  // written columns (link columns left out)
  vfs::Notices avisos_;
  vfs::FolderNames propias_{&avisos_};
  std::unique_ptr<vfs::AtomicFile> fichero_;
  std::unique_ptr<vfs::AtomicFile> cpg_;
  bool esquema_ilegible_ = false;
  uint32_t largo_rechazado_ = 0;
  uint32_t inicio_datos_ = 0;
  CBloqueEscritura bloque_{std::string(1, static_cast<char>(dbf::kEndOfFile))};  // rows, then the end mark
  std::vector<std::string> nulos_;  // the values the last Registro wrote null
};
