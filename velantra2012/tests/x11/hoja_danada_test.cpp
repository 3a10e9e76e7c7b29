// A damaged sheet in runs over the demonstration job, on a real X server
// with a window manager (run through con_gestor_de_ventanas.sh) and the real
// libraries: the sheet is named where its records stop and nothing runs on
// it; a run of all maps goes on to the others without a box to wait on, and
// its report grows map by map, so that a run killed half way leaves it up to
// the last map ended.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "servidor_x.h"
#include "trabajo_demo_gui.h"
#include "traducir/frm_bin_bta.h"
#include "traducir/frm_bin_dgnv8.h"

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

// The child of the next test: DGN V8 of all maps, killing itself (SIGKILL,
// as a power cut or `kill -9` ends it) as soon as the report names the first
// map's result. It writes its job's folder where VELANTRA_CARPETA_HIJO says.
TEST_F(HojaDanada, DISABLED_UnaEjecucionQueSeMata) {
  const char* destino = std::getenv("VELANTRA_CARPETA_HIJO");
  ASSERT_NE(destino, nullptr);
  std::ofstream(destino) << carpeta;
  auto* forma = Abrir<FrmBinDGNv8>("mnuDGNv8", "frmBinDGNv8");
  ASSERT_NE(forma, nullptr);
  QTimer vigia;
  QObject::connect(&vigia, &QTimer::timeout, [&] {
    if (!Resultados(read_file(EnHojas("BinDGNv8.txt"))).empty()) ::kill(::getpid(), SIGKILL);
  });
  vigia.start(1);
  Pulsar(forma, "cmdTraducir_1");
}

// A DGN V8 run killed after its first map ended leaves the report whole up
// to the last map ended (each map's lines with its result, in map order)
// and no part file beside it.
TEST(HojaDanadaMatada, ARunKilledHalfWayLeavesTheReportUpToTheLastMapEnded) {
  testsupport::TempDir tmp;
  const std::string aviso = tmp.file("carpeta.txt");
  const std::string variables[] = {"VELANTRA_CARPETA_HIJO=" + aviso, "TMPDIR=" + tmp.path()};
  std::vector<char*> entorno;
  for (char** v = environ; *v != nullptr; ++v) {
    if (!std::string_view(*v).starts_with("TMPDIR=")) entorno.push_back(*v);
  }
  for (const std::string& v : variables) entorno.push_back(const_cast<char*>(v.c_str()));
  entorno.push_back(nullptr);
  std::string programa = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filtro = "--gtest_filter=HojaDanada.DISABLED_UnaEjecucionQueSeMata";
  std::string desactivados = "--gtest_also_run_disabled_tests";
  char* argumentos[] = {programa.data(), filtro.data(), desactivados.data(), nullptr};
  pid_t hijo = 0;
  ASSERT_EQ(::posix_spawn(&hijo, programa.c_str(), nullptr, nullptr, argumentos, entorno.data()), 0);
  int estado = 0;
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  while (::waitpid(hijo, &estado, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > limite) {
      ::kill(hijo, SIGKILL);
      ::waitpid(hijo, &estado, 0);
      FAIL() << "the child did not end within 90 s";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGKILL)
      << "the child was not killed half way: the report never named a map before the run's end";
  const std::string carpeta = read_file(aviso);
  ASSERT_FALSE(carpeta.empty());
  const std::string hojas = carpeta + "/hojas/";
  const std::string informe = read_file(hojas + "BinDGNv8.txt");
  const std::vector<std::string> mapas = Resultados(informe);
  ASSERT_FALSE(mapas.empty()) << informe;
  EXPECT_LT(mapas.size(), kActivas.size()) << informe;
  for (std::size_t k = 0; k < mapas.size(); ++k) EXPECT_EQ(mapas[k], hojas + kActivas[k] + ".bin") << informe;
  // The report ends with the last result line: nothing of a map not ended.
  EXPECT_TRUE(std::regex_search(informe, std::regex(R"(\(ret=\d+\)\r\n$)"))) << informe;
  for (const auto& fichero : std::filesystem::directory_iterator(hojas)) {
    EXPECT_FALSE(fichero.path().filename().string().starts_with("BinDGNv8.txt.")) << fichero.path();
  }
}

}  // namespace
