#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ayuda_lineas.h"
#include "dibujo.h"

using namespace Nodera;
using prueba::Linea;
using prueba::Texto;

TEST(Cortes, TwoSegments) {
  CLinea<int> a = Linea<int>({{0, 0, 10}, {10, 0, 10}});
  CLinea<int> b = Linea<int>({{5, -5, 0}, {5, 5, 0}});
  EXPECT_EQ(a.Intersecta(b, ZPrimera, 7), 1);
  EXPECT_EQ(Texto(a), "(0,0,10) (5,0,10) (10,0,10)");
  EXPECT_EQ(Texto(b), "(5,-5,0) (5,0,10) (5,5,0)");
  EXPECT_EQ(a.Punto(1).GetTipo(), 7);
  EXPECT_EQ(b.Punto(1).GetTipo(), 7);
  // Rule 3: each line keeps its own height; tag -1 changes no type.
  CLinea<int> c = Linea<int>({{0, 0, 10}, {10, 0, 10}});
  CLinea<int> d = Linea<int>({{5, -5, 0}, {5, 5, 0}});
  EXPECT_EQ(c.Intersecta(d, ZPropia, -1), 1);
  EXPECT_EQ(Texto(d), "(5,-5,0) (5,0,0) (5,5,0)");
  EXPECT_EQ(d.Punto(1).GetTipo(), 0);
  // T junction: the two-sided cut gives 2 and cuts the crossed line only.
  CLinea<int> e = Linea<int>({{0, 0}, {10, 0}});
  CLinea<int> f = Linea<int>({{5, 0}, {5, 5}});
  EXPECT_EQ(e.Intersecta(f, ZPrimera, 3), 2);
  EXPECT_EQ(Texto(e), "(0,0,0) (5,0,0) (10,0,0)");
  EXPECT_EQ(f.NPuntos(), 2u);
  CLinea<int> g = Linea<int>({{0, 0}, {10, 0}});
  EXPECT_EQ(g.Intersecta(static_cast<const CLinea<int>&>(f), ZPrimera, 3), 1);
  EXPECT_EQ(g.NPuntos(), 3u);
  // Boxes apart; shared end point only.
  CLinea<int> h = Linea<int>({{0, 0}, {1, 1}});
  CLinea<int> k = Linea<int>({{5, 5}, {6, 6}});
  EXPECT_EQ(h.Intersecta(k, ZPrimera, 3), 0);
  CLinea<int> m = Linea<int>({{1, 1}, {2, 0}});
  EXPECT_EQ(h.Intersecta(m, ZPrimera, 3), 2);
  EXPECT_EQ(h.NPuntos() + m.NPuntos(), 4u);
  EXPECT_EQ(h.Intersecta(static_cast<const CLinea<int>&>(m)), 2);
  EXPECT_EQ(Linea<int>({{0, 0}, {4, 4}}).Intersecta(Linea<int>({{0, 4}, {4, 0}})), 1);
}

TEST(Cortes, FigureEightAndSelfCrossings) {
  CLinea<int> ocho = Linea<int>({{0, 0, 0}, {10, 10, 10}, {10, 0, 20}, {0, 10, 30}});
  EXPECT_EQ(ocho.AutoIntersecta(true, 7), 1);
  ASSERT_EQ(ocho.NPuntos(), 6u);
  EXPECT_EQ(Texto(ocho), "(0,0,0) (5,5,15) (10,10,10) (10,0,20) (5,5,15) (0,10,30)");
  EXPECT_EQ(ocho.Punto(1).GetTipo(), 7);
  EXPECT_EQ(ocho.Punto(4).GetTipo(), 7);
  EXPECT_EQ(Linea<int>({{0, 0}, {1, 1}}).AutoIntersecta(true, 7), 0);
}

TEST(Cortes, ManyCrossingsAgreeWithGeos) {
  GEOSContextHandle_t ctx = GEOS_init_r();
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> c(0, 100000);
  for (int caso = 0; caso < 50; ++caso) {
    CLinea<double> a("A"), b("B");
    GEOSCoordSequence* sa = GEOSCoordSeq_create_r(ctx, 20, 2);
    GEOSCoordSequence* sb = GEOSCoordSeq_create_r(ctx, 20, 2);
    for (unsigned i = 0; i < 20; ++i) {
      const double ax = c(rng), ay = c(rng), bx = c(rng), by = c(rng);
      a << CPunto<double>(ax, ay, 0);
      b << CPunto<double>(bx, by, 0);
      GEOSCoordSeq_setXY_r(ctx, sa, i, ax, ay);
      GEOSCoordSeq_setXY_r(ctx, sb, i, bx, by);
    }
    GEOSGeometry* ga = GEOSGeom_createLineString_r(ctx, sa);
    GEOSGeometry* gb = GEOSGeom_createLineString_r(ctx, sb);
    GEOSGeometry* cruces = GEOSIntersection_r(ctx, ga, gb);
    const int n = GEOSGetNumGeometries_r(ctx, cruces);
    CLinea<double> ca(a), cb(b);
    ca.Intersecta(cb, ZPrimera, 9);
    int marcados = 0;
    for (const auto& p : ca.Puntos())
      if (p.GetTipo() == 9) ++marcados;
    EXPECT_EQ(marcados, GEOSisEmpty_r(ctx, cruces) ? 0 : n) << caso;
    for (int g = 0; g < (GEOSisEmpty_r(ctx, cruces) ? 0 : n); ++g) {
      double x, y;
      GEOSGeomGetX_r(ctx, GEOSGetGeometryN_r(ctx, cruces, g), &x);
      GEOSGeomGetY_r(ctx, GEOSGetGeometryN_r(ctx, cruces, g), &y);
      double mejor = 1e300;
      for (const auto& p : ca.Puntos()) mejor = std::min(mejor, std::hypot(p.x - x, p.y - y));
      EXPECT_LT(mejor, 1e-6) << caso;
    }
    // Every crossing vertex lies on both lines, in order along this one.
    EXPECT_NEAR(ca.Distancia(), a.Distancia(), 1e-6);
    EXPECT_NEAR(cb.Distancia(), b.Distancia(), 1e-6);
    GEOSGeom_destroy_r(ctx, cruces);
    GEOSGeom_destroy_r(ctx, ga);
    GEOSGeom_destroy_r(ctx, gb);
  }
  GEOS_finish_r(ctx);
}

TEST(Cortes, LineInRing) {
  const CLinea<int> cuadro = Linea<int>({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
  struct Caso {
    std::initializer_list<prueba::Xyz> linea;
    CTipoDentro esperado;
  };
  const Caso casos[] = {
      {{{2, 2}, {8, 8}}, Dentro},       {{{2, 2}, {20, 8}}, Cortada},
      {{{0, 0}, {10, 0}, {8, 8}}, DentroTocando}, {{{0, 0}, {10, 0}}, EnBorde},
      {{{20, 20}, {30, 30}}, Fuera},     {{{5, 0}, {10, 0}, {20, 0}}, FueraTocando},
      {{{5, 5}}, Dentro},
  };
  for (const Caso& c : casos) EXPECT_EQ(cuadro.EstaDentro(Linea<int>(c.linea)), c.esperado) << Texto(Linea<int>(c.linea));
  EXPECT_EQ(Linea<int>({{0, 0}, {10, 0}}).EstaDentro(Linea<int>({{1, 1}, {2, 2}})), NoCerrada);
}

TEST(Cortes, DrawingCutAtCrossings) {
  CDibujo<int> d;
  CLinea<int> a = Linea<int>({{0, 0, 10}, {10, 0, 10}}, "A");
  a.InsertaAtr(CAtrVexo(3, 4, ""));
  d.Inserta(a);
  CLinea<int> b = Linea<int>({{5, -5, 0}, {5, 5, 0, 5}}, "B");
  d.Inserta(b);
  d.Inserta(CTexto<int>(CCoor3D<int>(0, 0, 0), "t", "T", 9, 0, 0, CTexto<int>::Principio, CTexto<int>::Base));
  d.Inserta(Linea<int>({{50, 50}}, "P"));
  CDibujo<int> sin(d);
  sin.BuscaCortes(ZPrimera, false, 0, 4);
  EXPECT_EQ(sin.CantidadTotal(), 4u);
  EXPECT_EQ(sin.CantidadTotalPuntosDeLineas(), 7u);

  d.BuscaCortes(ZPrimera, true, 0, 4);
  std::string piezas;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i)
    if (d[i]->EsGrafico()) piezas += d[i]->GetCodigo() + Texto(static_cast<const CLinea<int>&>(*d[i])) + " ";
  EXPECT_EQ(piezas, "A(0,0,10) (5,0,10) A(5,0,10) (10,0,10) B(5,-5,0) (5,0,0) B(5,0,0) (5,5,0) ");
  EXPECT_EQ(d.CantidadTextos(), 1u);
  EXPECT_EQ(d.CantidadPuntos(), 0u);  // the point feature is gone
  for (unsigned i = 0; i < d.CantidadTotal(); ++i) {
    if (!d[i]->EsGrafico()) continue;
    EXPECT_EQ(d[i]->NAtr(), d[i]->GetCodigo() == "A" ? 1u : 0u);
    for (int k = 0; k < 2; ++k) {
      const auto& p = d[i]->Punto(k);
      EXPECT_EQ(p.GetTipo(), p.y == 5 ? 5 : 0);  // an old vertex keeps its type
    }
  }
}

// The lines cut by the search over all of them in order, and each pair cut
// by a search of that pair alone, in the same order: the same points, boxes
// and types, for every height rule, tagged or not.
void CortaComoCadaParSolo(const std::vector<CLinea<int>>& lineas, const std::string& caso) {
  for (const ZCorteLineas z : {ZPrimera, ZMedia, ZPropia, ZMayor})
    for (const short etiqueta : {short{9}, short{-1}}) {
      std::vector<CLinea<int>> juntas = lineas, solas = lineas;
      std::vector<CLinea<int>*> punteros;
      for (CLinea<int>& l : juntas) punteros.push_back(&l);
      CLinea<int>::IntersectaEnOrden(punteros, z, etiqueta);
      for (std::size_t i = 0; i < solas.size(); ++i) {
        solas[i].AutoIntersecta(z == ZMedia, etiqueta);
        for (std::size_t j = i + 1; j < solas.size(); ++j) solas[i].Intersecta(solas[j], z, etiqueta);
      }
      for (std::size_t i = 0; i < solas.size(); ++i) {
        auto caja = [](const CLinea<int>& l) {
          return " [" + std::to_string(l.Min.x) + " " + std::to_string(l.Min.y) + " " + std::to_string(l.Max.x) + " " +
                 std::to_string(l.Max.y) + "]";
        };
        std::string a = Texto(juntas[i]) + caja(juntas[i]), b = Texto(solas[i]) + caja(solas[i]);
        for (const CPunto<int>& p : juntas[i].Puntos()) a += " " + std::to_string(p.GetTipo());
        for (const CPunto<int>& p : solas[i].Puntos()) b += " " + std::to_string(p.GetTipo());
        ASSERT_EQ(a, b) << caso << ", rule " << z << ", tag " << etiqueta << ", line " << i;
      }
    }
}

// Random lines of 2 to 9 points from places within `lado` of (x0, y0), by
// steps up to `paso` a side: now and then a point twice over or one higher,
// some along one grid line, so that they overlap others.
std::vector<CLinea<int>> LineasAlAzar(unsigned semilla, int cuantas, int x0, int y0, int lado, int paso) {
  std::mt19937 rng(semilla);
  std::uniform_int_distribution<int> lugar(0, lado), pasos(-paso, paso), largo(2, 9), eje(0, 3), poco(0, 24);
  std::vector<CLinea<int>> lineas;
  for (int l = 0; l < cuantas; ++l) {
    CLinea<int> linea("L");
    int x = x0 + lugar(rng), y = y0 + lugar(rng);
    const int n = largo(rng), forma = eje(rng);
    for (int i = 0; i < n; ++i) {
      linea << CPunto<int>(x, y, 10 * l + i);
      if (eje(rng) == 0 && poco(rng) < 6) linea << CPunto<int>(x, y, 10 * l + i + poco(rng) % 2);
      const int dx = forma == 1 ? 0 : pasos(rng), dy = forma == 2 ? 0 : pasos(rng);
      x += dx;
      y += dy;
    }
    lineas.push_back(linea);
  }
  return lineas;
}

// Long straight lines across the square of side `lado` from (x0, y0), at
// random slants, some of three points, as roads drawn over contours: each
// reaches many cells of a grid sized to short segments.
std::vector<CLinea<int>> RectasLargas(unsigned semilla, int cuantas, int x0, int y0, int lado) {
  std::mt19937 rng(semilla);
  std::uniform_int_distribution<int> lugar(0, lado), tres(0, 3);
  std::vector<CLinea<int>> lineas;
  for (int l = 0; l < cuantas; ++l) {
    CLinea<int> linea("R");
    const bool deLado = l % 2 == 0;
    const int a = lugar(rng), b = lugar(rng);
    const CPunto<int> p(deLado ? x0 : x0 + a, deLado ? y0 + a : y0, 5 * l);
    const CPunto<int> q(deLado ? x0 + lado : x0 + b, deLado ? y0 + b : y0 + lado, 5 * l + 3);
    linea << p;
    if (tres(rng) == 0)
      linea << CPunto<int>(static_cast<int>((static_cast<long long>(p.x) + q.x) / 2) + lugar(rng) % 7,
                           static_cast<int>((static_cast<long long>(p.y) + q.y) / 2), 5 * l + 1);
    linea << q;
    lineas.push_back(linea);
  }
  return lineas;
}

// Sorted as a drawing sorts them.
void OrdenaComoUnDibujo(std::vector<CLinea<int>>& lineas) {
  std::stable_sort(lineas.begin(), lineas.end(),
                   [](const CLinea<int>& a, const CLinea<int>& b) { return a.Min.x < b.Min.x; });
}

// The crossing search over many lines cuts each pair exactly as a search of
// that pair alone does, also where lines only touch: an end on another's
// end or inside another's segment, collinear stretches, lines on one grid
// line, boxes that meet with no segments that do, points given twice.
// Short lines on a small grid, sorted as a drawing sorts them.
TEST(Cortes, LinesInOrderCutAsEachPairAlone) {
  for (unsigned semilla : {21u, 22u, 23u, 24u}) {
    std::vector<CLinea<int>> lineas = LineasAlAzar(semilla, 60, 0, 0, 24, 3);
    // Lines whose own segments only meet at their shared vertices but for
    // one thing: a point twice over at an end, a step up at an end, a
    // stretch running back, a ring closing on its first segment; and a
    // straight line, a plain one and a plain ring.
    auto L = [](std::initializer_list<prueba::Xyz> puntos) { return prueba::Linea<int>(puntos, "L"); };
    const CLinea<int> propias[] = {
        L({{40, 0, 1}, {40, 0, 1}, {43, 2, 2}, {47, 1, 3}}), L({{40, 5, 1}, {43, 7, 2}, {47, 6, 3}, {47, 6, 3}}),
        L({{40, 9, 1}, {40, 9, 4}, {43, 11, 2}, {47, 10, 3}}), L({{40, 14, 1}, {44, 14, 2}, {42, 14, 3}, {45, 17, 4}}),
        L({{40, 20, 1}, {44, 20, 2}, {44, 24, 3}, {40, 20, 1}}),
        L({{40, 27, 1}, {42, 28, 2}, {44, 29, 3}, {46, 30, 4}}),
        L({{40, 33, 1}, {43, 35, 2}, {41, 38, 3}, {45, 40, 4}, {44, 43, 5}}),
        // Rings: closed at another height, closing along its first segment,
        // closing straight through its first point, a ring of two segments.
        L({{50, 0, 1}, {54, 0, 2}, {54, 4, 3}, {50, 4, 4}, {50, 0, 9}}),
        L({{50, 7, 1}, {54, 7, 2}, {52, 10, 3}, {52, 7, 4}, {50, 7, 1}}),
        L({{50, 13, 1}, {54, 13, 2}, {52, 16, 3}, {48, 13, 4}, {50, 13, 1}}), L({{50, 19, 1}, {54, 21, 2}, {50, 19, 1}}),
        L({{50, 24, 1}, {54, 24, 2}, {54, 28, 3}, {50, 28, 4}, {50, 24, 1}}),
    };
    for (const CLinea<int>& l : propias) lineas.push_back(l);
    OrdenaComoUnDibujo(lineas);
    CortaComoCadaParSolo(lineas, "seed " + std::to_string(semilla));
  }
}

// The same over wider sheets, where which segments meet is read for all
// lines at once and again for the lines the cuts move: lines spread thin
// and crowded, a crowded cluster far from a few others, the same moved by a
// whole offset near the end of the 32-bit range.
TEST(Cortes, LinesInOrderOnWideSheetsCutAsEachPairAlone) {
  struct Familia {
    const char* nombre;
    int cuantas, lado, paso;
  };
  const Familia familias[] = {{"thin", 300, 2000, 60}, {"crowded", 300, 200, 30}, {"long steps", 120, 3000, 900}};
  for (const Familia& f : familias)
    for (unsigned semilla : {101u, 102u, 103u})
      for (const int desplazamiento : {0, 2147000000}) {
        std::vector<CLinea<int>> lineas = LineasAlAzar(semilla, f.cuantas, desplazamiento, -desplazamiento, f.lado, f.paso);
        if (f.paso == 30) {
          // A few lines far off: the grid over all of them crowds the rest.
          const std::vector<CLinea<int>> lejos = LineasAlAzar(semilla + 50, 4, desplazamiento + 400000, -desplazamiento, 100, 20);
          lineas.insert(lineas.end(), lejos.begin(), lejos.end());
        }
        if (f.paso == 60) {
          // Long slanted lines across the short ones, met along their course.
          const std::vector<CLinea<int>> rectas = RectasLargas(semilla, 12, desplazamiento, -desplazamiento, f.lado);
          lineas.insert(lineas.end(), rectas.begin(), rectas.end());
        }
        OrdenaComoUnDibujo(lineas);
        CortaComoCadaParSolo(lineas, std::string(f.nombre) + ", seed " + std::to_string(semilla) + ", offset " +
                                         std::to_string(desplazamiento));
      }
}

// Crossings listed and entered once per line: every digitised vertex stays,
// in order, and two digitised segments of different lines that cross share
// a vertex of both cut lines within 2 units of each (the later line's
// crossings are found on it as digitised). Where the crossings fall on
// whole points, the listed pass gives what the cut-by-cut pass gives.
TEST(Cortes, ListedCrossingsAreSharedVerticesNearBothLines) {
  using I = __int128;
  auto giro = [](const CPunto<int>& a, const CPunto<int>& b, const CPunto<int>& c) {
    const I d = (I(b.x) - a.x) * (I(c.y) - a.y) - (I(b.y) - a.y) * (I(c.x) - a.x);
    return (d > 0) - (d < 0);
  };
  // Within 2 units of the closed segment a-b, exactly.
  auto cerca = [](const CPunto<int>& p, const CPunto<int>& a, const CPunto<int>& b) {
    const I dx = I(b.x) - a.x, dy = I(b.y) - a.y, px = I(p.x) - a.x, py = I(p.y) - a.y;
    const I l2 = dx * dx + dy * dy, t = px * dx + py * dy;
    if (l2 == 0 || t <= 0) return px * px + py * py <= 4;
    if (t >= l2) return (I(p.x) - b.x) * (I(p.x) - b.x) + (I(p.y) - b.y) * (I(p.y) - b.y) <= 4;
    const I c = px * dy - py * dx;
    return c * c <= 4 * l2;
  };
  for (const int desplazamiento : {0, 2147000000})
    for (unsigned semilla : {311u, 312u, 313u, 314u}) {
      std::vector<CLinea<int>> dibujadas = LineasAlAzar(semilla, 80, desplazamiento, -desplazamiento, 300, 60);
      for (CLinea<int>& l : dibujadas) l.BorraPuntosDobles(true);
      OrdenaComoUnDibujo(dibujadas);
      std::vector<CLinea<int>> cortadas = dibujadas;
      std::vector<CLinea<int>*> punteros;
      for (CLinea<int>& l : cortadas) punteros.push_back(&l);
      CLinea<int>::IntersectaEnOrden(punteros, ZPropia, 23, true);
      const std::string caso = "seed " + std::to_string(semilla) + ", offset " + std::to_string(desplazamiento);
      for (std::size_t i = 0; i < dibujadas.size(); ++i) {
        // The digitised vertices, in order, among the cut line's.
        std::size_t k = 0;
        for (const CPunto<int>& p : cortadas[i].Puntos())
          if (k < dibujadas[i].NPuntos() && p.x == dibujadas[i].Punto(static_cast<int>(k)).x &&
              p.y == dibujadas[i].Punto(static_cast<int>(k)).y)
            ++k;
        EXPECT_EQ(k, dibujadas[i].NPuntos()) << caso << ", line " << i;
      }
      for (std::size_t i = 0; i < dibujadas.size(); ++i)
        for (std::size_t j = i + 1; j < dibujadas.size(); ++j)
          for (int u = 0; u + 1 < static_cast<int>(dibujadas[i].NPuntos()); ++u)
            for (int w = 0; w + 1 < static_cast<int>(dibujadas[j].NPuntos()); ++w) {
              const CPunto<int>&a = dibujadas[i].Punto(u), &b = dibujadas[i].Punto(u + 1);
              const CPunto<int>&c = dibujadas[j].Punto(w), &d = dibujadas[j].Punto(w + 1);
              if (giro(a, b, c) * giro(a, b, d) >= 0 || giro(c, d, a) * giro(c, d, b) >= 0) continue;
              bool comun = false;
              for (const CPunto<int>& p : cortadas[i].Puntos())
                if (!comun && cerca(p, a, b) && cerca(p, c, d))
                  for (const CPunto<int>& q : cortadas[j].Puntos()) comun = comun || (p.x == q.x && p.y == q.y);
              EXPECT_TRUE(comun) << caso << ", lines " << i << " and " << j;
            }
    }
  // A grid crossing at whole points: the same places and types either way;
  // the heights of the listed crossings are the digitised segment's, those
  // of the pass cut by cut the pieces' the earlier crossings left.
  std::vector<CLinea<int>> rejilla;
  for (int k = 0; k < 12; ++k) {
    rejilla.push_back(Linea<int>({{-1.0, 2.0 * k, 7.0}, {30.0, 2.0 * k, 9.0}}, "H"));
    rejilla.push_back(Linea<int>({{2.0 * k, -1.0, 3.0}, {2.0 * k, 30.0, 5.0}}, "V"));
  }
  OrdenaComoUnDibujo(rejilla);
  std::vector<CLinea<int>> listadas = rejilla, una = rejilla;
  std::vector<CLinea<int>*> pl, pu;
  for (std::size_t i = 0; i < rejilla.size(); ++i) pl.push_back(&listadas[i]), pu.push_back(&una[i]);
  CLinea<int>::IntersectaEnOrden(pl, ZPropia, 23, true);
  CLinea<int>::IntersectaEnOrden(pu, ZPropia, 23);
  auto lugares = [](const CLinea<int>& l) {
    std::string t;
    for (const CPunto<int>& p : l.Puntos()) t += std::to_string(p.x) + "," + std::to_string(p.y) + ":" + std::to_string(p.GetTipo()) + " ";
    return t;
  };
  for (std::size_t i = 0; i < rejilla.size(); ++i) {
    EXPECT_EQ(lugares(listadas[i]), lugares(una[i])) << "grid line " << i;
    const CPunto<int>&a = rejilla[i].Punto(0), &b = rejilla[i].Punto(1);
    for (const CPunto<int>& p : listadas[i].Puntos()) {
      const double t = a.x != b.x ? double(p.x - a.x) / (b.x - a.x) : double(p.y - a.y) / (b.y - a.y);
      EXPECT_EQ(p.z, static_cast<int>(std::lround(a.z + t * (b.z - a.z)))) << "grid line " << i << " at " << p.x << ", " << p.y;
    }
  }
}

// The listed pass over short lines crossed by long slanted ones reads which
// segments of later lines a line meets from the grid of all lines'
// segments; with a crowded cluster far off, where the grid would take too
// many pairs, it searches the trees: the lines come out the same either
// way, also where many crossings fall on shared vertices and overlaps
// (short lines on a small square), whose tags and heights follow the
// order the crossings are met in.
TEST(Cortes, ListedPassWithLongLinesAsFromTheTrees) {
  auto lugares = [](const CLinea<int>& l) {
    std::string t;
    for (const CPunto<int>& p : l.Puntos())
      t += std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ":" + std::to_string(p.GetTipo()) + " ";
    return t;
  };
  struct Familia {
    int lado, paso;
  };
  for (const Familia f : {Familia{1000, 40}, Familia{60, 3}})
  for (const int desplazamiento : {0, 2147000000})
    for (unsigned semilla : {411u, 412u, 413u, 414u}) {
      std::vector<CLinea<int>> lineas = LineasAlAzar(semilla, 150, desplazamiento, -desplazamiento, f.lado, f.paso);
      const std::vector<CLinea<int>> rectas = RectasLargas(semilla, 10, desplazamiento, -desplazamiento, f.lado);
      lineas.insert(lineas.end(), rectas.begin(), rectas.end());
      for (CLinea<int>& l : lineas) l.BorraPuntosDobles(true);
      OrdenaComoUnDibujo(lineas);
      std::vector<CLinea<int>> conLejanas = lineas;
      const std::vector<CLinea<int>> lejos = LineasAlAzar(semilla + 50, 4, desplazamiento + 400000, -desplazamiento, 100, 20);
      conLejanas.insert(conLejanas.end(), lejos.begin(), lejos.end());
      std::vector<CLinea<int>*> solas, todas;
      for (CLinea<int>& l : lineas) solas.push_back(&l);
      for (CLinea<int>& l : conLejanas) todas.push_back(&l);
      CLinea<int>::IntersectaEnOrden(solas, ZPropia, 23, true);
      CLinea<int>::IntersectaEnOrden(todas, ZPropia, 23, true);
      for (std::size_t i = 0; i < lineas.size(); ++i)
        ASSERT_EQ(lugares(lineas[i]), lugares(conLejanas[i]))
            << "side " << f.lado << ", seed " << semilla << ", offset " << desplazamiento << ", line " << i;
    }
}
