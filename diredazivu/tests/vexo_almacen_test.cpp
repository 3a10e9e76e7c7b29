// Points of a loaded file held in one store: entities that leave, outlive,
// clone or edit them keep every point and disturb no other entity's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"
#include "vexo/almacen_puntos.h"
#include "vexo/fichero_vexo.h"

namespace {

vexo::Point punto(int registro, int i) { return {registro * 100 + i, -registro, i}; }

// Lines of 2 to 40 points; with 12,000 of them the points fill more than
// one huge page, so the store takes the large path.
class AlmacenVexo : public ::testing::Test {
 protected:
  static constexpr int kLineas = 12000;
  static int puntos_de(int r) { return 2 + r % 39; }

  void SetUp() override {
    std::vector<unsigned char> bytes;
    for (int r = 0; r < kLineas; ++r) {
      vexo::Record rec;
      vexo::set_code(rec.header, "7");
      for (int i = 0; i < puntos_de(r); ++i) rec.points.push_back(punto(r, i));
      rec.header.point_count = static_cast<uint16_t>(rec.points.size());
      rec.header.extents = vexo::point_extents(rec.points);
      vexo::encode_record(rec, bytes);
    }
    ruta = dir.file("hoja.bin");
    testsupport::write_file(ruta, std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(f.Abre(ruta));
    ASSERT_EQ(f.entidades.size(), static_cast<std::size_t>(kLineas));
  }

  static PuntosVexo esperados(int r) {
    PuntosVexo p;
    for (int i = 0; i < puntos_de(r); ++i) p.push_back(punto(r, i));
    return p;
  }

  testsupport::TempDir dir;
  std::string ruta;
  CFicheroVexo f;
};

TEST_F(AlmacenVexo, LoadedPointsShareOneStoreThatEditsAndCopiesLeave) {
  AlmacenPuntos* almacen = f.entidades[0]->puntos.get_allocator().almacen();
  ASSERT_NE(almacen, nullptr);
  for (const auto& e : f.entidades) EXPECT_TRUE(almacen->Contiene(e->puntos.data()));
  // Growing after the load takes heap memory: the store hands out nothing more.
  CEntidad& e = *f.entidades[5];
  e.puntos.insert(e.puntos.end(), 100, vexo::Point{9, 9, 9});
  EXPECT_FALSE(almacen->Contiene(e.puntos.data()));
  const std::unique_ptr<CEntidad> clon = f.entidades[6]->Clona();
  EXPECT_EQ(clon->puntos.get_allocator().almacen(), nullptr);
  EXPECT_EQ(clon->puntos, esperados(6));
}

TEST_F(AlmacenVexo, EntitiesMovedOutOrClonedOutliveTheirFile) {
  std::unique_ptr<CEntidad> movida = std::move(f.entidades[10]);
  std::unique_ptr<CEntidad> clon = f.entidades[11]->Clona();
  CEntidad sacada(std::move(*f.entidades[12]));
  PuntosVexo suelta = f.entidades[13]->puntos;
  PuntosVexo llevada = std::move(f.entidades[14]->puntos);
  f.Cierra();
  // The store is gone only with the last of its points: reading these after
  // the file freed everything else would fault on an unmapped store.
  EXPECT_EQ(movida->puntos, esperados(10));
  EXPECT_EQ(clon->puntos, esperados(11));
  EXPECT_EQ(sacada.puntos, esperados(12));
  EXPECT_EQ(suelta, esperados(13));
  EXPECT_EQ(llevada, esperados(14));
  movida->puntos.push_back({1, 2, 3});
  movida->puntos.erase(movida->puntos.begin());
  PuntosVexo editados = esperados(10);
  editados.push_back({1, 2, 3});
  editados.erase(editados.begin());
  EXPECT_EQ(movida->puntos, editados);
}

TEST_F(AlmacenVexo, EditingSomeEntitiesLeavesTheOthersWhole) {
  // Every edit that may reallocate, on every third entity; the entities in
  // between sit next to them in the store.
  // Another load of the same records, from a copy: the fixture's edit keeps
  // readers off the drawing itself.
  const std::string copia = dir.file("copia.bin");
  testsupport::write_file(copia, testsupport::read_file(ruta));
  CFicheroVexo otro;
  ASSERT_TRUE(otro.AbreParaLeer(copia));
  for (int r = 0; r + 2 < kLineas; r += 3) {
    PuntosVexo& p = f.entidades[static_cast<std::size_t>(r)]->puntos;
    switch (r % 4) {
      case 0: p.insert(p.begin() + 1, 50, vexo::Point{r, r, r}); break;
      case 1: p = f.entidades[static_cast<std::size_t>(r) + 2]->puntos; break;  // a longer or shorter copy
      case 2: p = std::move(otro.entidades[static_cast<std::size_t>(r)]->puntos); break;
      case 3: p.swap(otro.entidades[static_cast<std::size_t>(r) + 1]->puntos); break;
    }
    p.push_back({r, 0, 0});
    p.shrink_to_fit();
  }
  otro.Cierra();
  for (int r = 1; r < kLineas; r += 3) {
    ASSERT_EQ(f.entidades[static_cast<std::size_t>(r)]->puntos, esperados(r)) << r;
  }
  for (int r = 0; r + 2 < kLineas; r += 3) {
    PuntosVexo p = r % 4 == 1 ? esperados(r + 2) : r % 4 == 3 ? esperados(r + 1) : esperados(r);
    if (r % 4 == 0) p.insert(p.begin() + 1, 50, vexo::Point{r, r, r});
    p.push_back({r, 0, 0});
    ASSERT_EQ(f.entidades[static_cast<std::size_t>(r)]->puntos, p) << r;
  }
}

TEST(AlmacenPuntos, ServesInOrderUntilFullOrClosedThenTheHeapServes) {
  AlmacenPuntos* almacen = AlmacenPuntos::Crea(10 * sizeof(vexo::Point));
  ASSERT_NE(almacen, nullptr);
  const AsignadorPuntos<vexo::Point> asignador(almacen);
  almacen->Suelta();  // the allocator keeps it alive
  PuntosVexo a(6, vexo::Point{1, 1, 1}, asignador);
  PuntosVexo b(5, vexo::Point{2, 2, 2}, asignador);  // no room left: heap
  PuntosVexo c(4, vexo::Point{3, 3, 3}, asignador);
  EXPECT_TRUE(almacen->Contiene(a.data()));
  EXPECT_FALSE(almacen->Contiene(b.data()));
  EXPECT_TRUE(almacen->Contiene(c.data()));
  EXPECT_EQ(c.data(), a.data() + 6);
  almacen->Cierra();
  a.clear();
  a.shrink_to_fit();
  PuntosVexo d(1, vexo::Point{4, 4, 4}, asignador);
  EXPECT_FALSE(almacen->Contiene(d.data()));
  EXPECT_EQ(c, PuntosVexo(4, vexo::Point{3, 3, 3}));
}

}  // namespace
