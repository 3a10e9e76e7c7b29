// The DGN kit inside the library: start-up on first use, progress meter,
// failed checks and kit messages in the translation's log, and kit output read
// back by the DGN V7 import.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dgn/arranque_kit.h"
#include "dgn/dgn7.h"
#include "dgnkit/database.h"
#include "test_support.h"
#include "vexo_prueba.h"
#include "vexotext/vexotext.h"

namespace {

using testsupport::read_file;
using testsupport::write_file;

// Keeps the reported positions in order, repeats included, so a case can compare the bar's whole
// movement and not just its end.
struct Barra {
  std::vector<int32_t> posiciones;
  // Static so that it can serve as a plain callback: the object arrives as `contexto`, which must
  // be the address of the Barra stored beside it in ProgresoDGN.
  static void pon(void* contexto, int32_t p) { static_cast<Barra*>(contexto)->posiciones.push_back(p); }
};

TEST(ArranqueKit, TheProgressMeterPrintsPercentagesAndMovesTheBar) {
  struct Caso {
    const char* what;
    bool con_barra;
    int limite;
    int pasos;
    const char* consola;
    std::vector<int32_t> posiciones;
  };
  // Percentages are cut, not rounded: with limit 3, step 2 gives 200 / 3 = 66. The bar also
  // expects a 0 before the first step, which is all it gets when the limit is 0. Without a bar the
  // title "leyendo" is not expected on the console either.
  const Caso casos[] = {
      {"limit 4, 4 steps", true, 4, 4, "leyendo[25%][50%][75%][100%]", {0, 25, 50, 75, 100}},
      {"no bar: printed only", false, 4, 2, "[25%][50%]", {}},
      {"limit 0: no percentage", true, 0, 3, "leyendo", {0}},
      {"limit 3", true, 3, 3, "leyendo[33%][66%][100%]", {0, 33, 66, 100}},
  };
  for (const Caso& c : casos) {
    // Declared before `progreso` and `kit`, which reach it through pointers, so it outlives both;
    // a new one for each case starts with no positions.
    Barra barra;
    ProgresoDGN progreso{&barra, &Barra::pon};
    UsoKit kit(c.con_barra ? &progreso : nullptr);
    const std::unique_ptr<dgnkit::ProgressMeter> m = kit.servicios.new_progress_meter();
    ASSERT_NE(m, nullptr);
    testing::internal::CaptureStdout();
    m->start("leyendo");
    m->set_limit(c.limite);
    for (int i = 0; i < c.pasos; ++i) m->step();
    m->stop();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.consola) << c.what;
    EXPECT_EQ(barra.posiciones, c.posiciones) << c.what;
  }
}

// Each translation's services write to its own log, while it is open: two
// translations at once each get their own lines.
TEST(ArranqueKit, AssertionsAndKitMessagesGoToTheirTranslationsOpenLogOnly) {
  testsupport::TempDir dir;
  UsoKit kit(nullptr), otro(nullptr);
  kit.servicios.assertion("x", "y", 1);  // no log open: nothing, no failure
  ASSERT_TRUE(kit.log.open(dir.file("t.err")));
  ASSERT_TRUE(otro.log.open(dir.file("otro.err")));
  // Long enough to show that the expression reaches the log whole, since the expected text below
  // repeats all 400 characters.
  const std::string larga(400, 'e');
  dgnkit::report_assert(&kit.servicios, larga.c_str(), "kit.cpp", 42);
  otro.servicios.message("del otro\n");
  kit.servicios.message("El nivel \"X\" no es un número de nivel de 1 a 63: se usa el nivel 1\n");
  // Both logs are closed before they are read back. Each "\n" sent is expected in the file as
  // "\r\n".
  ASSERT_TRUE(kit.log.close());
  ASSERT_TRUE(otro.log.close());
  EXPECT_EQ(read_file(dir.file("t.err")),
            "Se detectó un error en la librería Theiga (dgn).\r\nExpresión: " + larga +
                "\r\nArchivo: kit.cpp\r\nNúmero de línea: 42\r\n"
                "El nivel \"X\" no es un número de nivel de 1 a 63: se usa el nivel 1\r\n");
  EXPECT_EQ(read_file(dir.file("otro.err")), "del otro\r\n");
}

TEST(ArranqueKit, TheKitStartsOnFirstUseAndItsOutputImportsBack) {
  std::string mensaje;
  ASSERT_TRUE(inicia_kit_dgn(mensaje)) << mensaje;
  EXPECT_TRUE(dgnkit::initialized());
  EXPECT_TRUE(inicia_kit_dgn(mensaje)) << "a second start is harmless";

  testsupport::TempDir dir;
  const std::string ruta = dir.file("kit.dgn");
  // The test works on a copy, because save() writes to the path that was opened.
  write_file(ruta, read_file("/usr/share/gdal/seed_3d.dgn"));
  std::unique_ptr<dgnkit::Database> db;
  ASSERT_EQ(dgnkit::Database::open(ruta, db), dgnkit::Status::kOk);
  // Turns master units into file units: here 100 * escala comes back from the import as 100000, so
  // the factor is 1000.
  const double escala = db->default_model().numerator / db->default_model().denominator;
  dgnkit::Element linea, texto;
  ASSERT_EQ(dgnkit::make_line_string({{100 * escala, 200 * escala, 0},
                                      {150 * escala, 200 * escala, 10 * escala}},
                                     linea),
            dgnkit::Status::kOk);
  linea.set_symbology({4, 1, 0, 0, 0});
  // Entity 2 carries the code: 1234 returns as code="001234" and not as a link, so the record
  // counts one link, 12 40. The text below has no such linkage and returns as "nuevo".
  linea.add_db_linkage(2, 1234);
  linea.add_db_linkage(12, 40);
  db->add(linea);
  ASSERT_EQ(dgnkit::make_text({"Rio", 1, 2, 5 * escala, 5 * escala, 0, {10 * escala, 20 * escala, 0}},
                              texto),
            dgnkit::Status::kOk);
  texto.add_db_linkage(30, 8);
  db->add(texto);
  // DGNBIN reads the file from disk, so the elements must be saved first.
  ASSERT_EQ(db->save(), dgnkit::Status::kOk);

  vexo_prueba::ConRelojFijo reloj;
  std::string ruta_dgn = ruta;
  // Drawing units of 1/1000 m: scale 1.
  ASSERT_EQ(DGNBIN(ruta_dgn.data(), 0, 6, 1, 1), 0);
  // The text's extents follow from its size: 3 characters of 5000 from x 10000 reach 25000, and a
  // height of 5000 from y 20000 also reaches 25000.
  EXPECT_EQ(vexotext::dump_file(dir.file("kit.bin")),
            R"(# drawing file of 168 bytes
record offset=0 index=0 kind=C status="=" code="001234" links=1 points=2
  extents 100000 200000 0 150000 200000 10000
  words 1100315 140509 0
  point 100000 200000 0
  point 150000 200000 10000
  link 12 40 ""
end
record offset=84 index=1 kind=T status="=" code="nuevo" links=1 points=2
  extents 10000 20000 0 25000 25000 0
  words 5000 0 0
  point 10000 20000 0
  text "Rio"
  link 30 8 ""
end
# end of file at offset 168: every record loaded
)");
}

}  // namespace
