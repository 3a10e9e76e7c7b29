// A damaged sheet in runs over the demonstration job, on a real X server
// with a window manager (run through con_gestor_de_ventanas.sh) and the real
// libraries: the sheet is named where its records stop and nothing runs on
// it; a run of all maps goes on to the others without a box to wait on, and
// its report grows map by map, so that a run killed half way leaves it up to
// the last map ended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "ficheros_prueba.h"
#include "servidor_x.h"
#include "trabajo_demo_gui.h"
#include "traducir/frm_bin_bta.h"
#include "traducir/frm_bin_dgnv8.h"
#include "vfs/atomic_set.h"
#include "vfs/paths.h"

extern char** environ;

using testsupport::read_file;

namespace {

const std::vector<std::string> kActivas = {"E1-43000-58000-11", "E1-43040-58000-12", "E1-43000-58030-21",
                                           "E1-43040-58030-22"};

// The result lines of a DGN V8 report, as the sheets they name.
std::vector<std::string> Resultados(const std::string& informe) {
  static const std::regex linea(R"((?:^|\n)(/[^\r\n]*\.bin): [^\r\n]*\(ret=\d+\)\r)");
  std::vector<std::string> mapas;
  for (std::sregex_iterator it(informe.begin(), informe.end(), linea), fin; it != fin; ++it) mapas.push_back((*it)[1]);
  return mapas;
}

class HojaDanada : public TrabajoDemoGui {
 protected:
  void SetUp() override {
    TrabajoDemoGui::SetUp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through con_gestor_de_ventanas.sh";
  }

  // Cuts a sheet inside the points of its middle record with points: the
  // byte where that record starts, the line that names it.
  std::string Cortar(const std::string& hoja) {
    const std::string ruta = Hoja(hoja);
    const auto registros = Registros(ruta);
    for (std::size_t i = registros.size() / 2; i < registros.size(); ++i) {
      const vexo::Record& r = registros[i];
      if (r.header.kind == vexo::kKindHeaderOnly || r.header.point_count < 2) continue;
      const std::size_t corte = r.offset + vexo::kHeaderSize + vexo::kPointSize;
      std::filesystem::resize_file(ruta, corte);
      return "ERROR: el fichero VEXO " + ruta + " está dañado: sus registros se leen hasta el byte " +
             std::to_string(r.offset) + " de " + std::to_string(corte) + "\r\n";
    }
    ADD_FAILURE() << "no record with points in " << ruta;
    return {};
  }
};

// The geometric control of the active sheet, cut inside a record's points:
// its report names the start of the cut record and nothing else is done on
// the sheet (no check's line, no task file, the sheet as it was).
TEST_F(HojaDanada, TheGeometricControlNamesTheCutRecordAndChecksNothing) {
  const std::string hoja = "E1-43000-58000-11";
  const std::string danado = Cortar(hoja);
  const std::string antes = read_file(Hoja(hoja));
  Ejecutar("mnuBuscarDup", "frmControlGeometrico", "Command1_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(read_file(EnHojas("ControlGeometrico.txt")), "Procesando el fichero VEXO " + Hoja(hoja) + "\r\n" + danado);
  EXPECT_TRUE(read_file(Hoja(hoja)) == antes);
  for (const auto& fichero : std::filesystem::directory_iterator(carpeta + "/hojas")) {
    const std::string nombre = fichero.path().filename().string();
    EXPECT_FALSE(nombre.starts_with(hoja) && nombre.ends_with(".task.xml")) << nombre;
  }
}

// BTA of all maps with one sheet cut: the sheet is named where its records
// stop, no topology is built of it, and the other sheets get theirs.
TEST_F(HojaDanada, BTAOfAllMapsNamesTheSheetAndBuildsNoTopologyOfIt) {
  const std::string hoja = "E1-43040-58000-12";
  const std::string danado = Cortar(hoja);
  auto* forma = Abrir<FrmBINBTA>("mnuBINBTA", "frmBINBTA");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_1");
  const std::string informe = read_file(EnHojas("BinBTA.txt"));
  EXPECT_NE(informe.find(danado), std::string::npos) << informe;
  for (const std::string& otra : kActivas) {
    const bool es = otra == hoja;
    EXPECT_EQ(informe.find("Nodalex " + EnHojas(otra + ".")) == std::string::npos, es) << otra << "\n" << informe;
    EXPECT_EQ(std::filesystem::exists(EnHojas(otra + ".020101.TOP")), !es) << otra;
  }
}

// DGN V8 of all maps with one sheet cut, its model missing, the program's
// message boxes real: the run ends without a box, the failed build of the
// model is in the report naming the sheet, and every map has its result.
TEST_F(HojaDanada, ADGNv8RunOfAllMapsGoesOnUnattendedAndNamesTheSheet) {
  const std::string hoja = "E1-43000-58030-21";
  Cortar(hoja);
  std::filesystem::remove(EnHojas(hoja + ".MDT"));
  MensajesReales();
  QStringList cajas;
  QTimer vigia;
  // A box would wait for a click: it is noted and closed, so that the test
  // fails rather than hangs.
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      cajas << caja->text();
      caja->done(0);
    }
  });
  vigia.start(50);
  auto* forma = Abrir<FrmBinDGNv8>("mnuDGNv8", "frmBinDGNv8");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_1");
  vigia.stop();
  EXPECT_TRUE(cajas.isEmpty()) << cajas.join("\n").toStdString();
  const std::string informe = read_file(EnHojas("BinDGNv8.txt"));
  EXPECT_NE(informe.find("Error al crear el RELVO de " + Hoja(hoja) + ": "), std::string::npos) << informe;
  std::vector<std::string> todas;
  for (const std::string& h : kActivas) todas.push_back(Hoja(h));
  EXPECT_EQ(Resultados(informe), todas) << informe;
}

// A map's three DGN files, as the dialog names them.
const char* const kSalidas[] = {".DGN", "IDX.DGN", "MDT.DGN"};

// Where the child of the next test is cut: when the report names `mapas`
// maps, or (`mapas` 0) once a file call on the DGN files of map `hoja` is
// made, counted in a run like the one cut: the call `llamada` whose last
// name ends with `sufijo` (with none: a name in place, not one with a
// leading dot). The job's small maps are saved together, as one set named
// by the first map's files: that set's commit is cut after its journal is
// made ("diario") and after the second map's first file is renamed into
// place.
struct Corte {
  const char* nombre;
  int mapas;
  const char* llamada;
  const char* sufijo;
  std::size_t hoja;
};
const Corte kCortes[] = {{"informe 1", 1, "", "", 0},
                         {"informe 2", 2, "", "", 0},
                         {"diario", 0, "link", ".set", 0},
                         {"renombre", 0, "rename", "", 1}};

// The number of the call of `corte` on one of the DGN files of `hoja` (or
// their temporaries or journal) in a record of ficheros_prueba (a line a
// call, its last word the last name); 0 when none.
long PrimeraLlamada(const std::string& registro, const Corte& corte, const std::string& hoja) {
  std::istringstream lineas(registro);
  long n = 0;
  for (std::string linea; std::getline(lineas, linea);) {
    ++n;
    std::istringstream palabras(linea);
    std::vector<std::string> p;
    for (std::string w; palabras >> w;) p.push_back(w);
    if (p.empty() || p[0] != corte.llamada) continue;
    const std::string nombre = std::filesystem::path(p.back()).filename().string();
    const std::string_view sufijo(corte.sufijo);
    const bool es = sufijo.empty() ? !nombre.starts_with(".") : nombre.ends_with(sufijo);
    const QRegularExpression dgn(QString::fromStdString(hoja) + "(IDX|MDT)?\\.DGN",
                                 QRegularExpression::CaseInsensitiveOption);
    if (es && dgn.match(QString::fromStdString(nombre)).hasMatch()) return n;
  }
  return 0;
}

// The child of the next test: DGN V8 of all maps once whole (its files,
// copied to nuevas/, are the whole new output of each map), then each
// map's files replaced by a known earlier content, then the run again,
// killed (SIGKILL, as a power cut or `kill -9` ends it) where the cut of
// VELANTRA_CORTE says. It writes its job's folder where
// VELANTRA_CARPETA_HIJO says.
TEST_F(HojaDanada, DISABLED_UnaEjecucionQueSeMata) {
  const char* destino = std::getenv("VELANTRA_CARPETA_HIJO");
  const char* nombre_corte = std::getenv("VELANTRA_CORTE");
  ASSERT_NE(destino, nullptr);
  ASSERT_NE(nombre_corte, nullptr);
  const Corte* corte = nullptr;
  for (const Corte& c : kCortes) {
    if (std::string_view(c.nombre) == nombre_corte) corte = &c;
  }
  ASSERT_NE(corte, nullptr) << nombre_corte;
  std::ofstream(destino) << carpeta;
  auto* forma = Abrir<FrmBinDGNv8>("mnuDGNv8", "frmBinDGNv8");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_1");
  ASSERT_EQ(Resultados(read_file(EnHojas("BinDGNv8.txt"))).size(), kActivas.size());
  std::filesystem::create_directory(carpeta + "/nuevas");
  const auto plantar = [&] {
    for (const std::string& h : kActivas) {
      for (const char* s : kSalidas) testsupport::write_file(vfs::resolve(EnHojas(h + s)), "salida anterior de " + h + s);
    }
  };
  for (const std::string& h : kActivas) {
    for (const char* s : kSalidas) {
      const std::string nueva = read_file(vfs::resolve(EnHojas(h + s)));
      ASSERT_FALSE(nueva.empty()) << h << s;
      testsupport::write_file(carpeta + "/nuevas/" + h + s, nueva);
    }
  }
  plantar();
  // The calls on the files of the job's sheets (named "E1-4..."), the
  // report's left out: it is written by another thread.
  const std::string archivos = "E1-4";
  if (corte->mapas == 0) {
    // The run once more, its file calls recorded, to number the call to cut at.
    testsupport::ficheros_prueba_arma(testsupport::kConTodo, 0, testsupport::kMataAntes, archivos.c_str());
    Pulsar(forma, "cmdTraducir_1");
    const long n = PrimeraLlamada(testsupport::ficheros_prueba_registro(), *corte, kActivas[corte->hoja]);
    ASSERT_GT(n, 0) << testsupport::ficheros_prueba_registro();
    // A run to the end writes the same whole files each time.
    for (const std::string& h : kActivas) {
      for (const char* s : kSalidas) {
        ASSERT_TRUE(read_file(vfs::resolve(EnHojas(h + s))) == read_file(carpeta + "/nuevas/" + h + s)) << h << s;
      }
    }
    plantar();
    testsupport::ficheros_prueba_arma(testsupport::kConTodo, n, testsupport::kMataDespues, archivos.c_str());
    Pulsar(forma, "cmdTraducir_1");
    return;
  }
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (Resultados(read_file(EnHojas("BinDGNv8.txt"))).size() >= static_cast<std::size_t>(corte->mapas)) {
      ::kill(::getpid(), SIGKILL);
    }
  });
  vigia.start(1);
  Pulsar(forma, "cmdTraducir_1");
}

// Runs the child above with the cut `corte`, its job in `tmp`; its job's
// folder, or "" when it was not killed half way.
std::string CorrerYMatar(const std::string& corte, const testsupport::TempDir& tmp) {
  const std::string aviso = tmp.file("carpeta.txt");
  // The sanitizer runtime, where there is one, comes after the preloaded
  // library.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string variables[] = {"VELANTRA_CARPETA_HIJO=" + aviso, "VELANTRA_CORTE=" + corte,
                                   std::string("LD_PRELOAD=") + FICHEROS_PRUEBA_SO, "TMPDIR=" + tmp.path(),
                                   "ASAN_OPTIONS=" + (asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0"};
  std::vector<char*> entorno;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view variable(*v);
    if (!variable.starts_with("TMPDIR=") && !variable.starts_with("LD_PRELOAD=") &&
        !variable.starts_with("ASAN_OPTIONS="))
      entorno.push_back(*v);
  }
  for (const std::string& v : variables) entorno.push_back(const_cast<char*>(v.c_str()));
  entorno.push_back(nullptr);
  std::string programa = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filtro = "--gtest_filter=HojaDanada.DISABLED_UnaEjecucionQueSeMata";
  std::string desactivados = "--gtest_also_run_disabled_tests";
  char* argumentos[] = {programa.data(), filtro.data(), desactivados.data(), nullptr};
  pid_t hijo = 0;
  EXPECT_EQ(::posix_spawn(&hijo, programa.c_str(), nullptr, nullptr, argumentos, entorno.data()), 0);
  if (hijo <= 0) return {};
  int estado = 0;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (::waitpid(hijo, &estado, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limite) {
      ::kill(hijo, SIGKILL);
      ::waitpid(hijo, &estado, 0);
      ADD_FAILURE() << "the child did not end within 90 s";
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL)) {
    ADD_FAILURE() << "the child was not killed half way (status " << estado << ")";
    return {};
  }
  const std::string carpeta = read_file(aviso);
  EXPECT_FALSE(carpeta.empty());
  return carpeta;
}

// A DGN V8 run over maps with earlier output, killed half way at several
// points: once its folder is settled as the next run settles it first,
// each map has its three earlier files or its three new ones, whole (as a
// run to the end writes them); a map the report names has its new ones; a
// map not reached its earlier ones; no other file is named as a map's DGN
// file. The report is whole up to the last map ended (each map's lines with
// its result, in map order), with no part file beside it.
TEST(HojaDanadaMatada, ARunKilledHalfWayLeavesTheReportUpToTheLastMapEnded) {
  for (const Corte& corte : kCortes) {
    SCOPED_TRACE(corte.nombre);
    testsupport::TempDir tmp;
    const std::string carpeta = CorrerYMatar(corte.nombre, tmp);
    if (carpeta.empty()) continue;
    const std::string hojas = carpeta + "/hojas/";
    vfs::Notices avisos;
    vfs::recover_sets(hojas, avisos);
    const std::string informe = read_file(hojas + "BinDGNv8.txt");
    const std::vector<std::string> mapas = Resultados(informe);
    if (corte.mapas > 0) {
      EXPECT_GE(mapas.size(), static_cast<std::size_t>(corte.mapas)) << informe;
    }
    EXPECT_LT(mapas.size(), kActivas.size()) << informe;
    for (std::size_t k = 0; k < mapas.size() && k < kActivas.size(); ++k) {
      EXPECT_EQ(mapas[k], hojas + kActivas[k] + ".bin") << informe;
    }
    // The report ends with the last result line: nothing of a map not ended.
    if (!mapas.empty()) {
      EXPECT_TRUE(std::regex_search(informe, std::regex(R"(\(ret=\d+\)\r\n$)"))) << informe;
    }
    for (std::size_t k = 0; k < kActivas.size(); ++k) {
      const std::string& h = kActivas[k];
      std::string anteriores, nuevas, halladas;
      for (const char* s : kSalidas) {
        anteriores += "salida anterior de " + h + s + "|";
        nuevas += read_file(carpeta + "/nuevas/" + h + s) + "|";
        halladas += read_file(vfs::resolve(hojas + h + s)) + "|";
      }
      const bool son_nuevas = halladas == nuevas, son_anteriores = halladas == anteriores;
      EXPECT_TRUE(son_nuevas || son_anteriores) << h << ": neither its earlier files nor whole new ones";
      if (k < mapas.size()) {
        EXPECT_TRUE(son_nuevas) << h << " is reported done";
      }
      // A cut in the commit of the set of the maps saved together leaves
      // temporaries of it: settled, every map of it has its earlier files.
      if (corte.mapas == 0) {
        EXPECT_TRUE(son_anteriores) << h << " was in the set cut short";
      }
    }
    for (const auto& fichero : std::filesystem::directory_iterator(hojas)) {
      const std::string nombre = fichero.path().filename().string();
      EXPECT_FALSE(nombre.starts_with("BinDGNv8.txt.")) << nombre;
      for (const std::string& h : kActivas) {
        const bool dgn = nombre.size() > 4 && vfs::same_name_ignoring_case(nombre.substr(nombre.size() - 4), ".dgn");
        if (!nombre.starts_with(h) || !dgn) continue;
        bool salida = false;
        for (const char* s : kSalidas) salida = salida || vfs::same_name_ignoring_case(nombre, h + s);
        EXPECT_TRUE(salida) << nombre << " looks like a DGN output of " << h;
      }
    }
  }
}

}  // namespace
