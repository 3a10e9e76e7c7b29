// ControlDeBordes: two neighbouring sheets compared along their common edge
// (common stretches, lines ending at the edge, centroids on both sides, small
// height differences corrected in the neighbour), or one sheet's points
// outside its mapped zone. Every finding is an item of a task file; a bit
// mask chooses the kinds written.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "control/extremos.h"
#include "export.h"
#include "task/fichero_tareas.h"
#include "topologia/control_topologico.h"
#include "utilidades/avisos.h"
#include "vexo/fichero_vexo.h"

class CConexionBD;

// The x and y extents of a set of points; empty when xmin > xmax.
struct CajaXY {
  int32_t xmin = 0, ymin = 0, xmax = -1, ymax = -1;
  bool Corta(const CajaXY& o) const { return xmin <= o.xmax && o.xmin <= xmax && ymin <= o.ymax && o.ymin <= ymax; }
};

// Results of ControlDeBordes besides those of CTopologia::Carga (3 to 8).
enum ResultadoControlDeBordes : int {
  kBordesHecho = 0,
  kBordesDibujoNoEscrito = 95,  // a height correction could not be written into the neighbour drawing
  kBordesUnidadesNoValidas = 96,  // units of 0 or less, refused before anything is opened
  kBordesNoAbierto = 97,  // sheet list, neighbour drawing or model database
  kBordesDibujoNoAbierto = 98,  // sheet drawing or neighbour list
  kBordesTareasNoCreadas = 99,
};

// Kinds of finding: bit n of the mask.
enum ClaseBorde : int {
  kCodigosDiferentes = 0,
  kAtributosDiferentes = 1,
  kSecundariosDiferentes = 2,
  kNumeroDePuntos = 3,
  kZCorregidaEnTramo = 4,
  kCoordenadasDiferentes = 5,
  kExtremosCercanos = 6,
  kCentroidesCodigo = 7,
  kCentroidesAtributos = 8,
  kCentroidesSecundarios = 9,
  kCentroideSinPareja = 10,
  kEntidadesACadaLado = 11,
  kLleganAtributos = 12,
  kLleganSecundarios = 13,
  kZCorregidaEnPunto = 14,
  kLleganZ = 15,
  kSinContinuidad = 16,
  kFueraDeZona = 17,
  kCentroidesZ = 18,
  kNumClasesBorde = 19,
};

// One catalogue row as the control needs it.
struct CFilaTipo3D {
  int32_t codigo = 0;
  int32_t tipo_grafico = 0;
  int32_t clase_3d = 0;
  int32_t tabla_geographics = 0;
};

class CControlDeBordes {
 public:
  // unidades: drawing units a metre; desplazamiento: northing offset in
  // metres; tolerances in drawing units.
  CControlDeBordes(int32_t unidades, int32_t desplazamiento, int32_t mascara, int32_t tol_xy, int32_t tol_z);

  // An empty neighbour list checks the sheet against its mapped zone.
  int Ejecuta(const std::string& lista_hoja, const std::string& lista_vecina, const std::string& ruta_tareas,
              const std::string& ruta_modelo);
  int32_t Items() const { return items_; }
  // Writes the closing line and closes the task file; false when it was not
  // open or any of it could not be written.
  bool CierraTareas() { return tareas_.Cierra(); }

 private:
  // Ejecuta until the neighbour's corrections are to be written.
  int Compara(const std::string& lista_hoja, const std::string& lista_vecina, const std::string& ruta_tareas,
              const std::string& ruta_modelo);
  // One sheet: its list rows, its drawing and what the checks gather on it.
  struct Hoja {
    FilasTopologicas filas;
    CFicheroVexo dibujo;
    std::string ruta;
    std::vector<int> tramos;              // common stretches, paired with the other sheet's
    std::vector<char> en_tramo;           // per entity: listed in tramos
    CMapaDeExtremos extremos;             // live 'C' entities by their end points
    std::vector<CajaXY> cajas;            // per entity, for the pairing of edge lines
  };
  // A centroid of a polygon holding a common stretch.
  struct Centroide {
    int codigo_fila;
    int entidad;
    const CPoligono* poligono;
  };

  int CargaHoja(Hoja& hoja, bool leida, int sin_lista, int sin_dibujo, bool para_editar);
  void ExtremosCercanos();
  void ComparaBordes();
  void ComparaPoligonos(const CPoligono& k, const CPoligono& l);
  int64_t ComparaTramos(int a, int b);
  void PuntosDeBorde();
  void PuntoDeBorde(int32_t x, int32_t y, int32_t z);
  void CargaCatalogo(CConexionBD& modelo);
  int Tipo3D(int32_t codigo) const;
  void DiredazivuColindantes();
  void PuntosFueraDeZona(const CTopologia& zona);

  bool Escribe(int clase) const { return (mascara_ >> clase) & 1; }
  // Rewrites a corrected line of the neighbour in place. After one failed
  // rewrite nothing more is written and the run ends with its status.
  bool GrabaVecina(CEntidad& e);
  void Item(int clase, const std::string& titulo, const vexo::Point& p, const std::string& fichero,
            const std::vector<DibujoTarea>& dibujos, Codificacion titulo_en = Codificacion::Utf8);

  // What the check has for its log (the console), said once for it and
  // written there when the check ends: declared first, it goes last.
  AvisosEnConsola consola_;
  Hoja hoja_;
  Hoja vecina_;
  double escala_;
  double desplazamiento_;
  int32_t mascara_;
  int32_t tol_xy_;
  int32_t tol_z_;
  std::vector<CFilaTipo3D> catalogo_;
  std::unordered_map<int32_t, int> clase_por_codigo_;  // first catalogue row of each code
  int32_t items_ = 0;
  bool vecina_no_escrita_ = false;
  CFicheroTareas tareas_;
};

// Sheet list, neighbour list ("" for the mapped-zone check), task-file path,
// count of items out, drawing units a metre, northing offset in metres,
// mask of the kinds written, XY and Z tolerances in drawing units, model
// database. 0 done; 97 the sheet list not read or of fewer than two lines,
// the neighbour list of fewer than two lines, the neighbour drawing not
// opened or damaged, or the model database not opened; 98 the sheet drawing
// not opened or the neighbour list not read; 99 the task file not created;
// 3-8 a topology failed to load; 95 a height correction could not be
// written into the neighbour drawing (nothing more is written there).
// *count: counted items written, whatever the result.
VELANTRA_EXPORT int32_t ControlDeBordes(char* lista_hoja, char* lista_vecina, char* tareas, int32_t* count,
                                        int32_t* unidades, int32_t* desplazamiento, int32_t* mascara,
                                        int32_t* tol_xy, int32_t* tol_z, char* modelo);
