// Segments and polylines over a built model: the triangles a segment passes
// through, and a polyline draped over the terrain with vertices where it
// crosses triangle sides.
#include <algorithm>
#include <cmath>
#include <string>

#include "linea.h"
#include "triangulacion.h"

namespace Nodera {

namespace {

// kVertice and kCruce are working types that tell given vertices from crossings during one drape.
// Crossings go back to type 0 when copied to the result, vertices at the very end.
constexpr short kVertice = 24;   // a vertex of the line being draped
constexpr short kCruce = 23;     // a crossing already given its code
constexpr short kSinTerreno = 41;  // name byte of a vertex with no triangle under it

bool EsVertice(const CPunto<int>& p) { return p.GetTipo() == kVertice; }

// A probe for the triangle order: three live points from (x, y).
struct Sonda {
  // v is declared before t because members are initialised in declaration order and t is built
  // from the addresses of v.
  CCoor3D<int> v[3];
  CTriangulo t;
  Sonda(long long x, long long y, int z, long long dx, long long dy)
      : v{{EnteroSeguro(x), EnteroSeguro(y), z},
          {EnteroSeguro(x + dx), EnteroSeguro(y), z},
          {EnteroSeguro(x + dx), EnteroSeguro(y + dy), z}},
        t(&v[0], &v[1], &v[2]) {}
};

// The comparisons are inclusive, so boxes that share only a border or a corner count as touching:
// x ranges 0..10 and 10..20 meet.
bool CajasSeTocan(const CMaximas<int>& a, const CMaximas<int>& b) {
  return a.Min.x <= b.Max.x && a.Max.x >= b.Min.x && a.Min.y <= b.Max.y && a.Max.y >= b.Min.y;
}

CMaximas<int> CajaSegmento(const CCoor3D<int>& a, const CCoor3D<int>& b) {
  CMaximas<int> m;
  m.Min = CCoor3D<int>(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  m.Max = CCoor3D<int>(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  return m;
}

CLinea<int> Segmento(const CCoor3D<int>& a, const CCoor3D<int>& b, const std::string& codigo) {
  CLinea<int> l(codigo);
  l << CPunto<int>(a) << CPunto<int>(b);
  return l;
}

}  // namespace

// ta and tb go in and out: a value below -1 asks for a search, -1 says that no triangle holds that
// end, and anything else is a known triangle index. A known index is used but not added to
// encontrados. Results are appended to what the list already holds.
void CTriangulacion::BuscaTriangulo(const CCoor3D<int>& a, const CCoor3D<int>& b,
                                    std::vector<unsigned int>& encontrados, int& ta, int& tb,
                                    bool sinRepetidos) {
  const CMaximas<int>& m = Maximas;
  // Rejects only a segment with both ends beyond the same side of the model. One that passes
  // diagonally outside a corner goes on to the full search.
  if ((a.x > m.Max.x && b.x > m.Max.x) || (a.x < m.Min.x && b.x < m.Min.x) || (a.y > m.Max.y && b.y > m.Max.y) ||
      (a.y < m.Min.y && b.y < m.Min.y))
    return;
  if (ta < -1) {
    ta = BuscaTriangulo(a);
    if (ta != -1) encontrados.push_back(static_cast<unsigned int>(ta));
  }
  // Heights count here: two ends at the same place in plan but at different heights are still
  // searched as a segment.
  if (a.x == b.x && a.y == b.y && a.z == b.z) return;
  if (tb < -1) {
    tb = BuscaTriangulo(b);
    if (tb != -1) encontrados.push_back(static_cast<unsigned int>(tb));
  }
  // A triangle is convex, so a segment with both ends in the same one cannot reach another. With
  // -1 at both ends it may still cross the model, hence the second test.
  if (ta == tb && ta != -1) return;

  const CLinea<int> segmento = Segmento(a, b, "nuevo");
  const CMaximas<int> caja = CajaSegmento(a, b);
  const int ultimo = static_cast<int>(Triangulos.size()) - 1;
  if (ultimo < 0) return;
  const Sonda sonda(caja.Max.x, caja.Max.y, caja.Max.z, MaxDistancia_, MaxDistancia_);
  // The walk goes down from the highest index that can matter. The result is clamped to the last
  // triangle because it is used directly as an index.
  int i = m.Max.x < sonda.v[1].x ? ultimo : std::min(Triangulos.ColocaIndiceAlto(sonda.t), ultimo);
  const CSetTriangulos& set = Triangulos;
  for (; i >= 0; --i) {
    const CTriangulo& t = *set.at(static_cast<unsigned int>(i));
    if (t.Borrado() || !t.EsValido()) continue;
    // Stopping here relies on the set being ordered by left edge and on no triangle being wider
    // than MaxDistancia_. With caja.Min.x 1000 and MaxDistancia_ 200, a left edge at 800 is still
    // examined and one at 799 ends the walk. The subtraction is done in 64 bits so that distant
    // coordinates do not overflow.
    if (static_cast<long long>(caja.Min.x) - t.GetMinX() > MaxDistancia_) break;
    if (t.GetMaxX() < caja.Min.x || t.GetMinY() > caja.Max.y || t.GetMaxY() < caja.Min.y) continue;
    // A segment through a triangle crosses side 1 or side 2; one that only
    // holds an end point was found above.
    if (segmento.Intersecta(Segmento(*t.P1(), *t.P2(), "nuevo")) != 0 ||
        segmento.Intersecta(Segmento(*t.P2(), *t.P3(), "nuevo")) != 0)
      encontrados.push_back(static_cast<unsigned int>(i));
  }
  // The first appearance of each index is kept, so the triangles of the end points stay ahead of
  // those found by the walk.
  if (sinRepetidos) {
    std::vector<unsigned int> unicos;
    std::vector<bool> visto;
    for (unsigned int k : encontrados) {
      if (k >= visto.size()) visto.resize(k + 1, false);
      if (visto[k]) continue;
      visto[k] = true;
      unicos.push_back(k);
    }
    encontrados.swap(unicos);
  }
}

int CTriangulacion::Proyecta(CLinea<int>& linea, bool todos, bool rupturas, bool diferencias, int, int) {
  const int n = static_cast<int>(linea.NPuntos());
  if (n == 0) return kMdtOk;
  if (n == 1) {
    CPunto<int> p = linea.Punto(0);
    CCoor3D<int> q = p;
    int r = kMdtOk;
    if (Proyecta(q, true)) {
      p.z = diferencias ? p.z - q.z : q.z;
    } else {
      if (diferencias) p.z = 0;
      p.SetNombre(kSinTerreno);
      r = kMdtFueraDelModelo;
    }
    linea.ModificaPunto(0, p, true);
    return r;
  }

  if (linea.EsGrafico())
    for (unsigned int i = 0; i < Limites_.Cantidad(); ++i) {
      const CEntidadVexo<int>* e = Limites_[i];
      // Texts are skipped before the cast, which is unchecked and holds only for lines.
      if (e == nullptr || e->EsTexto()) continue;
      linea.Intersecta(static_cast<const CLinea<int>&>(*e), ZPrimera, -1);
    }
  const bool lados = todos || rupturas;
  // Marked after the cuts with the limits, so points added there count as vertices too and are not
  // moved by the later passes.
  if (lados)
    for (int i = 0; i < static_cast<int>(linea.NPuntos()); ++i) linea.ModificaTipoPunto(i, kVertice);

  CLinea<int> salida(linea);
  {
    std::vector<CPunto<int>> vacio;
    salida.swap(vacio);
  }
  // Copied before any height is replaced: the differences need the given heights, and the indices
  // match those of linea throughout.
  const std::vector<CPunto<int>> dadas = linea.Puntos();
  bool todoDentro = true;
  for (int i = 0; i < static_cast<int>(dadas.size()); ++i) {
    CPunto<int> p = dadas[static_cast<std::size_t>(i)];
    CCoor3D<int> q = p;
    if (Proyecta(q, true)) {
      // When sides are wanted the terrain height is stored even for differences, because crossings
      // need it; the subtraction is then made as each point is added to salida.
      p.z = diferencias && !lados ? p.z - q.z : q.z;
    } else {
      if (diferencias) p.z = 0;
      p.SetNombre(kSinTerreno);
      todoDentro = false;
    }
    linea.ModificaPunto(i, p, false);
    if (i == 0) {
      CPunto<int> primero = p;
      if (diferencias) primero.z = dadas[0].z - p.z;
      salida << primero;
    }
  }
  linea.CalculaMaximas();
  if (!lados) return todoDentro ? kMdtOk : kMdtFueraDelModelo;

  const CSetTriangulos& set = Triangulos;
  const int cantidad = static_cast<int>(set.size());
  for (int u = 0; u + 1 < static_cast<int>(linea.NPuntos()); ++u) {
    const CPunto<int> A = linea.Punto(u), B = linea.Punto(u + 1);
    const CMaximas<int> caja = CajaSegmento(A, B);
    if (caja.Min.x < Maximas.Min.x || caja.Max.x > Maximas.Max.x) todoDentro = false;
    const long long d = MaxDistancia_;
    // The probes stand MaxDistancia_ outside the segment's box, so that triangles starting left of
    // it but reaching into it fall in the range. For x from 1000 to 1500 and a distance of 200
    // they stand at 800 and 1700.
    const Sonda alta(static_cast<long long>(caja.Max.x) + d, static_cast<long long>(caja.Max.y) + d, 0, 1, 1);
    const Sonda baja(static_cast<long long>(caja.Min.x) - d, static_cast<long long>(caja.Min.y) - d, 0, 1, 1);
    const int lo = Triangulos.ColocaIndiceAlto(baja.t), hi = Triangulos.ColocaIndiceAlto(alta.t);
    // The given heights of this segment, for the differences.
    const CPunto<int>& dadaA = dadas[static_cast<std::size_t>(u)];
    const CPunto<int>& dadaB = dadas[static_cast<std::size_t>(u + 1)];
    // Given height at p, linear along x, or along y when the segment has constant x. From z 100 at
    // x 0 to z 200 at x 50, a point at x 20 has f 0.4 and height 140. If both ends coincide in
    // plan, f stays 0 and the first height is used.
    auto dadaEn = [&](const CPunto<int>& p) {
      double f = 0.0;
      if (dadaA.x != dadaB.x)
        f = (static_cast<double>(p.x) - dadaA.x) / (static_cast<double>(dadaB.x) - dadaA.x);
      else if (dadaA.y != dadaB.y)
        f = (static_cast<double>(p.y) - dadaA.y) / (static_cast<double>(dadaB.y) - dadaA.y);
      return Redondea(dadaA.z + f * (static_cast<double>(dadaB.z) - dadaA.z));
    };
    // No triangle lies in the range, so the segment adds just its end, unless that equals the last
    // point already there.
    if (lo >= cantidad || hi < 0) {
      CPunto<int> fin = B;
      fin.SetNombre(kSinTerreno);
      if (diferencias) fin.z = 0;
      const CPunto<int>& ultimo = salida.Punto(static_cast<int>(salida.NPuntos()) - 1);
      if (!(ultimo.x == fin.x && ultimo.y == fin.y && ultimo.z == fin.z)) salida << fin;
      todoDentro = false;
      continue;
    }

    std::vector<CLado> aristas;
    for (int i = std::max(lo, 0); i < hi && i < cantidad; ++i) {
      const CTriangulo& t = *set.at(static_cast<unsigned int>(i));
      if (!CajasSeTocan(t.GetMaximas(), caja)) continue;
      // Vertex numbers count from 1 and the sides index Puntos from 0. A lower number would wrap
      // round when converted to unsigned, so such a triangle is left out.
      if (t.N1() < 1 || t.N2() < 1 || t.N3() < 1) continue;
      const int num[3] = {t.N1(), t.N2(), t.N3()};
      for (int k = 0; k < 3; ++k) {
        if (!todos && t.Ruptura(k) < 0) continue;
        aristas.emplace_back(static_cast<unsigned int>(num[k] - 1), static_cast<unsigned int>(num[(k + 1) % 3] - 1),
                             t.Ruptura(k));
      }
    }
    // Brings equal sides, as met from two adjoining triangles, next to each other so that each is
    // intersected once. The stable sort makes the one kept the first in triangle order.
    std::stable_sort(aristas.begin(), aristas.end());
    CLinea<int> tramo("nuevo");
    tramo << A << B;
    for (std::size_t k = 0; k < aristas.size(); ++k) {
      const CLado& e = aristas[k];
      if (k > 0 && e == aristas[k - 1]) continue;
      const CCoor3D<int>* va = Puntos.at(e.Menor);
      const CCoor3D<int>* vb = Puntos.at(e.Mayor);
      if (va == nullptr || vb == nullptr) continue;
      const CLinea<int> lado = Segmento(*va, *vb, e.Codigo == -1 ? std::string("nuevo") : std::to_string(e.Codigo));
      if (tramo.Intersecta(lado, ZSegunda, 0) == 0 || tramo.NPuntos() <= 2) continue;
      // tramo keeps the crossings of all sides tried so far. Those still of type 0 belong to this
      // side; marking them kCruce stops a later side from overwriting their code.
      for (int j = 1; j + 1 < static_cast<int>(tramo.NPuntos()); ++j) {
        if (tramo.Punto(j).GetTipo() != 0) continue;
        // The code is stored plus one, so break code 0 becomes 1 and 7 becomes 8. The limit of
        // 4095 keeps it within the 12 bits that are masked out later.
        if (e.Codigo != -1 && e.Codigo + 1 <= 4095) tramo.ModificaCodigoPunto(j, static_cast<short>(e.Codigo + 1));
        tramo.ModificaTipoPunto(j, kCruce);
      }
    }
    CPunto<int> ultimo = salida.Punto(static_cast<int>(salida.NPuntos()) - 1);
    ultimo.SetTipo(tramo.Punto(0).GetTipo());
    salida.ModificaPunto(static_cast<int>(salida.NPuntos()) - 1, ultimo, false);
    // Starts at 1 because the first point of tramo is already the last of salida. Inner points
    // return to type 0, leaving kVertice as the only mark that the passes below test.
    for (int j = 1; j < static_cast<int>(tramo.NPuntos()); ++j) {
      CPunto<int> p = tramo.Punto(j);
      if (j + 1 < static_cast<int>(tramo.NPuntos())) p.SetTipo(0);
      if (diferencias) p.z = dadaEn(p) - p.z;
      salida << p;
    }
  }

  std::vector<CPunto<int>> puntos = salida.Puntos();
  linea.swap(puntos);
  linea.BorraPuntosDobles(true);

  // Crossings back onto the straight line between the vertices around them;
  // with break lines, vertices between two crossings take their heights'
  // inverse-distance mean.
  std::vector<CPunto<int>> v = linea.Puntos();
  const int total = static_cast<int>(v.size());
  // Index of the nearest vertex strictly before and strictly after each point, or -1. For vertex,
  // crossing, crossing, vertex, antes is -1, 0, 0, 0 and despues is 3, 3, 3, -1.
  std::vector<int> antes(static_cast<std::size_t>(total), -1), despues(static_cast<std::size_t>(total), -1);
  for (int i = 0, ultimo = -1; i < total; ++i) {
    antes[static_cast<std::size_t>(i)] = ultimo;
    if (EsVertice(v[static_cast<std::size_t>(i)])) ultimo = i;
  }
  for (int i = total - 1, siguiente = -1; i >= 0; --i) {
    despues[static_cast<std::size_t>(i)] = siguiente;
    if (EsVertice(v[static_cast<std::size_t>(i)])) siguiente = i;
  }
  for (int i = 0; i < total; ++i) {
    CPunto<int>& p = v[static_cast<std::size_t>(i)];
    const int a = antes[static_cast<std::size_t>(i)], b = despues[static_cast<std::size_t>(i)];
    if (EsVertice(p) || a < 0 || b < 0) continue;
    CCoor3D<int> pie;
    // Crossings have integer coordinates and can lie slightly off the line. Only they are moved,
    // so the vertices used as reference stay fixed during the loop.
    p.PuntoCercanoRecta(v[static_cast<std::size_t>(a)], v[static_cast<std::size_t>(b)], pie);
    p.x = pie.x;
    p.y = pie.y;
    p.Tipo(static_cast<int>((static_cast<std::uint32_t>(p.GetCodigo()) & 0xFFFu) | 0x1000u));
  }
  if (rupturas) {
    // Plan length along the line from the start to each point.
    std::vector<double> largo(static_cast<std::size_t>(total), 0.0);
    for (int i = 1; i < total; ++i) {
      const CPunto<int>&p = v[static_cast<std::size_t>(i - 1)], &q = v[static_cast<std::size_t>(i)];
      largo[static_cast<std::size_t>(i)] =
          largo[static_cast<std::size_t>(i - 1)] + std::hypot(static_cast<double>(q.x) - p.x, static_cast<double>(q.y) - p.y);
    }
    int cruce = -1;
    for (int i = 0; i < total; ++i) {
      if (!EsVertice(v[static_cast<std::size_t>(i)])) {
        cruce = i;
        continue;
      }
      if (cruce < 0) continue;
      int siguiente = i + 1;
      while (siguiente < total && EsVertice(v[static_cast<std::size_t>(siguiente)])) ++siguiente;
      // Vertices after the last crossing, like those before the first, lack a crossing on one side
      // and keep their heights.
      if (siguiente >= total) break;
      // The nearer crossing weighs more: z1 100 at distance 10 and z2 200 at distance 30 give (10
      // + 6.67) / (0.1 + 0.033) = 125. The zero distances are handled apart because they would
      // divide by zero.
      const double d1 = largo[static_cast<std::size_t>(i)] - largo[static_cast<std::size_t>(cruce)];
      const double d2 = largo[static_cast<std::size_t>(siguiente)] - largo[static_cast<std::size_t>(i)];
      const double z1 = v[static_cast<std::size_t>(cruce)].z, z2 = v[static_cast<std::size_t>(siguiente)].z;
      // On a crossing the mean tends to that crossing's height.
      if (d1 <= 0.0)
        v[static_cast<std::size_t>(i)].z = static_cast<int>(z1);
      else if (d2 <= 0.0)
        v[static_cast<std::size_t>(i)].z = static_cast<int>(z2);
      else
        v[static_cast<std::size_t>(i)].z = Redondea((z1 / d1 + z2 / d2) / (1 / d1 + 1 / d2));
    }
  }
  for (CPunto<int>& p : v)
    if (EsVertice(p)) p.SetTipo(0);
  linea.swap(v);
  linea.CalculaMaximas();
  return todoDentro ? kMdtOk : kMdtFueraDelModelo;
}

// Scales the line by the precision, drapes it as integers and scales the result back. linea stays
// untouched until the final swap, because its exact coordinates are needed to undo the rounding.
int CTriangulacion::Proyecta(CLinea<double>& linea, bool todos, bool rupturas, bool diferencias, int, int) {
  const int n = static_cast<int>(linea.NPuntos());
  if (n == 0) return kMdtOk;
  const double s = Precision();
  CLinea<int> entera("nuevo");
  std::vector<CCoor3D<int>> escaladas;
  for (const CPunto<double>& p : linea.Puntos()) {
    entera << CPunto<int>(Redondea(p.x * s), Redondea(p.y * s), Redondea(p.z * s));
    escaladas.emplace_back(Redondea(p.x * s), Redondea(p.y * s), 0);
  }
  const int r = Proyecta(entera, todos, rupturas, diferencias);

  // Rounding with a precision below 1 can move the first point by whole map
  // units: that shift is taken back from every point (x and y only).
  const CPunto<double>& dada0 = linea.Punto(0);
  const CPunto<int>& primero = entera.Punto(0);
  // With s 0.1, x 1234 becomes 123 and returns as 1230, so dx is -4 and subtracting it restores
  // 1234. Shifts under one unit are ordinary rounding and are dropped.
  double dx = primero.x / s - dada0.x, dy = primero.y / s - dada0.y;
  if (std::fabs(dx) < 1.0) dx = 0.0;
  if (std::fabs(dy) < 1.0) dy = 0.0;

  CLinea<double> salida(linea);
  std::vector<CPunto<double>> puntos;
  int j = 0;  // next given vertex
  for (const CPunto<int>& d : entera.Puntos()) {
    CPunto<double> p(d.x / s - dx, d.y / s - dy, d.z / s, d.Num());
    p.Tipo(d.Tipo());
    // Given vertices are recognised in order by their scaled x and y, and get back their exact
    // given position with the draped height.
    if (j < n && d.x == escaladas[static_cast<std::size_t>(j)].x && d.y == escaladas[static_cast<std::size_t>(j)].y) {
      const CCoor3D<int> aqui = escaladas[static_cast<std::size_t>(j)];
      // Consecutive given vertices may round to the same integer place; each returns as a point of
      // its own, sharing that one height.
      while (j < n && escaladas[static_cast<std::size_t>(j)].x == aqui.x &&
             escaladas[static_cast<std::size_t>(j)].y == aqui.y) {
        const CPunto<double>& g = linea.Punto(j);
        CPunto<double> q(g.x, g.y, d.z / s, g.Num());
        q.Tipo(d.Tipo());
        puntos.push_back(q);
        ++j;
      }
      continue;
    }
    // A point between two given vertices is a crossing: it is put on the exact segment between
    // them, since its integer position was fitted to the rounded one.
    if (j > 0 && j < n) {
      CCoor3D<double> pie;
      p.PuntoCercanoRecta(linea.Punto(j - 1), linea.Punto(j), pie);
      p.x = pie.x;
      p.y = pie.y;
      p.Tipo(static_cast<int>((static_cast<std::uint32_t>(d.GetCodigo()) & 0xFFFu) | 0x1000u));
    }
    puntos.push_back(p);
  }
  linea.swap(puntos);
  linea.CalculaMaximas();
  return r;
}

}  // namespace Nodera
