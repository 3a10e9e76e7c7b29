// The link of a record to its row of one attribute table, as the raw passes
// set it.
#pragma once
#include <cstdint>

#include "vexo/codec.h"

enum class EnlaceDeTabla {
  kYaEstaba,  // the first link of the table already had the key: nothing changed
  kPuesto,    // the key set on that link, or a new link {table, key} added last
  kSinSitio,  // no link of the table and already 255 links: nothing changed
};

// The first link of `tabla` (compared as 16-bit) gets the key; a record
// without one gets the link {tabla, clave, empty code} after its links.
EnlaceDeTabla pon_enlace_de_tabla(vexo::Record& r, int32_t tabla, int32_t clave);
