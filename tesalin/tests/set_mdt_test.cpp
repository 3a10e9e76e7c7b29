// Zoned sets: zone opening at the size limit, global indexes, bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <mdt/codec.h>

#include "ayuda_ficheros.h"
#include "set_mdt.h"
#include "test_support.h"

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

// A full zone whose vertices share one x cannot split at the middle of its
// band: further vertices of that x fill new zones, one at a time.
TEST(SetPuntosMdt, ZoneOfOneXOpensANewZoneInsteadOfSplitting) {
  CSetPuntosMdt set;
  for (int k = 0; k < 100200; ++k) set.push_back(CCoor3D<int>(7, k, 0, k + 1), false);
  set.push_back(CCoor3D<int>(3, 0, 0, 0), false);
  set.push_back(CCoor3D<int>(9, 0, 0, 0), false);
  ASSERT_EQ(set.Zonas().size(), 3u);
  EXPECT_EQ(set.Zonas()[0].puntos.size(), 1u);  // x 3, below the band of x 7
  EXPECT_EQ(set.Zonas()[1].puntos.size(), 100000u);
  EXPECT_EQ(set.Zonas()[2].puntos.size(), 201u);
  for (const auto& z : set.Zonas()) EXPECT_EQ(z.puntos.capacity(), CSetPuntosMdt::kZona);
  EXPECT_EQ(set.size(), 100202u);
}

// Triangles of the given minimum x, each made at its lowest vertex.
struct Vertices {
  std::vector<CCoor3D<int>> v;
  explicit Vertices(std::size_t n) { v.reserve(3 * n); }
  CTriangulo Triangulo(int x) {
    v.emplace_back(x, 0, 0);
    v.emplace_back(x + 5, 0, 0);
    v.emplace_back(x, 5, 0);
    const std::size_t n = v.size();
    return CTriangulo(&v[n - 3], &v[n - 2], &v[n - 1]);
  }
};

std::vector<int> MinimosX(const CSetTriangulos& set) {
  std::vector<int> m;
  for (unsigned int i = 0; i < set.size(); ++i) m.push_back(set.at(i)->GetMinX());
  return m;
}

TEST(SetTriangulos, InsertKeepsTrianglesInTheZoneOfTheirBand) {
  Vertices v(8);
  CSetTriangulos set;
  set.reserve(200000, 0, 300);  // bands from 0, 100, 200
  for (int x : {50, 150, 250}) set.push_back(v.Triangulo(x), false, false);
  set.insert(v.Triangulo(40), 0);    // before the first
  set.insert(v.Triangulo(120), 2);   // at the head of the second zone, in its band
  set.insert(v.Triangulo(60), 2);    // at the head of the second zone, below its band
  set.insert(v.Triangulo(260), 99);  // past the end: nothing
  EXPECT_EQ(MinimosX(set), (std::vector<int>{40, 50, 60, 120, 150, 250}));
  EXPECT_EQ(set.Zonas()[1].minimo, 100);
}

// A whole model's room in bands given by its vertices: where the triangles
// crowd in a few x (three quarters of them in a hundredth of the range),
// each zone takes its band's, none fills up and splits, and each holds no
// more than fill two huge pages; the triangles keep their order.
TEST(SetTriangulos, AModelsZonesFollowTheBandsGiven) {
  static_assert(CSetTriangulos::kZonaEnPaginas * sizeof(CTriangulo) <= 2 * geored::kPaginaGrande);
  const unsigned int n = 3 * CSetTriangulos::kZonaEnPaginas;
  std::vector<int> xs(n);
  for (unsigned int i = 0; i < n; ++i) xs[i] = i < 3 * n / 4 ? static_cast<int>(i / 2000) : 100 + static_cast<int>(i);
  const unsigned int zonas = CSetTriangulos::ZonasPara(n);
  std::vector<int> minimos;
  for (unsigned int k = 0; k < zonas; ++k)
    if (minimos.empty() || xs[k * n / zonas] > minimos.back()) minimos.push_back(xs[k * n / zonas]);
  Vertices v(n);
  std::vector<CTriangulo> triangulos;
  for (int x : xs) triangulos.push_back(v.Triangulo(x));
  CSetTriangulos set;
  set.reserve(n, minimos);
  set.push_back(triangulos);
  ASSERT_EQ(set.Zonas().size(), minimos.size());
  for (const CSetTriangulos::CZona& z : set.Zonas()) EXPECT_LE(z.triangulos.size(), CSetTriangulos::kZonaEnPaginas);
  EXPECT_EQ(MinimosX(set), xs);
}

TEST(SetTriangulos, ResizeGrowsInZonesOf90000) {
  Vertices v(1);
  CSetTriangulos set;
  set.push_back(v.Triangulo(10), true, false);
  EXPECT_EQ(set.resize(200000), 1);
  ASSERT_EQ(set.size(), 200000u);
  ASSERT_EQ(set.Zonas().size(), 3u);
  EXPECT_EQ(set.Zonas()[0].triangulos.size(), 90000u);
  EXPECT_EQ(set.Zonas()[2].triangulos.size(), 20000u);
  EXPECT_EQ(set.at(0)->GetMinX(), 10);
  EXPECT_EQ(set.at(1)->P1(), nullptr);
  set.resize(5);  // grows only
  EXPECT_EQ(set.size(), 200000u);
}

// A triangle below every zone's band lands in the last zone; sorting puts
// the bands back in order, so the whole set ascends.
TEST(SetTriangulos, SortRebuildsTheBands) {
  Vertices v(6);
  CSetTriangulos set;
  set.reserve(200000, 0, 300);
  for (int x : {250, 50, 150, 260}) set.push_back(v.Triangulo(x), false, false);
  set.push_back(v.Triangulo(-30), false, false);
  ASSERT_EQ(MinimosX(set), (std::vector<int>{50, 150, 250, 260, -30}));
  EXPECT_TRUE(set.sort(0, true));
  EXPECT_EQ(MinimosX(set), (std::vector<int>{-30, 50, 150, 250, 260}));
  for (std::size_t k = 1; k < set.Zonas().size(); ++k)
    EXPECT_LE(set.Zonas()[k - 1].minimo, set.Zonas()[k].minimo);
}

// Triangles taken in one batch land where they land taken one by one, also
// after one below every band has put the zones' bounds out of order.
TEST(SetTriangulos, ABatchPlacesAsSinglePushesDo) {
  struct Caso {
    std::vector<int> x;
    std::vector<int> esperado;
  };
  const Caso casos[] = {
      {{250, 50, 150, 260, 120}, {50, 150, 120, 250, 260}},
      {{250, 50, -30, 150, 260, 60}, {50, 60, 150, 250, -30, 260}},
      {{-30, 250, 150, 50}, {50, 150, -30, 250}},
      {{-30, 130}, {130, -30}},
  };
  for (const Caso& c : casos) {
    Vertices v(2 * c.x.size());
    CSetTriangulos uno, lote;
    uno.reserve(400000, 0, 300);  // bands from 0, 60, 120, 180, 240
    lote.reserve(400000, 0, 300);
    std::vector<CTriangulo> todos;
    for (int x : c.x) {
      uno.push_back(v.Triangulo(x), false, false);
      todos.push_back(v.Triangulo(x));
    }
    lote.push_back(todos);
    EXPECT_EQ(MinimosX(uno), c.esperado);
    EXPECT_EQ(MinimosX(lote), c.esperado);
  }
}

// What a set holds and how: each triangle's minimum x in order, then each
// zone's size and bound, then the set's extent in x.
std::vector<int> Disposicion(const CSetTriangulos& set) {
  std::vector<int> d = MinimosX(set);
  for (const CSetTriangulos::CZona& z : set.Zonas()) {
    d.push_back(static_cast<int>(z.triangulos.size()));
    d.push_back(z.minimo);
  }
  d.push_back(set.GetXMin());
  d.push_back(set.GetXMax());
  return d;
}

// Long batches, in several pieces as a model's generation gives them, land
// as the same triangles pushed one by one: the same order, the same zones
// split where they fill, the same bounds. Minimum x ascends within each
// family's pieces (runs of one x, steps across several bands, a set with
// no reserved bands) or jumps back now and then.
TEST(SetTriangulos, LongBatchesSplitAndFillZonesAsSinglePushesDo) {
  struct Familia {
    const char* nombre;
    bool reservado;
    int repetidas;     // triangles of one x in a row
    int salto;         // x step between runs
    int atrasCada;     // a triangle far back every so many (0: never)
  };
  const Familia familias[] = {
      {"rows of one x, reserved", true, 700, 3, 0},
      {"single triangles, reserved", true, 1, 1, 0},
      {"rows, no reserved bands", false, 300, 2, 0},
      {"rows, now and then far back", true, 200, 5, 40000},
  };
  for (const Familia& f : familias)
    for (const std::uint32_t semilla : {7u, 1234567u}) {
      SCOPED_TRACE(std::string(f.nombre) + ", seed " + std::to_string(semilla));
      std::uint32_t estado = semilla;
      auto azar = [&] { return estado = estado * 1664525u + 1013904223u; };
      constexpr int kTriangulos = 260000;
      Vertices v(2 * kTriangulos);
      std::vector<CTriangulo> todos;
      int x = 1000;
      for (int k = 0; k < kTriangulos; ++k) {
        if (k % f.repetidas == 0) x += static_cast<int>(azar() % f.salto) + 1;
        const bool atras = f.atrasCada > 0 && azar() % f.atrasCada == 0;
        todos.push_back(v.Triangulo(atras ? x - 500 - static_cast<int>(azar() % 5000) : x));
      }
      CSetTriangulos uno, lote;
      if (f.reservado) {
        uno.reserve(2 * kTriangulos / 3, 1000, x);
        lote.reserve(2 * kTriangulos / 3, 1000, x);
      }
      for (const CTriangulo& t : todos) uno.push_back(t, false, false);
      // In pieces of varying length, as stretches of a model come.
      for (std::size_t desde = 0; desde < todos.size();) {
        const std::size_t hasta = std::min(todos.size(), desde + 1 + azar() % 30000);
        lote.push_back(std::vector<CTriangulo>(todos.begin() + static_cast<std::ptrdiff_t>(desde),
                                               todos.begin() + static_cast<std::ptrdiff_t>(hasta)));
        desde = hasta;
      }
      ASSERT_GT(uno.Zonas().size(), 2u);
      EXPECT_EQ(Disposicion(lote), Disposicion(uno));
    }
}

// A full zone whose triangles share one least x has no middle to split at:
// it stays over its size instead of opening a zone per triangle, whether the
// triangles are appended or re-filed by a sort.
TEST(SetTriangulos, ZoneOfOneLeastXStaysOverItsSize) {
  // In a child: a set that opens a zone per triangle would take gigabytes.
  // Its time limit only guards against a hang.
  const int r = testsupport::run_in_child([] {
    Vertices v(210000);
    CSetTriangulos set;
    std::vector<CTriangulo> diez;
    for (int k = 0; k < 110000; ++k) diez.push_back(v.Triangulo(10));
    set.push_back(diez);
    if (set.Zonas().size() != 1u || set.size() != 110000u) return 1;
    for (int k = 0; k < 100000; ++k) set.push_back(v.Triangulo(5), false, false);
    if (set.Zonas().size() > 3u) return 2;
    if (!set.sort(0, true) || set.Zonas().size() > 3u) return 3;
    const std::vector<int> m = MinimosX(set);
    if (m.size() != 210000u || !std::is_sorted(m.begin(), m.end())) return 4;
    return std::count(m.begin(), m.end(), 5) == 100000 ? 0 : 5;
  }, false, 120);  // 2-3 s alone under the sanitizers, far more on a loaded machine
  EXPECT_EQ(r, 0);
}

// The triangle section holds every live triangle in the set's order, each
// as it encodes alone, and their count: for a set written by one thread and
// for one written in many pieces and rounds, with deleted triangles and
// triangles without vertices among them.
TEST(SetTriangulosHilos, TheSectionHoldsEveryLiveTriangleInOrder) {
  struct Caso {
    int triangulos, borradoCada, vacios;
  };
  const Caso casos[] = {{0, 1, 0}, {1000, 7, 3}, {300001, 11, 1000}, {270000, 1, 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.triangulos);
    std::vector<CCoor3D<int>> v;
    v.reserve(static_cast<std::size_t>(c.triangulos) + 2);
    for (int k = 0; k < c.triangulos + 2; ++k) v.emplace_back(k, k % 5, 0, k + 1);
    CSetTriangulos set;
    for (int k = 0; k < c.triangulos; ++k)
      set.push_back(CTriangulo(&v[k], &v[k + 1], &v[k + 2], static_cast<short>(k % 3 - 1)), false, false);
    for (int k = 0; k < c.triangulos; k += c.borradoCada) set.at(static_cast<unsigned int>(k))->SetBorrado(true);
    if (c.vacios > 0) set.resize(set.size() + static_cast<unsigned int>(c.vacios));
    std::string esperado(mdt::kCountSize, '\0');
    std::uint32_t vivos = 0;
    for (unsigned int i = 0; i < set.size(); ++i) {
      const CTriangulo& t = *set.at(i);
      if (t.Borrado() || !t.EsValido()) continue;
      unsigned char r[mdt::kTriangleSize];
      t.Codifica(r);
      esperado.append(reinterpret_cast<const char*>(r), sizeof r);
      ++vivos;
    }
    mdt::encode_count(vivos, reinterpret_cast<unsigned char*>(esperado.data()));
    const std::string escrito = prueba::Bytes([&](CFile* f) { set.Write(f); });
    EXPECT_EQ(escrito.size(), esperado.size());
    EXPECT_TRUE(escrito == esperado);
  }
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

// Appends never move the elements already held: the 1,000,001st opens a zone.
TEST(SetIndices, AppendPastTheLimitOpensASecondZone) {
  CSetIndices set;
  CIndices i;
  i.Inicializa(1, 1, 3);
  for (unsigned int k = 0; k < CSetIndices::kZona; ++k) set.push_back(i);
  const CIndices* primero = set.at(0);
  set.push_back(i);
  EXPECT_EQ(set.at(0), primero);
  EXPECT_EQ(set.size(), CSetIndices::kZona + 1);
  EXPECT_NE(set.at(CSetIndices::kZona), set.at(CSetIndices::kZona - 1) + 1);
}

namespace {

// What the system says of the mapping that holds `p`: whether huge pages
// were asked for it ("hg" among its VmFlags) or refused ("nh": the room of
// its own of an array that is to stay on small pages) and the kilobytes of
// it on huge pages.
struct Mapeo {
  bool pedidas = false;
  bool rehusadas = false;
  long enPaginasGrandes = -1;
  // Neither asked nor refused: the heap's room, not a mapping of its own.
  bool DelMonton() const { return !pedidas && !rehusadas; }
};

Mapeo MapeoDe(const void* p) {
  const auto direccion = reinterpret_cast<std::uintptr_t>(p);
  std::ifstream smaps("/proc/self/smaps");
  std::string linea;
  bool dentro = false;
  Mapeo m;
  while (std::getline(smaps, linea)) {
    std::uintptr_t desde = 0, hasta = 0;
    if (std::sscanf(linea.c_str(), "%" SCNxPTR "-%" SCNxPTR " ", &desde, &hasta) == 2 &&
        linea.find(':') > linea.find(' ')) {
      if (dentro) break;
      dentro = desde <= direccion && direccion < hasta;
    } else if (dentro && linea.rfind("AnonHugePages:", 0) == 0) {
      m.enPaginasGrandes = std::stol(linea.substr(14));
    } else if (dentro && linea.rfind("VmFlags:", 0) == 0) {
      m.pedidas = (linea + " ").find(" hg ") != std::string::npos;
      m.rehusadas = (linea + " ").find(" nh ") != std::string::npos;
    }
  }
  return m;
}

}  // namespace

// A zone has room for a whole zone from the start, but only a zone that is
// to hold many items asks for huge pages: a small model touches a few small
// pages, not huge pages the system must clear whole. A zone that is to hold
// few takes the heap's room, which the next model reuses, not a mapping of
// its own.
TEST(SetMdt, OnlyZonesToHoldManyItemsAskForHugePages) {
  CCoor3D<int> a(0, 0, 0, 1), b(10, 0, 0, 2), c(0, 10, 0, 3);
  CSetTriangulos pequeno;
  pequeno.reserve(192, 0, 1000);
  for (int k = 0; k < 150; ++k) pequeno.push_back(CTriangulo(&a, &b, &c), true, false);
  ASSERT_EQ(pequeno.Zonas().size(), 1u);
  EXPECT_FALSE(MapeoDe(pequeno.Zonas()[0].triangulos.data()).pedidas);
  EXPECT_EQ(MapeoDe(pequeno.Zonas()[0].triangulos.data()).enPaginasGrandes, 0);
  EXPECT_TRUE(MapeoDe(pequeno.Zonas()[0].triangulos.data()).DelMonton());

  // A whole model's room: its zones share the x range, so the last holds
  // as many triangles as the others.
  CSetTriangulos modelo;
  modelo.reserve(2 * CSetTriangulos::kZonaReserva + 1000, 0, 1000);
  ASSERT_EQ(modelo.Zonas().size(), 3u);
  for (const CSetTriangulos::CZona& z : modelo.Zonas()) EXPECT_TRUE(MapeoDe(z.triangulos.data()).pedidas);

  CSetPuntosMdt pocos, muchos;
  pocos.resize(96);
  muchos.resize(CSetPuntosMdt::kZona + 96);
  EXPECT_FALSE(MapeoDe(pocos.Zonas()[0].puntos.data()).pedidas);
  EXPECT_EQ(MapeoDe(pocos.Zonas()[0].puntos.data()).enPaginasGrandes, 0);
  EXPECT_TRUE(MapeoDe(pocos.Zonas()[0].puntos.data()).DelMonton());
  ASSERT_EQ(muchos.Zonas().size(), 2u);
  EXPECT_TRUE(MapeoDe(muchos.Zonas()[0].puntos.data()).pedidas);
  EXPECT_FALSE(MapeoDe(muchos.Zonas()[1].puntos.data()).pedidas);
  EXPECT_TRUE(MapeoDe(muchos.Zonas()[1].puntos.data()).DelMonton());
}
