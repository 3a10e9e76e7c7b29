// Exports that use a terrain model: heights from the model, the slope
// check, the model frame and the plan transformation.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <random>

#include "mdt/controles_mdt.h"
#include "mdt/lector_mdt.h"
#include "mdt/mdt.h"
#include "mdt_prueba.h"
#include "red_prueba.h"
#include "vexo/fichero_vexo.h"

namespace {

using red_prueba::Dibujo;
using red_prueba::goto_point;
using red_prueba::linea;
using red_prueba::lista;

std::string texto(const std::string& codigo, const std::string& contenido, const std::string& punto) {
  return "record kind=T code=\"" + codigo + "\"\n  words 100 0 0\n  point " + punto + "\n  text \"" + contenido +
         "\"\nend\n";
}

// The live points of a drawing as loaded, entity by entity.
std::vector<std::vector<vexo::Point>> puntos_de(const std::string& ruta) {
  CFicheroVexo f;
  EXPECT_TRUE(f.Abre(ruta));
  std::vector<std::vector<vexo::Point>> r;
  for (const auto& e : f.entidades) r.emplace_back(e->puntos.begin(), e->puntos.end());
  return r;
}

// ---- ProyectarSobreMDT ----------------------------------------------------

TEST(ProyectarSobreMdt, HeightsAreThoseOfTheModelsPlanes) {
  // A grid of 100-unit cells over (0, 0) - (2000, 2000) with uneven heights;
  // lines of code 100 with points inside cells (off every edge), on vertices
  // and outside the model.
  const mdt::Model m = mdt_prueba::rejilla(20, 100, 0, 0, [](int32_t x, int32_t y) {
    return (x * 37 + y * 91) % 1013 - 400;
  });
  std::mt19937 azar(11);
  std::uniform_int_distribution<int32_t> dentro(1, 1999), vertice(0, 20);
  std::string t;
  std::vector<std::string> puntos;
  for (int i = 0; i < 600; ++i) {
    int32_t x = dentro(azar), y = dentro(azar);
    if (i % 10 == 0) x = vertice(azar) * 100, y = vertice(azar) * 100;
    else if (x % 100 == 0 || y % 100 == 0 || x % 100 == y % 100) continue;  // on an edge: either triangle
    if (i % 13 == 0) x += 5000;
    puntos.push_back(std::to_string(x) + " " + std::to_string(y) + " -1");
    if (puntos.size() == 7) {
      t += linea("100", puntos);
      puntos.clear();
    }
  }
  t += linea("100", {"550 720 -1"}) + linea("200", {"550 720 -1", "560 730 -1"}) +
       linea("100", {"550 720 -1", "560 730 -1"}, " ") + texto("100", "abcdefghijklmnopqrstuvwxyz", "550 720 -1");
  Dibujo d(t);
  mdt_prueba::escribe(d.dir.file("m.mdt"), m);
  const std::string codigos = lista(d, {100});
  ASSERT_EQ(ProyectarSobreMDT(d.ruta.c_str(), codigos.c_str(), d.dir.file("m.mdt").c_str()), 0);

  const mdt_prueba::Barycentrica b{m};
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(d.ruta));
  ASSERT_FALSE(f.Danado());
  std::size_t comprobados = 0;
  for (const auto& e : f.entidades) {
    const bool seleccionada = e->Viva() && e->Codigo() == "100";
    const std::size_t n = e->Tipo() == vexo::kKindText ? 1 : e->puntos.size();
    for (std::size_t k = 0; k < n; ++k) {
      const vexo::Point& p = e->puntos[k];
      const std::optional<int32_t> z = seleccionada ? b.altura(p.x, p.y) : std::optional<int32_t>(-1);
      if (z) {
        EXPECT_EQ(p.z, *z) << p.x << " " << p.y;
      }
      comprobados += z.has_value() && seleccionada;
    }
    if (e->Tipo() == vexo::kKindLine) {
      EXPECT_EQ(e->cabecera.extents, vexo::point_extents(e->puntos));
    }
  }
  EXPECT_GT(comprobados, 400u);
  EXPECT_EQ(f.entidades.back()->DameTexto(), "abcdefghijklmnopqrstuvwxyz");
}

TEST(ProyectarSobreMdt, RefusalsLeaveTheDrawingAsItWas) {
  const std::string t = linea("100", {"50 50 0", "60 60 0"});
  struct Caso {
    const char* que;
    bool cortado, con_modelo, con_lista;
    int32_t esperado;
  } casos[] = {
      {"drawing cut inside a record", true, true, true, 2},
      {"model missing", false, false, true, 3},
      {"code list missing", false, true, false, 97},
  };
  for (const Caso& c : casos) {
    Dibujo d(c.cortado ? t + "record code=\"100\"\n  point 1 1 1\n  cut 50\nend\n" : t);
    const std::string modelo = d.dir.file("m.mdt");
    if (c.con_modelo) mdt_prueba::escribe(modelo, mdt_prueba::rejilla(1, 100, 0, 0, [](int32_t, int32_t) { return 7; }));
    const std::string codigos = c.con_lista ? lista(d, {100}) : d.dir.file("falta.tab");
    const std::string antes = d.bytes();
    EXPECT_EQ(ProyectarSobreMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str()), c.esperado) << c.que;
    EXPECT_EQ(d.bytes(), antes) << c.que;
  }
  EXPECT_EQ(ProyectarSobreMDT(nullptr, nullptr, nullptr), 2);
}

// ---- PatronTalud ------------------------------------------------------------

// Ground rising to the east (z = x) over (0, 0) - (10000, 10000).
mdt::Model ladera() {
  return mdt_prueba::rejilla(10, 1000, 0, 0, [](int32_t x, int32_t) { return x; });
}

TEST(PatronTalud, JudgesTheSideTheGroundFallsTo) {
  // Code 10: ground should fall to the right; code 20: rise to the right;
  // code 30 in both lists (judged as 20); code 40 in neither.
  const std::string t =
      linea("10", {"5000 1000 5000", "5000 3000 5000"}) +   // 0 north: rises to the right, wrong
      linea("10", {"6000 3000 6000", "6000 1000 6000"}) +   // 1 south: falls to the right, right
      linea("20", {"7000 1000 7000", "7000 3000 7000"}) +   // 2 north, rising expected: right
      linea("20", {"3000 3000 3000", "3000 1000 3000"}) +   // 3 south, rising expected: wrong
      linea("30", {"4000 3000 4000", "4000 1000 4000"}) +   // 4 both lists, south: wrong
      linea("40", {"2000 1000 2000", "2000 3000 2000"}) +   // 5 in neither list
      linea("10", {"5000 5000 5000", "5000 5100 5000"}) +   // 6 wrong but exactly the minimum length
      linea("10", {"5500 5000 5500", "5500 5101 5500"}) +   // 7 wrong, just longer
      linea("10", {"5000 1000 5000", "5000 3000 5000"}, " ") +  // 8 deleted
      // 9: three points, judged on its first segment (north: wrong); 10:
      // four points, on its second (south: right) although the others go north.
      linea("10", {"1000 6000 1000", "1000 8000 1000", "3000 8000 3000"}) +
      linea("10", {"8000 6000 8000", "8000 8000 8000", "8000 7000 8000", "8000 9000 8000"}) +
      linea("10", {"-5000 1000 0", "-5000 3000 0"}) +       // 11 probe outside the model: not judged
      linea("10", {"9000 9000 9000"});                       // 12 a single point
  Dibujo d(t);
  mdt_prueba::escribe(d.dir.file("m.mdt"), ladera());
  const std::string cae = lista(d, {10, 30}, "cae.tab"), sube = lista(d, {20, 30}, "sube.tab");
  const std::string tareas = d.dir.file("talud.task.xml");
  int32_t cuenta = -1;
  const int32_t unidades = 1000, desplazamiento = 4000000, minima = 100;
  ASSERT_EQ(PatronTalud(d.ruta.c_str(), d.dir.file("m.mdt").c_str(), cae.c_str(), sube.c_str(), tareas.c_str(),
                        &cuenta, &unidades, &desplazamiento, &minima),
            0);
  const std::string m = "Talud";
  EXPECT_EQ(red_prueba::items(tareas, d.ruta),
            goto_point(0, m, "ERROR:1 sentido talud", "5.000 4000002.000 5.000", {0}) +
                goto_point(0, m, "ERROR:2 sentido talud", "3.000 4000002.000 3.000", {3}) +
                goto_point(0, m, "ERROR:3 sentido talud", "4.000 4000002.000 4.000", {4}) +
                goto_point(0, m, "ERROR:4 sentido talud", "5.500 4000005.050 5.500", {7}) +
                goto_point(0, m, "ERROR:5 sentido talud", "1.000 4000007.000 1.000", {9}));
  EXPECT_EQ(cuenta, 5);
  red_prueba::valida_xml(tareas);
}

// The entities a task file names, in item order.
std::vector<int> entidades_de(const std::string& tareas) {
  const std::string t = testsupport::read_file(tareas);
  std::vector<int> r;
  const std::string marca = "<Entity index=\"";
  for (std::size_t k = 0; (k = t.find(marca, k)) != std::string::npos; k += marca.size())
    r.push_back(std::stoi(t.substr(k + marca.size())));
  return r;
}

// Slope lines lying on a plane z = z0 + a x + b y, along its contours: drawn
// along (-b, a) the ground rises to their right, drawn the other way it
// falls. Heights are odd, so a midpoint height that loses a unit shows; the
// gradients point every way, so that a probe that rounds onto the midpoint
// shows; each plane is also moved far into negative coordinates. Flat
// ground (a = b = 0) reports nothing, at every drawing unit.
TEST(PatronTalud, LinesOnAPlaneAtEveryDrawingUnit) {
  const struct {
    int32_t a, b;
  } planos[] = {{0, 0}, {1, 0}, {0, -1}, {1, 1}, {-1, -1}, {2, -1}, {-1, 3}, {3, 2}};
  const struct {
    int32_t x, y;
  } origenes[] = {{20000, 30000}, {-5000000, -7000000}};
  for (const int32_t unidades : {10, 100, 1000}) {
    for (const auto& o : origenes) {
      for (const auto& pl : planos) {
        SCOPED_TRACE(std::to_string(unidades) + " units, plane " + std::to_string(pl.a) + " " +
                     std::to_string(pl.b) + " at " + std::to_string(o.x));
        const auto z = [&](int32_t x, int32_t y) {
          return 100001 + pl.a * (x - o.x) + pl.b * (y - o.y);  // odd at even offsets
        };
        const mdt::Model m = mdt_prueba::rejilla(8, 1000, o.x, o.y, z);
        // Lines through the sheet's middle and two other places, each 2 L
        // long along the contour (-b, a), in both directions, codes 10
        // (ground falls to the right) and 20 (rises to the right).
        const int32_t ux = pl.a == 0 && pl.b == 0 ? 1 : -pl.b, uy = pl.a == 0 && pl.b == 0 ? 0 : pl.a;
        std::string t;
        std::vector<int> esperado;
        int n = 0;
        for (const auto& [cx, cy] : std::vector<std::pair<int32_t, int32_t>>{{4000, 4000}, {2500, 5500}, {6000, 1500}}) {
          const int32_t x = o.x + cx, y = o.y + cy, l = 400;
          const auto p = [&](int32_t s) {
            const int32_t px = x + s * l * ux, py = y + s * l * uy;
            return std::to_string(px) + " " + std::to_string(py) + " " + std::to_string(z(x, y));
          };
          for (const char* codigo : {"10", "20"}) {
            const bool cae = codigo[0] == '1';
            const bool llano = pl.a == 0 && pl.b == 0;
            t += linea(codigo, {p(-1), p(1)});  // ground rises to its right
            if (cae && !llano) esperado.push_back(n);
            ++n;
            t += linea(codigo, {p(1), p(-1)});  // ground falls to its right
            if (!cae && !llano) esperado.push_back(n);
            ++n;
          }
        }
        Dibujo d(t);
        const std::string modelo = d.dir.file("m.mdt");
        mdt_prueba::escribe(modelo, m);
        const std::string cae = lista(d, {10}, "cae.tab"), sube = lista(d, {20}, "sube.tab");
        const std::string tareas = d.dir.file("talud.task.xml");
        int32_t cuenta = -1;
        const int32_t desplazamiento = 0, minima = 0;
        ASSERT_EQ(PatronTalud(d.ruta.c_str(), modelo.c_str(), cae.c_str(), sube.c_str(), tareas.c_str(), &cuenta,
                              &unidades, &desplazamiento, &minima),
                  0);
        EXPECT_EQ(entidades_de(tareas), esperado);
        EXPECT_EQ(cuenta, static_cast<int32_t>(esperado.size()));
      }
    }
  }
}

TEST(PatronTalud, FailuresBeforeTheTaskFile) {
  Dibujo d(linea("10", {"5000 1000 5000", "5000 3000 5000"}));
  const std::string modelo = d.dir.file("m.mdt");
  mdt_prueba::escribe(modelo, ladera());
  const std::string l = lista(d, {10}), falta = d.dir.file("falta.tab"), tareas = d.dir.file("t.task.xml");
  const int32_t unidades = 1000, cero = 0, desplazamiento = 0, minima = 0;
  struct Caso {
    std::string dibujo, modelo, cae, sube, tareas;
    const int32_t* unidades;
    int32_t esperado;
  } casos[] = {
      {d.dir.file("falta.bin"), modelo, l, l, tareas, &unidades, 2},
      {d.ruta, d.dir.file("falta.mdt"), l, l, tareas, &unidades, 3},
      {d.ruta, modelo, falta, l, tareas, &unidades, 97},
      {d.ruta, modelo, l, falta, tareas, &unidades, 98},
      {d.ruta, modelo, l, l, d.dir.file("no/hay/t.task.xml"), &unidades, 103},
      {d.ruta, modelo, l, l, tareas, &cero, 96},
  };
  for (const Caso& c : casos) {
    int32_t cuenta = -1;
    EXPECT_EQ(PatronTalud(c.dibujo.c_str(), c.modelo.c_str(), c.cae.c_str(), c.sube.c_str(), c.tareas.c_str(),
                          &cuenta, c.unidades, &desplazamiento, &minima),
              c.esperado);
    EXPECT_EQ(cuenta, 0);
    EXPECT_FALSE(std::filesystem::exists(tareas)) << c.esperado;
  }
}

// ---- contour check ----------------------------------------------------------

TEST(ComprobacionCurvas, PointsOutsideTheirTrianglesHeights) {
  // Cell (0, 0) - (100, 100) sloping from height 0 to 200, cell (100, 0) -
  // (200, 100) between them, cell (200, 0) - (300, 100) flat at 50.
  const mdt::Model m = mdt_prueba::modelo({{0, 0, 0}, {100, 0, 100}, {100, 100, 200}, {0, 100, 100}, {200, 0, 50},
                                           {200, 100, 50}, {300, 0, 50}, {300, 100, 50}},
                                          {{1, 2, 3}, {1, 3, 4}, {2, 5, 6}, {2, 6, 3}, {5, 7, 8}, {5, 8, 6}});
  const std::string t =
      linea("7", {"60 20 202", "60 20 203", "60 20 -2", "60 20 -3", "0 0 0"}) +  // sloping, tolerance 8: 2
      linea("7", {"250 50 58", "250 50 59", "250 50 42", "250 50 41"}) +            // flat, on a shared edge
      linea("7", {"500 500 1000"}) +                                                // outside: not judged
      linea("8", {"60 20 999"}) + linea("7", {"60 20 999"}, " ");
  Dibujo d(t);
  mdt_prueba::escribe(d.dir.file("m.MDT2"), m);
  const std::string codigos = lista(d, {7}), tareas = d.dir.file("c.task.xml");
  int32_t cuenta = -1;
  const int32_t unidades = 1000, desplazamiento = 10, tolerancia = 8;
  ASSERT_EQ(comprueba_curvas(d.ruta.c_str(), d.dir.file("m.MDT2"), codigos.c_str(), tareas.c_str(), &cuenta,
                             &unidades, &desplazamiento, &tolerancia),
            0);
  const std::string c = "Curvas";
  EXPECT_EQ(red_prueba::items(tareas, d.ruta),
            goto_point(2, c, "ERROR (id=0)(np=1) punto mal en Z=0.203 entre Z1=0.000 y Z2=0.200",
                       "0.060 10.020 0.203", {0}) +
                goto_point(2, c, "ERROR (id=0)(np=3) punto mal en Z=-0.003 entre Z1=0.000 y Z2=0.200",
                           "0.060 10.020 -0.003", {0}) +
                goto_point(2, c, "ERROR (id=1)(np=1) punto mal en Z=0.059 entre Z1=0.050 y Z2=0.050",
                           "0.250 10.050 0.059", {1}) +
                goto_point(2, c, "ERROR (id=1)(np=3) punto mal en Z=0.041 entre Z1=0.050 y Z2=0.050",
                           "0.250 10.050 0.041", {1}));
  EXPECT_EQ(cuenta, 4);
  red_prueba::valida_xml(tareas);
}

// ---- LimiteMDT --------------------------------------------------------------

TEST(LimiteMdt, AppendsFourRectanglesSplitAtTheCentre) {
  Dibujo d(linea("5", {"1 1 1", "2 2 2"}));
  std::string ruta = d.dir.file("hoja.BIN  ");  // padded buffer, another extension
  const int32_t x1 = 0, y1 = 0, x2 = 100, y2 = 50, xc = 40, yc = 50;
  EXPECT_EQ(LimiteMDT(ruta.data(), &x1, &y1, &x2, &y2, &xc, &yc), 0);
  EXPECT_EQ(std::string(ruta.c_str()), d.ruta);
  const auto p = puntos_de(d.ruta);
  ASSERT_EQ(p.size(), 5u);
  using P = std::vector<vexo::Point>;
  // The second and third rectangles have no height: their repeated corners
  // collapse as any new entity's do.
  EXPECT_EQ(p[1], (P{{0, 0, 0}, {0, 50, 0}, {40, 50, 0}, {40, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(p[2], (P{{0, 50, 0}, {40, 50, 0}, {0, 50, 0}}));
  EXPECT_EQ(p[3], (P{{40, 50, 0}, {100, 50, 0}, {40, 50, 0}}));
  EXPECT_EQ(p[4], (P{{40, 0, 0}, {40, 50, 0}, {100, 50, 0}, {100, 0, 0}, {40, 0, 0}}));
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(d.ruta));
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(f.entidades[i]->Codigo(), "3000");

  Dibujo cortado(linea("5", {"1 1 1"}) + "record code=\"5\"\n  point 1 1 1\n  cut 50\nend\n");
  const std::string antes = cortado.bytes();
  EXPECT_EQ(LimiteMDT(cortado.ruta.data(), &x1, &y1, &x2, &y2, &xc, &yc), 2);
  EXPECT_EQ(cortado.bytes(), antes);
}

// ---- BinTrans ---------------------------------------------------------------

class BinTransTest : public ::testing::Test {};

// 3 x 3 vertices 1000 apart from (0, 0); vertex 5 is the centre (1000, 1000).
mdt::Model cuadricula() {
  return mdt_prueba::rejilla(2, 1000, 0, 0, [](int32_t, int32_t) { return 0; });
}

TEST_F(BinTransTest, RubberSheetingMovesPointsWithTheirTriangles) {
  Dibujo d(linea("1", {"1000 1000 5", "500 1000 6", "1000 500 7", "250 250 8", "2000 2000 9", "5000 5000 10"}) +
           linea("1", {"0 0 0", "1 1 1"}, " ") + texto("2", "texto", "1000 1000 3"));
  const std::string modelo = d.dir.file("m.mdt");
  mdt_prueba::escribe(modelo, cuadricula());
  const std::string parametros = d.escribe("p.txt",
                                           "1000 1000 5 1007 1000\r\n"   // replaced by the later line
                                           "1000 1000 5 1010 1000\r\n"
                                           "1000 1000 99 0 0\r\n"        // no such vertex
                                           "0 0 1 50 50\r\n"             // vertex 1 at (0, 0) moves too
                                           "2000 0 3 9 9\r\n"            // vertex 3 is at (0, 2000): skipped
                                           "1 2 3 4\r\n1 2 3 4 5 6\r\n");  // not five fields
  const std::string salida = d.dir.file("t.bin");
  ASSERT_EQ(BinTrans(parametros.c_str(), modelo.c_str(), d.ruta.c_str(), salida.c_str(), 7), 0);
  using P = std::vector<vexo::Point>;
  const auto p = puntos_de(salida);
  ASSERT_EQ(p.size(), 2u);  // the deleted record dropped
  EXPECT_EQ(p[0], (P{{1010, 1000, 5}, {505, 1000, 6}, {1005, 500, 7}, {290, 287, 8}, {2000, 2000, 9},
                     {5000, 5000, 10}}));
  EXPECT_EQ(p[1].front(), (vexo::Point{1010, 1000, 3}));
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(salida));
  EXPECT_EQ(f.entidades[1]->DameTexto(), "texto");
  EXPECT_EQ(f.entidades[0]->cabecera.extents, vexo::point_extents(p[0]));

  // The list is the call's own: a parameter file with no line of its own
  // moves nothing, whatever an earlier call read.
  const std::string vacio = d.escribe("vacio.txt", "");
  ASSERT_EQ(BinTrans(vacio.c_str(), modelo.c_str(), d.ruta.c_str(), salida.c_str(), 7), 0);
  EXPECT_EQ(puntos_de(salida)[0][0], (vexo::Point{1000, 1000, 5}));
}

TEST_F(BinTransTest, WithoutMovesTheRecordsAreCopied) {
  const std::string vivo = linea("1", {"123 456 5", "1999 1 6"}) + texto("2", "x", "700 300 3");
  Dibujo d(vivo + linea("1", {"0 0 0", "1 1 1"}, " "));
  const std::string modelo = d.dir.file("m.mdt");
  mdt_prueba::escribe(modelo, cuadricula());
  const std::string parametros = d.escribe("p.txt", "5 5 5 5 5\n");  // vertex 5 is not at (5, 5)
  const std::string salida = d.dir.file("t.bin");
  for (const int32_t modo : {7, 0, 3}) {
    ASSERT_EQ(BinTrans(parametros.c_str(), modelo.c_str(), d.ruta.c_str(), salida.c_str(), modo), 0) << modo;
    EXPECT_EQ(testsupport::read_file(salida), Dibujo(vivo).bytes()) << modo;
  }
}

TEST_F(BinTransTest, SameFileIsRewrittenThroughATemporaryFile) {
  Dibujo d(linea("1", {"1 1 1", "2 2 2"}) + linea("1", {"0 0 0", "1 1 1"}, " ") + texto("2", "x", "7 3 3"));
  const std::string antes = d.bytes();
  ASSERT_EQ(BinTrans(nullptr, nullptr, d.ruta.c_str(), d.ruta.c_str(), 0), 0);
  EXPECT_EQ(d.bytes(), Dibujo(linea("1", {"1 1 1", "2 2 2"}) + texto("2", "x", "7 3 3")).bytes());
  EXPECT_EQ(d.ficheros(), std::vector<std::string>{"hoja.bin"});
  // The same file under another name of the folder (the resolver's case).
  std::string otra = d.dir.file("HOJA.BIN");
  ASSERT_EQ(BinTrans(nullptr, nullptr, otra.c_str(), d.ruta.c_str(), 0), 0);
  EXPECT_EQ(d.ficheros(), std::vector<std::string>{"hoja.bin"});
}

TEST_F(BinTransTest, Failures) {
  const std::string bueno = linea("1", {"1 1 1", "2 2 2"});
  const std::string con_a = bueno + "record kind=A code=\"9\"\nend\n" + linea("1", {"3 3 3"});
  const std::string cortado = bueno + "record code=\"5\"\n  point 1 1 1\n  cut 50\nend\n";
  Dibujo d(bueno);
  const std::string modelo = d.dir.file("m.mdt"), salida = d.dir.file("t.bin"), p = d.escribe("p.txt", "");
  mdt_prueba::escribe(modelo, cuadricula());
  struct Caso {
    const char* que;
    std::string dibujo;
    bool en_sitio;
    std::string parametros, modelo;
    int32_t modo, esperado;
    std::string queda;  // what the output holds afterwards (the input's bytes when in place)
  } casos[] = {
      {"parameters missing", bueno, false, d.dir.file("no.txt"), modelo, 7, 1, "none"},
      {"model missing", bueno, false, p, d.dir.file("no.mdt"), 7, 2, "none"},
      {"an 'A' record", con_a, false, p, modelo, 0, 5, Dibujo(bueno).bytes()},
      {"an 'A' record in place", con_a, true, p, modelo, 0, 5, Dibujo(con_a).bytes()},
      {"damaged in place", cortado, true, p, modelo, 0, 3, Dibujo(cortado).bytes()},
  };
  for (const Caso& c : casos) {
    Dibujo e(c.dibujo);
    std::remove(salida.c_str());
    const std::string destino = c.en_sitio ? e.ruta : salida;
    EXPECT_EQ(BinTrans(c.parametros.c_str(), c.modelo.c_str(), e.ruta.c_str(), destino.c_str(), c.modo),
              c.esperado)
        << c.que;
    if (c.queda == "none") {
      EXPECT_FALSE(std::filesystem::exists(destino)) << c.que;
    } else {
      EXPECT_EQ(testsupport::read_file(destino), c.queda) << c.que;
    }
    EXPECT_EQ(e.ficheros(), std::vector<std::string>{"hoja.bin"}) << c.que;  // no temporary file left
  }
  // The input is opened first: a missing one creates no output.
  std::remove(salida.c_str());
  EXPECT_EQ(BinTrans(p.c_str(), modelo.c_str(), d.dir.file("no.bin").c_str(), salida.c_str(), 0), 3);
  EXPECT_FALSE(std::filesystem::exists(salida));
}

}  // namespace
