// CControlEjes: axis lines (centre lines of roads and the like) joined into
// axes where lines of one code and links continue one another, turned to
// their axis's direction and checked for height jumps and free axes.
#pragma once
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "controles/salida_control.h"
#include "vexo/fichero_vexo.h"

// A node where axis lines end.
struct CExtremoEje {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t primera = 0;   // entity index; -1 once consumed by an axis
  int32_t segunda = -1;  // -1 none, an entity index, -2 a junction of more than two lines
};

struct CEje {
  vexo::Point inicio;
  vexo::Point fin;
  bool inicio_libre = false;
  bool fin_libre = false;
  std::vector<int32_t> entidades;  // entity index + 1 in axis order; negative while to be reversed
};

class CControlEjes {
 public:
  CControlEjes(CFicheroVexo& dibujo, SalidaControl& salida) : dibujo_(dibujo), salida_(salida) {}

  void RegistraExtremos(const std::vector<int32_t>& codigos);
  void FormaEjes();
  void OrientaEjes();
  // 0, or 8 when a reversed line could not be written.
  int32_t Comprueba();

  std::vector<CExtremoEje> extremos;
  std::vector<CEje> ejes;

 private:
  void RegistraExtremo(const CExtremoEje& nuevo);
  CEntidad& Linea(int32_t entidad_mas_uno) {
    return *dibujo_.entidades[static_cast<std::size_t>(std::abs(entidad_mas_uno) - 1)];
  }
  void Salto(const vexo::Point& donde, int32_t z1, int32_t z2, int32_t linea_a, int32_t linea_b);
  void ExtremosEntreEjes();

  CFicheroVexo& dibujo_;
  SalidaControl& salida_;
  std::deque<int32_t> cadena_;
  // While registering: by point (x, y), the positions in `extremos` of the
  // ends there that a new end may still join, ascending.
  std::unordered_map<int64_t, std::vector<std::size_t>> abiertos_;
};
