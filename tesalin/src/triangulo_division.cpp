// Division of one triangle: at its centroid, along the level z = 0, along a
// vertical plane; the canonical vertex order; contour crossings of a side.
#include <cmath>

#include "punto.h"
#include "triangulo.h"

namespace Nodera {

namespace {

int Coord(const CCoor3D<int>& p, int eje) { return eje == 0 ? p.x : eje == 1 ? p.y : p.z; }

// Where coordinate `eje` of side a-b takes the value c: a or b themselves when
// c lies within 1e-7 of theirs, else the interpolated point with that
// coordinate exactly c and the other two rounded.
void Cruce(const CCoor3D<int>& a, const CCoor3D<int>& b, int eje, double c, CCoor3D<int>& q) {
  if (std::fabs(c - Coord(a, eje)) <= kEpsilon || std::fabs(c - Coord(b, eje)) <= kEpsilon) {
    const CCoor3D<int>& v = std::fabs(c - Coord(a, eje)) <= kEpsilon ? a : b;
    q.x = v.x;
    q.y = v.y;
    q.z = v.z;
    return;
  }
  const double t = (c - Coord(a, eje)) / (static_cast<double>(Coord(b, eje)) - Coord(a, eje));
  const double x = a.x + t * (static_cast<double>(b.x) - a.x);
  const double y = a.y + t * (static_cast<double>(b.y) - a.y);
  const double z = a.z + t * (static_cast<double>(b.z) - a.z);
  const int ci = static_cast<int>(c);
  q.x = eje == 0 ? ci : Redondea(x);
  q.y = eje == 1 ? ci : Redondea(y);
  q.z = eje == 2 ? ci : Redondea(z);
}

void Copia(const CCoor3D<int>& v, CCoor3D<int>& q) {
  q.x = v.x;
  q.y = v.y;
  q.z = v.z;
}

// An output triangle: new vertices, no break sides, every side visible; its
// other flags stay as the caller's object had them.
void Pon(CTriangulo& t, CCoor3D<int>* a, CCoor3D<int>* b, CCoor3D<int>* c) {
  t.SetPuntos(a, b, c, -1, -1, -1, true);
}

bool Entre(double v, double a, double b) { return std::min(a, b) - kEpsilon <= v && v <= std::max(a, b) + kEpsilon; }

// -1, 0, 1 comparing (x, y, z).
int Compara(const CCoor3D<int>& a, const CCoor3D<int>& b) {
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.z != b.z) return a.z < b.z ? -1 : 1;
  return 0;
}

}  // namespace

bool CTriangulo::DivideTriangulo(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, CPunto<int>& p) const {
  if (!EsValido()) return false;
  CentroMasas(p);
  Pon(t1, p_[0], p_[1], &p);
  Pon(t2, p_[1], p_[2], &p);
  Pon(t3, p_[2], p_[0], &p);
  return true;
}

void CTriangulo::DivideTriangulo(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, CPunto<int>& q1,
                                 CPunto<int>& q2) const {
  if (!EsValido()) return;
  CCoor3D<int>&a = *p_[0], &b = *p_[1], &c = *p_[2];
  // A level that only touches the triangle, or misses it, divides nothing
  // (the crossings would be extrapolated, or undefined for equal heights).
  const int bajo = (a.z < 0) + (b.z < 0) + (c.z < 0), alto = (a.z > 0) + (b.z > 0) + (c.z > 0);
  if (bajo == 0 && alto == 0) {
    // horizontal at the level: divided as a vertex case
  } else if (bajo == 0 || alto == 0) {
    const int ceros = 3 - bajo - alto;
    if (ceros < 2) return;
  }
  CCoor3D<int>* v[3] = {p_[0], p_[1], p_[2]};
  for (int k = 0; k < 3; ++k) {
    if (v[k]->z != 0) continue;
    // Vertex k at 0: q1 is it, q2 the crossing of the opposite side taken
    // from its lower-numbered end; t2 and t3 are the two halves.
    static constexpr int kOpuestos[3][2] = {{1, 2}, {0, 2}, {0, 1}};
    static constexpr int kMitades[3][2] = {{1, 2}, {0, 2}, {1, 0}};
    Copia(*v[k], q1);
    Cruce(*v[kOpuestos[k][0]], *v[kOpuestos[k][1]], 2, 0.0, q2);
    Pon(t1, v[k], &q1, &q2);
    Pon(t2, v[k], v[kMitades[k][0]], &q2);
    Pon(t3, v[k], v[kMitades[k][1]], &q2);
    return;
  }
  const double z1 = a.z, z2 = b.z, z3 = c.z;
  if (z1 * z2 > 0) {  // p3 alone
    Cruce(a, c, 2, 0.0, q1);
    Cruce(b, c, 2, 0.0, q2);
    Pon(t1, p_[2], &q1, &q2);
    Pon(t2, p_[0], p_[1], &q2);
    Pon(t3, p_[0], &q1, &q2);
  } else if (z1 * z3 > 0) {  // p2 alone
    Cruce(a, b, 2, 0.0, q1);
    Cruce(c, b, 2, 0.0, q2);
    Pon(t1, p_[1], &q1, &q2);
    Pon(t2, p_[0], p_[2], &q2);
    Pon(t3, p_[0], &q1, &q2);
  } else {  // p1 alone
    Cruce(a, b, 2, 0.0, q1);
    Cruce(a, c, 2, 0.0, q2);
    Pon(t1, p_[0], &q1, &q2);
    Pon(t2, p_[1], p_[2], &q1);
    Pon(t3, p_[2], &q1, &q2);
  }
}

bool CTriangulo::DivideTrianguloX(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, int X, CPunto<int>& q1,
                                  CPunto<int>& q2) const {
  return DivideVertical(t1, t2, t3, X, 0, q1, q2);
}

bool CTriangulo::DivideTrianguloY(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, int Y, CPunto<int>& q1,
                                  CPunto<int>& q2) const {
  return DivideVertical(t1, t2, t3, Y, 1, q1, q2);
}

bool CTriangulo::DivideVertical(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, int valor, int eje,
                                CPunto<int>& q1, CPunto<int>& q2) const {
  if (!EsValido()) return false;
  const int c1 = Coord(*p_[0], eje), c2 = Coord(*p_[1], eje), c3 = Coord(*p_[2], eje);
  if ((c1 == valor) + (c2 == valor) + (c3 == valor) >= 2) return false;  // along a side
  const double v = valor;
  enum { k13, k12, k32 } lados;
  if (Entre(v, c1, c2)) {
    if (Entre(v, c3, c1) && std::fabs(v - c1) > kEpsilon)
      lados = k13;
    else if (c2 == valor || !Entre(v, c2, c3))
      return false;
    else
      lados = k12;
  } else {
    if (c3 == valor || !Entre(v, c3, c1) || !Entre(v, c2, c3)) return false;
    lados = k32;
  }
  CCoor3D<int>* P1 = p_[0];
  CCoor3D<int>* P2 = p_[1];
  CCoor3D<int>* P3 = p_[2];
  switch (lados) {
    case k13:
      Cruce(*P1, *P2, eje, v, q1);
      Cruce(*P1, *P3, eje, v, q2);
      Pon(t1, P1, &q1, &q2);
      Pon(t2, P2, &q1, &q2);
      Pon(t3, P2, P3, &q2);
      break;
    case k12:
      Cruce(*P1, *P2, eje, v, q1);
      Cruce(*P2, *P3, eje, v, q2);
      Pon(t1, P1, &q1, &q2);
      Pon(t2, P2, &q1, &q2);
      Pon(t3, P1, P3, &q2);
      break;
    case k32:
      Cruce(*P3, *P1, eje, v, q1);
      Cruce(*P2, *P3, eje, v, q2);
      Pon(t1, P3, &q1, &q2);
      Pon(t2, P2, &q1, &q2);
      Pon(t3, P2, P1, &q1);
      break;
  }
  t1.ColocaPuntos(false);
  t2.ColocaPuntos(false);
  t3.ColocaPuntos(false);
  return true;
}

void CTriangulo::ColocaPuntos(bool mantieneGiro) {
  const CCoor3D<int>&a = *p_[0], &b = *p_[1], &c = *p_[2];
  int menor;
  if (Compara(a, b) < 0)
    menor = Compara(a, c) < 0 ? 0 : 2;
  else
    menor = Compara(b, c) < 0 ? 1 : 2;

  // New order as old vertex indexes.
  int orden[3] = {0, 1, 2};
  auto rota = [&](int k) { orden[0] = k, orden[1] = (k + 1) % 3, orden[2] = (k + 2) % 3; };
  if (mantieneGiro) {
    rota(menor);
  } else {
    // The working plane: (z, y) for a triangle vertical along x, (x, z) for
    // one vertical along y, (z, y) for any other vertical one, else (x, y).
    const CCoor3D<int>* v[3] = {p_[0], p_[1], p_[2]};
    auto u = [&](int k) -> double { return v[k]->x; };
    auto w = [&](int k) -> double { return v[k]->y; };
    double U[3], V[3];
    const double planta = (u(1) - u(0)) * (w(2) - w(1)) - (w(1) - w(0)) * (u(2) - u(1));
    for (int k = 0; k < 3; ++k) {
      if (a.x == b.x && b.x == c.x) {
        U[k] = v[k]->z, V[k] = v[k]->y;
      } else if (a.y == b.y && b.y == c.y) {
        U[k] = v[k]->x, V[k] = v[k]->z;
      } else if (std::fabs(planta) <= kEpsilon) {
        U[k] = v[k]->z, V[k] = v[k]->y;
      } else {
        U[k] = v[k]->x, V[k] = v[k]->y;
      }
    }
    const double giro = (U[1] - U[0]) * (V[2] - V[0]) - (V[1] - V[0]) * (U[2] - U[0]);
    const bool antihorario = giro > kEpsilon, horario = giro < -kEpsilon;
    if (menor == 0) {
      if (antihorario) orden[1] = 2, orden[2] = 1;
    } else if (menor == 1) {
      if (antihorario)
        orden[0] = 1, orden[1] = 0;
      else
        rota(1);
    } else {
      if (horario)
        rota(2);
      else
        orden[0] = 2, orden[2] = 0;
    }
  }
  if (orden[0] == 0 && orden[1] == 1) return;

  // Each new side takes the attributes of the old side with the same ends.
  const CTriangulo antes = *this;
  for (int k = 0; k < 3; ++k) {
    const int i = orden[k], j = orden[(k + 1) % 3];
    const int lado = j == (i + 1) % 3 ? i : j;
    p_[k] = antes.p_[orden[k]];
    ruptura_[k] = antes.ruptura_[lado];
    ver_[k] = antes.ver_[lado];
    lim_[k] = antes.lim_[lado];
  }
  ActualizaMaxMin(0);
}

void CTriangulo::CortaLado(std::vector<CPunto<int>>& puntos, short lado, int paso, bool marca) const {
  if (!EsValido() || paso <= 0) return;
  const int k = lado == 0 ? 0 : lado == 1 ? 1 : 2;
  const CCoor3D<int>& A = *p_[k];
  const CCoor3D<int>& B = *p_[(k + 1) % 3];
  const long long zmin = std::min(A.z, B.z), zmax = std::max(A.z, B.z);
  const long long s = (zmin > 0) - (zmin < 0);
  long long nivel = (std::llabs(zmin) / paso) * s * paso;
  if (nivel < zmin) nivel += paso;
  const std::uint32_t palabra = (static_cast<std::uint32_t>(ruptura_[k]) & 0xFFFu) | 0x1000u |
                                (marca ? (18u << 16) : 0u);
  auto anade = [&](int x, int y, int z) {
    CPunto<int> p(x, y, z, static_cast<int>(puntos.size() + 1));
    p.Tipo(static_cast<int>(palabra));
    puntos.push_back(p);
  };
  if (nivel == A.z && A.z == B.z) {
    anade(A.x, A.y, A.z);
    anade(B.x, B.y, B.z);
    return;
  }
  for (; nivel <= zmax; nivel += paso) {
    const double t = static_cast<double>(nivel - A.z) / (static_cast<double>(B.z) - A.z);
    anade(Redondea(A.x + t * (static_cast<double>(B.x) - A.x)), Redondea(A.y + t * (static_cast<double>(B.y) - A.y)),
          static_cast<int>(nivel));
  }
}

}  // namespace Nodera
