// CTramificador: the line network of the listed lines of a drawing file
// (every line with the points where it crosses or touches a listed line or
// itself), the splitting of the lines into arcs at those points, and the
// checks that run on the network: heights at nodes and dangling arcs.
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
#include <vector>

#include "export.h"
#include "controles/salida_control.h"
#include "vexo/fichero_vexo.h"

// A point where a line crosses or touches a listed line (or itself).
struct CCorte {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;          // this line's height there
  int32_t otra = 0;       // entity index of the other line
  int32_t z_otra = 0;     // the other line's height there
  int32_t segmento = 0;   // first point of the segment of this line it lies on
};

// One listed line of the network.
struct CArco {
  int32_t entidad = 0;  // position in the loaded drawing; -1 once deleted
  bool inicio_libre = false;
  bool fin_libre = false;
  std::vector<CCorte> cortes;
};

// Results of the network's exports.
inline constexpr int32_t kRedHecha = 0;
inline constexpr int32_t kRedArgumentoInvalido = 96;  // units, interval: no division can be made
inline constexpr int32_t kRedTareasNoCreadas = 99;
inline constexpr int32_t kRedDibujoNoAbierto = 100;
inline constexpr int32_t kRedCodigosNoAbiertos = 101;
inline constexpr int32_t kRedSinMemoria = 102;

class CTramificador {
 public:
  // The splitting form: no task file, every tolerance 0; loads.
  CTramificador(const std::string& ruta_dibujo, const std::string& ruta_codigos, int32_t modo, int32_t& resultado);
  // The checking form: opens the task file "<drawing>.<name>.task.xml" (99
  // when it cannot be created), refuses units of 0 or less, and with
  // `divide_por_equidistancia` a contour interval of 0 or less (96), then
  // loads. correccion and error are the first and second tolerances,
  // truncated toward zero. Only a correcting tolerance above 0 changes the
  // drawing; without one it is opened read-only.
  CTramificador(const std::string& ruta_dibujo, const std::string& ruta_codigos, const std::string& nombre_tarea,
                double correccion, double error, int32_t unidades, int32_t desplazamiento, int32_t equidistancia,
                bool divide_por_equidistancia, int32_t& resultado);
  ~CTramificador();
  CTramificador(const CTramificador&) = delete;
  CTramificador& operator=(const CTramificador&) = delete;

  // 0, 100 (drawing not opened or damaged) or 101 (code list not opened).
  // The drawing is opened read-write only when `escribe`.
  int32_t Carga(bool escribe);
  // Finds the crossings of the arcs, their order and their free ends.
  void ConstruyeRed();
  // Splits every arc with crossings into pieces; 0, or 8 when a write failed.
  int32_t Tramifica();
  // The node-height check; 0, or 8 when a write failed.
  int32_t ErroresZ();
  // The dangling-arc check; 0, or 8 when a write failed.
  int32_t ArcosColgantes();

  // Ends the task file; false when a write into it failed.
  bool CierraTareas();

  int32_t tolerancia_fleco = 0;
  int32_t tolerancia_busqueda = 0;
  int32_t tolerancia_correccion = 0;
  int32_t tolerancia_error = 0;
  int32_t errores = 0;
  int32_t correcciones = 0;
  std::vector<CArco> arcos;

 private:
  struct CNodo {
    int32_t x = 0;
    int32_t y = 0;
    int32_t izquierdo = -1;
    int32_t derecho = -1;
  };
  // Walks the node tree: a node within 2 units in x and y gives its point;
  // otherwise the point becomes a new node (when `inserta`).
  void BuscaNodo(int32_t& x, int32_t& y, bool inserta);
  // Segment a of arc ia against segment c of arc ib, before node snapping:
  // the point (x, y) where they cross or touch, with the rules on line ends.
  bool CortaSegmentos(std::size_t ia, int32_t a, std::size_t ib, int32_t c, bool propio, int32_t& x,
                      int32_t& y);
  void OrdenaCortes(CArco& arco);
  void ExtremosLibres(CArco& arco);
  CEntidad& Entidad(const CArco& arco) { return *dibujo_.entidades[static_cast<std::size_t>(arco.entidad)]; }
  bool LlevaPrimerCodigo(const CArco& arco) const;

  // The checks' parts.
  bool EscribeErrorZ(CArco& arco, std::size_t desde, std::size_t hasta);
  int32_t CorrigeAlturas(CArco& arco, const std::vector<std::size_t>& nodos_corregidos);
  void BuscaCercanos();
  int32_t EscribeFlecos();
  void EscribeExtremosLibres();
  void Item(int severidad, const std::string& titulo, int32_t x, int32_t y, int32_t z,
            const std::vector<int32_t>& entidades);

  std::vector<CNodo> nodos_;
  // Task file of the checks (module "SEGMARU"); none when splitting.
  std::unique_ptr<SalidaControl> salida_;
  double Metros(int64_t valor) const { return salida_ ? salida_->Metros(valor) : static_cast<double>(valor) * 0.001; }
  int32_t equidistancia_ = 0;
  CFicheroVexo dibujo_;
  std::string ruta_dibujo_;
  std::string ruta_codigos_;
  std::vector<int32_t> codigos_;
  int32_t modo_ = 0;
};

// Splits the listed lines of the drawing at their crossings. *modo: -1 and 1
// record no crossing where two lines only meet end to end; -2 intersects
// only pairs in which a line carries the list's first code; other values
// every pair. 0 done, 100 drawing not opened or damaged, 101 code list not
// opened, 8 a write failed, 102 memory ran out.
VELANTRA_EXPORT int32_t TRAMIFICAR(const char* dibujo, const char* codigos, const int32_t* modo);
// Heights of listed lines at their nodes: small differences corrected,
// larger ones reported in "<drawing>.<name>.task.xml". With a correcting
// tolerance below 1 nothing is corrected and the drawing is only read.
// 102 when memory runs out.
VELANTRA_EXPORT int32_t ErroresZ2(const char* dibujo, const char* codigos, const char* nombre,
                                  const double* tolerancia_correccion, const double* tolerancia_error,
                                  int32_t* cuenta, const int32_t* unidades, const int32_t* desplazamiento,
                                  const int32_t* equidistancia);
// Free ends of listed lines: short pieces deleted or trimmed, ends that stop
// near another line reported. 102 when memory runs out. With a trimming
// tolerance below 1 nothing is deleted or trimmed and the drawing is only read.
VELANTRA_EXPORT int32_t BuscarArcosColgantes(const char* dibujo, const char* codigos, const char* nombre,
                                             const double* tolerancia_fleco, const double* tolerancia_busqueda,
                                             int32_t* cuenta, const int32_t* unidades,
                                             const int32_t* desplazamiento);
