// CBINDGN8: one run of the DGN V8 translation of a drawing file: its control
// file and resource list, the catalogue symbology, the entities, enclosure
// polygons and terrain-model triangles written into the DGN output files, the
// log, the error drawing, and the lengths and areas written back to the
// attribute database.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bd/conexion_bd.h"
#include "bd/filas_por_mslink.h"
#include "dgn/arranque_kit.h"
#include "dgn8/bloqueo_dgn8.h"
#include "dgn8/fichero_dgn8.h"
#include "diredazivu/informe_bta.h"
#include "jet/statement.h"
#include "jet/transaction.h"
#include "mdt/lector_mdt.h"
#include "topologia/topologia.h"
#include "utilidades/run_de_mapas.h"
#include "vexo/fichero_vexo.h"
#include "vfs/text_writer.h"

// Results of Traduce and Acaba.
enum ResultadoBINDGN8 : int {
  kDGN8Hecho = 0,
  kDGN8SinControl = 4,
  kDGN8SinDibujo = 5,
  kDGN8SinAtributos = 6,
  kDGN8SinModelo = 7,
  kDGN8SinMdt = 8,
  kDGN8FalloKit = kFalloKit,
  kDGN8EntidadIntraducible = kEntidadIntraducible,
  kDGN8UnidadesNoValidas = 11,
  kDGN8SalidaEsEntrada = 12,
  kDGN8SalidaNoEscrita = 13,  // the log or the error drawing not created or not written
  kDGN8NadaEscrito = 14,      // the kit refused every element: the DGN files hold none
  kDGN8FicheroSinElementos = 15,  // one DGN file got none of the elements it was offered
  kDGN8EntidadesNoEscritas = 16,  // entities no pass writes (each named, and counted, in the log)
  kDGN8TablaSinConsulta = 17,     // an attribute table mscatalog names cannot be queried: nothing saved
  kDGN8ValoresNoEscritos = 18,    // the lengths and areas not written to the attribute database (logged)
  kDGN8FicherosEnUso = 19,        // another translation holds the map's DGN files: nothing written
  kDGN8JuegoAnteriorEnConflicto = 20,  // saved, but a set a killed run left was not put back whole (logged)
  kDGN8SinTopologia = 100,  // plus the topology's load result
};

// Translation flags of the control file.
enum BanderaDGN8 : int {
  kBanderaMdt = 1,
  kBanderaIndice = 2,
  kBanderaEntidades = 4,
  kBanderaRecintos = 8,
};

// Values of a table's column by mslink, by (column, table name).
using ValoresDGN8 = std::map<std::pair<std::string, std::string>, std::map<int64_t, double>>;

// Writes the values, one update per table and column (an update per entity
// would read a table without an index on mslink whole each time); a table
// `filas` reads whole (no index on mslink) is updated by rowid, and a table
// without the column takes none. False at the first statement that fails,
// its error and text in `error`: the caller's transaction then holds part
// of them.
bool escribe_valores(jet::Connection& bd, const ValoresDGN8& valores, CFilasPorMslink& filas, std::string& error);

// The terrain model's height at the plan position of p; p's own height where
// no triangle holds it.
int32_t altura_mdt(ModeloMdt& modelo, vexo::Point p);

class CBINDGN8 {
 public:
  // `kit`: the run's use of the kit, whose log the run opens and closes
  // (the kit's messages reach it through the kit's services); `run`: what
  // the run's maps share (the label tables, each read once for all of them,
  // and the folders' listings).
  CBINDGN8(UsoKit& kit, RunDeMapas& run)
      : log_errores(kit.log),
        servicios_kit(kit.servicios),
        principal(kit.log, kit.servicios),
        indice(kit.log, kit.servicios),
        triangulos(kit.log, kit.servicios),
        run_(run),
        filas_(run.filas) {}
  ~CBINDGN8();
  CBINDGN8(const CBINDGN8&) = delete;
  CBINDGN8& operator=(const CBINDGN8&) = delete;

  // The map translated: its DGN files written under temporary names and its
  // values kept, its log and error drawing closed; the status it gets when
  // its save goes through. Pendiente() then says whether it waits for its
  // save (GuardaSolo, or guarda_juntos with other maps), which Acaba ends.
  int Traduce(const std::string& control, const std::string& lista);
  bool Pendiente() const { return pendiente_; }
  // The map's lengths and areas and its DGN files, saved together (what a
  // kill between leaves: bindgn8.cpp): kDGN8Hecho, or the status of the
  // save that failed, with its log line.
  int GuardaSolo();
  // The map's final status after a save that gave `guardado` (kDGN8Hecho
  // when none was made); the map's files are let go.
  int Acaba(int guardado);
  // Elements the map's DGN files got: a measure of the map's work.
  std::size_t Elementos() const { return escritos_mdt_ + indice.Escritos() + principal.Escritos(); }
  // Maps of one folder and one attribute database can be saved together.
  bool MismoDestino(const CBINDGN8& otro) const { return destino_ && destino_ == otro.destino_; }

  // ---- catalogue (catalogo_dgn8.cpp) ----
  bool EscribeCatalogo(CFicheroDGN8& f);
  bool BuscaSimbologia(int codigo, bool copiar, CFicheroDGN8& f) const;

  // ---- entities (entidades_dgn8.cpp) ----
  int PreparaEntidad(int indice, bool invertir, int modo_altura, double altura, CFicheroDGN8& f);
  void EscribeEntidades(CFicheroDGN8& f);
  // Names in the log each live entity that no pass offered to the kit
  // (`ofrecidas`, by index) and counts them with the polygons the kit
  // refused.
  void CuentaNoEscritas(const std::vector<bool>& ofrecidas, CFicheroDGN8& f);
  void MarcaError(const vexo::Point& punto, int32_t semilado, int16_t tipo);
  // Runs one element's writer; an element the kit refuses is logged, named
  // by `que` (e.g. "la entidad cod=100"), marked at the entity's first point
  // and left out. False when it was refused.
  bool EscribeElemento(const CEntidad& e, const std::string& que, CFicheroDGN8& f,
                       const std::function<void()>& escribe);
  void ActualizaLongitud(int tabla, int32_t mslink, double longitud);

  // ---- enclosures and triangles (recintos_dgn8.cpp) ----
  int EscribeRecintos(CFicheroDGN8& f, bool indice);
  void EscribePoligono(const CPoligono& p, double altura_centroide, CFicheroDGN8& f);
  void ActualizaArea(int tabla, int32_t mslink, double area);
  void EscribeMDT();

  vfs::CrlfWriter& log_errores;  // the run's log
  dgnkit::Services& servicios_kit;  // the run's services, which the kit reports to
  // Control file, line 1.
  double desplazamiento = 0;
  double unidades = 0;
  bool multicodificacion = false;
  int banderas = 0;
  int digitos = 0;
  // Paths.
  std::string ruta_dibujo, directorio, ruta_mdt, ruta_celulas, ruta_dgn, ruta_dgn_mdt, ruta_dgn_idx,
      ruta_errores, ruta_err_bin, ruta_atributos, ruta_modelo;
  // The seed every DGN file of the map is read from (control line 2's
  // fourth field); empty: each file at its path is its own seed, a copy its
  // caller made.
  std::string ruta_semilla;
  std::vector<int> bordes_indice;
  struct FilaRecinto {
    int borde;
    std::string topologia;
  };
  std::vector<FilaRecinto> recintos;
  std::vector<std::string> recursos;

  CConexionBD atributos, modelo;
  CFicheroVexo dibujo;
  CTopologia topologia;
  CFicheroDGN8 principal, indice, triangulos;
  std::vector<CFilaCatalogoDGN> filas;

 private:
  int Pasos(const std::string& control, const std::string& lista);
  bool LeeControl(const std::string& control, const std::string& lista);
  // Reads the points of a record into the file's buffer, heights by the
  // mode, converted, reversed when asked.
  void CargaPuntos(const CEntidad& e, std::size_t n, bool invertir, int modo_altura, double altura,
                   CFicheroDGN8& f);
  // The attribute table named for an entity number (cached; empty when none).
  const std::string& NombreTabla(int entidad);
  // Keeps a value of a table's column for one mslink (the last one given
  // counts); the map's save writes them with its DGN files.
  void Actualiza(const char* columna, int tabla, int32_t mslink, double valor);
  // kDGN8FicheroSinElementos, with a log line per file, when a DGN file
  // was offered elements and the kit refused every one; else kDGN8Hecho.
  int FicherosConElementos();
  friend bool guarda_juntos(const std::vector<CBINDGN8*>& mapas, std::vector<int>& guardados, std::string& error);
  friend int guarda_ficheros(const std::vector<CBINDGN8*>& mapas);
  // Holds the map's DGN files until they are saved: kDGN8FicherosEnUso,
  // with a log line, when another translation holds them or the lock fails.
  int TomaFicheros();
  // The map's DGN files written under temporary names (ParadaDGN8 when one
  // cannot be), its reads ended.
  void Prepara();
  // The files Prepara wrote, not yet renamed in.
  std::vector<vfs::AtomicFile*> Juego() const;
  // Appends to the map's log, closed by then; a failure fails a map that
  // was done (kDGN8SalidaNoEscrita).
  void Anota(const std::string& texto);
  // Closes the map's log and error drawing (once): false when either was
  // not written whole.
  bool CierraSalidas();
  // Lets the map's DGN files, lock and values go.
  void Suelta();
  // Writes what the run has for a log into the map's (on the console while
  // it is not open).
  void Avisa();

  std::unordered_map<int, std::size_t> primera_fila_;  // code -> first row
  int rechazados_ = 0;             // elements the kit refused
  int no_escritas_ = 0;            // live entities no pass offered to the kit, polygons it refused
  // Attribute tables whose rows could not be queried (missing or unreadable).
  std::set<std::string> tablas_sin_consulta_;
  std::size_t escritos_mdt_ = 0;   // elements of the terrain-model file
  std::size_t rechazados_mdt_ = 0;  // triangles the kit refused
  std::FILE* err_bin_ = nullptr;
  bool err_bin_fallido_ = false;  // a mark could not be written
  // A killed run's set was settled leaving files to the user (logged).
  bool juego_en_conflicto_ = false;
  std::unique_ptr<jet::Transaction> transaccion_;
  std::unordered_map<int, std::string> tablas_;
  // Column and table, then mslink: the value to write.
  ValoresDGN8 valores_;
  RunDeMapas& run_;
  CFilasPorMslink& filas_;  // label tables without an index on mslink, each read once a run
  std::map<std::string, jet::Statement> consultas_texto_;
  ModeloMdt terreno_;  // the map's terrain model: its triangles and heights
  CBloqueoDGN8 bloqueo_;  // the map's DGN files, held from their seeds' opening to their save
  bool salidas_cerradas_ = false;  // the log (the run's, reopened by the next map) closed
  bool anotacion_fallida_ = false;  // a line appended to the closed log was lost
  bool pendiente_ = false;          // translated, its save not made
  int estado_ = kDGN8Hecho;         // Traduce's status
  // The folder of the map's files and its attribute database, by device and
  // inode; none when either cannot be told.
  std::optional<std::array<uint64_t, 4>> destino_;
};

// The log line of values that could not be written to `ruta` (`error` the
// database's message); the map's DGN files `guardados` or not.
std::string linea_valores_no_escritos(const std::string& ruta, const std::string& error, bool guardados);
// Saves maps of one folder and one attribute database (MismoDestino), each
// translated and waiting: every map's values in one transaction of the
// first one's connection, in map order, and all their files as one set; the
// status of each map's save in `guardados`. False, with nothing saved, when
// the values could not be written (the database locked past its wait, an
// update failed; the database's message in `error`): each map is then saved
// alone.
bool guarda_juntos(const std::vector<CBINDGN8*>& mapas, std::vector<int>& guardados, std::string& error);
// Renames the maps' files in (one file alone, more as one set): kDGN8Hecho,
// or the failure's status with its line in each map's log and the files
// left as they were.
int guarda_ficheros(const std::vector<CBINDGN8*>& mapas);

// A run saves up to this many maps together, as long as their DGN files
// got fewer elements than kElementosPorGrupoDGN8 between them: small maps
// share their syncs; a large map, whose own work outweighs them, is saved
// (and reported) as it ends.
inline constexpr std::size_t kMapasPorGrupoDGN8 = 16;
inline constexpr std::size_t kElementosPorGrupoDGN8 = 20000;

// runBINDGN8Mapas with the run's attribute look-ups in `filas` (a test
// counts the tables read whole) and up to `mapas_por_grupo` maps saved
// together; listas, progreso and informe may be null.
int32_t traduce_mapas_dgn8(int32_t n, char* const* controles, char* const* listas, const void* progreso,
                           const InformeBTA* informe, CFilasPorMslink& filas,
                           std::size_t mapas_por_grupo = kMapasPorGrupoDGN8);
