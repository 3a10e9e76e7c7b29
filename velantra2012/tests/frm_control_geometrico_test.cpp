// The geometric control dialog: the run values in drawing units, the code
// lists, the calls of each check with their report lines, the refusals, the
// stops a run survives and the settings it keeps, against the stand-in
// library (also standing in for the line-network tool).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ajustes.h"
#include "comando.h"
#include "control/frm_control_geometrico.h"
#include "entorno_prueba.h"
#include "fixtures_nodalex.h"
#include "frm_main.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vexo/codec.h"

using testsupport::read_file;

namespace {

// Two maps h1 and h2 in the test's folder with UnidadesVEXO 100; the
// catalogue gives every list of the checks one or two codes. The stand-in
// library answers for both libraries.
class Geometrico : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    modelo = tmp.file("modelo.mdb");
    ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(modelo), UtilBD::kModelo), 0);
    // 11: lines to join, 1:1000; 12: the same, 1:5000; 501: contour of both
    // scales; 502: index contour 1:1000.
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK, CC) VALUES (11, 32769);"
             "INSERT INTO Catalogo (MSLINK, CC) VALUES (12, 65537);"
             "INSERT INTO Catalogo (MSLINK, CC) VALUES (501, 100352);"
             "INSERT INTO Catalogo (MSLINK, CC) VALUES (502, 33792);");
    for (const char* nombre : {"h1.bin", "h2.bin"}) {
      fixtures::escribe_dibujo(tmp.file(nombre), {fixtures::linea_xy({{0, 0}, {1000, 0}}, "000011")});
      mapas.push_back(tmp.file(nombre));
    }
    Trabajo({mapas[0], mapas[1]});
    bibliotecas = tmp.file("bibliotecas");
    std::filesystem::create_directories(bibliotecas);
    for (const char* nombre : {"libdiredazivu.so", "libsegmarudll.so"}) {
      std::filesystem::create_symlink(std::string(CARPETA_FALSA) + "/libdiredazivu.so", bibliotecas + "/" + nombre);
    }
    w = Arrancar();
    Module1::RutaBDMapas = QString::fromStdString(tmp.file("mapas.mdb"));
    Module1::FicheroVexoActivo = QString::fromStdString(mapas[0]);
    Dll::PonerCarpetaBibliotecas(QString::fromStdString(bibliotecas));
    Abrir();
    Solo({});
  }
  void Trabajo(const std::vector<std::string>& lista, int unidades = 100) {
    std::filesystem::remove(tmp.file("mapas.mdb"));
    std::vector<FilaMapa> filas;
    for (const std::string& mapa : lista) filas.push_back({true, QString::fromStdString(mapa), {}});
    CrearBDMapas(tmp.file("mapas.mdb"), filas, true, "", "", QString::fromStdString(modelo));
    Ejecutar(tmp.file("mapas.mdb"), "UPDATE Config999 SET UnidadesVEXO = " + std::to_string(unidades));
  }
  void Abrir() {
    Disparar(w, "mnuBuscarDup");
    forma = w->findChild<FrmControlGeometrico*>("frmControlGeometrico");
    ASSERT_NE(forma, nullptr);
  }
  template <class T>
  T* Control(const char* base, int i) {
    T* control = forma->findChild<T*>(QString("%1_%2").arg(base).arg(i));
    EXPECT_NE(control, nullptr) << base << i;
    return control;
  }
  QCheckBox* Caja(int n) { return Control<QCheckBox>("chk", n); }
  QCheckBox* Escala(int s) { return Control<QCheckBox>("chkEscala", s); }
  QLineEdit* Texto(int i) { return Control<QLineEdit>("txt", i); }
  // Ticks only these checks.
  void Solo(const std::vector<int>& marcadas) {
    for (int n = 0; n < 12; ++n) Caja(n)->setChecked(std::find(marcadas.begin(), marcadas.end(), n) != marcadas.end());
  }
  void Pulsar(int indice) {
    Control<QPushButton>("Command1", indice)->click();
    QApplication::processEvents();
  }
  std::string Informe() { return read_file(tmp.file("ControlGeometrico.txt")); }
  QString Titulo() const {
    const QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
    return marco ? marco->windowTitle() : QString();
  }

  std::string modelo, bibliotecas;
  std::vector<std::string> mapas;
  FrmMain* w = nullptr;
  FrmControlGeometrico* forma = nullptr;
};

// Each check alone on the active map h1 at 1:1000 with the initial
// parameters and 100 drawing units a metre: the calls it makes and the
// lines it reports.
TEST_F(Geometrico, EachCheckCallsAndReports) {
  const std::string m = mapas[0];
  const std::string mdt = tmp.file("h1.MDT");
  const struct {
    int n;
    std::string llamadas, informe;
  } casos[] = {
      {0, "Segmaru2004 " + m + " " + m + ".$$$.bin " + m + ".1.tab 100 100 0 0 0 0 -1 0 0 0 0 NULL\n",
       "--->Juntando entidades  entidades cambiadas=0 nuevas=0   ret=0\r\n"},
      {1,
       "CopiarFichero " + m + " " + m + ".bin\nTRAMIFICAR " + m + ".bin " + m + ".1.tab -1\nSegmaru2004 " + m +
           ".bin " + m + ".dup.Bin " + m + ".1.tab 100 100 0 0 0 1 0 0 0 0 0 NULL\n",
       "--->Fichero duplicadas = " + m + ".dup.Bin  errores=0   ret=0\r\n"},
      {2, "Segmaru2004 " + m + " " + m + ".int1.Bin " + m + ".3072.tab 100 100 0 1 0 0 0 0 0 0 0 NULL\n",
       "--->Fichero intersecciones curvas de nivel 1000 = " + m + ".int1.Bin  errores=0   ret=0\r\n"},
      {3, "ZFija2 " + m + " " + m + ".2048.tab " + m + ".1024.tab " + m + ".ZFija1.task.xml 0 100 4000000 100\n",
       "--->ZFija1 = " + m + ".ZFija1.task.xml  errores = 0  entidades cambiadas=0 nuevas=0; ret = 0\r\n"},
      {4,
       "ControlPuntoYTextoDeCota " + m + " " + m + ".PtT1.task.xml " + m + ".4096.tab " + m +
           ".8192.tab 0 100 4000000 2\n",
       "--->Punto y texto de cota = " + m + ".PtT1.task.xml  errores = 0; ret = 0\r\n"},
      {5,
       "PtCurvas " + m + " " + m + ".3072.tab " + m + ".4096.tab " + m + ".PtxCurvas1.task.xml 0 100 4000000 100\n",
       "--->PtxCurvas = " + m + ".PtxCurvas1.task.xml  errores = 0; ret = 0\r\n"},
      {6,
       "PtCurvas " + m + " " + m + ".7168.tab " + m + ".16384.tab " + m +
           ".3DTxCurvas1.task.xml 0 100 4000000 100\n",
       "--->3DTxCurvas1 = " + m + ".3DTxCurvas1.task.xml  errores = 0; ret = 0\r\n"},
      {7, "BajaZ " + m + " " + m + ".2.tab 0 100 4000000 10\n",
       "--->BajaZ = " + m + ".BajaZ.task.xml  errores = 0  entidades cambiadas=0 nuevas=0; ret = 0\r\n"},
      // The terrain model is missing and the stand-in cannot build it: the
      // build reports why and the slope check still runs.
      {8,
       "PatronTalud " + m + " " + mdt + " " + m + ".4.tab " + m + ".32.tab " + m +
           ".PatronTalud.task.xml 0 100 4000000 500\n",
       "Creando el MDT: " + mdt +
           "\r\nNo se encuentra el punto de entrada CrearMDT en la biblioteca libdiredazivu.so\r\n"
           "--->PatronTalud = " + m + ".PatronTalud.task.xml  errores = 0; ret = 0\r\n"},
      {9,
       "TRAMIFICAR " + m + " " + m + ".8.tab -1\nControlEjes " + m + " " + m + ".8.tab 0 100 4000000\n",
       "--->Tramificando los ejes  entidades cambiadas=0 nuevas=0   ret=0\r\n--->EJES = " + m +
           ".Ejes.task.xml  errores = 0; ret = 0\r\n"},
      {10, "BuscarArcosColgantes " + m + " " + m + ".1.tab ext1 0 100 0 100 4000000\n",
       "--->Fichero extremos libres1 = " + m + ".ext1.task.xml  errores=0   ret=0\r\n"
       "------->Tolerancias utilizadas Min=0  Max=100\r\n"},
      {11, "ErroresZ2 " + m + " " + m + ".19456.tab errZalti1 0 100 0 100 4000000 100\n",
       "--->Fichero cruce curvas de nivel y 3DT = " + m + ".errZalti1.task.xml  errores=0   ret=0\r\n"
       "------->Tolerancias utilizadas  Max=100 Min=0\r\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.n);
    Solo({caso.n});
    Falsa falsa(bibliotecas);
    Pulsar(0);
    EXPECT_EQ(falsa.Registro(), caso.llamadas);
    EXPECT_EQ(Informe(), "Procesando el fichero VEXO " + m + "\r\n" + caso.informe);
    EXPECT_EQ(Titulo(), QString::fromStdString(tmp.file("ControlGeometrico.txt")));
  }
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

// The contour checks, which build their own model, and the slope check name
// a failure in words after its status: a build refused for the extent of
// its points, a model that could not be read.
TEST_F(Geometrico, TheModelChecksNameTheirResultInWords) {
  const std::string m = mapas[0];
  std::filesystem::copy_file(mapas[0], tmp.file("h1.MDT"));  // no model to build first
  const struct {
    int n;
    const char* llamada;
    int32_t ret;
    std::string linea;
  } casos[] = {
      {5, "PtCurvas", 6,
       "--->PtxCurvas = " + m + ".PtxCurvas1.task.xml  errores = 0; ret = 6 (Los puntos ocupan demasiada extensión para el MDT)"},
      {6, "PtCurvas", 101,
       "--->3DTxCurvas1 = " + m + ".3DTxCurvas1.task.xml  errores = 0; ret = 101 (No se pudo leer el MDT de las curvas)"},
      {5, "PtCurvas", 99, "--->PtxCurvas = " + m + ".PtxCurvas1.task.xml  errores = 0; ret = 99"},
      {8, "PatronTalud", 3, "--->PatronTalud = " + m + ".PatronTalud.task.xml  errores = 0; ret = 3 (No se pudo leer el MDT)"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linea);
    Solo({caso.n});
    Falsa falsa(bibliotecas);
    falsa.Resultado(caso.llamada, caso.ret);
    Pulsar(0);
    EXPECT_EQ(Informe(), "Procesando el fichero VEXO " + m + "\r\n" + caso.linea + "\r\n");
  }
}

// Each check alone on h1 at both scales, every library call long enough to
// be seen: the status-bar texts the run shows while the check works.
TEST_F(Geometrico, TheStatusBarNamesEachCheck) {
  const std::string m = mapas[0];
  std::filesystem::copy_file(mapas[0], tmp.file("h1.MDT"));  // no model to build first
  Escala(1)->setChecked(true);
  const struct {
    int n;
    std::set<std::string> textos;
  } casos[] = {
      {0, {"Juntando entidades por tabla:  " + m}},
      {1, {"Tramificando el fichero temporal: " + m + ".bin", "Buscando duplicadas:  " + m}},
      {2, {"Buscando cortes de curvas de nivel: " + m}},
      {3, {"Z constante curvas de nivel: " + m}},
      {4, {"comprobar punto y texto de cota: " + m}},
      {5, {"Puntos acotados con Z fuera de curvas nivel: " + m}},
      {6, {"Puntos de línea 3DT con Z fuera de curvas nivel: " + m}},
      {7, {"Hidrografía con Z descendente: " + m}},
      {8, {"patrón de los taludes: " + m}},
      {9, {"Tramificando los ejes del fichero : " + m, "EJES : " + m}},
      {10,
       {"Buscando extremos libres:  " + m + "  TolMax=100  TolMin=0",
        "Buscando extremos libres:  " + m + "  TolMax=500  TolMin=0"}},
      {11, {"Errores Z cruce curvas de nivel con lineas hipsográficas 3DT: " + m}},
  };
  Falsa falsa(bibliotecas);
  for (const char* llamada : {"Segmaru2004", "TRAMIFICAR", "ZFija2", "ControlPuntoYTextoDeCota", "PtCurvas", "BajaZ",
                              "PatronTalud", "ControlEjes", "BuscarArcosColgantes", "ErroresZ2"}) {
    falsa.Resultado((std::string(llamada) + "Espera").c_str(), 100);
  }
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.n);
    Solo({caso.n});
    EXPECT_EQ(TextosVistos(VistoDurante([&] { return w->TextoEstado(); }, [&] { Pulsar(0); })), caso.textos);
  }
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

TEST_F(Geometrico, CodeListsOfTheLineNetworkToolFollowTheProjectsCodeForm) {
  Solo({0, 10});
  Falsa falsa(bibliotecas);
  Pulsar(0);
  // Check 0 (no scale): both joining codes, zero-padded as nDigitos 6 has
  // them. Check 10 at 1:1000 rewrote the same file with its own selection in
  // the numeric line form of the processing library.
  const std::string lista = mapas[0] + ".1.tab";
  EXPECT_NE(falsa.Registro().find(lista), std::string::npos);
  EXPECT_EQ(read_file(lista), " 11 \r\n");
  Solo({0});
  Pulsar(0);
  EXPECT_EQ(read_file(lista), "000011\r\n000012\r\n");
  Ejecutar(tmp.file("mapas.mdb"), "UPDATE Config999 SET nDigitos = 5");
  Pulsar(0);
  EXPECT_EQ(read_file(lista), "11\r\n12\r\n");
  // Every list is in the register.
  EXPECT_NE(read_file(tmp.file("Basura.bat")).find("del \"" + lista + "\""), std::string::npos);
}

TEST_F(Geometrico, BothScalesRunInOrderOverTheSameLists) {
  Solo({3, 10});
  Escala(1)->setChecked(true);
  Falsa falsa(bibliotecas);
  Pulsar(0);
  const std::string m = mapas[0];
  EXPECT_EQ(falsa.Registro(),
            "ZFija2 " + m + " " + m + ".2048.tab " + m + ".1024.tab " + m + ".ZFija1.task.xml 0 100 4000000 100\n" +
                "ZFija2 " + m + " " + m + ".2048.tab " + m + ".1024.tab " + m +
                ".ZFija5.task.xml 0 100 4000000 500\n" + "BuscarArcosColgantes " + m + " " + m +
                ".1.tab ext1 0 100 0 100 4000000\n" + "BuscarArcosColgantes " + m + " " + m +
                ".1.tab ext5 0 500 0 100 4000000\n");
  // The lists hold the 1:5000 selection of the last run.
  EXPECT_EQ(read_file(m + ".2048.tab"), " 501 \r\n");
  EXPECT_EQ(read_file(m + ".1024.tab"), "");  // 502 is an index contour of 1:1000 only
  EXPECT_EQ(read_file(m + ".1.tab"), " 12 \r\n");
  EXPECT_NE(Informe().find("--->ZFija5 = " + m +
                           ".ZFija5.task.xml  errores = 0  entidades cambiadas=0 nuevas=0; ret = 0\r\n"),
            std::string::npos);

  // With both scales clear only the checks without a scale run.
  Solo({0, 2, 3, 4, 5, 6, 7, 10, 11});
  Escala(0)->setChecked(false);
  Escala(1)->setChecked(false);
  Falsa otra(bibliotecas);
  Pulsar(0);
  EXPECT_EQ(otra.Registro().substr(0, 11), "Segmaru2004");
  EXPECT_EQ(otra.Registro().find("ZFija2"), std::string::npos);
  EXPECT_NE(otra.Registro().find("\nBajaZ "), std::string::npos);
  EXPECT_EQ(otra.Registro().find("ErroresZ2"), std::string::npos);
  EXPECT_EQ(Informe(), "Procesando el fichero VEXO " + m +
                           "\r\n--->Juntando entidades  entidades cambiadas=0 nuevas=0   ret=0\r\n--->BajaZ = " + m +
                           ".BajaZ.task.xml  errores = 0  entidades cambiadas=0 nuevas=0; ret = 0\r\n");
}

TEST_F(Geometrico, DerivedValuesFollowTheOptionsAndRoundHalvesToEven) {
  // The second options: the minimum tolerances are used.
  Control<QRadioButton>("optExt", 1)->setChecked(true);
  Control<QRadioButton>("optExt", 3)->setChecked(true);
  Texto(0)->setText("0.05");   // 2.5 -> 2
  Texto(2)->setText("2.5");    // 2
  Texto(4)->setText("0.125");  // 12.5, a double: kept
  Texto(13)->setText("0.125"); // 12.5 -> 12
  Texto(14)->setText("0.375"); // 37.5 -> 38
  Caja(7)->setChecked(true);  // the hydrography tolerance is needed only then
  const ControlGeometrico::Valores v = forma->CalcularValores(100, 7);
  EXPECT_EQ(v.medioLado, 2);
  EXPECT_EQ(v.decimales[0], 2);
  EXPECT_EQ(v.intervalo[0], 100);
  EXPECT_EQ(v.intervalo[1], 500);
  EXPECT_EQ(v.extremoMin[0], 12.5);
  EXPECT_EQ(v.extremoMin[1], 100);
  EXPECT_EQ(v.zMin[0], 20);
  EXPECT_EQ(v.zMax[1], 500);
  EXPECT_EQ(v.toleranciaHidrografia, 12);
  EXPECT_EQ(v.distanciaTalud, 38);
  // A decimal comma is the decimal separator when the text has no full stop.
  Texto(1)->setText("0,5");
  EXPECT_EQ(forma->CalcularValores(100, 7).intervalo[0], 50);
  Texto(1)->setText("1,000.5");
  EXPECT_EQ(forma->CalcularValores(100, 7).intervalo[0], 100);
}

TEST_F(Geometrico, CountersAreZeroBeforeEveryCall) {
  Solo({0, 1, 7, 8, 9});
  Falsa falsa(bibliotecas);
  falsa.Resultado("Segmaru2004Errores1", 4);
  falsa.Resultado("Segmaru2004Errores3", 6);
  falsa.Resultado("BajaZErrores", 5);
  Pulsar(0);
  const std::string m = mapas[0];
  const std::string registro = falsa.Registro();
  // The second tool call and the calls after BajaZ start from 0.
  EXPECT_NE(registro.find(".dup.Bin " + m + ".1.tab 100 100 0 0 0 1 0 0 0 0 0 NULL"), std::string::npos) << registro;
  EXPECT_NE(registro.find(".PatronTalud.task.xml 0 100"), std::string::npos) << registro;
  EXPECT_NE(registro.find("ControlEjes " + m + " " + m + ".8.tab 0 100"), std::string::npos) << registro;
  const std::string informe = Informe();
  EXPECT_NE(informe.find("errores=6   ret=0"), std::string::npos) << informe;
  EXPECT_NE(informe.find(".BajaZ.task.xml  errores = 5"), std::string::npos) << informe;
  EXPECT_NE(informe.find(".Ejes.task.xml  errores = 0"), std::string::npos) << informe;
}

TEST_F(Geometrico, TheJoinErrorDrawingIsDeletedOnlyOnSuccess) {
  Solo({0});
  for (int32_t ret : {0, 2}) {
    SCOPED_TRACE(ret);
    Falsa falsa(bibliotecas);
    falsa.Resultado("Segmaru2004", ret);
    Pulsar(0);
    EXPECT_EQ(std::filesystem::exists(mapas[0] + ".$$$.bin"), ret != 0);
    EXPECT_NE(Informe().find("--->Juntando entidades  entidades cambiadas=0 nuevas=0   ret=" + std::to_string(ret)), std::string::npos);
  }
  // It is not a temporary file: nothing registers it.
  EXPECT_EQ(read_file(tmp.file("Basura.bat")).find(".$$$.bin"), std::string::npos);
}

TEST_F(Geometrico, RefusalsBeforeTheMapLoop) {
  // No active drawing: no folder for the report.
  Module1::FicheroVexoActivo.clear();
  Solo({7});
  {
    Falsa falsa(bibliotecas);
    Pulsar(1);
    EXPECT_EQ(UltimoMensaje(), "No hay fichero VEXO activo");
    EXPECT_EQ(falsa.Registro(), "");
    EXPECT_FALSE(std::filesystem::exists("ControlGeometrico.txt"));
  }
  Module1::FicheroVexoActivo = QString::fromStdString(mapas[0]);
  mensajes.clear();
  // Units of 0: nothing runs, no report.
  Trabajo({mapas[0]}, 0);
  Solo({0});
  {
    Falsa falsa(bibliotecas);
    Pulsar(1);
    EXPECT_EQ(UltimoMensaje(), "Las unidades VEXO por metro del trabajo son 0: deben ser mayores que 0");
    EXPECT_EQ(falsa.Registro(), "");
    EXPECT_FALSE(std::filesystem::exists(tmp.file("ControlGeometrico.txt")));
  }
  // A value beyond 32 bits: the overflow message, nothing runs.
  Trabajo({mapas[0]});
  mensajes.clear();
  Texto(14)->setText("30000000");
  {
    Falsa falsa(bibliotecas);
    Pulsar(1);
    EXPECT_EQ(UltimoMensaje(), "Desbordamiento");
    EXPECT_EQ(falsa.Registro(), "");
  }
  // An interval of 0 at 1:1000: every ticked check is still called with it,
  // and the library's answer goes into the report.
  Texto(14)->setText("5");
  Texto(1)->setText("0");
  mensajes.clear();
  Solo({3, 4, 5, 6, 11});
  Falsa falsa(bibliotecas);
  falsa.Resultado("ZFija2", 7);
  Pulsar(1);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string registro = falsa.Registro();
  const std::string m = mapas[0];
  for (const std::string& llamada :
       {"ZFija2 " + m + " " + m + ".2048.tab " + m + ".1024.tab " + m + ".ZFija1.task.xml 0 100 4000000 0\n",
        std::string("ControlPuntoYTextoDeCota "), "PtCurvas " + m + " " + m + ".3072.tab ",
        "PtCurvas " + m + " " + m + ".7168.tab ", "ErroresZ2 " + m + " "}) {
    EXPECT_NE(registro.find(llamada), std::string::npos) << llamada << "\n" << registro;
  }
  EXPECT_NE(Informe().find("--->ZFija1 = " + m +
                           ".ZFija1.task.xml  errores = 0  entidades cambiadas=0 nuevas=0; ret = 7\r\n"),
            std::string::npos)
      << Informe();
}

TEST_F(Geometrico, AStoppedCheckIsReportedAndTheRunGoesOn) {
  // No line-network tool; the second map lies in a folder that is missing.
  std::filesystem::remove(bibliotecas + "/libsegmarudll.so");
  const std::string perdido = tmp.file("no/existe/h3.bin");
  Trabajo({mapas[0], perdido});
  Solo({0, 7});
  Falsa falsa(bibliotecas);
  Pulsar(1);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string m = mapas[0];
  EXPECT_EQ(falsa.Registro(), "BajaZ " + m + " " + m + ".2.tab 0 100 4000000 10\n");
  const std::string informe = Informe();
  EXPECT_EQ(informe.substr(0, informe.find("--->BajaZ")),
            "Procesando el fichero VEXO " + m + "\r\nNo se puede cargar la biblioteca " + bibliotecas +
                "/libsegmarudll.so (" + bibliotecas + "/libsegmarudll.so: cannot open shared object file: No such "
                "file or directory)\r\n");
  // The drawing that is not there is named as such, and nothing is tried
  // on it.
  const std::string falta =
      "Procesando el fichero VEXO " + perdido + "\r\nERROR: el fichero VEXO " + perdido + " no existe o no se puede leer\r\n";
  EXPECT_TRUE(informe.ends_with(falta)) << informe;
}

// A sheet cut inside its line's points, every check ticked: the report
// names where its whole records stop (the cut record's start, not the
// file's end the zero-filled record reaches), and no check runs on it; the
// next sheet is checked.
TEST_F(Geometrico, ACutSheetIsNamedAtItsCutRecordAndNotChecked) {
  const std::string sano = read_file(mapas[0]);
  const std::string cortado = sano + sano.substr(0, vexo::kHeaderSize + vexo::kPointSize);
  testsupport::write_file(mapas[0], cortado);
  Solo({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  Falsa falsa(bibliotecas);
  Pulsar(1);
  const std::string informe = Informe();
  EXPECT_EQ(informe.substr(0, informe.find("Procesando el fichero VEXO " + mapas[1])),
            "Procesando el fichero VEXO " + mapas[0] + "\r\nERROR: el fichero VEXO " + mapas[0] +
                " está dañado: sus registros se leen hasta el byte " + std::to_string(sano.size()) + " de " +
                std::to_string(cortado.size()) + "\r\n");
  EXPECT_EQ(falsa.Registro().find(mapas[0]), std::string::npos) << falsa.Registro();
  EXPECT_NE(falsa.Registro().find(mapas[1]), std::string::npos) << falsa.Registro();
  EXPECT_TRUE(read_file(mapas[0]) == cortado);
}

// The checks' library calls run off the window's thread: while one runs,
// events (repaints, timers) are still handled; its result or its stop
// comes back.
TEST_F(Geometrico, ALongCallKeepsTheWindowAliveAndPassesOnItsResult) {
  bool atendido = false;
  std::thread::id hilo;
  QTimer::singleShot(0, [&] { atendido = true; });
  const int32_t r = SinCongelar([&] {
    hilo = std::this_thread::get_id();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return int32_t{7};
  });
  EXPECT_EQ(r, 7);
  EXPECT_TRUE(atendido);
  EXPECT_NE(hilo, std::this_thread::get_id());
  EXPECT_THROW(SinCongelar([]() -> int32_t { throw ComandoDetenido("parado"); }), ComandoDetenido);
}

TEST_F(Geometrico, OnlyTheActiveMapWhenListed) {
  Solo({7});
  Module1::FicheroVexoActivo = QString::fromStdString(tmp.file("otro.bin"));
  Falsa falsa(bibliotecas);
  Pulsar(0);
  // A file no active map names is told, and nothing runs.
  EXPECT_EQ(falsa.Registro(), "");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_TRUE(mensajes[0].texto.startsWith("El fichero VEXO activo " + Module1::FicheroVexoActivo +
                                           " no está entre los mapas activos"))
      << mensajes[0].texto.toStdString();
  EXPECT_TRUE(Documentos().isEmpty());
  Module1::FicheroVexoActivo = QString::fromStdString(mapas[1]);
  Pulsar(0);
  EXPECT_EQ(falsa.Registro(), "BajaZ " + mapas[1] + " " + mapas[1] + ".2.tab 0 100 4000000 10\n");
}

TEST_F(Geometrico, EnablingTabsAndSettings) {
  // Enabling follows the boxes.
  EXPECT_TRUE(Texto(1)->isEnabled());
  EXPECT_FALSE(Texto(7)->isEnabled());
  EXPECT_FALSE(Texto(12)->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>("optExt", 0)->isEnabled());  // chk 10 is clear
  EXPECT_FALSE(Texto(14)->isEnabled());
  Caja(10)->setChecked(true);
  Caja(8)->setChecked(true);
  Escala(0)->setChecked(false);
  EXPECT_TRUE(Control<QRadioButton>("optExt", 1)->isEnabled());
  EXPECT_FALSE(Control<QRadioButton>("optExt", 2)->isEnabled());
  EXPECT_TRUE(Texto(14)->isEnabled());
  EXPECT_FALSE(Texto(6)->isEnabled());
  EXPECT_TRUE(Texto(13)->isEnabled());

  // Ctrl+Tab and Ctrl+Shift+Tab go round the two tabs.
  auto* pestanas = forma->findChild<QTabWidget*>("tbsOptions");
  const struct {
    Qt::Key tecla;
    Qt::KeyboardModifiers modificadores;
    int esperada;
  } teclas[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
                {Qt::Key_Tab, Qt::ControlModifier, 0},
                {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1}};
  for (const auto& [tecla, modificadores, esperada] : teclas) {
    QKeyEvent evento(QEvent::KeyPress, tecla, modificadores);
    QApplication::sendEvent(forma, &evento);
    EXPECT_EQ(pestanas->currentIndex(), esperada);
  }

  Texto(3)->setText("7.5");
  Control<QRadioButton>("optExt", 3)->setChecked(true);
  qobject_cast<QMdiSubWindow*>(forma->parentWidget())->close();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const char* g = Ajustes::kControlGeometrico;
  EXPECT_EQ(Ajustes::Leer(g, "txt3"), "7.5");
  EXPECT_EQ(Ajustes::Leer(g, "txt13"), "0.1");
  EXPECT_EQ(Ajustes::Leer(g, "chk8"), "1");
  EXPECT_EQ(Ajustes::Leer(g, "chk9"), "0");
  EXPECT_EQ(Ajustes::Leer(g, "opt2"), "False");
  EXPECT_EQ(Ajustes::Leer(g, "opt3"), "True");
  EXPECT_EQ(Ajustes::Leer(g, "chkEscala0"), "0");
  EXPECT_EQ(Ajustes::Leer(g, "chkEscala1"), "0");
  Abrir();
  EXPECT_EQ(Texto(3)->text(), "7.5");
  EXPECT_TRUE(Control<QRadioButton>("optExt", 3)->isChecked());
  EXPECT_FALSE(Caja(9)->isChecked());
  // The loaded values set the enabling.
  EXPECT_FALSE(Texto(1)->isEnabled());
  EXPECT_TRUE(Texto(14)->isEnabled());
}

}  // namespace
