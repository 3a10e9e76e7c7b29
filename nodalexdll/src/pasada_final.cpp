#include "pasada_final.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "geometria_anillo.h"
#include "topo/codec.h"

namespace nodalex {

namespace {

constexpr int16_t kHuecoEscrito = -2;

// A face of the first pass with its references; its ring is built once,
// when first needed.
struct Cara {
  topo::CabeceraPoligono c;
  std::vector<int32_t> referencias;
  std::vector<vexo::Point> anillo;
  bool montado = false;
};

class PasadaFinal {
 public:
  PasadaFinal(TrabajoTopo& t, SalidaBinaria& salida) : t_(t), salida_(salida) {}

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
    return punto_en_poligono(p.c.test_x, p.c.test_y, anillo(p)) != kFuera;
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
    if (punto_en_poligono(x, y, anillo(p)) != kDentro) return false;
    for (const int j : candidatos) {
      if (j <= 0) continue;
      Cara& h = huecos_[static_cast<std::size_t>(j - 1)];
      h.c.test_x = x;
      h.c.test_y = y;
      if (en_extension(h.c, x, y) && punto_en_poligono(x, y, anillo(h)) == kDentro) return false;
    }
    return true;
  }

  void procesa_poligono(Cara& p) {
    p.c.hole_count = 0;
    // Candidates: free holes whose ymax lies in the polygon's y range (a hole
    // whose ymax is below the polygon's ymin cannot lie inside it).
    std::vector<int> candidatos;
    auto desde = std::lower_bound(huecos_.begin(), huecos_.end(), p.c.ymin,
                                  [](const Cara& h, int32_t y) { return h.c.ymax < y; });
    for (auto it = desde; it != huecos_.end() && it->c.ymax <= p.c.ymax; ++it) {
      if (it->c.type == kHuecoEscrito) continue;
      if (es_hueco_de(*it, p)) {
        candidatos.push_back(static_cast<int>(it - huecos_.begin()) + 1);
        ++p.c.hole_count;
      }
    }
    // Direct holes: a candidate inside another candidate is left for a
    // smaller polygon.
    for (int& j : candidatos) {
      for (const int k : candidatos) {
        if (k <= 0 || k == j) continue;
        if (es_hueco_de(huecos_[static_cast<std::size_t>(j - 1)], huecos_[static_cast<std::size_t>(k - 1)])) {
          j = -j;
          --p.c.hole_count;
          break;
        }
      }
    }
    busca_centroide(p, candidatos);
    if (t_.interruptores.nocen && p.c.centroid == topo::kNoCentroid) {
      t_.errores.anillo(anillo(p), "NOCEN");
      ++t_.contadores.nocen;
    }
    escribe(p);
    for (const int j : candidatos) {
      if (j <= 0) continue;
      Cara& h = huecos_[static_cast<std::size_t>(j - 1)];
      h.c.id = p.c.id;
      h.c.type = topo::kTypeHole;
      escribe(h);
      h.c.type = kHuecoEscrito;
    }
  }

  // The first free text, in ascending y, whose insertion point lies inside
  // the polygon and outside its direct holes.
  void busca_centroide(Cara& p, const std::vector<int>& candidatos) {
    auto& centroides = t_.entrada.centroides;
    auto desde = std::lower_bound(centroides.begin(), centroides.end(), p.c.ymin,
                                  [](const CentroideTopo& c, int32_t y) { return c.punto.y < y; });
    for (auto it = desde; it != centroides.end() && it->punto.y <= p.c.ymax; ++it) {
      if (it->id < 0) continue;
      if (it->punto.x < p.c.xmin || it->punto.x > p.c.xmax) continue;
      p.c.test_x = it->punto.x;
      p.c.test_y = it->punto.y;
      if (centroide_dentro(p, candidatos)) {
        p.c.centroid = it->id;
        it->id = -it->id;
        return;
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
    std::unordered_set<int32_t> con_centroide;
    for (const Cara& p : poligonos_) {
      if (p.c.centroid == topo::kNoCentroid) continue;
      for (const int32_t r : p.referencias) con_centroide.insert(std::abs(r));
    }
    const auto& datos = t_.entrada.datos;
    for (const Cara& p : poligonos_) {
      if (p.c.centroid != topo::kNoCentroid) continue;
      for (const int32_t r : p.referencias) {
        const int32_t id = std::abs(r);
        if (con_centroide.contains(id)) continue;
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
  std::vector<Cara> poligonos_;
  std::vector<Cara> huecos_;
};

}  // namespace

int asigna_huecos_diredazivu(TrabajoTopo& t, std::span<const unsigned char> primera_pasada,
                             SalidaBinaria& salida) {
  PasadaFinal pasada(t, salida);
  if (!pasada.lee(primera_pasada)) return 4;
  pasada.ejecuta();
  return salida.vuelca() ? 0 : 4;
}

}  // namespace nodalex
