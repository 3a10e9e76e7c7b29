// The drawing's lock between processes: an editor in progress keeps every
// rewrite and every reader off the drawing (they are refused at once with
// their "not opened" status, and the edit is never lost), and a file system
// without locks still lets every export work.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "controles/controles.h"
#include "dibujo_prueba.h"
#include "editor_detenido.h"
#include "mdt/mdt.h"
#include "precarga.h"
#include "red/tramificador.h"
#include "test_support.h"
#include "utilidades/utilidades.h"

namespace {

// The live codes of the drawing, in file order (read as bytes, no lock).
std::string codigos(const std::string& ruta) {
  const std::string bytes = testsupport::read_file(ruta);
  std::string texto;
  for (const vexo::Record& r :
       vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))) {
    if (r.header.status == vexo::kStatusLive) texto += vexo::code_text(r.header) + " ";
  }
  return texto;
}

struct Caso {
  const char* exportacion;
  int32_t rehusada;  // the "not opened" status
  std::function<int32_t(const testsupport::TempDir&)> llama;
};

// Two exports that read the drawing and write beside it, in both tables
// below.
const Caso kCrearMDT = {"CrearMDT", 98, [](const testsupport::TempDir& d) {
                          const int32_t u = 100;
                          return CrearMDT(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str(),
                                          d.file("salida.mdt").c_str(), &u);
                        }};
const Caso kBuscarArcosColgantes = {
    "BuscarArcosColgantes", kRedDibujoNoAbierto, [](const testsupport::TempDir& d) {
      const double fleco = 0, busqueda = 10;
      const int32_t u = 100, desplazamiento = 0;
      int32_t cuenta = 0;
      return BuscarArcosColgantes(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str(), "Colgantes", &fleco,
                                  &busqueda, &cuenta, &u, &desplazamiento);
    }};

// A folder with the drawing hoja.bin and the code list lista.txt.
void prepara(const testsupport::TempDir& d) {
  vexotext::build_file(dibujo_prueba::kDibujoPequeno, d.file("hoja.bin"));
  testsupport::write_file(d.file("lista.txt"), "100\r\n");
}

// Exports that replace the drawing whole with a new file: with an editor
// in progress they would rename the new file over the one it writes into,
// and its edit would be lost. Refused instead; once the editor has ended,
// they run and keep its edit.
TEST(BloqueoDelDibujo, UnaReescrituraEsperaAQueAcabeElEditor) {
  const Caso casos[] = {
      {"OrdenarFicheroVexo", 2, [](const testsupport::TempDir& d) {
         std::string ruta = d.file("hoja.bin");
         return OrdenarFicheroVexo(ruta.data());
       }},
      {"BinTrans en su sitio", 3, [](const testsupport::TempDir& d) {
         return BinTrans("", "", d.file("hoja.bin").c_str(), d.file("hoja.bin").c_str(), 0);
       }},
      {"BinTrans sobre un enlace al dibujo", 3, [](const testsupport::TempDir& d) {
         return BinTrans("", "", d.file("hoja.bin").c_str(), d.file("enlace.bin").c_str(), 0);
       }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.exportacion);
    testsupport::TempDir d;
    prepara(d);
    ASSERT_EQ(::symlink(d.file("hoja.bin").c_str(), d.file("enlace.bin").c_str()), 0);
    const std::string antes = testsupport::read_file(d.file("hoja.bin"));
    EditorDetenido editor(d.file("hoja.bin"));
    ASSERT_TRUE(editor.detenido());
    EXPECT_EQ(caso.llama(d), caso.rehusada);
    EXPECT_EQ(testsupport::read_file(d.file("hoja.bin")), antes);
    ASSERT_EQ(editor.reanuda(), 0);
    EXPECT_EQ(codigos(d.file("hoja.bin")), "100 100 200 999 ");
    EXPECT_EQ(caso.llama(d), 0);
    // The sort puts the lines before the text.
    const std::string despues = codigos(d.file("hoja.bin"));
    EXPECT_TRUE(despues == "100 100 200 999 " || despues == "100 100 999 200 ") << despues;
  }
}

// Exports that only read the drawing: with an editor in progress they would
// read a half-done edit. Refused at once (never waiting) with their "not
// opened" status, writing no output; once the editor has ended they run.
TEST(BloqueoDelDibujo, UnLectorNoLeeUnaEdicionAMedias) {
  const Caso casos[] = {
      {"Binselec2", 3, [](const testsupport::TempDir& d) {
         std::string dibujo = d.file("hoja.bin"), salida = d.file("salida.bin");
         return Binselec2(dibujo.data(), salida.data(), d.file("lista.txt").c_str());
       }},
      {"BinTrans a otro fichero", 3, [](const testsupport::TempDir& d) {
         return BinTrans("", "", d.file("hoja.bin").c_str(), d.file("salida.bin").c_str(), 0);
       }},
      // One status for every failure (0), one for success (1): here 1 and 0.
      {"CopiarFichero", 1, [](const testsupport::TempDir& d) {
         return CopiarFichero(d.file("hoja.bin").c_str(), d.file("salida.bin").c_str()) == 1 ? 0 : 1;
       }},
      kCrearMDT,
      {"DameMaxMinBIN", 1, [](const testsupport::TempDir& d) {
         int32_t x0, y0, x1, y1;
         return DameMaxMinBIN(d.file("hoja.bin").c_str(), &x0, &y0, &x1, &y1);
       }},
      {"ErroresZ2 sin correccion", kRedDibujoNoAbierto, [](const testsupport::TempDir& d) {
         const double correccion = 0, error = 10;
         const int32_t u = 100, desplazamiento = 0, equidistancia = 5;
         int32_t cuenta = 0;
         return ErroresZ2(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str(), "Z", &correccion, &error, &cuenta,
                          &u, &desplazamiento, &equidistancia);
       }},
      kBuscarArcosColgantes,
      {"Folquet", 1, [](const testsupport::TempDir& d) {
         return Folquet(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str());
       }},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.exportacion);
    testsupport::TempDir d;
    prepara(d);
    EditorDetenido editor(d.file("hoja.bin"));
    ASSERT_TRUE(editor.detenido());
    EXPECT_EQ(testsupport::run_in_child([&] { return caso.llama(d); }), caso.rehusada);
    EXPECT_FALSE(std::filesystem::exists(d.file("salida.bin")));
    ASSERT_EQ(editor.reanuda(), 0);
    EXPECT_EQ(caso.llama(d), 0);
  }
}

// Only "in use" means another editor. On a file system without a lock
// service (flock fails with EOPNOTSUPP, or ENOLCK as on a share whose lock
// manager does not run) every export opens the drawing all the same, and
// its task file and outputs are written: the console, these exports' log,
// says once a call that the folder offers no locks.
TEST(BloqueoDelDibujo, SinServicioDeBloqueosSeTrabajaConUnAviso) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "sin_servicio"}})) return;
  const Caso casos[] = {
      {"OrdenarAtrVexo", 99, [](const testsupport::TempDir& d) {
         return OrdenarAtrVexo(d.file("hoja.bin").c_str());
       }},
      {"CambiarFecha", 99, [](const testsupport::TempDir& d) {
         return CambiarFecha(d.file("hoja.bin").c_str());
       }},
      {"OrdenarFicheroVexo", 2, [](const testsupport::TempDir& d) {
         std::string ruta = d.file("hoja.bin");
         return OrdenarFicheroVexo(ruta.data());
       }},
      {"BinTrans en su sitio", 3, [](const testsupport::TempDir& d) {
         return BinTrans("", "", d.file("hoja.bin").c_str(), d.file("hoja.bin").c_str(), 0);
       }},
      {"Binselec2", 3, [](const testsupport::TempDir& d) {
         std::string dibujo = d.file("hoja.bin"), salida = d.file("salida.bin");
         return Binselec2(dibujo.data(), salida.data(), d.file("lista.txt").c_str());
       }},
      {"ZFija2", 99, [](const testsupport::TempDir& d) {
         const int32_t cien = 100, cero = 0;
         int32_t cuenta = -1;
         return ZFija2(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str(), d.file("lista.txt").c_str(),
                       d.file("tareas.task.xml").c_str(), &cuenta, &cien, &cero, &cien);
       }},
      kCrearMDT,
      kBuscarArcosColgantes,
  };
  for (const auto& [servicio, causa] : {std::pair{"sin_servicio", EOPNOTSUPP}, {"averia", ENOLCK}}) {
    ::setenv("FLOCK_PRUEBA", servicio, 1);
    for (const Caso& caso : casos) {
      SCOPED_TRACE(std::string(caso.exportacion) + ", " + servicio);
      testsupport::TempDir d;
      prepara(d);
      testing::internal::CaptureStdout();
      const int32_t estado = caso.llama(d);
      const std::string consola = testing::internal::GetCapturedStdout();
      EXPECT_EQ(estado, 0);
      if (std::string(caso.exportacion) != "ZFija2") {
        EXPECT_EQ(codigos(d.file("hoja.bin")), "100 100 200 ");
      }
      const std::string aviso = "AVISO: La carpeta " + d.path() + "/ no ofrece bloqueos (" + std::strerror(causa) +
                                "): se trabaja en ella sin bloqueos\n";
      EXPECT_NE(consola.find(aviso), std::string::npos) << consola;
      EXPECT_EQ(consola.find("AVISO: La carpeta "), consola.rfind("AVISO: La carpeta ")) << consola;
    }
  }
}

}  // namespace
