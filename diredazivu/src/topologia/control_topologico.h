// ControlTopologico: for each enclosure border of a map, every outer-ring
// line of a polygon with a centroid must carry one of the border's line
// codes; the task file gets an error item per line that does not and one
// notice per border with the total area of its polygons with a centroid.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export.h"
#include "task/fichero_tareas.h"
#include "topologia/topologia.h"
#include "utilidades/avisos.h"
#include "vexo/fichero_vexo.h"

// One line of the parameter file: line 1 names the drawing file (field 1);
// every further line is a border: its code, its topology path, the path of
// its line-code table.
struct CBordeTopologico {
  int codigo = 0;
  std::string ruta_topologia;
  std::string ruta_tabla;
  CTopologia topologia;
};

// The rows of a list of topologies: row 0 names the drawing file, each
// further row a border with its topology.
using CFilaTopologica = CBordeTopologico;
using FilasTopologicas = std::vector<std::unique_ptr<CFilaTopologica>>;

// Appends one row per line of the file (fields 0 to 2); false when it cannot
// be opened.
bool lee_filas_topologicas(const std::string& ruta, FilasTopologicas& filas);

// Results of ControlTopologico besides those of CTopologia::Carga (3 to 8).
enum ResultadoControlTopologico : int {
  kTopologicoHecho = 0,
  kTopologicoTablaNoLeida = 95,
  kTopologicoUnidadesNoValidas = 96,  // units of 0 or less, refused before anything is opened
  kTopologicoParametrosNoLeidos = 97,
  kTopologicoDibujoNoAbierto = 98,
  kTopologicoTareasNoCreadas = 99,
};

class CControlTopologico {
 public:
  // unidades: drawing units a metre; desplazamiento: northing offset in metres.
  CControlTopologico(int32_t unidades, int32_t desplazamiento);

  int Ejecuta(const std::string& ruta_parametros, const std::string& ruta_tareas);
  int LineasxRecinto(CBordeTopologico& borde);
  // True when the task file is the same file as the parameter file or any
  // file it names (drawing, topology files, code tables).
  bool TareasSobreUnaEntrada(const std::string& ruta_parametros, const std::string& ruta_tareas) const;
  int32_t Errores() const { return errores_; }

 private:
  // What the check has for its log (the console), said once for it and
  // written there when the check ends: declared first, it goes last.
  AvisosEnConsola consola_;
  FilasTopologicas filas_;
  CFicheroVexo dibujo_;
  std::string ruta_dibujo_;
  double escala_;
  double desplazamiento_;
  int32_t errores_ = 0;
  double area_total_ = 0;
  CFicheroTareas tareas_;
};

// Parameter-file path, task-file path, error count out, drawing units a
// metre, northing offset in metres. 0 every border checked, 95 a border's
// code table not read, 96 units of 0 or less (nothing is opened), 97 the
// parameter file not read, 98 the drawing file
// not opened (or not named), 99 the task file not created or the same file
// as one of the inputs (nothing is written then), 3-8 a border's
// topology file failed to load. *count: error items written, whatever the
// result.
VELANTRA_EXPORT int32_t ControlTopologico(char* parametros, char* tareas, int32_t* count, int32_t* unidades,
                                          int32_t* desplazamiento);
