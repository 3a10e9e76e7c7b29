// Zoned sets: zone opening at the size limit, global indexes, bands.
#include <gtest/gtest.h>

#include "set_mdt.h"

using namespace Nodera;

TEST(SetPuntosMdt, AppendPastTheLimitOpensASecondZone) {
  CSetPuntosMdt set;
  for (int k = 0; k <= 100000; ++k) set.push_back(CCoor3D<int>(k, 0, 0, k + 1), true);
  ASSERT_EQ(set.Zonas().size(), 2u);
  EXPECT_EQ(set.Zonas()[1].puntos.size(), 1u);
  EXPECT_EQ(set.at(100000)->x, 100000);
  EXPECT_EQ(set.at(100001), nullptr);
  set.Modifica(CCoor3D<int>(5, 5, 5), 200000);  // past the end: nothing
  EXPECT_EQ(set.size(), 100001u);
  EXPECT_EQ(set.GetCantPuntosNuevos(), 100001);
}

TEST(SetPuntosMdt, ReserveCutsTheRangeIntoBands) {
  CSetPuntosMdt set;
  set.reserve(250000, 0, 999);
  ASSERT_EQ(set.Zonas().size(), 4u);
  EXPECT_EQ(set.Zonas()[0].inferior, 0);
  EXPECT_EQ(set.Zonas()[1].inferior, 250);
  EXPECT_EQ(set.Zonas()[3].superior, 1000);
  set.push_back(CCoor3D<int>(600, 0, 0), false);
  EXPECT_EQ(set.Zonas()[2].puntos.size(), 1u);
  EXPECT_EQ(set.ColocaIndiceAlto(CCoor3D<int>(0, 0, 0)), 0u);
  EXPECT_EQ(set.ColocaIndiceAlto(CCoor3D<int>(700, 0, 0)), 1u);  // none not less: the size
}

TEST(SetTriangulos, DuplicatesAndCompression) {
  CCoor3D<int> a(0, 0, 0), b(10, 0, 0), c(0, 10, 0), d(10, 10, 0);
  CSetTriangulos set;
  set.push_back(CTriangulo(&a, &b, &c), true, false);
  set.push_back(CTriangulo(&c, &a, &b), true, false);  // same vertices, other order
  set.push_back(CTriangulo(&b, &d, &c), true, false);
  set.BorraDuplicados(false, false);
  EXPECT_TRUE(set.at(0)->Borrado());
  EXPECT_TRUE(set.at(1)->Borrado());
  EXPECT_FALSE(set.at(2)->Borrado());
  set.Comprimir();
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set.at(0)->P2(), &d);
}

TEST(SetIndices, GridsAndZones) {
  CIndices i;
  i.Inicializa(2, 3, 7);
  EXPECT_EQ(i.Datos, std::vector<int>(6, 7));
  CSetIndices set;
  set.push_back(i);
  set.resize(3);
  EXPECT_EQ(set.size(), 3u);
  EXPECT_EQ(set.at(0)->Valor, 7);
  EXPECT_EQ(set.at(3), nullptr);
  set.erase(0);
  EXPECT_EQ(set.size(), 2u);
}
