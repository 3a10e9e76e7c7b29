/*
 * Draws an error mark as a line record: a square around a point, with a link that carries the
 * marked table and mslink. escribe_marca has registro_marca build the record, then encodes it and
 * appends it with anade_al_final.
 */
#include "redtopo/marca_error.h"

#include <cstdio>

#include "redtopo/escritor_entidad.h"

namespace redtopo {

namespace {

// Corners in drawing order for each type, as signs of (x, y) offsets; every
// type runs clockwise, starting at the top-left, top-right or bottom-right.
constexpr int kEsquinas[3][4][2] = {
    {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}},
    {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}},
    {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}},
};

}  // namespace

bool registro_marca(const MarcaError& marca, int32_t medio_lado, vexo::Record& salida) {
  // tipo indexes kEsquinas, which has three rows; a rejected mark leaves salida untouched.
  if (marca.tipo < 0 || marca.tipo > 2) return false;
  vexo::Record r;
  r.header.kind = vexo::kKindLine;
  r.header.status = vexo::kStatusLive;
  char codigo[16];
  std::snprintf(codigo, sizeof codigo, "ERROR%d", marca.tipo + 1);
  vexo::set_code(r.header, codigo);
  r.header.link_count = 1;
  // Six points: centre, four corners, centre. The side from the last corner back to the first is
  // not drawn: the left one for tipo 0, the top for 1, the right for 2.
  r.header.point_count = 6;

  const vexo::Point centro{marca.x, marca.y, marca.z_centro};
  r.points.push_back(centro);
  for (const auto& e : kEsquinas[marca.tipo]) {
    r.points.push_back({static_cast<int32_t>(int64_t{marca.x} + int64_t{e[0]} * medio_lado),
                        static_cast<int32_t>(int64_t{marca.y} + int64_t{e[1]} * medio_lado), marca.z_esquina});
  }
  r.points.push_back(centro);
  r.header.extents = vexo::point_extents(r.points);

  vexo::Link enlace;
  enlace.table = marca.tabla;
  enlace.mslink = marca.mslink;
  r.links.push_back(enlace);
  salida = std::move(r);
  return true;
}

bool escribe_marca(int fd, const MarcaError& marca, int32_t medio_lado) {
  vexo::Record r;
  if (!registro_marca(marca, medio_lado, r)) return false;
  std::vector<unsigned char> bytes;
  vexo::encode_record(r, bytes);
  return anade_al_final(fd, bytes) >= 0;
}

}  // namespace redtopo
