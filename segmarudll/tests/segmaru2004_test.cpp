// The entry point: arguments, results, counters and the files it names.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "precarga.h"
#include "segmaru_prueba.h"
#include "vfs/paths.h"

namespace {

using prueba::Llamada;
using prueba::resumen;

// Two lines of code 100 that continue each other, and a third line crossing
// both.
const char* const kDibujo = R"(
record code="100"
  point 0 0 0
  point 100 0 0
end
record code="100"
  point 100 0 0
  point 200 0 0
end
record code="300"
  point 50 -50 0
  point 50 50 0
end
)";

class Entrada : public prueba::Segmaru {
 protected:
  void SetUp() override {
    Segmaru::SetUp();
    dibujo(kDibujo);
    lista("100\n300\n");
  }
};

TEST_F(Entrada, ListaSinEntradasDevuelve7SinTocarNada) {
  for (const char* contenido : {"   \n\n  \n", ""}) {
    lista(contenido);
    Llamada l;
    l.cruces = 1;
    const std::string antes = testsupport::read_file(ruta("hoja.bin"));
    const prueba::Resultado r = llama(l);
    EXPECT_EQ(r.estado, 7);
    EXPECT_EQ(r.n1, -1);
    EXPECT_EQ(r.n2, -1);
    EXPECT_EQ(r.n3, -1);
    EXPECT_FALSE(std::filesystem::exists(ruta("errores.Bin")));
    EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), antes);
  }
  Llamada sin_lista;
  sin_lista.lista = "no-existe.txt";
  EXPECT_EQ(llama(sin_lista).estado, 7);
}

TEST_F(Entrada, UnFicheroDeParesLegibleApagaTodo) {
  testsupport::write_file(ruta("pares.txt"), "cualquier cosa\n");
  Llamada l;
  l.union_lineas = -1;
  l.cruces = 1;
  l.duplicadas = -1;
  l.particion = 2;
  l.pares = ruta("pares.txt");
  const std::string antes = testsupport::read_file(ruta("hoja.bin"));
  const prueba::Resultado r = llama(l);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.n1, 0);
  EXPECT_EQ(r.n2, 0);
  EXPECT_EQ(r.n3, 0);
  EXPECT_TRUE(std::filesystem::exists(ruta("errores.Bin")));
  EXPECT_EQ(testsupport::read_file(ruta("errores.Bin")), "");
  EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), antes);
}

// "NULL", an empty text and a null pointer name no pairs file, even when a
// file called NULL sits in the working folder.
TEST_F(Entrada, NullVacioYNuloNoSonFicheroDePares) {
  const auto carpeta = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  testsupport::write_file("NULL", "1 2\n");
  for (const char* pares : {"NULL", "", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(pares ? pares : "(nulo)");
    const std::string d = ruta("hoja.bin"), e = ruta("errores.x"), lst = ruta("lista.txt");
    const int32_t h = 10;
    const double a = 0, b = 0;
    const int16_t uno = 1, cero = 0;
    int32_t n1 = -1, n2 = -1, n3 = -1;
    EXPECT_EQ(Segmaru2004(d.c_str(), e.c_str(), lst.c_str(), &h, &a, &b, &uno, &cero, &cero, &cero, &cero, &n1, &n2,
                          &n3, pares),
              0);
    EXPECT_EQ(n1, 2);  // the crossing line meets both lines, and they meet end to end
  }
  std::filesystem::current_path(carpeta);
}

TEST_F(Entrada, SinInterruptoresElDibujoDeErroresQuedaVacioYElDibujoIgual) {
  const std::string antes = testsupport::read_file(ruta("hoja.bin"));
  const prueba::Resultado r = llama(Llamada{});
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.n1 + r.n2 + r.n3, 0);
  EXPECT_EQ(testsupport::read_file(ruta("errores.Bin")), "");
  EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), antes);
}

// The tool names its files with ".Bin"; the resolver finds the drawing under
// its own case, and no second file appears.
TEST_F(Entrada, LasRutasSeRecortanYTomanLaExtensionBin) {
  Llamada l;
  l.dibujo = "hoja.otra  ";
  l.errores = "errores.txt ";
  l.union_lineas = -1;
  const prueba::Resultado r = llama(l);
  EXPECT_EQ(r.estado, 0);
  EXPECT_FALSE(std::filesystem::exists(ruta("hoja.Bin")));
  EXPECT_TRUE(std::filesystem::exists(ruta("errores.Bin")));
  EXPECT_EQ(resumen(registros(), true),
            "300: 50 -50 0, 50 50 0\n"
            "100: 0 0 0, 100 0 0, 200 0 0\n");
}

TEST_F(Entrada, UnDibujoQueNoSeAbreDevuelve3) {
  Llamada l;
  l.dibujo = "falta.bin";
  l.cruces = 1;
  // A drawing not read leaves an earlier error drawing as it was.
  testsupport::write_file(ruta("errores.Bin"), "errores anteriores");
  const prueba::Resultado r = llama(l);
  EXPECT_EQ(r.estado, 3);
  EXPECT_EQ(r.n1, 0);
  EXPECT_EQ(r.n2, 0);
  EXPECT_EQ(r.n3, 0);
  EXPECT_EQ(testsupport::read_file(ruta("errores.Bin")), "errores anteriores");
}

TEST_F(Entrada, ElDibujoDeErroresNoPuedeSerElDibujo) {
  const std::string antes = testsupport::read_file(ruta("hoja.bin"));
  Llamada l;
  l.errores = "HOJA.err";  // becomes HOJA.Bin, which is hoja.bin
  l.cruces = 1;
  EXPECT_EQ(llama(l).estado, 2);
  EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), antes);

  l.errores = "no-existe/errores.bin";
  const prueba::Resultado r = llama(l);
  EXPECT_EQ(r.estado, 2);
  EXPECT_EQ(r.n1, 0);
}

// A damaged drawing is refused whole, by the stages that only read it as by
// those that append to it: none works on the part before the damage.
TEST_F(Entrada, UnDibujoDanadoSeRehusaEnCadaEtapa) {
  std::string datos = testsupport::read_file(ruta("hoja.bin"));
  datos += std::string(20, 'x');
  testsupport::write_file(ruta("hoja.bin"), datos);

  Llamada marcas;
  marcas.cruces = 1;
  const prueba::Resultado r = llama(marcas);
  EXPECT_EQ(r.estado, 3);
  EXPECT_EQ(r.n1, 0);

  for (int16_t particion : {1, -1, 0}) {
    Llamada edicion;
    edicion.particion = particion;
    edicion.union_lineas = particion == 0 ? 1 : 0;
    EXPECT_EQ(llama(edicion).estado, 3);
    EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), datos);
  }
}

TEST_F(Entrada, MarcasDeCrucesYDeZJuntasSoloDanLasDeCruce) {
  Llamada l;
  l.cruces = 1;
  l.cruces_z = 1;
  const prueba::Resultado r = llama(l);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.n1, 2);
  EXPECT_EQ(r.n2, 0);
  EXPECT_EQ(marcas().size(), 2u);
}

// Counters are 32-bit: more than 32767 free ends are all counted.
TEST_F(Entrada, LosContadoresNoSeDesbordanEn32767) {
  std::string texto;
  for (int i = 0; i < 16500; ++i) {
    texto += "record code=\"100\"\n point " + std::to_string(i * 10) + " 0 0\n point " + std::to_string(i * 10) +
             " 5 0\nend\n";
  }
  dibujo(texto);
  Llamada l;
  l.particion = 2;
  const prueba::Resultado r = llama(l);
  EXPECT_EQ(r.estado, 0);
  EXPECT_EQ(r.n2, 33000);
  EXPECT_EQ(marcas().size(), 33000u);
}

TEST_F(Entrada, LaBibliotecaSoloExportaSegmaru2004) {
  void* biblioteca = dlopen(LIBRARY_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(biblioteca, nullptr) << dlerror();
  using Funcion = decltype(&Segmaru2004);
  auto funcion = reinterpret_cast<Funcion>(dlsym(biblioteca, "Segmaru2004"));
  ASSERT_NE(funcion, nullptr);
  const std::string d = ruta("hoja.bin"), e = ruta("errores.x"), lst = ruta("lista.txt");
  const int32_t h = 10;
  const double a = 0, b = 0;
  const int16_t uno = 1, cero = 0;
  int32_t n1 = -1, n2 = -1, n3 = -1;
  EXPECT_EQ(funcion(d.c_str(), e.c_str(), lst.c_str(), &h, &a, &b, &uno, &cero, &cero, &cero, &cero, &n1, &n2, &n3,
                    "NULL"),
            0);
  EXPECT_EQ(n1, 2);
  dlclose(biblioteca);

  ASSERT_TRUE(testsupport::have_program("nm"));
  const auto simbolos = testsupport::run_command({"nm", "-D", "--defined-only", LIBRARY_SO});
  ASSERT_EQ(simbolos.status, 0);
  EXPECT_NE(simbolos.output.find(" T Segmaru2004\n"), std::string::npos);
  EXPECT_EQ(simbolos.output.find('\n'), simbolos.output.size() - 1) << simbolos.output;
}

// The error drawing spelled as the code list or the pairs file (the same
// path, through "./", a symlink, a hard link; named ".Bin" as the error
// drawing's extension makes it): 2, nothing written, both inputs intact.
TEST_F(Entrada, ElDibujoDeErroresNuncaEsUnaEntrada) {
  for (const char* entrada : {"lista.Bin", "pares.Bin"}) {
    for (const char* forma : {"misma", "punto", "simbolico", "duro"}) {
      SCOPED_TRACE(std::string(entrada) + " " + forma);
      std::filesystem::remove(ruta("enlace.Bin"));
      lista("100\n300\n", "lista.Bin");
      lista("1 2\n", "pares.Bin");
      const std::string dibujo_antes = testsupport::read_file(ruta("hoja.bin"));
      Llamada l;
      l.cruces = 1;
      l.lista = "lista.Bin";
      l.pares = ruta("pares.Bin");
      const std::string f = forma;
      if (f == "misma") l.errores = entrada;
      else if (f == "punto") l.errores = std::string("./") + entrada;
      else {
        l.errores = "enlace.Bin";
        if (f == "simbolico") std::filesystem::create_symlink(ruta(entrada), ruta(l.errores));
        else std::filesystem::create_hard_link(ruta(entrada), ruta(l.errores));
      }
      EXPECT_EQ(llama(l).estado, 2);
      EXPECT_EQ(testsupport::read_file(ruta("lista.Bin")), "100\n300\n");
      EXPECT_EQ(testsupport::read_file(ruta("pares.Bin")), "1 2\n");
      EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), dibujo_antes);
    }
  }
}

// A drawing the user may only read (mode 0444, called as the user "nobody"
// when the tests run as root) serves every call that only marks errors; the
// calls that change it cannot open it and leave it as it was.
TEST_F(Entrada, UnDibujoDeSoloLecturaSirveCuandoNoSeEscribe) {
  struct Caso {
    const char* nombre;
    Llamada llamada;
    int32_t esperado;
  };
  std::vector<Caso> casos(8);
  casos[0] = {"cruces", {}, 0};
  casos[0].llamada.cruces = 1;
  casos[1] = {"cruces en z", {}, 0};
  casos[1].llamada.cruces_z = 1;
  casos[2] = {"duplicadas marcadas", {}, 0};
  casos[2].llamada.duplicadas = 1;
  casos[3] = {"nodos sin ajuste", {}, 0};
  casos[3].llamada.particion = 2;
  casos[3].llamada.tol_a = 5;
  casos[4] = {"nodos con ajuste", {}, 3};
  casos[4].llamada.particion = 2;
  casos[4].llamada.tol_b = 5;
  casos[5] = {"duplicadas borradas", {}, 3};
  casos[5].llamada.duplicadas = -1;
  casos[6] = {"particion", {}, 3};
  casos[6].llamada.particion = 1;
  casos[7] = {"union", {}, 3};
  casos[7].llamada.union_lineas = 1;
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const std::string antes = testsupport::read_file(ruta("hoja.bin"));
  ASSERT_EQ(::chmod(ruta("hoja.bin").c_str(), 0444), 0);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    std::filesystem::remove(ruta("errores.Bin"));
    EXPECT_EQ(testsupport::run_in_child([&] { return llama(caso.llamada).estado; }, true), caso.esperado);
    EXPECT_EQ(testsupport::read_file(ruta("hoja.bin")), antes);
  }
}

// Every stage works through the drawing the call opened, and locked, first:
// an editor that takes the drawing after that first open (here every lock
// after the first is refused, flock preloaded) can neither make a stage
// skip its work while the call reports success, nor slip between stages.
TEST_F(Entrada, CadaEtapaTrabajaConElDibujoQueAbrioLaLlamada) {
  if (!testsupport::en_hijo_con_precarga(FLOCK_PRUEBA_SO, {{"FLOCK_PRUEBA", "una"}})) return;
  struct Caso {
    const char* nombre;
    const char* dibujo;
    Llamada llamada;
    const char* resultado;
  };
  Llamada duplicadas;
  duplicadas.duplicadas = -1;
  Llamada union_y_particion;
  union_y_particion.union_lineas = 1;
  union_y_particion.particion = -1;
  const Caso casos[] = {
      {"duplicadas borradas", R"(
record code="100"
  point 0 0 0
  point 100 0 0
end
record code="100"
  point 0 0 0
  point 100 0 0
end
)",
       duplicadas, "100: 0 0 0, 100 0 0\nborrado 100: 0 0 0, 100 0 0\n"},
      // Split at the crossing, then each line joined again from its pieces.
      {"particion y union", kDibujo, union_y_particion,
       "borrado 100: 0 0 0, 100 0 0\nborrado 100: 100 0 0, 200 0 0\nborrado 300: 50 -50 0, 50 50 0\n"
       "borrado 300: 50 -50 0, 50 0 0\nborrado 300: 50 0 0, 50 50 0\nborrado 100: 0 0 0, 50 0 0\n"
       "borrado 100: 50 0 0, 100 0 0\n100: 0 0 0, 50 0 0, 100 0 0, 200 0 0\n300: 50 -50 0, 50 0 0, 50 50 0\n"},
  };
  for (Caso caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // A drawing of its own: each path can be locked once.
    caso.llamada.dibujo = std::string(caso.nombre) + ".bin";
    dibujo(caso.dibujo, caso.llamada.dibujo);
    const prueba::Resultado r = llama(caso.llamada);
    EXPECT_EQ(r.estado, 0);
    EXPECT_EQ(resumen(registros(caso.llamada.dibujo)), caso.resultado);
  }
}

// An error drawing path that names no regular file (a FIFO, or a link to a
// device node made in the job folder) is refused (2) and left as it was.
TEST_F(Entrada, UnDibujoDeErroresQueNoEsUnFicheroNormalSeRechaza) {
  const std::string errores = ruta("errores.Bin");
  const std::string dispositivo = ruta("nulo");
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFO" : "enlace a un dispositivo");
    std::filesystem::remove(errores);
    if (fifo) {
      ASSERT_EQ(::mkfifo(errores.c_str(), 0666), 0);
    } else {
      ASSERT_EQ(::mknod(dispositivo.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << "mknod needs root";
      ASSERT_EQ(::symlink(dispositivo.c_str(), errores.c_str()), 0);
    }
    Llamada l;
    l.errores = "errores.Bin";
    l.cruces = 1;
    EXPECT_EQ(testsupport::run_in_child([&] { return llama(l).estado; }), 2);
    struct stat st;
    ASSERT_EQ(::stat(errores.c_str(), &st), 0);
    EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode));
  }
}

// A call that only reads the drawing takes the readers' lock: a drawing an
// editor holds is not opened (3), and no marker is written from it.
TEST_F(Entrada, UnDibujoQueOtroEditorTieneNoSeLee) {
  const int editor = vfs::open_regular(ruta("hoja.bin"), vfs::Access::ReadWrite);
  ASSERT_GE(editor, 0);
  Llamada l;
  l.cruces = 1;
  EXPECT_EQ(llama(l).estado, 3);
  EXPECT_EQ(resumen(marcas()), "");
  ::close(editor);
  EXPECT_EQ(llama(l).estado, 0);
  EXPECT_NE(resumen(marcas()), "");
}

}  // namespace
