// Exports that replace a whole file: a read-only target is refused and kept,
// a private one stays private, and through a symlink the file it points to
// is rewritten while the link stays a link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "dgn/dgn7.h"
#include "dgn_prueba.h"
#include "dibujo_prueba.h"
#include "mdt/mdt.h"
#include "test_support.h"
#include "utilidades/utilidades.h"
#include "vexotext/vexotext.h"

namespace {

namespace fs = std::filesystem;

const char* kDibujo = R"(
record kind=T code="200"
  point 500 500 0
  text "12"
end
record code="100"
  point 0 0 100
  point 1000 0 200
  point 1000 1000 300
  point 0 1000 250
end
)";

struct Caso {
  const char* exportacion;
  const char* destino;  // the file the export replaces
  int32_t rechazo;      // its status for a target it may not write
  // Writes the inputs other than the target into the folder.
  std::function<void(const testsupport::TempDir&, const std::string&)> prepara;
  // Runs the export with the target's path.
  std::function<int32_t(const testsupport::TempDir&, const std::string&)> llama;
};

// Both steps, as most checks need them.
int32_t ejecuta(const Caso& caso, const testsupport::TempDir& d, const std::string& destino) {
  caso.prepara(d, destino);
  return caso.llama(d, destino);
}

std::string dgn() {
  dgn_prueba::Dgn d;
  d.mas(dgn_prueba::texto(1, {10, 10, 0}, "A", 2, 100, 0)).mas(dgn_prueba::linea(1, {0, 0, 0}, {100, 0, 0}));
  return d.bytes();
}

std::vector<Caso> casos() {
  return {
      {"CrearMDT", "modelo.mdt", 3,
       [](const testsupport::TempDir& d, const std::string&) {
         vexotext::build_file(kDibujo, d.file("hoja.bin"));
         testsupport::write_file(d.file("lista.txt"), "100\r\n");
       },
       [](const testsupport::TempDir& d, const std::string& destino) {
         const int32_t unidades = 100;
         return CrearMDT(d.file("hoja.bin").c_str(), d.file("lista.txt").c_str(), destino.c_str(), &unidades);
       }},
      {"BinTrans", "salida.bin", 2,
       [](const testsupport::TempDir& d, const std::string&) { vexotext::build_file(kDibujo, d.file("hoja.bin")); },
       [](const testsupport::TempDir& d, const std::string& destino) {
         return BinTrans("", "", d.file("hoja.bin").c_str(), destino.c_str(), 0);
       }},
      {"DGNaDGN", "destino.dgn", 2,
       [](const testsupport::TempDir& d, const std::string&) {
         testsupport::write_file(d.file("origen.dgn"), dgn());
         testsupport::write_file(d.file("tabla.txt"), "1 2\r\n");
       },
       [](const testsupport::TempDir& d, const std::string& destino) {
         std::string origen = d.file("origen.dgn"), tabla = d.file("tabla.txt"), salida = destino;
         return DGNaDGN(origen.data(), salida.data(), tabla.data());
       }},
      {"DGNBIN", "hoja.bin", 2,
       [](const testsupport::TempDir&, const std::string& destino) {
         testsupport::write_file(fs::path(destino).replace_extension(".dgn"), dgn());
       },
       [](const testsupport::TempDir&, const std::string& destino) {
         std::string ruta = fs::path(destino).replace_extension(".dgn");
         return DGNBIN(ruta.data(), 0, 6, 1, 1);
       }},
      {"OrdenarFicheroDGN", "hoja.dgn", 2, [](const testsupport::TempDir&, const std::string&) {},
       [](const testsupport::TempDir&, const std::string& destino) {
         std::string ruta = destino;
         return OrdenarFicheroDGN(ruta.data());
       }},
      {"OrdenarFicheroVexo", "hoja.bin", 3, [](const testsupport::TempDir&, const std::string&) {},
       [](const testsupport::TempDir&, const std::string& destino) {
         std::string ruta = destino;
         return OrdenarFicheroVexo(ruta.data());
       }},
  };
}

// The target's first contents: what the export reads when it rewrites the
// file in place, else anything.
std::string contenido_inicial(const Caso& caso) {
  const std::string nombre = caso.exportacion;
  if (nombre == "OrdenarFicheroDGN") return dgn();
  if (nombre == "OrdenarFicheroVexo") {
    const std::vector<unsigned char> bytes = vexotext::build(kDibujo);
    return std::string(bytes.begin(), bytes.end());
  }
  return "contenido anterior";
}

mode_t modo(const std::string& ruta) {
  struct stat st;
  EXPECT_EQ(::stat(ruta.c_str(), &st), 0) << ruta;
  return st.st_mode & 07777;
}

TEST(ReescrituraPermisos, SoloLecturaRehusadoPrivadoSigueSiendoPrivado) {
  for (const Caso& caso : casos()) {
    for (const mode_t permisos : {0444, 0600, 0640}) {
      SCOPED_TRACE(std::string(caso.exportacion) + " " + std::to_string(permisos));
      testsupport::TempDir d;
      const std::string destino = d.file(caso.destino);
      const std::string antes = contenido_inicial(caso);
      testsupport::write_file(destino, antes);
      ASSERT_EQ(::chmod(destino.c_str(), permisos), 0);
      const int32_t r = ejecuta(caso, d, destino);
      EXPECT_EQ(modo(destino), permisos);
      if (permisos == 0444) {
        EXPECT_EQ(r, caso.rechazo);
        EXPECT_EQ(testsupport::read_file(destino), antes);
      } else {
        EXPECT_EQ(r, 0);
        EXPECT_NE(testsupport::read_file(destino), antes);
      }
    }
  }
}

// A target the caller may only read, as a user who does not own it (the
// user "nobody" when the tests run as root): the same refusal as for root,
// the target kept.
TEST(ReescrituraPermisos, SoloLecturaParaOtroUsuarioRehusadoIgual) {
  for (const Caso& caso : casos()) {
    SCOPED_TRACE(caso.exportacion);
    testsupport::TempDir d;
    ASSERT_EQ(::chmod(d.path().c_str(), 0777), 0);
    const std::string destino = d.file(caso.destino);
    const std::string antes = contenido_inicial(caso);
    testsupport::write_file(destino, antes);
    ASSERT_EQ(::chmod(destino.c_str(), 0444), 0);
    caso.prepara(d, destino);
    EXPECT_EQ(testsupport::run_in_child([&] { return caso.llama(d, destino); }, true), caso.rechazo);
    EXPECT_EQ(testsupport::read_file(destino), antes);
  }
}

TEST(ReescrituraPermisos, UnEnlaceSimbolicoSigueSiendoEnlace) {
  for (const Caso& caso : casos()) {
    SCOPED_TRACE(caso.exportacion);
    testsupport::TempDir d;
    fs::create_directory(d.file("datos"));
    const std::string real = d.file(std::string("datos/") + caso.destino);
    const std::string antes = contenido_inicial(caso);
    testsupport::write_file(real, antes);
    const std::string enlace = d.file(caso.destino);
    fs::create_symlink(real, enlace);
    EXPECT_EQ(ejecuta(caso, d, enlace), 0);
    EXPECT_TRUE(fs::is_symlink(enlace));
    EXPECT_NE(testsupport::read_file(real), antes);
  }
}

// On a full disk (no file may grow beyond 16 bytes) every rewrite fails,
// the target keeps its bytes and no temporary is left beside it.
TEST(ReescrituraPermisos, DiscoLlenoDejaElDestinoYNingunTemporal) {
  for (const Caso& caso : casos()) {
    SCOPED_TRACE(caso.exportacion);
    testsupport::TempDir d;
    const std::string destino = d.file(caso.destino);
    const std::string antes = contenido_inicial(caso);
    testsupport::write_file(destino, antes);
    caso.prepara(d, destino);
    const auto ficheros = [&] {
      std::vector<std::string> nombres;
      for (const auto& e : fs::directory_iterator(d.path())) nombres.push_back(e.path().filename());
      std::sort(nombres.begin(), nombres.end());
      return nombres;
    };
    std::vector<std::string> antes_de_llamar = ficheros();
    int32_t r = 0;
    {
      dibujo_prueba::LimiteDeTamano limite(16);
      r = caso.llama(d, destino);
    }
    EXPECT_NE(r, 0);
    EXPECT_EQ(testsupport::read_file(destino), antes);
    // A log the export writes beside its output may appear; nothing else.
    std::vector<std::string> despues = ficheros();
    std::erase_if(despues, [](const std::string& n) { return fs::path(n).extension() == ".inf"; });
    std::erase_if(antes_de_llamar, [](const std::string& n) { return fs::path(n).extension() == ".inf"; });
    EXPECT_EQ(despues, antes_de_llamar);
  }
}

}  // namespace
