// CambiarZaDiredazivu, PartirPoligonosPonerCodigoDeBorde and
// PartirPoligonosDuplicarDiredazivu driven by their parameter files.
#include <gtest/gtest.h>

#include "poligonos/poligonos.h"
#include "poligonos_prueba.h"

namespace {

using namespace poligonos_prueba;
using topologia_prueba::extension;

// ---- CambiarZaDiredazivu ---------------------------------------------------------

const std::vector<std::string> kAlturas = {
    linea("code=\"10\"", {"0 0 5", "100 0 7", "100 100 30", "0 100 2", "0 0 5"}),  // 0
    texto("code=\"5120\"", "A", "50 50 0"),                                        // 1: listed as -5120
    cuadrado("code=\"10\"", 200, 0, 100, -200000000),                              // 2: below the start
    texto("code=\"300\"", "B", "250 50 0", {"1 0 \"5120\""}),                      // 3: 5120 as secondary
    cuadrado("code=\"10\"", 400, 0, 100, 50),                                      // 4
    texto("code=\"777\"", "C", "450 50 0"),                                        // 5: not listed
    texto("code=\"5120\"", "D", "450 60 0"),                                       // 6: second enclosure
};

// Four enclosures from two topologies are handled in one call. A, B and D must change; C must not,
// since its code 777 is not listed.
TEST(CambiarZaDiredazivu, CentroidsOfListedCodesTakeTheHighestRingPoint) {
  Hoja h(kAlturas);
  // Each recinto pairs a ring row with a centroid row: 0 with 1, 2 with 3 and 4 with 5.
  h.topologia({recinto(h, 1, 9, 0, 1, extension(0, 0, 100, 100)), recinto(h, 2, 8, 2, 3, extension(200, 0, 300, 100)),
               recinto(h, 3, 7, 4, 5, extension(400, 0, 500, 100))});
  // The second topology reuses ring 4 with another centroid, row 6, so D changes only if the call
  // goes on to the second topology line of the parameter file.
  h.topologia({recinto(h, 1, 9, 4, 6, extension(400, 0, 500, 100))}, "b2.top");
  // The code is listed with a minus sign while the drawing holds 5120: the match must ignore the
  // sign, for main and secondary codes alike.
  const std::string lista = h.escribe("codigos.txt", "-5120\r\n");
  // The parameter file holds the drawing path first, then one line per topology with a number and
  // a path.
  const std::string parametros =
      h.escribe("param.txt", h.ruta + "\r\n7 " + h.dir.file("hoja.top") + "\r\n8 " + h.dir.file("b2.top") + "\r\n");
  CaptureStdout();
  ASSERT_EQ(CambiarZaDiredazivu(parametros.c_str(), lista.c_str()), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  auto esperado = kAlturas;
  // Ring 0 has the heights 5, 100's 7, 30 and 2; the highest, 30, replaces A's 0 while x and y
  // stay.
  esperado[1] = texto("code=\"5120\"", "A", "50 50 30");
  // The search for the maximum starts at -99999999. The points of ring 2 all lie at -200000000 and
  // never beat it, so B receives the start value itself. B qualifies through its secondary 5120,
  // its main code being 300.
  esperado[3] = texto("code=\"300\"", "B", "250 50 -99999999", {"1 0 \"5120\""});
  // D takes 50 from ring 4, while C keeps 0 in the same ring: the centroid's code decides, not the
  // ring.
  esperado[6] = texto("code=\"5120\"", "D", "450 60 50");
  // The whole drawing is compared, so a stray change to a ring or to C fails too. The heights are
  // changed in place: no record is deleted or appended.
  EXPECT_EQ(h.resumen(), resumen_de_texto(esperado));
}

TEST(CambiarZaDiredazivu, StatusesAndConsoleLines) {
  Hoja h(kAlturas);
  const std::string lista = h.escribe("codigos.txt", "5120\r\n");
  // The drawing named here exists and its topology does not, so this file gets past the opening of
  // the drawing and fails later.
  const std::string sin_topologia = h.escribe("p1.txt", h.ruta + "\r\n7 " + h.dir.file("no.top") + "\r\n");
  const std::string sin_dibujo = h.escribe("p2.txt", h.dir.file("no.bin") + "\r\n");
  const std::string no = h.dir.file("no.txt");
  struct Caso {
    std::string parametros, lista;
    int32_t estado;
    std::string consola;
  };
  // The order of the checks shows in the rows: the missing list wins over the missing topology in
  // the first one, and a topology that cannot be read gives 103 with nothing on the console.
  const Caso casos[] = {
      {sin_topologia, no, 1, "ERROR: No se puede abrir el fichero " + no + "\n"},
      {no, lista, 2, "ERROR: No se puede abrir el fichero " + no + "\n"},
      {sin_dibujo, lista, 3, "ERROR: No se puede abrir el fichero " + h.dir.file("no.bin") + "\n"},
      {sin_topologia, lista, 103, ""},
  };
  for (const Caso& c : casos) {
    CaptureStdout();
    EXPECT_EQ(CambiarZaDiredazivu(c.parametros.c_str(), c.lista.c_str()), c.estado);
    EXPECT_EQ(GetCapturedStdout(), c.consola);
  }
  // One drawing serves all the cases, so this single comparison proves that none of the failed
  // calls changed it.
  EXPECT_EQ(h.resumen(), resumen_de_texto(kAlturas));
}

// ---- PartirPoligonosPonerCodigoDeBorde -------------------------------------------

// The undivided drawing: enclosure 11 is the square (0,0)-(100,100), enclosure
// 22 the square (0,0)-(200,200) and one without centroid at (1000,1000).
const std::vector<std::string> kSinDividir = {
    cuadrado("code=\"11\"", 0, 0, 100),          // 0
    texto("code=\"200\"", "E1", "50 50 0"),       // 1
    cuadrado("code=\"22\"", 0, 0, 200),          // 2
    texto("code=\"200\"", "E2", "150 150 0"),     // 3
    cuadrado("code=\"22\"", 1000, 1000, 100),    // 4
};

// Rows 0, 1 and 3 are the ones that must change. Row 2 does count as a dividing line through its
// secondary 50, but the enclosure around it has no centroid; rows 4 to 6 lie inside both squares
// and are passed over for their own state, code or point count.
const std::vector<std::string> kDivisorias = {
    linea("code=\"50\"", {"40 50 0", "60 50 0", "60 90 0"}),                    // 0: in both
    linea("code=\"50\"", {"140 150 0", "160 150 0"}),                           // 1: in 22 only
    linea("code=\"300\"", {"1040 1050 0", "1060 1050 0"}, {"1 0 \"50\""}),       // 2: no centroid there
    linea("code=\"50\"", {"49 40 0", "51 40 0"}, {"1 0 \"11\""}),                // 3: already has 11
    borrado(linea("code=\"50\"", {"40 50 0", "60 50 0"})),                     // 4: deleted
    linea("code=\"60\"", {"40 50 0", "60 50 0"}),                               // 5: another code
    linea("code=\"50\"", {"50 50 0"}),                                           // 6: one point
};

// Each control file a test writes gets a name of its own.
struct Division {
  // The tables of cases build several control files before the first call runs. With one fixed
  // name, every row would end up reading the contents written last.
  int escritos = 0;
  // Both drawings are built before the constructor body runs, which needs the record offsets of b
  // to write its topologies.
  Hoja b{kSinDividir};
  Hoja a{kDivisorias};
  Division() {
    b.topologia({recinto(b, 1, 4, 0, 1, extension(0, 0, 100, 100))}, "e1.top");
    // The second enclosure has centroid -1, that is, none, which is what keeps row 2 of the
    // dividing lines unchanged.
    b.topologia({recinto(b, 1, 9, 2, 3, extension(0, 0, 200, 200)), recinto(b, 2, 1, 4, -1, extension(1000, 1000, 1100, 1100))},
                "e2.top");
  }
  // Control file: path of A, path of B, code of the dividing lines, then one "border topology"
  // line per enclosure. The defaults give the good case, so that a test changes just the argument
  // it is about.
  std::string parametros(const std::string& ruta_a, const std::string& ruta_b, const std::string& e2 = "e2.top",
                         const std::string& borde1 = "11", const std::string& borde2 = "22") {
    // The blanks around 50 are deliberate: the code must be understood with them.
    return a.escribe("Tren1_" + std::to_string(++escritos), ruta_a + "\r\n" + ruta_b + "\r\n 50 \r\n" + borde1 + " " +
                                  b.dir.file("e1.top") + "\r\n" + borde2 + " " + b.dir.file(e2) + "\r\n");
  }
};

TEST(PartirPoligonosPonerCodigoDeBorde, DividingLinesTakeTheBorderCodesAroundThem) {
  Division d;
  CaptureStdout();
  // A is edited and B is only read for its enclosures, so the two dumps are checked separately
  // below.
  ASSERT_EQ(PartirPoligonosPonerCodigoDeBorde(d.parametros(d.a.ruta, d.b.ruta).c_str()), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  auto esperado = kDivisorias;
  // Adding a code replaces the record: the old one stays in its place marked as deleted and the
  // new one goes to the end of the drawing.
  for (const int i : {0, 1, 3}) esperado[static_cast<std::size_t>(i)] = borrado(esperado[static_cast<std::size_t>(i)]);
  // Row 0 lies in both squares and gets both codes, in the order of the control file. It is
  // rewritten once: there is no intermediate copy carrying 11 alone.
  esperado.push_back(linea("code=\"50\"", {"40 50 0", "60 50 0", "60 90 0"}, {"1 0 \"11\"", "1 0 \"22\""}));
  // Row 1 runs from x 140 to 160 at y 150, outside the 100 square and inside the 200 one, so 22 is
  // its only new code.
  esperado.push_back(linea("code=\"50\"", {"140 150 0", "160 150 0"}, {"1 0 \"22\""}));
  // Row 3 came with 11, which is not repeated; 22 is added after it.
  esperado.push_back(linea("code=\"50\"", {"49 40 0", "51 40 0"}, {"1 0 \"11\"", "1 0 \"22\""}));
  EXPECT_EQ(d.a.resumen(), resumen_de_texto(esperado));
  EXPECT_EQ(d.b.resumen(), resumen_de_texto(kSinDividir));
}

// A job of six-digit codes keeps them: the divided drawing's topology looks
// for the border by its code text.
TEST(PartirPoligonosPonerCodigoDeBorde, BorderCodesKeepTheFormOfTheEnclosureLine) {
  Division d;
  // "e2.top" is the default value, spelled out just to reach the two border arguments after it.
  ASSERT_EQ(PartirPoligonosPonerCodigoDeBorde(d.parametros(d.a.ruta, d.b.ruta, "e2.top", "000011", "000022").c_str()), 0);
  auto esperado = kDivisorias;
  for (const int i : {0, 1, 3}) esperado[static_cast<std::size_t>(i)] = borrado(esperado[static_cast<std::size_t>(i)]);
  // The links carry the six digits as written in the control file; a code passed through a number
  // would come out as 11 and 22.
  esperado.push_back(linea("code=\"50\"", {"40 50 0", "60 50 0", "60 90 0"}, {"1 0 \"000011\"", "1 0 \"000022\""}));
  esperado.push_back(linea("code=\"50\"", {"140 150 0", "160 150 0"}, {"1 0 \"000022\""}));
  // 11 is there already in its plain form: only 22 is added.
  esperado.push_back(linea("code=\"50\"", {"49 40 0", "51 40 0"}, {"1 0 \"11\"", "1 0 \"000022\""}));
  EXPECT_EQ(d.a.resumen(), resumen_de_texto(esperado));
}

// Drawing A may be drawing B itself: the call reads B under the lock of its
// own edit of A instead of being refused by it.
TEST(PartirPoligonosPonerCodigoDeBorde, OneDrawingAsBothAAndB) {
  // The enclosures come first, so their rows keep the numbers 0 to 4 used by the topologies, and
  // the dividing lines move up by five.
  std::vector<std::string> juntos = kSinDividir;
  juntos.insert(juntos.end(), kDivisorias.begin(), kDivisorias.end());
  Hoja h{juntos};
  h.topologia({recinto(h, 1, 4, 0, 1, extension(0, 0, 100, 100))}, "e1.top");
  h.topologia({recinto(h, 1, 9, 2, 3, extension(0, 0, 200, 200)), recinto(h, 2, 1, 4, -1, extension(1000, 1000, 1100, 1100))},
              "e2.top");
  // The same path stands on the lines of A and of B.
  const std::string parametros = h.escribe("Tren1", h.ruta + "\r\n" + h.ruta + "\r\n 50 \r\n11 " + h.dir.file("e1.top") +
                                                        "\r\n22 " + h.dir.file("e2.top") + "\r\n");
  CaptureStdout();
  const int32_t r = PartirPoligonosPonerCodigoDeBorde(parametros.c_str());
  // The output is collected before the status is asserted, so that a failure can print what the
  // call wrote.
  const std::string consola = GetCapturedStdout();
  ASSERT_EQ(r, 0) << consola;
  EXPECT_EQ(consola, "");
  auto esperado = juntos;
  // Rows 0, 1 and 3 of the dividing lines, moved up by the five enclosure records.
  for (const std::size_t i : {5u, 6u, 8u}) esperado[i] = borrado(esperado[i]);
  esperado.push_back(linea("code=\"50\"", {"40 50 0", "60 50 0", "60 90 0"}, {"1 0 \"11\"", "1 0 \"22\""}));
  esperado.push_back(linea("code=\"50\"", {"140 150 0", "160 150 0"}, {"1 0 \"22\""}));
  esperado.push_back(linea("code=\"50\"", {"49 40 0", "51 40 0"}, {"1 0 \"11\"", "1 0 \"22\""}));
  // The new copies are the same as with two drawings, and the enclosure records in this same file
  // stay as they were.
  EXPECT_EQ(h.resumen(), resumen_de_texto(esperado));
}

TEST(PartirPoligonosPonerCodigoDeBorde, StatusesAndConsoleLines) {
  Division d;
  const std::string no_a = d.a.dir.file("no_a.bin"), no_b = d.b.dir.file("no_b.bin"), no = d.a.dir.file("no.txt");
  struct Caso {
    std::string parametros;
    int32_t estado;
    std::string consola;
  };
  // Statuses follow the order of opening: control file 2, drawing A 3, drawing B 4. The topology
  // comes last, and its 103 has no console line.
  const Caso casos[] = {
      {no, 2, "ERROR: No se puede abrir el fichero " + no + "\n"},
      {d.parametros(no_a, d.b.ruta), 3, "ERROR: No se puede abrir el fichero " + no_a + "\n"},
      {d.parametros(d.a.ruta, no_b), 4, "ERROR: No se puede abrir el fichero " + no_b + "\n"},
      {d.parametros(d.a.ruta, d.b.ruta, "no.top"), 103, ""},
  };
  for (const Caso& c : casos) {
    CaptureStdout();
    EXPECT_EQ(PartirPoligonosPonerCodigoDeBorde(c.parametros.c_str()), c.estado);
    EXPECT_EQ(GetCapturedStdout(), c.consola);
  }
  // In the last two cases A itself is a good drawing, yet it must come out with no line replaced,
  // even if the error is found after A was opened.
  EXPECT_EQ(d.a.resumen(), resumen_de_texto(kDivisorias));
}

// ---- PartirPoligonosDuplicarDiredazivu -------------------------------------------

const std::vector<std::string> kEntero = {
    cuadrado("code=\"22\"", 0, 0, 200),                          // 0
    texto("code=\"200\"", "K", "100 100 5", {"7 3 \"\""}),      // 1
};
const std::vector<std::string> kPartido = {
    cuadrado("code=\"22\"", 0, 0, 100),     // 0: new, no centroid
    cuadrado("code=\"22\"", 100, 0, 100),   // 1: new, no centroid
    cuadrado("code=\"22\"", 0, 100, 100),   // 2: has its centroid
    texto("code=\"200\"", "Z", "50 150 0"),  // 3
};

struct Duplicado {
  // Both control files draw on this one counter, so no name repeats within a test.
  int escritos = 0;
  Hoja b{kEntero};
  Hoja a{kPartido};
  Duplicado() {
    // The undivided square has K, row 1, as its centroid; this is the text that gets copied.
    b.topologia({recinto(b, 1, 4, 0, 1, extension(0, 0, 200, 200))}, "eb.top");
    // The first two pieces have no centroid and need a copy. The third already has Z, so K must
    // not be added to it.
    a.topologia({recinto(a, 1, 1, 0, -1, extension(0, 0, 100, 100)), recinto(a, 2, 1, 1, -1, extension(100, 0, 200, 100)),
                 recinto(a, 3, 1, 2, 3, extension(0, 100, 100, 200))},
                "ea.top");
  }
  // The second enclosure line names a missing topology: reading it would
  // fail, so the rounds must stop at the end of the shorter second file.
  std::string primero(const std::string& ruta_b) {
    return b.escribe("Tren1_" + std::to_string(++escritos), a.ruta + "\r\n" + ruta_b + "\r\n 50 \r\n22 " + b.dir.file("eb.top") + "\r\n22 " +
                                  b.dir.file("no.top") + "\r\n");
  }
  // The second control file holds the path of A and a "border topology" line. Its border has to
  // agree with the one in the first file; passing 23 provokes the mismatch.
  std::string segundo(const std::string& ruta_a, int borde = 22) {
    return a.escribe("Tren2_" + std::to_string(++escritos), ruta_a + "\r\n" + std::to_string(borde) + " " + a.dir.file("ea.top") + "\r\n");
  }
};

TEST(PartirPoligonosDuplicarDiredazivu, NewPolygonsGetACopyOfTheUndividedCentroid) {
  Duplicado d;
  CaptureStdout();
  ASSERT_EQ(PartirPoligonosDuplicarDiredazivu(d.primero(d.b.ruta).c_str(), d.segundo(d.a.ruta).c_str()), 0);
  EXPECT_EQ(GetCapturedStdout(), "");
  auto esperado = kPartido;
  // The copy keeps K's code, text, height 5 and link. Its x and y are the middle of the new
  // square, which recinto stores as the interior point: (0 + 100) / 2 = 50.
  esperado.push_back(texto("code=\"200\"", "K", "50 50 5", {"7 3 \"\""}));
  // The square from x 100 to 200 and y 0 to 100 gives (150, 50). The third piece adds nothing
  // after this.
  esperado.push_back(texto("code=\"200\"", "K", "150 50 5", {"7 3 \"\""}));
  EXPECT_EQ(d.a.resumen(), resumen_de_texto(esperado));
  EXPECT_EQ(d.b.resumen(), resumen_de_texto(kEntero));
}

// A stored centroid reference of 0 names no text: the polygon has no
// centroid and gets its copy like one whose reference is negative.
TEST(PartirPoligonosDuplicarDiredazivu, AReferenceOfZeroGetsACopy) {
  Duplicado d;
  auto sin_texto = recinto(d.a, 2, 1, 1, -1, extension(100, 0, 200, 100));
  // The helper turns a negative row into -1 and any other into a record offset, so the 0 has to be
  // set by hand afterwards.
  sin_texto.c.centroid = 0;
  // This overwrites the ea.top written by the constructor and must come before the call; the other
  // two pieces are unchanged.
  d.a.topologia({recinto(d.a, 1, 1, 0, -1, extension(0, 0, 100, 100)), sin_texto,
                 recinto(d.a, 3, 1, 2, 3, extension(0, 100, 100, 200))},
                "ea.top");
  ASSERT_EQ(PartirPoligonosDuplicarDiredazivu(d.primero(d.b.ruta).c_str(), d.segundo(d.a.ruta).c_str()), 0);
  auto esperado = kPartido;
  esperado.push_back(texto("code=\"200\"", "K", "50 50 5", {"7 3 \"\""}));
  esperado.push_back(texto("code=\"200\"", "K", "150 50 5", {"7 3 \"\""}));
  EXPECT_EQ(d.a.resumen(), resumen_de_texto(esperado));
}

// Drawing A may be drawing B itself: B's reading gives way to the edit of A
// in the same call instead of refusing it.
TEST(PartirPoligonosDuplicarDiredazivu, OneDrawingAsBothAAndB) {
  // The two undivided records come first, so the rows of the divided drawing move up by two:
  // pieces 2, 3 and 4, centroid 5.
  std::vector<std::string> juntos = kEntero;
  juntos.insert(juntos.end(), kPartido.begin(), kPartido.end());
  Hoja h{juntos};
  h.topologia({recinto(h, 1, 4, 0, 1, extension(0, 0, 200, 200))}, "eb.top");
  h.topologia({recinto(h, 1, 1, 2, -1, extension(0, 0, 100, 100)), recinto(h, 2, 1, 3, -1, extension(100, 0, 200, 100)),
               recinto(h, 3, 1, 4, 5, extension(0, 100, 100, 200))},
              "ea.top");
  // Here the first file has a single enclosure line, matching the single one of the second file.
  const std::string primero =
      h.escribe("Tren1", h.ruta + "\r\n" + h.ruta + "\r\n 50 \r\n22 " + h.dir.file("eb.top") + "\r\n");
  const std::string segundo = h.escribe("Tren2", h.ruta + "\r\n22 " + h.dir.file("ea.top") + "\r\n");
  CaptureStdout();
  const int32_t r = PartirPoligonosDuplicarDiredazivu(primero.c_str(), segundo.c_str());
  const std::string consola = GetCapturedStdout();
  ASSERT_EQ(r, 0) << consola;
  EXPECT_EQ(consola, "");
  // Copies are only appended: nothing is marked as deleted, not even K, which lives in the same
  // drawing.
  auto esperado = juntos;
  esperado.push_back(texto("code=\"200\"", "K", "50 50 5", {"7 3 \"\""}));
  esperado.push_back(texto("code=\"200\"", "K", "150 50 5", {"7 3 \"\""}));
  EXPECT_EQ(h.resumen(), resumen_de_texto(esperado));
}

TEST(PartirPoligonosDuplicarDiredazivu, StatusesAndConsoleLines) {
  Duplicado d;
  const std::string no = d.a.dir.file("no.txt"), no_a = d.a.dir.file("no_a.bin"), no_b = d.b.dir.file("no_b.bin");
  struct Caso {
    std::string primero, segundo;
    int32_t estado;
    std::string consola;
  };
  // The first control file and its drawing B give 2 and 3, the second file and its drawing A give
  // 4 and 5. Differing borders give 6, and the message names both, the first file's one first.
  const Caso casos[] = {
      {no, d.segundo(d.a.ruta), 2, "ERROR: No se puede abrir el fichero " + no + "\n"},
      {d.primero(no_b), d.segundo(d.a.ruta), 3, "ERROR: No se puede abrir el fichero " + no_b + "\n"},
      {d.primero(d.b.ruta), no, 4, "ERROR: No se puede abrir el fichero " + no + "\n"},
      {d.primero(d.b.ruta), d.segundo(no_a), 5, "ERROR: No se puede abrir el fichero " + no_a + "\n"},
      {d.primero(d.b.ruta), d.segundo(d.a.ruta, 23), 6, "ERROR: No coinciden los bordes de los topologicos 22 23\n"},
  };
  for (const Caso& c : casos) {
    CaptureStdout();
    EXPECT_EQ(PartirPoligonosDuplicarDiredazivu(c.primero.c_str(), c.segundo.c_str()), c.estado);
    EXPECT_EQ(GetCapturedStdout(), c.consola);
  }
  // The edit of A must not have begun in any of these cases, including the border mismatch, where
  // all the drawings exist.
  EXPECT_EQ(d.a.resumen(), resumen_de_texto(kPartido));
}

}  // namespace
