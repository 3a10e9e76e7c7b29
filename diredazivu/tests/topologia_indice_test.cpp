// The extents index of CTopologia::BuscaPoligono against a scan of every
// polygon: random polygon sets (nested, overlapping, with holes, some
// without centroid, many of equal area, some over the whole sheet) and
// query points that often fall on edges and vertices.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "geored/indice_extensiones.h"
#include "topologia/topologia.h"
#include "topologia_prueba.h"
#include "vexo/fichero_vexo.h"

namespace {

using topologia_prueba::extension;
using topologia_prueba::Hoja;
using topologia_prueba::RegistroTopo;

// Random sheets of quadrilaterals are written as a drawing plus a topology file, loaded through
// CFicheroVexo and CTopologia, and queried twice: the indexed search and the full scan must agree
// on polygon and ring. Record order ties the two files together, because the running count of
// drawing records gives the ordinals that Hoja turns into offsets for the topology references. A
// second test feeds hand-made boxes straight to geored::CIndiceExtensiones, with no drawing. The
// seeds are fixed, so a failing seed printed by an assertion can be run again.
struct Anillo {
  std::vector<vexo::Point> puntos;
  topo::CabeceraPoligono extension;
};

// A closed quadrilateral inside (x, y, x + w, y + h), corners jittered.
Anillo cuadrilatero(std::mt19937& azar, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Each corner moves inwards by 0 to 2, so a side of 4, the smallest drawn, can shrink to
  // nothing: both ends may land on x + 2.
  std::uniform_int_distribution<int32_t> d(0, 2);
  Anillo a;
  a.puntos = {{x + d(azar), y + d(azar), 0},
              {x + w - d(azar), y + d(azar), 0},
              {x + w - d(azar), y + h - d(azar), 0},
              {x + d(azar), y + h - d(azar), 0}};
  a.puntos.push_back(a.puntos.front());
  // Starts inside out, so that the first point sets all four sides.
  a.extension = extension(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (const auto& p : a.puntos) {
    a.extension.xmin = std::min(a.extension.xmin, p.x);
    a.extension.ymin = std::min(a.extension.ymin, p.y);
    a.extension.xmax = std::max(a.extension.xmax, p.x);
    a.extension.ymax = std::max(a.extension.ymax, p.y);
  }
  return a;
}

void linea(std::ostringstream& t, const std::vector<vexo::Point>& puntos) {
  t << "record code=\"300\"\n";
  for (const auto& p : puntos) t << "  point " << p.x << " " << p.y << " 0\n";
  t << "end\n";
}

TEST(TopologiaIndice, MismaRespuestaQueElRecorrido) {
  for (unsigned semilla = 1; semilla <= 12; ++semilla) {
    std::mt19937 azar(semilla);
    const int n = 20 + static_cast<int>(semilla) * 15;
    const int32_t lado = 400;
    std::uniform_int_distribution<int32_t> pos(0, lado), tam(4, 60), area(1, 6), uno_de(0, 9);
    std::ostringstream texto;
    int registro = 0;
    // linea, centroide and hueco are ordinals of drawing records, with -1 for an absent one. They
    // become offsets only once the whole text is built.
    struct Plan {
      int linea, centroide, hueco;
      Anillo exterior, interior;
      double area;
    };
    std::vector<Plan> planes;
    for (int i = 0; i < n; ++i) {
      Plan p{};
      const bool grande = uno_de(azar) == 0;
      const int32_t w = grande ? lado : tam(azar), h = grande ? lado : tam(azar);
      p.exterior = cuadrilatero(azar, grande ? 0 : pos(azar), grande ? 0 : pos(azar), w, h);
      linea(texto, p.exterior.puntos);
      p.linea = registro++;
      p.centroide = -1;
      if (uno_de(azar) < 7) {
        texto << "record kind=T code=\"200\"\n  point 0 0 0\n  text \"c\"\nend\n";
        p.centroide = registro++;
      }
      p.hueco = -1;
      if (w > 20 && h > 20 && uno_de(azar) < 4) {
        const auto& e = p.exterior.extension;
        // The hole stays inside its polygon: with w = 21 the extent is at least 17 wide, and the
        // hole box covers 6 to 14 of it, clear of corners moved by up to 2.
        p.interior = cuadrilatero(azar, e.xmin + 6, e.ymin + 6, (e.xmax - e.xmin) / 2, (e.ymax - e.ymin) / 2);
        linea(texto, p.interior.puntos);
        p.hueco = registro++;
      }
      p.area = grande ? 1000 : area(azar);  // few distinct areas: ties keep file order
      planes.push_back(p);
    }
    Hoja h(texto.str());
    std::vector<RegistroTopo> registros;
    for (std::size_t i = 0; i < planes.size(); ++i) {
      const Plan& p = planes[i];
      // The id is the plan's index plus one, and the hole record goes right after the polygon
      // whose hole count announces it.
      registros.push_back(topologia_prueba::poligono(static_cast<int32_t>(i + 1), p.area, {h.ref(p.linea)},
                                                     p.centroide < 0 ? -1 : h.ref(p.centroide),
                                                     p.hueco < 0 ? 0 : 1, p.exterior.extension));
      if (p.hueco >= 0) {
        registros.push_back(topologia_prueba::hueco(-1, 1, {h.ref(p.hueco)}, topo::kTypeHole, p.interior.extension));
      }
    }
    topologia_prueba::escribe_topologia(h.dir.file("hoja.top"), registros);
    CFicheroVexo fichero;
    ASSERT_TRUE(fichero.Abre(h.ruta));
    CTopologia t;
    std::string ruta = h.ruta;
    ASSERT_EQ(t.Carga(fichero, ruta, 0), kTopologiaCargada);
    // Holes were written as records of their own but must not add entries here.
    ASSERT_EQ(t.poligonos.size(), planes.size());

    std::uniform_int_distribution<int32_t> consulta(-5, lado + 5);
    int halladas = 0;
    for (int q = 0; q < 4000; ++q) {
      vexo::Point p{consulta(azar), consulta(azar), 0};
      if (q % 3 == 0) {  // a vertex of some ring, or a point of its edge
        const auto& a = planes[static_cast<std::size_t>(q) % planes.size()].exterior.puntos;
        p = a[static_cast<std::size_t>(q) % 4];
        // Halfway in x between the first two corners at the height of the first, so it is on the
        // edge when their jitter in y agrees.
        if (q % 2 == 0) p.x = (a[0].x + a[1].x) / 2, p.y = a[0].y;
      }
      for (const bool sin_centroide : {false, true}) {
        // Both start from the same odd value, so a search that alone writes the ring on a miss is
        // noticed.
        int anillo_indice = -7, anillo_recorrido = -7;
        const int indice = t.BuscaPoligono(p, sin_centroide, &anillo_indice);
        const int recorrido = t.BuscaPoligonoRecorriendo(p, sin_centroide, &anillo_recorrido);
        ASSERT_EQ(indice, recorrido) << "seed " << semilla << " at " << p.x << "," << p.y;
        ASSERT_EQ(anillo_indice, anillo_recorrido) << "seed " << semilla << " at " << p.x << "," << p.y;
        // Both values of sin_centroide count, so a seed can reach 8000.
        halladas += indice >= 0;
      }
    }
    EXPECT_GT(halladas, 1000) << "seed " << semilla;  // the sets really overlap the queries
  }
}

// Rectangles at the extremes of the coordinate range, empty rectangles and
// points on cell boundaries.
TEST(TopologiaIndice, ExtremosYRectangulosVacios) {
  // Expected lists hold positions in this vector. Limits are inclusive: (10, 10) meets the corner
  // of box 2 and the single-point box 4, while (11, 10) is left with box 0. The width of box 0
  // does not fit in an int32_t.
  const std::vector<geored::Caja> e = {
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
      {0, 0, -1, 5},  // empty: never listed
      {-10, -10, 10, 10},
      {INT32_MAX - 1, INT32_MAX - 1, INT32_MAX, INT32_MAX},
      {10, 10, 10, 10},
  };
  geored::CIndiceExtensiones indice;
  indice.Construye(e);
  struct Caso {
    int32_t x, y;
    std::vector<int> esperado;
  };
  const Caso casos[] = {
      {0, 0, {0, 2}},
      {10, 10, {0, 2, 4}},
      {INT32_MAX, INT32_MAX, {0, 3}},
      {INT32_MIN, INT32_MIN, {0}},
      {11, 10, {0}},
  };
  for (const Caso& c : casos) {
    std::vector<int> visitadas;
    // Returning false asks for the next candidate, so this gathers every listed box, in ascending
    // order, and ends in -1.
    EXPECT_EQ(indice.Busca(c.x, c.y, [&](int i) {
      visitadas.push_back(i);
      return false;
    }), -1);
    EXPECT_EQ(visitadas, c.esperado) << c.x << "," << c.y;
  }
  EXPECT_EQ(indice.Busca(10, 10, [](int i) { return i == 2; }), 2);
  // Building again must drop the earlier boxes: the callback below would accept any of them.
  indice.Construye({});
  EXPECT_EQ(indice.Busca(0, 0, [](int) { return true; }), -1);
}

}  // namespace
