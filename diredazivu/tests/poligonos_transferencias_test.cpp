// Construcciones, Quintara and Pelmar2008 on small drawings with their
// topologies, compared as dumps.
#include <gtest/gtest.h>

#include <functional>

#include "poligonos/poligonos.h"
#include "poligonos_prueba.h"

namespace {

using namespace poligonos_prueba;
using topologia_prueba::extension;
using topologia_prueba::poligono;

// ---- Construcciones --------------------------------------------------------------

const std::vector<std::string> kEdificios = {
    linea("code=\"600\"", {"0 0 7", "100 0 7"}),                         // 0  A: 600 is half
    linea("code=\"600\"", {"100 0 0", "100 100 0"}),                     // 1
    linea("code=\"700\"", {"100 100 0", "0 100 0"}),                     // 2
    linea("code=\"800\"", {"0 100 0", "0 0 0"}),                         // 3
    linea("code=\"700\"", {"200 0 0", "450 0 0"}),                       // 4  B: 700 dominates
    linea("code=\"600\"", {"450 0 0", "300 0 0"}),                       // 5
    linea("code=\"600\"", {"0 200 0", "100 200 0"}),                     // 6  C: all 600
    linea("code=\"300\"", {"100 200 0", "0 200 0"}, {"1 0 \"600\""}),    // 7
    texto("code=\"900\"", "OLD", "50 200 0"),                            // 8  C's centroid
    linea("code=\"600\"", {"0 400 0", "100 400 0"}),                     // 9  D: all 600
    texto("code=\"900\"", "Casa grande", "50 400 0"),                    // 10 D's centroid
};

// Polygons A to D in the order of the edifice rows. A and B are given no centroid; C and D point
// at rows 8 and 10.
std::vector<topologia_prueba::RegistroTopo> topologia_edificios(const Hoja& h) {
  // New centroids are expected at these interior points, so each polygon gets its own by hand.
  auto con_interior = [](topologia_prueba::RegistroTopo r, int32_t x, int32_t y) {
    r.c.interior_x = x;
    r.c.interior_y = y;
    return r;
  };
  // A has 200 of its 400 units coded 600, exactly 50 %. B has 150 of 400, or 37.5 %, against 250
  // coded 700.
  return {con_interior(poligono(1, 10, {h.ref(0), h.ref(1), h.ref(2), h.ref(3)}), 50, 50),
          con_interior(poligono(2, 9, {h.ref(4), h.ref(5)}), 300, 0),
          con_interior(poligono(3, 8, {h.ref(6), h.ref(7)}, h.ref(8)), 50, 200),
          con_interior(poligono(4, 7, {h.ref(9)}, h.ref(10)), 50, 400)};
}

// Each case decides two things separately: whether a polygon is bounded enough by 600, and whether
// an existing centroid already says what would be written.
TEST(Construcciones, CentroidsOfPolygonsBoundedMostlyByTheBuildingCode) {
  const std::string largo(70, 'x');
  struct Caso {
    int32_t porcentaje;
    const char* codigo;
    std::string etiqueta;  // the text written
    bool poligono_a;       // A (600 is exactly half) passes
    bool cambia_d;         // D's centroid text differs from the label
  };
  // A's 50 % passes with 51 and fails with 52. With 30, B's 37.5 % would be enough by itself, but
  // 700 has the longer share, so B still gets no centroid.
  const Caso casos[] = {
      {51, "900", "Casa grande", true, false},  // 50 >= 50
      {52, "900", "Casa grande", false, false},
      {30, "901", "901", true, true},           // no label row: the code itself; B still none
      {51, "902", std::string(63, 'x'), true, true},  // a long label cut to 63 characters
  };
  for (const Caso& c : casos) {
    // The call edits the drawing, so each case starts from a new one with its own topology.
    Hoja h(kEdificios);
    h.topologia(topologia_edificios(h));
    // A label row is the text followed by its code; the quotes keep the blank of "Casa grande"
    // inside one field. There is no row for 901.
    const std::string etiquetas = h.escribe("etiquetas.txt", "\"Casa grande\" 900\r\n" + largo + " 902\r\n");
    const std::string codigos = h.escribe("codigos.txt", "600\r\n700\r\n800\r\n");
    // The topology argument is the drawing's own path in a writable copy, while the topology is
    // stored as hoja.top: the call has to change the extension itself.
    std::string top = h.ruta;
    ASSERT_EQ(Construcciones(h.ruta.c_str(), top.data(), 600, c.codigo, etiquetas.c_str(), codigos.c_str(),
                             c.porcentaje, 250, 0),
              0);
    const std::string codigo = std::string("code=\"") + c.codigo + "\"";
    auto esperado = kEdificios;
    // A had no centroid, so nothing is deleted. Its new text takes the height 7 of row 0.
    if (c.poligono_a) esperado.push_back(texto(codigo, c.etiqueta, "50 50 7"));
    // C is bounded by 600 alone, once as a secondary code, and passes at every percentage used
    // here. Its old text "OLD" never matches the label, so it is replaced in all the cases.
    esperado[8] = borrado(esperado[8]);
    esperado.push_back(texto(codigo, c.etiqueta, "50 200 0"));
    // With code 900 D already has the text "Casa grande" and is left untouched; with 901 or 902 it
    // is deleted and written anew, after C's.
    if (c.cambia_d) {
      esperado[10] = borrado(esperado[10]);
      esperado.push_back(texto(codigo, c.etiqueta, "50 400 0"));
    }
    EXPECT_EQ(h.resumen(), resumen_de_texto(esperado)) << c.porcentaje << " " << c.codigo;
  }
}

TEST(Construcciones, Statuses) {
  Hoja h(kEdificios);
  const std::string etiquetas = h.escribe("etiquetas.txt", "\"Casa\" 900\r\n");
  const std::string codigos = h.escribe("codigos.txt", "600\r\n");
  const std::string no = h.dir.file("no.txt");
  std::string top = h.ruta;
  EXPECT_EQ(Construcciones(h.dir.file("no.bin").c_str(), top.data(), 600, "900", etiquetas.c_str(), codigos.c_str(), 51, 250, 0), 2);
  // This must run before the topology is written below: its absence is what gives 3.
  EXPECT_EQ(Construcciones(h.ruta.c_str(), top.data(), 600, "900", etiquetas.c_str(), codigos.c_str(), 51, 250, 0), 3);
  h.topologia(topologia_edificios(h));
  // With drawing and topology in place, the two text files are told apart: 11 for the labels, 12
  // for the list of codes.
  EXPECT_EQ(Construcciones(h.ruta.c_str(), top.data(), 600, "900", no.c_str(), codigos.c_str(), 51, 250, 0), 11);
  EXPECT_EQ(Construcciones(h.ruta.c_str(), top.data(), 600, "900", etiquetas.c_str(), no.c_str(), 51, 250, 0), 12);
  EXPECT_EQ(h.resumen(), resumen_de_texto(kEdificios));
}

// ---- Quintara --------------------------------------------------------------------

const std::vector<std::string> kRecintos = {
    cuadrado("code=\"10\"", 0, 0, 100),                                  // 0  P1
    texto("code=\"200\"", "C1", "50 50 12", {"7 5 \"\""}),               // 1  P1's centroid, one link
    cuadrado("code=\"10\"", 200, 0, 100, 0, {"1 0 \"33\""}),             // 2  P2, already 33
    texto("code=\"200\"", "C2", "250 50 0"),                             // 3  P2's centroid, no link
    cuadrado("code=\"10\"", 400, 0, 100),                                // 4  P3, no centroid
    texto("code=\"400\"", "casa", "60 60 0"),                            // 5  in P1
    texto("code=\"400\"", "x", "70 70 0", {"7 9 \"\""}),                 // 6  in P1, table 7
    linea("code=\"400\"", {"10 10 0", "20 20 0", "30 30 0"}),            // 7  middle vertex in P1
    "record kind=A code=\"400\"\nend\n",                                // 8  header only
    texto("code=\"400\"", "casa", "250 60 0"),                           // 9  in P2
    texto("code=\"400\"", "casa", "260 60 0"),                           // 10 in P2
    texto("code=\"400\"", "y", "1000 1000 0"),                           // 11 in no polygon
    linea("code=\"400\"", {"0 10 0", "20 30 0", "30 40 0", "41 51 0"}),  // 12 even: (25, 35) in P1
};

// Drawing and topology shared by the mode tests. P1 has a centroid with a link, P2 one without,
// and P3 has no centroid, so each mode meets polygons it must skip.
struct Recintos : Hoja {
  Recintos() : Hoja(kRecintos) {
    topologia({recinto(*this, 1, 9, 0, 1, extension(0, 0, 100, 100)), recinto(*this, 2, 8, 2, 3, extension(200, 0, 300, 100)),
               recinto(*this, 3, 7, 4, -1, extension(400, 0, 500, 100)),
               recinto(*this, 4, 6, 0, 1, extension(0, 0, 100, 100))});  // P1's line bounds a second polygon
  }
  // The call takes writable path buffers, so it gets fresh copies each time and `ruta` stays good
  // for the dump.
  int32_t quintara(int32_t modo, const char* codigo, const std::string& tabla = "") {
    std::string dibujo = ruta, top = ruta;
    return Quintara(&modo, dibujo.data(), top.data(), codigo, tabla.c_str());
  }
};

TEST(Quintara, ModesByTheirDumps) {
  const std::string largo(130, 'y');
  struct Caso {
    int32_t modo;
    const char* codigo;
    std::function<void(std::vector<std::string>&)> cambia;
  };
  // Each row lists only the records its mode changes; the rest of the drawing must stay as it was.
  const Caso casos[] = {
      {0, "000033",
       [](auto& e) {
         e[0] = borrado(e[0]);  // replaced once, though it bounds two polygons
         // The code is added in the form given, 000033. P2's line has a plain 33, which counts as
         // the same code, and P3 is skipped for want of a centroid.
         e.push_back(cuadrado("code=\"10\"", 0, 0, 100, 0, {"1 0 \"000033\""}));
       }},
      {1, "40*",
       [](auto& e) {
         e[5] = texto("code=\"400\"", "casa", "60 60 12");
         e[6] = texto("code=\"400\"", "x", "70 70 12", {"7 9 \"\""});
       }},
      {2, "400",
       [](auto& e) {
         // Mode 2 gives labels the link of the centroid. This one already has a link of table 7,
         // so 9 becomes 5 without the record being replaced.
         e[6] = texto("code=\"400\"", "x", "70 70 0", {"7 5 \"\""});  // in place
         // These have no link yet, and adding one replaces the record. The labels in P2 stay,
         // since its centroid has no link to give.
         for (const int i : {5, 7, 12}) e[static_cast<std::size_t>(i)] = borrado(e[static_cast<std::size_t>(i)]);
         e.push_back(texto("code=\"400\"", "casa", "60 60 0", {"7 5 \"\""}));
         e.push_back(linea("code=\"400\"", {"10 10 0", "20 20 0", "30 30 0"}, {"7 5 \"\""}));
         // With four points the place tested is the middle of the two central ones, (20, 30) and
         // (30, 40), which is (25, 35) and inside P1.
         e.push_back(linea("code=\"400\"", {"0 10 0", "20 30 0", "30 40 0", "41 51 0"}, {"7 5 \"\""}));
       }},
      {3, "400",
       [](auto& e) {
         e[3] = borrado(e[3]);  // once: the second label finds it replaced
         // Mode 3 works the other way: the label's text is looked up in the table and the centroid
         // receives the link. P1 also contains a "casa", but its centroid already has a link and
         // is not touched.
         e.push_back(texto("code=\"200\"", "C2", "250 50 0", {"8 44 \"\""}));
       }},
  };
  for (const Caso& c : casos) {
    Recintos h;
    // Rows are table, number and text. "casa" appears twice and the expected link is 8 44, not the
    // 8 0 that comes first.
    const std::string tabla =
        h.escribe("tabla.txt", "8 0 casa\r\n9 45 " + largo + "\r\n8 44 casa\r\n");
    ASSERT_EQ(h.quintara(c.modo, c.codigo, tabla), 0) << c.modo;
    auto esperado = kRecintos;
    c.cambia(esperado);
    EXPECT_EQ(h.resumen(), resumen_de_texto(esperado)) << "mode " << c.modo;
  }
}

TEST(Quintara, TableTextsCutTo127Characters) {
  // The label has 127 characters and the table text 130, so they can agree only once the table
  // text is cut to 127.
  const std::vector<std::string> extra = {texto("code=\"400\"", std::string(127, 'y'), "240 40 0")};
  Hoja g(std::vector<std::string>{kRecintos[0], kRecintos[1], kRecintos[2], kRecintos[3], extra[0]});
  // Only P2 is in this topology; the label at (240, 40) falls inside it.
  g.topologia({recinto(g, 2, 8, 2, 3, extension(200, 0, 300, 100))});
  const std::string tabla = g.escribe("tabla.txt", "9 45 " + std::string(130, 'y') + "\r\n");
  int32_t modo = 3;
  std::string dibujo = g.ruta, top = g.ruta;
  ASSERT_EQ(Quintara(&modo, dibujo.data(), top.data(), "400", tabla.c_str()), 0);
  // The centroid C2 is replaced by a copy with the link 9 45, which proves that the cut text was
  // found.
  EXPECT_EQ(g.resumen(), resumen_de_texto({kRecintos[0], kRecintos[1], kRecintos[2], borrado(kRecintos[3]), extra[0],
                                           texto("code=\"200\"", "C2", "250 50 0", {"9 45 \"\""})}));
}

TEST(Quintara, StatusesAndPathBuffers) {
  Recintos h;
  // Modes run from 0 to 3; a value on either side, or a null mode pointer as below, gives 5 before
  // anything is edited.
  EXPECT_EQ(h.quintara(4, "400"), 5);
  EXPECT_EQ(h.quintara(-1, "400"), 5);
  std::string dibujo = h.ruta, topologia = h.ruta;
  EXPECT_EQ(Quintara(nullptr, dibujo.data(), topologia.data(), "400", ""), 5);
  EXPECT_EQ(h.resumen(), resumen_de_texto(kRecintos));

  // The drawing path without extension: ".bin" does not fit the buffer, which
  // stays as it was (a guard byte after it included); the export still runs.
  const std::string base = h.dir.file("hoja");
  // The buffer is exactly the path, its terminator and a guard character, so one byte written past
  // the end would show.
  std::vector<char> buffer(base.begin(), base.end());
  buffer.push_back('\0');
  buffer.push_back('#');
  std::string top = h.ruta;
  int32_t modo = 1;
  EXPECT_EQ(Quintara(&modo, buffer.data(), top.data(), "400", ""), 0);
  // Read up to the terminator, so an extension added to the path would show here.
  EXPECT_EQ(std::string(buffer.data()), base);
  EXPECT_EQ(buffer.back(), '#');
  // With room (trailing blanks), the extension is written in place.
  std::string con_sitio = base + ".BIN    ";
  // The blanks after .BIN are the spare room that lets the path be rewritten with .bin in the same
  // buffer.
  EXPECT_EQ(Quintara(&modo, con_sitio.data(), top.data(), "400", ""), 0);
  // Compared as C strings: the std::string keeps its full length, and what follows the new
  // terminator does not matter.
  EXPECT_STREQ(con_sitio.c_str(), (base + ".bin").c_str());

  std::string no = h.dir.file("no.bin");
  EXPECT_EQ(Quintara(&modo, no.data(), top.data(), "400", ""), 2);
  std::string sin_top = h.dir.file("otra.top");
  // con_sitio now holds the good path left by the call above, so the missing topology alone gives
  // the 3.
  EXPECT_EQ(Quintara(&modo, con_sitio.data(), sin_top.data(), "400", ""), 3);
}

// ---- Pelmar2008 ------------------------------------------------------------------

const std::vector<std::string> kManzanas = {
    cuadrado("code=\"10\"", 0, 0, 100),                                       // 0 urban block
    texto("code=\"200\"", "B1", "50 50 0", {"7 5 \"\""}),                     // 1
    cuadrado("code=\"10\"", 200, 0, 100),                                     // 2 non-urban block
    texto("code=\"200\"", "B2", "250 50 0", {"1 0 \"77\"", "7 99 \"\""}),     // 3
    texto("code=\"500\"", "uso", "60 60 0", {"7 5 \"\""}),                    // 4 same link as B1
    texto("code=\"500\"", "uso", "70 70 0", {"7 6 \"\""}),                    // 5 another link
    texto("code=\"501\"", "uso", "80 80 0", {"7 5 \"\""}),                    // 6 not listed
};

// One call does two jobs: listed labels sharing the link of their block get the new code, and the
// border lines of urban blocks get the border code.
TEST(Pelmar2008, LabelsOfTheBlockAndBordersOfUrbanBlocks) {
  Hoja h(kManzanas);
  h.topologia({recinto(h, 1, 9, 0, 1, extension(0, 0, 100, 100)), recinto(h, 2, 8, 2, 3, extension(200, 0, 300, 100))});
  const std::string lista = h.escribe("lista.txt", "500\r\n");
  std::string dibujo = h.ruta, top = h.ruta;
  const int32_t no_urbano = 99;
  ASSERT_EQ(Pelmar2008(dibujo.data(), top.data(), "66", "601", &no_urbano, lista.c_str()), 0);
  auto esperado = kManzanas;
  // Row 4 is listed and has the same link 7 5 as B1, so its code becomes 601 in place. Row 5
  // differs in the link, 7 6, and row 6 in the code, 501.
  esperado[4] = texto("code=\"601\"", "uso", "60 60 0", {"7 5 \"\""});
  // Adding the border code replaces the line: the old one is marked as deleted and the copy goes
  // to the end.
  esperado[0] = borrado(esperado[0]);
  esperado.push_back(cuadrado("code=\"10\"", 0, 0, 100, 0, {"1 0 \"66\""}));
  EXPECT_EQ(h.resumen(), resumen_de_texto(esperado));

  std::string no = h.dir.file("no.bin");
  EXPECT_EQ(Pelmar2008(no.data(), top.data(), "66", "601", &no_urbano, lista.c_str()), 2);
  std::string sin_top = h.dir.file("otra.top");
  EXPECT_EQ(Pelmar2008(dibujo.data(), sin_top.data(), "66", "601", &no_urbano, lista.c_str()), 3);
}

// The border code is added in the job's form, read from the main codes of
// live records, whatever the form of the block's own code: a deleted record
// or a secondary code cannot flip it; where live codes disagree it takes
// the form of the border line's code.
TEST(Pelmar2008, TheBorderCodeTakesTheJobsForm) {
  // The job passes 30101 in every case; only the records of the drawing decide whether 30101 or
  // 030101 is written.
  const struct {
    const char* nombre;
    const char* codigo_texto;
    const char* codigo_linea;
    std::string otra;
    const char* borde;
  } casos[] = {
      {"plain job", "200", "120101", "", "30101"},
      {"six-figure job", "000200", "120101", "", "030101"},
      {"six-figure job, a deleted record coded 7", "000200", "120101", borrado(cuadrado("code=\"7\"", 500, 500, 10)),
       "030101"},
      {"six-figure job, a secondary code 5", "000200", "120101",
       cuadrado("code=\"020101\"", 500, 500, 10, 0, {"1 0 \"5\""}), "030101"},
      {"a code 0 and a padded border line", "0", "020101", "", "030101"},
      {"a code 0 and a plain border line", "0", "5101", cuadrado("code=\"020101\"", 500, 500, 10), "30101"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const std::string codigo_texto = std::string("code=\"") + c.codigo_texto + "\"";
    const std::string codigo_linea = std::string("code=\"") + c.codigo_linea + "\"";
    // Line and centroid form the one block. The extra record lies at (500, 500), outside it and in
    // no topology, so it can influence nothing but the form of the code.
    std::vector<std::string> antes = {cuadrado(codigo_linea, 0, 0, 100),
                                      texto(codigo_texto, "B1", "50 50 0", {"7 5 \"\""})};
    if (!c.otra.empty()) antes.push_back(c.otra);
    Hoja h(antes);
    h.topologia({recinto(h, 1, 9, 0, 1, extension(0, 0, 100, 100))});
    std::string dibujo = h.ruta, top = h.ruta;
    const int32_t no_urbano = 99;
    // The list is empty, so no label is recoded and the border line is the only record that may
    // change.
    ASSERT_EQ(Pelmar2008(dibujo.data(), top.data(), "30101", "601", &no_urbano, h.escribe("l.txt", "").c_str()), 0);
    auto esperado = antes;
    esperado[0] = borrado(esperado[0]);
    // The line keeps its main code as written; just the added secondary code takes the expected
    // form.
    esperado.push_back(cuadrado(codigo_linea, 0, 0, 100, 0, {std::string("1 0 \"") + c.borde + "\""}));
    EXPECT_EQ(h.resumen(), resumen_de_texto(esperado));
  }
}

}  // namespace
