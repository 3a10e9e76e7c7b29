// The geometry of one entity as the BTA translation hands it to the
// shapefile and dBASE writers: its extents and its points.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct CPuntoVexo {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

class CElementoVexo {
 public:
  virtual ~CElementoVexo() = default;
  double Xmin = 0.0, Ymin = 0.0, Xmax = 0.0, Ymax = 0.0, Zmin = 0.0, Zmax = 0.0;
  std::vector<CPuntoVexo> puntos;
};

// A line or a point feature.
class CLineaVexo : public CElementoVexo {};

// A text: its only point is the insertion point.
class CTextoVexo : public CElementoVexo {
 public:
  std::string texto;
};

// An enclosure polygon: its own points are the outer ring.
class CComplejoVexoConHuecos : public CElementoVexo {
 public:
  std::size_t NumeroDePuntos() const {
    std::size_t n = puntos.size();
    for (const auto& h : huecos) n += h->puntos.size();
    return n;
  }
  std::vector<std::unique_ptr<CElementoVexo>> huecos;
  int tipo = 3;
};
