// The topology file and the error drawing of small drawings, as dumps.
#include <gtest/gtest.h>

#include "fixtures_nodalex.h"

namespace {

using fixtures::linea_xy;
using fixtures::texto;
using Lineas = std::vector<std::string>;

struct Caso {
  const char* nombre;
  std::vector<fixtures::Elemento> elementos;
  Lineas topologia;
  Lineas errores;  // with NOAREA, NOCEN and ERRCEN on
  fixtures::Llamada cuentas;
};

const fixtures::Elemento kCuadrado = linea_xy({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
const fixtures::Elemento kMarco3000 = linea_xy({{0, 0}, {0, 3000}, {3000, 3000}, {3000, 0}, {0, 0}});
const fixtures::Elemento kIsla = linea_xy({{1000, 1000}, {1000, 2000}, {2000, 2000}, {2000, 1000}, {1000, 1000}});

std::vector<Caso> casos() {
  return {
      {"linea_cerrada_horaria",
       {kCuadrado},
       {"P 1 int=500,500 ext=0,0,1000,1000 test=500,500 area=100.0000 v=5 cen=- holes=0 refs=+L0"},
       {"NOCEN n=5 ext=0,0,0,1000,1000,0 first=0,0,0 last=0,0,0 words=0,0,0 links=0",
        "NOAREA n=5 ext=0,0,0,1000,1000,0 first=0,0,0 last=0,0,0 words=1100315,140509,0 links=0"},
       {0, 1, 1, 0}},
      {"linea_cerrada_antihoraria",
       {linea_xy({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}), texto(10, 10)},
       {"P 1 int=500,500 ext=0,0,1000,1000 test=10,10 area=100.0000 v=5 cen=T1 holes=0 refs=-L0"},
       {},
       {0, 0, 0, 0}},
      // The shared line is referenced by both polygons with opposite signs;
      // equal areas keep their tracing order; the common outer ring is
      // nobody's hole.
      {"dos_cuadrados",
       {linea_xy({{1000, 0}, {0, 0}, {0, 1000}, {1000, 1000}}), linea_xy({{1000, 1000}, {1000, 0}}),
        linea_xy({{1000, 1000}, {2000, 1000}, {2000, 0}, {1000, 0}}), texto(500, 500), texto(1500, 500)},
       {"P 1 int=1500,500 ext=1000,0,2000,1000 test=1500,500 area=100.0000 v=5 cen=T4 holes=0 refs=-L1,+L2",
        "P 2 int=500,500 ext=0,0,1000,1000 test=500,500 area=100.0000 v=5 cen=T3 holes=0 refs=+L0,+L1"},
       {},
       {0, 0, 0, 0}},
      // The island's text is the island's centroid, not the frame's.
      {"isla",
       {kMarco3000, kIsla, texto(1500, 1500), texto(500, 500)},
       {"P 1 int=1500,1500 ext=0,0,3000,3000 test=500,500 area=900.0000 v=5 cen=T3 holes=1 refs=+L0",
        "H 1 int=1500,1500 ext=1000,1000,2000,2000 test=500,500 area=-100.0000 v=5 refs=-L1",
        "P 2 int=1500,1500 ext=1000,1000,2000,2000 test=1500,1500 area=100.0000 v=5 cen=T2 holes=0 refs=+L1"},
       {},
       {0, 0, 0, 0}},
      // A contains B contains C: C's ring is a direct hole of B only.
      {"islas_anidadas",
       {linea_xy({{0, 0}, {0, 5000}, {5000, 5000}, {5000, 0}, {0, 0}}),
        linea_xy({{1000, 1000}, {1000, 4000}, {4000, 4000}, {4000, 1000}, {1000, 1000}}),
        linea_xy({{2000, 2000}, {2000, 3000}, {3000, 3000}, {3000, 2000}, {2000, 2000}}), texto(2500, 2500),
        texto(1500, 1500), texto(500, 500)},
       {"P 1 int=2500,2500 ext=0,0,5000,5000 test=500,500 area=2500.0000 v=5 cen=T5 holes=1 refs=+L0",
        "H 1 int=2500,2500 ext=1000,1000,4000,4000 test=500,500 area=-900.0000 v=5 refs=-L1",
        "P 2 int=2500,2500 ext=1000,1000,4000,4000 test=1500,1500 area=900.0000 v=5 cen=T4 holes=1 refs=+L1",
        "H 2 int=2500,2500 ext=2000,2000,3000,3000 test=1500,1500 area=-100.0000 v=5 refs=-L2",
        "P 3 int=2500,2500 ext=2000,2000,3000,3000 test=2500,2500 area=100.0000 v=5 cen=T3 holes=0 refs=+L2"},
       {},
       {0, 0, 0, 0}},
      // A dangling line is traced out and back: a NOAREA ring.
      {"linea_colgante",
       {kCuadrado, linea_xy({{0, 0}, {300, 300}, {500, 400}}), texto(900, 100)},
       {"P 1 int=500,500 ext=0,0,1000,1000 test=900,100 area=100.0000 v=5 cen=T2 holes=0 refs=+L0"},
       {"NOAREA n=5 ext=0,0,0,500,400,0 first=0,0,0 last=0,0,0 words=0,0,0 links=0"},
       {0, 1, 0, 0}},
      // Two copies of one line: the polygon takes one, the two copies make a
      // NOAREA ring, and nothing is stitched across them.
      {"lineas_duplicadas",
       {linea_xy({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}), linea_xy({{1000, 0}, {0, 0}}),
        linea_xy({{1000, 0}, {0, 0}}), texto(500, 500)},
       {"P 1 int=500,500 ext=0,0,1000,1000 test=500,500 area=100.0000 v=5 cen=T3 holes=0 refs=+L0,+L2"},
       {"NOAREA n=3 ext=0,0,0,1000,0,0 first=0,0,0 last=0,0,0 words=0,0,0 links=0"},
       {0, 1, 0, 0}},
      // Reversed copies tie on node and azimuth with opposite signs.
      {"lineas_duplicadas_invertidas",
       {linea_xy({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}), linea_xy({{1000, 0}, {0, 0}}),
        linea_xy({{0, 0}, {1000, 0}}), texto(500, 500)},
       {"P 1 int=500,500 ext=0,0,1000,1000 test=500,500 area=100.0000 v=5 cen=T3 holes=0 refs=+L0,+L1"},
       {"NOAREA n=3 ext=0,0,0,1000,0,0 first=0,0,0 last=0,0,0 words=0,0,0 links=0"},
       {0, 1, 0, 0}},
      // A duplicated shared side: each square takes one copy, the copies
      // make a NOAREA ring between them.
      {"lado_comun_duplicado",
       {linea_xy({{1000, 0}, {0, 0}, {0, 1000}, {1000, 1000}}), linea_xy({{1000, 1000}, {1000, 0}}),
        linea_xy({{1000, 1000}, {2000, 1000}, {2000, 0}, {1000, 0}}), linea_xy({{1000, 1000}, {1000, 0}}),
        texto(500, 500), texto(1500, 500)},
       {"P 1 int=1500,500 ext=1000,0,2000,1000 test=1500,500 area=100.0000 v=5 cen=T5 holes=0 refs=-L1,+L2",
        "P 2 int=500,500 ext=0,0,1000,1000 test=500,500 area=100.0000 v=5 cen=T4 holes=0 refs=+L0,+L3"},
       {"NOAREA n=3 ext=1000,0,0,1000,1000,0 first=1000,0,0 last=1000,0,0 words=0,0,0 links=0"},
       {0, 1, 0, 0}},
      // Texts by ascending y: one on a (vertical) edge is not taken, the next
      // inside is; the rest are stray.
      {"textos",
       {kCuadrado, texto(500, 600), texto(0, 200), texto(400, 300), texto(2000, 2000)},
       {"P 1 int=500,500 ext=0,0,1000,1000 test=400,300 area=100.0000 v=5 cen=T3 holes=0 refs=+L0"},
       {"ERRCEN n=6 ext=-100,100,7,100,300,7 first=0,200,7 last=0,200,7 words=0,0,0 links=0",
        "ERRCEN n=6 ext=400,500,7,600,700,7 first=500,600,7 last=500,600,7 words=0,0,0 links=0",
        "ERRCEN n=6 ext=1900,1900,7,2100,2100,7 first=2000,2000,7 last=2000,2000,7 words=0,0,0 links=0"},
       {0, 0, 0, 3}},
      // A text on a hole's edge may be the surrounding polygon's centroid.
      {"texto_en_borde_de_hueco",
       {kMarco3000, kIsla, texto(1000, 1500)},
       {"P 1 int=1500,1500 ext=0,0,3000,3000 test=1000,1500 area=900.0000 v=5 cen=T2 holes=1 refs=+L0",
        "H 1 int=1500,1500 ext=1000,1000,2000,2000 test=1000,1500 area=-100.0000 v=5 refs=-L1",
        "P 2 int=1500,1500 ext=1000,1000,2000,2000 test=1500,1500 area=100.0000 v=5 cen=- holes=0 refs=+L1"},
       {"NOCEN n=5 ext=1000,1000,0,2000,2000,0 first=1000,1000,0 last=1000,1000,0 words=0,0,0 links=0",
        "NOAREA n=5 ext=1000,1000,0,2000,2000,0 first=1000,1000,0 last=1000,1000,0 words=1100315,140509,0 links=0"},
       {0, 1, 1, 0}},
      // Interior point of a U whose extents centre lies in the gap: the
      // midpoint of the two leftmost crossings.
      {"forma_u",
       {linea_xy({{0, 0}, {0, 3000}, {1000, 3000}, {1000, 1000}, {2000, 1000}, {2000, 3000}, {3000, 3000},
                  {3000, 0}, {0, 0}}),
        texto(2500, 2500)},
       {"P 1 int=500,1500 ext=0,0,3000,3000 test=2500,2500 area=700.0000 v=9 cen=T1 holes=0 refs=+L0"},
       {},
       {0, 0, 0, 0}},
      // Two boundaries leave N = (0, 0) eastwards in one azimuth, the lower
      // one listed first: in the first case apart from the start, one
      // exactly east to (1e9, 0) and one to (1e9, -70), 7e-8 radian apart;
      // in the second along a first segment they share, then straight on or
      // down to (1e9, -70). They close a thin triangle with the frame's east
      // side; a frame split by a line from N westwards closes the north and
      // the south faces. The trace starts at the frame's west node and goes
      // round the north face to N: each face is a polygon of its own area
      // holding its own text.
      {"salen_en_un_mismo_acimut",
       {linea_xy({{-1000000000, 0}, {-1000000000, -1000000000}, {1000000000, -1000000000}, {1000000000, -70}}),
        linea_xy({{0, 0}, {1000000000, -70}}), linea_xy({{0, 0}, {1000000000, 0}}),
        linea_xy({{1000000000, -70}, {1000000000, 0}}),
        linea_xy({{1000000000, 0}, {1000000000, 1000000000}, {-1000000000, 1000000000}, {-1000000000, 0}}),
        linea_xy({{0, 0}, {-1000000000, 0}}), texto(500000000, -10), texto(0, 500000000), texto(0, -500000000)},
       {"P 1 int=0,500000000 ext=-1000000000,0,1000000000,1000000000 test=0,500000000 area=200000000000000.0000 v=6 "
        "cen=T7 holes=0 refs=-L4,-L2,+L5",
        "P 2 int=0,-500000000 ext=-1000000000,-1000000000,1000000000,0 test=0,-500000000 area=199999996500000.0000 "
        "v=6 cen=T8 holes=0 refs=-L5,+L1,-L0",
        "P 3 int=750000000,-35 ext=0,-70,1000000000,0 test=500000000,-10 area=3500000.0000 v=4 cen=T6 holes=0 "
        "refs=-L1,+L2,-L3"},
       {},
       {0, 0, 0, 0}},
      {"salen_juntas_y_se_separan",
       {linea_xy({{-1000000000, 0}, {-1000000000, -1000000000}, {1000000000, -1000000000}, {1000000000, -70}}),
        linea_xy({{0, 0}, {500000000, 0}, {1000000000, -70}}),
        linea_xy({{0, 0}, {500000000, 0}, {1000000000, 0}}), linea_xy({{1000000000, -70}, {1000000000, 0}}),
        linea_xy({{1000000000, 0}, {1000000000, 1000000000}, {-1000000000, 1000000000}, {-1000000000, 0}}),
        linea_xy({{0, 0}, {-1000000000, 0}}), texto(900000000, -10), texto(0, 500000000), texto(0, -500000000)},
       {"P 1 int=0,500000000 ext=-1000000000,0,1000000000,1000000000 test=0,500000000 area=200000000000000.0000 v=7 "
        "cen=T7 holes=0 refs=-L4,-L2,+L5",
        "P 2 int=0,-500000000 ext=-1000000000,-1000000000,1000000000,0 test=0,-500000000 area=199999998250000.0000 "
        "v=7 cen=T8 holes=0 refs=-L5,+L1,-L0",
        "P 3 int=875000000,-35 ext=0,-70,1000000000,0 test=900000000,-10 area=1750000.0000 v=6 cen=T6 holes=0 "
        "refs=-L1,+L2,-L3"},
       {},
       {0, 0, 0, 0}},
      // The ring touches the centre line at a vertex left of the body: the two
      // leftmost crossings enclose nothing, the next pair does.
      {"vertice_tangente",
       {linea_xy({{0, 1000}, {-500, 2000}, {3000, 2000}, {3000, 0}, {2000, 0}, {2000, 1500}, {500, 1500},
                  {0, 1000}}),
        texto(2500, 500)},
       {"P 1 int=2500,1000 ext=-500,0,3000,2000 test=2500,500 area=337.5000 v=8 cen=T1 holes=0 refs=+L0"},
       {},
       {0, 0, 0, 0}},
  };
}

class TopologiaDeDibujos : public testing::TestWithParam<Caso> {};

TEST_P(TopologiaDeDibujos, FicheroTopologicoYDibujoDeErrores) {
  const Caso& c = GetParam();
  fixtures::Trabajo t;
  t.prepara(c.elementos);
  const fixtures::Llamada l = t.ejecuta(1, 1, 1);
  EXPECT_EQ(l.resultado, 0);
  EXPECT_EQ(fixtures::vuelca_topologia(t.topologia(), t.dibujo()), c.topologia);
  EXPECT_EQ(fixtures::vuelca_errores(t.errores()), c.errores);
  EXPECT_EQ(l.noarea, c.cuentas.noarea);
  EXPECT_EQ(l.nocen, c.cuentas.nocen);
  EXPECT_EQ(l.errcen, c.cuentas.errcen);
}

TEST_P(TopologiaDeDibujos, SinInterruptoresElDibujoDeErroresQuedaVacio) {
  const Caso& c = GetParam();
  fixtures::Trabajo t;
  t.prepara(c.elementos);
  const fixtures::Llamada l = t.ejecuta(0, 0, 0);
  EXPECT_EQ(l.resultado, 0);
  EXPECT_EQ(fixtures::vuelca_topologia(t.topologia(), t.dibujo()), c.topologia);
  EXPECT_EQ(testsupport::read_file(t.errores()), "");
  EXPECT_EQ(l.noarea + l.nocen + l.errcen, 0);
}

INSTANTIATE_TEST_SUITE_P(Dibujos, TopologiaDeDibujos, testing::ValuesIn(casos()),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
