// Height estimation of nodes loaded without a height (point type 16): each
// takes the inverse-distance mean of the planes of the triangles that lie
// across its ring's edges, and is marked estimated (type 17).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "numerico.h"
#include "triangulacion.h"

namespace Nodera {

namespace {

constexpr short kSinCota = 16;
constexpr short kCotaEstimada = 17;

bool Real(const CPuntoMdt* p) { return p != nullptr && p->Num() >= 0; }

// A real node that carries a height of its own (not still to be estimated).
bool ConCota(const CPuntoMdt* p) { return Real(p) && p->GetTipo() != kSinCota; }

// Height at q's x and y of the plane through a, b and c (a vertex's own
// height on that vertex); none when they are collinear in plan.
std::optional<double> AlturaPlano(const CCoor3D<int>& q, const CPuntoMdt& a, const CPuntoMdt& b,
                                  const CPuntoMdt& c) {
  for (const CPuntoMdt* v : {&a, &b, &c})
    if (v->x == q.x && v->y == q.y) return v->z;
  const double bx = double(b.x) - a.x, by = double(b.y) - a.y, cx = double(c.x) - a.x, cy = double(c.y) - a.y;
  const double d = bx * cy - cx * by;
  if (d == 0) return std::nullopt;
  const double qx = double(q.x) - a.x, qy = double(q.y) - a.y;
  const double l2 = (qx * cy - cx * qy) / d, l3 = (bx * qy - qx * by) / d;
  return a.z + l2 * (double(b.z) - a.z) + l3 * (double(c.z) - a.z);
}

// The entry of s's ring directly followed by v (the first follows the last).
CPuntoMdt* Anterior(const CPuntoMdt& s, const CPuntoMdt* v) {
  const auto& anillo = s.Vecinos;
  for (std::size_t k = 0; k < anillo.size(); ++k)
    if (anillo[(k + 1) % anillo.size()] == v && ConCota(anillo[k])) return anillo[k];
  return nullptr;
}

// Whether q qualifies for the phase.
bool Apto(const CPuntoMdt& q, int fase, int H) {
  if (q.Vecinos.empty() || q.Vecinos.back() == nullptr) return false;
  if (fase == 3) return q.GetTipo() == kCotaEstimada;
  if (q.GetTipo() != kSinCota) return false;
  if (fase == 2) return true;
  int sinCota = 0, zMin = 0, zMax = 0;
  bool hay = false;
  for (const CPuntoMdt* e : q.Vecinos) {
    if (!Real(e)) continue;
    if (e->GetTipo() == kSinCota) {
      ++sinCota;
      continue;
    }
    if (e->GetTipo() == kCotaEstimada) continue;
    zMin = hay ? std::min(zMin, e->z) : e->z;
    zMax = hay ? std::max(zMax, e->z) : e->z;
    hay = true;
  }
  if (sinCota > 1 || !hay) return false;
  return fase == 0 ? zMin == zMax : static_cast<long long>(zMax) - zMin >= H;
}

// The new height of q from the triangles across its ring's edges.
void Estima(CPuntoMdt& q, int fase, int H) {
  const auto& anillo = q.Vecinos;
  double suma = 0, pesos = 0;
  int estimaciones = 0;
  for (std::size_t i = 0; i < anillo.size(); ++i) {
    CPuntoMdt* s = anillo[i];
    if (!ConCota(s) || (fase == 0 && s->GetTipo() == kCotaEstimada)) continue;
    CPuntoMdt* v = anillo[(i + 1) % anillo.size()];
    if (!ConCota(v)) continue;
    CPuntoMdt* r = Anterior(*s, v);
    if (r == nullptr) continue;
    const std::optional<double> z = AlturaPlano(q, *s, *r, *v);
    if (!z) continue;
    const int e = Redondea(*z);
    const int lo = std::min({s->z, r->z, v->z}), hi = std::max({s->z, r->z, v->z});
    if (static_cast<long long>(e) < static_cast<long long>(lo) - H ||
        static_cast<long long>(e) > static_cast<long long>(hi) + H)
      continue;
    CLinea<int> contorno("contorno");
    for (const CPuntoMdt* p : {s, r, v, s}) contorno << CPunto<int>(p->x, p->y, p->z);
    double w = contorno.DistanciaaPunto(CPunto<int>(q.x, q.y, q.z));
    for (const CPuntoMdt* p : {s, r, v})
      if (p->GetTipo() == kCotaEstimada) w *= 2;
    if (std::fabs(w) <= 0.0000001) w = 0.000001;
    suma += e / w;
    pesos += 1 / w;
    ++estimaciones;
  }
  double nueva = q.z;
  if (estimaciones >= 2) nueva = suma / pesos;
  // A neighbour on a whole step keeps the estimate within a step of it.
  if (H >= 1) {
    for (const CPuntoMdt* e : anillo) {
      if (!ConCota(e) || e->z % H != 0 || std::fabs(nueva - e->z) <= H) continue;
      nueva = nueva > e->z ? e->z + (H - 1.0) : e->z - (H - 1.0);
      break;
    }
  }
  q.z = Redondea(nueva);
  q.SetTipo(kCotaEstimada);
}

}  // namespace

void CTriangulacion::EstimaCotas() {
  const int H = Trunca(Data_.Equidistancia * Precision());
  for (int fase = 0; fase <= 3; ++fase) {
    for (;;) {
      bool tratado = false;
      for (CPuntoMdt* q : Nodos) {
        if (q == nullptr || !Apto(*q, fase, H)) continue;
        Estima(*q, fase, H);
        tratado = true;
      }
      if (!tratado || fase == 3) break;
    }
  }
}

}  // namespace Nodera
