#include "delaunay.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "a_la_par.h"
#include "orden_por_clave.h"
#include "geored/paginas_grandes.h"
#include "predicados.h"

namespace Nodera {

namespace {

// The next and the previous corner of a triangle, read from a table: one
// load where the arithmetic takes a compare and a select.
constexpr int kMas1[3] = {1, 2, 0}, kMas2[3] = {2, 0, 1};
int Mas1(int i) { return kMas1[i]; }
int Mas2(int i) { return kMas2[i]; }

// The Hilbert curve read from its top level down: at each level the pair
// of bits of x and y, seen through the turn the levels above made (x and y
// swapped, both complemented), gives the quarter's place on the curve and
// the turn for the levels below. A state is that turn: bit 0 swapped, bit 1
// complemented.
struct PasoHilbert {
  unsigned cuarto, estado;
};
constexpr PasoHilbert Paso(unsigned estado, unsigned bx, unsigned by) {
  unsigned rx = (estado & 1) != 0 ? by : bx, ry = (estado & 1) != 0 ? bx : by;
  if ((estado & 2) != 0) {
    rx ^= 1;
    ry ^= 1;
  }
  if (ry == 0) estado ^= rx == 1 ? 3 : 1;
  return {(3 * rx) ^ ry, estado};
}

// Four levels at once: from the state and four bits of x and of y, the
// eight bits of the position and the state after them (bits 8 and 9).
constexpr int kNivelesPorPaso = 4;
struct TablaHilbert {
  std::uint16_t paso[4 << (2 * kNivelesPorPaso)] = {};
  constexpr TablaHilbert() {
    for (unsigned e = 0; e < 4; ++e)
      for (unsigned x = 0; x < 16; ++x)
        for (unsigned y = 0; y < 16; ++y) {
          unsigned estado = e, d = 0;
          for (int nivel = kNivelesPorPaso - 1; nivel >= 0; --nivel) {
            const PasoHilbert p = Paso(estado, (x >> nivel) & 1, (y >> nivel) & 1);
            d = d << 2 | p.cuarto;
            estado = p.estado;
          }
          paso[e << 8 | x << 4 | y] = static_cast<std::uint16_t>(estado << 8 | d);
        }
  }
};
constexpr TablaHilbert kTablaHilbert;

// Position along a Hilbert curve of side 2^bits.
std::uint64_t Hilbert(std::uint32_t x, std::uint32_t y, int bits) {
  std::uint64_t d = 0;
  unsigned estado = 0;
  int nivel = bits;
  for (; nivel % kNivelesPorPaso != 0; --nivel) {
    const PasoHilbert p = Paso(estado, (x >> (nivel - 1)) & 1, (y >> (nivel - 1)) & 1);
    d = d << 2 | p.cuarto;
    estado = p.estado;
  }
  while (nivel > 0) {
    nivel -= kNivelesPorPaso;
    const unsigned p = kTablaHilbert.paso[estado << 8 | ((x >> nivel) & 15) << 4 | ((y >> nivel) & 15)];
    d = d << 8 | (p & 255);
    estado = p >> 8;
  }
  return d;
}

// n words left unwritten, on huge pages of their own when large: in small
// pages a large array costs a page fault every 4 KiB as it is first written.
struct BorraPalabras {
  std::size_t n;
  void operator()(std::uint64_t* p) const noexcept { geored::AsignadorPaginasGrandes<std::uint64_t>().deallocate(p, n); }
};
using Palabras = std::unique_ptr<std::uint64_t[], BorraPalabras>;
Palabras NuevasPalabras(std::size_t n) {
  return Palabras(geored::AsignadorPaginasGrandes<std::uint64_t>().allocate(n), BorraPalabras{n});
}

}  // namespace

geored::VectorGrande<int> CDelaunay::OrdenDeEntrada(std::span<const int> vertices, CHilos* hilos) const {
  geored::VectorGrande<int> orden;
  if (vertices.empty()) return orden;
  const int* p = xy_.data();
  auto xs = [&](std::size_t i) { return p[2 * static_cast<std::size_t>(vertices[i])]; };
  auto ys = [&](std::size_t i) { return p[2 * static_cast<std::size_t>(vertices[i]) + 1]; };
  // The box and the keys are made in parts side by side.
  const std::size_t n = vertices.size();
  const unsigned partes = HilosPara(n);
  struct Caja {
    int xMin, yMin, xMax, yMax;
  };
  std::vector<Caja> cajas(partes, Caja{xs(0), ys(0), xs(0), ys(0)});
  EnPartes(hilos, n, partes, [&](unsigned parte, std::size_t desde, std::size_t hasta) {
    Caja c = cajas[parte];
    for (std::size_t i = desde; i < hasta; ++i) {
      c.xMin = std::min(c.xMin, xs(i));
      c.yMin = std::min(c.yMin, ys(i));
      c.xMax = std::max(c.xMax, xs(i));
      c.yMax = std::max(c.yMax, ys(i));
    }
    cajas[parte] = c;
  });
  int xMin = cajas[0].xMin, yMin = cajas[0].yMin, xMax = cajas[0].xMax, yMax = cajas[0].yMax;
  for (const Caja& c : cajas) {
    xMin = std::min(xMin, c.xMin);
    yMin = std::min(yMin, c.yMin);
    xMax = std::max(xMax, c.xMax);
    yMax = std::max(yMax, c.yMax);
  }
  // The curve's side: the power of two that holds the box's spans.
  std::uint32_t alcance = 1;
  alcance |= static_cast<std::uint32_t>(static_cast<long long>(xMax) - xMin) |
             static_cast<std::uint32_t>(static_cast<long long>(yMax) - yMin);
  const int bits = 32 - __builtin_clz(alcance);
  // Rounds of growing size (each point in round r with chance 2^-(r+1),
  // drawn from its place relative to the box), each along the curve: the
  // first rounds spread over the whole sheet, so that few points fall
  // outside the hull made so far, where each would see many of its sides.
  // A point's key: the round in 5 bits, above its cell on the curve at
  // kNiveles levels at most; points in one cell and round then go in the
  // order of their whole positions on the curve, equal ones in the
  // vertices' order. A key of 33 bits takes the sort three passes, where
  // the whole positions would take up to five; the cells hold one point
  // mostly.
  constexpr int kRondas = 24;
  constexpr int kNiveles = 14;
  const int niveles = std::min(bits, kNiveles), corte = bits - niveles;
  const int bitsCurva = 2 * niveles;
  auto dx = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<long long>(xs(i)) - xMin); };
  auto dy = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<long long>(ys(i)) - yMin); };
  auto clave = [&](std::size_t i) __attribute__((always_inline)) {
    const std::uint32_t x = dx(i), y = dy(i);
    std::uint64_t h = (static_cast<std::uint64_t>(x) << 32 | y) + 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    h ^= h >> 31;
    const int ceros = h == 0 ? 64 : __builtin_ctzll(h);
    const auto ronda = static_cast<std::uint64_t>(kRondas - std::min(ceros, kRondas));
    return ronda << bitsCurva | Hilbert(x >> corte, y >> corte, niveles);
  };
  // Sorted as one word a point: the vertex's place in the list in the low
  // bits (31 at most), the key above them.
  const int bitsIndice = n > 1 ? 64 - __builtin_clzll(n - 1) : 1;
  const std::uint64_t indice = (std::uint64_t{1} << bitsIndice) - 1;
  Palabras palabras = NuevasPalabras(n);
  // Faulted in here first: threads writing their parts of fresh huge pages
  // at once would each have the system clear a page, all but one in vain.
  if (partes > 1) geored::puebla_tramo(palabras.get(), palabras.get() + n);
  EnPartes(hilos, n, partes, [&](unsigned, std::size_t desde, std::size_t hasta) {
    for (std::size_t i = desde; i < hasta; ++i) palabras[i] = clave(i) << bitsIndice | i;
  });
  {
    Palabras otro = NuevasPalabras(n);
    OrdenaPorClave(palabras, otro, n, bitsIndice, bitsIndice + bitsCurva + 5, [](std::uint64_t w) { return w; });
  }
  if (corte > 0) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> tramo;
    for (std::size_t a = 0, b = 0; a < n; a = b) {
      for (b = a + 1; b < n && (palabras[b] >> bitsIndice) == (palabras[a] >> bitsIndice);) ++b;
      if (b - a < 2) continue;
      tramo.clear();
      for (std::size_t j = a; j < b; ++j) {
        const std::size_t i = palabras[j] & indice;
        tramo.emplace_back(Hilbert(dx(i), dy(i), bits), i);
      }
      std::sort(tramo.begin(), tramo.end());
      for (std::size_t j = a; j < b; ++j) palabras[j] = (palabras[j] & ~indice) | tramo[j - a].second;
    }
  }
  orden.reserve(n);
  for (std::size_t i = 0; i < n; ++i) orden.push_back(vertices[palabras[i] & indice]);
  return orden;
}

void CDelaunay::Reserva(int n) {
  const std::size_t m = static_cast<std::size_t>(std::max(n, 0)) + 1;
  if (m <= deVertice_.size()) return;
  // Room for these alone: resizing past the room held would double it.
  xy_.reserve(2 * m);
  deVertice_.reserve(m);
  xy_.resize(2 * m, 0);
  deVertice_.resize(m, -1);
}

void CDelaunay::Vertice(int k, int x, int y) {
  const std::size_t i = static_cast<std::size_t>(k);
  // Vertices come numbered one after another, a few at a time once the
  // rest are in: room grows by an eighth, so that an array moved holds
  // little more room than it held.
  if (i >= deVertice_.size()) Reserva(static_cast<int>(std::max(i, deVertice_.size() + deVertice_.size() / 8)));
  Coloca(k, x, y);
  Abarca(x, y, x, y);
}

void CDelaunay::Abarca(int xMin, int yMin, int xMax, int yMax) {
  if (xMin_ > xMax_) {
    xMin_ = xMin;
    xMax_ = xMax;
    yMin_ = yMin;
    yMax_ = yMax;
  } else {
    xMin_ = std::min(xMin_, xMin);
    xMax_ = std::max(xMax_, xMax);
    yMin_ = std::min(yMin_, yMin);
    yMax_ = std::max(yMax_, yMax);
  }
  corto_ = static_cast<long long>(xMax_) - xMin_ < predicados::kCorta &&
           static_cast<long long>(yMax_) - yMin_ < predicados::kCorta;
}

void CDelaunay::Libera() {
  decltype(xy_)().swap(xy_);
  decltype(t_)().swap(t_);
  decltype(deVertice_)().swap(deVertice_);
  obra_ = Obra{};
  std::vector<signed char>().swap(dueno_);
  xMin_ = yMin_ = 0;
  xMax_ = yMax_ = -1;
  corto_ = false;
  ultimo_ = -1;
  enZonas_ = 0;
}

// Inlined into the walks, which take it at every side they look across.
__attribute__((always_inline)) inline int CDelaunay::Giro(int a, int b, int c) const {
  const int* p = xy_.data();
  // Every difference below 2^30 (corto_, known once for all the points):
  // the fast path without asking each time.
  if (corto_) {
    const long long ax = p[2 * a], ay = p[2 * a + 1];
    return predicados::Signo(predicados::GiroCorto(p[2 * b] - ax, p[2 * b + 1] - ay, p[2 * c] - ax, p[2 * c + 1] - ay));
  }
  return Nodera::Giro(p[2 * a], p[2 * a + 1], p[2 * b], p[2 * b + 1], p[2 * c], p[2 * c + 1]);
}

bool CDelaunay::ConflictoEnBorde(const Triangulo& T, int k) const {
  // The circle of a hull side and the point at infinity: the open half-plane
  // beyond the side, and the side's open segment.
  const int* p = xy_.data();
  const long long x = p[2 * k], y = p[2 * k + 1];
  const int a = T.v[0], b = T.v[1];
  const int g = Giro(a, b, k);
  if (g != 0) return g > 0;
  using I = __int128;
  return static_cast<I>(x - p[2 * a]) * (x - p[2 * b]) + static_cast<I>(y - p[2 * a + 1]) * (y - p[2 * b + 1]) < 0;
}

// Inlined into the cavity search and the walks, which test every triangle
// they meet: a call would spill the caller's registers each time.
__attribute__((always_inline)) inline bool CDelaunay::Conflicto(int t, int k) const {
  const int* p = xy_.data();
  return Conflicto(t_[static_cast<std::size_t>(t)], k, p[2 * k], p[2 * k + 1]);
}

// The same, k at x, y: the cavity search keeps them in registers, where
// its writes to the scratch would have them read again.
__attribute__((always_inline)) inline bool CDelaunay::Conflicto(const Triangulo& T, int k, long long x,
                                                                long long y) const {
  if (T.v[2] == kInfinito) return ConflictoEnBorde(T, k);
  const int* p = xy_.data();
  const int* a = p + 2 * T.v[0];
  const int* b = p + 2 * T.v[1];
  const int* c = p + 2 * T.v[2];
  if (corto_) {
    const long long adx = a[0] - x, ady = a[1] - y, bdx = b[0] - x, bdy = b[1] - y, cdx = c[0] - x, cdy = c[1] - y;
    const int s = predicados::EnCirculoCorto(adx, ady, bdx, bdy, cdx, cdy);
    return (s != 0 ? s : predicados::Desempata(adx, ady, bdx, bdy, cdx, cdy)) > 0;
  }
  return EnCirculoSinEmpates(a[0], a[1], b[0], b[1], c[0], c[1], x, y) > 0;
}

std::size_t CDelaunay::Agranda(Obra& obra, std::size_t n) {
  obra.cavidad.resize(n);
  obra.lados.resize(n);
  obra.pila.resize(n);
  return n;
}

// Inlined into the cavity's filling, its one caller.
__attribute__((always_inline)) inline int CDelaunay::Nuevo(Obra& obra) {
  if (!obra.libres.empty()) {
    const int t = obra.libres.back();
    obra.libres.pop_back();
    return t;
  }
  if (obra.zona >= 0) return static_cast<int>(obra.sitio++);
  t_.push_back(Triangulo{});
  if (!dueno_.empty()) dueno_.push_back(kNadie);
  return static_cast<int>(t_.size()) - 1;
}

int CDelaunay::Localiza(int k, int desde, const Obra& obra) const {
  const int* p = xy_.data();
  auto enVertice = [&](const Triangulo& T) {
    for (int v : T.v)
      if (v != kInfinito && p[2 * v] == p[2 * k] && p[2 * v + 1] == p[2 * k + 1]) return true;
    return false;
  };
  // A visibility walk over a Delaunay triangulation always ends; the bound
  // only guards against a broken structure, answered by a full scan. A
  // zone's walk that goes far (points crowded on a few lines, whose order
  // along the curve jumps) leaves the vertex for after the zones, whose
  // walks start from the vertex before it in the order.
  const bool enZona = obra.zona >= 0;
  const std::size_t tope = enZona ? kPasosEnZona : t_.size();
  int t = desde, previo = -1;
  // k lies right of a -> b: Giro's fast path, for a box below 2^30 across.
  auto derecha = [kx = static_cast<long long>(p[2 * k]), ky = static_cast<long long>(p[2 * k + 1])](
                     long long ax, long long ay, long long bx, long long by) {
    return predicados::GiroCorto(bx - ax, by - ay, kx - ax, ky - ay) < 0;
  };
  for (std::size_t pasos = 0; pasos <= tope; ++pasos) {
    // A zone reads none but its own triangles: another zone's may be
    // changing, and those of none (the hull's among them) are left as they are.
    if (enZona && DuenoDe(t) != obra.zona) return kAjeno;
    const Triangulo& T = t_[static_cast<std::size_t>(t)];
    if (T.v[2] == kInfinito) {
      if (Conflicto(t, k)) return t;
      previo = t;
      t = T.n[2];
      continue;
    }
    // Across the first side (but the one come from) that k lies right of.
    int siguiente = -1;
    if (corto_) {
      // Each corner read once.
      const long long x0 = p[2 * T.v[0]], y0 = p[2 * T.v[0] + 1], x1 = p[2 * T.v[1]], y1 = p[2 * T.v[1] + 1],
                      x2 = p[2 * T.v[2]], y2 = p[2 * T.v[2] + 1];
      if (T.n[0] != previo && derecha(x1, y1, x2, y2))
        siguiente = T.n[0];
      else if (T.n[1] != previo && derecha(x2, y2, x0, y0))
        siguiente = T.n[1];
      else if (T.n[2] != previo && derecha(x0, y0, x1, y1))
        siguiente = T.n[2];
    } else {
      for (int i = 0; i < 3 && siguiente < 0; ++i)
        if (T.n[i] != previo && Giro(T.v[Mas1(i)], T.v[Mas2(i)], k) < 0) siguiente = T.n[i];
    }
    if (siguiente < 0) return enVertice(T) ? -1 : t;
    previo = t;
    t = siguiente;
  }
  if (enZona) return kLejos;
  for (std::size_t u = 0; u < t_.size(); ++u) {
    const Triangulo& T = t_[u];
    if (T.v[0] == kLibre) continue;
    if (T.v[2] == kInfinito) {
      if (Conflicto(static_cast<int>(u), k)) return static_cast<int>(u);
    } else if (Giro(T.v[0], T.v[1], k) >= 0 && Giro(T.v[1], T.v[2], k) >= 0 && Giro(T.v[2], T.v[0], k) >= 0) {
      return enVertice(T) ? -1 : static_cast<int>(u);
    }
  }
  return -1;
}

void CDelaunay::Une(int t, int i, int u) { t_[static_cast<std::size_t>(t)].n[i] = u; }

namespace {

// About two triangles a point, those on the point at infinity included,
// and a few that each zone leaves in each batch: room made once, so that
// the array is not moved and touched again as it fills.
std::size_t TriangulosPara(std::size_t puntos) { return 2 * puntos + 16 + 64 * CDelaunay::kZonas; }

}  // namespace

void CDelaunay::ReservaTriangulos() {
  t_.clear();
  t_.reserve(TriangulosPara(deVertice_.size()));
  geored::puebla(t_, TriangulosPara(deVertice_.size()));
}

bool CDelaunay::Triangula(std::span<const int> orden, CHilos* hilos) {
  t_.clear();
  obra_.libres.clear();
  ultimo_ = -1;
  enZonas_ = 0;
  // Room for the points reserved, the points to enter later too.
  t_.reserve(TriangulosPara(std::max(orden.size(), deVertice_.size())));
  std::fill(deVertice_.begin(), deVertice_.end(), -1);
  if (orden.size() < 3) return false;
  const int* p = xy_.data();
  const int a = orden[0];
  std::size_t ib = 1;
  while (ib < orden.size() && p[2 * orden[ib]] == p[2 * a] && p[2 * orden[ib] + 1] == p[2 * a + 1]) ++ib;
  if (ib >= orden.size()) return false;
  int b = orden[ib];
  std::size_t ic = ib + 1;
  while (ic < orden.size() && Giro(a, b, orden[ic]) == 0) ++ic;
  if (ic >= orden.size()) return false;
  int c = orden[ic];
  if (Giro(a, b, c) < 0) std::swap(b, c);
  // The first triangle and the three on the point at infinity around it.
  t_ = {Triangulo{{a, b, c}, {-1, -1, -1}}, Triangulo{{b, a, kInfinito}, {-1, -1, -1}},
        Triangulo{{c, b, kInfinito}, {-1, -1, -1}}, Triangulo{{a, c, kInfinito}, {-1, -1, -1}}};
  for (int x = 0; x < 4; ++x)
    for (int i = 0; i < 3; ++i) {
      const int u = t_[static_cast<std::size_t>(x)].v[Mas1(i)], w = t_[static_cast<std::size_t>(x)].v[Mas2(i)];
      for (int y = 0; y < 4; ++y)
        for (int j = 0; j < 3 && y != x; ++j)
          if (t_[static_cast<std::size_t>(y)].v[Mas1(j)] == w && t_[static_cast<std::size_t>(y)].v[Mas2(j)] == u) Une(x, i, y);
    }
  for (int x = 0; x < 4; ++x)
    for (int v : t_[static_cast<std::size_t>(x)].v)
      if (v != kInfinito) deVertice_[static_cast<std::size_t>(v)] = x;
  ultimo_ = 0;
  // A large triangulation: its first sixteenth one by one (the first rounds
  // of the order, spread over the whole sheet), so that the zones start from
  // triangles small beside their strips; the rest in zones (where the first
  // three are among them, they are found in their places).
  const std::size_t primeros = orden.size() >= kVerticesEnZonas ? orden.size() / 16 : orden.size();
  for (std::size_t i = 0; i < primeros; ++i)
    if (i != 0 && i != ib && i != ic) InsertaDesde(orden[i], ultimo_, nullptr);
  if (primeros < orden.size()) EntraEnZonas(orden, primeros, hilos);
  return true;
}

bool CDelaunay::Inserta(int k, std::vector<int>& tocados) { return InsertaDesde(k, ultimo_, &tocados); }

bool CDelaunay::Inserta(int k, int cerca, std::vector<int>& tocados) {
  return InsertaDesde(k, Contiene(cerca) ? deVertice_[static_cast<std::size_t>(cerca)] : ultimo_, &tocados);
}

bool CDelaunay::InsertaDesde(int k, int desde, std::vector<int>* tocados) {
  if (ultimo_ < 0) return false;
  if (Entra(k, desde, tocados, obra_) != Entrada::kEntrado) return false;
  ultimo_ = obra_.ultimo;
  return true;
}

CDelaunay::Entrada CDelaunay::Entra(int k, int desde, std::vector<int>* tocados, Obra& obra) {
  const int t0 = Localiza(k, desde, obra);
  if (t0 == kAjeno) return Entrada::kAplazado;
  if (t0 == kLejos) return Entrada::kLejano;
  if (t0 < 0) return Entrada::kEnSuSitio;
  const bool enZona = obra.zona >= 0, conDuenos = !dueno_.empty();
  // The cavity's triangles, depth first, each side taken in counter-clockwise
  // order: the cavity is a disc with every vertex on its border, so its
  // triangles form a tree across their sides, each is reached once, from
  // the side it shares with its parent, and the border comes out in order,
  // each side once. A triangle outside met across two sides is tested twice.
  // A zone leaves the vertex for after where it would read or link a
  // triangle it does not own; nothing is changed until the cavity is known.
  // The scratch is written by index, and grown only where a cavity outgrows
  // it: the obra keeps it from one vertex to the next.
  if (obra.cavidad.size() < kObraInicial) Agranda(obra, kObraInicial);
  int* cavidad = obra.cavidad.data();
  Lado* lados = obra.lados.data();
  Pendiente* pila = obra.pila.data();
  std::size_t hueco = obra.cavidad.size(), nc = 0, nl = 0, np = 0;
  auto crece = [&] {
    hueco = Agranda(obra, 2 * hueco);
    cavidad = obra.cavidad.data();
    lados = obra.lados.data();
    pila = obra.pila.data();
  };
  const Triangulo* tt = t_.data();
  const long long x = xy_[2 * static_cast<std::size_t>(k)], y = xy_[2 * static_cast<std::size_t>(k) + 1];
  cavidad[nc++] = t0;
  for (int i = 2; i >= 0; --i) pila[np++] = {t0, i};
  while (np > 0) {
    const Pendiente e = pila[--np];
    const Triangulo& T = tt[static_cast<std::size_t>(e.t)];
    const int u = T.n[e.i];
    if (enZona && dueno_[static_cast<std::size_t>(u)] != obra.zona) return Entrada::kAplazado;
    const Triangulo& U = tt[static_cast<std::size_t>(u)];
    const int j = U.n[0] == e.t ? 0 : U.n[1] == e.t ? 1 : 2;
    if (Conflicto(U, k, x, y)) {
      if (np + 2 > hueco || nc + 1 > hueco) crece();
      cavidad[nc++] = u;
      pila[np++] = {u, Mas2(j)};
      pila[np++] = {u, Mas1(j)};
      continue;
    }
    // The new triangle on this side has its circle within those of the
    // cavity's triangle on the side and of the triangle across it (circles
    // through the side's ends, one holding the vertex, one not): where both
    // are one zone's, so is the new one, unmeasured. In a zone both are its own.
    signed char dueno = kNadie;
    if (enZona)
      dueno = static_cast<signed char>(obra.zona);
    else if (conDuenos && dueno_[static_cast<std::size_t>(u)] == dueno_[static_cast<std::size_t>(e.t)])
      dueno = dueno_[static_cast<std::size_t>(u)];
    if (nl + 1 > hueco) crece();
    lados[nl++] = {T.v[Mas1(e.i)], T.v[Mas2(e.i)], u, j, dueno};
  }
  // A zone fills the slots it was given; short of them, the vertex waits.
  if (enZona && nl > nc + obra.libres.size() + (obra.finSitios - obra.sitio)) return Entrada::kAplazado;
  // One new triangle on each side of the cavity, in the cavity's slots
  // first; each meets the next around the new vertex.
  int* nuevos = cavidad;
  for (std::size_t i = nc; i < nl; ++i) nuevos[i] = Nuevo(obra);
  for (std::size_t i = nl; i < nc; ++i) {
    obra.libres.push_back(nuevos[i]);
    t_[static_cast<std::size_t>(nuevos[i])].v[0] = kLibre;
    if (conDuenos) PonDueno(nuevos[i], kNadie);
  }
  const std::size_t m = nl;
  Triangulo* tn = t_.data();
  int* deVertice = deVertice_.data();
  int anterior = nuevos[m - 1];
  for (std::size_t i = 0; i < m; anterior = nuevos[i++]) {
    const Lado& l = lados[i];
    const int u = nuevos[i];
    const int siguiente = nuevos[i + 1 == m ? 0 : i + 1];
    tn[static_cast<std::size_t>(l.fuera)].n[l.enFuera] = u;
    Triangulo& T = tn[static_cast<std::size_t>(u)];
    // The point at infinity goes last. Written field by field: a choice
    // between whole triangles is built on the stack and copied.
    if (l.a == kInfinito) {
      T.v[0] = l.b, T.v[1] = k, T.v[2] = kInfinito;
      T.n[0] = anterior, T.n[1] = l.fuera, T.n[2] = siguiente;
    } else {
      if (l.b == kInfinito) {
        T.v[0] = k, T.v[1] = l.a, T.v[2] = kInfinito;
        T.n[0] = l.fuera, T.n[1] = siguiente, T.n[2] = anterior;
      } else {
        T.v[0] = l.a, T.v[1] = l.b, T.v[2] = k;
        T.n[0] = siguiente, T.n[1] = anterior, T.n[2] = l.fuera;
      }
      // Every vertex of the border starts one side of it.
      deVertice[static_cast<std::size_t>(l.a)] = u;
      if (tocados != nullptr) tocados->push_back(l.a);
    }
    // Owners are kept while zones take turns with the vertices they left;
    // a zone's slots mostly keep theirs, and are written only where it
    // changes, so that the zones do not write the same cache lines.
    if (conDuenos) {
      const signed char d = l.dueno != kNadie ? l.dueno : Dueno(T);
      if (dueno_[static_cast<std::size_t>(u)] != d) PonDueno(u, d);
    }
  }
  deVertice[static_cast<std::size_t>(k)] = nuevos[0];
  if (tocados != nullptr) tocados->push_back(k);
  obra.ultimo = nuevos[0];
  return Entrada::kEntrado;
}

void CDelaunay::Anillo(int k, std::vector<int>& anillo) const {
  anillo.clear();
  const int t0 = deVertice_[static_cast<std::size_t>(k)];
  if (t0 < 0) return;
  // Two walks at once from t0, one clockwise and one counter-clockwise,
  // until they meet: the ring's triangles lie all over the array, and each
  // step waits for the triangle it reads, so two chains of reads overlap.
  // The clockwise one gives the ring's first part, the other its last part
  // backwards, held here up to its room (the clockwise one goes on alone then).
  constexpr int kAtras = 32;
  int atras[kAtras];
  int enAtras = 0;
  auto indice = [k](const Triangulo& T) { return T.v[0] == k ? 0 : T.v[1] == k ? 1 : 2; };
  // The hull's outside, if met: where in the ring it stands.
  std::size_t infinito = SIZE_MAX;
  const Triangulo& T0 = t_[static_cast<std::size_t>(t0)];
  const int i0 = indice(T0);
  anillo.push_back(T0.v[Mas1(i0)]);
  atras[enAtras++] = T0.v[Mas2(i0)];
  if (anillo.back() == kInfinito) infinito = 0;
  int adelante = T0.n[Mas2(i0)], detras = T0.n[Mas1(i0)];
  while (adelante != detras) {
    const Triangulo& A = t_[static_cast<std::size_t>(adelante)];
    const int ia = indice(A);
    const int a = A.v[Mas1(ia)];
    if (a == kInfinito) infinito = anillo.size();
    anillo.push_back(a);
    adelante = A.n[Mas2(ia)];
    if (adelante == detras || enAtras == kAtras) continue;
    const Triangulo& D = t_[static_cast<std::size_t>(detras)];
    const int id = indice(D);
    atras[enAtras++] = D.v[Mas2(id)];
    detras = D.n[Mas1(id)];
  }
  while (enAtras > 0) {
    const int a = atras[--enAtras];
    if (a == kInfinito) infinito = anillo.size();
    anillo.push_back(a);
  }
  // A hull vertex's ring begins just after the hull's outside.
  if (infinito != SIZE_MAX)
    std::rotate(anillo.begin(), anillo.begin() + static_cast<std::ptrdiff_t>(infinito) + 1, anillo.end());
}

int CDelaunay::Tercero(int a, int b) const {
  const int t0 = deVertice_[static_cast<std::size_t>(a)];
  if (t0 < 0) return -1;
  int t = t0;
  do {
    const Triangulo& T = t_[static_cast<std::size_t>(t)];
    const int i = T.v[0] == a ? 0 : T.v[1] == a ? 1 : 2;
    if (T.v[Mas1(i)] == b) return T.v[Mas2(i)];
    t = T.n[Mas2(i)];
  } while (t != t0);
  return -1;
}

}  // namespace Nodera
