// DGN V8 entry points and the start-up of the DGN kit.
//
// DGN8BIN may run beside any call: it does nothing. runBINDGN8
// (dgn8/run_bindgn8.h) may run beside another: each call uses the kit
// through services of its own.
#pragma once
#include <cstdint>

#include "export.h"

// The DGN V8 import entry: does nothing and returns 0.
VELANTRA_EXPORT int32_t DGN8BIN(char* dgn, int32_t offset, int32_t codeWidth, int32_t units);
