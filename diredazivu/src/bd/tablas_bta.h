// The data-model tables that the BTA translation holds in memory (the
// attribute tables of mscatalog, the code catalogue and the enclosure rules),
// their loaders and look-ups, the stored-query look-up and the preparation
// of an entity's attribute record. The translation's job derives from this
// class and supplies the task file through EscribeTarea.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "bd/conexion_bd.h"
#include "bd/filas_por_mslink.h"
#include "vexo/entidad.h"
#include "vexo/fila_codigo.h"
#include "vfs/text_writer.h"

class CFicheroSHP;
class CFicheroDBF;

// One attribute table of the attribute database.
struct CFilaMscatalog {
  int32_t entitynum = 0;
  std::string tablename;
  int32_t TipoSHP = 0;
  // The table's writers, made by the translation on first use.
  std::shared_ptr<CFicheroSHP> shp;
  std::shared_ptr<CFicheroDBF> dbf;
};

// One code of the catalogue.
struct CFilaCatalogo {
  std::string codigo;  // MSLINK as "%d"
  int32_t TipoSHP = 0;
  int32_t tipo_3d = 0;  // 2 "Calc." or "CALC", 1 "MDT", 0 otherwise
  int32_t tabla_geographics = 0;  // absolute value
  int32_t tabla_dbf = 0;
  int32_t RegDef = 0;
};

// The 3-D class of a catalogue `Tipo 3-D` text: 2 exactly "Calc." or
// "CALC", 1 exactly "MDT", else 0.
int32_t clase_3d(const std::string& texto);

// One enclosure rule.
struct CFilaRecinto {
  int32_t id_recinto = 0;
  int32_t borde = 0;
  int32_t centroide = 0;
  int32_t recinto = 0;
};

// The words for a table mscatalog names whose rows could not be queried:
// missing from the attribute database at `ruta`, or there and unreadable.
std::string texto_tabla_sin_consulta(CConexionBD& bd, const std::string& tabla, const std::string& ruta);

class CTablasBTA {
 public:
  // The two holders are open (attribute database, model database); every
  // message goes to the log. Attribute rows are looked up through the
  // run's `filas`.
  CTablasBTA(CConexionBD& atributos, CConexionBD& modelo, vfs::CrlfWriter& log, CFilasPorMslink& filas)
      : atributos_(atributos), modelo_(modelo), log_(log), filas_(filas) {}
  virtual ~CTablasBTA() = default;

  // Loaders: each runs its query and appends the rows (CargaMscatalog
  // empties its table first, and keeps only entitynum > 2). False, with one
  // line in the log, when the query fails or the rows cannot all be read.
  bool CargaMscatalog();
  bool CargaCatalogo();
  bool CargaRecinto();

  // Index of the first row with that table number / code (MSLINK read as a
  // number) / centroid code; -1 when none.
  int BuscaMscatalog(int32_t entitynum) const;
  int BuscaCatalogo(int32_t codigo) const;
  int BuscaRecinto(int32_t codigo) const;

  // The stored query text of `id`: 0, 4 (query failed) or 6 (no such Id).
  int ConsultaSQL(const std::string& id, std::string& salida);
  // Empties the tables.
  void VaciaTablas();

  // Checks one code row of an entity against the catalogue and the
  // attribute database and opens `registro_actual` on its attribute row with
  // the marker fields replaced (in memory only). The catalogue row index, or
  // -1 when the row is not to be written (reported through EscribeTarea,
  // except for a code without attribute table).
  int CompruebaAtributos(const CEntidad& entidad, int indice, const CFilaCodigo& fila);

  // The attribute tables whose rows could not be queried: a table mscatalog
  // names is missing from the attribute database, or cannot be read. Each
  // entity that needed one was reported; the map cannot be translated whole.
  const std::set<std::string>& TablasSinConsulta() const { return tablas_sin_consulta_; }

  // Reports a problem of an entity: the translation writes a task item and
  // the message into the log; this default writes the log only.
  virtual void EscribeTarea(const CEntidad& entidad, int indice, const std::string& mensaje);

  std::vector<CFilaMscatalog> mscatalog;
  std::vector<CFilaCatalogo> catalogo;
  std::vector<CFilaRecinto> recintos;
  // The attribute row of the code row in hand, as CompruebaAtributos left it.
  jet::Recordset registro_actual;
  // The drawing's name without folder and extension (marker -7777).
  std::string nombre_dibujo;

 protected:
  vfs::CrlfWriter& Log() { return log_; }

 private:
  int Informa(const CEntidad& entidad, int indice, const std::string& mensaje);
  // Opens registro_actual on the table's row of that mslink; false when
  // the query fails.
  bool AbreRegistro(const std::string& tabla, int32_t mslink, const std::string& mostrada);
  // Opens rs on the stored query `almacenada` completed with the mslink
  // (its text `sql`); false when the query fails.
  bool AbreConsultaAlmacenada(const std::string& almacenada, int32_t mslink, jet::Recordset& rs,
                              const std::string& sql);

  CConexionBD& atributos_;
  CConexionBD& modelo_;
  vfs::CrlfWriter& log_;
  // First row of each key, kept as rows are appended.
  std::unordered_map<int32_t, int> indice_mscatalog_;
  std::unordered_map<int32_t, int> indice_catalogo_;
  std::unordered_map<int32_t, int> indice_recinto_;
  CFilasPorMslink& filas_;
  // Each stored query text seen, with its select list and table when it
  // reads one row of the table by mslink.
  std::map<std::string, std::optional<std::pair<std::string, std::string>>> formas_;
  std::set<std::string> tablas_sin_consulta_;
};
