// The zones of a large triangulation: strips across x that enter their
// vertices side by side, each in triangles no other zone reads or changes.
// A zone owns the triangles whose circles lie inside its strip: only its
// own vertices can fall in them, and their vertices lie in the strip, so
// the triangles of two zones never meet, nor share a vertex. A zone reads
// and links no triangle but its own, and leaves for after the zones every
// vertex whose walk or cavity would; what it does depends on its triangles
// alone, so the result is that of the zones run one after another.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "a_la_par.h"
#include "delaunay.h"

namespace Nodera {

namespace {

double DesdeElMinimo(int x, int xMin) { return static_cast<double>(static_cast<long long>(x) - xMin); }

}  // namespace

int CDelaunay::ZonaDe(int k) const {
  const double x = DesdeElMinimo(xy_[2 * static_cast<std::size_t>(k)], xMin_);
  int z = 0;
  while (z + 1 < kZonas && x >= limites_[z + 1]) ++z;
  return z;
}

signed char CDelaunay::Dueno(const Triangulo& T) const {
  if (T.v[0] == kLibre || T.v[2] == kInfinito) return kNadie;
  const int* p = xy_.data();
  const int* a = p + 2 * static_cast<std::size_t>(T.v[0]);
  const int* b = p + 2 * static_cast<std::size_t>(T.v[1]);
  const int* c = p + 2 * static_cast<std::size_t>(T.v[2]);
  // The circle's centre from a, and its radius squared: the differences are
  // exact in doubles, the rest carries a relative rounding of some 1e-15 of
  // the products' size, where the denominator is not a small difference of
  // large products (a thin triangle's circle is owned by none). Not
  // CCentro's circle: that one places its centre in the sheet's own
  // coordinates, whose rounding would change with a whole offset; this one
  // stays in differences to the box's minimum.
  const double ux = static_cast<double>(static_cast<long long>(b[0]) - a[0]);
  const double uy = static_cast<double>(static_cast<long long>(b[1]) - a[1]);
  const double vx = static_cast<double>(static_cast<long long>(c[0]) - a[0]);
  const double vy = static_cast<double>(static_cast<long long>(c[1]) - a[1]);
  const double d = ux * vy - uy * vx;
  if (!(d > 1e-6 * (std::fabs(ux * vy) + std::fabs(uy * vx)))) return kNadie;
  const double medio = 0.5 / d;
  const double u2 = ux * ux + uy * uy, v2 = vx * vx + vy * vy;
  const double ox = (vy * u2 - uy * v2) * medio, oy = (ux * v2 - vx * u2) * medio;
  const double r2 = ox * ox + oy * oy;
  const double x = DesdeElMinimo(a[0], xMin_) + ox;
  const double tamano = (std::fabs(vy) * u2 + std::fabs(uy) * v2 + std::fabs(ux) * v2 + std::fabs(vx) * u2) * medio;
  const double margen = 2 + 1e-8 * (tamano + std::fabs(ox) + std::fabs(oy) + std::fabs(x));
  int z = 0;
  while (z + 1 < kZonas && x >= limites_[z + 1]) ++z;
  // Inside with the margin to spare on both sides: x - r - margen beyond the
  // strip's left edge, x + r + margen short of its right one.
  const double izquierda = x - limites_[z] - margen, derecha = limites_[z + 1] - x - margen;
  return izquierda > 0 && derecha > 0 && izquierda * izquierda > r2 && derecha * derecha > r2
             ? static_cast<signed char>(z)
             : kNadie;
}

// The cells of a zone's grid of walk starts: 64 KiB of hints, small beside
// the strip's triangles.
constexpr std::size_t kCeldasDeMemoria = 16384;

// Where a zone walks from: a triangle of the vertex entered last in each
// cell of a grid over its strip, the cells about square. Only a hint: a
// slot may go to another zone, or hold another triangle, after it, and a
// triangle is walked from only while the zone owns it.
class CDelaunay::Memoria {
 public:
  // About `celdas` cells, square, over the strip's part of the box: where
  // the points lie on a few lines, a cell holds a short stretch of one.
  Memoria(const CDelaunay& d, int zona, std::size_t celdas) : d_(d) {
    x0_ = std::max(0.0, d.limites_[zona]);
    const double ancho = std::max(1.0, std::min(static_cast<double>(static_cast<long long>(d.xMax_) - d.xMin_) + 1,
                                                 d.limites_[zona + 1]) - x0_);
    const double alto = static_cast<double>(static_cast<long long>(d.yMax_) - d.yMin_) + 1;
    const double lado = std::sqrt(ancho * alto / static_cast<double>(celdas));
    nx_ = static_cast<std::size_t>(std::clamp(std::ceil(ancho / lado), 1.0, static_cast<double>(celdas)));
    ny_ = std::max<std::size_t>(1, celdas / nx_);
    porX_ = static_cast<double>(nx_) / ancho;
    porY_ = static_cast<double>(ny_) / alto;
    // The strip's start and the box's bottom in the sheet's coordinates:
    // integers, so that a vertex's distance to them is exact in doubles.
    origenX_ = static_cast<double>(d.xMin_) + x0_;
    origenY_ = static_cast<double>(d.yMin_);
    ultimaX_ = static_cast<double>(nx_) - 1;
    ultimaY_ = static_cast<double>(ny_) - 1;
    celdas_.assign(nx_ * ny_, -1);
  }
  int& De(int k) {
    const int* p = d_.xy_.data() + 2 * static_cast<std::size_t>(k);
    auto indice = [](double v, double ultima) { return static_cast<std::size_t>(std::clamp(v, 0.0, ultima)); };
    return celdas_[indice((static_cast<double>(p[0]) - origenX_) * porX_, ultimaX_) * ny_ +
                   indice((static_cast<double>(p[1]) - origenY_) * porY_, ultimaY_)];
  }

 private:
  const CDelaunay& d_;
  double x0_ = 0, porX_ = 0, porY_ = 0, origenX_ = 0, origenY_ = 0, ultimaX_ = 0, ultimaY_ = 0;
  std::size_t nx_ = 1, ny_ = 1;
  std::vector<int> celdas_;
};

// Inlined into the zones' loop, its one caller, which takes it at every vertex.
__attribute__((always_inline)) inline int CDelaunay::Inicio(int k, int cerca, const Obra& obra) const {
  // Of the triangle the zone made last and the one it made last in k's
  // cell, those it owns, the one whose first vertex lies nearer k: where
  // the points crowd on a few lines a cell holds hundreds along each, and
  // the vertex before k in the order mostly lies beside it.
  auto propio = [&](int t) { return t >= 0 && DuenoDe(t) == obra.zona; };
  auto lejos = [&](int t) {
    const int* p = xy_.data();
    const std::size_t v = static_cast<std::size_t>(t_[static_cast<std::size_t>(t)].v[0]);
    // Differences of integers below 2^33: exact in doubles.
    const double dx = static_cast<double>(static_cast<long long>(p[2 * v]) - p[2 * static_cast<std::size_t>(k)]);
    const double dy = static_cast<double>(static_cast<long long>(p[2 * v + 1]) - p[2 * static_cast<std::size_t>(k) + 1]);
    return dx * dx + dy * dy;
  };
  if (!propio(cerca)) return obra.ultimo;
  if (!propio(obra.ultimo)) return cerca;
  return lejos(obra.ultimo) < lejos(cerca) ? obra.ultimo : cerca;
}

void CDelaunay::EntraEnZonas(std::span<const int> orden, std::size_t primeros, CHilos* hilos) {
  const std::span<const int> resto = orden.subspan(primeros);
  // The strips' edges: the vertices counted in cells of x from the box's
  // minimum, each edge where a cell ends with as many vertices before it as
  // its strips should hold.
  constexpr long long kCeldas = 4096;
  const long long ancho = static_cast<long long>(xMax_) - xMin_ + 1;
  auto celda = [&](int k) {
    return static_cast<std::size_t>((static_cast<long long>(xy_[2 * static_cast<std::size_t>(k)]) - xMin_) * kCeldas /
                                    ancho);
  };
  std::vector<std::size_t> cuenta(kCeldas, 0);
  for (int k : resto) ++cuenta[celda(k)];
  limites_[0] = -HUGE_VAL;
  limites_[kZonas] = HUGE_VAL;
  std::size_t suma = 0;
  int z = 1;
  for (long long c = 0; c < kCeldas && z < kZonas; ++c) {
    suma += cuenta[static_cast<std::size_t>(c)];
    // The least x of cell c + 1.
    for (; z < kZonas && suma * kZonas >= resto.size() * static_cast<std::size_t>(z); ++z)
      limites_[z] = static_cast<double>(((c + 1) * ancho + kCeldas - 1) / kCeldas);
  }
  for (; z < kZonas; ++z) limites_[z] = HUGE_VAL;
  dueno_.assign(t_.size(), kNadie);
  for (std::size_t t = 0; t < t_.size(); ++t) dueno_[t] = Dueno(t_[t]);
  // The vertices in batches of growing size, each twice the one before
  // (the order's rounds, each over the whole sheet): the zones enter a
  // batch side by side, then the vertices they left are entered one by one,
  // so that the triangles no zone owns, which the zones could not touch,
  // are made small again before the next batch.
  std::vector<Obra> obras(kZonas);
  for (int zona = 0; zona < kZonas; ++zona) obras[static_cast<std::size_t>(zona)].zona = zona;
  std::vector<int> ultimaDe(kZonas, -1);  // the vertex each zone entered last
  std::vector<signed char> zonaDe(resto.size());
  for (std::size_t i = 0; i < resto.size(); ++i) zonaDe[i] = static_cast<signed char>(ZonaDe(resto[i]));
  std::vector<std::vector<std::uint32_t>> aplazados(kZonas);
  // The batch's vertices of each zone, by their place in `resto`.
  std::vector<std::vector<std::uint32_t>> deZona(kZonas);
  std::vector<std::uint32_t> todos;
  // Where each zone's walks start, kept from batch to batch: a batch's first
  // walks start near their vertices too (a cell's triangle that is no longer
  // the zone's is not used).
  std::vector<Memoria> memorias;
  memorias.reserve(kZonas);
  for (int zona = 0; zona < kZonas; ++zona) memorias.emplace_back(*this, zona, kCeldasDeMemoria);
  // Each cell starts from a triangle of a vertex in it entered before the
  // zones, and takes one of each vertex the zones leave, once entered: where
  // the points lie on a few lines, a walk from elsewhere in the strip crosses
  // the thin triangles between them, of no zone, and ends there.
  auto anota = [&](int zona, int k) {
    const int t = deVertice_[static_cast<std::size_t>(k)];
    if (t >= 0) memorias[static_cast<std::size_t>(zona)].De(k) = t;
  };
  for (std::size_t i = 0; i < primeros; ++i) anota(ZonaDe(orden[i]), orden[i]);
  // As many threads as `hilos` has where given (one runs the zones one
  // after another), else as the machine offers.
  const unsigned partes =
      std::min<unsigned>(hilos != nullptr ? hilos->Cantidad() : HilosPara(kVerticesEnZonas), kZonas);
  std::size_t entrados[kZonas] = {};
  static_assert(kVerticesEnZonas >= kVerticesEnHilos);
  for (std::size_t desde = 0, hasta = 0, tanda = std::max<std::size_t>(primeros, 1); desde < resto.size();
       desde = hasta, tanda *= 2) {
    // A last batch too small to be worth the zones' start joins the one before.
    hasta = resto.size() - desde < 3 * tanda / 2 ? resto.size() : desde + tanda;
    for (std::vector<std::uint32_t>& l : deZona) l.clear();
    for (std::size_t i = desde; i < hasta; ++i)
      deZona[static_cast<std::size_t>(zonaDe[i])].push_back(static_cast<std::uint32_t>(i));
    // Room of its own for each zone, two triangles a vertex, after the slots
    // filled so far; each starts from a triangle of its own near the vertex
    // it entered last, else from its first.
    std::size_t total = t_.size();
    for (Obra& o : obras) {
      o.sitio = total;
      total += 2 * deZona[static_cast<std::size_t>(o.zona)].size() + 4;
      o.finSitios = total;
      o.libres.clear();
    }
    t_.resize(total, Triangulo{{kLibre, kLibre, kLibre}, {-1, -1, -1}});
    dueno_.resize(total, kNadie);
    for (Obra& o : obras) {
      const int v = ultimaDe[static_cast<std::size_t>(o.zona)];
      o.ultimo = v > 0 ? deVertice_[static_cast<std::size_t>(v)] : -1;
      if (o.ultimo >= 0 && dueno_[static_cast<std::size_t>(o.ultimo)] != o.zona) o.ultimo = -1;
    }
    // The others start from their first triangle: the search ends once each has one.
    auto sinInicio = std::count_if(obras.begin(), obras.end(), [](const Obra& o) { return o.ultimo < 0; });
    for (std::size_t t = 0; sinInicio > 0 && t < t_.size(); ++t)
      if (dueno_[t] != kNadie && obras[static_cast<std::size_t>(dueno_[t])].ultimo < 0) {
        obras[static_cast<std::size_t>(dueno_[t])].ultimo = static_cast<int>(t);
        --sinInicio;
      }
    EnPartes(hilos, kZonas, partes, [&](unsigned, std::size_t primera, std::size_t hastaZona) {
      for (std::size_t zona = primera; zona < hastaZona; ++zona) {
        Obra& o = obras[zona];
        Memoria& memoria = memorias[zona];
        std::vector<std::uint32_t> dejados;
        int entrada = ultimaDe[zona];
        // Where a quarter of the walks run past their bound (points crowded
        // on a few lines, between which the triangles are thin and none of
        // a zone's), or where the zone enters fewer than a third of the
        // vertices it walks to (the triangles around them are mostly none of
        // its own), it leaves the rest of its batch at once: walks that end
        // at another's triangle are work done twice.
        std::size_t andados = 0, lejanos = 0, hechos = 0;
        // The coordinates of the vertices a few ahead, and the triangles
        // their walks start from, are asked for before they are wanted:
        // the vertices' numbers lie all over their arrays.
        // A vertex's cell is looked up once, when its start is asked for,
        // and kept here until its turn.
        constexpr std::size_t kAdelanto = 8, kCeldasAdelante = kAdelanto / 2;
        const std::vector<std::uint32_t>& mios = deZona[zona];
        int* celdas[kCeldasAdelante];
        for (std::size_t p = 0; p < kCeldasAdelante && p < mios.size(); ++p) celdas[p] = &memoria.De(resto[mios[p]]);
        for (std::size_t p = 0; p < mios.size(); ++p) {
          int& cerca = *celdas[p % kCeldasAdelante];
          if (p + kAdelanto < mios.size())
            __builtin_prefetch(&xy_[2 * static_cast<std::size_t>(resto[mios[p + kAdelanto]])]);
          if (p + kCeldasAdelante < mios.size()) {
            int* celda = &memoria.De(resto[mios[p + kCeldasAdelante]]);
            celdas[p % kCeldasAdelante] = celda;
            if (*celda >= 0) __builtin_prefetch(&t_[static_cast<std::size_t>(*celda)]);
          }
          const std::size_t i = mios[p];
          if ((andados >= 32 && 4 * lejanos > andados) || (andados >= 512 && 3 * hechos < andados)) {
            dejados.insert(dejados.end(), mios.begin() + static_cast<std::ptrdiff_t>(p), mios.end());
            break;
          }
          const int k = resto[i];
          const int inicio = Inicio(k, cerca, o);
          if (inicio < 0) {
            dejados.push_back(static_cast<std::uint32_t>(i));
            continue;
          }
          const Entrada e = Entra(k, inicio, nullptr, o);
          ++andados;
          if (e == Entrada::kLejano) ++lejanos;
          if (e == Entrada::kAplazado || e == Entrada::kLejano) dejados.push_back(static_cast<std::uint32_t>(i));
          if (e != Entrada::kEntrado) continue;
          ++hechos;
          entrada = k;
          cerca = o.ultimo;
        }
        // Counted here and written once: the zones' counts share a cache line.
        entrados[zona] += hechos;
        ultimaDe[zona] = entrada;
        aplazados[zona] = std::move(dejados);
      }
    });
    // The slots the zones left free go to the triangulation's; the vertices
    // left are entered in their order, each from a triangle of the vertex
    // before it in the order, where entered. After the last batch no owner
    // is wanted any more.
    for (const Obra& o : obras) {
      obra_.libres.insert(obra_.libres.end(), o.libres.begin(), o.libres.end());
      for (std::size_t t = o.finSitios; t-- > o.sitio;) obra_.libres.push_back(static_cast<int>(t));
      if (o.ultimo >= 0) ultimo_ = o.ultimo;
    }
    if (hasta == resto.size()) std::vector<signed char>().swap(dueno_);
    todos.clear();
    for (const std::vector<std::uint32_t>& a : aplazados) todos.insert(todos.end(), a.begin(), a.end());
    std::sort(todos.begin(), todos.end());
    for (std::uint32_t i : todos) {
      const int antes = i > 0 ? resto[i - 1] : -1;
      const bool cerca = antes > 0 && deVertice_[static_cast<std::size_t>(antes)] >= 0;
      InsertaDesde(resto[i], cerca ? deVertice_[static_cast<std::size_t>(antes)] : ultimo_, nullptr);
      anota(zonaDe[i], resto[i]);
    }
  }
  std::vector<signed char>().swap(dueno_);
  for (std::size_t n : entrados) enZonas_ += n;
}

}  // namespace Nodera
