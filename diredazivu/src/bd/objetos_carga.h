// The library's process-wide objects, built when the library is loaded and
// destroyed, in reverse order, when it is unloaded.
#pragma once
#include <cstdint>
#include <vector>

#include "bd/conexion_bd.h"

// One record of the transformation list that BinTrans fills from its
// parameter file: five values in the order of the file's fields.
struct CParametroTransformacion {
  double valor1 = 0.0;
  double valor2 = 0.0;
  int32_t valor3 = 0;
  double valor4 = 0.0;
  double valor5 = 0.0;
};
extern std::vector<CParametroTransformacion> lista_transformaciones;

// The library's application object: constructed at load, never initialised.
class CfolquetApp {
 public:
  CfolquetApp() = default;
  // The initialisation step; nothing runs it.
  bool InitInstance() { return true; }
};
extern CfolquetApp theApp;
