// The controls that correct a drawing in place never correct it without the
// task file that reports the corrections: a drawing the task file cannot
// name, or a task file that cannot be written, leaves the drawing and the
// previous task file as they were.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "controles/controles.h"
#include "red/tramificador.h"
#include "red_prueba.h"
#include "test_support.h"
#include "vexotext/vexotext.h"

namespace {

using red_prueba::linea;
using red_prueba::kUnidades;

constexpr int32_t kDesplazamiento = 0;

struct Control {
  const char* nombre;
  std::string dibujo;  // a drawing the control corrects
  std::vector<int> codigos;
  std::string tareas;  // the task file's name beside the drawing
  std::function<int32_t(const std::string& dibujo, const std::string& lista, const std::string& tareas)> llama;
};

std::vector<Control> controles() {
  return {
      {"ZFija2", linea("20", {"0 0 7500", "10 0 7500"}), {20}, "hoja.bin.ZFija1.task.xml",
       [](const std::string& d, const std::string& l, const std::string& t) {
         int32_t cuenta = -1, equidistancia = 5000;
         return ZFija2(d.c_str(), l.c_str(), l.c_str(), t.c_str(), &cuenta, &kUnidades, &kDesplazamiento,
                       &equidistancia);
       }},
      {"BajaZ", linea("2", {"0 0 1000", "10 0 2000", "20 0 3000"}), {2}, "hoja.bin.BajaZ.task.xml",
       [](const std::string& d, const std::string& l, const std::string&) {
         int32_t cuenta = -1, tolerancia = 100;
         return BajaZ(d.c_str(), l.c_str(), &cuenta, &kUnidades, &kDesplazamiento, &tolerancia);
       }},
      {"ControlEjes", linea("800", {"0 0 0", "10 0 0"}) + linea("800", {"20 0 0", "10 0 0"}) +
                          linea("800", {"30 0 0", "20 0 0"}),
       {800}, "hoja.bin.Ejes.task.xml",
       [](const std::string& d, const std::string& l, const std::string&) {
         int32_t cuenta = -1;
         return ControlEjes(d.c_str(), l.c_str(), &cuenta, &kUnidades, &kDesplazamiento);
       }},
      // A contour crossed by a 3-D line 10 cm above it there: the line takes
      // a vertex at the contour's height, appended as a new record.
      {"ErroresZ2 with correction", linea("200", {"0 50 10000", "100 50 10000"}) +
                                        linea("300", {"50 0 9000", "50 100 11200"}),
       {200, 300}, "hoja.bin.errZalti1.task.xml",
       [](const std::string& d, const std::string& l, const std::string&) {
         int32_t cuenta = -1, equidistancia = 5000;
         double correccion = 200, error = 50;
         return ErroresZ2(d.c_str(), l.c_str(), "errZalti1", &correccion, &error, &cuenta, &kUnidades,
                          &kDesplazamiento, &equidistancia);
       }},
      // A line along y = 0, a 3-unit piece below it (deleted in place first)
      // and a line that overshoots it by 3 units (its end trimmed back).
      {"BuscarArcosColgantes with trimming", linea("100", {"0 0 0", "100 0 0"}) +
                                                 linea("100", {"50 -3 0", "50 60 0"}) +
                                                 linea("100", {"30 -2 0", "30 -5 0"}),
       {100}, "hoja.bin.ext1.task.xml",
       [](const std::string& d, const std::string& l, const std::string&) {
         int32_t cuenta = -1;
         double fleco = 5, busqueda = 10;
         return BuscarArcosColgantes(d.c_str(), l.c_str(), "ext1", &fleco, &busqueda, &cuenta, &kUnidades,
                                     &kDesplazamiento);
       }},
  };
}

// A run in a child whose files may not grow past `limite` bytes (a full
// disk for anything written at the end of a file).
// The time limit only catches a hang: a control rewriting megabytes under
// the sanitizers on a loaded machine takes well over the default.
int con_limite(off_t limite, const std::function<int32_t()>& llamada) {
  constexpr unsigned kSegundos = 300;
  return testsupport::run_in_child(
      [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{static_cast<rlim_t>(limite), static_cast<rlim_t>(limite)};
        ::setrlimit(RLIMIT_FSIZE, &r);
        return llamada();
      },
      false, kSegundos);
}

struct Fallo {
  const char* nombre;
  std::string carpeta;  // where the drawing lies
  bool lleno;           // a full disk
};

TEST(CorreccionSinTareas, TheDrawingIsCorrectedOnlyWithItsTaskFile) {
  const Fallo fallos[] = {
      {"a folder name that is not UTF-8", "Ca\xf1" "a", false},
      {"a folder name holding a control character", "Ca\x01" "a", false},
      {"a full disk: no file grows past the drawing's size", "Cana", true},
      {"room for everything", "Cana", false},
  };
  for (const Control& c : controles()) {
    for (const Fallo& f : fallos) {
      SCOPED_TRACE(std::string(c.nombre) + ", " + f.nombre);
      testsupport::TempDir dir;
      const std::string carpeta = dir.file(f.carpeta);
      std::filesystem::create_directory(carpeta);
      const std::string dibujo = carpeta + "/hoja.bin", lista = carpeta + "/lista.tab",
                        tareas = carpeta + "/" + c.tareas;
      vexotext::build_file(c.dibujo, dibujo);
      std::string codigos;
      for (int k : c.codigos) codigos += std::to_string(k) + "\r\n";
      testsupport::write_file(lista, codigos);
      const std::string antes = testsupport::read_file(dibujo), previa = "<previous task file/>\r\n";
      testsupport::write_file(tareas, previa);
      auto llamada = [&] { return c.llama(dibujo, lista, tareas); };
      const bool falla = f.lleno || f.carpeta != "Cana";
      // The limit lets the drawing be rewritten in place, not the task file
      // be written whole.
      const int32_t r = f.lleno ? con_limite(static_cast<off_t>(antes.size()) + 1, llamada) : llamada();
      if (!falla) {
        EXPECT_EQ(r, 0);
        EXPECT_NE(testsupport::read_file(dibujo), antes);
        EXPECT_NE(testsupport::read_file(tareas).find("CORREGID"), std::string::npos);
        red_prueba::valida_xml(tareas);
        continue;
      }
      EXPECT_EQ(r, 99);
      EXPECT_EQ(testsupport::read_file(dibujo), antes);
      EXPECT_EQ(testsupport::read_file(tareas), previa);
      // Nothing is left beside them.
      std::vector<std::string> nombres;
      for (const auto& e : std::filesystem::directory_iterator(carpeta)) nombres.push_back(e.path().filename());
      EXPECT_EQ(nombres.size(), 3u);
    }
  }
}

// More corrections than the drawing's write buffer holds wait for the task
// file as a few do. The drawing's folder has a long name that every item
// repeats, so that the task file outgrows the drawing: a limit that lets
// every correction be written in place leaves no room for the task file.
TEST(CorreccionSinTareas, CorrectionsBeyondTheWriteBufferWaitForTheTaskFile) {
  constexpr int kLineas = 1800;   // 2,448 bytes each: 4.4 MB to rewrite
  constexpr int kPuntos = 200;
  std::string texto;
  std::vector<std::string> puntos;
  for (int i = 0; i < kLineas; ++i) {
    puntos.clear();
    for (int k = 0; k < kPuntos; ++k) puntos.push_back(std::to_string(k) + " " + std::to_string(i) + " 7400");
    texto += linea("20", puntos);
  }
  for (const bool lleno : {true, false}) {
    SCOPED_TRACE(lleno ? "a full disk" : "room for everything");
    testsupport::TempDir dir;
    std::string carpeta = dir.path();
    for (int k = 0; k < 12; ++k) carpeta += "/" + std::string(240, 'a');
    std::filesystem::create_directories(carpeta);
    const std::string dibujo = carpeta + "/hoja.bin", lista = carpeta + "/lista.tab",
                      tareas = carpeta + "/hoja.bin.ZFija1.task.xml";
    vexotext::build_file(texto, dibujo);
    testsupport::write_file(lista, "20\r\n");
    const std::string antes = testsupport::read_file(dibujo), previa = "<previous task file/>\r\n";
    testsupport::write_file(tareas, previa);
    auto llamada = [&] {
      int32_t cuenta = -1, equidistancia = 5000;
      return ZFija2(dibujo.c_str(), lista.c_str(), lista.c_str(), tareas.c_str(), &cuenta, &kUnidades,
                    &kDesplazamiento, &equidistancia);
    };
    const int32_t r = lleno ? con_limite(static_cast<off_t>(antes.size()) + 1, llamada) : llamada();
    if (lleno) {
      EXPECT_EQ(r, 99);
      EXPECT_TRUE(testsupport::read_file(dibujo) == antes);
      EXPECT_EQ(testsupport::read_file(tareas), previa);
      continue;
    }
    ASSERT_EQ(r, 0);
    const std::string despues = testsupport::read_file(dibujo);
    ASSERT_EQ(despues.size(), antes.size());
    const std::string corregidas = vexotext::dump_file(dibujo);
    EXPECT_EQ(corregidas.find(" 7400"), std::string::npos);
    const std::string t = testsupport::read_file(tareas);
    std::size_t items = 0;
    for (std::size_t p = 0; (p = t.find("CORREGIDO", p)) != std::string::npos; ++p) ++items;
    EXPECT_EQ(items, static_cast<std::size_t>(kLineas));
  }
}

}  // namespace
