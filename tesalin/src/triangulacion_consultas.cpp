// Queries and in-place edits of a generated model: points by position, box
// or ring; triangles on a side or around a point; break sides and limits;
// deletions, heights; a 3-D line against the surface.
#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdlib>

#include "triangulacion.h"

namespace Nodera {

namespace {

// Borra only marks a triangle and leaves it in the set under the same index, so scans of the set
// have to filter with this test.
bool Vivo(const CTriangulo& t) { return !t.Borrado() && t.EsValido(); }

// Compares height as well as plan position, so two points one above the other count as different.
bool IgualesXYZ(const CCoor3D<int>& a, const CCoor3D<int>& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Visits the live triangles near P from index `inicio`: up while the least x
// is within d of P.x, then down from inicio - 1 while the greatest x is;
// triangles whose y range lies farther than d from P.y are passed over.
// The visitor returns false to stop.
template <class F>
void RecorreVentana(const CSetTriangulos& set, const CCoor3D<int>& P, double d, unsigned int inicio,
                    F visita) {
  // The casts to double come before the subtraction, so coordinates far apart cannot overflow int.
  auto lejosY = [&](const CTriangulo& t) {
    return std::fabs(static_cast<double>(P.y) - t.GetMaxY()) > d &&
           std::fabs(static_cast<double>(P.y) - t.GetMinY()) > d;
  };
  const unsigned int n = set.size();
  for (unsigned int k = inicio; k < n; ++k) {
    const CTriangulo& t = *set.at(k);
    // Dead triangles are skipped before the stop test, so the extent of a deleted one never ends
    // the sweep early.
    if (!Vivo(t)) continue;
    // The break ends this direction only and the downward sweep still runs; a false from the
    // visitor leaves the function and ends both.
    if (std::fabs(static_cast<double>(P.x) - t.GetMinX()) > d) break;
    if (!lejosY(t) && !visita(k, t)) return;
  }
  // The index is tested before it is decremented, so the first triangle visited is inicio - 1, and
  // with inicio 0 the loop does not run at all, which keeps the unsigned index from wrapping.
  for (unsigned int k = inicio; k-- > 0;) {
    const CTriangulo& t = *set.at(k);
    if (!Vivo(t)) continue;
    if (std::fabs(static_cast<double>(P.x) - t.GetMaxX()) > d) break;
    if (!lejosY(t) && !visita(k, t)) return;
  }
}

// Position of the probe triangle a, b, c in the triangle order.
int PosicionSonda(CSetTriangulos& set, const CCoor3D<int>& a, const CCoor3D<int>& b,
                  const CCoor3D<int>& c) {
  // The probe triangle points into this local array, so it must not outlive the call; only the
  // resulting position leaves the function.
  CPunto<int> v[3] = {CPunto<int>(a), CPunto<int>(b), CPunto<int>(c)};
  for (CPunto<int>& p : v) p.Tipo(0x1000);
  return set.ColocaIndiceAlto(CTriangulo(&v[0], &v[1], &v[2]));
}

}  // namespace

// Start index for a downward sweep. A probe that sorts after every triangle may get a position
// equal to the count, which is brought back to the last valid index; -1 for an empty set or a
// failed search makes a loop on k >= 0 end at once.
int CTriangulacion::InicioBajada(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c) {
  const unsigned int n = Triangulos.size();
  if (n == 0) return -1;
  const int i = PosicionSonda(Triangulos, a, b, c);
  if (i < 0) return -1;
  return std::min(i, static_cast<int>(n) - 1);
}

// ---- points ---------------------------------------------------------------------

int CTriangulacion::BuscaPunto(const CMaximas<int>& caja, unsigned int desde) const {
  // A box wholly outside the model's extent is answered without reading a point.
  if (caja.Min.x > Maximas.Max.x || caja.Max.x < Maximas.Min.x || caja.Min.y > Maximas.Max.y ||
      caja.Max.y < Maximas.Min.y)
    return -1;
  // To list every point in the box, call again with the last result plus one as desde.
  for (unsigned int i = desde; i < Puntos.size(); ++i) {
    const CCoor3D<int>& p = *Puntos.at(i);
    // The comparisons are strict: with a box from 0 to 10, a point at x = 10 is not found.
    if (p.Num() > 0 && p.x > caja.Min.x && p.x < caja.Max.x && p.y > caja.Min.y && p.y < caja.Max.y)
      return static_cast<int>(i);
  }
  return -1;
}

// Matches plan position only, so the height of q plays no part, and returns the lowest matching
// index from desde on, or -1.
int CTriangulacion::BuscaPunto(const CPunto<int>& q, unsigned int desde) const {
  for (unsigned int i = desde; i < Puntos.size(); ++i) {
    const CCoor3D<int>& p = *Puntos.at(i);
    if (p.Num() >= 0 && p.x == q.x && p.y == q.y) return static_cast<int>(i);
  }
  return -1;
}

void CTriangulacion::BuscaPunto(const CLinea<int>& linea, std::vector<unsigned int>& indices,
                                bool borde) const {
  const unsigned int n = linea.NPuntos();
  // A closed ring needs at least three corners plus the first one repeated, hence four points; an
  // open line selects nothing.
  if (n < 4) return;
  const CPunto<int>& a = linea.Punto(0);
  const CPunto<int>& z = linea.Punto(static_cast<int>(n) - 1);
  if (a.x != z.x || a.y != z.y) return;
  CMaximas<int> caja;
  for (unsigned int k = 0; k < n; ++k) caja.Nuevo(linea.Punto(static_cast<int>(k)));
  if (caja.Min.x > Maximas.Max.x || caja.Max.x < Maximas.Min.x || caja.Min.y > Maximas.Max.y ||
      caja.Max.y < Maximas.Min.y)
    return;
  // Indices are appended in ascending order and what the caller already had in the vector stays.
  // Points on the ring itself are added only when borde is set.
  for (unsigned int i = 0; i < Puntos.size(); ++i) {
    const CCoor3D<int>& p = *Puntos.at(i);
    if (p.Num() < 0) continue;
    const CTipoDentro d = linea.EstaDentro(CPunto<int>(p), false);
    if (d == Dentro || (borde && d == EnBorde)) indices.push_back(i);
  }
}

// ---- sides ------------------------------------------------------------------------

unsigned int CTriangulacion::DameTriangulosDelLado(unsigned int a, unsigned int b, unsigned int& t1,
                                                   unsigned int& t2, unsigned int& lado1,
                                                   unsigned int& lado2) {
  // a and b are point numbers counted from 1, so point a sits at index a - 1. The sides handed
  // back also count from 1, while t1 and t2 are plain indices into the triangle set.
  const unsigned int n = Puntos.size();
  if (a < 1 || a > n || b < 1 || b > n) return 0;
  const CCoor3D<int> A = *Puntos.at(a - 1);
  const int D = MaxDistancia_;
  // The probe comes after every triangle made at A: their second vertex
  // lies at most D to the right of A.
  const CCoor3D<int> s1(A.x + D + 1, A.y, A.z), s2(A.x + D + 1, A.y + D, A.z);
  // With A.x = 100 and D = 50 the probe starts at x = 151, beyond any second vertex of A's
  // triangles (at most 150). The sweep then runs down until a live triangle's least x falls below
  // 50.
  const int inicio = InicioBajada(A, s1, s2);
  unsigned int cuenta = 0;
  for (int k = inicio; k >= 0; --k) {
    const CTriangulo& t = *Triangulos.at(static_cast<unsigned int>(k));
    if (!Vivo(t)) continue;
    if (static_cast<double>(A.x) - t.GetMinX() > D) break;
    if (t.N1() < 0 || t.N2() < 0 || t.N3() < 0) continue;
    const int lado = t.DameLado(static_cast<int>(a), static_cast<int>(b));
    if (lado < 0) continue;
    // The first hit fills t1 and lado1, the second t2 and lado2. With fewer hits the remaining
    // outputs keep the caller's values, so check the returned count before reading them.
    if (cuenta == 0) {
      t1 = static_cast<unsigned int>(k);
      lado1 = static_cast<unsigned int>(lado + 1);
    } else {
      t2 = static_cast<unsigned int>(k);
      lado2 = static_cast<unsigned int>(lado + 1);
    }
    // A side is shared by two triangles at most, so the sweep need not go on after the second.
    if (++cuenta == 2) break;
  }
  return cuenta;
}

// Takes point numbers counted from 1, as DameTriangulosDelLado does; a number out of range gives
// false.
bool CTriangulacion::EsLado(unsigned int a, unsigned int b) {
  unsigned int t1 = 0, t2 = 0, l1 = 0, l2 = 0;
  return DameTriangulosDelLado(a, b, t1, t2, l1, l2) > 0;
}

// ---- whole-set scans ------------------------------------------------------------------

int CTriangulacion::DameTriangulosBorrados(std::vector<unsigned int>& triangulos) const {
  // Lists invalid triangles along with deleted ones. The vector is not cleared first, so the sort
  // covers the caller's earlier entries too.
  for (unsigned int k = 0; k < Triangulos.size(); ++k)
    if (!Vivo(*Triangulos.at(k))) triangulos.push_back(k);
  std::sort(triangulos.begin(), triangulos.end());
  return kMdtOk;
}

bool CTriangulacion::HayRupturas() const {
  for (unsigned int k = 0; k < Triangulos.size(); ++k) {
    const CTriangulo& t = *Triangulos.at(k);
    if (Vivo(t) && (t.HayRuptura1() || t.HayRuptura2() || t.HayRuptura3())) return true;
  }
  return false;
}

bool CTriangulacion::EsLimite(const CPunto<int>& a, const CPunto<int>& b) const {
  for (unsigned int i = 0; i < Limites_.CantidadTotal(); ++i) {
    // Limits that are not integer lines give a null cast and are passed over.
    const auto* l = dynamic_cast<const CLinea<int>*>(Limites_[i]);
    if (l == nullptr || l->NPuntos() < 2) continue;
    for (unsigned int k = 0; k + 1 < l->NPuntos(); ++k) {
      const CPunto<int>& p = l->Punto(static_cast<int>(k));
      const CPunto<int>& q = l->Punto(static_cast<int>(k + 1));
      // Either direction counts, but a and b must be consecutive points of the limit: in a limit
      // A, B, C the pair C, B matches and A, C does not.
      if ((IgualesXYZ(p, a) && IgualesXYZ(q, b)) || (IgualesXYZ(p, b) && IgualesXYZ(q, a))) return true;
    }
  }
  return false;
}

// ---- edits --------------------------------------------------------------------------------

void CTriangulacion::Borra(unsigned int t) {
  if (CTriangulo* p = Triangulos.at(t)) {
    // The triangle is only marked, so the indices of the others stay valid, also while a whole
    // list is being deleted. Clearing Generado_ records that the model has changed since it was
    // generated.
    p->SetBorrado(true);
    Generado_ = 0;
  }
}

void CTriangulacion::Borra(const std::vector<unsigned int>& triangulos) {
  for (unsigned int t : triangulos) Borra(t);
}

void CTriangulacion::ModificaTriangulo(const CTriangulo& fuente, unsigned int t) {
  CTriangulo* p = Triangulos.at(t);
  // The source must have all three corners, since their heights are read below; a deleted or
  // invalid target is left as it was.
  if (p == nullptr || !Vivo(*p) || !fuente.P1() || !fuente.P2() || !fuente.P3()) return;
  // Heights go over corner by corner, without comparing positions, so the source must list its
  // corners in the same order as the target.
  p->SetZ1(fuente.P1()->z);
  p->SetZ2(fuente.P2()->z);
  p->SetZ3(fuente.P3()->z);
  p->SetTipoTex(fuente.GetTipoTex());
  p->SetIndexTex(fuente.GetIndexTex());
  p->SetFilaTex(fuente.GetFilaTex());
  p->SetColTex(fuente.GetColTex());
}

// i is an index counted from 0, unlike the point numbers DameTriangulosDelLado takes.
void CTriangulacion::SetZ(unsigned int i, int z) {
  if (CCoor3D<int>* p = Puntos.at(i)) p->z = z;
}

// ---- a line against the surface ------------------------------------------------------------

bool CTriangulacion::Interseccion(const CLinea<int>& linea, CCoor3D<double>& punto) {
  // Only the first two points of the line are used.
  if (linea.NPuntos() < 2) return false;
  const CPunto<int>& P0 = linea.Punto(0);
  const CPunto<int>& P1 = linea.Punto(1);
  const long long D = MaxDistancia_;
  // Candidates: the triangles whose position lies between the probes at the
  // line's two corners widened by D.
  auto posicion = [&](long long x, long long y) {
    // The corners are widened in long long and clamped back to int, so a line near the end of the
    // int range does not wrap round.
    auto c = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); };
    return PosicionSonda(Triangulos, CCoor3D<int>(c(x), c(y), 0), CCoor3D<int>(c(x + 1), c(y), 0),
                         CCoor3D<int>(c(x + 1), c(y + 1), 0));
  };
  const long long xmin = std::min(P0.x, P1.x), ymin = std::min(P0.y, P1.y);
  const long long xmax = std::max(P0.x, P1.x), ymax = std::max(P0.y, P1.y);
  const int desde = posicion(xmin - D, ymin - D);
  const int hasta = posicion(xmax + D, ymax + D);
  // hasta is exclusive, so equal positions mean there are no candidates.
  if (desde < 0 || hasta < 0 || desde >= hasta) return false;
  const double dir[3] = {static_cast<double>(P1.x) - P0.x, static_cast<double>(P1.y) - P0.y,
                         static_cast<double>(P1.z) - P0.z};
  for (int k = desde; k < hasta; ++k) {
    const CTriangulo& t = *Triangulos.at(static_cast<unsigned int>(k));
    if (t.Borrado() || !t.P1() || !t.P2() || !t.P3()) continue;
    const CCoor3D<int>& a = *t.P1();
    const CCoor3D<int>& b = *t.P2();
    const CCoor3D<int>& c = *t.P3();
    const double u[3] = {static_cast<double>(c.x) - a.x, static_cast<double>(c.y) - a.y,
                         static_cast<double>(c.z) - a.z};
    const double w[3] = {static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y,
                         static_cast<double>(b.z) - a.z};
    // Normal of the triangle's plane, the cross product of sides a-c and a-b; d completes the
    // equation n·X + d = 0.
    const double nx = u[1] * w[2] - u[2] * w[1], ny = u[2] * w[0] - u[0] * w[2], nz = u[0] * w[1] - u[1] * w[0];
    const double d = -(nx * a.x + ny * a.y + nz * a.z);
    const double den = nx * dir[0] + ny * dir[1] + nz * dir[2];
    // Zero means the line runs parallel to the plane, or the triangle has no area and so no
    // normal; dividing would give no usable point.
    if (den == 0.0) continue;
    // For a flat triangle (0,0,10), (10,0,10), (0,10,10) and a line from (2,2,0) to (2,2,20), the
    // normal is (0,0,-100), d is 1000 and den is -2000, so s = 0.5 and the point is (2,2,10). s is
    // not limited to 0..1, so a hit beyond the line's two points also counts.
    const double s = -((nx * P0.x + ny * P0.y + nz * P0.z) + d) / den;
    punto.x = P0.x + s * dir[0];
    punto.y = P0.y + s * dir[1];
    punto.z = P0.z + s * dir[2];
    // The test gets a copy, so punto keeps the computed intersection. The first hit in triangle
    // order is returned, not the nearest to P0; after a false result punto may hold a point from a
    // rejected triangle.
    CCoor3D<double> prueba = punto;
    if (t.Proyecta(prueba, true) >= 1) return true;
  }
  return false;
}

// ---- around a point -----------------------------------------------------------------

void CTriangulacion::TriangulosImplicados(int i, std::vector<unsigned int>& triangulos, int inicio) {
  if (i < 0 || static_cast<unsigned int>(i) >= Puntos.size()) return;
  const CCoor3D<int> P = *Puntos.at(static_cast<unsigned int>(i));
  // A negative inicio asks for a search; a caller that already knows a triangle near the point can
  // pass its index instead.
  if (inicio < 0) inicio = BuscaTriangulo(P);
  if (inicio < 0 || static_cast<unsigned int>(inicio) >= Triangulos.size()) return;
  RecorreVentana(Triangulos, P, MaxDistancia_, static_cast<unsigned int>(inicio),
                 [&](unsigned int k, const CTriangulo& t) {
                   if (IgualesXYZ(*t.P1(), P) || IgualesXYZ(*t.P2(), P) || IgualesXYZ(*t.P3(), P)) {
                     // Insertion keeps the list sorted and free of repeats, so calls for several
                     // points can gather into one vector, provided it is sorted when passed in.
                     auto it = std::lower_bound(triangulos.begin(), triangulos.end(), k);
                     if (it == triangulos.end() || *it != k) triangulos.insert(it, k);
                   }
                   return true;
                 });
}

void CTriangulacion::DameLadosDelPunto(int i, std::vector<CLado>& lados) {
  if (i < 0 || static_cast<unsigned int>(i) >= Puntos.size()) return;
  const CCoor3D<int> P = *Puntos.at(static_cast<unsigned int>(i));
  const int inicio = BuscaTriangulo(P);
  if (inicio < 0) return;
  // The triangles hold point numbers counted from 1, while i and the sides returned count from 0.
  const int numero = i + 1;
  RecorreVentana(Triangulos, P, MaxDistancia_, static_cast<unsigned int>(inicio),
                 [&](unsigned int, const CTriangulo& t) {
                   const int n[3] = {t.N1(), t.N2(), t.N3()};
                   if (n[0] < 1 || n[1] < 1 || n[2] < 1) return true;
                   for (int v = 0; v < 3; ++v) {
                     if (n[v] != numero) continue;
                     // The two sides at vertex v: the one leaving it and the one arriving.
                     for (int lado : {v, (v + 2) % 3}) {
                       const int p = n[lado], q = n[(lado + 1) % 3];
                       lados.emplace_back(static_cast<unsigned int>(p - 1), static_cast<unsigned int>(q - 1),
                                          t.Ruptura(lado));
                     }
                   }
                   return true;
                 });
  // Sorting brings equal sides together for unique; being stable, it keeps the one found first,
  // with the break value of that triangle.
  std::stable_sort(lados.begin(), lados.end());
  lados.erase(std::unique(lados.begin(), lados.end()), lados.end());
}

bool CTriangulacion::EsPuntoRuptura(int i) {
  if (i < 0 || static_cast<unsigned int>(i) >= Puntos.size()) return false;
  const CCoor3D<int> P = *Puntos.at(static_cast<unsigned int>(i));
  const int inicio = BuscaTriangulo(P);
  if (inicio < 0) return false;
  bool ruptura = false;
  RecorreVentana(Triangulos, P, MaxDistancia_, static_cast<unsigned int>(inicio),
                 [&](unsigned int, const CTriangulo& t) {
                   const CCoor3D<int>* v[3] = {t.P1(), t.P2(), t.P3()};
                   for (int k = 0; k < 3; ++k)
                     if (IgualesXYZ(*v[k], P) && (t.Ruptura(k) >= 0 || t.Ruptura((k + 2) % 3) >= 0))
                       ruptura = true;
                   // Returning false ends the sweep at the first break found.
                   return !ruptura;
                 });
  return ruptura;
}

}  // namespace Nodera
