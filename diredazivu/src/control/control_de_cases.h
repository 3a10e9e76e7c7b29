// ControlDeCases: the seam between two cartographies of different scale in
// one drawing, along the lines of the zone-limit code: the lines ending at
// the limit must pair across it, and every polygon along the limit must have
// a partner of the other scale sharing its chain of limit lines.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. On one drawing, calls that only read it run together; a call that
// rewrites it holds the drawing's lock, and a call that meets it is refused
// with its "not opened" status, as when another process holds it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "control/extremos.h"
#include "export.h"
#include "task/fichero_tareas.h"
#include "topologia/control_topologico.h"
#include "vexo/fichero_vexo.h"

enum ResultadoControlDeCases : int {
  kCasesHecho = 0,
  kCasesParametrosNoLeidos = 1,  // not opened, shorter than 12 lines, or units of 0 or less
  kCasesDibujoNoAbierto = 2,
  kCasesTareasNoCreadas = 3,
  kCasesTopologiaNoCargada = 100,  // plus the CTopologia::Carga result
};

class CControlDeCases {
 public:
  int Ejecuta(const std::string& ruta_parametros);
  int32_t Items() const { return items_; }

 private:
  // Chains of zone-limit lines (sorted entity indexes) of one polygon.
  using Cadenas = std::vector<std::vector<int>>;

  bool LeeParametros(const std::string& ruta);
  void Continuidad();
  void ContinuidadEnPunto(const vexo::Point& p);
  bool Emparejan(const CEntidad& a, const CEntidad& b) const;
  int CompruebaCases();
  Cadenas Encadena(const std::vector<int>& lineas) const;
  const Cadenas& CadenasDe(std::size_t fila, std::size_t poligono);
  void BuscaCase(std::size_t fila, std::size_t poligono, const std::vector<int>& cadena);
  void ComparaCase(const CPoligono& p, const CPoligono& q);
  void Item(const char* titulo, const vexo::Point& punto, const std::vector<int>& entidades);

  std::string ruta_dibujo_;
  std::string ruta_tareas_;
  int32_t limite_ = 0;                 // L
  int32_t excluidos_[4] = {0, 0, 0, 0};  // E1 to E4
  double escala_ = 1;
  double desplazamiento_ = 0;
  FilasTopologicas filas_;
  std::vector<std::vector<Cadenas>> cadenas_;  // per row and polygon, built on first use
  std::vector<std::vector<char>> con_cadenas_;
  CFicheroVexo dibujo_;
  CMapaDeExtremos candidatas_;  // lines that may continue the zone-limit lines
  CFicheroTareas tareas_;
  int32_t items_ = 0;
};

// Parameter-file path, count of items out. 0 done; 1 the parameter file not
// read, shorter than 12 lines or with units of 0 or less; 2 the drawing file
// not opened; 3 the task file not created; 100 + n an enclosure topology
// failed to load (CTopologia::Carga result n; the task file holds the items
// written before). *count: items written, whatever the result.
VELANTRA_EXPORT int32_t ControlDeCases(char* parametros, int32_t* count);
