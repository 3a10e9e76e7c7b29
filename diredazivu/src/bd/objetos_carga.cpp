// Defined in one file, in this order, so that they are built in this order
// at load and destroyed in the reverse order at unload.
#include "bd/objetos_carga.h"

CfolquetApp theApp;
