// A line record of the drawing format, appended to a drawing's bytes: the
// benchmarks that build drawings of points and lines under one code; and
// the height text (code 60, size 100) of the sheets with spot heights.
#pragma once
#include <span>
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

inline void anade_texto(std::vector<unsigned char>& d, const vexo::Point& p, const std::string& texto) {
  vexo::Header h;
  h.kind = vexo::kKindText;
  vexo::set_code(h, "60");
  h.words[vexo::kWordSize] = 100;
  std::vector<vexo::Point> puntos{p};
  vexo::put_text(puntos, texto);
  h.point_count = static_cast<uint16_t>(puntos.size());
  h.extents = vexo::point_extents(std::span<const vexo::Point>(&p, 1));
  vexo::encode_record(h, puntos, {}, d);
}

}  // namespace linea_vexo
