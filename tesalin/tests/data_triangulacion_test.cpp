/*
 * Checks the settings of a triangulation: their defaults, the window of heights they admit, and
 * that copies carry everything. The window limits are set in map units, while the heights tested
 * are stored integers, so each check needs the precision a CDataSemilla supplies. The code tables
 * also hold an ordered or unordered state, which has to travel with their contents.
 */
#include "data_triangulacion.h"

#include <gtest/gtest.h>

#include "data_semilla.h"

namespace {

using Nodera::CDataSemilla;
using Nodera::CDataTriangulacion;

TEST(DataTriangulacion, ValoresPorDefecto) {
  const CDataTriangulacion d;
  EXPECT_EQ(d.CotaMinima, 0.01);
  EXPECT_EQ(d.CotaMaxima, 5000.0);
  EXPECT_EQ(d.Equidistancia, 1.0);
  EXPECT_EQ(d.LadoMaximo, 0.0);
  EXPECT_EQ(d.CotaCruce, 1);
  EXPECT_EQ(d.Codigo, "TRIANG");
  EXPECT_EQ(d.ConRupturas, 1);
  EXPECT_EQ(d.InterpolaCotas, 0);
  EXPECT_EQ(d.ConLimites, 1);
  for (const auto* t : {&d.CodigosVertices, &d.CodigosRupturas, &d.ExcluidosVertices,
                        &d.ExcluidosRupturas}) {
    EXPECT_EQ(t->Cantidad(), 0u);
    EXPECT_TRUE(t->HayOrden());
  }
}

// The window is compared in stored units: with the defaults a height of 0
// stays out at every precision, and with 3 decimals 10 is the lowest kept.
TEST(DataTriangulacion, VentanaDeCotasEnUnidadesAlmacenadas) {
  struct Caso {
    signed char decimales;
    int z;
    bool dentro;
  };
  // The limits scale by 10 for each decimal: with 3, 0.01 is 10 units and 5000 is 5000000, both
  // included. With 1 decimal the lower limit is 0.1 units; rounding it to 0 would let height 0 in.
  const Caso casos[] = {
      {1, 0, false},       {2, 0, false},      {3, 0, false},      {3, 9, false},
      {3, 10, true},       {2, 1, true},       {1, 1, true},       {0, 1, true},  {0, 0, false},
      {2, 500000, true},   {2, 500001, false}, {3, 5000000, true}, {3, 5000001, false},
      {-1, 1, true},       {2, -5, false},
  };
  const CDataTriangulacion d;
  for (const Caso& c : casos) {
    const CDataSemilla semilla(c.decimales);
    EXPECT_EQ(d.CotaDentro(c.z, semilla.Precision()), c.dentro)
        << "d=" << int(c.decimales) << " z=" << c.z;
  }
}

TEST(DataTriangulacion, CopiaCadaCampoYLasTablasConSuOrden) {
  CDataTriangulacion d;
  // Every value differs from its default, so a field left out of a copy shows. A field added to
  // the class needs a line here and another among the checks.
  d.CotaMinima = -3;
  d.CotaMaxima = 7;
  d.Equidistancia = 0.5;
  d.LadoMaximo = 120;
  d.CotaCruce = 3;
  d.Codigo = "MDT";
  d.ConRupturas = 0;
  d.InterpolaCotas = 1;
  d.ConLimites = 0;
  const Nodera::CElementoVexoTab b(Nodera::CTipoDat::Grafico, "B");
  const Nodera::CElementoVexoTab a(Nodera::CTipoDat::Grafico, "A");
  d.CodigosVertices.Inserta(b, false);
  d.CodigosVertices.Inserta(a, false);  // appended: no longer ordered
  d.CodigosRupturas.Inserta(a, true);
  d.ExcluidosVertices.Inserta(b, true);
  d.ExcluidosRupturas.Inserta(a, true);

  // Built first and assigned afterwards, because initialising it from d would run the copy
  // constructor instead of the assignment.
  CDataTriangulacion asignada;
  asignada = d;
  for (const CDataTriangulacion& c : {CDataTriangulacion(d), asignada}) {
    EXPECT_EQ(c.CotaMinima, -3);
    EXPECT_EQ(c.CotaMaxima, 7);
    EXPECT_EQ(c.Equidistancia, 0.5);
    EXPECT_EQ(c.LadoMaximo, 120);
    EXPECT_EQ(c.CotaCruce, 3);
    EXPECT_EQ(c.Codigo, "MDT");
    EXPECT_EQ(c.ConRupturas, 0);
    EXPECT_EQ(c.InterpolaCotas, 1);
    EXPECT_EQ(c.ConLimites, 0);
    // Stops the test here if the size is wrong, since the lines below index both elements.
    ASSERT_EQ(c.CodigosVertices.Cantidad(), 2u);
    EXPECT_EQ(c.CodigosVertices[0].GetCodigo(), "B");
    EXPECT_EQ(c.CodigosVertices[1].GetCodigo(), "A");
    EXPECT_FALSE(c.CodigosVertices.HayOrden());
    EXPECT_EQ(c.CodigosRupturas[0].GetCodigo(), "A");
    EXPECT_EQ(c.ExcluidosVertices[0].GetCodigo(), "B");
    EXPECT_EQ(c.ExcluidosRupturas.Cantidad(), 1u);
  }
}

}  // namespace
