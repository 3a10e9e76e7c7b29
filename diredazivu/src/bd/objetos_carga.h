// The library's process-wide objects, built when the library is loaded and
// destroyed, in reverse order, when it is unloaded.
#pragma once
#include <cstdint>
#include <vector>

#include "bd/conexion_bd.h"

// The library's application object: constructed at load, never initialised.
class CfolquetApp {
 public:
  CfolquetApp() = default;
  // The initialisation step; nothing runs it.
  bool InitInstance() { return true; }
};
extern CfolquetApp theApp;
