// Exports on terrain models: extents of a model file.
#pragma once
#include <cstdint>

#include "export.h"

// The plan extents stored in the model's header. 0 done; 1 the model could
// not be read (nothing written).
VELANTRA_EXPORT int32_t DameMaxMinMdt(const char* modelo, int32_t* xmin, int32_t* ymin, int32_t* xmax,
                                      int32_t* ymax);
