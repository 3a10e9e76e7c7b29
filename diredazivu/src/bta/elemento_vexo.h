// The geometry of one entity as the BTA translation hands it to the
// shapefile and dBASE writers: its extents and its points.
#pragma once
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
