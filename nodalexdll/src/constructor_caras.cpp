#include "constructor_caras.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <span>
#include <unordered_map>

#include "geometria_anillo.h"
#include "salida_binaria.h"
#include "topo/codec.h"
#include "vexo/codec.h"
#include "vfs/paths.h"

namespace nodalex {

namespace {

// One half-edge: from-node, to-node, signed line id (+id runs along the line
// from its first point, -id backwards from its last), azimuth of its first
// segment, and its place before sorting (2i forward, 2i+1 backward for line
// i), which finds its twin.
struct LadoNodo {
  int32_t desde = 0;
  int32_t hasta = 0;
  int32_t linea = 0;
  int32_t acimut = 0;
  uint32_t origen = 0;
};

// Node numbers in order of first sight; z plays no part.
class Nodos {
 public:
  explicit Nodos(std::size_t previstos) { numeros_.reserve(previstos); }
  int32_t numero(const vexo::Point& p) {
    const uint64_t clave = (uint64_t{static_cast<uint32_t>(p.x)} << 32) | static_cast<uint32_t>(p.y);
    auto [it, nuevo] = numeros_.try_emplace(clave, static_cast<int32_t>(numeros_.size() + 1));
    return it->second;
  }
  int32_t cuantos() const { return static_cast<int32_t>(numeros_.size()); }

 private:
  std::unordered_map<uint64_t, int32_t> numeros_;
};

// An unlinked scratch file in the folder of the topology file: it never
// stays behind, whatever happens.
int crea_borrador(const std::string& ruta_topologia) {
  std::string plantilla(vfs::directory_of(vfs::resolve_for_create(ruta_topologia)));
  plantilla += ".nodalex.XXXXXX";
  const int fd = ::mkstemp(plantilla.data());
  if (fd >= 0) ::unlink(plantilla.c_str());
  return fd;
}

// The points of a half-edge from its from-node: the line's points, or the
// same read backwards.
struct Salida {
  std::span<const vexo::Point> p;
  bool atras = false;
  std::size_t size() const { return p.size(); }
  const vexo::Point& operator[](std::size_t k) const { return atras ? p[p.size() - 1 - k] : p[k]; }
};

struct Vector {
  int64_t x = 0;
  int64_t y = 0;
};

Vector resta(const vexo::Point& q, const vexo::Point& p) { return {int64_t{q.x} - p.x, int64_t{q.y} - p.y}; }

__int128 cruz(const Vector& u, const Vector& v) { return __int128{u.x} * v.y - __int128{u.y} * v.x; }

// Order of the directions u and v turning clockwise from r (r itself first):
// -1 when u comes first, 1 when v does, 0 for one direction.
int compara_giro(const Vector& r, const Vector& u, const Vector& v) {
  auto mitad = [&r](const Vector& w) {
    const __int128 c = cruz(r, w);
    return c < 0 || (c == 0 && __int128{r.x} * w.x + __int128{r.y} * w.y > 0) ? 0 : 1;
  };
  const int mu = mitad(u), mv = mitad(v);
  if (mu != mv) return mu < mv ? -1 : 1;
  const __int128 c = cruz(u, v);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Order clockwise from north of two half-edges leaving one node in one
// direction as far as their first segments tell: both are followed while
// they run together, and the first place they part decides, by the turn
// each takes there (clockwise from the way back). A line that ends runs on
// straight. -1 when a comes first, 1 when b does, 0 when they never part.
int orden_de_salida(const Salida& a, const Salida& b) {
  vexo::Point x = a[0];
  Vector r{0, 1};
  std::size_t i = 1, j = 1;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && a[i].x == x.x && a[i].y == x.y) {
      ++i;
      continue;
    }
    if (j < b.size() && b[j].x == x.x && b[j].y == x.y) {
      ++j;
      continue;
    }
    const Vector sigue{-r.x, -r.y};
    const Vector u = i < a.size() ? resta(a[i], x) : sigue;
    const Vector v = j < b.size() ? resta(b[j], x) : sigue;
    const int c = compara_giro(r, u, v);
    if (c != 0) return c;
    // One direction: on to the nearer vertex (a line that ended is endless).
    const int64_t lu = i < a.size() ? std::max(std::llabs(u.x), std::llabs(u.y)) : INT64_MAX;
    const int64_t lv = j < b.size() ? std::max(std::llabs(v.x), std::llabs(v.y)) : INT64_MAX;
    r = {-u.x, -u.y};
    if (lu <= lv) {
      x = a[i];
      ++i;
      if (lu == lv) ++j;
    } else {
      x = b[j];
      ++j;
    }
  }
  return 0;
}

class Trazador {
 public:
  Trazador(TrabajoTopo& t, SalidaBinaria& salida) : t_(t), salida_(salida) {}

  // Half-edges of every line; ERRCEN markers at zero-length end segments.
  void construye_lados() {
    const TablaLineas& tabla = t_.entrada.lineas;
    Nodos nodos(tabla.lineas.size() * 2);
    lados_.reserve(tabla.lineas.size() * 2);
    for (std::size_t i = 0; i < tabla.lineas.size(); ++i) {
      const LineaTopo& l = tabla.lineas[i];
      const auto p = tabla.puntos_de(l);
      const std::size_t n = p.size();
      const int32_t a = nodos.numero(p[0]);
      const int32_t b = nodos.numero(p[n - 1]);
      lados_.push_back({a, b, l.id, acimut_medido(p[0], p[1]), static_cast<uint32_t>(2 * i)});
      lados_.push_back({b, a, -l.id, acimut_medido(p[n - 1], p[n - 2]), static_cast<uint32_t>(2 * i + 1)});
    }
    t_.num_nodos = nodos.cuantos();
  }

  // Sorted once by from-node and azimuth. Half-edges of one azimuth follow
  // the order in which their lines part (orden_de_salida), so that lines
  // that overlap or leave a node in one direction keep the cyclic order
  // around each node planar; lines that never part follow their signed id,
  // which comes out increasing at one end and mirrored at the other.
  void ordena_lados() {
    std::sort(lados_.begin(), lados_.end(), [this](const LadoNodo& a, const LadoNodo& b) {
      if (a.desde != b.desde) return a.desde < b.desde;
      if (a.acimut != b.acimut) return a.acimut < b.acimut;
      const int c = orden_de_salida(salida(a), salida(b));
      if (c != 0) return c < 0;
      return a.linea < b.linea;
    });
    std::vector<uint32_t> posicion(lados_.size());
    for (std::size_t k = 0; k < lados_.size(); ++k) posicion[lados_[k].origen] = static_cast<uint32_t>(k);
    gemelo_.resize(lados_.size());
    for (std::size_t k = 0; k < lados_.size(); ++k) gemelo_[k] = posicion[lados_[k].origen ^ 1u];
    inicio_.assign(static_cast<std::size_t>(t_.num_nodos) + 2, static_cast<uint32_t>(lados_.size()));
    for (std::size_t k = lados_.size(); k-- > 0;) inicio_[static_cast<std::size_t>(lados_[k].desde)] = static_cast<uint32_t>(k);
    // Nodes are numbered without gaps, so every run is non-empty.
  }

  // Every half-edge is used by exactly one trace; each trace closes the
  // sub-rings it meets at repeated nodes and its own ring at its start node.
  int traza() {
    std::vector<char> usado(lados_.size(), 0);
    std::vector<int32_t> en_lista(static_cast<std::size_t>(t_.num_nodos) + 1, -1);
    std::vector<int32_t> anillo;
    std::vector<int32_t> nodos;
    for (std::size_t k0 = 0; k0 < lados_.size(); ++k0) {
      if (usado[k0]) continue;
      usado[k0] = 1;
      const int32_t s = lados_[k0].desde;
      anillo.assign(1, lados_[k0].linea);
      nodos.assign(1, s);
      int32_t actual = lados_[k0].hasta;
      uint32_t ultimo = static_cast<uint32_t>(k0);
      while (actual != s) {
        // Leave along the half-edge before the way back in this node's run.
        const uint32_t vuelta = gemelo_[ultimo];
        const uint32_t primero = inicio_[static_cast<std::size_t>(actual)];
        const uint32_t fin = inicio_[static_cast<std::size_t>(actual) + 1];
        const uint32_t sig = vuelta == primero ? fin - 1 : vuelta - 1;
        usado[sig] = 1;
        anillo.push_back(lados_[sig].linea);
        en_lista[static_cast<std::size_t>(actual)] = static_cast<int32_t>(nodos.size());
        nodos.push_back(actual);
        actual = lados_[sig].hasta;
        ultimo = sig;
        const int32_t j = en_lista[static_cast<std::size_t>(actual)];
        if (j >= 1) {
          const int r = cierra_poligono(std::span<const int32_t>(anillo).subspan(static_cast<std::size_t>(j)));
          if (r != kCarasBien) return r;
          for (std::size_t q = static_cast<std::size_t>(j); q < nodos.size(); ++q) {
            en_lista[static_cast<std::size_t>(nodos[q])] = -1;
          }
          anillo.resize(static_cast<std::size_t>(j));
          nodos.resize(static_cast<std::size_t>(j));
        }
      }
      for (std::size_t q = 1; q < nodos.size(); ++q) en_lista[static_cast<std::size_t>(nodos[q])] = -1;
      const int r = cierra_poligono(anillo);
      if (r != kCarasBien) return r;
    }
    return kCarasBien;
  }

 private:
  Salida salida(const LadoNodo& l) const {
    const TablaLineas& tabla = t_.entrada.lineas;
    return {tabla.puntos_de(tabla.lineas[l.origen / 2]), (l.origen & 1u) != 0};
  }

  int32_t acimut_medido(const vexo::Point& p, const vexo::Point& q) {
    if (p.x == q.x && p.y == q.y) {
      t_.errores.marca_errcen(p, t_.medio_lado);
      ++t_.segmentos_nulos;
    }
    return acimut_lado(p, q);
  }

  // A ring of non-zero area goes to the first pass: polygons (clockwise) with
  // their number, holes (counterclockwise) with type 0. Degenerate rings are
  // drawn as NOAREA rings when that switch is on.
  int cierra_poligono(std::span<const int32_t> referencias) {
    monta_anillo(t_.entrada.lineas, referencias, puntos_);
    const double area = area_anillo(puntos_);
    if (std::fabs(area) < 0.0001) {
      if (t_.interruptores.noarea) {
        t_.errores.anillo(puntos_, "NOAREA");
        ++t_.contadores.noarea;
      }
      return kCarasBien;
    }
    if (referencias.size() > topo::kMaxCount16) return kSinFicheroTopologico;
    const Extension e = extension_de(puntos_);
    topo::CabeceraPoligono c;
    c.xmin = e.xmin;
    c.ymin = e.ymin;
    c.xmax = e.xmax;
    c.ymax = e.ymax;
    punto_interior(e, puntos_, c.interior_x, c.interior_y);
    c.test_x = c.interior_x;
    c.test_y = c.interior_y;
    c.area = area;
    c.vertex_count = static_cast<uint16_t>(std::min<std::size_t>(puntos_.size(), topo::kMaxCount16));
    c.centroid = topo::kNoCentroid;
    c.reference_count = static_cast<uint16_t>(referencias.size());
    c.hole_count = 0;
    if (area > 0) {
      c.type = topo::kTypePolygon;
      c.id = ++t_.num_poligonos;
    } else {
      c.type = topo::kTypeFirstPassHole;
      c.id = 0;
      ++t_.num_huecos;
    }
    topo::encode_record(c, referencias, salida_.bufer());
    salida_.listo();
    return kCarasBien;
  }

  TrabajoTopo& t_;
  SalidaBinaria& salida_;
  std::vector<LadoNodo> lados_;
  std::vector<uint32_t> gemelo_;
  std::vector<uint32_t> inicio_;
  std::vector<vexo::Point> puntos_;
};

}  // namespace

int32_t acimut_lado(const vexo::Point& p, const vexo::Point& q) {
  const int64_t dx = int64_t{q.x} - p.x;
  const int64_t dy = int64_t{q.y} - p.y;
  if (dx == 0 && dy == 0) return 0;
  double a = std::atan2(static_cast<double>(dx), static_cast<double>(dy));
  if (a < 0) a += 6.283185307;
  return static_cast<int32_t>(a * 10000000.0);
}

int forma_poligonos(TrabajoTopo& t, const std::string& ruta_topologia,
                    vexo::FileBytes& primera_pasada) {
  primera_pasada.clear();
  const int fd = crea_borrador(ruta_topologia);
  if (fd < 0) return kSinFicheroTopologico;
  SalidaBinaria salida([fd](const void* d, std::size_t n) { return escribe_todo(fd, d, n); });
  Trazador trazador(t, salida);
  trazador.construye_lados();
  int resultado = t.segmentos_nulos > 0 ? kSegmentoNulo : kCarasBien;
  if (resultado == kCarasBien) {
    trazador.ordena_lados();
    resultado = trazador.traza();
  }
  if (resultado == kCarasBien && !salida.vuelca()) resultado = kSinFicheroTopologico;
  if (resultado == kCarasBien && !vexo::read_whole_file(fd, primera_pasada)) {
    resultado = kSinFicheroTopologico;
  }
  ::close(fd);
  return resultado;
}

}  // namespace nodalex
