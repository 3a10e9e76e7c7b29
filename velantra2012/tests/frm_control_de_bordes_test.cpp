// The sheet-edge control dialog: the pairs it compares, the arguments of
// each call, the report lines of a pair, the control files and the
// settings it keeps, against the stand-in library and the real
// polygon-topology tool.
#include "control/frm_control_de_bordes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <filesystem>
#include <set>
#include <utility>

#include "ajustes.h"
#include "entorno_prueba.h"
#include "fixtures_nodalex.h"
#include "frm_main.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"

using testsupport::read_file;

namespace {

// Three maps h1, h2 and h3 in the test's folder, whose drawings hold one line
// of a code that is no enclosure code unless a test redraws them. The
// libraries: the stand-in processing library beside the real
// polygon-topology tool, so that a map can fail its topology for real.
class Bordes : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    const std::string modelo = tmp.file("modelo.mdb");
    ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(modelo), UtilBD::kModelo), 0);
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK, CC) VALUES (42, 1);"
             "INSERT INTO Catalogo (MSLINK, CC) VALUES (1042, 1);"
             "INSERT INTO Recinto ([ID Recinto], Borde, Centroide, Recinto, Orden) VALUES (1, 42, 1042, 3, 1);"
             "INSERT INTO [Lineas Recinto] (MSLINK, IDC_R) VALUES (42, 1);");
    for (const char* nombre : {"h1.bin", "h2.bin", "h3.bin"}) {
      Dibuja(tmp.file(nombre), false);
      mapas.push_back(QString::fromStdString(tmp.file(nombre)));
    }
    bibliotecas = tmp.file("bibliotecas");
    std::filesystem::create_directories(bibliotecas);
    std::filesystem::create_symlink(std::string(CARPETA_FALSA) + "/libdiredazivu.so", bibliotecas + "/libdiredazivu.so");
    std::filesystem::create_symlink(std::string(CARPETA_BIBLIOTECAS) + "/libnodalexdll.so",
                                    bibliotecas + "/libnodalexdll.so");
    modelo_ = modelo;
    Trabajo(mapas);
    w = Arrancar();
    Module1::RutaBDMapas = QString::fromStdString(tmp.file("mapas.mdb"));
    Module1::FicheroVexoActivo = mapas[0];
    Dll::PonerCarpetaBibliotecas(QString::fromStdString(bibliotecas));
    Abrir();
  }
  // The job's map database listing these maps, all active.
  void Trabajo(const std::vector<QString>& lista) {
    std::filesystem::remove(tmp.file("mapas.mdb"));
    std::vector<FilaMapa> filas;
    for (const QString& mapa : lista) filas.push_back({true, mapa, {}});
    CrearBDMapas(tmp.file("mapas.mdb"), filas, true, "", "", QString::fromStdString(modelo_));
  }
  // A drawing with a line of code 99, or, roto, only a centroid of border
  // 42: the topology tool finds no line to build from and the map fails.
  static void Dibuja(const std::string& ruta, bool roto) {
    if (roto) {
      fixtures::escribe_dibujo(ruta, {fixtures::texto(500, 500, "001042")});
    } else {
      fixtures::escribe_dibujo(ruta, {fixtures::linea_xy({{0, 0}, {1000, 0}}, "000099")});
    }
  }
  void Abrir() {
    Disparar(w, "mnuControlDeBordes");
    forma = w->findChild<FrmControlDeBordes*>("frmControlDeBordes");
    ASSERT_NE(forma, nullptr);
  }
  void Pulsar() {
    forma->findChild<QPushButton*>("cmdOK_1")->click();
    QApplication::processEvents();
  }
  QCheckBox* Caja(int i) { return forma->findChild<QCheckBox*>(QString("Check1_%1").arg(i)); }
  QLineEdit* Tolerancia(int i) { return forma->findChild<QLineEdit*>(QString("txtTol_%1").arg(i)); }
  std::string Control(int i) { return tmp.file("Tren-" + std::to_string(i) + ".txt"); }
  std::string Tareas(int q, int i) { return mapas[q - 1].toStdString() + "-" + std::to_string(i) + ".task.xml"; }
  // The call of the pair (q, i) with the default mask and tolerances.
  std::string Llamada(int q, int i, const std::string& mascara = "262143", const std::string& tolerancias = "20 20") {
    return "ControlDeBordes " + Control(q) + " [" + Control(i) + "] " + Tareas(q, i) + " 0 1000 4000000 " + mascara +
           " " + tolerancias + " " + modelo_ + "\n";
  }
  std::string Contra(int q, int i) {
    return mapas[q - 1].toStdString() + "  CONTRA   " + mapas[i - 1].toStdString() + "\r\n";
  }
  std::string Informe() { return read_file(tmp.file("ControlDeBordes.txt")); }
  QString Titulo() const {
    const QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
    return marco ? marco->windowTitle() : QString();
  }

  std::string modelo_;
  std::string bibliotecas;
  std::vector<QString> mapas;
  FrmMain* w = nullptr;
  FrmControlDeBordes* forma = nullptr;
};

TEST_F(Bordes, EveryPairOfValidMapsInOrder) {
  Falsa falsa(bibliotecas);
  Pulsar();
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(falsa.Registro(), Llamada(1, 2) + Llamada(1, 3) + Llamada(2, 3));
  EXPECT_EQ(Informe(), Contra(1, 2) + Contra(1, 3) + Contra(2, 3));
  EXPECT_EQ(Titulo(), QString::fromStdString(tmp.file("ControlDeBordes.txt")));
  // Each control file: the index in the numeric line form, the quoted path.
  EXPECT_EQ(read_file(Control(2)), " 2 \"" + mapas[1].toStdString() + "\"\r\n");
  const std::string basura = read_file(tmp.file("Basura.bat"));
  for (const std::string& nombre : {tmp.file("ControlDeBordes.txt"), Control(1), Control(3), Tareas(1, 3), Tareas(2, 3)}) {
    EXPECT_NE(basura.find("del \"" + nombre + "\""), std::string::npos) << nombre;
  }
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

// Each pair is compared off the window's thread: while it runs the window
// repaints and the status bar names the control files of the two maps; the
// report is as before.
TEST_F(Bordes, ALongPairKeepsTheWindowAliveAndNamesItsControlFiles) {
  Falsa falsa(bibliotecas);
  falsa.Resultado("ControlDeBordesEspera", 200);
  const std::set<QString> vistos = VistoDurante([&] { return w->TextoEstado(); }, [&] { Pulsar(); });
  std::set<std::string> pares;
  for (const std::string& texto : TextosVistos(vistos)) {
    if (texto.starts_with("Control de BORDES")) pares.insert(texto);
  }
  std::set<std::string> esperados;
  for (const auto& [q, i] : {std::pair{1, 2}, {1, 3}, {2, 3}}) {
    esperados.insert("Control de BORDES " + Control(q) + " / " + Control(i));
  }
  EXPECT_EQ(pares, esperados);
  EXPECT_EQ(Informe(), Contra(1, 2) + Contra(1, 3) + Contra(2, 3));
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

TEST_F(Bordes, AMapWhoseTopologyFailsTakesPartInNoPair) {
  Dibuja(mapas[1].toStdString(), true);
  Falsa falsa(bibliotecas);
  Pulsar();
  EXPECT_EQ(falsa.Registro(), Llamada(1, 3));
  const std::string informe = Informe();
  EXPECT_NE(informe.find("Error NO hay líneas para procesar, pero SI diredazivu\r\n"), std::string::npos) << informe;
  EXPECT_EQ(informe.substr(informe.size() - Contra(1, 3).size()), Contra(1, 3));
  // Its control file holds its border, for the record.
  EXPECT_NE(read_file(Control(2)).find("000042\""), std::string::npos);
}

// With fewer than two active maps there is no edge to compare: the user is
// told so, and no report, control file or call is made.
TEST_F(Bordes, FewerThanTwoMapsCompareNothingAndSaySo) {
  const struct {
    std::vector<QString> lista;
    const char* inicio;
  } casos[] = {{{}, "No hay ningún mapa activo en la BD de Mapas "},
               {{mapas[0]}, "Sólo hay un mapa activo en la BD de Mapas "}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.inicio);
    mensajes.clear();
    Trabajo(caso.lista);
    Falsa falsa(bibliotecas);
    Pulsar();
    EXPECT_EQ(falsa.Registro(), "");
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(UltimoMensaje().startsWith(QString::fromUtf8(caso.inicio) + Module1::RutaBDMapas))
        << UltimoMensaje().toStdString();
    EXPECT_FALSE(std::filesystem::exists(tmp.file("ControlDeBordes.txt")));
    EXPECT_FALSE(std::filesystem::exists(Control(1)));
    EXPECT_TRUE(w->TextoEstado().isEmpty());
  }
}

TEST_F(Bordes, AMapInAMissingFolderIsReportedAndLeftOut) {
  const QString perdido = QString::fromStdString(tmp.file("no/existe/h3.bin"));
  Trabajo({mapas[0], mapas[1], perdido});
  Falsa falsa(bibliotecas);
  Pulsar();
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(falsa.Registro(), Llamada(1, 2));
  EXPECT_EQ(Informe(), "No se pudo crear el fichero " + tmp.file("no/existe/Tren-3.txt") + "\r\n" + Contra(1, 2));
}

TEST_F(Bordes, AFailedPairShowsItsStatus) {
  const struct {
    int32_t ret, errores;
    std::string lineas;
  } casos[] = {
      {0, 0, ""},
      {3, 0, "ret = 3 (no se pudo cargar la topología de un recinto) Nº errores = 0\r\n"},
      {0, 4, "ret = 0 (correcto) Nº errores = 4\r\nFICHERO DE ERRORES: " + Tareas(1, 2) + "\r\n"},
      {98, 5, "ret = 98 (no se pudo abrir el dibujo o está dañado) Nº errores = 5\r\nFICHERO DE ERRORES: " +
                  Tareas(1, 2) + "\r\n"},
  };
  Trabajo({mapas[0], mapas[1]});
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.ret * 100 + caso.errores);
    Falsa falsa(bibliotecas);
    falsa.Resultado("ControlDeBordes", caso.ret);
    falsa.Resultado("ControlDeBordesErrores", caso.errores);
    Pulsar();
    EXPECT_EQ(Informe(), Contra(1, 2) + caso.lineas);
  }
}

// A damaged or empty sheet is named as such in the report and left out of
// every pair: no control runs on it.
TEST_F(Bordes, ADamagedOrEmptySheetIsNamedAndLeftOut) {
  Trabajo({mapas[0], mapas[1]});
  std::filesystem::resize_file(mapas[0].toStdString(), 100);
  testsupport::write_file(mapas[1].toStdString(), "");
  Falsa falsa(bibliotecas);
  Pulsar();
  const std::string informe = Informe();
  EXPECT_NE(informe.find("ERROR: el fichero VEXO " + mapas[0].toStdString() + " está dañado: "), std::string::npos)
      << informe;
  EXPECT_NE(informe.find("ERROR: el fichero VEXO " + mapas[1].toStdString() + " está vacío\r\n"), std::string::npos)
      << informe;
  EXPECT_EQ(falsa.Registro(), "");
}

TEST_F(Bordes, MaskAndTolerancesInDrawingUnits) {
  const struct {
    const char* caso;
    std::vector<int> cajas;  // the ticked boxes; all when empty
    QString xy, z;
    std::string mascara, tolerancias;
  } casos[] = {
      {"all classes, default tolerances", {}, "0.02", "0.02", "262143", "20 20"},
      {"points outside the mapped zone only", {17}, "0.02", "0.02", "131072", "20 20"},
      {"first and last, halves to even", {0, 17}, "0.0025", "0.0035", "131073", "2 4"},
      {"a decimal comma, and no number", {3}, "0,05", "abc", "8", "50 0"},
      {"a comma beside a full stop is no decimal separator", {3}, "1,5", "1,0.5", "8", "1500 1000"},
  };
  Trabajo({mapas[0], mapas[1]});
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    for (int i = 0; i < FrmControlDeBordes::kClases; ++i) {
      Caja(i)->setChecked(caso.cajas.empty() ||
                          std::find(caso.cajas.begin(), caso.cajas.end(), i) != caso.cajas.end());
    }
    Tolerancia(0)->setText(caso.xy);
    Tolerancia(1)->setText(caso.z);
    Falsa falsa(bibliotecas);
    Pulsar();
    EXPECT_EQ(falsa.Registro(), Llamada(1, 2, caso.mascara, caso.tolerancias));
  }
}

TEST_F(Bordes, ATolerancePastThirtyTwoBitsStopsTheRunWithAMessage) {
  Tolerancia(0)->setText("3000000");
  Falsa falsa(bibliotecas);
  Pulsar();
  EXPECT_EQ(UltimoMensaje(), "Desbordamiento");
  EXPECT_EQ(falsa.Registro(), "");
}

TEST_F(Bordes, WithoutAnActiveDrawingNothingRuns) {
  Module1::FicheroVexoActivo.clear();
  Falsa falsa(bibliotecas);
  Pulsar();
  EXPECT_EQ(UltimoMensaje(), "No hay fichero VEXO activo");
  EXPECT_EQ(falsa.Registro(), "");
  EXPECT_FALSE(std::filesystem::exists(Control(1)));
  EXPECT_FALSE(std::filesystem::exists("ControlDeBordes.txt"));
}

TEST_F(Bordes, SettingsAreKeptBetweenRuns) {
  // Defaults: every box ticked, 0.02 in both texts.
  EXPECT_EQ(forma->MascaraDeClases(), 262143);
  EXPECT_EQ(Tolerancia(0)->text(), "0.02");
  Caja(5)->setChecked(false);
  Tolerancia(1)->setText("0.5");
  qobject_cast<QMdiSubWindow*>(forma->parentWidget())->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Ajustes::Leer(Ajustes::kSettings, "ChkBordes5"), "0");
  EXPECT_EQ(Ajustes::Leer(Ajustes::kSettings, "ChkBordes4"), "1");
  EXPECT_EQ(Ajustes::Leer(Ajustes::kSettings, "tolXY"), "0.02");
  EXPECT_EQ(Ajustes::Leer(Ajustes::kSettings, "tolZ"), "0.5");
  Abrir();
  EXPECT_EQ(forma->MascaraDeClases(), 262143 - 32);
  EXPECT_EQ(Tolerancia(1)->text(), "0.5");
}

}  // namespace
