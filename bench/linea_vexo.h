// A line record of the drawing format, appended to a drawing's bytes: the
// benchmarks that build drawings of points and lines under one code.
#pragma once
#include <string>
#include <vector>

#include "vexo/codec.h"

namespace linea_vexo {

inline void anade(std::vector<unsigned char>& d, const std::vector<vexo::Point>& puntos,
                  const std::string& codigo = "100") {
  vexo::Record rec;
  vexo::set_code(rec.header, codigo);
  rec.points = puntos;
  rec.header.point_count = static_cast<uint16_t>(puntos.size());
  rec.header.extents = vexo::point_extents(rec.points);
  vexo::encode_record(rec, d);
}

}  // namespace linea_vexo
