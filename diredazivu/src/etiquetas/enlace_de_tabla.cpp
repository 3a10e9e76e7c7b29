/*
 * Points a record at one row of an attribute table, reusing its first link to that table before
 * adding one.
 */
#include "etiquetas/enlace_de_tabla.h"

EnlaceDeTabla pon_enlace_de_tabla(vexo::Record& r, int32_t tabla, int32_t clave) {
  const auto t = static_cast<int16_t>(tabla);
  const std::size_t n = r.header.link_count;
  for (std::size_t i = 0; i < n && i < r.links.size(); ++i) {
    vexo::Link& l = r.links[i];
    if (l.table != t) continue;
    if (l.mslink == clave) return EnlaceDeTabla::kYaEstaba;
    l.mslink = clave;
    return EnlaceDeTabla::kPuesto;
  }
  if (n >= static_cast<std::size_t>(vexo::kMaxLinks)) return EnlaceDeTabla::kSinSitio;
  // Makes the new link land at index n: with a count of 2 and 3 stored links, the third is
  // dropped.
  r.links.resize(n);
  vexo::Link nuevo;
  nuevo.table = t;
  nuevo.mslink = clave;
  r.links.push_back(nuevo);
  r.header.link_count = static_cast<uint8_t>(n + 1);
  return EnlaceDeTabla::kPuesto;
}
