// CFicheroDBF: the dBASE III table written beside each shapefile of the BTA
// translation, one row per shape, with the attribute values of the entity's
// row in the attribute database.
#pragma once
#include <string>
#include <vector>

#include "bd/conexion_bd.h"
#include "bta/elemento_vexo.h"
#include "dbf/codec.h"

class CFicheroDBF {
 public:
  CFicheroDBF();
  ~CFicheroDBF();
  CFicheroDBF(const CFicheroDBF&) = delete;
  CFicheroDBF& operator=(const CFicheroDBF&) = delete;

  // Builds the columns from the record set's fields (the description of
  // column `tabla`.<field> in the database schema may set length and
  // decimals: "@12 2"), then replaces any file at `ruta` with a table of no
  // rows. False, creating nothing, when the record set has no fields or the
  // schema cannot be read; false when the file cannot be written.
  bool Crea(const std::string& ruta, const std::string& tabla, CConexionBD& bd, const jet::Recordset& rs);
  // The last Crea failed because the schema could not be read.
  bool EsquemaIlegible() const { return esquema_ilegible_; }
  // Appends the record set's current row ('*' flag when `borrado`), the
  // first-vertex placeholders taking the height of the element's first
  // point, and updates the row count. False when the file cannot be written.
  bool EscribeRegistro(bool borrado, const jet::Recordset& rs, const CElementoVexo& elemento);

 private:
  struct Columna {
    int indice = 0;  // the field's place in the record set
    dbf::Field campo;
  };
  bool EscribeCabecera();

  dbf::Header cabecera_;
  std::vector<Columna> columnas_;  // written columns (link columns left out)
  int fd_ = -1;
  bool esquema_ilegible_ = false;
  uint32_t inicio_datos_ = 0;
};
