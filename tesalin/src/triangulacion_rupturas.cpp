// Break lines: cut at their crossings, entered as nodes with break links,
// and kept as edges of the triangulation by splitting the segments the
// linking does not produce; those splitting cannot make edges are left to
// the flips (triangulacion_volteos.cpp).

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <numeric>
#include <span>
#include <tuple>
#include <type_traits>
#include <unordered_map>

#include "a_la_par.h"
#include "geometria_interna.h"
#include "geored/paginas_grandes.h"
#include "lista_corta.h"
#include "mensajes.h"
#include "orden_por_clave.h"
#include "predicados.h"
#include "triangulacion.h"

namespace Nodera {

namespace {

constexpr short kTipoCruce = 23;
constexpr double kGuarda = 2.0;
constexpr unsigned __int128 kGuarda2 = 4;
// How far from its drawn course a break segment counts as held: the guards
// stand 2 units along the other line at each crossing, and rounded crossing
// nodes lie within half a unit square's diagonal of both lines.
constexpr Alcance kPasillo{2, 0};

// w lies within the corridor of the segment u-v (at most kPasillo from it),
// exactly: in 64-bit integers where the differences are below 2^30, so
// that no product overflows, else by the general distance.
bool EnPasillo(const CCoor3D<int>& w, const CCoor3D<int>& u, const CCoor3D<int>& v) {
  static_assert(kPasillo.mediasDiagonales == 0, "a corridor of whole units");
  constexpr long long kRadio2 = static_cast<long long>(kPasillo.enteros) * kPasillo.enteros;
  constexpr long long kCorta = 1LL << 30;
  const long long dx = static_cast<long long>(v.x) - u.x, dy = static_cast<long long>(v.y) - u.y;
  const long long px = static_cast<long long>(w.x) - u.x, py = static_cast<long long>(w.y) - u.y;
  if (std::llabs(dx) >= kCorta || std::llabs(dy) >= kCorta || std::llabs(px) >= kCorta || std::llabs(py) >= kCorta)
    return DentroDelAlcance(DistanciaCuadradaASegmento(w, u, v), kPasillo);
  // As DistanciaCuadradaASegmento: to u where the foot falls before it, to v
  // where it falls beyond, else to the line (cross^2 / l2).
  const long long t = px * dx + py * dy, l2 = dx * dx + dy * dy;
  if (t <= 0) return px * px + py * py <= kRadio2;
  if (t >= l2) return (px - dx) * (px - dx) + (py - dy) * (py - dy) <= kRadio2;
  const __int128 cruz = px * dy - py * dx;
  return cruz * cruz <= static_cast<__int128>(kRadio2) * l2;
}

// Of the nodes from `desde` on, the one nearest b (in doubles: it only
// orders a search) put last.
void CercanoArriba(std::vector<const CPuntoMdt*>& nodos, std::size_t desde, const CCoor3D<int>& b) {
  if (nodos.size() < desde + 2) return;
  auto d2 = [&](const CPuntoMdt* n) {
    const double dx = static_cast<double>(n->x) - b.x, dy = static_cast<double>(n->y) - b.y;
    return dx * dx + dy * dy;
  };
  std::size_t mejor = desde;
  for (std::size_t k = desde + 1; k < nodos.size(); ++k)
    if (d2(nodos[k]) < d2(nodos[mejor])) mejor = k;
  std::swap(nodos[mejor], nodos.back());
}

// The squared length up to which a break segment is split wherever other
// lines pass.
constexpr unsigned __int128 kCorto2 = 64;

int NumeroMenor(std::uint64_t clave) { return static_cast<int>(clave >> 32); }
int NumeroMayor(std::uint64_t clave) { return static_cast<int>(clave & 0xFFFFFFFFu); }

double Distancia(const CCoor3D<int>& a, const CCoor3D<int>& b) { return geo::DistanciaPlano(a, b); }

bool MismoPlano(const CCoor3D<int>& a, const CCoor3D<int>& b) { return a.x == b.x && a.y == b.y; }

// Height of the segment p-q at c: t from the x coordinates, or from y when
// p and q share x.
int ZEnSegmento(const CCoor3D<int>& p, const CCoor3D<int>& q, const CCoor3D<int>& c) {
  const double t = p.x != q.x ? (static_cast<double>(c.x) - p.x) / (static_cast<double>(q.x) - p.x)
                   : p.y != q.y ? (static_cast<double>(c.y) - p.y) / (static_cast<double>(q.y) - p.y)
                                : 0.0;
  return Redondea(p.z + (static_cast<double>(q.z) - p.z) * t);
}

// The point `distancia` units from a towards b, x, y and z interpolated:
// the step from a rounded, so that a sheet moved by whole units gives the
// same point moved.
CPunto<int> Hacia(const CCoor3D<int>& a, const CCoor3D<int>& b, double distancia) {
  const double d = Distancia(a, b);
  const double t = distancia / d;
  CPunto<int> p(a.x + Redondea((static_cast<double>(b.x) - a.x) * t), a.y + Redondea((static_cast<double>(b.y) - a.y) * t),
                Redondea(a.z + (static_cast<double>(b.z) - a.z) * t));
  p.Tipo(CPunto<int>::kPalabraInicial);
  return p;
}

// A digitised point that starts no drawn segment (the last of its line, or
// one at the plan place of the next).
constexpr std::uint32_t kSinTramo = std::numeric_limits<std::uint32_t>::max();

// A digitised segment by its two end nodes.
using Tramo = std::pair<const CPuntoMdt*, const CPuntoMdt*>;

// c lies within `alcance` of every line.
bool CercaDeTodas(const CCoor3D<int>& c, const std::vector<Tramo>& lineas, const Alcance& alcance) {
  return std::all_of(lineas.begin(), lineas.end(), [&](const Tramo& t) {
    return DentroDelAlcance(DistanciaCuadradaARecta(c, *t.first, *t.second), alcance);
  });
}

// The foot of c on the line through p and q (p when they coincide), as its
// offset (x, y) from o: from differences only, the same wherever the sheet
// lies.
template <class F>
void Pie(const CCoor3D<int>& c, const CCoor3D<int>& p, const CCoor3D<int>& q, const CCoor3D<int>& o, F& x, F& y) {
  const F dx = static_cast<F>(q.x) - p.x, dy = static_cast<F>(q.y) - p.y;
  const F l2 = dx * dx + dy * dy;
  const F t = l2 > 0 ? ((static_cast<F>(c.x) - p.x) * dx + (static_cast<F>(c.y) - p.y) * dy) / l2 : 0;
  x = static_cast<F>(p.x) - o.x + t * dx;
  y = static_cast<F>(p.y) - o.y + t * dy;
}

// A point for the split of a-b that lies on every line, on neither end:
// of the four whole points around the mean of c's feet on the lines, the
// nearest to that mean within reach of all of them; else the whole point
// next to a-b, nearest its middle, within reach of all of them (a-b, whose
// ends are, may pass between lines where its middle has none). False when
// there is none.
bool EntreLineas(const CCoor3D<int>& c, const std::vector<Tramo>& lineas, const Alcance& alcance, const CCoor3D<int>& a,
                 const CCoor3D<int>& b, CCoor3D<int>& punto) {
  double mx = 0, my = 0;
  for (const Tramo& t : lineas) {
    double x = 0, y = 0;
    Pie(c, *t.first, *t.second, c, x, y);
    mx += x / static_cast<double>(lineas.size());
    my += y / static_cast<double>(lineas.size());
  }
  auto sirve = [&](const CCoor3D<int>& e) {
    return !MismoPlano(e, a) && !MismoPlano(e, b) && CercaDeTodas(e, lineas, alcance);
  };
  for (const CCoor3D<int>& e : geo::EnterosCercanos<CCoor3D<int>>(c, mx, my, c.z))
    if (sirve(e)) {
      punto = e;
      return true;
    }
  // Along a-b by whole steps of its longer axis, from the middle outwards.
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const long long pasos = static_cast<long long>(std::max(std::fabs(dx), std::fabs(dy)));
  for (long long k = 0; k <= pasos + 1; ++k) {
    const long long i = pasos / 2 + (k % 2 == 1 ? (k + 1) / 2 : -(k / 2));
    if (i <= 0 || i >= pasos) continue;
    const double t = static_cast<double>(i) / static_cast<double>(pasos);
    const double x = dx * t, y = dy * t;
    for (const double ox : {std::floor(x), std::ceil(x)})
      for (const double oy : {std::floor(y), std::ceil(y)}) {
        const CCoor3D<int> e(a.x + static_cast<int>(ox), a.y + static_cast<int>(oy), c.z);
        if (sirve(e)) {
          punto = e;
          return true;
        }
      }
  }
  return false;
}

// Half a unit square's diagonal: how far rounding to whole units may move a
// point off a line through it.
constexpr Alcance kMedioDiagonal{0, 1};

// One key for a plan position.
std::uint64_t Lugar(const CCoor3D<int>& p) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x)) << 32) | static_cast<std::uint32_t>(p.y);
}

// For each vertex of a line cut at its crossings, the index of the digitised
// vertex at or before it: the vertex is that digitised vertex, or lies inside
// the digitised segment from it to the next.
std::vector<int> TramoDeCadaVertice(const CLinea<int>& l, std::span<const CPunto<int>> digitalizada) {
  std::vector<int> tramo(l.NPuntos(), 0);
  int o = 0;
  for (std::size_t k = 1; k < tramo.size(); ++k) {
    if (o + 1 < static_cast<int>(digitalizada.size()) && MismoPlano(l.Puntos()[k], digitalizada[o + 1])) ++o;
    tramo[k] = o;
  }
  // A line whose digitised vertices are not all found in order is not read.
  if (tramo.empty() || o + 1 != static_cast<int>(digitalizada.size()) || !MismoPlano(l.end(), digitalizada.back()))
    return {};
  return tramo;
}

// TramoDeCadaVertice of every line the crossings cut; empty for the others.
std::vector<std::vector<int>> TramosDeLasLineas(const std::vector<CLinea<int>*>& lineas,
                                                const CDigitalizadas& digitalizadas) {
  std::vector<std::vector<int>> tramos(lineas.size());
  for (std::size_t i = 0; i < lineas.size(); ++i)
    if (lineas[i]->NPuntos() != digitalizadas[i].size()) tramos[i] = TramoDeCadaVertice(*lineas[i], digitalizadas[i]);
  return tramos;
}

// Where the lines through a-b and c-d cross, as the offset (x, y) from o;
// false when they are parallel.
bool CruceDeRectas(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c, const CCoor3D<int>& d,
                   const CCoor3D<int>& o, long double& x, long double& y) {
  using I = __int128;
  const I abx = static_cast<I>(b.x) - a.x, aby = static_cast<I>(b.y) - a.y;
  const I cdx = static_cast<I>(d.x) - c.x, cdy = static_cast<I>(d.y) - c.y;
  const I den = abx * cdy - aby * cdx;
  if (den == 0) return false;
  const I num = (static_cast<I>(c.x) - a.x) * cdy - (static_cast<I>(c.y) - a.y) * cdx;
  const long double t = static_cast<long double>(num) / static_cast<long double>(den);
  x = (static_cast<long double>(a.x) - o.x) + t * static_cast<long double>(abx);
  y = (static_cast<long double>(a.y) - o.y) + t * static_cast<long double>(aby);
  return true;
}

// A crossing vertex of the cut lines and the digitised segment it lies in.
struct PasoDeCruce {
  std::uint64_t lugar;
  std::size_t linea;
  int vertice;
  int tramo;
};

// The whole point for a crossing on the given digitised segments: of the
// four around where each two of them cross (or around the foot on the only
// one), nearest to that place first, the first within rounding of all of
// them, else the one whose farthest segment is nearest, when nearer than
// the present place. Distances are to the segments, not to their lines:
// nearly parallel segments that touch cross, as lines, far beyond their
// ends. False when there is none. Many pairs of nearly parallel segments
// cross at the same few whole points: each is judged once (judged again it
// would give the same), and left as soon as one segment is as far from it
// as from the best yet.
bool LugarDeCruce(const CCoor3D<int>& actual, const std::vector<std::pair<const CPunto<int>*, const CPunto<int>*>>& rectas,
                  CCoor3D<int>& punto) {
  // The farthest segment's distance from e; once it reaches `hasta` (and
  // lies beyond rounding), some distance past both.
  auto peor = [&](const CCoor3D<int>& e, const DistanciaCuadrada* hasta) {
    DistanciaCuadrada d;
    for (const auto& [a, b] : rectas) {
      const DistanciaCuadrada s = DistanciaCuadradaASegmento(e, *a, *b);
      if (Compara(s, d) <= 0) continue;
      d = s;
      if (hasta != nullptr && Compara(d, *hasta) >= 0 && !DentroDelAlcance(d, kMedioDiagonal)) break;
    }
    return d;
  };
  DistanciaCuadrada mejor = peor(actual, nullptr);
  bool hay = false;
  CTablaPares<char> vistos;
  auto prueba = [&](long double x, long double y) {
    for (const CCoor3D<int>& e : geo::EnterosCercanos<CCoor3D<int>>(actual, x, y, 0)) {
      char& v = vistos[Lugar(e)];
      if (v != 0) continue;
      v = 1;
      const DistanciaCuadrada d = peor(e, &mejor);
      if (DentroDelAlcance(d, kMedioDiagonal)) {
        punto = e;
        return true;
      }
      if (Compara(d, mejor) < 0) {
        mejor = d;
        punto = e;
        hay = true;
      }
    }
    return false;
  };
  for (std::size_t i = 0; i < rectas.size(); ++i)
    for (std::size_t j = i + 1; j < rectas.size(); ++j) {
      long double x = 0, y = 0;
      if (CruceDeRectas(*rectas[i].first, *rectas[i].second, *rectas[j].first, *rectas[j].second, actual, x, y) &&
          prueba(x, y))
        return true;
    }
  if (rectas.size() == 1) {
    long double x = 0, y = 0;
    Pie(actual, *rectas[0].first, *rectas[0].second, actual, x, y);
    if (prueba(x, y)) return true;
  }
  return hay;
}

// The crossing search cuts each line at crossings found on the pieces that
// earlier crossings left, whose rounded ends move every later crossing
// farther off the lines as digitised. A crossing vertex off a digitised
// segment it lies in by more than rounding is moved to where the digitised
// segments cross, rounded, with each line's own height there, and the
// vertices inside each digitised segment are put back in their order along it.
// A crossing at a digitised vertex stays.
void CruzaDondeSeCortan(const std::vector<CLinea<int>*>& lineas, const CDigitalizadas& digitalizadas) {
  const std::vector<std::vector<int>> tramos = TramosDeLasLineas(lineas, digitalizadas);
  // f(line, vertex, its point) for every crossing vertex inside a digitised
  // segment.
  auto enCadaCruce = [&](auto&& f) {
    for (std::size_t i = 0; i < lineas.size(); ++i) {
      const std::vector<CPunto<int>>& v = lineas[i]->Puntos();
      if (tramos[i].empty()) continue;
      for (int k = 0; k < static_cast<int>(v.size()); ++k) {
        const CPunto<int>& p = v[static_cast<std::size_t>(k)];
        if (p.GetTipo() == kTipoCruce && !MismoPlano(p, digitalizadas[i][tramos[i][k]])) f(i, k, p);
      }
    }
  };
  // p stands on the segment a-b: within its box, on its line. Most crossing
  // vertices do; this settles them in a few integer products.
  auto sobre = [](const CCoor3D<int>& p, const CCoor3D<int>& a, const CCoor3D<int>& b) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y) && Giro(a, b, p) == 0;
  };
  // Only the places where some crossing vertex lies off its own digitised
  // segment by more than rounding are moved: the others, mostly all, are
  // neither listed nor sorted.
  std::vector<std::uint64_t> lejanos;
  enCadaCruce([&](std::size_t i, int k, const CPunto<int>& p) {
    const CPunto<int>& a = digitalizadas[i][tramos[i][k]];
    const CPunto<int>& b = digitalizadas[i][tramos[i][k] + 1];
    if (!sobre(p, a, b) && !DentroDelAlcance(DistanciaCuadradaASegmento(p, a, b), kMedioDiagonal))
      lejanos.push_back(Lugar(p));
  });
  if (lejanos.empty()) return;
  std::sort(lejanos.begin(), lejanos.end());
  lejanos.erase(std::unique(lejanos.begin(), lejanos.end()), lejanos.end());
  std::vector<PasoDeCruce> pasos;
  enCadaCruce([&](std::size_t i, int k, const CPunto<int>& p) {
    const std::uint64_t lugar = Lugar(p);
    if (std::binary_search(lejanos.begin(), lejanos.end(), lugar)) pasos.push_back({lugar, i, k, tramos[i][k]});
  });
  std::sort(pasos.begin(), pasos.end(), [](const PasoDeCruce& u, const PasoDeCruce& v) {
    return u.lugar != v.lugar ? u.lugar < v.lugar : u.linea != v.linea ? u.linea < v.linea : u.vertice < v.vertice;
  });
  // The places of crossings that are also digitised vertices, sorted.
  std::vector<std::uint64_t> enVertice;
  for (std::size_t i = 0; i < digitalizadas.size(); ++i)
    for (const CPunto<int>& p : digitalizadas[i])
      if (std::binary_search(lejanos.begin(), lejanos.end(), Lugar(p))) enVertice.push_back(Lugar(p));
  std::sort(enVertice.begin(), enVertice.end());
  enVertice.erase(std::unique(enVertice.begin(), enVertice.end()), enVertice.end());
  std::vector<char> tocada(lineas.size(), 0);
  std::vector<std::pair<const CPunto<int>*, const CPunto<int>*>> rectas;
  for (std::size_t g = 0; g < pasos.size();) {
    std::size_t fin = g + 1;
    while (fin < pasos.size() && pasos[fin].lugar == pasos[g].lugar) ++fin;
    rectas.clear();
    for (std::size_t k = g; k < fin; ++k) {
      const auto& d = digitalizadas[pasos[k].linea];
      rectas.push_back({&d[pasos[k].tramo], &d[pasos[k].tramo + 1]});
    }
    const CPunto<int> actual = lineas[pasos[g].linea]->Punto(pasos[g].vertice);
    CCoor3D<int> punto;
    if (!std::binary_search(enVertice.begin(), enVertice.end(), pasos[g].lugar) &&
        LugarDeCruce(actual, rectas, punto))
      for (std::size_t k = g; k < fin; ++k) {
        CPunto<int>& v = *lineas[pasos[k].linea]->PunteroAPunto(pasos[k].vertice);
        v.x = punto.x;
        v.y = punto.y;
        v.z = ZEnSegmento(*rectas[k - g].first, *rectas[k - g].second, punto);
        tocada[pasos[k].linea] = 1;
      }
    g = fin;
  }
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    if (tocada[i] == 0) continue;
    CLinea<int>& l = *lineas[i];
    const auto& d = digitalizadas[i];
    std::vector<CPunto<int>> v = l.Puntos();
    for (std::size_t k = 0; k < v.size();) {
      std::size_t fin = k + 1;
      while (fin < v.size() && tramos[i][fin] == tramos[i][k]) ++fin;
      if (fin > k + 2) {
        const CPunto<int>& a = d[tramos[i][k]];
        const CPunto<int>& b = d[tramos[i][k] + 1];
        auto avance = [&](const CPunto<int>& p) {
          return (static_cast<__int128>(p.x) - a.x) * (static_cast<__int128>(b.x) - a.x) +
                 (static_cast<__int128>(p.y) - a.y) * (static_cast<__int128>(b.y) - a.y);
        };
        std::stable_sort(v.begin() + static_cast<std::ptrdiff_t>(k + 1), v.begin() + static_cast<std::ptrdiff_t>(fin),
                         [&](const CPunto<int>& u, const CPunto<int>& w) { return avance(u) < avance(w); });
      }
      k = fin;
    }
    for (std::size_t k = 0; k < v.size(); ++k) l.ModificaPunto(static_cast<int>(k), v[k], false);
    l.CalculaMaximas();
  }
}

// The ends of p-q in plan order (x, then y): the steps along a segment are
// counted from the same end whichever way it was given.
std::pair<const CCoor3D<int>*, const CCoor3D<int>*> EnOrden(const CCoor3D<int>& p, const CCoor3D<int>& q) {
  const bool pMenor = p.x != q.x ? p.x < q.x : p.y < q.y;
  return pMenor ? std::make_pair(&p, &q) : std::make_pair(&q, &p);
}

// c moved onto the line through p and q: p or q where it stands on one,
// else its foot on the line rounded to whole units, at the height of p-q
// there; in integers, so that a sheet moved by whole units gives the same
// point moved.
CPunto<int> SobreLaRecta(const CPunto<int>& c, const CPuntoMdt& p, const CPuntoMdt& q) {
  if (MismoPlano(c, p)) return CPunto<int>(p);
  if (MismoPlano(c, q)) return CPunto<int>(q);
  using I = __int128;
  const auto [s, e] = EnOrden(p, q);
  const I dx = static_cast<I>(e->x) - s->x, dy = static_cast<I>(e->y) - s->y;
  const I l2 = dx * dx + dy * dy;
  CCoor3D<int> sobre = c;
  if (l2 > 0) {
    const I t = (static_cast<I>(c.x) - s->x) * dx + (static_cast<I>(c.y) - s->y) * dy;
    sobre.x = static_cast<int>(s->x + geo::DivideRedondeando(t * dx, l2));
    sobre.y = static_cast<int>(s->y + geo::DivideRedondeando(t * dy, l2));
  }
  sobre.z = ZEnSegmento(p, q, sobre);
  CPunto<int> r(sobre);
  r.Tipo(CPunto<int>::kPalabraInicial);
  return r;
}

// The split point of a-b, a part of the digitised segment p-q (a-b itself
// when it is one): the whole point on p-q nearest the foot of a-b's middle
// that lies strictly between a and b along p-q, when p-q passes through
// whole points between its ends (the gcd of its steps above 1); else a-b's
// middle, moved onto p-q when a-b is only a part of it, rounded halves
// upwards. In integers: a sheet moved by whole units splits at the same
// points moved.
CPunto<int> PuntoDeParticion(const CPuntoMdt& a, const CPuntoMdt& b, const CPuntoMdt& p, const CPuntoMdt& q) {
  using I = __int128;
  auto medio = [](int u, int v) {
    return static_cast<int>(geo::DivideRedondeando(static_cast<I>(u) + v, 2));
  };
  CPunto<int> c(medio(a.x, b.x), medio(a.y, b.y), Redondea(a.z / 2.0 + b.z / 2.0));
  c.Tipo(CPunto<int>::kPalabraInicial);
  const auto [s, e] = EnOrden(p, q);
  const I dx = static_cast<I>(e->x) - s->x, dy = static_cast<I>(e->y) - s->y;
  const long long g = std::gcd(static_cast<long long>(dx < 0 ? -dx : dx), static_cast<long long>(dy < 0 ? -dy : dy));
  if (g > 1) {
    // Along p-q, the whole point k of g lies at k l2 / g; a and b at their
    // projections ta and tb (times l2), c's foot at tc.
    const I l2 = dx * dx + dy * dy;
    auto avance = [&, s = s](I x, I y) { return (x - s->x) * dx + (y - s->y) * dy; };
    // Twice the middle's coordinates: the foot of the exact middle.
    const I tc2 = (static_cast<I>(a.x) + b.x - 2 * static_cast<I>(s->x)) * dx +
                  (static_cast<I>(a.y) + b.y - 2 * static_cast<I>(s->y)) * dy;
    const I ta = avance(a.x, a.y), tb = avance(b.x, b.y);
    const I bajo = std::min(ta, tb), alto = std::max(ta, tb);
    I k = geo::DivideRedondeando(tc2 * g, 2 * l2);
    // Strictly between a and b: k l2 / g in (bajo, alto).
    auto entre = [&](I j) { return j * l2 > bajo * g && j * l2 < alto * g && j >= 0 && j <= g; };
    for (const I j : {k, k + 1, k - 1})
      if (entre(j)) {
        CPunto<int> r(static_cast<int>(s->x + j * (dx / g)), static_cast<int>(s->y + j * (dy / g)), 0);
        r.z = ZEnSegmento(p, q, r);
        r.Tipo(CPunto<int>::kPalabraInicial);
        return r;
      }
  }
  return &a == &p && &b == &q ? c : SobreLaRecta(c, p, q);
}

// Squared plan distance, exact.
unsigned __int128 Distancia2(const CCoor3D<int>& a, const CCoor3D<int>& b) {
  const __int128 dx = static_cast<__int128>(b.x) - a.x, dy = static_cast<__int128>(b.y) - a.y;
  return static_cast<unsigned __int128>(dx * dx + dy * dy);
}

// n lies less than 1 unit from the line through p and q (from p when they
// coincide), exactly: the cross product below the length. A cross product
// of 2^64 or more is beyond every length of 32-bit coordinates.
bool AMenosDeUnaUnidad(const CCoor3D<int>& n, const CCoor3D<int>& p, const CCoor3D<int>& q) {
  if (MismoPlano(p, q)) return Distancia2(n, p) < 1;
  const __int128 g = Cruz(p, q, n);
  const unsigned __int128 m = static_cast<unsigned __int128>(g < 0 ? -g : g);
  if (m >> 64 != 0) return false;
  return m * m < Distancia2(p, q);
}

// 4 d^2 < l2, d the plan distance from c to the segment v-w (to its line
// where c's foot falls between the ends, else to the nearer end), exactly:
// against the line in doubles where their rounding, a few units of 2^-53 of
// each side, cannot matter, else in integers.
bool MasCercaQueLaMitad(const CCoor3D<int>& c, const CCoor3D<int>& v, const CCoor3D<int>& w, unsigned __int128 l2) {
  using I = __int128;
  const I dx = static_cast<I>(w.x) - v.x, dy = static_cast<I>(w.y) - v.y;
  const I t = (static_cast<I>(c.x) - v.x) * dx + (static_cast<I>(c.y) - v.y) * dy;
  const I vw2 = dx * dx + dy * dy;
  if (t <= 0) return 4 * Distancia2(c, v) < l2;
  if (t >= vw2) return 4 * Distancia2(c, w) < l2;
  const double cruz = static_cast<double>(Cruz(v, w, c));
  const double izquierda = 4.0 * cruz * cruz, derecha = static_cast<double>(l2) * static_cast<double>(vw2);
  if (izquierda < derecha * (1 - 1e-12)) return true;
  if (izquierda > derecha * (1 + 1e-12)) return false;
  return Compara(DistanciaCuadradaASegmento(c, v, w), DistanciaCuadrada{0, l2, 4}) < 0;
}

// The nodes of a band other than a and b, inside the circle centred on c
// through a, that lie between a and b (seeing them at more than 0.9 pi),
// within 1 unit of the line of the digitised segment p-q and within reach
// of the other lines the half lies on: of these and `mejor`, the nearest to
// c, ties by x then y. The distance to the digitised segment, not to the
// half, keeps the drift of the splits from adding up. Every node of the band
// that could lie inside the circle is read, so that the choice depends on
// the nodes alone, not on where a walk starts.
CPuntoMdt* PuntoMitadEnDivision(CListaPuntosX& banda, const CCoor3D<int>& c, const CPuntoMdt& a,
                                const CPuntoMdt& b, const CPuntoMdt& p, const CPuntoMdt& q,
                                const std::vector<Tramo>& otras, const Alcance& alcance, CPuntoMdt* mejor) {
  if (banda.Cantidad() == 0) return mejor;
  const unsigned __int128 r2 = Distancia2(a, c);
  // A window in x no node inside the circle lies beyond, and, where p-q
  // crosses the band, none within 1 unit of its line: wider than both by
  // whole units (it only skips nodes).
  const double r = std::sqrt(static_cast<double>(r2)) + 2.0;
  double xMin = c.x - r, xMax = c.x + r;
  const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
  if (dy != 0) {
    const double holgura = std::sqrt(dx * dx + dy * dy) / std::fabs(dy) + 2.0;
    const double x0 = p.x + (banda.Min.y - static_cast<double>(p.y)) * dx / dy;
    const double x1 = p.x + (banda.Max.y - static_cast<double>(p.y)) * dx / dy;
    xMin = std::max(xMin, std::min(x0, x1) - holgura);
    xMax = std::min(xMax, std::max(x0, x1) + holgura);
  }
  if (xMin > xMax) return mejor;
  // The nodes are judged by their places in the band's arrays: a node's own
  // room is read only for the one chosen.
  auto califica = [&](const CCoor3D<int>& n, unsigned __int128 d2) {
    if (d2 >= r2) return false;
    if (MismoPlano(n, p) || MismoPlano(n, q)) return false;
    if (!AMenosDeUnaUnidad(n, p, q)) return false;
    if (!SeVeEntre(n, a, b)) return false;
    return otras.empty() || CercaDeTodas(n, otras, alcance);
  };
  CCoor3D<int> elegido;
  unsigned __int128 dElegido = 0;
  if (mejor != nullptr) {
    elegido = CCoor3D<int>(mejor->x, mejor->y, 0);
    dElegido = Distancia2(elegido, c);
  }
  auto antes = [&](const CCoor3D<int>& n, unsigned __int128 dn) {
    return dn != dElegido ? dn < dElegido : n.x != elegido.x ? n.x < elegido.x : n.y < elegido.y;
  };
  // The order of the visits does not matter: the nearest wins, ties by x
  // then y (one node at a plan place in a band).
  banda.EnFranjaX(xMin, xMax, [&](const CListaPuntosX::CEnCadena& e, CPuntoMdt* nodo) {
    // Farther than r in y: outside the circle.
    if (std::fabs(static_cast<double>(e.y) - c.y) > r || e.num == a.Num() || e.num == b.Num()) return;
    const CCoor3D<int> n(e.x, e.y, 0);
    const unsigned __int128 d2 = Distancia2(n, c);
    if ((mejor == nullptr || antes(n, d2)) && califica(n, d2)) {
      mejor = nodo;
      elegido = n;
      dElegido = d2;
    }
  });
  return mejor;
}

// How many vertices ahead of its entry a vertex's place is looked up
// towards the cache.
constexpr std::size_t kAdelanto = 8;

// Drawn segments whose chains a thread follows at a time.
constexpr std::size_t kTandaCadenas = 2048;

// Nodes beyond which their rooms (over a hundred bytes each) far exceed the
// cache: walks over them fetch more ahead.
constexpr std::size_t kMuchosNodos = std::size_t{1} << 19;

// Nodes and vertices up to which the crossing pass's rooms stay in the
// cache: below, nothing is fetched ahead (it would only cost the lookups).
constexpr std::size_t kPocosNodos = std::size_t{1} << 14;

// Brings a node's room towards the cache (nothing for none). Always inlined,
// as every step that only prefetches: the compiler takes such a function for
// one without effects and drops the calls it has not inlined.
[[gnu::always_inline]] inline void AnticipaNodo(const CPuntoMdt* n) {
  if (n != nullptr) __builtin_prefetch(n);
}

// The guard points of a line's crossings, 2 units either side of each along
// its segments: a vertex the guard falls on serves as the guard, else the
// guard is inserted; `entra` enters each guard not yet a node, after-guard
// first. Each guard entered advances the scan by one vertex. The line is
// rebuilt in one pass: the scan reads and inserts only next to its place,
// so the points already passed are final and those ahead are read as they
// come, and the extents are left to the caller.
// `anticipa` is told of each vertex kAdelanto vertices before it is read
// (where kAnticipa).
template <bool kAnticipa, class Entra, class Anticipa>
void PonGuardas(CLinea<int>& l, const Entra& entra, const Anticipa& anticipa) {
  const std::vector<CPunto<int>>& entrada = l.Puntos();
  std::vector<CPunto<int>> v;
  // Room for two guards a crossing: the line is not moved as they come.
  v.reserve(entrada.size() + 2 * static_cast<std::size_t>(std::count_if(
                                     entrada.begin(), entrada.end(), [](const CPunto<int>& p) { return p.GetTipo() == kTipoCruce; })));
  std::size_t leidos = 0;
  // Where a guard of c towards w falls, told ahead: most guards are new
  // places, looked up at random.
  auto anticipaGuarda = [&](const CPunto<int>& c, const CPunto<int>& w) {
    if (!MismoPlano(c, w) && Distancia2(c, w) >= kGuarda2) anticipa(Hacia(c, w, kGuarda));
  };
  // v holds the line up to vertex k, or to its end.
  auto lee = [&](std::size_t k) {
    while (v.size() <= k && leidos < entrada.size()) {
      if (const std::size_t a = leidos + kAdelanto; kAnticipa && a < entrada.size()) {
        anticipa(entrada[a]);
        // The guards of a crossing ahead, as its neighbours as read give them.
        if (entrada[a].GetTipo() == kTipoCruce) {
          if (a + 1 < entrada.size()) anticipaGuarda(entrada[a], entrada[a + 1]);
          anticipaGuarda(entrada[a], entrada[a - 1]);
        }
      }
      v.push_back(entrada[leidos++]);
    }
    return k < v.size();
  };
  for (std::size_t j = 0; lee(j + 1) || j < v.size();) {
    if (v[j].GetTipo() != kTipoCruce) {
      ++j;
      continue;
    }
    CListaCorta<std::size_t, 2> guardas;  // two at most: no allocation per crossing
    if (j + 1 < v.size()) {
      const CPunto<int> c = v[j], w = v[j + 1];
      if (!MismoPlano(c, w) && Distancia2(c, w) >= kGuarda2) {
        const CPunto<int> g = Hacia(c, w, kGuarda);
        if (!MismoPlano(g, w)) v.insert(v.begin() + static_cast<std::ptrdiff_t>(j + 1), g);  // after the crossing
        guardas.push_back(j + 1);
      }
    }
    if (j > 0) {
      const CPunto<int> c = v[j], w = v[j - 1];
      if (!MismoPlano(c, w) && Distancia2(c, w) >= kGuarda2) {
        const CPunto<int> g = Hacia(c, w, kGuarda);
        if (!MismoPlano(g, w)) {
          v.insert(v.begin() + static_cast<std::ptrdiff_t>(j), g);  // before the crossing
          for (std::size_t& k : guardas) ++k;
          guardas.push_back(j);
        } else {
          guardas.push_back(j - 1);
        }
      }
    }
    std::size_t entradas = 0;
    for (std::size_t k : guardas)
      if (v[k].Num() == 0) {
        entra(v[k]);
        ++entradas;
      }
    j += 1 + entradas;
  }
  lee(entrada.size() + v.size());
  l.swap(v);
}

// The first n (piece, segment) pairs of node-pair keys in order, the rest
// left as they are. Many are sorted by counting on the piece's two node
// numbers, each in the bits the largest takes, then each run of one piece by
// its segment: the pairs come as the same sort by comparison leaves them.
template <class A>
void OrdenaPares(std::vector<std::pair<std::uint64_t, std::uint64_t>, A>& pares, std::size_t n) {
  constexpr std::size_t kPocos = std::size_t{1} << 14;
  const auto resto = pares.begin() + static_cast<std::ptrdiff_t>(n);
  if (n < kPocos) {
    std::sort(pares.begin(), resto);
    return;
  }
  std::uint64_t menor = 0, mayor = 0;
  for (auto par = pares.begin(); par != resto; ++par) {
    menor = std::max(menor, par->first >> 32);
    mayor = std::max(mayor, par->first & 0xFFFFFFFFu);
  }
  const int bitsMayor = std::bit_width(mayor);
  // The passes swap the two arrays: both hold the rest.
  std::vector<std::pair<std::uint64_t, std::uint64_t>, A> otro(pares.size());
  std::copy(resto, pares.end(), otro.begin() + static_cast<std::ptrdiff_t>(n));
  OrdenaPorClave(pares, otro, n, 0, std::bit_width(menor) + bitsMayor,
                 [&](const auto& par) { return ((par.first >> 32) << bitsMayor) | (par.first & 0xFFFFFFFFu); });
  for (std::size_t g = 0; g < n;) {
    std::size_t fin = g + 1;
    while (fin < n && pares[fin].first == pares[g].first) ++fin;
    if (fin > g + 1)
      std::sort(pares.begin() + static_cast<std::ptrdiff_t>(g), pares.begin() + static_cast<std::ptrdiff_t>(fin));
    g = fin;
  }
}

// Each line run from the end that comes first in plan order (x, y, then
// height, vertex by vertex from both ends), and the lines in the order of
// their vertices so run: the crossing search, the guards and the splits,
// which take the lines and their vertices in turn, meet the same input
// whatever the order and direction the lines were digitised in.
void OrientaYOrdena(std::vector<CLinea<int>*>& lineas) {
  auto menor = [](const CPunto<int>& a, const CPunto<int>& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); };
  for (CLinea<int>* l : lineas) {
    const std::vector<CPunto<int>>& v = l->Puntos();
    if (std::lexicographical_compare(v.rbegin(), v.rend(), v.begin(), v.end(), menor)) l->Voltea();
  }
  std::stable_sort(lineas.begin(), lineas.end(), [&](const CLinea<int>* a, const CLinea<int>* b) {
    const std::vector<CPunto<int>>& u = a->Puntos();
    const std::vector<CPunto<int>>& w = b->Puntos();
    if (std::lexicographical_compare(u.begin(), u.end(), w.begin(), w.end(), menor)) return true;
    if (std::lexicographical_compare(w.begin(), w.end(), u.begin(), u.end(), menor)) return false;
    return a->GetCodigo() < b->GetCodigo();
  });
}

// A vertex of a break line at height q.z meets the node n: rule 1 gives
// both the mean of their heights, 2 raises the node to the vertex's height,
// 3 lowers it to it; any other rule leaves them.
void AplicaCotaCruce(int regla, CPuntoMdt& n, CPunto<int>& q) {
  if (regla == 1) {
    n.z = Redondea((static_cast<double>(n.z) + q.z) / 2.0);
    q.z = n.z;
  } else if (regla == 2) {
    n.z = std::max(n.z, q.z);
  } else if (regla == 3) {
    n.z = std::min(n.z, q.z);
  }
}

}  // namespace

CDigitalizadas::CDigitalizadas(const std::vector<CLinea<int>*>& lineas) {
  desde_.reserve(lineas.size() + 1);
  desde_.push_back(0);
  for (const CLinea<int>* l : lineas) desde_.push_back(desde_.back() + l->NPuntos());
  puntos_.reserve(desde_.back());
  for (const CLinea<int>* l : lineas) puntos_.insert(puntos_.end(), l->Puntos().begin(), l->Puntos().end());
}

int CTriangulacion::CortaRupturas() {
  if (Rupturas.CantidadTotal() == 0) return kMdtOk;
  Rupturas.BorraPuntosDobles();
  if (Rupturas.HayOrden() != 1) Rupturas.Sort(0, true);
  int r = Rupturas.BuscaDuplicadas(false);
  if (r != 1) return r;
  Rupturas.Comprimir();
  std::vector<CLinea<int>*> lineas;
  for (unsigned int i = 0; i < Rupturas.CantidadTotal(); ++i)
    if (auto* l = dynamic_cast<CLinea<int>*>(Rupturas[i])) lineas.push_back(l);
  OrientaYOrdena(lineas);
  const CDigitalizadas digitalizadas(lineas);
  const std::vector<std::uint32_t> tramoDibujado = AnotaTramosDibujados(lineas, digitalizadas);
  // The crossings listed and entered once per line: cut by cut, each cut
  // would make the box tree of its line again. A lone line's own crossings
  // are vertices too: the drawing's search, which wants two lines to cut,
  // is not asked.
  std::vector<CLinea<int>*> vivas;
  for (CLinea<int>* l : lineas)
    if (l->EsGrafico() && l->GetEstado() == '=') vivas.push_back(l);
  CLinea<int>::IntersectaEnOrden(vivas, ZPropia, kTipoCruce, true);
  CruzaDondeSeCortan(lineas, digitalizadas);
  const int regla = Data_.CotaCruce;
  CPasadaRupturas& pasada = Pasada();
  // A node at a vertex of the lines is no spot height's alone. The loading
  // gave it the height of whichever point the drawing gave first at its
  // place: the lines settle it, in their order, the first vertex there
  // giving its height and each other one applying the rule, as at a
  // crossing.
  CotasFijas.assign(static_cast<std::size_t>(CantidadNodos) + 1, 1);
  CotasFijas[0] = 0;
  for (CLinea<int>* l : lineas) {
    CPunto<int>* const puntos = l->PunteroAPunto(0);
    for (std::size_t j = 0; j < l->Puntos().size(); ++j) {
      CPunto<int>& q = puntos[j];
      if (q.Num() <= 0 || static_cast<std::size_t>(q.Num()) >= CotasFijas.size()) continue;
      CPuntoMdt& n = *Nodo(q.Num());
      if (CotasFijas[q.Num()] != 0)
        n.z = q.z;
      else
        AplicaCotaCruce(regla, n, q);
      CotasFijas[q.Num()] = 0;
    }
  }

  // A crossing vertex of a line at height z met the node n: lines that
  // meet there at other heights are reported, once for the place. A spot
  // height there is no line: the lines are compared with the first line's
  // height at its place, not with the spot height's.
  auto cruceEnNodo = [&](const CPuntoMdt& n, int z) {
    int otra = n.z;
    if (CotaFija(n)) {
      const std::uint64_t lugar = Lugar(n);
      const int* primera = pasada.AlturaDeLineaEnCota.Busca(lugar);
      if (primera == nullptr) {
        pasada.AlturaDeLineaEnCota[lugar] = z;
        return;
      }
      otra = *primera;
    }
    if (z != otra && pasada.PrimerAviso(Lugar(n))) CruceADistintaAltura(n, otra, z);
  };
  // Enters a vertex as a node; at an existing node the rule settles heights
  // (a spot height keeps its own). The vertex is changed where it stands;
  // its line's extents are worked out once the line is done.
  auto entra = [&](CPunto<int>& q, bool conRegla) {
    CPuntoMdt* n = nullptr;
    if (Inserta(q, n) || n == nullptr) return;
    if (q.GetTipo() == kTipoCruce) cruceEnNodo(*n, q.z);
    q.Num(n->Num());
    if (q.GetTipo() == 0) q.SetTipo(n->GetTipo());
    if (conRegla && !CotaFija(*n)) AplicaCotaCruce(regla, *n, q);
  };

  // Guard points 2 units either side of every crossing. The vertices are
  // entered in one batch per band, its room made once for the vertices in
  // the band and the guards to come: a crossing vertex, on two lines at
  // least, counts as half a node, each guard that will not fall on the
  // next vertex as one.
  LoteDeNodos(true);
  if (Divisiones != nullptr) {
    std::vector<std::size_t> medios(CantidadDivisiones, 0);
    for (const CLinea<int>* l : lineas) {
      const std::vector<CPunto<int>>& v = l->Puntos();
      for (std::size_t j = 0; j < v.size(); ++j) {
        const CPunto<int>& q = v[j];
        if (q.Num() == 0) medios[BuscaLista(q)] += q.GetTipo() == kTipoCruce ? 1 : 2;
        if (regla <= 0 || q.GetTipo() != kTipoCruce) continue;
        if (j + 1 < v.size() && Distancia2(q, v[j + 1]) > kGuarda2) medios[BuscaLista(q)] += 2;
        if (j > 0 && Distancia2(q, v[j - 1]) > kGuarda2) medios[BuscaLista(q)] += 2;
      }
    }
    std::size_t nuevos = 0;
    for (unsigned int b = 0; b < CantidadDivisiones; ++b) {
      Divisiones[b].PreparaLote(medios[b] / 2);
      nuevos += medios[b] / 2;
    }
    Nodos.reserve(Nodos.size() + nuevos);
  }
  // Where the nodes and vertices do not all fit in the cache, the walks
  // along the lines fetch ahead what they read: a vertex's or a guard's
  // place in its band's batch ahead of its entry, the nodes below. Each walk
  // has a loop of its own without it (it would only cost the lookups, and a
  // guard's place twice).
  std::size_t vertices = Nodos.size();
  for (const CLinea<int>* l : lineas) vertices += l->NPuntos();
  const bool anticipar = vertices > kPocosNodos;
  auto anticipa = [&](const CCoor3D<int>& q) {
    if (Divisiones != nullptr) Divisiones[BuscaLista(q)].AnticipaLote(q);
  };
  auto guarda = [&](CPunto<int>& q) { entra(q, false); };
  if (regla > 0)
    for (CLinea<int>* l : lineas)
      anticipar ? PonGuardas<true>(*l, guarda, anticipa) : PonGuardas<false>(*l, guarda, anticipa);

  // Every vertex becomes a node; segments become break links. A vertical
  // segment has both ends on one node, which holds it: it gets no link.
  auto entraVertices = [&](auto anticipando) {
    for (CLinea<int>* l : lineas) {
      const std::vector<CPunto<int>>& v = l->Puntos();
      // Entering changes a vertex where it stands and adds none: the line's
      // room is looked up once.
      CPunto<int>* const puntos = l->PunteroAPunto(0);
      for (std::size_t j = 0; j < v.size(); ++j) {
        if constexpr (anticipando)
          if (j + kAdelanto < v.size() && v[j + kAdelanto].Num() == 0) anticipa(v[j + kAdelanto]);
        CPunto<int>& q = puntos[j];
        if (q.Num() == 0) entra(q, true);
      }
      l->CalculaMaximas();
    }
  };
  anticipar ? entraVertices(std::true_type{}) : entraVertices(std::false_type{});
  LoteDeNodos(false);
  // The nodes of a line lie anywhere in memory: each is brought towards the
  // cache a few vertices before the walk along the line reaches it, its
  // entry in the node list some vertices before that. Always inlined, as
  // AnticipaNodo.
  auto anticipaNodo = [&](const std::vector<CPunto<int>>& v, std::size_t j) __attribute__((always_inline)) {
    if (j + 2 * kAdelanto < v.size()) AnticipaEntrada(v[j + 2 * kAdelanto].Num());
    if (j + kAdelanto < v.size()) AnticipaNodo(Nodo(v[j + kAdelanto].Num()));
  };
  auto enlaza = [&](auto anticipando) {
    for (CLinea<int>* l : lineas) {
      const int codigo = std::atoi(l->GetCodigo().c_str());
      const std::vector<CPunto<int>>& v = l->Puntos();
      for (std::size_t j = 0; j < v.size(); ++j) {
        if constexpr (anticipando) anticipaNodo(v, j);
        CPuntoMdt* n = Nodo(v[j].Num());
        if (n == nullptr) continue;
        if (j + 1 < v.size() && v[j + 1].Num() != n->Num()) n->InsertaRuptura(v[j + 1].Num(), codigo);
        if (j > 0 && v[j - 1].Num() != n->Num()) n->InsertaRuptura(v[j - 1].Num(), codigo);
      }
    }
  };
  anticipar ? enlaza(std::true_type{}) : enlaza(std::false_type{});

  // Overlapping collinear segments from one node become a chain. A node
  // found with none keeps none until its own links change (as R or D of a
  // change below), so a node on several lines is read again only then.
  auto solapes = [&](auto anticipando) {
    std::vector<char> sinSolapes(Nodos.size() + 1, 0);
    // A node's break links reach nodes of other lines too, anywhere in
    // memory: where the nodes' rooms far exceed the cache, their entries
    // are fetched a few vertices before the walk reaches the node, they
    // themselves two before (only for a node still to be read).
    const bool lejanos = Nodos.size() > kMuchosNodos;
    auto anticipaEnlaces = [&](const std::vector<CPunto<int>>& v, std::size_t j) __attribute__((always_inline)) {
      if (!lejanos) return;
      auto porLeer = [&](std::size_t k) -> const CPuntoMdt* {
        const CPuntoMdt* n = k < v.size() ? Nodo(v[k].Num()) : nullptr;
        return n != nullptr && sinSolapes[static_cast<std::size_t>(v[k].Num())] == 0 ? n : nullptr;
      };
      if (const CPuntoMdt* n = porLeer(j + kAdelanto / 2)) AnticipaEnlaces(*n);
      if (const CPuntoMdt* n = porLeer(j + 2))
        for (const CRuptura& r : n->ListaRupturas) AnticipaNodo(Nodo(r.PuntoOpuesto));
    };
    for (CLinea<int>* l : lineas)
      for (std::size_t j = 0; j < l->Puntos().size(); ++j) {
        if constexpr (anticipando) anticipaNodo(l->Puntos(), j);
        anticipaEnlaces(l->Puntos(), j);
        const CPunto<int>& v = l->Puntos()[j];
        CPuntoMdt* N = Nodo(v.Num());
        if (N == nullptr || sinSolapes[static_cast<std::size_t>(v.Num())] != 0) continue;
        bool cambiado = false;
        for (unsigned int k = 0; k < N->CantidadRuptura();) {
          const int numR = N->PuntoRuptura(k);
          CPuntoMdt* R = Nodo(numR);
          bool mismoK = false, cambio = false;
          for (unsigned int m = k + 1; R != nullptr && m < N->CantidadRuptura() && !cambio; ++m) {
            const int numD = N->PuntoRuptura(m);
            CPuntoMdt* D = Nodo(numD);
            if (D == nullptr || MismoPlano(*R, *D)) continue;
            if (Giro(*N, *R, *D) != 0) continue;
            const bool dentroX = std::min(R->x, D->x) <= N->x && N->x <= std::max(R->x, D->x);
            const bool dentroY = std::min(R->y, D->y) <= N->y && N->y <= std::max(R->y, D->y);
            if (dentroX && dentroY) continue;
            CPuntoMdt* lejos = R;
            CPuntoMdt* cerca = D;
            if (!(Distancia2(*N, *D) < Distancia2(*N, *R))) std::swap(lejos, cerca);
            // The far node is linked to the near one instead of to N.
            std::vector<int> codigos;
            lejos->DameRupturas(N->Num(), codigos);
            N->BorraRuptura(lejos->Num());
            lejos->CambiaRuptura(N->Num(), cerca->Num());
            for (int c : codigos) cerca->InsertaRuptura(lejos->Num(), c);
            mismoK = lejos == R;
            cambio = cambiado = true;
            sinSolapes[static_cast<std::size_t>(numR)] = sinSolapes[static_cast<std::size_t>(numD)] = 0;
          }
          if (!mismoK) ++k;
        }
        if (!cambiado) sinSolapes[static_cast<std::size_t>(v.Num())] = 1;
      }
  };
  // Each line's digitised segment at each vertex, read once for both
  // records. The records read the lines' node numbers only and fill tables
  // of their own, the chains change only the nodes' links: on a drawing of
  // build size the chains are made side by side with them.
  const std::vector<std::vector<int>> tramos = TramosDeLasLineas(lineas, digitalizadas);
  auto anota = [&] {
    AnotaTramosCortados(lineas, digitalizadas, tramos);
    AnotaCadenasDibujadas(lineas, digitalizadas, tramos, tramoDibujado);
  };
  if (regla == 0) {
    anota();
  } else if (EnHilos(Nodos.size())) {
    ALaPar([&] { solapes(std::true_type{}); }, anota);
  } else {
    anota();
    anticipar ? solapes(std::true_type{}) : solapes(std::false_type{});
  }
  Rupturas.Clear();
  pasada.FijaTope(CantidadNodos);
  return kMdtOk;
}

void CTriangulacion::AnotaTramosCortados(const std::vector<CLinea<int>*>& lineas,
                                         const CDigitalizadas& digitalizadas,
                                         const std::vector<std::vector<int>>& tramos) {
  // (piece, digitised segment), each as the key of its end nodes. The large
  // arrays here are on huge pages: filled once, a page fault each 2 MiB.
  geored::VectorGrande<std::pair<std::uint64_t, std::uint64_t>> pares;
  // Room for a pair per piece and, below, for one per whole segment.
  std::size_t cuantos = 0;
  for (const std::vector<int>& tramo : tramos) cuantos += tramo.size();
  for (const CLinea<int>* l : lineas) cuantos += l->NPuntos();
  pares.reserve(cuantos);
  // A piece can lie on a segment of another line (or again on one of its
  // own) only where both its nodes stand at more than one vertex of the
  // lines: those pieces are sorted to be found together, the others are
  // recorded as they come. (Which is which follows from the piece's key.)
  // A number that is no node's (not above 0, or past the last) counts as
  // on several.
  std::vector<char> varias(static_cast<std::size_t>(CantidadNodos) + 1, 0);
  auto fuera = [&](int numero) { return static_cast<std::size_t>(numero) - 1 >= varias.size() - 1; };
  for (const CLinea<int>* l : lineas)
    for (const CPunto<int>& q : l->Puntos())
      if (!fuera(q.Num())) {
        char& veces = varias[static_cast<std::size_t>(q.Num())];
        veces = veces != 0 ? 2 : 1;
      }
  auto enVarias = [&](int numero) { return fuera(numero) || varias[static_cast<std::size_t>(numero)] > 1; };
  auto juntable = [&](std::uint64_t pieza) { return enVarias(NumeroMenor(pieza)) && enVarias(NumeroMayor(pieza)); };
  std::size_t juntas = 0;
  // The digitised segments with a piece that is not the whole segment: at
  // most as many are recorded, one entry each.
  std::size_t segmentos = 0;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const CLinea<int>& l = *lineas[i];
    const std::vector<int>& tramo = tramos[i];
    if (tramo.empty()) continue;
    std::size_t ultimo = SIZE_MAX;
    // The node of each digitised vertex.
    std::vector<int> nodo(digitalizadas[i].size(), 0);
    for (std::size_t k = 0; k < tramo.size(); ++k)
      if (k == 0 || tramo[k] != tramo[k - 1]) nodo[tramo[k]] = l.Puntos()[k].Num();
    for (std::size_t k = 0; k + 1 < tramo.size(); ++k) {
      const int u = l.Puntos()[k].Num(), v = l.Puntos()[k + 1].Num();
      const std::size_t o = static_cast<std::size_t>(tramo[k]);
      if (u == 0 || v == 0 || u == v || o + 1 >= nodo.size() || nodo[o] == 0 || nodo[o + 1] == 0 || nodo[o] == nodo[o + 1])
        continue;
      const std::uint64_t pieza = ClavePar(u, v), linea = ClavePar(nodo[o], nodo[o + 1]);
      if (pieza == linea) continue;
      pares.push_back({pieza, linea});
      juntas += juntable(pieza) ? 1 : 0;
      if (o != ultimo) ++segmentos;
      ultimo = o;
    }
  }
  if (pares.empty()) return;
  if (juntas != 0 && juntas != pares.size())
    std::partition(pares.begin(), pares.end(), [&](const auto& par) { return juntable(par.first); });
  OrdenaPares(pares, juntas);
  // Those pieces in order, each once.
  geored::VectorGrande<std::uint64_t> piezas;
  piezas.reserve(juntas);
  for (std::size_t k = 0; k < juntas; ++k)
    if (piezas.empty() || piezas.back() != pares[k].first) piezas.push_back(pares[k].first);
  const std::size_t distintas = piezas.size() + (pares.size() - juntas);
  Pasada().RegistroPorMitad.Reserva(Pasada().RegistroPorMitad.size() + distintas);
  // One entry per digitised segment at most.
  CTablaPares<std::size_t> registros;
  registros.Reserva(std::min(distintas, segmentos));
  Pasada().PuntosMitad.reserve(Pasada().PuntosMitad.size() + std::min(distintas, segmentos));
  // The piece recorded on the digitised segment `linea`.
  auto registra = [&](std::uint64_t pieza, std::uint64_t linea) {
    std::size_t* registro = registros.Busca(linea);
    if (registro == nullptr) {
      registro = &(registros[linea] = Pasada().PuntosMitad.size());
      Pasada().PuntosMitad.emplace_back(static_cast<unsigned int>(NumeroMenor(linea)), static_cast<unsigned int>(NumeroMayor(linea)), 0);
    }
    Pasada().RegistroPorMitad[pieza] = static_cast<std::uint32_t>(*registro);
  };
  for (std::size_t k = juntas; k < pares.size(); ++k) {
    if (k + kAdelanto < pares.size()) {
      Pasada().RegistroPorMitad.Anticipa(pares[k + kAdelanto].first);
      registros.Anticipa(pares[k + kAdelanto].second);
    }
    registra(pares[k].first, pares[k].second);
  }
  pares.resize(juntas);
  // A piece whose ends are also a whole digitised segment of another line
  // lies on that segment as well.
  const std::size_t ordenados = pares.size();
  for (std::size_t i = 0; i < lineas.size() && !piezas.empty(); ++i) {
    const std::vector<CPunto<int>>& puntos = lineas[i]->Puntos();
    for (std::size_t k = 0; k + 1 < puntos.size(); ++k) {
      const int u = puntos[k].Num(), v = puntos[k + 1].Num();
      if (!enVarias(u) || !enVarias(v)) continue;
      const std::vector<int>& t = tramos[i];
      const bool entera = t.empty() ? puntos.size() == digitalizadas[i].size()
                                    : t[k] != t[k + 1] && (k == 0 || t[k - 1] != t[k]);
      if (entera && u != v && std::binary_search(piezas.begin(), piezas.end(), ClavePar(u, v)))
        pares.push_back({ClavePar(u, v), ClavePar(u, v)});
    }
  }
  std::sort(pares.begin() + static_cast<std::ptrdiff_t>(ordenados), pares.end());
  std::inplace_merge(pares.begin(), pares.begin() + static_cast<std::ptrdiff_t>(ordenados), pares.end());
  pares.erase(std::unique(pares.begin(), pares.end()), pares.end());
  // Room for the other lines: all of a piece's segments but the one it is
  // recorded on, a piece of one segment that is its own excepted.
  {
    std::size_t listas = 0, valores = 0;
    for (std::size_t g = 0; g < pares.size();) {
      std::size_t fin = g + 1;
      while (fin < pares.size() && pares[fin].first == pares[g].first) ++fin;
      const std::size_t otras = fin - g - (pares[g].second != pares[g].first || fin > g + 1 ? 1 : 0);
      listas += otras > 0 ? 1 : 0;
      valores += otras;
      g = fin;
    }
    Pasada().OtrasLineas.Reserva(listas, valores);
  }
  // A node pair's ends in plan order.
  auto enPlano = [&](std::uint64_t par) {
    const auto [u, v] = EnOrden(*Nodo(NumeroMenor(par)), *Nodo(NumeroMayor(par)));
    return std::array<int, 4>{u->x, u->y, v->x, v->y};
  };
  std::vector<std::uint64_t> otras;
  for (std::size_t g = 0; g < pares.size();) {
    std::size_t fin = g + 1;
    while (fin < pares.size() && pares[fin].first == pares[g].first) ++fin;
    // The pieces come sorted, their slots at random: a later one's are
    // brought towards the cache meanwhile.
    if (fin + kAdelanto < pares.size()) {
      Pasada().RegistroPorMitad.Anticipa(pares[fin + kAdelanto].first);
      registros.Anticipa(pares[fin + kAdelanto].second);
    }
    const std::uint64_t pieza = pares[g].first;
    // A piece on several digitised segments is recorded on the one first in
    // plan order, not by its nodes' numbers, which follow the drawing's order.
    if (fin > g + 1)
      std::sort(pares.begin() + static_cast<std::ptrdiff_t>(g), pares.begin() + static_cast<std::ptrdiff_t>(fin),
                [&](const auto& u, const auto& w) { return enPlano(u.second) < enPlano(w.second); });
    otras.clear();
    bool registrada = false;
    for (std::size_t k = g; k < fin; ++k) {
      const std::uint64_t linea = pares[k].second;
      if (registrada || linea == pieza) {
        otras.push_back(linea);
        continue;
      }
      registra(pieza, linea);
      registrada = true;
    }
    if (!otras.empty()) Pasada().OtrasLineas.Pon(pieza, otras);
    g = fin;
  }
}

std::vector<std::uint32_t> CTriangulacion::AnotaTramosDibujados(const std::vector<CLinea<int>*>& lineas,
                                                                const CDigitalizadas& digitalizadas) {
  // Every digitised segment by its ends in plan order, with its place
  // among all the lines' points; sorted, equal ones become one drawn segment.
  // Each end is one unsigned key in the order of (x, y), so that a pair of
  // keys compares as the four coordinates do.
  struct Dibujado {
    std::uint64_t u, v;
    std::uint32_t punto;
    bool MismasPuntas(const Dibujado& o) const { return u == o.u && v == o.v; }
  };
  constexpr std::uint32_t kSigno = 0x80000000u;
  auto clave = [](const CCoor3D<int>& p) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.x) ^ kSigno) << 32 |
           (static_cast<std::uint32_t>(p.y) ^ kSigno);
  };
  auto punta = [](std::uint64_t k) {
    return CCoor3D<int>(static_cast<int>(static_cast<std::uint32_t>(k >> 32) ^ kSigno),
                        static_cast<int>(static_cast<std::uint32_t>(k) ^ kSigno), 0);
  };
  std::vector<Dibujado> dibujados;
  geored::reserva_poblada(dibujados, digitalizadas.TotalPuntos());
  for (std::size_t i = 0, desde = 0; i < lineas.size(); desde += digitalizadas[i].size(), ++i) {
    const std::span<const CPunto<int>> d = digitalizadas[i];
    for (std::size_t k = 0; k + 1 < d.size(); ++k)
      if (!MismoPlano(d[k], d[k + 1])) {
        const auto [u, v] = EnOrden(d[k], d[k + 1]);
        dibujados.push_back({clave(*u), clave(*v), static_cast<std::uint32_t>(desde + k)});
      }
  }
  std::sort(dibujados.begin(), dibujados.end(),
            [](const Dibujado& a, const Dibujado& b) { return a.u != b.u ? a.u < b.u : a.v < b.v; });
  std::size_t distintos = 0;
  for (std::size_t k = 0; k < dibujados.size(); ++k)
    if (k == 0 || !dibujados[k].MismasPuntas(dibujados[k - 1])) ++distintos;
  geored::reserva_poblada(Pasada().tramosDibujados, distintos);
  std::vector<std::uint32_t> tramoDibujado(digitalizadas.TotalPuntos(), kSinTramo);
  for (std::size_t k = 0; k < dibujados.size(); ++k) {
    const Dibujado& t = dibujados[k];
    if (k == 0 || !t.MismasPuntas(dibujados[k - 1])) Pasada().tramosDibujados.emplace_back(punta(t.u), punta(t.v));
    tramoDibujado[t.punto] = static_cast<std::uint32_t>(Pasada().tramosDibujados.size() - 1);
  }
  return tramoDibujado;
}

void CTriangulacion::AnotaCadenasDibujadas(const std::vector<CLinea<int>*>& lineas,
                                           const CDigitalizadas& digitalizadas,
                                           const std::vector<std::vector<int>>& tramos,
                                           const std::vector<std::uint32_t>& tramoDibujado) {
  Pasada().cadenaDeTramo.clear();
  geored::reserva_poblada(Pasada().cadenaDeTramo, Pasada().tramosDibujados.size());
  Pasada().cadenaDeTramo.assign(Pasada().tramosDibujados.size(), {0, 0});
  Pasada().cadenasDibujadas.clear();
  // Room once for the most the chains can hold: every vertex, and each
  // digitised vertex once more (it ends one chain and starts the next).
  std::size_t cuantos = digitalizadas.TotalPuntos();
  for (const CLinea<int>* l : lineas) cuantos += l->NPuntos();
  geored::reserva_poblada(Pasada().cadenasDibujadas, cuantos);
  for (std::size_t i = 0, primero = 0; i < lineas.size(); primero += digitalizadas[i].size(), ++i) {
    const std::vector<CPunto<int>>& v = lineas[i]->Puntos();
    const std::span<const CPunto<int>> d = digitalizadas[i];
    // The vertex of each digitised vertex: every one when the line was not
    // cut; none when its cut vertices could not be read.
    std::vector<std::size_t> desde;
    if (!tramos[i].empty()) {
      for (std::size_t k = 0; k < tramos[i].size(); ++k)
        if (k == 0 || tramos[i][k] != tramos[i][k - 1]) desde.push_back(k);
    } else if (v.size() == d.size()) {
      desde.resize(v.size());
      std::iota(desde.begin(), desde.end(), std::size_t{0});
    }
    if (desde.size() != d.size()) continue;
    for (std::size_t k = 0; k + 1 < d.size(); ++k) {
      const std::uint32_t t = tramoDibujado[primero + k];
      if (t == kSinTramo) continue;
      auto& cadena = Pasada().cadenaDeTramo[t];
      if (cadena.second > cadena.first) continue;
      cadena.first = Pasada().cadenasDibujadas.size();
      for (std::size_t j = desde[k]; j <= desde[k + 1]; ++j) Pasada().cadenasDibujadas.push_back(v[j].Num());
      cadena.second = Pasada().cadenasDibujadas.size();
    }
  }
}

int CTriangulacion::PuntoMitad(CPuntoMdt* a, CPuntoMdt* b, std::vector<CPuntoMdt*>& partidos,
                               const CPunto<int>* corte) {
  // 1. Candidate.
  // 2. The segment this one is a half of.
  CPuntoMdt* p = nullptr;
  CPuntoMdt* q = nullptr;
  {
    if (const std::uint32_t* r = Pasada().RegistroPorMitad.Busca(ClavePar(a->Num(), b->Num()))) {
      p = Nodo(static_cast<int>(Pasada().PuntosMitad[*r].Menor));
      q = Nodo(static_cast<int>(Pasada().PuntosMitad[*r].Mayor));
    }
  }
  if (p == nullptr || q == nullptr) p = q = nullptr;
  CPunto<int> c;
  if (corte != nullptr) {
    c = *corte;
    if (p != nullptr) c = SobreLaRecta(c, *p, *q);
  } else {
    c = p != nullptr ? PuntoDeParticion(*a, *b, *p, *q) : PuntoDeParticion(*a, *b, *a, *b);
  }
  // a-b's own split point (the cut, when given): worked out where needed.
  auto medio = [&] { return corte != nullptr ? *corte : PuntoDeParticion(*a, *b, *a, *b); };
  // A short half whose midpoint, moved onto the parent line, falls on one of
  // its ends is split at its own midpoint (within 2 units of that line).
  if (corte == nullptr && (MismoPlano(c, *a) || MismoPlano(c, *b))) c = medio();
  // A half on other lines too is split where it stays within reach of all
  // of them, or, where no point does, dropped and reported.
  const std::uint64_t lineaAB = p != nullptr ? ClavePar(p->Num(), q->Num()) : ClavePar(a->Num(), b->Num());
  std::vector<std::uint64_t> otrasAB;
  std::vector<Tramo> otras;
  if (!Pasada().OtrasLineas.empty()) {
    const std::span<const std::uint64_t> lista = Pasada().OtrasLineas.Busca(ClavePar(a->Num(), b->Num()));
    otrasAB.assign(lista.begin(), lista.end());
    for (std::uint64_t k : otrasAB)
      if (Nodo(NumeroMenor(k)) != nullptr && Nodo(NumeroMayor(k)) != nullptr) otras.push_back({Nodo(NumeroMenor(k)), Nodo(NumeroMayor(k))});
  }
  if (!otras.empty() && !CercaDeTodas(c, otras, AlcanceOtrasLineas)) {
    std::vector<Tramo> todas = otras;
    todas.push_back({Nodo(NumeroMenor(lineaAB)), Nodo(NumeroMayor(lineaAB))});
    CCoor3D<int> punto;
    if (!EntreLineas(medio(), todas, AlcanceOtrasLineas, *a, *b, punto)) {
      Pasada().ParaVoltear.insert(ClavePar(a->Num(), b->Num()));
      return 0;
    }
    punto.z = ZEnSegmento(*todas.back().first, *todas.back().second, punto);
    c = CPunto<int>(punto);
    c.Tipo(CPunto<int>::kPalabraInicial);
  }

  // 3. A node already on the segment.
  CPuntoMdt* M = nullptr;
  int resultado = 1;
  if (CantidadDivisiones > 0) {
    const CPuntoMdt* linea[2] = {p != nullptr ? p : a, p != nullptr ? q : b};
    const int yMin = std::min(a->y, b->y), yMax = std::max(a->y, b->y);
    // The bands that reach into a-b's rows, each read whole.
    const unsigned int desde = BuscaLista(CCoor3D<int>(0, yMin, 0)), hasta = BuscaLista(CCoor3D<int>(0, yMax, 0));
    for (unsigned int k = desde > 0 ? desde - 1 : 0; k <= hasta + 1 && k < CantidadDivisiones; ++k)
      if (Divisiones[k].Max.y >= yMin && Divisiones[k].Min.y <= yMax)
        M = PuntoMitadEnDivision(Divisiones[k], c, *a, *b, *linea[0], *linea[1], otras, AlcanceOtrasLineas, M);
  }
  // A new node nearer to another break segment than half a-b would only
  // move the conflict onto that segment, and from it onto the next: close,
  // nearly parallel lines, and lines leaving one node at small angles, split
  // one another without end. Such a segment is held by flips instead. A segment at most 8 units long lies at the scale of
  // rounding, of the guards and of the 1-unit reach of a node on a line,
  // where splits route it around rounded crossings.
  if (M == nullptr && corte == nullptr && Distancia2(*a, *b) > kCorto2 && Busca(c) == nullptr &&
      !Pasada().SeParteSiempre.count(ClavePar(a->Num(), b->Num())) && RupturaCercana(*a, *b, c) == kCercana) {
    Pasada().ParaVoltear.insert(ClavePar(a->Num(), b->Num()));
    CPasadaRupturas::Rehusado& r = Pasada().Rehusados[ClavePar(a->Num(), b->Num())];
    r.mudanzas = Pasada().MudanzasRupturas;
    r.esta = true;
    if (!r.listado) Pasada().RehusadosEnOrden.push_back(ClavePar(a->Num(), b->Num()));
    r.listado = true;
    return 0;
  }
  // 4. Otherwise the candidate becomes a node. A candidate on an end leaves
  // a unit square's diagonal, split at another corner, or a segment that
  // cannot be split.
  // A new node past the pass's bound is none: the segment, a guard's too,
  // is left to the flips.
  if (M == nullptr && !Pasada().CabeOtro(CantidadNodos) && Busca(c) == nullptr) {
    Pasada().ParaVoltear.insert(ClavePar(a->Num(), b->Num()));
    return 0;
  }
  if (M == nullptr) {
    CCoor3D<int> nuevo(c);
    CPuntoMdt* n = nullptr;
    if (Inserta(nuevo, n)) {
      M = n;
      resultado = 2;
    } else if (n != a && n != b) {
      M = n;
    } else if ((M = EsquinaDeDiagonal(*a, *b)) == nullptr) {
      Pasada().ParaVoltear.insert(ClavePar(a->Num(), b->Num()));
      return 0;
    }
  }
  partidos.push_back(M);

  // 6. Heights at an existing node on another break line.
  struct Guarda {
    CPuntoMdt* M;
    CPuntoMdt* X;
    CPunto<int> P;
  };
  std::vector<Guarda> guardas;
  // Where a guard for the pair x-y will stand: on the digitised segment that
  // pair is split against (a-b's for its halves). A guard that lands there on
  // M or on a node it must differ from would split nothing.
  auto donde = [&](const CPunto<int>& P, const CPuntoMdt& x, const CPuntoMdt& y) {
    const CPuntoMdt* ends[2] = {nullptr, nullptr};
    if (&x == M && (&y == a || &y == b)) {
      ends[0] = Nodo(NumeroMenor(lineaAB));
      ends[1] = Nodo(NumeroMayor(lineaAB));
    } else if (const std::uint32_t* r = Pasada().RegistroPorMitad.Busca(ClavePar(x.Num(), y.Num()))) {
      ends[0] = Nodo(static_cast<int>(Pasada().PuntosMitad[*r].Menor));
      ends[1] = Nodo(static_cast<int>(Pasada().PuntosMitad[*r].Mayor));
    }
    return ends[0] != nullptr && ends[1] != nullptr ? SobreLaRecta(P, *ends[0], *ends[1]) : P;
  };
  auto enNodo = [&](const CPunto<int>& P, std::initializer_list<const CPuntoMdt*> nodos) {
    return std::any_of(nodos.begin(), nodos.end(), [&](const CPuntoMdt* n) { return MismoPlano(P, *n); });
  };
  if (resultado == 1) {
    const int zs = p != nullptr ? ZEnSegmento(*p, *q, *M) : ZEnSegmento(*a, *b, *M);
    // A spot height, or a node of no break line, keeps its own height: the
    // line passes there.
    const int regla = Data_.CotaCruce;
    if (M->HayRuptura() && !CotaFija(*M) && regla >= 1 && regla <= 3) {
      bool nodo = false, segmento = false;
      if (regla == 1) {
        const int m = Trunca((static_cast<double>(M->z) + zs) / 2 + 0.5);
        nodo = M->z != m;
        segmento = zs != m;
      } else if (regla == 2) {
        nodo = zs > M->z;
        segmento = zs < M->z;
      } else {
        nodo = zs < M->z;
        segmento = zs > M->z;
      }
      if (segmento)
        for (CPuntoMdt* X : {a, b}) {
          if (MismoPlano(*M, *X) || Distancia2(*M, *X) <= kGuarda2) continue;
          const double d = Distancia(*M, *X);
          CPunto<int> P = Hacia(*M, *X, kGuarda);
          P.z = Redondea(zs + (kGuarda / d) * (static_cast<double>(X->z) - zs));
          // A guard rounded onto X leaves X as the guard.
          bool estorba = MismoPlano(P, *X) || enNodo(donde(P, *M, *X), {M, X});
          for (unsigned int k = 0; k < M->CantidadRuptura() && !estorba; ++k) {
            const CPuntoMdt* E = Nodo(M->PuntoRuptura(k));
            if (E == nullptr) continue;
            estorba = MismoPlano(P, *M) || MismoPlano(P, *E) || AMenosDeUnaUnidad(P, *M, *E);
          }
          if (!estorba) guardas.push_back({M, X, P});
        }
      if (nodo)
        for (unsigned int k = 0; k < M->CantidadRuptura(); ++k) {
          CPuntoMdt* E = Nodo(M->PuntoRuptura(k));
          if (E == nullptr || MismoPlano(*M, *E)) continue;
          if (Distancia2(*M, *E) <= kGuarda2) continue;
          const CPunto<int> P = Hacia(*M, *E, kGuarda);
          if (!MismoPlano(P, *E) && !MismoPlano(P, *a) && !MismoPlano(P, *b) && !AMenosDeUnaUnidad(P, *a, *b) &&
              !enNodo(donde(P, *M, *E), {M, E, a, b}))
            guardas.push_back({M, E, P});
        }
      if (regla == 1)
        M->z = Redondea((static_cast<double>(M->z) + zs) / 2.0);
      else if (regla == 2)
        M->z = std::max(M->z, zs);
      else
        M->z = std::min(M->z, zs);
    }
  }

  // The digitised segment of a node pair: its record's, or the pair itself.
  auto lineaDe = [&](std::uint64_t clave) {
    const std::uint32_t* k = Pasada().RegistroPorMitad.Busca(clave);
    if (k == nullptr) return clave;
    const CLado& r = Pasada().PuntosMitad[*k];
    return ClavePar(static_cast<int>(r.Menor), static_cast<int>(r.Mayor));
  };
  // The lines of each half that was a break segment already, before the
  // record below replaces its own.
  auto lineasDe = [&](const CPuntoMdt* x, const CPuntoMdt* y) {
    std::vector<std::uint64_t> v;
    if (!x->EsPuntoRuptura(y->Num())) return v;
    const std::uint64_t clave = ClavePar(x->Num(), y->Num());
    v.push_back(lineaDe(clave));
    const std::span<const std::uint64_t> otras = Pasada().OtrasLineas.Busca(clave);
    v.insert(v.end(), otras.begin(), otras.end());
    return v;
  };
  const std::vector<std::uint64_t> antesAM = lineasDe(a, M), antesMB = lineasDe(M, b);

  // 7. The links of a-b move onto a-M and M-b. A link M already holds
  // (InsertaRuptura refuses it) makes that half a break segment already:
  // it stays, and the re-pointed copy is dropped as a duplicate.
  MueveRupturas(a, b, M);

  // 8. The split is remembered for the halves, at a guard point too: each
  // half is split again against the digitised segment.
  {
    const CLado lado = p != nullptr ? CLado(static_cast<unsigned int>(p->Num()), static_cast<unsigned int>(q->Num()), M->Num())
                                    : CLado(static_cast<unsigned int>(a->Num()), static_cast<unsigned int>(b->Num()), M->Num());
    const auto registro = static_cast<std::uint32_t>(Pasada().PuntosMitad.size());
    Pasada().RegistroPorMitad[ClavePar(a->Num(), M->Num())] = registro;
    Pasada().RegistroPorMitad[ClavePar(M->Num(), b->Num())] = registro;
    Pasada().PuntosMitad.push_back(lado);
  }
  // Each half lies on the other lines of a-b and, when it was a break
  // segment already, on its own lines as well.
  auto anota = [&](const CPuntoMdt* x, const CPuntoMdt* y, const std::vector<std::uint64_t>& antes) {
    const std::uint64_t clave = ClavePar(x->Num(), y->Num());
    if (antes.empty() && otrasAB.empty()) {
      if (!Pasada().OtrasLineas.empty()) Pasada().OtrasLineas.Quita(clave);
      return;
    }
    const std::uint64_t propia = lineaDe(clave);
    std::vector<std::uint64_t> v;
    for (const std::vector<std::uint64_t>* lista : {static_cast<const std::vector<std::uint64_t>*>(&otrasAB), &antes})
      for (std::uint64_t k : *lista)
        if (k != propia && std::find(v.begin(), v.end(), k) == v.end()) v.push_back(k);
    if (lineaAB != propia && std::find(v.begin(), v.end(), lineaAB) == v.end()) v.push_back(lineaAB);
    Pasada().OtrasLineas.Pon(clave, v);
  };
  anota(a, M, antesAM);
  anota(M, b, antesMB);
  // 9. Guard points keep the slopes of the lines whose height changed.
  for (const Guarda& g : guardas) PuntoMitad(g.M, g.X, partidos, &g.P);
  return resultado;
}

bool CTriangulacion::RevisaRehusados() {
  bool alguno = false;
  std::vector<std::uint64_t> rehusados;
  for (std::uint64_t clave : Pasada().RehusadosEnOrden)
    if (const CPasadaRupturas::Rehusado* r = Pasada().Rehusados.Busca(clave); r->esta && r->mudanzas != Pasada().MudanzasRupturas) rehusados.push_back(clave);
  // The checks read the triangulation and the break links and change
  // neither: they run in parts side by side, and what they find is taken
  // here after, in the same order. A few are not worth the threads' wake-up.
  constexpr std::size_t kEnHilos = 1024;
  std::vector<char> cruzada(rehusados.size(), 0);
  const unsigned partes = rehusados.size() >= kEnHilos ? HilosPara(Nodos.size()) : 1;
  EnPartes(hilos_.get(), rehusados.size(), partes, [&](unsigned, std::size_t desde, std::size_t hasta) {
    CAnillosCercana obra;
    for (std::size_t i = desde; i < hasta; ++i) {
      const CPuntoMdt* a = Nodo(NumeroMenor(rehusados[i]));
      const CPuntoMdt* b = Nodo(NumeroMayor(rehusados[i]));
      cruzada[i] = a != nullptr && b != nullptr && a->EsPuntoRuptura(b->Num()) &&
                   RupturaCercana(*a, *b, *a, obra) == kCruzada;
    }
  });
  for (std::size_t i = 0; i < rehusados.size(); ++i) {
    const std::uint64_t clave = rehusados[i];
    CPasadaRupturas::Rehusado& r = *Pasada().Rehusados.Busca(clave);
    if (!cruzada[i]) {
      r.mudanzas = Pasada().MudanzasRupturas;
      continue;
    }
    CPuntoMdt* a = Nodo(NumeroMenor(clave));
    CPuntoMdt* b = Nodo(NumeroMayor(clave));
    r.esta = false;
    Pasada().ParaVoltear.erase(clave);
    Pasada().SeParteSiempre.insert(clave);
    ARevisar(a);
    ARevisar(b);
    alguno = true;
  }
  return alguno;
}

void CTriangulacion::AdelantaRupturas(std::span<CPuntoMdt* const> nodos) const {
  // The nodes, then where the table holds their break links' far ends,
  // then those: each round's reads overlap, where one by one each would
  // wait for the one before.
  for (const CPuntoMdt* v : nodos)
    if (v != nullptr) {
      __builtin_prefetch(v);
      __builtin_prefetch(&v->ListaRupturas);
    }
  for (const CPuntoMdt* v : nodos)
    if (v != nullptr) AnticipaEnlaces(*v);
  for (const CPuntoMdt* v : nodos)
    if (v != nullptr)
      for (const CRuptura& r : v->ListaRupturas)
        if (const CPuntoMdt* w = Nodo(r.PuntoOpuesto)) __builtin_prefetch(w);
}

int CTriangulacion::RupturaCercana(const CPuntoMdt& a, const CPuntoMdt& b, const CCoor3D<int>& c,
                                  CAnillosCercana& obra) const {
  // The ring of a node clockwise, null for the hull's outside: the
  // triangulation's own while it is made, else the node's.
  std::vector<int>& numeros = obra.numeros;
  std::vector<CPuntoMdt*>& anillo = obra.anillo;
  auto enDelaunay = [&](const CPuntoMdt* v) { return !delaunay_.Vacia() && delaunay_.Contiene(v->Num()); };
  auto leeAnillo = [&](const CPuntoMdt* v) {
    anillo.clear();
    if (enDelaunay(v)) {
      delaunay_.Anillo(v->Num(), numeros);
      for (int k : numeros) anillo.push_back(k == CDelaunay::kInfinito ? nullptr : Nodo(k));
    } else {
      for (CPuntoMdt* u : v->Vecinos) anillo.push_back(u != nullptr && u->Num() > 0 ? u : nullptr);
    }
    AdelantaRupturas(anillo);
  };
  const unsigned __int128 l2 = Distancia2(a, b);
  bool hay = false, cruza = false;
  // Looking at a node twice finds nothing new: each is looked at once, when
  // it first comes up.
  auto mira = [&](const CPuntoMdt* v) {
    if (v == &a || v == &b || !v->HayRuptura()) return;
    const int gv = Giro(a, b, *v);
    for (const CRuptura& r : v->ListaRupturas) {
      if (cruza) break;
      const CPuntoMdt* w = Nodo(r.PuntoOpuesto);
      if (w == nullptr || w == &a || w == &b) continue;
      if (gv * Giro(a, b, *w) < 0 && Giro(*v, *w, a) * Giro(*v, *w, b) < 0) cruza = true;
      if (!hay && MasCercaQueLaMitad(c, *v, *w, l2)) hay = true;
    }
  };
  // The neighbours of a and b as well as the nodes around the way: a
  // segment crossing a-b near an end need not reach the way.
  leeAnillo(&b);
  for (CPuntoMdt* u : anillo)
    if (u != nullptr) mira(u);
  // The first edge a-b crosses: the ring's pair left and right of a -> b.
  CPuntoMdt* L = nullptr;
  CPuntoMdt* R = nullptr;
  leeAnillo(&a);
  for (CPuntoMdt* u : anillo)
    if (u != nullptr) mira(u);
  for (std::size_t i = 0; i < anillo.size() && L == nullptr; ++i) {
    CPuntoMdt* u = anillo[i];
    CPuntoMdt* w = anillo[(i + 1) % anillo.size()];
    if (u != nullptr && w != nullptr && Giro(a, b, *u) > 0 && Giro(a, b, *w) < 0) {
      L = u;
      R = w;
    }
  }
  // Across each crossed edge L-R the triangle's far corner, until b. Only a
  // way read whole to b counts; a segment that crosses another (rounded
  // crossings) is split, which routes it around: flips could not hold it.
  // L and R, from a's ring, are looked at already; each step brings one
  // new corner.
  if (L == nullptr || cruza) return cruza ? kCruzada : kLejana;
  constexpr int kTope = 512;
  const CPuntoMdt* nuevo = nullptr;
  for (int paso = 0; paso < kTope && !cruza; ++paso) {
    if (nuevo != nullptr) mira(nuevo);
    // The corner just counter-clockwise of R around L: from the
    // triangulation's triangle on L -> R's left without L's whole ring.
    CPuntoMdt* lejos = nullptr;
    if (enDelaunay(L)) {
      const int k = delaunay_.Tercero(L->Num(), R->Num());
      if (k < 0) return kLejana;
      if (k != CDelaunay::kInfinito) lejos = Nodo(k);
    } else {
      leeAnillo(L);
      const auto it = std::find(anillo.begin(), anillo.end(), R);
      if (it == anillo.end()) return kLejana;
      lejos = it == anillo.begin() ? anillo.back() : *(it - 1);
    }
    if (lejos == &b) break;
    if (lejos == nullptr || Giro(a, b, *lejos) == 0) return kLejana;
    (Giro(a, b, *lejos) > 0 ? L : R) = lejos;
    nuevo = lejos;
    if (paso + 1 == kTope) return kLejana;
  }
  return cruza ? kCruzada : hay ? kCercana : kLejana;
}

CPuntoMdt* CTriangulacion::EsquinaDeDiagonal(const CPuntoMdt& a, const CPuntoMdt& b) const {
  // A diagonal of a unit square is an edge unless both other corners are
  // nodes (its circle holds no other grid point): then two unit sides, edges
  // of every triangulation of the square, hold it through either corner.
  if (std::abs(static_cast<long long>(a.x) - b.x) != 1 || std::abs(static_cast<long long>(a.y) - b.y) != 1)
    return nullptr;
  if (CPuntoMdt* e = Busca(CCoor3D<int>(a.x, b.y, 0))) return e;
  return Busca(CCoor3D<int>(b.x, a.y, 0));
}

void CTriangulacion::CruceADistintaAltura(const CCoor3D<int>& n, int z1, int z2) const {
  const double p = Precision();
  // Room for the whole message at once: one per crossing at other heights.
  std::string texto;
  texto.reserve(128);
  texto += "Líneas de ruptura que se cruzan a distinta altura en ";
  AnadeLugar(texto, n.x, n.y, p);
  texto += ": ";
  AnadeTresDecimales(texto, z1, p);
  texto += " y ";
  AnadeTresDecimales(texto, z2, p);
  Mensaje(texto);
}

void CTriangulacion::AnotaMitades(const CPuntoMdt& a, const CPuntoMdt& b, const CPuntoMdt& M) {
  std::size_t k = Pasada().PuntosMitad.size();
  if (const std::uint32_t* r = Pasada().RegistroPorMitad.Busca(ClavePar(a.Num(), b.Num())))
    k = *r;
  else
    Pasada().PuntosMitad.emplace_back(static_cast<unsigned int>(a.Num()), static_cast<unsigned int>(b.Num()), M.Num());
  Pasada().RegistroPorMitad[ClavePar(a.Num(), M.Num())] = static_cast<std::uint32_t>(k);
  Pasada().RegistroPorMitad[ClavePar(M.Num(), b.Num())] = static_cast<std::uint32_t>(k);
}

void CTriangulacion::RupturaSinLados(CPuntoMdt& a, CPuntoMdt& b) {
  a.BorraRuptura(b.Num());
  b.BorraRuptura(a.Num());
  if (!Pasada().tramosDibujados.empty()) return;
  // Named by the digitised segment the piece lies on, which the user finds
  // in the drawing, not by the piece the splits cut from it.
  const CPuntoMdt* u = &a;
  const CPuntoMdt* v = &b;
  if (const std::uint32_t* r = Pasada().RegistroPorMitad.Busca(ClavePar(a.Num(), b.Num()))) {
    const CPuntoMdt* p = Nodo(static_cast<int>(Pasada().PuntosMitad[*r].Menor));
    const CPuntoMdt* q = Nodo(static_cast<int>(Pasada().PuntosMitad[*r].Mayor));
    if (p != nullptr && q != nullptr) {
      u = p;
      v = q;
    }
  }
  // Several pieces of one digitised segment name it once.
  const std::uint64_t tramo = ClavePar(u->Num(), v->Num());
  if (Pasada().TramosNombrados.count(tramo)) return;
  Pasada().TramosNombrados.insert(tramo);
  NombraTramo(*u, *v);
}

void CTriangulacion::NombraTramo(const CCoor3D<int>& u, const CCoor3D<int>& v) {
  ++RupturasSinLados;
  const double p = Precision();
  std::string texto = "Tramo de línea de ruptura que no se puede conservar en el MDT: ";
  AnadeLugar(texto, u.x, u.y, p);
  texto += " - ";
  AnadeLugar(texto, v.x, v.y, p);
  tramosNoConservados_.push_back(texto);
  Mensaje(texto);
}

void CTriangulacion::NombraFueraDelPasillo() {
  // Each search marks the nodes it reaches with a turn of its own, so that
  // it reads only its own corridor. A thread's searches keep marks of their
  // own, made at its first search (most segments need none).
  struct Marcas {
    std::vector<std::size_t> turno;
    std::vector<const CPuntoMdt*> cola;
    std::size_t vez = 0;
  };
  Marcas aqui;
  auto enRing = [](const CPuntoMdt* n, const CPuntoMdt* w) {
    return std::find(n->Vecinos.begin(), n->Vecinos.end(), w) != n->Vecinos.end();
  };
  // From a, the break edges whose far node lies within the corridor of
  // u-v, until b: true when b is reached. Depth first, the step nearest b
  // taken first: whether b is reached does not depend on the order, and
  // along a long corridor a search in breadth read it both ways.
  auto llega = [&](Marcas& m, const CPuntoMdt* a, const CPuntoMdt* b, const CCoor3D<int>& u, const CCoor3D<int>& v) {
    auto& [turno, cola, vez] = m;
    if (turno.empty()) turno.assign(static_cast<std::size_t>(CantidadNodos) + 1, 0);
    if (static_cast<std::size_t>(a->Num()) >= turno.size()) return false;
    ++vez;
    cola.assign(1, a);
    turno[static_cast<std::size_t>(a->Num())] = vez;
    while (!cola.empty()) {
      const CPuntoMdt* n = cola.back();
      cola.pop_back();
      const std::size_t nuevos = cola.size();
      for (const CRuptura& r : n->ListaRupturas) {
        const CPuntoMdt* w = Nodo(r.PuntoOpuesto);
        if (w == nullptr || static_cast<std::size_t>(w->Num()) >= turno.size() ||
            turno[static_cast<std::size_t>(w->Num())] == vez)
          continue;
        if (!enRing(n, w) || !EnPasillo(*w, u, v)) continue;
        if (w == b) return true;
        turno[static_cast<std::size_t>(w->Num())] = vez;
        cola.push_back(w);
      }
      CercanoArriba(cola, nuevos, *b);
    }
    return false;
  };
  // Along the nodes the segment's line was cut into: each step a break edge,
  // or, where the step was split or flipped, reached within the corridor.
  // A chain found so holds the segment; else the whole corridor is searched.
  auto porSuCadena = [&](Marcas& m, std::size_t t, const CCoor3D<int>& u, const CCoor3D<int>& v) {
    if (t >= Pasada().cadenaDeTramo.size() || Pasada().cadenaDeTramo[t].second <= Pasada().cadenaDeTramo[t].first) return false;
    const auto [desde, hasta] = Pasada().cadenaDeTramo[t];
    const CPuntoMdt* n = Nodo(Pasada().cadenasDibujadas[desde]);
    const CPuntoMdt* fin = Nodo(Pasada().cadenasDibujadas[hasta - 1]);
    if (n == nullptr || fin == nullptr || !((MismoPlano(*n, u) && MismoPlano(*fin, v)) || (MismoPlano(*n, v) && MismoPlano(*fin, u))))
      return false;
    for (std::size_t k = desde + 1; k < hasta; ++k) {
      const CPuntoMdt* w = Nodo(Pasada().cadenasDibujadas[k]);
      if (w == nullptr) return false;
      if (w == n) continue;
      if (w != fin && !EnPasillo(*w, u, v)) return false;
      if (!(n->EsPuntoRuptura(w->Num()) && enRing(n, w)) && !llega(m, n, w, u, v)) return false;
      n = w;
    }
    return true;
  };
  // Else the corridor from the node at one end (found by its place).
  auto porSuPasillo = [&](std::size_t t) {
    const auto& [u, v] = Pasada().tramosDibujados[t];
    const CPuntoMdt* a = Busca(u);
    const CPuntoMdt* b = Busca(v);
    return a != nullptr && b != nullptr && a->Num() > 0 && llega(aqui, a, b, u, v);
  };
  auto sostenido = [&](std::size_t t) {
    const auto& [u, v] = Pasada().tramosDibujados[t];
    return porSuCadena(aqui, t, u, v) || porSuPasillo(t);
  };
  // The nodes of the chains lie anywhere in memory: a later segment's are
  // fetched meanwhile, their entries in the node list some segments before
  // (where the nodes do not all fit in the cache).
  const bool lejanos = Nodos.size() > kPocosNodos;
  auto anticipa = [&](std::size_t t, bool nodos) __attribute__((always_inline)) {
    if (t >= Pasada().cadenaDeTramo.size()) return;
    for (std::size_t k = Pasada().cadenaDeTramo[t].first; k < Pasada().cadenaDeTramo[t].second; ++k) {
      const int numero = Pasada().cadenasDibujadas[k];
      if (!nodos)
        AnticipaEntrada(numero);
      else if (const CPuntoMdt* n = Nodo(numero))
        AnticipaNodoEntero(n);
    }
  };
  // The chains only read the nodes: they are followed side by side, in runs
  // of segments taken in turn. The few segments no chain holds are searched
  // here, by place (which may put a band's lists in order first).
  std::vector<char> sostenidos(Pasada().tramosDibujados.size(), 0);
  const unsigned partes = HilosPara(Nodos.size());
  std::vector<Marcas> marcas(partes);
  EnTandas(hilos_.get(), Pasada().tramosDibujados.size(), partes, kTandaCadenas,
           [&](unsigned parte, std::size_t, std::size_t desde, std::size_t hasta) {
             Marcas& m = parte == 0 ? aqui : marcas[parte];
             for (std::size_t t = desde; t < hasta; ++t) {
               if (lejanos && t + 2 * kAdelanto < hasta) anticipa(t + 2 * kAdelanto, false);
               if (lejanos && t + kAdelanto < hasta) anticipa(t + kAdelanto, true);
               const auto& [u, v] = Pasada().tramosDibujados[t];
               sostenidos[t] = porSuCadena(m, t, u, v) ? 1 : 0;
             }
           });
  std::vector<Marcas>().swap(marcas);
  for (std::size_t t = 0; t < Pasada().tramosDibujados.size(); ++t)
    if (sostenidos[t] == 0) sostenidos[t] = porSuPasillo(t) ? 1 : 0;
  // A segment not held keeps no break edge of its own off its corridor: the
  // model holds no break line where none was drawn. Such a segment is
  // dropped whole and entered again straight, by flips of the edges it
  // crosses, or left out. The edges freed or flipped are flipped towards
  // empty circles, and a segment held through one of them is looked at
  // again.
  std::vector<AristaMdt> quitadas;
  for (std::size_t t = 0; t < Pasada().tramosDibujados.size(); ++t) {
    std::vector<int> codigos;
    if (sostenidos[t] != 0 || !QuitaFueraDelPasillo(t, quitadas, codigos)) continue;
    CPuntoMdt* a = Busca(Pasada().tramosDibujados[t].first);
    CPuntoMdt* b = Busca(Pasada().tramosDibujados[t].second);
    for (const int codigo : codigos) {
      a->InsertaRuptura(b->Num(), codigo);
      b->InsertaRuptura(a->Num(), codigo);
    }
    SostienePorVolteo(a, b, quitadas);
    sostenidos[t] = sostenido(t) ? 1 : 0;
  }
  if (!quitadas.empty()) {
    AristasVacias(quitadas);
    for (std::size_t t = 0; t < Pasada().tramosDibujados.size(); ++t)
      if (sostenidos[t] != 0) sostenidos[t] = sostenido(t) ? 1 : 0;
  }
  for (std::size_t t = 0; t < Pasada().tramosDibujados.size(); ++t)
    if (sostenidos[t] == 0) NombraTramo(Pasada().tramosDibujados[t].first, Pasada().tramosDibujados[t].second);
}

bool CTriangulacion::QuitaFueraDelPasillo(std::size_t t, std::vector<AristaMdt>& quitadas, std::vector<int>& codigos) {
  const CCoor3D<int>& u = Pasada().tramosDibujados[t].first;
  const CCoor3D<int>& v = Pasada().tramosDibujados[t].second;
  const CPuntoMdt* P = Busca(u);
  const CPuntoMdt* Q = Busca(v);
  if (P == nullptr || Q == nullptr || P == Q) return false;
  const std::uint64_t propia = ClavePar(P->Num(), Q->Num());
  // A break link of the segment alone: the segment itself, or a piece split
  // from it that lies on no other line.
  auto suya = [&](const CPuntoMdt* x, const CPuntoMdt* y) {
    const std::uint64_t clave = ClavePar(x->Num(), y->Num());
    if (Pasada().OtrasLineas.Contiene(clave)) return false;
    const std::uint32_t* r = Pasada().RegistroPorMitad.Busca(clave);
    if (clave == propia) return r == nullptr;
    return r != nullptr && ClavePar(static_cast<int>(Pasada().PuntosMitad[*r].Menor), static_cast<int>(Pasada().PuntosMitad[*r].Mayor)) == propia;
  };
  auto fuera = [&](const CPuntoMdt* n) { return !EnPasillo(*n, u, v); };
  // Its pieces, from its ends and from the nodes its line was cut into.
  std::vector<CPuntoMdt*> cola;
  std::unordered_set<const CPuntoMdt*> vistos;
  auto pon = [&](CPuntoMdt* n) {
    if (n != nullptr && vistos.insert(n).second) cola.push_back(n);
  };
  pon(Nodo(P->Num()));
  pon(Nodo(Q->Num()));
  if (t < Pasada().cadenaDeTramo.size())
    for (std::size_t k = Pasada().cadenaDeTramo[t].first; k < Pasada().cadenaDeTramo[t].second; ++k) pon(Nodo(Pasada().cadenasDibujadas[k]));
  std::vector<AristaMdt> piezas;
  bool desviada = false;
  for (std::size_t k = 0; k < cola.size(); ++k) {
    CPuntoMdt* n = cola[k];
    for (const CRuptura& r : n->ListaRupturas) {
      CPuntoMdt* w = Nodo(r.PuntoOpuesto);
      if (w == nullptr || w == n || !suya(n, w)) continue;
      if (n->Num() < w->Num()) {
        piezas.push_back({n, w});
        desviada = desviada || fuera(n) || fuera(w);
      }
      pon(w);
    }
  }
  if (!desviada) return false;
  for (const auto& [n, w] : piezas) {
    n->DameRupturas(w->Num(), codigos);
    n->BorraRuptura(w->Num());
    w->BorraRuptura(n->Num());
    quitadas.push_back({n, w});
  }
  return true;
}

CPuntoMdt* CTriangulacion::ConservaRuptura(CPuntoMdt* n, int& contador) {
  CPuntoMdt* izquierdo = nullptr;
  bool partido = false;
  for (unsigned int i = 0; i < n->CantidadRuptura();) {
    CPuntoMdt* T = Nodo(n->PuntoRuptura(i));
    // T in n's ring: the segment is an edge (a node is its number's only one).
    if (T == nullptr || std::find(n->Vecinos.begin(), n->Vecinos.end(), T) != n->Vecinos.end() ||
        (!Pasada().ParaVoltear.empty() && Pasada().ParaVoltear.count(ClavePar(n->Num(), T->Num())))) {
      ++i;
      continue;
    }
    // A split only shortens links, so a pair split again and again is a
    // segment that splits cannot make edges: flips will, once the linking
    // has ended. So with every segment once the splits have brought the
    // nodes to their bound (crossed pieces split again and again by their
    // neighbours' rounded pieces would add nodes without end).
    if (++Pasada().PartidosPorPar[ClavePar(n->Num(), T->Num())] > MaxPartidosPorPar ||
        !Pasada().CabeOtro(CantidadNodos)) {
      Pasada().ParaVoltear.insert(ClavePar(n->Num(), T->Num()));
      ++i;
      continue;
    }
    std::vector<CPuntoMdt*> partidos;
    const unsigned int antes = n->CantidadRuptura();
    const int r = PuntoMitad(n, T, partidos, nullptr);
    if (r == 0) {
      if (n->CantidadRuptura() >= antes) ++i;
      continue;
    }
    ++i;
    // While all nodes are triangulated the split nodes enter the
    // triangulation; otherwise the rings around them are linked again.
    if (!delaunay_.Vacia()) {
      EntranPartidos(partidos, n, T);
      continue;
    }
    partido = true;
    for (CPuntoMdt* M : partidos) contador -= BorraListaDePuntosVecinos(M, &izquierdo, {n, T});
    contador -= BorraListaDePuntosVecinos(T, &izquierdo, {n});
  }
  if (partido) contador -= 1 + BorraListaDePuntosVecinos(n, &izquierdo, {});
  return izquierdo;
}

}  // namespace Nodera

