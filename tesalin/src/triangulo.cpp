/*
 * Orders, projects and measures single triangles over vertices that are pointed at, not owned, so
 * one vertex can serve several triangles. Changing a vertex or its height through a triangle
 * refreshes that triangle's stored indexes of extreme vertices; the bounds read coordinates
 * through them, and both the box test and the plane equation rest on those bounds. Projection goes
 * from the box test through side signs to the plane height. Slope, bearing and angle between
 * triangles derive from the unit normal, while the side gradient probes the plane beside an edge.
 */
#include "triangulo.h"

#include <algorithm>
#include <array>

#include <mdt/codec.h>

#include "geometria_interna.h"
#include "linea.h"

namespace Nodera {

namespace {

int Coord(const CCoor3D<int>& p, int eje) { return eje == 0 ? p.x : eje == 1 ? p.y : p.z; }

// Key comparison of two vertices: -1, 0, 1 in the axis order.
int ComparaVertices(const CCoor3D<int>& a, const CCoor3D<int>& b, int eje) {
  // Each row puts the chosen axis first and leaves the others as tie-breakers: on axis 1, (5,2,9)
  // precedes (1,3,0) because 2 < 3.
  static constexpr int kOrden[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};
  const int* orden = kOrden[eje == 0 ? 0 : eje == 1 ? 1 : 2];
  for (int k = 0; k < 3; ++k) {
    const int c = ComparaEnteros(Coord(a, orden[k]), Coord(b, orden[k]));
    if (c != 0) return c;
  }
  return 0;
}

}  // namespace

CTriangulo::CTriangulo() = default;

CTriangulo::CTriangulo(CCoor3D<int>* const p[3], short r1, short r2, short r3)
    : CTriangulo(p[0], p[1], p[2], r1, r2, r3) {}

bool CTriangulo::operator==(const CTriangulo& o) const {
  // Copies of the pointers are sorted, so neither triangle's vertex order changes. Addresses are
  // compared: equal coordinates in different vertex objects do not match, and two triangles
  // without vertices do.
  std::array<const CCoor3D<int>*, 3> a{p_[0], p_[1], p_[2]}, b{o.p_[0], o.p_[1], o.p_[2]};
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// Ordena(o, 0, true) written out: the triangle sorts compare with it.
bool CTriangulo::operator<(const CTriangulo& o) const {
  // This test must come before the next: with both triangles incomplete it answers false, so
  // neither precedes the other, as sorting requires.
  if (!p_[0] || !p_[1] || !p_[2]) return false;
  if (!o.p_[0] || !o.p_[1] || !o.p_[2]) return true;
  for (int k = 0; k < 3; ++k) {
    const CCoor3D<int>& a = *p_[k];
    const CCoor3D<int>& b = *o.p_[k];
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.z != b.z) return a.z < b.z;
  }
  return false;
}

bool CTriangulo::Ordena(const CTriangulo& o, int eje, bool ascendente) const {
  // Missing vertices are settled before the direction is looked at, so incomplete triangles go
  // last in descending order too.
  if (!p_[0] || !p_[1] || !p_[2]) return false;
  if (!o.p_[0] || !o.p_[1] || !o.p_[2]) return true;
  for (int k = 0; k < 3; ++k) {
    const int c = ComparaVertices(*p_[k], *o.p_[k], eje);
    if (c != 0) return c < 0 ? ascendente : !ascendente;
  }
  return false;
}

// A vertex equal in x, y and z to one of the other two is refused and nothing changes. Null is
// accepted and leaves the triangle invalid.
bool CTriangulo::SetPunto(int k, CCoor3D<int>* v) {
  if (v != nullptr) {
    for (int j = 0; j < 3; ++j)
      if (j != k && p_[j] != nullptr && MismoPunto(*p_[j], *v)) return false;
  }
  ver_[k] = true;               // the side leaving this vertex
  ver_[(k + 2) % 3] = true;     // the side arriving at it
  p_[k] = v;
  ActualizaMaxMin(0);
  return true;
}

// The height is written into the shared vertex, so other triangles on it see it at once, but only
// this one's z extremes are refreshed.
void CTriangulo::SetZ(int k, int z) {
  if (p_[k] != nullptr) p_[k]->z = z;
  ActualizaMaxMin(3);
}

CMaximas<int> CTriangulo::GetMaximas() const {
  CMaximas<int> m;
  if (!EsValido()) return m;
  m.Min = CCoor3D<int>(GetMinX(), GetMinY(), GetMinZ());
  m.Max = CCoor3D<int>(GetMaxX(), GetMaxY(), GetMaxZ());
  return m;
}

// All three vertices must be present; the end numbers may come in either order.
int CTriangulo::DameLado(int n1, int n2) const {
  for (int k = 0; k < 3; ++k) {
    const int a = p_[k]->Num(), b = p_[(k + 1) % 3]->Num();
    if ((a == n1 && b == n2) || (a == n2 && b == n1)) return k;
  }
  return -1;
}

double CTriangulo::Distancia2(int a, int b, bool espacial) const {
  const double dx = RestaEnvuelta(p_[b]->x, p_[a]->x), dy = RestaEnvuelta(p_[b]->y, p_[a]->y);
  const double dz = espacial ? static_cast<double>(RestaEnvuelta(p_[b]->z, p_[a]->z)) : 0.0;
  return dx * dx + dy * dy + dz * dz;
}

bool CTriangulo::Dentro(const CCoor3D<int>& p) const {
  if (!EsValido()) return false;
  // The 1.0 carries the sums into double, so widening a box at the limits of int does not
  // overflow.
  return static_cast<double>(p.x) >= GetMinX() - 1.0 && static_cast<double>(p.x) <= GetMaxX() + 1.0 &&
         static_cast<double>(p.y) >= GetMinY() - 1.0 && static_cast<double>(p.y) <= GetMaxY() + 1.0;
}

bool CTriangulo::Plano(double x, double y, double& z) const {
  // Shifting to the minimum corner keeps the products small and so more exact. For (10,10,5),
  // (14,10,9), (10,14,5), det is 16, a is 1, b and c are 0, and the height at (12,11) is 2 + 5 =
  // 7.
  const double mx = GetMinX(), my = GetMinY(), mz = GetMinZ();
  double X[3], Y[3], Z[3];
  for (int k = 0; k < 3; ++k) {
    X[k] = p_[k]->x - mx;
    Y[k] = p_[k]->y - my;
    Z[k] = p_[k]->z - mz;
  }
  const double det = X[0] * (Y[1] - Y[2]) - Y[0] * (X[1] - X[2]) + (X[1] * Y[2] - X[2] * Y[1]);
  // The three vertices are in line in plan, so no single height exists; z is left untouched.
  if (Signo(det) == 0) return false;
  // z = a x + b y + c through the three shifted vertices (Cramer).
  const double a = (Z[0] * (Y[1] - Y[2]) - Y[0] * (Z[1] - Z[2]) + (Z[1] * Y[2] - Z[2] * Y[1])) / det;
  const double b = (X[0] * (Z[1] - Z[2]) - Z[0] * (X[1] - X[2]) + (X[1] * Z[2] - X[2] * Z[1])) / det;
  const double c = (X[0] * (Y[1] * Z[2] - Y[2] * Z[1]) - Y[0] * (X[1] * Z[2] - X[2] * Z[1]) +
                    Z[0] * (X[1] * Y[2] - X[2] * Y[1])) /
                   det;
  z = a * (x - mx) + b * (y - my) + c + mz;
  return true;
}

template <class C>
int CTriangulo::ProyectaEn(C& p, bool tolerancia, CCoor3D<int> enteros) const {
  if (tolerancia && (!EsValido() || !Dentro(enteros))) return 0;
  // An exact hit takes the vertex's own height, free of rounding, and works even where the
  // triangle is vertical.
  for (int k = 0; k < 3; ++k)
    if (p.x == p_[k]->x && p.y == p_[k]->y) {
      p.z = p_[k]->z;
      return 2;
    }
  const double x = p.x, y = p.y;
  // The sign of each side tells where the point lies from it. Inside, no two signs are opposed;
  // which sign that is depends on the turn of the vertices.
  int s[3];
  for (int k = 0; k < 3; ++k) {
    const CCoor3D<int>& A = *p_[k];
    const CCoor3D<int>& B = *p_[(k + 1) % 3];
    s[k] = Signo((static_cast<double>(B.x) - A.x) * (A.y - y) - (A.x - x) * (static_cast<double>(B.y) - A.y));
  }
  // Without tolerancia the signs are not consulted: the plane is extended and a point outside also
  // gets a height and 2.
  int resultado = 2;
  if (tolerancia) {
    auto cerca = [&](int k) {
      const CCoor3D<int>& A = *p_[k];
      const CCoor3D<int>& B = *p_[(k + 1) % 3];
      if ((std::fabs(A.x - x) <= kEpsilon && std::fabs(A.y - y) <= kEpsilon) ||
          (std::fabs(B.x - x) <= kEpsilon && std::fabs(B.y - y) <= kEpsilon))
        return true;
      const double dx = static_cast<double>(B.x) - A.x, dy = static_cast<double>(B.y) - A.y;
      const double largo = std::sqrt(dx * dx + dy * dy);
      // A side with no length in plan is measured as a point, which avoids dividing by zero.
      if (largo <= kEpsilon) return std::hypot(A.x - x, A.y - y) <= 1.0;
      return std::fabs(dx * (A.y - y) - (A.x - x) * dy) / largo <= 1.0;
    };
    static constexpr int kPares[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // Opposed signs put the point outside unless a side of the pair is within one unit; its sign
    // then becomes 0 and opposes nothing. With (0,0), (4,0), (0,4) and the point (1,-1), the signs
    // are 1, -1, -1; the first side is 1 away, so it is zeroed and the result is 1.
    for (const auto& par : kPares) {
      if (s[par[0]] * s[par[1]] >= 0) continue;
      for (int k : par)
        if (cerca(k)) {
          s[k] = 0;
          resultado = 1;
        }
      if (s[par[0]] * s[par[1]] < 0) return 0;
    }
  }
  double z;
  if (!Plano(x, y, z)) return 0;
  if constexpr (std::is_same_v<C, CCoor3D<int>>)
    p.z = Redondea(z);
  else
    p.z = z;
  return resultado;
}

int CTriangulo::Proyecta(CCoor3D<int>& p, bool tolerancia) const {
  if (!EsValido()) return 0;
  return ProyectaEn(p, tolerancia, p);
}

int CTriangulo::Proyecta(CCoor3D<double>& p, bool tolerancia) const {
  if (!EsValido()) return 0;
  // The box test reads only x and y, so the z passed is immaterial.
  return ProyectaEn(p, tolerancia, CCoor3D<int>(Redondea(p.x), Redondea(p.y), 0));
}

void CTriangulo::Proyecta(CLinea<int>& linea, bool todos) const {
  if (!EsValido()) return;
  for (int k = 0; k < 3; ++k) {
    if (!todos && ruptura_[k] == 0) continue;
    CLinea<int> lado("nuevo");
    lado << CPunto<int>(*p_[k]) << CPunto<int>(*p_[(k + 1) % 3]);
    const CLinea<int>& fijo = lado;
    linea.Intersecta(fijo, ZSegunda, -1);
  }
}

double CTriangulo::CalculaSuperficie(double escala) const {
  if (!EsValido()) return 0.0;
  double x[3], y[3];
  for (int k = 0; k < 3; ++k) {
    x[k] = p_[k]->x / escala;
    y[k] = p_[k]->y / escala;
  }
  // Half the cross product, its sign dropped so that the turn does not matter: (0,0), (4000,0),
  // (0,3000) at scale 1000 gives 4 * 3 / 2 = 6.
  return std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0])) / 2.0;
}

double CTriangulo::CalculaSuperficieEspacial(double escala) const {
  if (!EsValido()) return 0.0;
  const double a = Distancia12(true) / escala, b = Distancia23(true) / escala,
               c = Distancia31(true) / escala;
  // Heron's formula: sides 3, 4 and 5 give s = 6 and the root of 36, which is 6.
  const double s = (a + b + c) / 2.0;
  // Rounding can make the product slightly negative for a flat triangle.
  return geo::RaizSegura(s * (s - a) * (s - b) * (s - c));
}

void CTriangulo::CentroMasas(CCoor3D<int>& salida) const {
  if (!EsValido()) return;
  // Dividing each term first, in double, avoids the overflow an int sum could have. An invalid
  // triangle leaves the output as it was.
  salida.x = Redondea(p_[0]->x / 3.0 + p_[1]->x / 3.0 + p_[2]->x / 3.0);
  salida.y = Redondea(p_[0]->y / 3.0 + p_[1]->y / 3.0 + p_[2]->y / 3.0);
  salida.z = Redondea(p_[0]->z / 3.0 + p_[1]->z / 3.0 + p_[2]->z / 3.0);
}

CCoor3D<double> CTriangulo::DameVectorNormal() const {
  if (!EsValido()) return CCoor3D<double>(0, 0, 0);
  const CCoor3D<double> a(*p_[0]), b(*p_[1]), c(*p_[2]);
  const CCoor3D<double> u = b - a, v = c - a;
  const double giro = u.x * v.y - u.y * v.x;
  // Swapping the factors for a clockwise triangle makes the normal point up; for a vertical one
  // the direction follows the vertex order.
  CCoor3D<double> n = giro < -kEpsilon ? v * u : u * v;
  const double m = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // Vertices in line give a zero vector, which is kept instead of being divided by zero.
  if (m > 0) n = CCoor3D<double>(n.x / m, n.y / m, n.z / m);
  n.Num(0);
  return n;
}

double CTriangulo::Pendiente() const {
  if (!EsValido()) return 0.0;
  return geo::ArcoCosenoSeguro(std::fabs(DameVectorNormal().z)) * 180.0 / kPi;
}

double CTriangulo::Pendiente(int numero) const {
  if (!EsValido()) return 0.0;
  for (int k = 0; k < 3; ++k) {
    if (p_[k]->Num() != numero) continue;
    const CCoor3D<int>& v = *p_[k];
    const CCoor3D<int>& a = *p_[(k + 1) % 3];
    const CCoor3D<int>& b = *p_[(k + 2) % 3];
    // The slope runs from the vertex to the middle of the opposite side, positive when that middle
    // is higher: 2 up over 4 across gives atan(0.5).
    const double mx = (static_cast<double>(a.x) + b.x) / 2, my = (static_cast<double>(a.y) + b.y) / 2;
    const double mz = (static_cast<double>(a.z) + b.z) / 2;
    const double d = std::hypot(mx - v.x, my - v.y);
    return std::atan((mz - v.z) / d);
  }
  return 0.0;
}

double CTriangulo::DameOrientacion() const {
  if (!EsValido()) return 0.0;
  const CCoor3D<double> n = DameVectorNormal();
  // The bearing runs clockwise from +y, so +x is 100. A level triangle, whose normal has no x or
  // y, also lands here and gives 300.
  if (n.y == 0.0) return n.x > 0 ? 100.0 : 300.0;
  double a = std::atan(n.x / n.y);
  // atan covers only half a turn, so the quadrant is restored: (1,-1) becomes 150 grads and (-1,1)
  // becomes 350.
  if (n.y < 0)
    a += kPi;
  else if (n.x < 0)
    a += kDosPi;
  return a / kPi * 200.0;
}

void CTriangulo::Sonda(int lado, double& mx, double& my, double& mz, double& qx, double& qy,
                       double& qz) const {
  const CCoor3D<int>& A = *p_[lado];
  const CCoor3D<int>& B = *p_[(lado + 1) % 3];
  mx = (static_cast<double>(A.x) + B.x) / 2;
  my = (static_cast<double>(A.y) + B.y) / 2;
  mz = (static_cast<double>(A.z) + B.z) / 2;
  // The probe lies to the right of A to B, as far from the middle as the side is long: for (0,0)
  // to (4,0) it is (2,-4). That is outside a counter-clockwise triangle and inside a clockwise
  // one.
  qx = mx + (static_cast<double>(B.y) - A.y);
  qy = my - (static_cast<double>(B.x) - A.x);
  for (int k = 0; k < 3; ++k)
    if (qx == p_[k]->x && qy == p_[k]->y) {
      qz = p_[k]->z;
      return;
    }
  if (!Plano(qx, qy, qz)) qz = 0.0;
}

CCoor3D<double> CTriangulo::DameVectorGradiente(int lado) const {
  if (!EsValido() || lado < 0 || lado > 2) return CCoor3D<double>(0, 0, 0);
  double mx, my, mz, qx, qy, qz;
  Sonda(lado, mx, my, mz, qx, qy, qz);
  // The vector runs from the probe to the middle of the side and is not normalised, so it grows
  // with the side.
  return CCoor3D<double>(mx - qx, my - qy, mz - qz);
}

bool CTriangulo::PendienteSube(int lado) const {
  if (!EsValido() || lado < 0 || lado > 2) return false;
  double mx, my, mz, qx, qy, qz;
  Sonda(lado, mx, my, mz, qx, qy, qz);
  return qz < mz;
}

double CTriangulo::Angulo(const CTriangulo& o) const {
  const CCoor3D<double> a = DameVectorNormal(), b = o.DameVectorNormal();
  // The absolute value makes opposite normals count as parallel, keeping the angle within 0 to a
  // quarter turn, in radians. An invalid triangle has a zero normal and so gives a quarter turn.
  return geo::ArcoCosenoSeguro(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z));
}

void CTriangulo::Write(CFile* file) const {
  // Must precede the encoding, which reads all three vertices without testing them.
  if (!EsValido()) return;
  unsigned char registro[mdt::kTriangleSize];
  Codifica(registro);
  file->Write(registro, sizeof registro);
}

}  // namespace Nodera
