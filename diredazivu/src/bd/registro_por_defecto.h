// CRegistroPorDefecto: the job of PoneRegistroPorDefecto, which gives every
// live entity of one code that lacks an attribute link a new row of the
// code's attribute table, filled from the code's default record, and links
// the entity to it. Its operations are the attribute-database look-ups of
// the library.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. Two runs on one database never give an entity or an mslink twice.
#pragma once
#include <cstdint>
#include <string>

#include "bd/conexion_bd.h"
#include "export.h"
#include "vexo/entidad.h"
#include "vfs/text_writer.h"

// The drawing's name as the attribute markers give it: the file name
// without folder ('/' or '\') and without the path's last four characters.
std::string nombre_fichero_dibujo(const char* ruta_dibujo);

class CRegistroPorDefecto {
 public:
  // Fields in this order: destroying the job closes the log, releases the
  // default record, then closes the model and the attribute database.
  CConexionBD atributos;
  CConexionBD modelo;
  std::string nombre_tabla_geographics;
  int32_t RegDef = 0;
  jet::Recordset registro_defecto;
  std::string nombre_dibujo;
  int32_t tabla_geographics = 0;
  int32_t tabla_dbf = 0;
  std::string nombre_tabla;
  vfs::CrlfWriter log;

  // The drawing's name: the file name without folder ('/' or '\') and
  // without the path's last four characters (its extension with the dot).
  void PonNombreFichero(const char* ruta_dibujo);
  // PonNombreFichero, then opens the attribute database (2 when it cannot)
  // and the model database (3), each failure with its log line; else 0.
  int AbreBasesDeDatos(const char* ruta_dibujo, const char* ruta_modelo, const char* ruta_atributos);
  // The code's catalogue entry, table names and default record: 0, 4 (a
  // query failed), 5 (code not in the catalogue), 6 (a table or row not
  // found) or 99 (no attribute table).
  int CargaCodigo(int32_t codigo);
  // The table name of a table number: 0 (n < 1 leaves the name unchanged),
  // 4 or 6.
  int NombreTabla(const int32_t* entitynum, std::string& nombre);
  // Opens rs on the row of `tabla` with that mslink: 0, 4 or 6.
  int BuscaRegistro(jet::Recordset& rs, const std::string& tabla, const int32_t* mslink);
  // The largest mslink of the attribute table (0 when it is empty): 0, 4, 6.
  int MaximoMslink(int32_t* maximo);
  // The stored query text of `id`: 0, 4 or 6.
  int ConsultaSQL(const std::string& id, std::string& salida);
  // Fills the pending new row of the table from the default record: mslink
  // (any letter case) gets the new number, marker fields their computed
  // values, the other fields the default record's values. 0, or 4/6 when a
  // stored query fails or finds no row.
  int CopiaRegistro(jet::Appender& rs, const int32_t* nuevo, const CEntidad& entidad,
                    const int32_t* anterior);
};

// Results: 0 done; 1 drawing file not opened (or damaged: nothing is
// written into it); 2 attribute database not opened; 3 model database not
// opened; 4 a query failed or the attribute table cannot be opened for
// appending; 5 code not in the catalogue; 6 a table, row or stored query
// not found; 7 the log cannot be created, or it would be the drawing or a
// database (nothing changed); 8 the rows are stored but the drawing could
// not be written (the entities it could not relink are left as they were);
// 9 the drawing is in use by another editor (nothing changed); 99 the code
// has no attribute table. A row the database refuses ends the run with 4
// and its log line. Every row is committed before any entity is relinked to
// it, and the database's write lock is held from the reading of the largest
// mslink to that commit. The log is the drawing path with the extension ".err".
VELANTRA_EXPORT int32_t PoneRegistroPorDefecto(const char* ruta_bin, const int32_t* codigo,
                                               const char* ruta_modelo, const char* ruta_atributos);
// Every status PoneRegistroPorDefecto returns.
inline constexpr int32_t kResultadosPoneRegistroPorDefecto[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 99};
