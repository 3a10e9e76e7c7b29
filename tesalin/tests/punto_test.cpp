/*
 * Checks the point type's packed word, conversions and arithmetic, and the comparator that orders
 * points along an axis. The word returned by Tipo() holds a code in its low 12 bits, a deletion
 * state in bits 12 to 15, a type in bits 16 to 23 and a name in the top byte. Expected values are
 * whole words, so a setter that disturbs a neighbouring field fails. Point equality looks at
 * coordinates only, which is why numbers and words are checked separately.
 */
#include "punto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace Nodera;

TEST(Punto, PackedWordFields) {
  CPunto<int> p(1, 2, 3, 4);
  EXPECT_EQ(p.Tipo(), 0x1000);
  EXPECT_FALSE(p.EsBorrado());
  EXPECT_EQ(p.GetCodigo(), 0);
  EXPECT_EQ(p.GetTipo(), 0);
  EXPECT_EQ(p.GetNombre(), 0);

  p.SetBorrado(true);
  EXPECT_TRUE(p.EsBorrado());
  p.Tipo(0x00AB7123);
  // Undeleting rewrites the whole four-bit state: 7 becomes 1, while AB above it and 123 below it
  // stay.
  p.SetBorrado(false);
  EXPECT_EQ(p.Tipo(), 0x00AB1123);

  p.Tipo(0x2000);
  EXPECT_FALSE(p.EsBorrado());
  // Deletion is read from bits 12 to 15 being zero, so a full code below them does not hide it.
  p.Tipo(0x0FFF);
  EXPECT_TRUE(p.EsBorrado());
  EXPECT_EQ(p.GetCodigo(), 4095);
}

TEST(Punto, SettersStayInsideTheirField) {
  struct Caso {
    const char* nombre;
    // Values are short, so negatives arrive sign-extended and must be masked to the field: -4096
    // has twelve zero low bits and stores code 0.
    void (CPunto<double>::*pon)(short);
    short valor;
    unsigned esperado;  // the whole word, starting from 0xFFFFFFFF with the field cleared
  } casos[] = {
      {"code 4095", &CPunto<double>::SetCodigo, 4095, 0xFFFFFFFFu},
      {"code 4096", &CPunto<double>::SetCodigo, 4096, 0xFFFFF000u},
      {"code 7", &CPunto<double>::SetCodigo, 7, 0xFFFFF007u},
      {"code -1", &CPunto<double>::SetCodigo, -1, 0xFFFFFFFFu},
      {"code -4096", &CPunto<double>::SetCodigo, -4096, 0xFFFFF000u},
      {"type 255", &CPunto<double>::SetTipo, 255, 0xFFFFFFFFu},
      {"type 256", &CPunto<double>::SetTipo, 256, 0xFF00FFFFu},
      {"type 16", &CPunto<double>::SetTipo, 16, 0xFF10FFFFu},
      {"type -1", &CPunto<double>::SetTipo, -1, 0xFFFFFFFFu},
      {"type -32768", &CPunto<double>::SetTipo, -32768, 0xFF00FFFFu},
      {"name -1", &CPunto<double>::SetNombre, -1, 0xFFFFFFFFu},
      {"name 256", &CPunto<double>::SetNombre, 256, 0x00FFFFFFu},
      {"name 3", &CPunto<double>::SetNombre, 3, 0x03FFFFFFu},
  };
  for (const Caso& c : casos) {
    CPunto<double> p;
    p.Tipo(-1);
    (p.*c.pon)(c.valor);
    EXPECT_EQ(static_cast<unsigned>(p.Tipo()), c.esperado) << c.nombre;
  }
  // A negative value never spills: from a zero word only the field changes.
  CPunto<int> q;
  // Starting from all ones, as above, cannot reveal a stray one written outside the field;
  // starting from zero can.
  q.Tipo(0);
  q.SetTipo(-1);
  q.SetCodigo(-1);
  EXPECT_EQ(static_cast<unsigned>(q.Tipo()), 0x00FF0FFFu);
}

TEST(Punto, ConstructionAndAssignmentCarryOrResetTheWord) {
  CPunto<double> d(2.5, -2.5, 0.5, 4);
  d.Tipo(0x12345678);
  const CPunto<int> i(d);
  // Conversion to int rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
  EXPECT_EQ(i, CCoor3D<int>(3, -3, 1));
  EXPECT_EQ(i.Num(), 4);
  EXPECT_EQ(i.Tipo(), 0x12345678);

  const CPunto<int> desdeCoor(CCoor3D<double>(1.5, 0, 0, 2));
  EXPECT_EQ(desdeCoor.x, 2);
  EXPECT_EQ(desdeCoor.Tipo(), 0x1000);

  CPunto<int> asignado;
  asignado.Tipo(0x55);
  // A plain coordinate has no word, so assignment takes its number and keeps the target's 0x55;
  // construction from one starts at 0x1000 instead.
  asignado = CCoor3D<int>(7, 8, 9, 1);
  EXPECT_EQ(asignado.Tipo(), 0x55);
  EXPECT_EQ(asignado.Num(), 1);
  asignado = d;
  EXPECT_EQ(asignado.Tipo(), 0x12345678);
}

TEST(Punto, ProductTruncatesQuotientRounds) {
  CPunto<int> p(3, -3, 1, 7);
  p.Tipo(0x00AB1000);
  // 3 * 0.5 is 1.5 and truncates to 1, whereas 3 / 2 below rounds to 2.
  const CPunto<int> producto = p * 0.5;
  EXPECT_EQ(producto, CCoor3D<int>(1, -1, 0));
  EXPECT_EQ(producto.Num(), 7);
  EXPECT_EQ(producto.Tipo(), 0x00AB1000);
  const CPunto<int> cociente = p / 2;
  EXPECT_EQ(cociente, CCoor3D<int>(2, -2, 1));
  EXPECT_EQ(cociente.Tipo(), 0x00AB1000);

  // Between two points, * is the cross product, and the result starts with number 0 and the
  // default word.
  const CPunto<int> cruz = CPunto<int>(1, 0, 0, 5) * CPunto<int>(0, 1, 0, 6);
  EXPECT_EQ(cruz, CCoor3D<int>(0, 0, 1));
  EXPECT_EQ(cruz.Num(), 0);
  EXPECT_EQ(cruz.Tipo(), 0x1000);
}

TEST(OrdenaPunto, AxisCodes) {
  struct Caso {
    unsigned eje;
    CCoor3D<int> a, b;
    bool esperado;
  } casos[] = {
      {1, {1, 9, 9}, {2, 0, 0}, true},  {0, {1, 9, 9}, {2, 0, 0}, true},
      {4, {1, 9, 9}, {2, 0, 0}, true},  {1, {1, 1, 1}, {1, 1, 1}, false},
      {2, {5, 1, 0}, {0, 2, 0}, true},  {2, {0, 2, 0}, {5, 1, 0}, false},
      {3, {5, 5, 1}, {0, 0, 2}, true},  {3, {5, 5, 2}, {0, 0, 2}, false},
      {1, {1, 1, 1}, {1, 1, 2}, true},
  };
  for (const Caso& c : casos) EXPECT_EQ(COrdenaPunto<int>(c.eje)(c.a, c.b), c.esperado) << c.eje;

  const COrdenaPunto<double> od(1);
  // The x values differ by 5e-8, which counts as a tie, so y decides: 4 before 5.
  EXPECT_TRUE(od(CCoor3D<double>(1.00000005, 4, 0), CCoor3D<double>(1.0, 5, 0)));
  EXPECT_FALSE(od(CCoor3D<double>(1.0, 5, 0), CCoor3D<double>(1.00000005, 4, 0)));
  EXPECT_FALSE(od(CCoor3D<double>(1, 1, 1), CCoor3D<double>(1, 1, 1.00000001)));
}

TEST(OrdenaPunto, IntComparatorSortsPoints) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> v(-3, 3);
  for (unsigned eje : {1u, 2u, 3u}) {
    std::vector<CPunto<int>> puntos;
    // Only 343 positions exist for 300 points, so repeats occur and exercise the tie check below.
    for (int i = 0; i < 300; ++i) puntos.emplace_back(v(rng), v(rng), v(rng), i);
    const COrdenaPunto<int> orden(eje);
    std::stable_sort(puntos.begin(), puntos.end(), orden);
    auto clave = [eje](const CPunto<int>& p) {
      // The chosen axis leads, then x, y, z break ties; repeating the axis changes nothing.
      if (eje == 2) return std::tuple(p.y, p.x, p.y, p.z);
      if (eje == 3) return std::tuple(p.z, p.x, p.y, p.z);
      return std::tuple(p.x, p.x, p.y, p.z);
    };
    for (std::size_t i = 1; i < puntos.size(); ++i) {
      ASSERT_LE(clave(puntos[i - 1]), clave(puntos[i])) << "eje " << eje;
      if (clave(puntos[i - 1]) == clave(puntos[i])) {
        // Numbers follow insertion order, so equal points keep it only if the comparator puts
        // neither before the other.
        ASSERT_LT(puntos[i - 1].Num(), puntos[i].Num());
      }
    }
  }
}
