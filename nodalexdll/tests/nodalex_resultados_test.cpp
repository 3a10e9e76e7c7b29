// Results, counters, files left behind and input selection of Nodalex2004.
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <numbers>
#include <filesystem>

#include <gtest/gtest.h>

#include "fixtures_nodalex.h"
#include "vfs/paths.h"

namespace {

using fixtures::linea_xy;
using fixtures::texto;

const fixtures::Elemento kCuadrado = linea_xy({{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});

bool existe(const std::string& ruta) { return std::filesystem::exists(ruta); }

// Names in the folder, sorted.
std::vector<std::string> ficheros(const testsupport::TempDir& dir) {
  std::vector<std::string> nombres;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) nombres.push_back(e.path().filename());
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

TEST(Nodalex2004, ListaVaciaOIlegibleDevuelve7SinTocarLosEnteros) {
  for (const char* lista : {static_cast<const char*>("  \r\n , \r\n"), static_cast<const char*>(nullptr)}) {
    fixtures::Trabajo t;
    t.prepara({kCuadrado}, lista == nullptr ? "" : lista);
    if (lista == nullptr) std::filesystem::remove(t.lista());
    testsupport::write_file(t.dir.file("borde.top"), "stale");
    const fixtures::Llamada l = t.ejecuta(5, 6, 7);
    EXPECT_EQ(l.resultado, 7);
    EXPECT_EQ(l.noarea, 5);
    EXPECT_EQ(l.nocen, 6);
    EXPECT_EQ(l.errcen, 7);
    // Nothing else is done, but no topology file of an earlier run stays.
    EXPECT_FALSE(existe(t.errores()));
    EXPECT_FALSE(existe(t.dir.file("borde.top")));
  }
}

struct CasoFallo {
  const char* nombre;
  std::vector<fixtures::Elemento> elementos;
  int32_t resultado;
  std::vector<std::string> errores;
};

std::vector<CasoFallo> casos_fallo() {
  fixtures::Elemento borrada = kCuadrado;
  borrada.estado = ' ';
  fixtures::Elemento otro_codigo = kCuadrado;
  otro_codigo.codigo = "300";
  return {
      {"sin_lineas_listadas", {borrada, otro_codigo, texto(5, 5)}, 7, {}},
      {"linea_de_un_punto",
       {kCuadrado, linea_xy({{50, 60}}), linea_xy({{0, 0}, {0, 0}})},
       6,
       {"ERRCEN n=6 ext=-50,-40,0,150,160,0 first=50,60,0 last=50,60,0 words=0,0,0 links=0"}},
      // Markers at the point of each zero-length end segment, two for a
      // two-point line whose points coincide.
      {"segmentos_nulos",
       {kCuadrado, linea_xy({{7, 7}, {7, 7}}), linea_xy({{0, 0}, {0, 0}, {500, 500}}),
        linea_xy({{0, 0}, {300, 100}, {400, 400}, {400, 400}})},
       5,
       {"ERRCEN n=6 ext=-93,-93,0,107,107,0 first=7,7,0 last=7,7,0 words=0,0,0 links=0",
        "ERRCEN n=6 ext=-93,-93,0,107,107,0 first=7,7,0 last=7,7,0 words=0,0,0 links=0",
        "ERRCEN n=6 ext=-100,-100,0,100,100,0 first=0,0,0 last=0,0,0 words=0,0,0 links=0",
        "ERRCEN n=6 ext=300,300,0,500,500,0 first=400,400,0 last=400,400,0 words=0,0,0 links=0"}},
  };
}

class NodalexFallos : public testing::TestWithParam<CasoFallo> {};

TEST_P(NodalexFallos, DibujoDeErroresYNingunFicheroTopologico) {
  const CasoFallo& c = GetParam();
  fixtures::Trabajo t;
  t.prepara(c.elementos);
  testsupport::write_file(t.dir.file("borde.top"), "stale");
  const fixtures::Llamada l = t.ejecuta(1, 1, 1);
  EXPECT_EQ(l.resultado, c.resultado);
  EXPECT_EQ(fixtures::vuelca_errores(t.errores()), c.errores);
  EXPECT_EQ(l.noarea + l.nocen + l.errcen, 0);  // markers of faulty lines are not counted
  EXPECT_EQ(ficheros(t.dir), (std::vector<std::string>{"borde.BIN", "borde.tab", "hoja.bin"}));
}

INSTANTIATE_TEST_SUITE_P(Fallos, NodalexFallos, testing::ValuesIn(casos_fallo()),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Nodalex2004, DibujoQueNoSePuedeAbrirDevuelve3) {
  fixtures::Trabajo t;
  t.prepara({});
  std::filesystem::remove(t.dibujo());
  // A drawing not read leaves the outputs of an earlier run as they were.
  testsupport::write_file(t.errores(), "errores anteriores");
  testsupport::write_file(t.topologia(), "topologia anterior");
  const fixtures::Llamada l = t.ejecuta(1, 1, 1);
  EXPECT_EQ(l.resultado, 3);
  EXPECT_EQ(testsupport::read_file(t.errores()), "errores anteriores");
  EXPECT_EQ(testsupport::read_file(t.topologia()), "topologia anterior");
}

TEST(Nodalex2004, DibujoDeErroresQueNoSePuedeCrearDevuelve2) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  std::string bin = t.dibujo();
  std::string top = t.lista();
  std::string err = t.dir.file("no_hay/errores.bin");
  std::string lis = t.lista();
  int32_t h = 1, a = 1, b = 1, c = 1;
  EXPECT_EQ(Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c), 2);
  EXPECT_EQ(a + b + c, 0);
  EXPECT_FALSE(existe(t.topologia()));
}

TEST(Nodalex2004, NuncaTruncaElDibujoQueLee) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  const std::string antes = testsupport::read_file(t.dibujo());
  std::string bin = t.dibujo();
  std::string top = t.lista();
  std::string err = t.dir.file("HOJA.txt");  // names hoja.bin once its extension is .BIN
  std::string lis = t.lista();
  int32_t h = 1, a = 0, b = 0, c = 0;
  EXPECT_EQ(Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c), 2);
  EXPECT_EQ(testsupport::read_file(t.dibujo()), antes);
}

// The topology file or the error drawing spelled as the code list (the
// same path, through "./", a symlink, a hard link; the list named with the
// output's extension): refused with that output's status, the list intact,
// no output created and none left from an earlier run (a refused error
// drawing zeroes the counts, as any status 2 does).
TEST(Nodalex2004, NingunaSalidaEsLaListaDeCodigos) {
  struct Caso {
    bool topologia;
    const char* lista;
    int32_t rechazo;
  };
  for (const Caso& caso : {Caso{true, "codigos.TOP", 4}, Caso{false, "codigos.BIN", 2}}) {
    for (const char* forma : {"misma", "punto", "simbolico", "duro"}) {
      SCOPED_TRACE(std::string(caso.lista) + " " + forma);
      fixtures::Trabajo t;
      t.prepara({kCuadrado});
      const std::string ruta_lista = t.dir.file(caso.lista);
      std::filesystem::copy_file(t.lista(), ruta_lista);
      const std::string antes = testsupport::read_file(ruta_lista);
      const std::string f = forma;
      std::string salida = ruta_lista;
      if (f == "punto") salida = t.dir.path() + "/./" + caso.lista;
      if (f == "simbolico" || f == "duro") {
        salida = t.dir.file(std::string("enlace") + (caso.topologia ? ".TOP" : ".BIN"));
        if (f == "simbolico") std::filesystem::create_symlink(ruta_lista, salida);
        else std::filesystem::create_hard_link(ruta_lista, salida);
      }
      std::string bin = t.dibujo(), lis = ruta_lista;
      std::string top = caso.topologia ? salida : t.topologia();
      std::string err = caso.topologia ? t.errores() : salida;
      if (!caso.topologia) testsupport::write_file(t.topologia(), "stale");
      int32_t h = 1, a = 1, b = 1, c = 1;
      EXPECT_EQ(Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c), caso.rechazo);
      EXPECT_EQ(testsupport::read_file(ruta_lista), antes);
      EXPECT_FALSE(existe(caso.topologia ? t.errores() : t.topologia()));
      if (!caso.topologia) {
        EXPECT_EQ(a + b + c, 0);
      }
    }
  }
}

// The error drawing named as the topology file (through a link to an
// earlier run's topology file, or to where the topology file will be):
// refused with 2, the topology file never renamed over the error drawing and
// an earlier one left as it was.
TEST(Nodalex2004, ElDibujoDeErroresNoEsElFicheroTopologico) {
  for (const char* forma : {"simbolico", "simbolico sin destino", "duro"}) {
    SCOPED_TRACE(forma);
    fixtures::Trabajo t;
    t.prepara({kCuadrado});
    const std::string f = forma;
    if (f != "simbolico sin destino") testsupport::write_file(t.topologia(), "anterior");
    const std::string enlace = t.dir.file("enlace.BIN");
    if (f == "duro") std::filesystem::create_hard_link(t.topologia(), enlace);
    else std::filesystem::create_symlink(t.topologia(), enlace);
    std::string bin = t.dibujo(), top = t.topologia(), err = enlace, lis = t.lista();
    int32_t h = 1, a = 1, b = 1, c = 1;
    EXPECT_EQ(Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c), 2);
    if (f != "simbolico sin destino") {
      EXPECT_EQ(testsupport::read_file(t.topologia()), "anterior");
    }
    else EXPECT_FALSE(existe(t.topologia()));  // neither the error drawing nor a topology
  }
}

// A topology path that names the drawing (its extension becomes .TOP, so
// through a link) must not remove the drawing: 4, the drawing intact.
TEST(Nodalex2004, NuncaBorraElDibujoComoFicheroTopologico) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  const std::string antes = testsupport::read_file(t.dibujo());
  std::filesystem::create_hard_link(t.dibujo(), t.dir.file("enlace.TOP"));
  std::string bin = t.dibujo();
  std::string top = t.dir.file("enlace.top");
  std::string err = t.dir.file("errores.bin");
  std::string lis = t.lista();
  int32_t h = 1, a = 0, b = 0, c = 0;
  EXPECT_EQ(Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c), 4);
  EXPECT_EQ(testsupport::read_file(t.dibujo()), antes);
  EXPECT_EQ(testsupport::read_file(t.dir.file("enlace.TOP")), antes);
}

// A topology path that is a symlink: the file it leads to gets the new
// topology and the link stays a link.
TEST(Nodalex2004, UnFicheroTopologicoEnlazadoSeReescribeEnSuDestino) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  ASSERT_EQ(t.ejecuta(0, 0, 0).resultado, 0);
  const std::string nueva = testsupport::read_file(t.topologia());
  std::filesystem::remove(t.topologia());
  std::filesystem::create_directory(t.dir.file("datos"));
  testsupport::write_file(t.dir.file("datos/real.TOP"), "antigua");
  std::filesystem::create_symlink("datos/real.TOP", t.topologia());
  ASSERT_EQ(t.ejecuta(0, 0, 0).resultado, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(t.topologia()));
  EXPECT_EQ(testsupport::read_file(t.dir.file("datos/real.TOP")), nueva);
}

// An output path that names no regular file (a FIFO, or a link to a device
// node made in the job folder) is refused with the output's status, and
// the node stays what it was: nothing goes into a pipe, nothing but a
// regular file is ever removed.
TEST(Nodalex2004, UnaSalidaQueNoEsUnFicheroNormalSeRechazaSinTocarla) {
  enum class Nodo { kFifo, kEnlaceADispositivo };
  struct Caso {
    const char* nombre;
    bool es_topologia;  // else the error drawing
    Nodo nodo;
    int32_t resultado;
  };
  const Caso casos[] = {
      {"dibujo de errores FIFO", false, Nodo::kFifo, 2},
      {"dibujo de errores enlazado a un dispositivo", false, Nodo::kEnlaceADispositivo, 2},
      {"fichero topologico FIFO", true, Nodo::kFifo, 4},
      {"fichero topologico enlazado a un dispositivo", true, Nodo::kEnlaceADispositivo, 4},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    fixtures::Trabajo t;
    t.prepara({kCuadrado, texto(500, 500)});
    const std::string salida = t.dir.file(caso.es_topologia ? "salida.TOP" : "salida.BIN");
    const std::string dispositivo = t.dir.file("nulo");
    if (caso.nodo == Nodo::kFifo) {
      ASSERT_EQ(::mkfifo(salida.c_str(), 0666), 0);
    } else {
      ASSERT_EQ(::mknod(dispositivo.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << "mknod needs root";
      ASSERT_EQ(::symlink(dispositivo.c_str(), salida.c_str()), 0);
    }
    std::string bin = t.dibujo();
    std::string top = caso.es_topologia ? salida : t.topologia();
    std::string err = caso.es_topologia ? t.errores() : salida;
    std::string lis = t.lista();
    int32_t h = 1, a = 1, b = 1, c = 1;
    const int r = testsupport::run_in_child([&] { return Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c); });
    EXPECT_EQ(r, caso.resultado);
    struct stat st;
    ASSERT_EQ(::stat(salida.c_str(), &st), 0);
    EXPECT_TRUE(caso.nodo == Nodo::kFifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode));
    if (caso.nodo == Nodo::kEnlaceADispositivo) {
      EXPECT_TRUE(std::filesystem::is_symlink(salida));
    }
    EXPECT_FALSE(existe(t.topologia()));
  }
}

// The builder reads the drawing under the readers' lock: a drawing an
// editor holds is not opened (3), and no topology file is written from it.
TEST(Nodalex2004, UnDibujoQueOtroEditorTieneNoSeLee) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado, texto(500, 500)});
  const int editor = vfs::open_regular(t.dibujo(), vfs::Access::ReadWrite);
  ASSERT_GE(editor, 0);
  EXPECT_EQ(t.ejecuta(0, 0, 0).resultado, 3);
  EXPECT_FALSE(existe(t.topologia()));
  ::close(editor);
  EXPECT_EQ(t.ejecuta(0, 0, 0).resultado, 0);
  EXPECT_TRUE(existe(t.topologia()));
}

TEST(Nodalex2004, EscrituraFallidaDelDibujoDeErroresDevuelve2) {
  if (!existe("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  std::filesystem::create_symlink("/dev/full", t.errores());
  const fixtures::Llamada l = t.ejecuta(1, 1, 1);  // draws a NOCEN ring
  EXPECT_EQ(l.resultado, 2);
  EXPECT_FALSE(existe(t.topologia()));
}

// An error drawing that cannot be written whole (files may grow to 4 KB,
// the NOAREA copies of 200 open lines take more) leaves the earlier one as
// it was, and no temporary file behind.
TEST(Nodalex2004, UnDibujoDeErroresCortadoNoReemplazaAlAnterior) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  ASSERT_EQ(t.ejecuta(1, 1, 1).resultado, 0);
  const std::string anterior = testsupport::read_file(t.errores());
  ASSERT_FALSE(anterior.empty());
  std::vector<fixtures::Elemento> abiertas;
  for (int i = 0; i < 200; ++i) {
    const int x = 2000 * i;
    abiertas.push_back(linea_xy({{x, 0}, {x, 1000}, {x + 1000, 1000}}));
  }
  t.prepara(abiertas);
  const int r = testsupport::run_in_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limite{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    return t.ejecuta(1, 1, 1).resultado;
  });
  EXPECT_EQ(r, 2);
  EXPECT_EQ(testsupport::read_file(t.errores()), anterior);
  EXPECT_EQ(ficheros(t.dir), (std::vector<std::string>{"borde.BIN", "borde.tab", "hoja.bin"}));
  EXPECT_EQ(t.ejecuta(1, 1, 1).resultado, 0);
  EXPECT_GT(testsupport::read_file(t.errores()).size(), 4096u);
}

TEST(Nodalex2004, EscrituraFallidaDelFicheroTopologicoDevuelve4) {
  fixtures::Trabajo t;
  std::vector<fixtures::Elemento> cuadros;
  for (int i = 0; i < 40; ++i) {
    const int x = 2000 * i;
    cuadros.push_back(linea_xy({{x, 0}, {x, 1000}, {x + 1000, 1000}, {x + 1000, 0}, {x, 0}}));
  }
  t.prepara(cuadros);
  // Files may grow to 2 KB: the error drawing stays empty, the topology
  // (40 polygons of 68 bytes, and holes) does not fit.
  struct rlimit antes;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
  struct rlimit limite = antes;
  limite.rlim_cur = 2048;
  auto senal = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  const fixtures::Llamada l = t.ejecuta(0, 0, 0);
  setrlimit(RLIMIT_FSIZE, &antes);
  std::signal(SIGXFSZ, senal);
  EXPECT_EQ(l.resultado, 4);
  EXPECT_EQ(ficheros(t.dir), (std::vector<std::string>{"borde.BIN", "borde.tab", "hoja.bin"}));
}

TEST(Nodalex2004, CarpetaDelFicheroTopologicoInexistenteDevuelve4) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  std::string bin = t.dibujo();
  std::string top = t.dir.file("no_hay/borde.top");
  std::string err = t.lista();
  std::string lis = t.lista();
  int32_t h = 1, a = 0, b = 0, c = 0;
  EXPECT_EQ(Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c), 4);
}

TEST(Nodalex2004, AnilloDeMasDe65535LineasNoSeEscribe) {
  // A ring of 65536 two-point lines around a square of side 16384.
  std::vector<fixtures::Elemento> lineas;
  std::vector<vexo::Point> vertices;
  const int lado = 16384;
  for (int i = 0; i < lado; ++i) vertices.push_back({0, i, 0});
  for (int i = 0; i < lado; ++i) vertices.push_back({i, lado, 0});
  for (int i = 0; i < lado; ++i) vertices.push_back({lado, lado - i, 0});
  for (int i = 0; i < lado; ++i) vertices.push_back({lado - i, 0, 0});
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    lineas.push_back(fixtures::linea({vertices[i], vertices[(i + 1) % vertices.size()]}));
  }
  fixtures::Trabajo t;
  t.prepara(lineas);
  EXPECT_EQ(t.ejecuta(0, 0, 0).resultado, 4);
  EXPECT_FALSE(existe(t.topologia()));
  // One line fewer (a ring of 65535 references) is written.
  lineas.pop_back();
  lineas.back().puntos.back() = vertices.front();
  t.prepara(lineas);
  EXPECT_EQ(t.ejecuta(0, 0, 0).resultado, 0);
  const auto dump = fixtures::vuelca_topologia(t.topologia(), t.dibujo());
  ASSERT_EQ(dump.size(), 1u);
  EXPECT_NE(dump[0].find(" v=65535 "), std::string::npos);
}

TEST(Nodalex2004, LineasQueNoCierranDanUnFicheroVacio) {
  fixtures::Trabajo t;
  // Ends one unit apart are different nodes.
  t.prepara({linea_xy({{0, 0}, {0, 1000}, {1000, 1000}}), linea_xy({{1000, 1000}, {1000, 0}, {1, 0}})});
  const fixtures::Llamada l = t.ejecuta(0, 0, 0);
  EXPECT_EQ(l.resultado, 0);
  EXPECT_TRUE(existe(t.topologia()));
  EXPECT_EQ(testsupport::read_file(t.topologia()), "");
}

TEST(Nodalex2004, SustituyeElFicheroTopologicoDeOtraEjecucion) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  testsupport::write_file(t.dir.file("borde.top"), "stale");
  ASSERT_EQ(t.ejecuta(0, 0, 0).resultado, 0);
  EXPECT_EQ(ficheros(t.dir), (std::vector<std::string>{"borde.BIN", "borde.TOP", "borde.tab", "hoja.bin"}));
  const std::string top = testsupport::read_file(t.topologia());
  ASSERT_EQ(top.size(), 68u);
  // The first record of the drawing is referenced as 1.
  EXPECT_EQ(top.substr(64), std::string("\x01\x00\x00\x00", 4));
}

TEST(Nodalex2004, RutasConBlancosYOtraExtensionSinCambiarLasDelLlamador) {
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  std::string bin = "  " + t.dir.file("hoja.dgn") + "  ";
  std::string top = " " + t.dir.file("salida.x") + " ";
  std::string err = t.dir.file("salida.y") + " ";
  std::string lis = t.lista();
  const std::string bin0 = bin, top0 = top, err0 = err;
  int32_t h = 1, a = 0, b = 0, c = 0;
  EXPECT_EQ(Nodalex2004(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c), 0);
  EXPECT_EQ(bin, bin0);
  EXPECT_EQ(top, top0);
  EXPECT_EQ(err, err0);
  EXPECT_TRUE(existe(t.dir.file("salida.TOP")));
  EXPECT_TRUE(existe(t.dir.file("salida.BIN")));
}

TEST(Nodalex2004, EntidadesQueEntranPorSuCodigoOEnlace) {
  fixtures::Trabajo t;
  auto con_enlace = [](fixtures::Elemento e, int16_t tabla, const char* codigo) {
    vexo::Link l;
    l.table = tabla;
    vexo::set_code(l, codigo);
    e.enlaces.push_back(l);
    e.codigo = "999";
    return e;
  };
  fixtures::Elemento cabecera_sola;
  cabecera_sola.tipo = 'A';
  cabecera_sola.codigo = "100";
  const auto cuadro = [](int x) { return linea_xy({{x, 0}, {x, 1000}, {x + 1000, 1000}, {x + 1000, 0}, {x, 0}}); };
  t.prepara({cabecera_sola, con_enlace(cuadro(0), 2, "100"), con_enlace(cuadro(2000), 0, "100"),
             con_enlace(cuadro(4000), 1, "50"), cuadro(6000)},
            "~50\r\n10?\r\n");
  ASSERT_EQ(t.ejecuta(0, 0, 0).resultado, 0);
  const auto dump = fixtures::vuelca_topologia(t.topologia(), t.dibujo());
  // Link of table 2 and a '~' pattern match; a link of table 0 does not.
  ASSERT_EQ(dump.size(), 3u);
  EXPECT_NE(dump[0].find("refs=+L1"), std::string::npos);
  EXPECT_NE(dump[1].find("refs=+L3"), std::string::npos);
  EXPECT_NE(dump[2].find("refs=+L4"), std::string::npos);
}

TEST(Nodalex2004, AnilloDeMasDe15000PuntosEnVariosRegistros) {
  // A closed ring of five lines of 15000 points: 74996 ring points.
  std::vector<fixtures::Elemento> lineas;
  std::vector<vexo::Point> anillo;
  const int n = 5 * 14999;
  for (int i = 0; i < n; ++i) {
    const double a = -2 * std::numbers::pi * i / n;  // clockwise
    anillo.push_back({static_cast<int32_t>(1000000 * std::cos(a)), static_cast<int32_t>(1000000 * std::sin(a)), i});
  }
  for (int k = 0; k < 5; ++k) {
    std::vector<vexo::Point> p(anillo.begin() + k * 14999, anillo.begin() + k * 14999 + 14999);
    p.push_back(anillo[static_cast<std::size_t>((k + 1) * 14999) % anillo.size()]);
    lineas.push_back(fixtures::linea(p));
  }
  fixtures::Trabajo t;
  t.prepara(lineas);
  ASSERT_EQ(t.ejecuta(0, 1, 0).resultado, 0);
  const auto dump = fixtures::vuelca_topologia(t.topologia(), t.dibujo());
  ASSERT_EQ(dump.size(), 1u);
  EXPECT_NE(dump[0].find(" v=65535 "), std::string::npos);
  // The NOCEN ring: records of at most 15000 points, each starting with the
  // last point of the one before, together the whole ring.
  const std::string bytes = testsupport::read_file(t.errores());
  vexo::LoadEnd fin;
  const auto registros =
      vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), &fin);
  EXPECT_FALSE(fin.damaged());
  std::vector<vexo::Point> unidos;
  for (const auto& r : registros) {
    EXPECT_EQ(vexo::code_text(r.header), "NOCEN");
    EXPECT_LE(r.points.size(), 15000u);
    EXPECT_EQ(r.header.extents, vexo::point_extents(r.points));
    if (!unidos.empty()) {
      EXPECT_EQ(r.points.front(), unidos.back());
      unidos.pop_back();
    }
    unidos.insert(unidos.end(), r.points.begin(), r.points.end());
  }
  ASSERT_EQ(unidos.size(), anillo.size() + 1);
  EXPECT_EQ(unidos.front(), unidos.back());
}

TEST(Nodalex2004, SeExportaDesdeLaBiblioteca) {
  void* lib = dlopen(LIBRARY_SO, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  using Funcion = int32_t (*)(char*, char*, char*, char*, int32_t*, int32_t*, int32_t*, int32_t*);
  auto f = reinterpret_cast<Funcion>(dlsym(lib, "Nodalex2004"));
  ASSERT_NE(f, nullptr);
  fixtures::Trabajo t;
  t.prepara({kCuadrado});
  std::string bin = t.dibujo(), top = t.lista(), err = t.lista(), lis = t.lista();
  int32_t h = 1, a = 0, b = 1, c = 0;
  EXPECT_EQ(f(bin.data(), top.data(), err.data(), lis.data(), &h, &a, &b, &c), 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(dlsym(lib, "_ZN7nodalex24asigna_huecos_diredazivuERNS_11TrabajoTopoESt4spanIKhLm18446744073709551615EERNS_13SalidaBinariaE"),
            nullptr);
  dlclose(lib);
}

}  // namespace
