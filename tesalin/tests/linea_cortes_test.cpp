#include <geos_c.h>
#include <gtest/gtest.h>

#include <random>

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
