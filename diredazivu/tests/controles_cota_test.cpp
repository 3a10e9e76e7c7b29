// Height controls: spot heights and their texts, contour heights on the
// interval, drainage lines that descend.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "controles/controles.h"
#include "red_prueba.h"

namespace {

using red_prueba::Dibujo;
using red_prueba::goto_point;
using red_prueba::linea;
using red_prueba::lista;
using red_prueba::resumen;

using red_prueba::kUnidades;
// With no offset, the expected coordinates are the drawing's divided by 1000. It is a named
// constant because the controls take it by address.
constexpr int32_t kDesplazamiento = 0;

// The size goes in the first of the three words and sets how far the text looks for its point. The
// contents are put between quotes as they come, so they must not hold a quote.
std::string texto(const std::string& codigo, const std::string& contenido, const std::string& punto,
                  int tamano = 100) {
  return "record kind=T code=\"" + codigo + "\"\n  words " + std::to_string(tamano) + " 0 0\n  point " + punto +
         "\n  text \"" + contenido + "\"\nend\n";
}

// ---- ControlPuntoYTextoDeCota ---------------------------------------------

struct Cota {
  // Declared first because the code lists and the task path are built from it, and members are
  // initialised in order of declaration.
  Dibujo d;
  std::string puntos, textos, tareas;
  // A number that no count can give, so a call that leaves the count unwritten is noticed.
  int32_t cuenta = -7;
  explicit Cota(const std::string& t)
      : d(t), puntos(lista(d, {50}, "puntos.tab")), textos(lista(d, {60}, "textos.tab")),
        tareas(d.ruta + ".PtT1.task.xml") {}
  // The control takes its numbers by address. Taking them here by value lets a test pass plain
  // literals, and the parameters live until the call returns.
  int32_t ejecuta(int32_t decimales = 2, int32_t unidades = kUnidades) {
    return ControlPuntoYTextoDeCota(d.ruta.c_str(), tareas.c_str(), puntos.c_str(), textos.c_str(), &cuenta,
                                    &unidades, &kDesplazamiento, &decimales);
  }
  std::string items() const { return red_prueba::items(tareas, d.ruta); }
};

// 0: text 123.45 at its height with its point (1) 50 units away; 2: text
// "123" (no decimals) whose point (3) is never searched; 4, 5: two texts
// near one point (6); 7: a text whose point (8) has another height; 9: a
// text whose own height is not its value, its point (10) at that height.
const std::string kCotas =
    texto("60", "123.45", "0 0 123450") + linea("50", {"50 0 123450"}) +
    texto("60", "123", "10000 0 123000") + linea("50", {"10020 0 123000"}) +
    texto("60", "7.50", "20000 0 7500") + texto("60", "7.50", "20010 0 7500") + linea("50", {"20030 0 7500"}) +
    texto("60", "8.25", "30000 0 8250") + linea("50", {"30040 0 8300"}) +
    texto("60", "9.00", "40000 0 9100") + linea("50", {"40040 0 9100"});

// Messages about texts come first in file order, then those about points left without a text. Text
// 5 is 20 units from point 6 and text 4 is 30 away, yet text 4 takes it because it comes earlier.
// Point 8 appears twice: its height differs from that of text 7, and it then counts as having no
// text. The total of 7 counts messages, since entity 2 alone gives two.
TEST(ControlesCota, HeightTextsAgainstTheirSpotPoints) {
  Cota c(kCotas);
  EXPECT_EQ(c.ejecuta(), 0);
  const std::string m = "ZFija";
  EXPECT_EQ(c.items(),
            goto_point(2, m, "Error el texto rotulado tiene -1 decimales y debe tener 2", "10.000 0.000 123.000", {2}) +
                goto_point(2, m, "Error texto de cota sin punto asociado", "10.000 0.000 123.000", {2}) +
                goto_point(2, m, "Error texto de cota sin punto asociado", "20.010 0.000 7.500", {5}) +
                goto_point(2, m, "Error no coincide la Z del punto y del Texto", "30.040 0.000 8.300", {8, 7}) +
                goto_point(2, m, "Error no coincide la Z del texto y el texto rotulado tolZ=6.0",
                           "40.000 0.000 9.100", {9}) +
                goto_point(2, m, "Error punto sin texto asociado", "10.020 0.000 123.000", {3}) +
                goto_point(2, m, "Error punto sin texto asociado", "30.040 0.000 8.300", {8}));
  EXPECT_EQ(c.cuenta, 7);
  red_prueba::valida_xml(c.tareas);
}

// A text takes the nearest free point within its search radius (10 sizes
// per decimal: 2,000 units here), the first in file order of those equally
// near, wherever on the sheet the two lie.
TEST(ControlesCota, ATextTakesTheFirstOfTheNearestFreePoints) {
  // Height plays no part in the choice. In the fourth case the point at 100 is taken over the one
  // at 150 although only the farther one has the right height, and the mismatch leaves both
  // without a text.
  const std::string m = "ZFija";
  const std::string sin_texto = "Error punto sin texto asociado";
  // The limit itself is outside the search: a point exactly 2,000 units away is not found. A text
  // of size 1000 reaches 20,000, so it finds the point at 3000 1500, about 3,354 away, which a
  // text of size 100 would miss.
  struct Caso {
    const char* nombre;
    std::string dibujo, items;
  } casos[] = {
      {"two points equally near: the first in the file",
       linea("50", {"-100 0 1000"}) + linea("50", {"100 0 1000"}) + texto("60", "1.00", "0 0 1000"),
       goto_point(2, m, sin_texto, "0.100 0.000 1.000", {1})},
      {"the same, the other way round in the file",
       linea("50", {"100 0 1000"}) + linea("50", {"-100 0 1000"}) + texto("60", "1.00", "0 0 1000"),
       goto_point(2, m, sin_texto, "-0.100 0.000 1.000", {1})},
      {"a point taken by an earlier text is passed over",
       linea("50", {"50 0 1000"}) + linea("50", {"150 0 1000"}) + texto("60", "1.00", "0 0 1000") +
           texto("60", "1.00", "0 10 1000"),
       ""},
      {"the nearer of two points, the farther first in the file",
       linea("50", {"-150 0 1000"}) + linea("50", {"100 0 2000"}) + texto("60", "1.00", "0 0 1000"),
       goto_point(2, m, "Error no coincide la Z del punto y del Texto", "0.100 0.000 2.000", {1, 2}) +
           goto_point(2, m, sin_texto, "-0.150 0.000 1.000", {0}) +
           goto_point(2, m, sin_texto, "0.100 0.000 2.000", {1})},
      {"points and texts far apart on either side of the origin",
       linea("50", {"-3000000 -2000000 1000"}) + linea("50", {"4001 0 1000"}) + linea("50", {"5000000 7 1000"}) +
           texto("60", "1.00", "3999 0 1000") + texto("60", "1.00", "-3000100 -2000000 1000") +
           texto("60", "1.00", "4999900 0 1000"),
       ""},
      {"a point at 2,000 units or farther is not searched",
       linea("50", {"0 2000 1000"}) + texto("60", "1.00", "0 0 1000"),
       goto_point(2, m, "Error texto de cota sin punto asociado", "0.000 0.000 1.000", {1}) +
           goto_point(2, m, sin_texto, "0.000 2.000 1.000", {0})},
      {"a text ten times the size of the others searches ten times as far",
       linea("50", {"3000 1500 1000"}) + texto("60", "1.00", "0 0 1000", 1000) + linea("50", {"100000 0 1000"}) +
           texto("60", "1.00", "100030 0 1000") + linea("50", {"200000 0 1000"}) +
           texto("60", "1.00", "200030 0 1000"),
       ""},
  };
  // A new drawing per case keeps the entity numbers starting at 0, as the expected items assume.
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Cota c(caso.dibujo);
    EXPECT_EQ(c.ejecuta(), 0);
    EXPECT_EQ(c.items(), caso.items);
  }
}

// ---- ZFija2 ------------------------------------------------------------------

struct Curvas {
  // Code 21 is in both lists: the first names the contours to examine, the second tells which of
  // them are index contours. A line of code 20 is therefore an intermediate contour, and one of
  // code 30 is not examined.
  Dibujo d;
  std::string curvas, directoras, tareas;
  int32_t cuenta = -7;
  explicit Curvas(const std::string& t)
      : d(t), curvas(lista(d, {20, 21}, "curvas.tab")), directoras(lista(d, {21}, "directoras.tab")),
        tareas(d.ruta + ".ZFija1.task.xml") {}
  // The interval is in drawing units, so 5000 stands for 5 m at 1000 units to the metre.
  int32_t ejecuta(int32_t equidistancia = 5000, int32_t unidades = kUnidades) {
    return ZFija2(d.ruta.c_str(), curvas.c_str(), directoras.c_str(), tareas.c_str(), &cuenta, &unidades,
                  &kDesplazamiento, &equidistancia);
  }
  std::string items() const { return red_prueba::items(tareas, d.ruta); }
};

TEST(ControlesCota, ContoursTakeTheNearestMultipleOfTheInterval) {
  // The literal is split because the d that follows \xf3 would be read as part of the hexadecimal
  // escape.
  const std::string directora = "ERROR en c\xf3" "digo Directora-Fina";
  // Rounding is to the nearest multiple with halves going up: 7500 / 5000 = 1.5 gives 2 and 10000,
  // while -7500 gives -1 and -5000, where rounding away from zero would give -10000. In the case
  // of three heights, 12400 in the middle gives 10000 for the whole line, although the last point,
  // 13000, would give 15000.
  struct Caso {
    const char* nombre;
    // The drawing before the run, the drawing expected after it, and the items. A wrong code has
    // severity 2 and leaves the line as it was; a corrected height has severity 0, and its item
    // shows the new height.
    std::string antes, despues, items;
  } casos[] = {
      {"an intermediate contour at 25 m is an index height", linea("20", {"0 0 25000", "10 0 25000"}),
       linea("20", {"0 0 25000", "10 0 25000"}), goto_point(2, "ZFija", directora, "0.000 0.000 25.000", {0})},
      {"an index contour at 25 m is right", linea("21", {"0 0 25000", "10 0 25000"}),
       linea("21", {"0 0 25000", "10 0 25000"}), ""},
      {"an index contour off the index heights", linea("21", {"0 0 20000", "10 0 20000"}),
       linea("21", {"0 0 20000", "10 0 20000"}), goto_point(2, "ZFija", directora, "0.000 0.000 20.000", {0})},
      {"the middle point decides; every point takes the multiple",
       linea("20", {"0 0 12000", "5 0 12400", "10 0 13000"}), linea("20", {"0 0 10000", "5 0 10000", "10 0 10000"}),
       goto_point(0, "ZFija", "CORREGIDO error en ZFija", "0.000 0.000 10.000", {0})},
      {"halfway goes up", linea("20", {"0 0 7500", "10 0 7500"}), linea("20", {"0 0 10000", "10 0 10000"}),
       goto_point(0, "ZFija", "CORREGIDO error en ZFija", "0.000 0.000 10.000", {0})},
      {"below zero the nearest multiple too (-9 with 5 is -10)", linea("20", {"0 0 -9000", "10 0 -9000"}),
       linea("20", {"0 0 -10000", "10 0 -10000"}),
       goto_point(0, "ZFija", "CORREGIDO error en ZFija", "0.000 0.000 -10.000", {0})},
      {"below zero halfway goes up", linea("20", {"0 0 -7500", "10 0 -7500"}),
       linea("20", {"0 0 -5000", "10 0 -5000"}),
       goto_point(0, "ZFija", "CORREGIDO error en ZFija", "0.000 0.000 -5.000", {0})},
      {"unlisted lines are left alone", linea("30", {"0 0 7500", "10 0 7500"}),
       linea("30", {"0 0 7500", "10 0 7500"}), ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Curvas c(caso.antes);
    EXPECT_EQ(c.ejecuta(), 0);
    // The control changes the drawing in place, so it is compared with the summary of the expected
    // records.
    EXPECT_EQ(c.d.resumen(), resumen(caso.despues));
    EXPECT_EQ(c.items(), caso.items);
    // No case here expects more than one item, so the count is 0 or 1.
    EXPECT_EQ(c.cuenta, caso.items.empty() ? 0 : 1);
    // The file must be valid XML in the cases without items too, so a run that finds nothing still
    // writes one.
    red_prueba::valida_xml(c.tareas);
  }
}

// ---- BajaZ -------------------------------------------------------------------

TEST(ControlesCota, DrainageLinesDescend) {
  // The same text is used for a reversed line and for a flattened one; only the resulting points
  // tell them apart.
  const std::string corregido = "CORREGIDO la entidad subia en vez de bajar o subia y bajaba dentro de tolerancia";
  // A rise within the tolerance takes the height before it: 3050 after 3000 becomes 3000. The rise
  // from 2000 to 2500 exceeds 100, so the line is an error, and that single item replaces the
  // notice of the flattening already made. The item's point is the first one after the change,
  // hence 0.020 for the reversed line.
  struct Caso {
    const char* nombre;
    std::string antes, despues, items;
  } casos[] = {
      {"digitised uphill: reversed", linea("2", {"0 0 1000", "10 0 2000", "20 0 3000"}),
       linea("2", {"20 0 3000", "10 0 2000", "0 0 1000"}),
       goto_point(0, "BajaZ", corregido, "0.020 0.000 3.000", {0})},
      {"a rise of 0.05 m within 0.1 m: flattened", linea("2", {"0 0 3000", "10 0 3050", "20 0 2000"}),
       linea("2", {"0 0 3000", "10 0 3000", "20 0 2000"}), goto_point(0, "BajaZ", corregido, "0.000 0.000 3.000", {0})},
      {"and a later rise of 0.5 m: an error, the flattening kept",
       linea("2", {"0 0 3000", "10 0 3050", "20 0 2000", "30 0 2500", "40 0 1000"}),
       linea("2", {"0 0 3000", "10 0 3000", "20 0 2000", "30 0 2500", "40 0 1000"}),
       goto_point(2, "BajaZ", "ERROR la entidad baja y sube", "0.000 0.000 3.000", {0})},
      {"descending: left alone", linea("2", {"0 0 3000", "10 0 2000"}), linea("2", {"0 0 3000", "10 0 2000"}), ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Dibujo d(caso.antes);
    const std::string codigos = lista(d, {2});
    // In drawing units: 100 is 0.1 m.
    int32_t cuenta = -7, tolerancia = 100;
    // BajaZ has no parameter for the task file; it is read below from the drawing's path with
    // ".BajaZ.task.xml" added.
    EXPECT_EQ(BajaZ(d.ruta.c_str(), codigos.c_str(), &cuenta, &kUnidades, &kDesplazamiento, &tolerancia), 0);
    EXPECT_EQ(d.resumen(), resumen(caso.despues));
    EXPECT_EQ(red_prueba::items(d.ruta + ".BajaZ.task.xml", d.ruta), caso.items);
    EXPECT_EQ(cuenta, caso.items.empty() ? 0 : 1);
  }
}

// ---- results -----------------------------------------------------------------

TEST(ControlesCota, ResultsBeforeAnythingIsExamined) {
  // A height of 7500 would be corrected to 10000 by a run that got as far as the lines, so
  // unchanged bytes at the end show that none of the refused calls did.
  Curvas c(linea("20", {"0 0 7500", "10 0 7500"}));
  const std::string antes = c.d.bytes();
  EXPECT_EQ(c.ejecuta(0), 96);
  EXPECT_EQ(c.ejecuta(-5), 96);
  EXPECT_EQ(c.ejecuta(5000, 0), 96);
  // The count was -7 before the calls, so a refused call still sets it to 0.
  EXPECT_EQ(c.cuenta, 0);
  EXPECT_FALSE(std::filesystem::exists(c.tareas));
  std::remove(c.directoras.c_str());
  EXPECT_EQ(c.ejecuta(), 97);
  EXPECT_FALSE(std::filesystem::exists(c.tareas));
  c.tareas = c.d.dir.file("no/hay/carpeta.task.xml");
  // The list is put back so that the task path in a missing folder is the only thing wrong;
  // without it the result would be 97 again.
  c.directoras = lista(c.d, {21}, "directoras.tab");
  EXPECT_EQ(c.ejecuta(), 99);
  EXPECT_EQ(c.d.bytes(), antes);
  // Removed only after the bytes were compared. The task path still cannot be created, so 98 also
  // shows that a missing drawing is reported ahead of that.
  std::remove(c.d.ruta.c_str());
  EXPECT_EQ(c.ejecuta(), 98);

  Cota cota(kCotas);
  EXPECT_EQ(cota.ejecuta(2, -1), 96);
  // The units are the only bad argument in the first BajaZ call and the null list the only one in
  // the second, so the two results, 96 and 97, can be told apart.
  int32_t cuenta = -7, tolerancia = 100, sin_unidades = 0;
  EXPECT_EQ(BajaZ(cota.d.ruta.c_str(), cota.puntos.c_str(), &cuenta, &sin_unidades, &kDesplazamiento, &tolerancia),
            96);
  EXPECT_EQ(BajaZ(cota.d.ruta.c_str(), nullptr, &cuenta, &kUnidades, &kDesplazamiento, &tolerancia), 97);
}

}  // namespace
