/*
 * Finds the line ends that no other listed end shares, then marks them or snaps them onto a nearby
 * line. comprueba_nodos gathers the ends from the drawing, ArbolExtremos reduces them to the free
 * ones, and comprueba_extremos runs the tolerance A pass before the tolerance B pass. Both passes
 * use recorre_cercanos, which narrows the search with a grid and hands each end that is reached to
 * a callback. The list of free ends is the shared state: setting linea to -1 takes an end out of
 * every later step.
 */
#include "extremos.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fichero_red.h"
#include "geometria_red.h"

namespace segmaru {

void ArbolExtremos::inserta(const vexo::Point& p, int64_t linea) { entradas_.push_back({p, linea}); }

std::vector<ExtremoLibre> ArbolExtremos::libres() const {
  std::vector<std::size_t> orden(entradas_.size());
  for (std::size_t i = 0; i < orden.size(); ++i) orden[i] = i;
  std::sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
    const vexo::Point& pa = entradas_[a].p;
    const vexo::Point& pb = entradas_[b].p;
    if (pa.x != pb.x) return pa.x < pb.x;
    if (pa.y != pb.y) return pa.y < pb.y;
    return a < b;
  });
  std::vector<std::size_t> unicos;
  for (std::size_t k = 0; k < orden.size();) {
    // Equal points are neighbours after the sort, so a run of length one is a point entered once.
    // A run of two or more is dropped whole, not reduced to one entry.
    std::size_t fin = k + 1;
    while (fin < orden.size() && mismo_xy(entradas_[orden[fin]].p, entradas_[orden[k]].p)) ++fin;
    if (fin == k + 1) unicos.push_back(orden[k]);
    k = fin;
  }
  std::sort(unicos.begin(), unicos.end(), [&](std::size_t a, std::size_t b) {
    if (entradas_[a].p.x != entradas_[b].p.x) return entradas_[a].p.x < entradas_[b].p.x;
    return a > b;
  });
  std::vector<ExtremoLibre> libres;
  libres.reserve(unicos.size());
  for (std::size_t i : unicos) {
    const Entrada& e = entradas_[i];
    libres.push_back({e.linea, e.p.x, e.p.y, e.p.z});
  }
  return libres;
}

namespace {

// A grid over the free ends' positions, for finding the ends near a segment.
class RejillaExtremos {
 public:
  explicit RejillaExtremos(const std::vector<ExtremoLibre>& extremos) : extremos_(extremos) {
    if (extremos.empty()) return;
    x0_ = y0_ = std::numeric_limits<int64_t>::max();
    int64_t x1 = std::numeric_limits<int64_t>::min();
    int64_t y1 = x1;
    for (const ExtremoLibre& e : extremos) {
      x0_ = std::min<int64_t>(x0_, e.x);
      y0_ = std::min<int64_t>(y0_, e.y);
      x1 = std::max<int64_t>(x1, e.x);
      y1 = std::max<int64_t>(y1, e.y);
    }
    const double area = static_cast<double>(x1 - x0_ + 1) * static_cast<double>(y1 - y0_ + 1);
    // Aims at about one end per cell; the minimum of 1 keeps the divisions below valid.
    lado_ = std::max<int64_t>(1, static_cast<int64_t>(std::sqrt(area / static_cast<double>(extremos.size()))));
    nx_ = (x1 - x0_) / lado_ + 1;
    ny_ = (y1 - y0_) / lado_ + 1;
    // Ends lying almost in a row would give far too many cells, so the side doubles until the grid
    // is in proportion to the ends. For 100 ends with x from 0 to 9999 and equal y, side 10 gives
    // 1000 cells against a limit of 416; side 20 gives 500 and side 40 gives 250, which is
    // accepted.
    while (nx_ * ny_ > 4 * static_cast<int64_t>(extremos.size()) + 16) {
      lado_ *= 2;
      nx_ = (x1 - x0_) / lado_ + 1;
      ny_ = (y1 - y0_) / lado_ + 1;
    }
    inicio_.assign(static_cast<std::size_t>(nx_ * ny_ + 1), 0);
    for (const ExtremoLibre& e : extremos) ++inicio_[celda(e.x, e.y) + 1];
    for (std::size_t i = 1; i < inicio_.size(); ++i) inicio_[i] += inicio_[i - 1];
    indices_.resize(extremos.size());
    // A copy of the cell starts serves as write positions, leaving inicio_ intact as the bounds
    // that en_caja reads.
    std::vector<uint32_t> lleno(inicio_.begin(), inicio_.end() - 1);
    for (uint32_t k = 0; k < extremos.size(); ++k) indices_[lleno[celda(extremos[k].x, extremos[k].y)]++] = k;
  }

  // Calls f(k) for every end k inside the box (bounds included).
  template <typename F>
  void en_caja(const Caja& c, F&& f) const {
    // Without ends the grid was never built and inicio_ is empty, so nothing below may index it.
    if (extremos_.empty()) return;
    const int64_t qx0 = std::max(c.xmin, x0_);
    const int64_t qy0 = std::max(c.ymin, y0_);
    const int64_t qx1 = std::min(c.xmax, x0_ + nx_ * lado_ - 1);
    const int64_t qy1 = std::min(c.ymax, y0_ + ny_ * lado_ - 1);
    if (qx0 > qx1 || qy0 > qy1) return;
    for (int64_t cy = (qy0 - y0_) / lado_; cy <= (qy1 - y0_) / lado_; ++cy) {
      for (int64_t cx = (qx0 - x0_) / lado_; cx <= (qx1 - x0_) / lado_; ++cx) {
        const std::size_t id = static_cast<std::size_t>(cy * nx_ + cx);
        for (uint32_t i = inicio_[id]; i < inicio_[id + 1]; ++i) {
          const ExtremoLibre& e = extremos_[indices_[i]];
          // Cells at the rim reach beyond the box, so each end is tested again by its own
          // position.
          if (c.contiene(e.x, e.y)) f(indices_[i]);
        }
      }
    }
  }

 private:
  std::size_t celda(int64_t x, int64_t y) const {
    return static_cast<std::size_t>(((y - y0_) / lado_) * nx_ + (x - x0_) / lado_);
  }

  const std::vector<ExtremoLibre>& extremos_;
  int64_t x0_ = 0, y0_ = 0, lado_ = 1, nx_ = 0, ny_ = 0;
  std::vector<uint32_t> inicio_;
  std::vector<uint32_t> indices_;
};

Caja caja_de(const ExtremoLibre& e, int32_t tol) {
  // Widened to 64 bits first, since a coordinate near the int32_t limit would overflow when the
  // tolerance is added.
  return {int64_t{e.x} - tol, int64_t{e.y} - tol, int64_t{e.x} + tol, int64_t{e.y} + tol};
}

bool toca_extension(const Caja& c, const vexo::Extents& e) {
  return c.toca(e.min_x, e.min_y, e.max_x, e.max_y);
}

// Goes through the live listed lines in file order and, for each, through
// the unresolved free ends of other lines whose box (the end plus or minus
// tol) meets the line's stored extents, in free-end order; `accion` is called
// for those the line's points reach (toca_caja). Lines and ends are read as
// they stand when reached, so edits made by earlier calls count.
template <typename Accion>
void recorre_cercanos(Contexto& ctx, FicheroRed& fichero, std::vector<ExtremoLibre>& libres, int32_t tol,
                      Accion&& accion) {
  // Built once for the whole pass. It stays valid because the callbacks change only the linea of
  // an end, not its position.
  const RejillaExtremos rejilla(libres);
  struct Candidato {
    uint32_t extremo;
    int32_t segmento;
  };
  std::vector<Candidato> candidatos;
  std::vector<int32_t> segmentos;
  for (vexo::Record& r : fichero.registros()) {
    if (!es_linea_viva(r) || !ctx.coincide(r)) continue;
    const int64_t offset = static_cast<int64_t>(r.offset);
    candidatos.clear();
    for (std::size_t s = 0; s + 1 < r.points.size(); ++s) {
      const vexo::Point& a = r.points[s];
      const vexo::Point& b = r.points[s + 1];
      const Caja zona{int64_t{std::min(a.x, b.x)} - tol, int64_t{std::min(a.y, b.y)} - tol,
                      int64_t{std::max(a.x, b.x)} + tol, int64_t{std::max(a.y, b.y)} + tol};
      rejilla.en_caja(zona, [&](uint32_t k) {
        // Leaving out the line's own ends also means that a snap never alters the record being
        // walked, as the callback edits the line the end belongs to.
        if (libres[k].linea != -1 && libres[k].linea != offset) {
          candidatos.push_back({k, static_cast<int32_t>(s)});
        }
      });
    }
    if (candidatos.empty()) continue;
    // One end can be near several segments. Sorting brings its entries together, so the callback
    // runs at most once per end and line, with the segments in ascending order.
    std::sort(candidatos.begin(), candidatos.end(), [](const Candidato& a, const Candidato& b) {
      return a.extremo != b.extremo ? a.extremo < b.extremo : a.segmento < b.segmento;
    });
    for (std::size_t i = 0; i < candidatos.size();) {
      const uint32_t k = candidatos[i].extremo;
      segmentos.clear();
      for (; i < candidatos.size() && candidatos[i].extremo == k; ++i) segmentos.push_back(candidatos[i].segmento);
      ExtremoLibre& e = libres[k];
      if (e.linea == -1) continue;
      const Caja caja = caja_de(e, tol);
      if (!toca_extension(caja, r.header.extents)) continue;
      PuntoXY punto;
      if (toca_caja(caja, r.points, punto, segmentos) != 0) accion(e, punto);
    }
  }
}

void marca_extremo(Contexto& ctx, const ExtremoLibre& e) {
  ctx.marca({e.x, e.y, e.z, e.z, 0, 0, kMarcaError2});
}

// Ends within A of another listed line are marked; the others are left for
// the snapping.
void extremos_cercanos(Contexto& ctx, FicheroRed& fichero, std::vector<ExtremoLibre>& libres) {
  recorre_cercanos(ctx, fichero, libres, ctx.tol_a, [&](ExtremoLibre& e, const PuntoXY&) {
    marca_extremo(ctx, e);
    // Resolved here, the end gets no second marker from another line and is left alone by the
    // snapping.
    e.linea = -1;
  });
}

double largo_3d(const vexo::Point& a, const vexo::Point& b) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double dz = static_cast<double>(b.z) - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ajusta_extremos(Contexto& ctx, FicheroRed& fichero, std::vector<ExtremoLibre>& libres) {
  // Ends of lines whose code matches a '~' pattern stay as they are; two-point
  // lines shorter than B go.
  for (ExtremoLibre& e : libres) {
    // Ends marked under tolerance A are skipped, so a short line is deleted only if at least one
    // of its free ends is still unresolved.
    if (e.linea == -1) continue;
    vexo::Record* linea = fichero.en(e.linea);
    if (!linea) continue;
    if (ctx.coincide(*linea).tilde) {
      e.linea = -1;
    } else if (linea->points.size() == 2 && largo_3d(linea->points[0], linea->points[1]) < ctx.tol_b) {
      fichero.borra(*linea);
      e.linea = -1;
    }
  }

  // Each end moves onto the first line (in file order) that reaches its box.
  recorre_cercanos(ctx, fichero, libres, ctx.tol_b, [&](ExtremoLibre& e, const PuntoXY& punto) {
    vexo::Record* linea = fichero.en(e.linea);
    // Clearing it makes the first line that reaches the end the one that counts; later lines no
    // longer see it.
    e.linea = -1;
    if (!linea || linea->points.empty()) return;
    // The free end keeps the position it was found at, which tells whether it is the first or the
    // last point. Only x and y move; the point keeps its z.
    vexo::Point& movido = mismo_xy(linea->points.front(), {e.x, e.y, 0}) ? linea->points.front()
                                                                          : linea->points.back();
    movido.x = punto.x;
    movido.y = punto.y;
    vexo::Extents& ext = linea->header.extents;
    // The extents are only ever widened, so they take in the new position but do not shrink from
    // the old one. They must be updated because recorre_cercanos tests the stored extents when it
    // reaches this line later.
    ext.min_x = std::min(ext.min_x, punto.x);
    ext.min_y = std::min(ext.min_y, punto.y);
    ext.max_x = std::max(ext.max_x, punto.x);
    ext.max_y = std::max(ext.max_y, punto.y);
    fichero.reescribe(*linea);
  });

  for (const ExtremoLibre& e : libres) {
    if (e.linea != -1) marca_extremo(ctx, e);
  }
}

}  // namespace

bool comprueba_extremos(Contexto& ctx, const ArbolExtremos& arbol) {
  std::vector<ExtremoLibre> libres = arbol.libres();
  if (ctx.tol_a <= 0 && ctx.tol_b <= 0) {
    for (const ExtremoLibre& e : libres) marca_extremo(ctx, e);
    return true;
  }
  if (libres.empty()) return true;
  FicheroRed fichero;
  if (!abre_dibujo(fichero, ctx)) return false;
  // A goes first because it removes ends from the list. With A = 2 and B = 10, an end 1 unit from
  // a line is marked and stays put, one 6 units away is snapped, and one 15 units away is marked
  // at the end. With B at 0, ends beyond A get no marker.
  if (ctx.tol_a > 0) extremos_cercanos(ctx, fichero, libres);
  if (ctx.tol_b > 0) ajusta_extremos(ctx, fichero, libres);
  return true;
}

bool comprueba_nodos(Contexto& ctx) {
  ArbolExtremos arbol;
  {
    // The inner block drops this load before comprueba_extremos opens the drawing again, so the
    // records are not held twice.
    FicheroRed fichero;
    if (!abre_dibujo(fichero, ctx)) return false;
    for (const vexo::Record& r : fichero.registros()) {
      if (!es_linea_viva(r) || !ctx.coincide(r)) continue;
      const int64_t offset = static_cast<int64_t>(r.offset);
      // A closed line enters the same point twice and therefore has no free end.
      arbol.inserta(r.points.front(), offset);
      arbol.inserta(r.points.back(), offset);
    }
  }
  return comprueba_extremos(ctx, arbol);
}

}  // namespace segmaru
