// Model generation: the neighbour rings become the vertex set, the triangle
// set (each triangle made at its lowest vertex, in node order) and the
// boundary lines.
#include <algorithm>
#include <bit>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "a_la_par.h"
#include "orden_por_clave.h"
#include "triangulacion.h"

namespace Nodera {

namespace {

bool IgualesXYZ(const CCoor3D<int>& a, const CCoor3D<int>& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A ring entry of the copy: a node's number (a vertex index once the
// vertices are in order), a frame point's (negative) or a gap.
constexpr int kHueco = INT_MIN;
// The hull's outside in a ring read from the triangulation: where the frame
// points would stand. Generation reads of them only that they are no node.
constexpr int kMarco = -1;

bool Real(int e) { return e >= 0; }

// The sort key of a node: x and y in one unsigned word that orders as they
// do, then z; `k` is the node's place in the node list.
struct Clave {
  std::uint64_t xy;
  int z;
  std::uint32_t k;
};

// As NodoMenor on the nodes the keys were taken from.
bool Menor(const Clave& a, const Clave& b) { return a.xy != b.xy ? a.xy < b.xy : a.z < b.z; }

std::uint64_t ClaveXY(int x, int y) {
  auto sinSigno = [](int v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; };
  return (static_cast<std::uint64_t>(sinSigno(x)) << 32) | sinSigno(y);
}

// The (x, y) word of the keys as sorted: x and y less their least values
// (as unsigned words), x above the bits of y, so that the word takes the
// bits the extents need and no more, and the sort as few passes. Its
// defaults read the word of ClaveXY.
struct PalabraXY {
  std::uint32_t x0 = 0, y0 = 0;
  int bitsY = 32;
  int X(std::uint64_t xy) const {
    return static_cast<int>((static_cast<std::uint32_t>(xy >> bitsY) + x0) ^ 0x80000000u);
  }
  int Y(std::uint64_t xy) const {
    return static_cast<int>((static_cast<std::uint32_t>(xy & ((std::uint64_t{1} << bitsY) - 1)) + y0) ^ 0x80000000u);
  }
};

// The keys in NodoMenor order, their (x, y) words made as `palabra` reads
// them. A radix sort on the (x, y) word, low digits first, each pass
// stable, then each run of one (x, y) by z: the order of the whole key,
// which is the only order when no two keys are equal. When two are equal
// in full, std::sort from the node-list order decides, as it always has.
// Gives whether two keys are equal in full.
bool OrdenaClaves(geored::VectorGrande<Clave>& claves, PalabraXY& palabra) {
  const std::size_t n = claves.size();
  if (n < 2) return false;
  std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
  for (const Clave& c : claves) {
    const auto x = static_cast<std::uint32_t>(c.xy >> 32), y = static_cast<std::uint32_t>(c.xy);
    x0 = std::min(x0, x), x1 = std::max(x1, x);
    y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  palabra = {x0, y0, static_cast<int>(std::bit_width(y1 - y0))};
  for (Clave& c : claves)
    c.xy = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.xy >> 32) - x0) << palabra.bitsY |
           (static_cast<std::uint32_t>(c.xy) - y0);
  geored::VectorGrande<Clave> otro(n);
  const int bits = static_cast<int>(std::bit_width(x1 - x0)) + palabra.bitsY;
  OrdenaPorClave(claves, otro, n, 0, bits, [](const Clave& c) { return c.xy; });
  bool repetida = false;
  for (std::size_t i = 1; i < n; ++i) {
    if (claves[i].xy != claves[i - 1].xy) continue;
    // Runs of one (x, y) are short: insertion by z.
    Clave c = claves[i];
    std::size_t j = i;
    for (; j > 0 && claves[j - 1].xy == c.xy && c.z < claves[j - 1].z; --j) claves[j] = claves[j - 1];
    claves[j] = c;
    if (j > 0 && claves[j - 1].xy == c.xy && claves[j - 1].z == c.z) repetida = true;
  }
  if (repetida) {
    std::sort(claves.begin(), claves.end(), [](const Clave& a, const Clave& b) { return a.k < b.k; });
    std::sort(claves.begin(), claves.end(), Menor);
  }
  return repetida;
}

// What generation reads of the build's nodes, side by side in node-list
// order: one pass over the nodes copies it, so that the nodes can go at once
// and the generation walks compact arrays in place of the heap (on huge
// pages of their own, as they are large). The rings and break links are
// left empty where the rings are read from the triangulation.
struct CopiaNodos {
  geored::VectorGrande<Clave> claves;
  geored::VectorGrande<int> numero;
  geored::VectorGrande<std::uint32_t> desdeAnillo;  // ring of node k: [desdeAnillo[k], desdeAnillo[k + 1])
  geored::VectorGrande<int> anillos;
  geored::VectorGrande<std::uint32_t> desdeRupturas;
  geored::VectorGrande<CRuptura> rupturas;
};

// How many nodes ahead a pass over the node list asks for the memory it
// will read.
constexpr std::size_t kAdelanto = 16;
// Fewer nodes than this, with their rings, stay in the caches from their
// linking on: asking for them ahead would only cost.
constexpr std::size_t kNodosConAdelanto = std::size_t{1} << 14;

void Adelanta(const void* p) {
  if (p == nullptr) return;
  __builtin_prefetch(p);
  __builtin_prefetch(static_cast<const char*>(p) + 64);
}

void AdelantaAnillo(const CPuntoMdt* n) {
  if (!n->Vecinos.empty()) __builtin_prefetch(n->Vecinos.Sitio());
  if (!n->ListaRupturas.empty()) __builtin_prefetch(n->ListaRupturas.data());
}

// `anillos`: the rings and break links are copied too.
CopiaNodos Copiados(const std::vector<CPuntoMdt*>& nodos, bool anillos) {
  CopiaNodos c;
  const std::size_t n = nodos.size();
  // Where the nodes asked for ahead end: nowhere for a few.
  const std::size_t adelantados = n >= kNodosConAdelanto ? n : 0;
  c.claves.reserve(n);
  c.numero.reserve(n);
  if (!anillos) {
    for (std::size_t k = 0; k < n; ++k) {
      if (k + 2 * kAdelanto < adelantados) Adelanta(nodos[k + 2 * kAdelanto]);
      const CPuntoMdt* nodo = nodos[k];
      c.claves.push_back({ClaveXY(nodo->x, nodo->y), nodo->z, static_cast<std::uint32_t>(k)});
      c.numero.push_back(nodo->Num());
    }
    return c;
  }
  c.desdeAnillo.reserve(n + 1);
  c.desdeRupturas.reserve(n + 1);
  c.anillos.reserve(7 * n);
  for (std::size_t k = 0; k < n; ++k) {
    // The nodes, rings and neighbours lie all over the heap: each is asked
    // for some nodes ahead, so that the reads overlap.
    if (k + 2 * kAdelanto < adelantados) Adelanta(nodos[k + 2 * kAdelanto]);
    if (k + kAdelanto < adelantados) AdelantaAnillo(nodos[k + kAdelanto]);
    if (k + kAdelanto / 2 < adelantados)
      for (const CPuntoMdt* e : nodos[k + kAdelanto / 2]->Vecinos) Adelanta(e);
    CPuntoMdt* nodo = nodos[k];
    c.claves.push_back({ClaveXY(nodo->x, nodo->y), nodo->z, static_cast<std::uint32_t>(k)});
    c.numero.push_back(nodo->Num());
    c.desdeAnillo.push_back(static_cast<std::uint32_t>(c.anillos.size()));
    for (const CPuntoMdt* e : nodo->Vecinos) c.anillos.push_back(e == nullptr ? kHueco : e->Num());
    c.desdeRupturas.push_back(static_cast<std::uint32_t>(c.rupturas.size()));
    c.rupturas.insert(c.rupturas.end(), nodo->ListaRupturas.begin(), nodo->ListaRupturas.end());
    // Of the nodes, only their numbers are read after this: the ring and the
    // break links go now, while at hand.
    nodo->Vecinos.clear();
    nodo->ListaRupturas.clear();
  }
  c.desdeAnillo.push_back(static_cast<std::uint32_t>(c.anillos.size()));
  c.desdeRupturas.push_back(static_cast<std::uint32_t>(c.rupturas.size()));
  return c;
}

// Ring pruning: each triangle and hull edge stays only at its lowest node
// (`menor`: a real entry below the node), which reads as a gap elsewhere.
// A ring ending in a gap (`poda` false) stays whole. The ring's entry e as
// pruned.
template <class Menor>
int Podada(int e, bool poda, Menor menor) {
  return poda && Real(e) && menor(e) ? kHueco : e;
}

// A stretch of the vertices whose triangles one thread makes holds these.
constexpr std::uint32_t kVerticesTramo = 8192;

// The triangles of a triangulation filed by the stretch of vertices their
// lowest vertex (by index) falls in, each as that vertex and its others in
// the order the vertex's clockwise ring meets them; and, when asked, which
// vertices lie on the hull. What the generation reads of the rings, without
// a walk around each vertex but those on the hull. Each part of the
// triangulation's array files its own triangles, appended in its order, so
// that the parts write nothing in common and each writes a few streams, one
// a stretch, where filing at each vertex would scatter its writes all over;
// a stretch then orders its own few (see Ordena).
struct TriangulosPorTramo {
  struct Archivado {
    std::uint32_t L, o, b;
  };
  std::vector<std::vector<std::vector<Archivado>>> porParte;  // [part][stretch]
  std::vector<bool> enCasco;
};

// `indiceDe`: the vertex index of each vertex number, -1 for none.
TriangulosPorTramo Archiva(const CDelaunay& d, std::span<const int> indiceDe, std::uint32_t cantidad, bool conCasco,
                           CHilos* hilos) {
  TriangulosPorTramo a;
  auto indice = [&](int numero) {
    return static_cast<std::size_t>(numero) < indiceDe.size() ? indiceDe[static_cast<std::size_t>(numero)] : -1;
  };
  if (conCasco) a.enCasco.assign(cantidad, false);
  // The lowest vertex L of a triangle counter-clockwise and its others o, b:
  // counter-clockwise from L they are b, o, so that the ring, clockwise,
  // meets o first.
  auto enOrden = [&](const int v[3], std::uint32_t& L, std::uint32_t& o, std::uint32_t& b) {
    const int i0 = indice(v[0]), i1 = indice(v[1]), i2 = indice(v[2]);
    if (i0 < 0 || i1 < 0 || i2 < 0) return false;
    const auto u0 = static_cast<std::uint32_t>(i0), u1 = static_cast<std::uint32_t>(i1),
               u2 = static_cast<std::uint32_t>(i2);
    if (u0 < u1 && u0 < u2) {
      L = u0, o = u2, b = u1;
    } else if (u1 < u2) {
      L = u1, o = u0, b = u2;
    } else {
      L = u2, o = u1, b = u0;
    }
    return true;
  };
  const unsigned partes = HilosPara(cantidad);
  const std::size_t tramos = (static_cast<std::size_t>(cantidad) + kVerticesTramo - 1) / kVerticesTramo;
  a.porParte.resize(partes);
  std::vector<std::vector<std::uint32_t>> cascos(partes);
  EnPartes(hilos, d.Sitios(), partes, [&](unsigned parte, std::size_t desde, std::size_t hasta) {
    std::vector<std::vector<TriangulosPorTramo::Archivado>>& porTramo = a.porParte[parte];
    porTramo.resize(tramos);
    int v[3];
    std::uint32_t L, o, b;
    // The part's triangles crowd into the stretches of the strips its slots
    // were filled in: each stretch's room is sized by one slot in kMuestra,
    // with some to spare, so that the rooms seldom grow by doubling.
    constexpr std::size_t kMuestra = 16;
    std::vector<std::uint32_t> muestra(tramos, 0);
    for (std::size_t t = desde; t < hasta; t += kMuestra)
      if (d.VerticesDe(t, v) && v[2] != CDelaunay::kInfinito && enOrden(v, L, o, b)) ++muestra[L / kVerticesTramo];
    for (std::size_t k = 0; k < tramos; ++k)
      if (muestra[k] > 0) porTramo[k].reserve(muestra[k] * kMuestra * 9 / 8 + 4 * kMuestra);
    std::vector<std::uint32_t>& casco = cascos[parte];
    for (std::size_t t = desde; t < hasta; ++t) {
      // The vertex numbers lie all over the index: those of a triangle some
      // slots ahead are asked for, so that the reads overlap.
      if (int w[3]; t + kAdelanto < hasta && d.VerticesDe(t + kAdelanto, w))
        for (int k : w)
          if (static_cast<std::size_t>(k) < indiceDe.size()) __builtin_prefetch(&indiceDe[static_cast<std::size_t>(k)]);
      if (!d.VerticesDe(t, v)) continue;
      if (v[2] == CDelaunay::kInfinito) {
        if (conCasco)
          for (int k = 0; k < 2; ++k)
            if (const int i = indice(v[k]); i >= 0) casco.push_back(static_cast<std::uint32_t>(i));
      } else if (enOrden(v, L, o, b)) {
        porTramo[L / kVerticesTramo].push_back({L, o, b});
      }
    }
  });
  for (const std::vector<std::uint32_t>& casco : cascos)
    for (std::uint32_t i : casco) a.enCasco[i] = true;
  return a;
}

// The triangles filed for stretch k, of the vertices [desde, hasta), by
// their lowest vertex N: the pairs of N's others are
// pares[inicio[N - desde], inicio[N - desde + 1]), in order. The stretch's
// files go.
void Ordena(TriangulosPorTramo& a, std::size_t k, std::uint32_t desde, std::uint32_t hasta,
            std::vector<std::uint32_t>& inicio, std::vector<std::pair<std::uint32_t, std::uint32_t>>& pares) {
  inicio.assign(static_cast<std::size_t>(hasta - desde) + 1, 0);
  std::size_t total = 0;
  for (const auto& porTramo : a.porParte) {
    for (const TriangulosPorTramo::Archivado& t : porTramo[k]) ++inicio[t.L - desde + 1];
    total += porTramo[k].size();
  }
  for (std::size_t i = 1; i < inicio.size(); ++i) inicio[i] += inicio[i - 1];
  pares.resize(total);
  for (auto& porTramo : a.porParte) {
    for (const TriangulosPorTramo::Archivado& t : porTramo[k]) pares[inicio[t.L - desde]++] = {t.o, t.b};
    std::vector<TriangulosPorTramo::Archivado>().swap(porTramo[k]);
  }
  // Each vertex's place moved to its end: back one vertex.
  for (std::size_t i = inicio.size() - 1; i > 0; --i) inicio[i] = inicio[i - 1];
  inicio[0] = 0;
  for (std::size_t i = 0; i + 1 < inicio.size(); ++i)
    std::sort(pares.begin() + inicio[i], pares.begin() + inicio[i + 1]);
}

// A stretch of the vertices whose triangles one thread makes: its
// triangles in order, its hull edges, and its extents. Each on cache lines
// of its own: the threads update their stretches' ends and extents at every
// triangle, and stretches side by side in one array would make the cores
// pass those lines back and forth.
struct alignas(64) CTramo {
  std::uint32_t desde = 0, hasta = 0;
  std::vector<CTriangulo> triangulos;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> bordes;
  int maxDistancia = 0, zMax = INT_MIN, zMin = INT_MAX, rupturaMayor = -1;
  std::exception_ptr error;
  // Scratch of the filed triangles' order.
  std::vector<std::uint32_t> inicio;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pares;
};

// genera(t) on the vertices [0, cantidad) a stretch at a time, then
// recoge(t) on each stretch in vertex order. A large model's stretches are
// made by the threads of `hilos` (or, where it has none free, by threads
// started for them), each taking the next stretch as it ends one, while
// this thread takes them in order as they are made; a stretch is begun only
// once the stretch that had its room has been taken, so that no more than
// two a thread are held at once. An error in a stretch, or in taking it, is
// thrown here once the threads have ended; no stretch is begun or taken
// after it.
template <class Genera, class Recoge>
void EnTramos(std::uint32_t cantidad, Genera& genera, Recoge& recoge, CHilos* hilos) {
  const std::size_t tramos = (static_cast<std::size_t>(cantidad) + kVerticesTramo - 1) / kVerticesTramo;
  // Stretch k, in t, with its error kept in it.
  auto haz = [&](CTramo& t, std::size_t k) {
    t.desde = static_cast<std::uint32_t>(k * kVerticesTramo);
    t.hasta = static_cast<std::uint32_t>(std::min<std::size_t>(cantidad, (k + 1) * kVerticesTramo));
    try {
      // About two triangles a vertex: room for a few more, so that the
      // stretches seldom grow by doubling.
      t.triangulos.reserve(2 * (t.hasta - t.desde) + (t.hasta - t.desde) / 8 + 16);
      genera(t);
    } catch (...) {
      t.error = std::current_exception();
    }
  };
  auto toma = [&](CTramo& t) {
    if (t.error) std::rethrow_exception(t.error);
    recoge(t);
  };
  const unsigned int partes = HilosPara(cantidad);
  if (partes == 1) {
    CTramo t;
    for (std::size_t k = 0; k < tramos; ++k) {
      haz(t, k);
      toma(t);
    }
    return;
  }
  // Stretch k is made in room k % sitios, free once stretch k - sitios is taken.
  const std::size_t sitios = 2 * static_cast<std::size_t>(partes);
  std::vector<CTramo> tramo(sitios);
  std::vector<char> hecho(sitios, 0);
  std::mutex m;
  std::condition_variable avisoHecho, avisoLibre;
  std::size_t siguiente = 0, tomados = 0;
  bool parar = false;
  auto trabaja = [&] {
    for (;;) {
      std::size_t k;
      {
        std::unique_lock<std::mutex> l(m);
        avisoLibre.wait(l, [&] { return parar || siguiente >= tramos || siguiente < tomados + sitios; });
        if (parar || siguiente >= tramos) return;
        k = siguiente++;
      }
      haz(tramo[k % sitios], k);
      {
        std::lock_guard<std::mutex> l(m);
        hecho[k % sitios] = 1;
      }
      avisoHecho.notify_one();
    }
  };
  // Takes every stretch in order; makes each itself when no thread does.
  std::exception_ptr error;
  auto tomaTodos = [&](bool solo) {
    for (std::size_t k = 0; k < tramos && !error; ++k) {
      CTramo& t = tramo[k % sitios];
      if (solo) {
        haz(t, k);
      } else {
        std::unique_lock<std::mutex> l(m);
        avisoHecho.wait(l, [&] { return hecho[k % sitios] != 0; });
      }
      try {
        toma(t);
      } catch (...) {
        error = std::current_exception();
      }
      t.triangulos.clear();
      t.bordes.clear();
      t.error = nullptr;
      {
        std::lock_guard<std::mutex> l(m);
        hecho[k % sitios] = 0;
        ++tomados;
        parar = parar || error != nullptr;
      }
      avisoLibre.notify_all();
    }
  };
  const unsigned int enRonda = hilos != nullptr ? std::min(hilos->Cantidad(), partes + 1) : 1;
  if (enRonda < 2 || !hilos->Ronda(enRonda, [&](unsigned parte) {
        if (parte == 0)
          tomaTodos(false);
        else
          trabaja();
      })) {
    std::vector<std::jthread> otros;
    otros.reserve(partes);
    for (unsigned int h = 0; h < partes; ++h) {
      try {
        otros.emplace_back(trabaja);
      } catch (...) {
        break;  // the threads started make every stretch
      }
    }
    tomaTodos(otros.empty());
  }
  if (error) std::rethrow_exception(error);
}

// The hull's sides, each from a vertex to the next clockwise (vertex
// indexes in node order), chained into lines after one sort, in place: the
// vertices of each line in order, the lines one after another, each ended
// by kFinCadena. A hull gives one closed line, from its last vertex (an
// extreme one) clockwise. A chain ends where no side leaves the vertex
// reached (none in a hull), and the next starts from the last vertex with
// a side left. A side taken is left with kFinCadena for its end.
constexpr std::uint32_t kFinCadena = UINT32_MAX;
std::vector<std::uint32_t> Cadenas(std::deque<std::pair<std::uint32_t, std::uint32_t>>& lados) {
  std::sort(lados.begin(), lados.end());
  auto sale = [&](std::uint32_t v) {
    auto i = std::lower_bound(lados.begin(), lados.end(), std::pair{v, 0u});
    for (; i != lados.end() && i->first == v; ++i)
      if (i->second != kFinCadena) return i;
    return lados.end();
  };
  std::vector<std::uint32_t> cadenas;
  cadenas.reserve(lados.size() + 2);
  for (std::size_t k = lados.size(); k-- > 0;) {
    if (lados[k].second == kFinCadena) continue;
    cadenas.push_back(lados[k].first);
    for (auto i = lados.begin() + static_cast<std::ptrdiff_t>(k); i != lados.end(); i = sale(cadenas.back()))
      cadenas.push_back(std::exchange(i->second, kFinCadena));
    cadenas.push_back(kFinCadena);
  }
  return cadenas;
}

}  // namespace

// What generation reads of the nodes, and the vertices in node order.
struct CTriangulacion::CVerticesCopiados {
  CopiaNodos copia;
  // The vertex index of each node number (-1: no node's).
  geored::VectorGrande<int> indiceDe;
  int numeroMayor = 0;
  // Two vertices alike in (x, y, z). Without any, the vertex indexes are in
  // the order of the vertices' (x, y, z), each a vertex's alone.
  bool repetidas = false;
};

void CTriangulacion::PreparaVertices(bool aparte) {
  auto v = std::make_shared<CVerticesCopiados>();
  // Made aside only while the triangulation that holds the rings is made:
  // the nodes hold none then.
  v->copia = Copiados(Nodos, !aparte && !anillosEnDelaunay_);
  // What generation reads of the nodes is copied: the nodes go before the
  // model's sets are made, which take their room.
  LiberaDivisiones();

  // The vertices in node order.
  geored::VectorGrande<Clave>& claves = v->copia.claves;
  PalabraXY palabra;
  v->repetidas = OrdenaClaves(claves, palabra);
  const std::size_t cantidad = claves.size();
  Triangulos.clear();
  // The zones' bands split the vertices evenly: a triangle is filed by its
  // least x, its first vertex's in node order, and each vertex begins about
  // two triangles wherever it lies, so that no zone fills up and splits
  // where the vertices crowd in a few bands.
  const auto triangulos = 2 * static_cast<unsigned int>(cantidad);
  std::vector<int> minimos;
  if (cantidad > 0 && palabra.X(claves.front().xy) < palabra.X(claves.back().xy)) {
    const unsigned int zonas = CSetTriangulos::ZonasPara(triangulos);
    for (unsigned int k = 0; k < zonas; ++k) {
      const int x = palabra.X(claves[k * cantidad / zonas].xy);
      if (minimos.empty() || x > minimos.back()) minimos.push_back(x);
    }
  }
  Triangulos.reserve(triangulos, minimos, aparte);
  // Stored in place, so that the fresh model counts no added vertex.
  Puntos.Asigna(static_cast<unsigned int>(cantidad), [&](unsigned int i) {
    const Clave& c = claves[i];
    return CCoor3D<int>(palabra.X(c.xy), palabra.Y(c.xy), c.z, static_cast<int>(i + 1));
  });
  Puntos.reserve(kVerticesLibres, 0, 0);

  // Node numbers become vertex indexes in the rings and break links (a
  // number that is no node's, -1).
  for (int n : v->copia.numero) v->numeroMayor = std::max(v->numeroMayor, n);
  v->indiceDe.assign(static_cast<std::size_t>(v->numeroMayor) + 1, -1);
  for (std::size_t i = 0; i < cantidad; ++i)
    if (const int n = v->copia.numero[claves[i].k]; n >= 0) v->indiceDe[static_cast<std::size_t>(n)] = static_cast<int>(i);
  copiados_ = std::move(v);
}

int CTriangulacion::GenerarMDT(int, const CDibujo<int>*) {
  if (Data_.InterpolaCotas != 0) EstimaCotas();
  // Made beside the triangulation when the rings are read from it.
  if (copiados_ == nullptr) PreparaVertices();
  const std::shared_ptr<CVerticesCopiados> copiados = std::move(copiados_);
  CopiaNodos& copia = copiados->copia;
  geored::VectorGrande<Clave>& claves = copia.claves;
  geored::VectorGrande<int>& indiceDe = copiados->indiceDe;
  const int numeroMayor = copiados->numeroMayor;
  const std::size_t cantidad = claves.size();
  // Vertex pointers by index; the zones never move once filled.
  const std::vector<CCoor3D<int>*> vertices = Puntos.Punteros();
  // numeroMayor is never negative: one comparison of unsigned words finds
  // a number in [0, numeroMayor].
  auto indice = [&](int numero) {
    return static_cast<std::uint32_t>(numero) <= static_cast<std::uint32_t>(numeroMayor)
               ? indiceDe[static_cast<std::size_t>(numero)]
               : -1;
  };
  for (int& e : copia.anillos)
    if (Real(e)) e = indice(e);
  for (CRuptura& r : copia.rupturas) r.PuntoOpuesto = indice(r.PuntoOpuesto);
  // Rings read from the triangulation are found by node number.
  if (!anillosEnDelaunay_) {
    decltype(copia.numero)().swap(copia.numero);
    decltype(copiados->indiceDe)().swap(copiados->indiceDe);
  }

  MaxDistancia_ = 0;
  int zMax = INT_MIN, zMin = INT_MAX;
  int rupturaMayor = -1;
  const double lado = Data_.LadoMaximo * Precision();
  const double lado2 = lado * lado;
  const bool conLimites = Data_.ConLimites != 0;

  // Break code of the side a-b at the node of index a: the first link to
  // b, unless a later one is an outer or inner limit.
  const bool conRupturas = !copia.rupturas.empty();
  // Without an outer or inner limit among the codes, the first link decides.
  bool hayLimites = false;
  for (unsigned int c = 0; c < Data_.CodigosRupturas.Cantidad() && conRupturas && !hayLimites; ++c) {
    const std::string t = GetCodigo(static_cast<int>(c)).GetCodigo();
    hayLimites = t == "LIMEXT" || t == "LIMINT";
  }
  // The links after the first to b, [r, fin), are read only where there are.
  auto codigoTras = [&](const CRuptura* r, const CRuptura* fin, int b, int elegido) __attribute__((noinline)) {
    for (; r != fin; ++r) {
      if (r->PuntoOpuesto != b) continue;
      const std::string t = GetCodigo(r->CodigoLinea).GetCodigo();
      if (t == "LIMEXT" || t == "LIMINT") return r->CodigoLinea;
    }
    return elegido;
  };
  auto codigo = [&](std::uint32_t a, std::uint32_t b) __attribute__((always_inline)) {
    const std::uint32_t k = claves[a].k;
    const CRuptura* r = copia.rupturas.data() + copia.desdeRupturas[k];
    const CRuptura* const fin = copia.rupturas.data() + copia.desdeRupturas[k + 1];
    for (; r != fin; ++r)
      if (r->PuntoOpuesto == static_cast<int>(b))
        return r + 1 == fin || !hayLimites ? r->CodigoLinea : codigoTras(r + 1, fin, r->PuntoOpuesto, r->CodigoLinea);
    return -1;
  };
  // The hull edges, in the order found, each from a vertex to the next
  // clockwise (the neighbour after the hull's outside in a ring is the next
  // one, the one before it the one before); their boundary lines are made
  // once the copy is gone, in its room.
  std::deque<std::pair<std::uint32_t, std::uint32_t>> bordes;

  // Without vertices alike, comparing indexes compares vertices, and no
  // two vertices of a triangle coincide.
  const bool unicas = !copiados->repetidas;
  // The triangle N, o, b (clockwise) unless two of its vertices coincide or
  // a side is longer than the longest allowed.
  auto triangulo = [&](CTramo& t, std::uint32_t N, std::uint32_t o, std::uint32_t b) {
    int r1 = -1, r2 = -1, r3 = -1;
    if (conRupturas) {
      r1 = codigo(N, o);
      r2 = codigo(o, b);
      r3 = codigo(b, N);
      t.rupturaMayor = std::max({t.rupturaMayor, r1, r2, r3});
    }
    const CCoor3D<int>& p = *vertices[N];
    const CCoor3D<int>& q = *vertices[o];
    const CCoor3D<int>& r = *vertices[b];
    if (!unicas && (IgualesXYZ(p, q) || IgualesXYZ(q, r) || IgualesXYZ(r, p))) return;
    CTriangulo& nuevo =
        t.triangulos.emplace_back(CTriangulo::CValidos{}, vertices[N], vertices[o], vertices[b], r1, r2, r3);
    if (lado > 0 && (nuevo.Distancia2_12(false) > lado2 || nuevo.Distancia2_23(false) > lado2 ||
                     nuevo.Distancia2_31(false) > lado2)) {
      t.triangulos.pop_back();
      return;
    }
    // The triangle is valid: its extents are its vertices'.
    t.maxDistancia = std::max(t.maxDistancia, nuevo.VerticeMaximo(0).x - nuevo.VerticeMinimo(0).x);
    t.zMax = std::max(t.zMax, nuevo.VerticeMaximo(2).z);
    t.zMin = std::min(t.zMin, nuevo.VerticeMinimo(2).z);
  };
  auto limite = [&](CTramo& t, std::uint32_t a, std::uint32_t b) {
    if (conLimites) t.bordes.emplace_back(a, b);
  };
  // The triangles of the vertices [t.desde, t.hasta), each made from its
  // node's pruned ring, in node order; reads only what no stretch writes.
  // Where the rings asked for ahead end: nowhere for a few.
  const std::size_t adelantados = !anillosEnDelaunay_ && cantidad >= kNodosConAdelanto ? cantidad : 0;
  auto genera = [&](CTramo& t) {
    std::vector<int> delDelaunay;
    // The node's triangles, each as its others o, b.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pares;
    for (std::uint32_t N = t.desde; N < t.hasta; ++N) {
      // The rings are in node-list order: each is asked for some vertices ahead.
      if (N + 2 * kAdelanto < adelantados) __builtin_prefetch(&copia.desdeAnillo[claves[N + 2 * kAdelanto].k]);
      if (N + kAdelanto < adelantados) {
        const std::uint32_t j = claves[N + kAdelanto].k;
        __builtin_prefetch(copia.anillos.data() + copia.desdeAnillo[j]);  // may be the end
        if (conRupturas) __builtin_prefetch(&copia.desdeRupturas[j]);
      }
      const std::uint32_t k = claves[N].k;
      std::span<const int> leido;
      if (anillosEnDelaunay_) {
        delaunay_.Anillo(copia.numero[k], delDelaunay);
        for (int& e : delDelaunay) e = e == CDelaunay::kInfinito ? kMarco : indice(e);
        leido = delDelaunay;
      } else {
        leido = std::span<const int>(copia.anillos.data() + copia.desdeAnillo[k],
                                     copia.anillos.data() + copia.desdeAnillo[k + 1]);
      }
      pares.clear();
      // The pruned ring, read round from its last entry: a run of gaps
      // reads as one.
      const bool poda = !leido.empty() && leido.back() != kHueco;
      auto recorre = [&](auto menor) {
        constexpr std::uint32_t kNinguno = UINT32_MAX;
        std::uint32_t o = kNinguno;
        bool trasMarco = false;
        if (!leido.empty()) {
          const int ultimo = Podada(leido.back(), poda, menor);
          if (Real(ultimo)) o = static_cast<std::uint32_t>(ultimo);
          trasMarco = ultimo != kHueco && ultimo < 0;
        }
        for (const int leida : leido) {
          const int e = Podada(leida, poda, menor);
          if (e == kHueco) {
            o = kNinguno;
            trasMarco = false;
          } else if (e < 0) {
            if (o != kNinguno) limite(t, o, N);
            o = kNinguno;
            trasMarco = true;
          } else {
            const std::uint32_t b = static_cast<std::uint32_t>(e);
            if (trasMarco) limite(t, N, b);
            trasMarco = false;
            if (o != kNinguno) pares.emplace_back(o, b);
            o = b;
          }
        }
      };
      if (unicas)
        recorre([N](int e) { return static_cast<std::uint32_t>(e) < N; });
      else
        recorre([&](int e) { return Menor(claves[static_cast<std::size_t>(e)], claves[N]); });
      // The triangles in their order (N first in each): by their others'
      // indexes where these order them, by a sort of the triangles made
      // otherwise.
      const std::size_t propios = t.triangulos.size();
      if (unicas)
        for (std::size_t i = 1; i < pares.size(); ++i)
          for (std::size_t j = i; j > 0 && pares[j] < pares[j - 1]; --j) std::swap(pares[j], pares[j - 1]);
      for (const auto& [a, b] : pares) triangulo(t, N, a, b);
      if (!unicas) std::sort(t.triangulos.begin() + static_cast<std::ptrdiff_t>(propios), t.triangulos.end());
    }
  };
  // The same from the triangulation's triangles filed by vertex: what the
  // rings read from it would give. In a large model the walks around each
  // vertex go all over the triangulation's arrays, while filing reads them
  // in order.
  const bool archiva = anillosEnDelaunay_ && cantidad >= kVerticesEnHilos;
  TriangulosPorTramo archivo =
      archiva ? Archiva(delaunay_, indiceDe, static_cast<std::uint32_t>(cantidad), conLimites, hilos_.get())
              : TriangulosPorTramo();
  if (archiva) {
    decltype(copia.desdeAnillo)().swap(copia.desdeAnillo);
    decltype(copia.desdeRupturas)().swap(copia.desdeRupturas);
  }
  auto generaArchivados = [&](CTramo& t) {
    Ordena(archivo, t.desde / kVerticesTramo, t.desde, t.hasta, t.inicio, t.pares);
    std::vector<int> anillo;
    for (std::uint32_t N = t.desde; N < t.hasta; ++N) {
      if (conLimites && archivo.enCasco[N]) {
        // The hull sides at N: the neighbours just after and just before the
        // hull's outside in its ring, each from the lower of its ends.
        delaunay_.Anillo(copia.numero[claves[N].k], anillo);
        if (anillo.size() >= 3 && anillo.back() == CDelaunay::kInfinito) {
          const int despues = indice(anillo.front()), antes = indice(anillo[anillo.size() - 2]);
          if (despues > static_cast<int>(N)) limite(t, N, static_cast<std::uint32_t>(despues));
          if (antes > static_cast<int>(N)) limite(t, static_cast<std::uint32_t>(antes), N);
        }
      }
      // The pairs in order make the triangles in theirs: the vertex indexes
      // are in the order of the vertices' (x, y, z), each (x, y) a node's
      // alone.
      for (std::uint32_t i = t.inicio[N - t.desde]; i < t.inicio[N - t.desde + 1]; ++i)
        triangulo(t, N, t.pares[i].first, t.pares[i].second);
    }
  };
  // The set takes each stretch's triangles in vertex order, as one pass over
  // the vertices would give them.
  auto recoge = [&](CTramo& t) {
    Triangulos.push_back(t.triangulos, true);
    bordes.insert(bordes.end(), t.bordes.begin(), t.bordes.end());
    MaxDistancia_ = std::max(MaxDistancia_, t.maxDistancia);
    zMax = std::max(zMax, t.zMax);
    zMin = std::min(zMin, t.zMin);
    rupturaMayor = std::max(rupturaMayor, t.rupturaMayor);
    t.triangulos.clear();
    t.bordes.clear();
  };
  if (archiva)
    EnTramos(static_cast<std::uint32_t>(cantidad), generaArchivados, recoge, hilos_.get());
  else
    EnTramos(static_cast<std::uint32_t>(cantidad), genera, recoge, hilos_.get());
  archivo = TriangulosPorTramo();
  copia = CopiaNodos();
  decltype(copiados->indiceDe)().swap(copiados->indiceDe);
  delaunay_.Libera();
  anillosEnDelaunay_ = false;
  // The sides go before the lines are made, so that the build holds the
  // lines and little more.
  CDibujo<int> limites(Semilla_);
  std::vector<std::uint32_t> cadenas = Cadenas(bordes);
  decltype(bordes)().swap(bordes);
  std::size_t lineas = 0;
  for (std::size_t i = 0; i < cadenas.size(); ++i, ++lineas) {
    const std::size_t fin = static_cast<std::size_t>(std::find(cadenas.begin() + static_cast<std::ptrdiff_t>(i), cadenas.end(), kFinCadena) - cadenas.begin());
    std::vector<CPunto<int>> puntos;
    puntos.reserve(fin - i);
    for (; i < fin; ++i) puntos.emplace_back(vertices[cadenas[i]]->x, vertices[cadenas[i]]->y, vertices[cadenas[i]]->z);
    auto l = std::make_unique<CLinea<int>>("LIMITE");
    l->swap(puntos);
    limites.Inserta(std::move(l));
  }
  decltype(cadenas)().swap(cadenas);
  if (lineas > 1) limites.Junta(0, 0, true, true, true, 0, 0, mensajes_);

  if (limites.CantidadTotal() > 0 && conLimites) {
    limites.Comprimir();
    Limites_.swap(limites);
    Limites_.Junta(0, 0, false, true, true, 2, 1, mensajes_);
    const CMaximas<int> caja = Limites_.GetMaximasInt();
    Maximas.Min.x = caja.Min.x;
    Maximas.Min.y = caja.Min.y;
    Maximas.Max.x = caja.Max.x;
    Maximas.Max.y = caja.Max.y;
  }
  Maximas.Max.z = zMax;
  Maximas.Min.z = zMin;
  Generado_ = 1;

  CVexoTab& tabla = Data_.CodigosRupturas;
  for (int k = static_cast<int>(tabla.Cantidad()), j = 1; k <= rupturaMayor; ++k, ++j) {
    char nombre[32];
    std::snprintf(nombre, sizeof nombre, "Ruptura_%d", j);
    tabla.Inserta(CElementoVexoTab(CTipoDat::Grafico, nombre, 70, 70, 70, 0, 0, "", 1), false);
  }
  // Every way of linking a reopened model again ends here: one that is no
  // sound model is a failure, never a success.
  if (reabierto_) {
    const std::string defecto = DefectoDelModelo();
    if (!defecto.empty()) {
      Mensaje("Modelo no válido tras reabrirlo: " + defecto);
      return kMdtSinTriangulacion;
    }
  }
  return kMdtOk;
}

}  // namespace Nodera
