// Build parameters of a terrain model: height window, height step, longest
// side kept, crossing-height rule, model code, switches and the four code
// tables that choose vertex sources and break lines.
#pragma once
#include <string>

#include "tesalin_api.h"
#include "vexo_tab.h"

namespace Nodera {

class TESALIN_API CDataTriangulacion {
 public:
  CDataTriangulacion() = default;
  CDataTriangulacion(const CDataTriangulacion&) = default;
  CDataTriangulacion& operator=(const CDataTriangulacion&) = default;
  virtual ~CDataTriangulacion();

  // An integer height lies in the window when CotaMinima x precision <= z <=
  // CotaMaxima x precision.
  bool CotaDentro(int z, double precision) const;

  double CotaMinima = 0.01;      // model units
  double CotaMaxima = 5000.0;    // model units
  double Equidistancia = 1.0;    // height step of the height interpolation
  double LadoMaximo = 0.0;       // longest side kept; 0 or less keeps all
  // Height of a node where break lines cross: 1 mean, 2 higher, 3 lower,
  // otherwise the height of the vertex entered first.
  int CotaCruce = 1;
  std::string Codigo = "TRIANG";
  int ConRupturas = 1;
  int InterpolaCotas = 0;
  int ConLimites = 1;
  CVexoTab CodigosVertices;    // table 1: codes giving vertices
  CVexoTab CodigosRupturas;    // table 2: codes also giving break lines
  CVexoTab ExcluidosVertices;  // table 3: excluded from table 1
  CVexoTab ExcluidosRupturas;  // table 4: excluded from table 2
};

}  // namespace Nodera
