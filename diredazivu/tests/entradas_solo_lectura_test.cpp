// Inputs that are not plain writable files: a FIFO given as an input is
// refused at once instead of hanging the call, and a drawing that the user
// may only read serves every export that does not change it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "bd/listados.h"
#include "dibujo_prueba.h"
#include "controles/controles.h"
#include "dgn/dgn7.h"
#include "mdt/mdt.h"
#include "red/tramificador.h"
#include "test_support.h"
#include "utilidades/utilidades.h"
#include "vexotext/vexotext.h"

namespace {

using testsupport::run_in_child;

// Puts tables of exported calls through unusual inputs and checks the status each one gives. Every
// row is a lambda that builds its paths in the temporary directory it receives, so the file names
// inside the lambdas have to match those the loop of the same test creates. The loop makes a fresh
// directory, prepares the inputs, runs the row through run_in_child and compares the result. The
// first table replaces one input with a FIFO; the second makes the drawing read-only and also
// compares its bytes before and after the call.
struct Caso {
  const char* exportacion;
  int32_t esperado;
  std::function<int32_t(const testsupport::TempDir&)> llama;
};

// Each export given a FIFO where it reads a file ends with its "not opened"
// status instead of waiting for a writer.
TEST(EntradasEspeciales, UnaFifoComoEntradaSeRehusaSinEsperar) {
  // Each row points a single argument at a FIFO and gives ordinary files for any other input, so
  // the status can only come from the FIFO.
  const Caso casos[] = {
      {"DGNBIN", 1, [](const testsupport::TempDir& d) {
         // The export takes a writable char pointer, so the path needs a named, non-const string
         // that lives through the call.
         std::string ruta = d.file("fifo.dgn");
         return DGNBIN(ruta.data(), 0, 6, 1, 1);
       }},
      {"DameMaxMinMdt", 1, [](const testsupport::TempDir& d) {
         int32_t x0, y0, x1, y1;
         return DameMaxMinMdt(d.file("fifo.mdt").c_str(), &x0, &y0, &x1, &y1);
       }},
      {"DGNaDGN", 1, [](const testsupport::TempDir& d) {
         std::string origen = d.file("fifo.dgn"), destino = d.file("b.dgn"), tabla = d.file("t.txt");
         return DGNaDGN(origen.data(), destino.data(), tabla.data());
       }},
      {"OrdenarFicheroDGN", 1, [](const testsupport::TempDir& d) {
         std::string ruta = d.file("fifo.dgn");
         return OrdenarFicheroDGN(ruta.data());
       }},
      {"CrearMDT (drawing)", 98, [](const testsupport::TempDir& d) {
         // CrearMDT has a status for each input: here only the drawing is a FIFO and the code list
         // is a normal file, which gives 98. The next row swaps the two and gives 97.
         const int32_t u = 100;
         return CrearMDT(d.file("fifo.bin").c_str(), d.file("lista.txt").c_str(), d.file("m.mdt").c_str(), &u);
       }},
      {"CrearMDT (code list)", 97, [](const testsupport::TempDir& d) {
         const int32_t u = 100;
         return CrearMDT(d.file("hoja.bin").c_str(), d.file("fifo.txt").c_str(), d.file("m.mdt").c_str(), &u);
       }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.exportacion);
    testsupport::TempDir d;
    for (const char* fifo : {"fifo.dgn", "fifo.mdt", "fifo.bin", "fifo.txt"}) {
      // Nobody opens the writing end, so a plain blocking open for reading would never return.
      ASSERT_EQ(::mkfifo(d.file(fifo).c_str(), 0666), 0);
    }
    vexotext::build_file(dibujo_prueba::kDibujoPequeno, d.file("hoja.bin"));
    testsupport::write_file(d.file("lista.txt"), "100\r\n");
    testsupport::write_file(d.file("t.txt"), "1 2\r\n");
    EXPECT_EQ(run_in_child([&] { return caso.llama(d); }), caso.esperado);
  }
}

// A drawing the user may only read (mode 0444, read by a user who does not
// own it) is opened by the exports that only read it.
TEST(EntradasEspeciales, UnDibujoDeSoloLecturaSirveALasExportacionesQueSoloLeen) {
  // Success is 0 in these rows except for EstaEsteCodigo, whose 1 is the answer expected for code
  // 200 and not a failure to open.
  const Caso casos[] = {
      {"CrearMDT", 0, [](const testsupport::TempDir& d) {
         const int32_t u = 100;
         return CrearMDT(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str(), d.file("m.mdt").c_str(), &u);
       }},
      {"DameMaxMinBIN", 0, [](const testsupport::TempDir& d) {
         int32_t x0, y0, x1, y1;
         return DameMaxMinBIN(d.file("hoja.bin").c_str(), &x0, &y0, &x1, &y1);
       }},
      {"EstaEsteCodigo", 1, [](const testsupport::TempDir& d) { return EstaEsteCodigo(d.file("hoja.bin").c_str(), 200); }},
      {"Binselec2", 0, [](const testsupport::TempDir& d) {
         std::string dibujo = d.file("hoja.bin"), salida = d.file("salida.bin");
         return Binselec2(dibujo.data(), salida.data(), d.file("lista.txt").c_str());
       }},
      {"BinTrans", 0, [](const testsupport::TempDir& d) {
         return BinTrans("", "", d.file("hoja.bin").c_str(), d.file("salida.bin").c_str(), 0);
       }},
      {"Folquet", 0, [](const testsupport::TempDir& d) {
         return Folquet(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str());
       }},
      {"ListaAtributos", 0, [](const testsupport::TempDir& d) {
         // The drawing is reached indirectly: the loop writes its path as the one line of
         // lista_dibujos.txt.
         return ListaAtributos(d.file("lista_dibujos.txt").c_str(), d.file("atributos.txt").c_str());
       }},
      // Without a correcting tolerance these checks only report.
      {"ErroresZ2", 0, [](const testsupport::TempDir& d) {
         const double correccion = 0, error = 10;
         const int32_t u = 100, desplazamiento = 0, equidistancia = 5;
         int32_t cuenta = 0;
         return ErroresZ2(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str(), "Z", &correccion, &error, &cuenta,
                          &u, &desplazamiento, &equidistancia);
       }},
      {"BuscarArcosColgantes", 0, [](const testsupport::TempDir& d) {
         // fleco is the tolerance left at zero so that nothing is corrected; busqueda stays at 10.
         const double fleco = 0, busqueda = 10;
         const int32_t u = 100, desplazamiento = 0;
         int32_t cuenta = 0;
         return BuscarArcosColgantes(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str(), "Colgantes", &fleco,
                                     &busqueda, &cuenta, &u, &desplazamiento);
       }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.exportacion);
    testsupport::TempDir d;
    // The call runs as a user who does not own the directory but still has to create outputs such
    // as m.mdt or salida.bin there. Without this mode those outputs would fail and hide what the
    // row tests.
    ASSERT_EQ(::chmod(d.path().c_str(), 0777), 0);
    vexotext::build_file(dibujo_prueba::kDibujoPequeno, d.file("hoja.bin"));
    const std::string antes = testsupport::read_file(d.file("hoja.bin"));
    ASSERT_EQ(::chmod(d.file("hoja.bin").c_str(), 0444), 0);
    testsupport::write_file(d.file("lista.txt"), "100\r\n");
    testsupport::write_file(d.file("lista_dibujos.txt"), d.file("hoja.bin") + "\r\n");
    // The second argument is what differs from the FIFO test: the reader must not be the
    // superuser, who would pass over mode 0444 and make the row prove nothing.
    EXPECT_EQ(run_in_child([&] { return caso.llama(d); }, true), caso.esperado);
    // A good status is not enough: the drawing must also be the same byte for byte.
    EXPECT_EQ(testsupport::read_file(d.file("hoja.bin")), antes);
  }
}

}  // namespace
