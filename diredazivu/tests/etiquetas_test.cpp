// Labels, centroid attributes and computed heights: the raw-pass edits of
// text records, their reports and error drawings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "etiquetas/etiquetas.h"
#include "etiquetas/puntos_de_cota.h"
#include "dibujo_prueba.h"

namespace {

using dibujo_prueba::Dibujo;
using dibujo_prueba::resumen_de_texto;

// Checks three edits of text records by writing a drawing as text, calling the export and
// comparing the drawing, the report and the error drawing with expected text built by the same
// helpers. Edits that set a link leave the old record in place marked deleted and append the new
// one at the end, so expectations pass through borrados and then add the copies in file order.
// PonerCotaCalc instead changes the height where the record stands. The last test compares the
// nearest-spot index with a plain linear search.
std::string texto(const std::string& cabecera, const std::string& contenido, const std::string& punto,
                  const std::vector<std::string>& enlaces = {}, int tamano = 200) {
  std::string t = "record kind=T " + cabecera + "\n  words " + std::to_string(tamano) +
                  " 0 0\n  point " + punto + "\n  text \"" + contenido + "\"\n";
  for (const auto& l : enlaces) t += "  link " + l + "\n";
  return t + "end\n";
}

// Makes n links to table 3 with keys 1 to n. With n = 255 the record is full, and none of its
// links belongs to the tables under test.
std::vector<std::string> enlaces_de_otra_tabla(int n) {
  std::vector<std::string> e;
  for (int i = 0; i < n; ++i) e.push_back("3 " + std::to_string(i + 1) + " \"\"");
  return e;
}

// The error marker of a text: kind 0 around its insertion point.
std::string marca(int x, int y, int z, int h) {
  auto p = [](long long a, long long b, int c) {
    return "  point " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
  };
  // Centre, four corners at distance h, and centre again. For marca(100, 200, 7, 250) the corners
  // are (-150, 450), (350, 450), (350, -50) and (-150, -50), all at height 7.
  return "record code=\"ERROR1\"\n" + p(x, y, z) + p(x - h, y + h, z) + p(x + h, y + h, z) + p(x + h, y - h, z) +
         p(x - h, y - h, z) + p(x, y, z) + "end\n";
}

// The text with the records holding each given line marked deleted.
std::string borrados(std::string texto, const std::vector<std::string>& lineas) {
  for (const std::string& l : lineas) {
    // Finds the first place where the line occurs and goes back to the header of its record. Each
    // line must therefore be present in the text, and its first occurrence must be the record
    // meant; callers mark the originals before appending the new copies.
    const std::size_t registro = texto.rfind("record", texto.find(l));
    texto.insert(texto.find('\n', registro), " status=\" \"");
  }
  return texto;
}

FilaEtiqueta fila(int32_t clave, const char* texto) {
  FilaEtiqueta f{};
  f.clave = clave;
  // strncpy fills the rest of the field with zeros, but a text as long as the field would have no
  // closing zero.
  std::strncpy(f.texto, texto, sizeof f.texto);
  return f;
}

// ---- PonerAtributosAEtiquetas ------------------------------------------------------

TEST(PonerAtributosAEtiquetas, LinksLabelsToTheRowOfTheirTextAndReportsTheOthers) {
  const auto muchos = enlaces_de_otra_tabla(255);
  const std::string antes =
      texto("code=\"10\"", "Casa", "0 0 0", {"7 3 \"\""}) +                  // already linked
      texto("code=\"10\"", "Casa", "1 1 0", {"7 9 \"\"", "1 0 \"55\""}) +    // other key
      texto("code=\"10\"", "Iglesia", "2 2 0", {"1 0 \"55\""}) +             // no link of table 7
      texto("code=\"10\"", "casa", "100 200 7", {}, 250) +                   // case differs
      texto("code=\"10\"", "Casa ", "300 400 0") +                           // trailing blank
      texto("code=\"11\"", "Casa", "3 3 0") +                                // code not listed
      texto("code=\"10\" status=\" \"", "Casa", "4 4 0") +                   // deleted
      "record code=\"10\"\n  point 0 0 0\nend\n" +                           // not a text
      texto("code=\"10\"", "Casa", "500 600 0", muchos);                     // no room for a link
  Dibujo d(antes);
  // No record has code 12; it still counts in the heading of the report, under N=2.
  const int32_t codigos[] = {10, 12};
  // Casa appears with keys 3 and 5, and the first row wins, so the links get key 3. The last row
  // holds single-byte accented letters, which the report must give as UTF-8. Its literal is split
  // because the a after \xd1 would be read as another hexadecimal digit.
  const FilaEtiqueta filas[] = {fila(3, "Casa"), fila(4, "Iglesia"), fila(5, "Casa"), fila(6, "\xd1" "and\xfa")};
  const std::string informe = d.dir.file("errores.txt");
  ASSERT_EQ(PonerAtributosAEtiquetas(d.ruta.c_str(), codigos, 2, filas, 4, 7, informe.c_str()), 0);

  // Only two of the nine records change. The one already linked to 7 3 is left alone, so no
  // needless copy is appended.
  std::string despues = borrados(antes, {"point 1 1 0", "point 2 2 0"});
  // A link of table 7 with another key is replaced in its position; a record without one gets the
  // new link after those it has.
  despues += texto("code=\"10\"", "Casa", "1 1 0", {"7 3 \"\"", "1 0 \"55\""}) +
             texto("code=\"10\"", "Iglesia", "2 2 0", {"1 0 \"55\"", "7 4 \"\""});
  EXPECT_EQ(d.resumen(), resumen_de_texto(despues));

  // Texts are compared exactly, so a different case or a trailing blank is enough to be reported.
  // The last text does match a row but has no room for the link, hence its own ending.
  EXPECT_EQ(testsupport::read_file(informe),
            "FICHERO DE ERRORES  TEXTOS QUE NO SE ENCONTRARON EN LA TABLA 7\r\n"
            "N=2\r\n10\r\n12\r\n"
            "N=4 sizeof=68\r\n3 <Casa>\r\n4 <Iglesia>\r\n5 <Casa>\r\n6 <\xc3\x91" "and\xc3\xba>\r\n"
            "T=10 100 200 7 <casa>  ERROR\r\n"
            "T=10 300 400 0 <Casa >  ERROR\r\n"
            "T=10 500 600 0 <Casa>  ERROR (ya tiene 255 enlaces)\r\n");
  // The error drawing takes the path of the report with the extension BIN. Each marker is as large
  // as its text: 250 for the first and 200 for the others.
  EXPECT_EQ(dibujo_prueba::resumen_de(vexotext::dump_file(d.dir.file("errores.BIN")), true),
            resumen_de_texto(marca(100, 200, 7, 250) + marca(300, 400, 0, 200) + marca(500, 600, 0, 200), true));
}

TEST(PonerAtributosAEtiquetas, OutputsThatCannotBeMadeStopItBeforeAnyChange) {
  // The label is linked to key 9 while its row has key 3, so a call that went on would change the
  // drawing and the byte comparison would show it.
  Dibujo d(texto("code=\"10\"", "Casa", "1 1 0", {"7 9 \"\""}));
  const std::string antes = d.bytes();
  const int32_t codigos[] = {10};
  const FilaEtiqueta filas[] = {fila(3, "Casa")};
  // The three reports are one in a directory that does not exist, one whose error drawing would be
  // hoja.BIN, and an empty path.
  for (const std::string& informe : {d.dir.file("no/errores.txt"), d.dir.file("hoja.txt"), std::string()}) {
    SCOPED_TRACE(informe);
    EXPECT_EQ(PonerAtributosAEtiquetas(d.ruta.c_str(), codigos, 1, filas, 1, 7, informe.c_str()), 2);
    EXPECT_EQ(d.bytes(), antes);
  }
  // A negative number of codes selects no label.
  EXPECT_EQ(PonerAtributosAEtiquetas(d.ruta.c_str(), codigos, -1, filas, 1, 7, d.dir.file("e.txt").c_str()), 0);
  EXPECT_EQ(d.bytes(), antes);
  // A missing drawing: the report keeps its heading.
  const std::string informe = d.dir.file("errores.txt");
  // The status is again 2, but here the report is written before the drawing is found missing, so
  // it stays with its heading and lists.
  EXPECT_EQ(PonerAtributosAEtiquetas(d.dir.file("otra.bin").c_str(), codigos, 1, filas, 1, 7, informe.c_str()), 2);
  EXPECT_EQ(testsupport::read_file(informe),
            "FICHERO DE ERRORES  TEXTOS QUE NO SE ENCONTRARON EN LA TABLA 7\r\nN=1\r\n10\r\n"
            "N=1 sizeof=68\r\n3 <Casa>\r\n");
}

// ---- PonerAtributosADiredazivu ------------------------------------------------------

TEST(PonerAtributosADiredazivu, LinksCentroidTextsToTheKeyTheyName) {
  const auto muchos = enlaces_de_otra_tabla(255);
  // DD125 yields key 125, while D125 and ABC yield none and stay as they are. Codes are compared
  // as numbers: "021" matches row 21, and the new copy keeps the code as it was written.
  const std::string antes = texto("code=\"20\"", "DD125", "0 0 0") +           // 0: gets {5, 125}
                            texto("code=\"20\"", "D125", "1 0 0") +            // reads as 0
                            texto("code=\"20\"", "ABC", "2 0 0") +
                            texto("code=\"20\"", "77", "3 0 0", {"5 77 \"\""}) +  // already linked
                            texto("code=\"20\"", "78", "4 0 0", {"1 0 \"9\"", "5 1 \"\""}) +  // 5: key set
                            texto("code=\"021\"", "12", "5 0 0") +                // 6: table 6
                            texto("code=\"22\"", "5", "6 0 0") +                  // no row
                            texto("code=\"20\"", "9", "7 0 0", muchos);           // no room
  Dibujo d(antes);
  // Blanks around the columns and an empty line do no harm. Code 20 has two rows and the first
  // one, table 5, is used.
  const std::string tabla = d.escribe("Diredazivu.TAB", " 20  5 \r\n\r\n 21  6 \r\n 20 8\r\n");
  ASSERT_EQ(PonerAtributosADiredazivu(d.ruta.c_str(), tabla.c_str()), 0);
  std::string despues = borrados(antes, {"point 0 0 0", "point 4 0 0", "point 5 0 0"});
  despues += texto("code=\"20\"", "DD125", "0 0 0", {"5 125 \"\""}) +
             texto("code=\"20\"", "78", "4 0 0", {"1 0 \"9\"", "5 78 \"\""}) +
             texto("code=\"021\"", "12", "5 0 0", {"6 12 \"\""});
  EXPECT_EQ(d.resumen(), resumen_de_texto(despues));

  // A table column that is not a number reads as 0: that row is the first
  // of code 22 and links to table 0.
  const std::string con_letras = d.escribe("Letras.TAB", "22 seis\r\n22 6\r\n");
  // Runs on the drawing the first call left. This table only has rows for code 22, so the links
  // already made must stay untouched.
  ASSERT_EQ(PonerAtributosADiredazivu(d.ruta.c_str(), con_letras.c_str()), 0);
  despues = borrados(despues, {"point 6 0 0"}) + texto("code=\"22\"", "5", "6 0 0", {"0 5 \"\""});
  EXPECT_EQ(d.resumen(), resumen_de_texto(despues));

  EXPECT_EQ(PonerAtributosADiredazivu(d.ruta.c_str(), d.dir.file("no.TAB").c_str()), 1);
  EXPECT_EQ(PonerAtributosADiredazivu(d.dir.file("no.bin").c_str(), tabla.c_str()), 2);
}

// ---- PonerCotaCalc --------------------------------------------------------------------

const std::string kCotas = texto("code=\"100\"", "5.000", "0 0 5000") +               // spot 1
                           texto("code=\"100\"", "7", "3000 0 7000") +                 // spot 2
                           texto("code=\"100\" status=\" \"", "9", "1000 0 9000");     // deleted

// The deleted text at (1000, 0) lies exactly on the first computed text; if it counted as a spot,
// that text would get 9000 instead of 5000.
TEST(PonerCotaCalc, GivesComputedTextsTheHeightOfTheNearestSpot) {
  // With size 200 and a last argument of 5, a distance of 1000 is accepted and 1001 is not. The
  // text 12.345 matches its height 12345 in thousandths and is kept. The text 0 would match height
  // 0 in the same way, but zero never counts, so it takes 7000 from the spot at its own position.
  const std::string antes = kCotas + texto("code=\"200\"", "x", "1000 0 0") +   // 1000 away: accepted
                            texto("code=\"200\"", "x", "1500 0 0") +            // tie: spot 1, too far
                            texto("code=\"200\"", "x", "-1001 0 0") +           // 1001 away: too far
                            texto("code=\"200\"", "12.345", "3000 0 12345") +   // states its height
                            texto("code=\"200\"", "0", "3000 0 0") +            // 0 is never a height
                            texto("code=\"300\"", "x", "3000 0 0");             // not computed
  Dibujo d(antes);
  const int32_t cota[] = {100}, calc[] = {250, 200};
  const std::string informe = d.dir.file("ErroresCotaCalc.txt");
  ASSERT_EQ(PonerCotaCalc(d.ruta.c_str(), cota, 1, calc, 2, informe.c_str(), 5), 0);

  EXPECT_EQ(d.resumen(true),
            resumen_de_texto(kCotas + texto("code=\"200\"", "x", "1000 0 5000") +
                                 texto("code=\"200\"", "x", "1500 0 0") + texto("code=\"200\"", "x", "-1001 0 0") +
                                 texto("code=\"200\"", "12.345", "3000 0 12345") +
                                 texto("code=\"200\"", "0", "3000 0 7000") + texto("code=\"300\"", "x", "3000 0 0"),
                             true));
  // The report and the markers give 5000, the height of the nearest spot that was too far,
  // although both texts keep height 0 in the drawing.
  EXPECT_EQ(testsupport::read_file(informe),
            "FICHERO DE ERRORES:  TEXTOS QUE ESTABAN DEMASIADO LEJOS DE UN PUNTO DE COTA\r\n"
            "fichero bin con los errores = " + d.dir.file("ErroresCotaCalc.BIN") + "\r\n"
            "T=200 1500 0 5000 <x>  ERROR\r\n"
            "T=200 -1001 0 5000 <x>  ERROR\r\n");
  EXPECT_EQ(dibujo_prueba::resumen_de(vexotext::dump_file(d.dir.file("ErroresCotaCalc.BIN")), true),
            resumen_de_texto(marca(1500, 0, 5000, 200) + marca(-1001, 0, 5000, 200), true));
}

TEST(PonerCotaCalc, WithoutSpotsReportsEveryComputedTextAndChangesNothing) {
  // No record has the spot code 100. With no spot to take a height from, the report and the
  // markers show the texts' own heights, 30 and 60; the two sizes check that each marker follows
  // its own text.
  const std::string antes = texto("code=\"200\"", "x", "10 20 30") + texto("code=\"200\"", "y", "40 50 60", {}, 100);
  Dibujo d(antes);
  const std::string before = d.bytes();
  const int32_t cota[] = {100}, calc[] = {200};
  const std::string informe = d.dir.file("errores.txt");
  ASSERT_EQ(PonerCotaCalc(d.ruta.c_str(), cota, 1, calc, 1, informe.c_str(), 5), 0);
  EXPECT_EQ(d.bytes(), before);
  EXPECT_EQ(testsupport::read_file(informe),
            "FICHERO DE ERRORES:  TEXTOS QUE ESTABAN DEMASIADO LEJOS DE UN PUNTO DE COTA\r\n"
            "fichero bin con los errores = " + d.dir.file("errores.BIN") + "\r\n"
            "T=200 10 20 30 <x>  ERROR\r\nT=200 40 50 60 <y>  ERROR\r\n");
  EXPECT_EQ(dibujo_prueba::resumen_de(vexotext::dump_file(d.dir.file("errores.BIN")), true),
            resumen_de_texto(marca(10, 20, 30, 200) + marca(40, 50, 60, 100), true));
}

TEST(PonerCotaCalc, StatusesOfMissingInputsAndOutputs) {
  Dibujo d(kCotas + texto("code=\"200\"", "x", "1000 0 0"));
  const std::string antes = d.bytes();
  const int32_t cota[] = {100}, calc[] = {200};
  const std::string informe = d.dir.file("errores.txt");

  // An empty list of computed codes gives 4, and the reason is written to the report after its
  // heading.
  EXPECT_EQ(PonerCotaCalc(d.ruta.c_str(), cota, 1, calc, 0, informe.c_str(), 5), 4);
  EXPECT_EQ(testsupport::read_file(informe),
            "FICHERO DE ERRORES:  TEXTOS QUE ESTABAN DEMASIADO LEJOS DE UN PUNTO DE COTA\r\n"
            "fichero bin con los errores = " + d.dir.file("errores.BIN") + "\r\n"
            "Error no hay c\xc3\xb3" "digos de textos con Tipo-3D = Calc \r\n");
  EXPECT_EQ(PonerCotaCalc(d.dir.file("no.bin").c_str(), cota, 1, calc, 1, d.dir.file("e2.txt").c_str(), 5), 2);
  // Unlike PonerAtributosAEtiquetas, a missing drawing leaves no report behind.
  EXPECT_EQ(::access(d.dir.file("e2.txt").c_str(), F_OK), -1);
  EXPECT_EQ(PonerCotaCalc(d.ruta.c_str(), cota, 1, calc, 1, d.dir.file("no/e.txt").c_str(), 5), 3);
  // An error drawing that would be the drawing itself is never created.
  EXPECT_EQ(PonerCotaCalc(d.ruta.c_str(), cota, 1, calc, 1, d.dir.file("HOJA.txt").c_str(), 5), 3);
  EXPECT_EQ(d.bytes(), antes);
}

// A text's height is read with a full stop whatever the locale.
TEST(PonerCotaCalc, ReadsHeightsTheSameUnderASpanishLocale) {
  // The string returned by setlocale may be overwritten by the next call, so it is copied at once.
  const std::string anterior = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "es_ES.UTF-8"), nullptr) << "locales-all is needed";
  // With a decimal comma the two results would be swapped: "12,345" would state the height 12345
  // and "12.345" would read as 12.
  Dibujo d(kCotas + texto("code=\"200\"", "12.345", "0 0 12345") + texto("code=\"200\"", "12,345", "0 0 12345"));
  const int32_t cota[] = {100}, calc[] = {200};
  // The status is kept and checked only after the locale is restored, because a failing ASSERT
  // leaves the test at once and would pass the Spanish locale on to later tests.
  const int32_t r = PonerCotaCalc(d.ruta.c_str(), cota, 1, calc, 1, d.dir.file("e.txt").c_str(), 5);
  std::setlocale(LC_ALL, anterior.c_str());
  ASSERT_EQ(r, 0);
  // "12.345" states its height and is kept; "12,345" reads as 12 and takes the spot's.
  EXPECT_EQ(d.resumen(), resumen_de_texto(kCotas + texto("code=\"200\"", "12.345", "0 0 12345") +
                                          texto("code=\"200\"", "12,345", "0 0 5000")));
}

// The index finds what a linear search in file order finds, ties included.
TEST(PuntosDeCota, AgreesWithALinearSearchInFileOrder) {
  std::mt19937 azar(12345);
  // Side 3 has only 49 positions for 3000 points, which forces many duplicates and ties. Side 40
  // is moderately crowded. The largest side gives differences up to 4000000000, beyond 32 bits,
  // and sums of squares beyond 64 bits.
  for (const int lado : {3, 40, 2000000000}) {
    std::uniform_int_distribution<int32_t> coord(-lado, lado);
    std::vector<vexo::Point> puntos;
    for (int i = 0; i < 3000; ++i) puntos.push_back({coord(azar), coord(azar), i});
    const PuntosDeCota indice(puntos);
    for (int q = 0; q < 2000; ++q) {
      const int32_t x = coord(azar), y = coord(azar);
      std::size_t mejor = 0;
      for (std::size_t i = 1; i < puntos.size(); ++i) {
        // The strict comparison keeps the earlier point on a tie, the rule the index has to
        // follow.
        if (PuntosDeCota::Distancia2Entre(x, y, puntos[i].x, puntos[i].y) <
            PuntosDeCota::Distancia2Entre(x, y, puntos[mejor].x, puntos[mejor].y)) {
          mejor = i;
        }
      }
      ASSERT_EQ(indice.MasCercano(x, y).indice, mejor) << "side " << lado << " at " << x << "," << y;
    }
  }
  const PuntosDeCota extremos({{INT32_MIN, INT32_MIN, 0}, {INT32_MAX, INT32_MAX, 1}});
  EXPECT_EQ(extremos.MasCercano(INT32_MAX, INT32_MAX).indice, 1u);
  // A tie at the limits of the range: the distances along the axes are 2147483648 and 2147483647
  // to the first point and the same two swapped to the second, so the lower index must win.
  EXPECT_EQ(extremos.MasCercano(0, -1).indice, 0u);
}

}  // namespace
