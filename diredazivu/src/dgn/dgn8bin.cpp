// DGN8BIN: the DGN V8 import menu entry, which imports nothing.
#include "dgn/dgn8.h"

int32_t DGN8BIN(char*, int32_t, int32_t, int32_t) { return 0; }
