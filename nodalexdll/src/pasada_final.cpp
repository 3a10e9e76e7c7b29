#include "pasada_final.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "geometria_anillo.h"
#include "topo/codec.h"

namespace nodalex {

namespace {

constexpr int16_t kHuecoEscrito = -2;

// A face of the first pass with its references; its ring is built once,
// when first needed, and its band index once the ring has been tested often.
struct Cara {
  topo::CabeceraPoligono c;
  std::vector<int32_t> referencias;
  std::vector<vexo::Point> anillo;
  bool montado = false;
  int pruebas = 0;
  bool indice_probado = false;
  std::unique_ptr<IndiceAnillo> indice;  // few faces get one: kept apart
};

// A uniform grid of about `n` cells over an extent, each cell listing items
// (positions 0..) in the order they were given.
class Rejilla {
 protected:
  void ajusta(const Extension& e, std::size_t n) {
    e_ = e;
    const int64_t lado = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(std::max<std::size_t>(n, 1)))));
    ancho_ = (int64_t{e_.xmax} - e_.xmin) / lado + 1;
    alto_ = (int64_t{e_.ymax} - e_.ymin) / lado + 1;
    nx_ = columna(e_.xmax) + 1;
  }

  bool rango(const Extension& c, std::size_t& c0, std::size_t& c1, std::size_t& f0, std::size_t& f1) const {
    if (c.xmax < e_.xmin || c.xmin > e_.xmax || c.ymax < e_.ymin || c.ymin > e_.ymax) return false;
    c0 = columna(std::max(c.xmin, e_.xmin));
    c1 = columna(std::min(c.xmax, e_.xmax));
    f0 = fila(std::max(c.ymin, e_.ymin));
    f1 = fila(std::min(c.ymax, e_.ymax));
    return true;
  }

  template <typename F>
  void recorre(const Extension& c, F&& f) const {
    std::size_t c0, c1, f0, f1;
    if (!rango(c, c0, c1, f0, f1)) return;
    for (std::size_t fy = f0; fy <= f1; ++fy) {
      for (std::size_t cx = c0; cx <= c1; ++cx) f(fy * nx_ + cx);
    }
  }

  // Lists item i in every cell `celdas(i, f)` passes to f. False, with
  // nothing kept, when the items would fill more than `limite` places.
  template <typename Celdas>
  bool reparte(std::size_t n, std::size_t limite, Celdas&& celdas) {
    const std::size_t total_celdas = nx_ * (fila(e_.ymax) + 1);
    std::vector<uint32_t> cuenta(total_celdas + 1, 0);
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
      celdas(i, [&](std::size_t celda) { ++cuenta[celda + 1], ++total; });
      if (total > limite) return false;
    }
    for (std::size_t i = 1; i <= total_celdas; ++i) cuenta[i] += cuenta[i - 1];
    inicio_ = cuenta;
    items_.resize(total);
    for (std::size_t i = 0; i < n; ++i) {
      celdas(i, [&](std::size_t celda) { items_[cuenta[celda]++] = static_cast<uint32_t>(i); });
    }
    return true;
  }

  std::span<const uint32_t> en_celda(std::size_t celda) const {
    return std::span<const uint32_t>(items_).subspan(inicio_[celda], inicio_[celda + 1] - inicio_[celda]);
  }

  // The cell of a point inside the extent.
  std::size_t celda(int32_t x, int32_t y) const { return fila(y) * nx_ + columna(x); }

  Extension e_;

 private:
  int64_t ancho_ = 1;
  int64_t alto_ = 1;
  std::size_t nx_ = 1;
  std::vector<uint32_t> inicio_;
  std::vector<uint32_t> items_;

  std::size_t columna(int32_t x) const { return static_cast<std::size_t>((int64_t{x} - e_.xmin) / ancho_); }
  std::size_t fila(int32_t y) const { return static_cast<std::size_t>((int64_t{y} - e_.ymin) / alto_); }
};

// Boxes in a grid over their joint extent: the boxes holding a point are
// among those of the point's cell, listed in the order they were given.
class RejillaCajas : public Rejilla {
 public:
  // False when the boxes cover so many cells that the grid would not pay.
  bool construye(const std::vector<const topo::CabeceraPoligono*>& cajas) {
    if (cajas.empty()) return false;
    Extension e{cajas[0]->xmin, cajas[0]->ymin, cajas[0]->xmax, cajas[0]->ymax};
    for (const auto* c : cajas) {
      e.xmin = std::min(e.xmin, c->xmin);
      e.ymin = std::min(e.ymin, c->ymin);
      e.xmax = std::max(e.xmax, c->xmax);
      e.ymax = std::max(e.ymax, c->ymax);
    }
    ajusta(e, cajas.size());
    return reparte(cajas.size(), 16 * cajas.size() + 64, [&](std::size_t i, auto&& f) {
      const auto* c = cajas[i];
      recorre({c->xmin, c->ymin, c->xmax, c->ymax}, f);
    });
  }

  // Positions, among the boxes given, of those whose cell holds the point.
  std::span<const uint32_t> en(int32_t x, int32_t y) const {
    if (x < e_.xmin || x > e_.xmax || y < e_.ymin || y > e_.ymax) return {};
    return en_celda(celda(x, y));
  }
};

struct PuntoXY {
  int32_t x = 0;
  int32_t y = 0;
};

// Points given in ascending y, in a grid over their extent, to list those
// inside a box or within a range of y.
class RejillaPuntos : public Rejilla {
 public:
  void construye(std::vector<PuntoXY> puntos) {
    puntos_ = std::move(puntos);
    ys_.clear();
    ys_.reserve(puntos_.size());
    for (const PuntoXY& p : puntos_) ys_.push_back(p.y);
    if (puntos_.empty()) return;
    Extension e{puntos_[0].x, puntos_[0].y, puntos_[0].x, puntos_[0].y};
    for (const PuntoXY& p : puntos_) {
      e.xmin = std::min(e.xmin, p.x);
      e.ymin = std::min(e.ymin, p.y);
      e.xmax = std::max(e.xmax, p.x);
      e.ymax = std::max(e.ymax, p.y);
    }
    ajusta(e, puntos_.size());
    reparte(puntos_.size(), puntos_.size(), [&](std::size_t i, auto&& f) {
      recorre({puntos_[i].x, puntos_[i].y, puntos_[i].x, puntos_[i].y}, f);
    });
  }

  // The positions of the points inside the box (edges included), ascending.
  void en_caja(const Extension& c, std::vector<uint32_t>& salida) const {
    salida.clear();
    if (puntos_.empty()) return;
    recorre(c, [&](std::size_t celda) {
      for (const uint32_t i : en_celda(celda)) {
        const PuntoXY& p = puntos_[i];
        if (p.x >= c.xmin && p.x <= c.xmax && p.y >= c.ymin && p.y <= c.ymax) salida.push_back(i);
      }
    });
    std::sort(salida.begin(), salida.end());
  }

  // The positions [first, second) of the points whose y lies in [y0, y1].
  std::pair<std::size_t, std::size_t> entre_y(int32_t y0, int32_t y1) const {
    const auto desde = std::lower_bound(ys_.begin(), ys_.end(), y0);
    const auto hasta = std::upper_bound(desde, ys_.end(), y1);
    return {static_cast<std::size_t>(desde - ys_.begin()), static_cast<std::size_t>(hasta - ys_.begin())};
  }

  // The cells the box covers; zero when it misses the points' extent.
  std::size_t celdas_de(const Extension& c) const {
    std::size_t c0, c1, f0, f1;
    return !puntos_.empty() && rango(c, c0, c1, f0, f1) ? (c1 - c0 + 1) * (f1 - f0 + 1) : 0;
  }

 private:
  std::vector<PuntoXY> puntos_;
  std::vector<int32_t> ys_;  // the points' y, ascending
};

// A text tried as a polygon's centroid that lies strictly inside the
// polygon's ring: `primero` is the position of the first direct hole holding
// it strictly (the count of direct holes when none does).
struct TextoProbado {
  int32_t x = 0;
  int32_t y = 0;
  std::size_t primero = 0;
};

class PasadaFinal {
 public:
  PasadaFinal(TrabajoTopo& t, SalidaBinaria& salida, const UmbralesIndice& umbrales)
      : t_(t), salida_(salida), umbrales_(umbrales) {}

  bool lee(std::span<const unsigned char> datos) {
    topo::Reader lector(datos);
    for (;;) {
      Cara cara;
      const auto r = lector.record(cara.c, cara.referencias);
      if (r == topo::Reader::Result::kEnd) return true;
      if (r != topo::Reader::Result::kRead) return false;
      (cara.c.type == topo::kTypePolygon ? poligonos_ : huecos_).push_back(std::move(cara));
    }
  }

  void ejecuta() {
    auto& centroides = t_.entrada.centroides;
    std::stable_sort(centroides.begin(), centroides.end(),
                     [](const CentroideTopo& a, const CentroideTopo& b) { return a.punto.y < b.punto.y; });
    std::stable_sort(huecos_.begin(), huecos_.end(),
                     [](const Cara& a, const Cara& b) { return a.c.ymax < b.c.ymax; });
    // Exact area, largest first; equal areas keep their tracing order.
    std::stable_sort(poligonos_.begin(), poligonos_.end(),
                     [](const Cara& a, const Cara& b) { return a.c.area > b.c.area; });
    std::vector<PuntoXY> puntos;
    puntos.reserve(centroides.size());
    for (const CentroideTopo& c : centroides) puntos.push_back({c.punto.x, c.punto.y});
    rejilla_textos_.construye(std::move(puntos));
    puntos.clear();
    // A hole inside a polygon's box has its upper left corner in it.
    for (const Cara& h : huecos_) puntos.push_back({h.c.xmin, h.c.ymax});
    rejilla_huecos_.construye(std::move(puntos));
    for (Cara& p : poligonos_) procesa_poligono(p);
    if (t_.interruptores.errcen) marca_textos_sueltos();
    if (t_.interruptores.noarea) copia_lineas_noarea();
  }

 private:
  const std::vector<vexo::Point>& anillo(Cara& cara) {
    if (!cara.montado) {
      monta_anillo(t_.entrada.lineas, cara.referencias, cara.anillo);
      cara.montado = true;
    }
    return cara.anillo;
  }

  // Point in the face's ring, through its band index once it pays.
  int prueba(Cara& cara, int32_t x, int32_t y) {
    const auto& a = anillo(cara);
    if (!cara.indice_probado && ++cara.pruebas > umbrales_.pruebas_anillo && a.size() >= umbrales_.puntos_anillo) {
      cara.indice_probado = true;
      auto indice = std::make_unique<IndiceAnillo>();
      if (indice->construye(a)) cara.indice = std::move(indice);
    }
    return cara.indice ? cara.indice->punto_en_poligono(x, y, a) : punto_en_poligono(x, y, a);
  }

  Cara& hueco(int j) { return huecos_[static_cast<std::size_t>(j - 1)]; }

  // A grid of the boxes of the holes `js` when there are enough of them.
  bool indexa(const std::vector<int>& js, RejillaCajas& rejilla) {
    if (js.size() < umbrales_.huecos) return false;
    std::vector<const topo::CabeceraPoligono*> cajas;
    cajas.reserve(js.size());
    for (const int j : js) cajas.push_back(&hueco(std::abs(j)).c);
    return rejilla.construye(cajas);
  }

  // H lies inside P. P's test point becomes H's interior point.
  bool es_hueco_de(const Cara& h, Cara& p) {
    const double area_p = std::fabs(p.c.area);
    const double area_h = std::fabs(h.c.area);
    if (area_p < area_h) return false;
    if (h.c.xmin < p.c.xmin || h.c.ymin < p.c.ymin || h.c.xmax > p.c.xmax || h.c.ymax > p.c.ymax) return false;
    // The outer ring of a group and a lone polygon it surrounds have the
    // same area.
    if (std::fabs(area_p - area_h) < 0.001) return false;
    p.c.test_x = h.c.interior_x;
    p.c.test_y = h.c.interior_y;
    return prueba(p, p.c.test_x, p.c.test_y) != kFuera;
  }

  static bool en_extension(const topo::CabeceraPoligono& c, int32_t x, int32_t y) {
    return x >= c.xmin && x <= c.xmax && y >= c.ymin && y <= c.ymax;
  }

  // The polygon's test point may be its centroid: strictly inside its ring
  // and not strictly inside one of its direct holes.
  bool centroide_dentro(Cara& p, const std::vector<int>& candidatos) {
    const int32_t x = p.c.test_x;
    const int32_t y = p.c.test_y;
    if (!en_extension(p.c, x, y)) return false;
    if (prueba(p, x, y) != kDentro) return false;
    for (const int j : candidatos) {
      if (j <= 0) continue;
      Cara& h = hueco(j);
      h.c.test_x = x;
      h.c.test_y = y;
      if (dentro_de(h, x, y)) return false;
    }
    return true;
  }

  bool dentro_de(Cara& h, int32_t x, int32_t y) { return en_extension(h.c, x, y) && prueba(h, x, y) == kDentro; }

  // Position of the first of the direct holes `directos` strictly holding
  // the point, or their count.
  std::size_t primer_hueco(const std::vector<int>& directos, const RejillaCajas& rejilla, int32_t x, int32_t y) {
    for (const uint32_t b : rejilla.en(x, y)) {
      if (dentro_de(hueco(directos[b]), x, y)) return b;
    }
    return directos.size();
  }

  // Direct holes: a candidate inside another candidate is left for a
  // smaller polygon.
  void descarta_indirectos(Cara& p, std::vector<int>& candidatos) {
    RejillaCajas rejilla;
    const bool indexada = indexa(candidatos, rejilla);
    for (std::size_t a = 0; a < candidatos.size(); ++a) {
      int& j = candidatos[a];
      const Cara& hj = hueco(j);
      const auto contiene = [&](std::size_t b) {
        const int k = candidatos[b];
        return k > 0 && b != a && es_hueco_de(hj, hueco(k));
      };
      bool dentro = false;
      if (indexada) {
        // A box holding hj's box holds its lower left corner.
        for (const uint32_t b : rejilla.en(hj.c.xmin, hj.c.ymin)) {
          if ((dentro = contiene(b))) break;
        }
      } else {
        for (std::size_t b = 0; b < candidatos.size() && !dentro; ++b) dentro = contiene(b);
      }
      if (dentro) {
        j = -j;
        --p.c.hole_count;
      }
    }
  }

  // Visits, in ascending order until `visita` returns true, the positions
  // of the grid's points whose y lies in the polygon's y range: only those
  // inside its box when the grid pays (more than `por_celda` points in the
  // range for each cell the box covers), else all.
  template <typename Visita>
  void en_orden(const RejillaPuntos& rejilla, const topo::CabeceraPoligono& c, Visita&& visita) {
    const Extension caja{c.xmin, c.ymin, c.xmax, c.ymax};
    const auto [desde, hasta] = rejilla.entre_y(c.ymin, c.ymax);
    const std::size_t cuantos = hasta - desde;
    if (cuantos > 0 && (umbrales_.por_celda == 0 || cuantos / umbrales_.por_celda > rejilla.celdas_de(caja))) {
      rejilla.en_caja(caja, hallados_);
      for (const uint32_t i : hallados_) {
        if (visita(std::size_t{i})) return;
      }
      return;
    }
    for (std::size_t i = desde; i < hasta; ++i) {
      if (visita(i)) return;
    }
  }

  void procesa_poligono(Cara& p) {
    p.c.hole_count = 0;
    // Candidates: free holes whose ymax lies in the polygon's y range (a hole
    // whose ymax is below the polygon's ymin cannot lie inside it).
    std::vector<int> candidatos;
    en_orden(rejilla_huecos_, p.c, [&](std::size_t i) {
      Cara& h = huecos_[i];
      if (h.c.type != kHuecoEscrito && es_hueco_de(h, p)) {
        candidatos.push_back(static_cast<int>(i) + 1);
        ++p.c.hole_count;
      }
      return false;
    });
    descarta_indirectos(p, candidatos);
    busca_centroide(p, candidatos);
    if (t_.interruptores.nocen && p.c.centroid == topo::kNoCentroid) {
      t_.errores.anillo(anillo(p), "NOCEN");
      ++t_.contadores.nocen;
    }
    escribe(p);
    for (const int j : candidatos) {
      if (j <= 0) continue;
      Cara& h = hueco(j);
      h.c.id = p.c.id;
      h.c.type = topo::kTypeHole;
      escribe(h);
      h.c.type = kHuecoEscrito;
    }
  }

  // The first free text, in ascending y, whose insertion point lies inside
  // the polygon and outside its direct holes. Every text tried becomes the
  // polygon's test point, and the test point of each direct hole up to the
  // first one holding it.
  void busca_centroide(Cara& p, const std::vector<int>& candidatos) {
    std::vector<int> directos;
    for (const int j : candidatos) {
      if (j > 0) directos.push_back(j);
    }
    RejillaCajas rejilla;
    const bool indexada = indexa(directos, rejilla);
    std::vector<TextoProbado> probados;
    auto& centroides = t_.entrada.centroides;
    en_orden(rejilla_textos_, p.c, [&](std::size_t i) {
      CentroideTopo& texto = centroides[i];
      const int32_t x = texto.punto.x;
      const int32_t y = texto.punto.y;
      if (texto.id < 0 || x < p.c.xmin || x > p.c.xmax) return false;
      p.c.test_x = x;
      p.c.test_y = y;
      bool libre = false;
      if (!indexada) {
        libre = centroide_dentro(p, candidatos);
      } else if (en_extension(p.c, x, y) && prueba(p, x, y) == kDentro) {
        probados.push_back({x, y, primer_hueco(directos, rejilla, x, y)});
        libre = probados.back().primero == directos.size();
      }
      if (libre) {
        p.c.centroid = texto.id;
        texto.id = -texto.id;
      }
      return libre;
    });
    // The holes' test points, as the texts tried one by one leave them: hole
    // m keeps the last text whose first holding hole is m or a later one.
    std::size_t m = 0;
    for (auto r = probados.rbegin(); r != probados.rend() && m < directos.size(); ++r) {
      for (; m <= r->primero && m < directos.size(); ++m) {
        Cara& h = hueco(directos[m]);
        h.c.test_x = r->x;
        h.c.test_y = r->y;
      }
    }
  }

  void escribe(const Cara& cara) {
    topo::encode_record(cara.c, cara.referencias, salida_.bufer());
    salida_.listo();
  }

  void marca_textos_sueltos() {
    for (const CentroideTopo& c : t_.entrada.centroides) {
      if (c.id < 0) continue;
      t_.errores.marca_errcen(c.punto, t_.medio_lado);
      ++t_.contadores.errcen;
    }
  }

  // Lines that bound only polygons without a centroid, once per such
  // polygon, copied as they are stored under the code NOAREA.
  void copia_lineas_noarea() {
    // Indexed by line id (record offset + 1); an id past the drawing's bytes
    // has no record to copy.
    const auto& datos = t_.entrada.datos;
    std::vector<bool> con_centroide(datos.size() + 1, false);
    for (const Cara& p : poligonos_) {
      if (p.c.centroid == topo::kNoCentroid) continue;
      for (const int32_t r : p.referencias) {
        const std::size_t id = static_cast<std::size_t>(std::abs(int64_t{r}));
        if (id < con_centroide.size()) con_centroide[id] = true;
      }
    }
    for (const Cara& p : poligonos_) {
      if (p.c.centroid != topo::kNoCentroid) continue;
      for (const int32_t r : p.referencias) {
        const int32_t id = std::abs(r);
        if (static_cast<std::size_t>(id) < con_centroide.size() && con_centroide[static_cast<std::size_t>(id)]) continue;
        const LineaTopo* l = t_.entrada.lineas.busca(id);
        const std::size_t offset = static_cast<std::size_t>(id) - 1;
        if (l == nullptr || offset + vexo::kHeaderSize > datos.size()) continue;
        vexo::Header h;
        vexo::decode_header(datos.data() + offset, h);
        t_.errores.linea_noarea(h, t_.entrada.lineas.puntos_de(*l));
        ++t_.contadores.noarea;
      }
    }
  }

  TrabajoTopo& t_;
  SalidaBinaria& salida_;
  const UmbralesIndice umbrales_;
  std::vector<Cara> poligonos_;
  std::vector<Cara> huecos_;
  RejillaPuntos rejilla_textos_;  // centroides' insertion points, in their order
  RejillaPuntos rejilla_huecos_;  // holes' upper left corners, in their order
  std::vector<uint32_t> hallados_;  // en_orden's (no visit calls it again)
};

}  // namespace

int asigna_huecos_diredazivu(TrabajoTopo& t, std::span<const unsigned char> primera_pasada,
                             SalidaBinaria& salida, const UmbralesIndice& umbrales) {
  PasadaFinal pasada(t, salida, umbrales);
  if (!pasada.lee(primera_pasada)) return 4;
  pasada.ejecuta();
  return salida.vuelca() ? 0 : 4;
}

}  // namespace nodalex
