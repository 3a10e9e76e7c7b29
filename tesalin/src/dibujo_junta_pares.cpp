// Joining around given lines: one line grown by its sole continuations, two
// lines joined at their nearest ends, and small gaps between line ends closed
// by connecting segments before the whole drawing is joined.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <tuple>

#include "dibujo.h"
#include "dibujo_junta_pares.h"
#include "geometria_interna.h"

namespace Nodera {

namespace {

// Result of JuntaEntidades when it refuses a pair, returned before either line is changed.
constexpr int kRechazada = 15065;

// An open, live polyline of at least `minimo` points.
template <class T>
const CLinea<T>* LineaAbierta(const CEntidadVexo<T>* e, unsigned int minimo) {
  // EsGrafico is tested before the cast, as only graphic entities are treated as lines here. The
  // state test also shuts out lines that a join has already retired with ' '.
  if (!e->EsGrafico() || e->GetEstado() != '=' || e->NPuntos() < minimo) return nullptr;
  const auto* l = static_cast<const CLinea<T>*>(e);
  return l->EsCerrada() ? nullptr : l;
}

// Exact comparison without tolerance, z ignored: ends that differ in the last bit do not meet.
template <class T>
bool MismoPlano(const CPunto<T>& a, const CPunto<T>& b) {
  return a.x == b.x && a.y == b.y;
}

// End number e: +(i + 1) the first point of entity i, -(i + 1) its last.
template <class T>
const CPunto<T>& PuntoDeExtremo(const std::vector<CEntidadVexo<T>*>& entidades, int e) {
  const CEntidadVexo<T>* l = entidades[static_cast<std::size_t>(std::abs(e) - 1)];
  // Negating e names the opposite end of the same line. Zero is not a valid end number, since the
  // index comes from |e| - 1.
  return e > 0 ? l->Punto(0) : l->Punto(static_cast<int>(l->NPuntos()) - 1);
}

// Distance key: plan distance times 10000, truncated, in 64 bits.
std::int64_t Clave(double d) {
  const double k = d * 10000.0;
  // Converting a double beyond the 64-bit range is undefined, so huge distances share the largest
  // key and sort last.
  if (k >= 9.0e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(k);
}

// Whether a pair of ends at plan distance d qualifies; k its key.
bool Califica(double d, double umbral, bool sinLimite, std::int64_t& k) {
  // The truncated key is compared, not the distance: with umbral 12.5, a distance of 0.00129 gives
  // 12.9, key 12, and qualifies. The key is set even when the pair is refused.
  k = Clave(d);
  return sinLimite || static_cast<double>(k) <= umbral;
}

// Appends the pair of ends e1, e2 when it qualifies.
template <class T>
void Prueba(const std::vector<CEntidadVexo<T>*>& entidades, int e1, int e2, double umbral,
            bool sinLimite, std::vector<geo::ParExtremos>& pares) {
  const double d =
      geo::DistanciaPlano(PuntoDeExtremo(entidades, e1), PuntoDeExtremo(entidades, e2));
  std::int64_t k;
  if (Califica(d, umbral, sinLimite, k)) pares.push_back({k, e1, e2});
}

template <class T>
bool CodigosCasan(const std::vector<CEntidadVexo<T>*>& entidades, int i, int j) {
  // Callers pass the earlier line as i, so both searches put the later line's code first in the
  // comparison.
  return CoincideCodigo(entidades[static_cast<std::size_t>(j)]->GetCodigo(),
                        entidades[static_cast<std::size_t>(i)]->GetCodigo());
}

}  // namespace

namespace geo {

// Tries all pairs of participants, so the cost grows with their square. Three lines with matching
// codes give 3 pairs of own ends and 3 * 4 = 12 between lines.
template <class T>
std::vector<ParExtremos> ParesPorLazo(const std::vector<CEntidadVexo<T>*>& entidades,
                                      const std::vector<int>& participan, double umbral,
                                      bool sinLimite) {
  std::vector<ParExtremos> pares;
  for (std::size_t a = 0; a < participan.size(); ++a) {
    const int i = participan[a] + 1;
    // Pairing a line's own two ends lets a connector close it on itself.
    Prueba(entidades, i, -i, umbral, sinLimite, pares);
    for (std::size_t b = a + 1; b < participan.size(); ++b) {
      const int j = participan[b] + 1;
      if (!CodigosCasan(entidades, i - 1, j - 1)) continue;
      for (const int e1 : {i, -i})
        for (const int e2 : {j, -j}) Prueba(entidades, e1, e2, umbral, sinLimite, pares);
    }
  }
  return pares;
}

template <class T>
std::vector<ParExtremos> ParesPorRejilla(const std::vector<CEntidadVexo<T>*>& entidades,
                                         const std::vector<int>& participan, double umbral) {
  std::vector<ParExtremos> pares;
  // Keys are never negative, so nothing could qualify. Leaving here also keeps the cell side above
  // zero: -0.5 would give floor -1, plus 1, a side of 0.
  if (umbral < 0) return pares;
  // A pair qualifies when d * 10000 < floor(umbral) + 1; cells a little
  // wider than that distance put both ends of such a pair in the same or in
  // neighbouring cells.
  const double lado = (std::floor(umbral) + 1.0) / 10000.0 * (1.0 + 1e-6);
  // Cell numbers are clamped well inside the 64-bit range, so the conversion is defined and the
  // steps to cx - 1 and cx + 1 cannot overflow.
  constexpr double kTope = 4.0e18;
  auto celda = [lado](double v) -> std::int64_t {
    const double q = std::floor(v / lado);
    if (!(q > -kTope)) return -static_cast<std::int64_t>(kTope);  // NaN too
    if (q > kTope) return static_cast<std::int64_t>(kTope);
    return static_cast<std::int64_t>(q);
  };
  // The ends with their points, so that the search reads no entity.
  struct Extremo {
    std::int64_t cx, cy;
    int e;
    CCoor2D<T> p;
  };
  std::vector<Extremo> extremos;
  extremos.reserve(2 * participan.size());
  for (const int i : participan) {
    // The cell search below pairs only different lines, so a line's own ends are tested here.
    Prueba(entidades, i + 1, -(i + 1), umbral, false, pares);
    for (const int e : {i + 1, -(i + 1)}) {
      const CPunto<T>& p = PuntoDeExtremo(entidades, e);
      extremos.push_back({celda(p.x), celda(p.y), e, CCoor2D<T>(p.x, p.y)});
    }
  }
  auto antes = [](const Extremo& a, const Extremo& b) {
    return std::tie(a.cx, a.cy) < std::tie(b.cx, b.cy);
  };
  // Sorting by cx and then cy puts the cells cy - 1 to cy + 1 of one column side by side, so one
  // binary search per column covers three cells.
  std::sort(extremos.begin(), extremos.end(), antes);
  for (std::size_t r = 0; r < extremos.size();) {
    std::size_t fin = r + 1;
    while (fin < extremos.size() && extremos[fin].cx == extremos[r].cx &&
           extremos[fin].cy == extremos[r].cy)
      ++fin;
    const std::int64_t cx = extremos[r].cx, cy = extremos[r].cy;
    for (std::int64_t x = cx - 1; x <= cx + 1; ++x) {
      // Only cx and cy of this probe matter; the comparison reads neither the end number nor the
      // point.
      auto v = std::lower_bound(extremos.begin(), extremos.end(), Extremo{x, cy - 1, 0, {}}, antes);
      for (; v != extremos.end() && v->cx == x && v->cy <= cy + 1; ++v) {
        const int j = std::abs(v->e) - 1;
        for (std::size_t k = r; k < fin; ++k) {
          // Each pair once, from the end of the earlier line; the codes are
          // compared only for the pairs that qualify.
          const Extremo& a = extremos[k];
          const int i = std::abs(a.e) - 1;
          std::int64_t clave;
          if (i < j && Califica(geo::DistanciaPlano(a.p, v->p), umbral, false, clave) &&
              CodigosCasan(entidades, i, j))
            pares.push_back({clave, a.e, v->e});
        }
      }
    }
    r = fin;
  }
  return pares;
}

template std::vector<ParExtremos> ParesPorLazo(const std::vector<CEntidadVexo<int>*>&,
                                               const std::vector<int>&, double, bool);
template std::vector<ParExtremos> ParesPorLazo(const std::vector<CEntidadVexo<double>*>&,
                                               const std::vector<int>&, double, bool);
template std::vector<ParExtremos> ParesPorRejilla(const std::vector<CEntidadVexo<int>*>&,
                                                  const std::vector<int>&, double);
template std::vector<ParExtremos> ParesPorRejilla(const std::vector<CEntidadVexo<double>*>&,
                                                  const std::vector<int>&, double);

}  // namespace geo

// Each pass over the drawing finds at most one continuation for each end of the chain, adds them
// and moves the free ends outwards. Passes go on until nothing is added or the two ends meet; then
// the points of the chain are written into a single entity. With todas false, only entities after
// indice are candidates.
template <class T>
int CDibujo<T>::JuntaSoloLaLinea(unsigned int indice, bool todas) {
  if (indice >= entidades_.size()) return 1;
  const CEntidadVexo<T>* entidad = entidades_[indice];
  if (!entidad->EsGrafico() || entidad->GetEstado() != '=' || entidad->NPuntos() < 2) return 1;
  auto* linea = static_cast<CLinea<T>*>(entidades_[indice]);
  if (CLinea<T>::IgualesXY(linea->begin(), linea->end())) return 1;
  const std::string codigo = linea->GetCodigo();
  // The sign in the chain is the running direction: + for a line taken as stored, - for one taken
  // reversed. The grown line itself runs as stored.
  std::deque<int> cadena{static_cast<int>(indice) + 1};
  CPunto<T> inicio = linea->begin(), fin = linea->end();
  CMaximas<T> caja(*linea);
  bool inicioAbierto = true, finAbierto = true;
  unsigned int receptor = indice;
  const std::size_t desde = todas ? 0 : indice + 1;

  // Adds entity |e| - 1 to the chain: flagged, its box taken into account.
  auto anade = [&](int e) {
    const std::size_t d = static_cast<std::size_t>(std::abs(e) - 1);
    CEntidadVexo<T>* ent = entidades_[d];
    // The blank state makes LineaAbierta refuse this line in later passes, so it enters the chain
    // only once.
    ent->SetEstado(' ');
    // The comparison needs the chain's box as it was before this line, so it must come before
    // Nuevo.
    if (static_cast<const CMaximas<T>&>(*ent) < caja) receptor = static_cast<unsigned int>(d);
    caja.Nuevo(static_cast<const CMaximas<T>&>(*ent));
  };
  for (;;) {
    int halladoInicio = 0, halladoFin = 0;
    const CMaximas<T> barrido = caja;
    for (std::size_t d = desde; d < entidades_.size(); ++d) {
      if (d == indice) continue;
      const CEntidadVexo<T>* e = entidades_[d];
      if (e->Max.x < barrido.Min.x) continue;
      if (e->Min.x > barrido.Max.x) {
        // The early exit holds only while the entities are in order of Min.x, which orden_ 1
        // stands for; otherwise the scan has to go on.
        if (orden_ == 1) break;
        continue;
      }
      const CLinea<T>* c = LineaAbierta(e, 2);
      if (c == nullptr || !CoincideCodigo(c->GetCodigo(), codigo)) continue;
      const int num = static_cast<int>(d) + 1;
      // A second continuation of one end stops that end for good.
      auto encuentra = [&](bool& abierto, int& hallado, int signo) {
        if (hallado != 0) {
          // The first match sets hallado, the second clears it and closes the end, and a third is
          // not looked at because abierto is already false. A fork therefore adds no line.
          abierto = false;
          hallado = 0;
        } else {
          hallado = signo * num;
        }
      };
      // A line before the chain must finish at inicio, so one that begins there is taken reversed.
      // At fin the signs are the other way round.
      if (inicioAbierto) {
        if (MismoPlano(c->begin(), inicio))
          encuentra(inicioAbierto, halladoInicio, -1);
        else if (MismoPlano(c->end(), inicio))
          encuentra(inicioAbierto, halladoInicio, 1);
      }
      if (finAbierto) {
        if (MismoPlano(c->begin(), fin))
          encuentra(finAbierto, halladoFin, 1);
        else if (MismoPlano(c->end(), fin))
          encuentra(finAbierto, halladoFin, -1);
      }
    }
    if (halladoInicio != 0) {
      cadena.push_front(halladoInicio);
      anade(halladoInicio);
      // The new free end is the outer one: for a line taken as stored, its first point here and
      // its last point at the other end of the chain, hence the minus sign below.
      inicio = PuntoDeExtremo(entidades_, halladoInicio);
    }
    // One line may bridge both ends. For a chain from A to B and a line from B to A, both searches
    // give the same positive number; it is added once, inicio becomes B, equal to fin, and the
    // loop stops.
    if (halladoFin != 0 && halladoFin != halladoInicio) {
      cadena.push_back(halladoFin);
      anade(halladoFin);
      fin = PuntoDeExtremo(entidades_, -halladoFin);
    }
    if (MismoPlano(inicio, fin) || (halladoInicio == 0 && halladoFin == 0)) break;
  }
  if (cadena.size() == 1) return 1;

  // The merged line; at every joint the later line's point is kept. Links:
  // the grown line's own first, then the others' in chain order.
  CLinea<T> unida;
  // Copied before the loop below, which clears each line of the chain, this one included.
  std::vector<CAtrVexo> atributos = linea->Atributos();
  for (std::size_t k = 0; k < cadena.size(); ++k) {
    const int e = cadena[k];
    auto* l = static_cast<CLinea<T>*>(entidades_[static_cast<std::size_t>(std::abs(e) - 1)]);
    const int n = static_cast<int>(l->NPuntos());
    // Each line leaves out its last point in running order, and the final line adds it back. A B C
    // followed by a stored E D C taken reversed gives A B, then C D, then E.
    if (e < 0)
      for (int i = n - 1; i >= 1; --i) unida << l->Punto(i);
    else
      for (int i = 0; i <= n - 2; ++i) unida << l->Punto(i);
    if (k + 1 == cadena.size()) unida << l->Punto(e < 0 ? 0 : n - 1);
    if (l != linea)
      for (const CAtrVexo& a : l->Atributos())
        if (std::find(atributos.begin(), atributos.end(), a) == atributos.end()) atributos.push_back(a);
    l->Clear();
  }
  CLinea<T>* destino = linea;
  // In a sorted drawing the result goes to the chain member whose box compared lower, and the
  // entity at indice is retired. Callers cannot count on finding the joined line at indice.
  if (orden_ == 1 && receptor != indice) {
    linea->SetEstado(' ');
    destino = static_cast<CLinea<T>*>(entidades_[receptor]);
  }
  destino->SetPuntos(unida.Puntos());
  destino->CalculaMaximas();
  destino->SetAtributos(atributos);
  // The receiving entity may have been blanked when it entered the chain, so it is made live
  // again.
  destino->SetEstado('=');
  return 1;
}

template <class T>
int CDibujo<T>::JuntaEntidades(unsigned int a, unsigned int b) {
  // Both lines must be different, live and open. Their codes are not compared here, unlike in the
  // other joins.
  if (a >= entidades_.size() || b >= entidades_.size() || a == b) return kRechazada;
  if (LineaAbierta(entidades_[a], 2) == nullptr || LineaAbierta(entidades_[b], 2) == nullptr)
    return kRechazada;
  auto& la = static_cast<CLinea<T>&>(*entidades_[a]);
  auto& lb = static_cast<CLinea<T>&>(*entidades_[b]);
  auto distancia = [](const CPunto<T>& p, const CPunto<T>& q) {
    // The coordinates go to double before the subtraction, so distant int values cannot overflow.
    const double dx = static_cast<double>(p.x) - q.x, dy = static_cast<double>(p.y) - q.y;
    return std::sqrt(dx * dx + dy * dy);
  };
  // The first letter pair compares la's first point with lb's first (u) and last (f); o and x do
  // the same from la's last point.
  const double u = distancia(la.begin(), lb.begin()), f = distancia(la.begin(), lb.end());
  const double o = distancia(la.end(), lb.begin()), x = distancia(la.end(), lb.end());
  // On equal distances: last-first, last-last, first-last, first-first.
  if (u < f && u < o) {
    lb.Voltea();
    // The second argument of Une picks the end of la that receives lb: true the last, false the
    // first. After the flip, lb's old last point leads, which suits last-last; its old first point
    // trails, which suits first-first.
    la.Une(lb, x <= u);
  } else if (u >= f && o > f) {
    // With u = 3, f = 2, o = 4 and x = 1 this branch is reached although last-last is nearest, so
    // x is compared again here.
    if (f < x) {
      la.Une(lb, false);
    } else {
      lb.Voltea();
      la.Une(lb, true);
    }
  } else {
    if (o > x) lb.Voltea();
    la.Une(lb, true);
  }
  // lb stays in entidades_ with a blank state, so the indices of the other entities do not move.
  lb.SetEstado(' ');
  return 1;
}

template <class T>
void CDibujo<T>::JuntaProximas(T distancia) {
  // The limit is scaled like the keys, so 0.5 becomes 5000.
  const double umbral = static_cast<double>(distancia) * 10000.0;
  // A distance of zero means no limit, not ends that touch.
  const bool sinLimite = std::is_same_v<T, int> ? distancia == 0 : Signo(umbral) == 0;
  std::vector<int> participan;
  for (std::size_t i = 0; i < entidades_.size(); ++i)
    if (LineaAbierta(entidades_[i], 1) != nullptr) participan.push_back(static_cast<int>(i));
  // With a limit only the ends within it are looked at.
  std::vector<geo::ParExtremos> pares =
      sinLimite ? geo::ParesPorLazo(entidades_, participan, umbral, true)
                : geo::ParesPorRejilla(entidades_, participan, umbral);
  // The end numbers break ties between equal keys, so the pairs chosen do not depend on the order
  // in which a search produced them.
  std::sort(pares.begin(), pares.end(), [](const geo::ParExtremos& p, const geo::ParExtremos& q) {
    return std::tie(p.clave, p.e1, p.e2) < std::tie(q.clave, q.e1, q.e2);
  });
  // Each end joins at most one connector, nearest pairs first.
  std::vector<bool> usado(2 * entidades_.size() + 2, false);
  // End +3 takes slot 6 and end -3 slot 7. For n entities the highest slot is 2n + 1, hence the
  // size 2n + 2.
  auto ranura = [](int e) { return 2 * static_cast<std::size_t>(std::abs(e)) + (e < 0 ? 1 : 0); };
  std::vector<CLinea<T>> conectores;
  for (const geo::ParExtremos& p : pares) {
    if (usado[ranura(p.e1)] || usado[ranura(p.e2)]) continue;
    // Marked before the test for meeting ends, so two ends that already touch are used up and get
    // no connector to a third one.
    usado[ranura(p.e1)] = usado[ranura(p.e2)] = true;
    const CPunto<T>& a = PuntoDeExtremo(entidades_, p.e1);
    const CPunto<T>& b = PuntoDeExtremo(entidades_, p.e2);
    if (CLinea<T>::IgualesXY(a, b)) continue;  // the ends meet already
    CLinea<T> c(entidades_[static_cast<std::size_t>(std::abs(p.e1) - 1)]->GetCodigo());
    c << a;
    c << b;
    conectores.push_back(std::move(c));
  }
  // Inserted only after the pair loop, because the end numbers are positions in entidades_ and
  // must not shift while pairs are being read.
  for (const CLinea<T>& c : conectores) Inserta(c);
  // Both rules are 0, so only nodes where exactly two open ends meet are joined; nodes of three or
  // four ends stay as they are.
  Junta(0, 0, true, true, true, 0, 0);
}

// The members are defined in this source file, so users in other units link against these two
// coordinate types.
template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
