// Fixtures of the polygon-edit tests: records written in the text form of
// vexotext, a drawing with its topology, dumps compared without offsets.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "topologia_prueba.h"
#include "dibujo_prueba.h"

namespace poligonos_prueba {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// A line record: `atributos` go on the record line; points "x y z".
inline std::string linea(const std::string& atributos, const std::vector<std::string>& puntos,
                         const std::vector<std::string>& enlaces = {}) {
  std::string r = "record " + atributos + "\n";
  for (const auto& p : puntos) r += "  point " + p + "\n";
  for (const auto& l : enlaces) r += "  link " + l + "\n";
  return r + "end\n";
}

inline std::string texto(const std::string& atributos, const std::string& contenido, const std::string& punto,
                         const std::vector<std::string>& enlaces = {}) {
  std::string r = "record kind=T " + atributos + "\n  point " + punto + "\n  text \"" + contenido + "\"\n";
  for (const auto& l : enlaces) r += "  link " + l + "\n";
  return r + "end\n";
}

// The closed square line (x, y)-(x + lado, y + lado), counter-clockwise.
inline std::string cuadrado(const std::string& atributos, int x, int y, int lado, int z = 0,
                            const std::vector<std::string>& enlaces = {}) {
  auto p = [&](int a, int b) { return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(z); };
  return linea(atributos, {p(x, y), p(x + lado, y), p(x + lado, y + lado), p(x, y + lado), p(x, y)}, enlaces);
}

// The record as deleted: status " " on its record line.
inline std::string borrado(const std::string& registro) {
  return "record status=\" \"" + registro.substr(std::string("record").size());
}

inline std::string junta(const std::vector<std::string>& registros) {
  std::string t;
  for (const auto& r : registros) t += r;
  return t;
}

// A drawing made of records, with the offsets of each (topologia_prueba::Hoja).
struct Hoja : topologia_prueba::Hoja {
  explicit Hoja(const std::vector<std::string>& registros) : topologia_prueba::Hoja(junta(registros)) {}
  std::string resumen() const { return dibujo_prueba::resumen_de(vexotext::dump_file(ruta)); }
  std::string escribe(const std::string& nombre, const std::string& contenido) const {
    const std::string r = dir.file(nombre);
    testsupport::write_file(r, contenido);
    return r;
  }
  void topologia(const std::vector<topologia_prueba::RegistroTopo>& registros,
                 const std::string& nombre = "hoja.top") const {
    topologia_prueba::escribe_topologia(dir.file(nombre), registros);
  }
};

// A polygon whose outer ring is the one closed line `linea` (extents given).
inline topologia_prueba::RegistroTopo recinto(const Hoja& h, int32_t id, double area, int linea, int centroide,
                                              topo::CabeceraPoligono ext) {
  auto r = topologia_prueba::poligono(id, area, {h.ref(linea)}, centroide < 0 ? -1 : h.ref(centroide), 0, ext);
  r.c.interior_x = (ext.xmin + ext.xmax) / 2;
  r.c.interior_y = (ext.ymin + ext.ymax) / 2;
  return r;
}

inline std::string resumen_de_texto(const std::vector<std::string>& registros) {
  return dibujo_prueba::resumen_de_texto(junta(registros));
}

}  // namespace poligonos_prueba
