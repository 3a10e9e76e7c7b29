// CBINBTA: the job of one BTA translation over the data-model tables of
// CTablasBTA.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "bd/conexion_bd.h"
#include "bd/tablas_bta.h"
#include "bta/elemento_vexo.h"
#include "bta/fichero_dbf.h"
#include "bta/fichero_shp.h"
#include "diredazivu/informe_bta.h"
#include "jet/transaction.h"
#include "mdt/lector_mdt.h"
#include "task/fichero_tareas.h"
#include "topologia/topologia.h"
#include "vexo/fichero_vexo.h"
#include "vfs/atomic_set.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

// What the end of a run needs of one map: its log and task file (written
// under temporary names, closed between the map's translation and the end
// of the run, so that a run of many maps holds no descriptor and no buffer
// for each), its drawing's path and whether an output of it failed.
struct SalidaBTA {
  std::string dibujo;
  vfs::CrlfWriter log;
  CFicheroTareas tareas;
  bool fallida = false;
  // A set a killed run left was settled leaving files to the user (Avisa).
  bool en_conflicto = false;

  // Closes the log and the task file until Reanuda.
  void Aparca();
  // Opens them again; false when the log cannot be (another run of the map
  // rewrote it meanwhile): the map's result is then 13 and only the run's
  // report can say why. A task file that cannot be is said in the log.
  bool Reanuda();
  // Writes the task file's closing tag and parks both again (after
  // Reanuda), until Reanuda and Termina give them their names.
  void Completa();
  // Writes the lines of `avisos` into the log (on the console while the
  // log is not open): when they name files a recovery left to the user, the
  // map's result says so.
  void Avisa(const vfs::Notices& avisos);
  // Ends the task file (open, after Reanuda) and parks it and the log
  // until cierra_salidas renames them.
  void EntregaTareas();
  // Drops the task file: the previous one stays as it was.
  void DescartaTareas();

 private:
  friend void cierra_salidas(std::span<SalidaBTA* const> mapas, std::span<int> resultados);
  // Ends the log once the task file's rename gave `error`: with `informa`
  // a task file not written is said in it. Parked until its rename.
  void EntregaRegistro(int error, bool informa);

  bool aparcado_ = false;  // the log was open when parked
  bool sin_tareas_ = false;  // the task file was dropped
  std::unique_ptr<vfs::AtomicFile> tareas_hechas_, registro_hecho_;  // ended, to be renamed
  bool tareas_completas_ = false;  // the task file ended with every item
  bool tareas_escritas_ = false;   // and took its name
};

// Renames the maps' task files (ended, EntregaTareas), then ends their logs
// and renames them, each kind together with one sync of each folder
// (vfs::commit_files), so that a log still says that its task file was not
// written. A map whose result is still 0 in `resultados` gets its own: 13
// when an output of it failed, 20 when a set a killed run left was left to
// the user, else 0. Every file is on the disk when it returns.
void cierra_salidas(std::span<SalidaBTA* const> mapas, std::span<int> resultados);

// Test hook: called after each set of a run has been renamed (null in use).
extern void (*bta_tras_renombrar_juego)();

// The shapefile sets of one run, one per folder and table (table names
// compared ignoring case, as the files are found): the maps of a run
// whose outputs meet in one folder append their features to one set, in map
// order. Every set is flushed to disk before the first is renamed, and each
// set's files are renamed back to back.
class CJuegosBTA {
 public:
  struct Juego {
    std::string carpeta;  // the folder by device and inode
    std::string tabla;    // the table name of the map that made it
    std::string base;   // folder and table name: the files' paths without extension
    std::shared_ptr<CFicheroSHP> shp;
    std::shared_ptr<CFicheroDBF> dbf;
    std::vector<SalidaBTA*> mapas;  // the maps whose features it holds, in order
    bool fallido = false;           // a write failed: it is not renamed
    std::string aviso;  // the log lines of its maps when it holds records and was not renamed
    vfs::Notices avisos;  // what its commit's recovery of a killed run left to the user
  };
  // The set of the table in that folder; null when there is none yet.
  Juego* Busca(const std::string& carpeta, const std::string& tabla);
  Juego& Anade(const std::string& carpeta, const std::string& tabla, std::shared_ptr<CFicheroSHP> shp,
               std::shared_ptr<CFicheroDBF> dbf);
  // Drops the sets no map writes into any more (their maps failed).
  void QuitaSinMapas();
  // Settles what an interrupted run left in the folder (vfs::recover_sets),
  // once a run: the run's own sets are renamed only at its end. The lines
  // for the map's log go into the run's `avisos`.
  void Recupera(const std::string& carpeta);
  // Renames every set that holds records, once all of them are on disk. A
  // set that failed or cannot be flushed keeps its old files and gets the
  // log lines of its maps (Informa).
  void Confirma();
  // Logs the sets of the map that could not be renamed (after Confirma);
  // the map fails when there is any. What a set's commit left to the user
  // is logged too (SalidaBTA::Avisa).
  void Informa(SalidaBTA& mapa) const;

  std::vector<std::unique_ptr<Juego>> juegos;
  // What the run has for the log of the map it translates (a folder
  // without locks said once a run, what a recovery left to the user),
  // until that map's log takes it.
  vfs::Notices avisos;
  // The run's folders, each listed once (after Recupera) for the maps'
  // outputs: the checks that no output is an input, the log and task
  // files' and the sets' temporary names. They carry the run's `avisos`.
  vfs::FolderNames carpetas{&avisos};

 private:
  std::set<std::string> recuperadas_;  // folders by device and inode
};

// What the job holds before its tables: the two databases and the log.
struct RecursosBTA {
  explicit RecursosBTA(vfs::CrlfWriter& registro) : log(registro) {}
  CConexionBD atributos;
  CConexionBD modelo;
  vfs::CrlfWriter& log;
};

class CBINBTA : private RecursosBTA, public CTablasBTA {
 public:
  // The map's features go into the run's sets; its attribute rows are
  // looked up through the run's `filas`; its log and task file are
  // `salida`'s, which outlives it.
  CBINBTA(CJuegosBTA& juegos, CFilasPorMslink& filas, SalidaBTA& salida)
      : RecursosBTA(salida.log), CTablasBTA(atributos, modelo, salida.log, filas), juegos_(juegos), salida_(salida) {}
  ~CBINBTA() override;

  // The run of one map: Traduce, the sets renamed, the outputs closed; its
  // result is runBINBTA's.
  int Ejecuta(const char* control);
  // The map's features written into the run's sets; 0 or the run's failure
  // (the sets are not renamed: the caller does it, then closes the
  // outputs, SalidaBTA::Termina).
  int Traduce(const char* control);
  // Takes the map's features out of the sets it shares (after a failed
  // Traduce) and releases the drawing, the topology and the databases.
  void Deshaz();
  // Releases what the map no longer needs once translated: the drawing,
  // the topology, the databases and the tables. The log and the task file
  // stay open.
  void Libera();
  // A task item for the entity at its first point, and the message in the log.
  void EscribeTarea(const CEntidad& entidad, int indice, const std::string& mensaje) override;

 private:
  // Traduce's work, before what it had for the log is written there.
  int TraduceMapa(const char* control);
  // Results of one run that stop it early.
  static constexpr int kSinDibujo = 5;
  static constexpr int kEsquemaIlegible = 8;
  static constexpr int kSalidaEsEntrada = 11;
  static constexpr int kUnidadesNoValidas = 12;

  // Loads the map's terrain model (the drawing's path with ".mdt") when a
  // catalogue row takes its heights from it and the file exists; without
  // it those rows keep the stored heights.
  void CargaMdt();
  int EscribeRecintos();
  // The tables mscatalog names whose rows could not be queried, each logged:
  // kEsquemaIlegible when there is any (their entities are missing), else 0.
  int TablasConsultadas();
  int EscribeEntidades();
  // Converts the stored points into the element (heights by the 3-D kind,
  // then output units) and sets its extents.
  void ConvierteCoordenadas(CElementoVexo& elemento, std::span<const vexo::Point> puntos, int32_t tipo_3d,
                            int32_t cota);
  // Writes the element to the table's shapefile and its dBASE row; false
  // only when the attribute database's schema cannot be listed.
  bool EscribeElemento(int32_t tipo_shp, int32_t tabla, const std::string& codigo, const CElementoVexo& elemento);
  // Opens the table's writers on its first element: the run's set of the
  // table in the output folder, made now when no earlier map made it. False
  // when the table receives nothing in this map (logged; esquema_ilegible_
  // when the schema cannot be listed).
  bool AbreTabla(CFilaMscatalog& fila, int32_t tipo_shp, const std::string& ruta_dbf);
  void CierraTablas();
  // Writes what the map's sets hold for a block, so that a write that fails
  // is the map's; a set that fails is logged and receives nothing more.
  void VaciaBloques();
  // A table whose set failed: it receives nothing more, keeps its old files
  // and the run ends with kSalidaNoEscrita.
  void FallaTabla(int32_t tabla);

  std::string ruta_dibujo_, ruta_atributos_, ruta_modelo_, carpeta_;
  bool puntos_ = false, lineas_ = false, recintos_ = false, textos_ = false;
  double desplazamiento_ = 0.0, unidades_ = 1.0;
  CFicheroVexo dibujo_;
  CTopologia topologia_;
  std::set<int32_t> tablas_fallidas_;
  CJuegosBTA& juegos_;
  SalidaBTA& salida_;
  // Each set the map writes into, with where it stood before the map.
  struct Marca {
    CJuegosBTA::Juego* juego;
    CFicheroSHP::Marca shp;
    uint32_t dbf;
  };
  std::vector<Marca> marcas_;
  std::map<int32_t, CJuegosBTA::Juego*> juego_de_tabla_;
  bool esquema_ilegible_ = false;
  // The run reads the attribute database inside one transaction.
  std::optional<jet::Transaction> lectura_;
  std::vector<std::string> bordes_;  // topology files, from control line 3 on
  ModeloMdt terreno_;  // the map's terrain model, when its heights are asked for
};

// runBINBTAMapas with the run's attribute look-ups in `filas` (a test
// counts the tables read whole); informe may be null.
int32_t traduce_mapas_bta(int32_t n, char** controles, const InformeBTA* informe, CFilasPorMslink& filas);
