// The windows of the "&Traducir" menu against the recording stand-ins: the
// bytes of the control files, resource lists, batch files and reports, the
// calls and copies they make, the seed check, the progress bar, and the CAD
// program started on each map through a stand-in that records its
// arguments.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QProgressBar>

#include <set>
#include <utility>

#include <sys/stat.h>

#include "cambiar/bucle_de_mapas.h"
#include "herramientas/ejecucion.h"
#include "traducir/frm_bin_bcn.h"
#include "traducir/frm_bin_bta.h"
#include "traducir/frm_bin_dgnv7.h"
#include "traducir/frm_bin_dgnv8.h"
#include "traducir/frm_catastro.h"
#include "trabajo_herramientas.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {

namespace R = Herramientas::Rejilla;

// The job with a seed, a cell library and a BCN header, the attribute
// database of h3, and topology builds that report no errors.
class Traducir : public TrabajoHerramientas {
 protected:
  void SetUp() override {
    TrabajoHerramientas::SetUp();
    semilla = Fichero("semilla.dgn");
    write_file(semilla, std::string("\xC8\x09", 2) + "semilla");
    celulas = Fichero("celulas.cel");
    write_file(celulas, "celulas");
    Ejecutar(bdMapas, "UPDATE Config999 SET FicheroSemillaDGN = '" + semilla + "', FicheroCelulasDGN = '" + celulas +
                        "', FicheroCabeceraBCN = '" + Fichero("cabecera.txt") + "'");
    std::string error;
    ASSERT_TRUE(jet::create_database(
        Fichero("otra/h3.mdb"), {{"mscatalog", {{"entitynum", jet::Type::Long}, {"tablename", jet::Type::Text, 64}}}}, error))
        << error;
  }
  void SinErroresDeTopologia(Falsa& falsa) {
    falsa.Resultado("NodalexErrCen", 0);
    falsa.Resultado("NodalexNoArea", 0);
  }
  // The enclosure line and report lines of a border of a map.
  static std::string LineaRecinto(const std::string& mapa, const std::string& borde) {
    const std::string base = mapa.substr(0, mapa.size() - 3);
    return borde + "\"" + base + borde + ".top\"\"" + base + "R" + borde + ".TAB\"\r\n";
  }
  static std::string InformeRecinto(const std::string& mapa, const std::string& borde) {
    return "Nodalex " + mapa.substr(0, mapa.size() - 3) + borde + ".top ret=0\r\n\r\n";
  }
  // The report lines of a map's model built for the translation.
  static std::string Construido(const std::string& mdt, int32_t ret = 0) {
    return "Creando el MDT: " + mdt + "\r\nTriangulación terminó con ret=" + std::to_string(ret) + "\r\n";
  }
  std::string Linea2(const std::string& mapa, const std::string& atributos) {
    return "\"" + mapa + "\"   \"" + atributos + "\"  \"" + modelo + "\"\r\n";
  }
  std::string semilla, celulas;
};

// ---- DGN V7 --------------------------------------------------------------------------

class DGNv7 : public Traducir {
 protected:
  void SetUp() override {
    Traducir::SetUp();
    cad = Fichero("cad.sh");
    registroCad = Fichero("cad.log");
    write_file(cad, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + registroCad + "'\n");
    ::chmod(cad.c_str(), 0755);
    Module1::RutaUstation = Q(cad);
  }
  void EsperarCAD() {
    QElapsedTimer reloj;
    reloj.start();
    while (CadenaCAD::EnCurso() > 0 && reloj.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(CadenaCAD::EnCurso(), 0);
  }
  std::string Lote(const std::string& mapa) {
    const std::string base = mapa.substr(0, mapa.size() - 4);
    const std::string carpeta = mapa.substr(0, mapa.rfind('/') + 1);
    std::string lote = "Copy \"" + semilla + "\" \"" + base + ".DGN\"\r\nCopy \"" + celulas + "\" \"" + carpeta +
                       "cel.cel\"\r\n";
    for (const char* sufijo : {"AMDT.DGN", "BMDT.DGN", "CMDT.DGN", "DMDT.DGN"}) {
      lote += "Copy \"" + semilla + "\" \"" + base + sufijo + "\"\r\n";
    }
    return lote + "\"" + Module1::RutaUstation.toStdString() + "\" -waulmeda \"" + base + ".TREN\"\r\n";
  }
  std::string cad, registroCad;
};

TEST_F(DGNv7, BatchFilesControlFilesAndTheCadProgramOnEachMap) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  auto* forma = Abrir<FrmBinDGNv7>("mnuDGNv7", "frmBinDGNv7");
  ASSERT_NE(forma, nullptr);
  forma->chkRelleno()->setChecked(true);
  Pulsar(forma, "cmdTraducir_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(read_file(Fichero("DGNs.BAT")), "REM  BAT de Velantra\r\ncall \"" + Fichero("h1.DGN.BAT") + "\"\r\ncall \"" +
                                          Fichero("otra/h3.DGN.BAT") + "\"\r\n");
  EXPECT_EQ(read_file(Fichero("h1.DGN.BAT")), Lote(h1));
  EXPECT_EQ(read_file(Fichero("otra/h3.DGN.BAT")), Lote(h3));
  EXPECT_EQ(read_file(Fichero("h1.TREN")), "VELANTRA2012_TRADUCIR 4000000 1 1000 100 3\r\n" + Linea2(h1, Fichero("h1.mdb")) +
                                         LineaRecinto(h1, "000042"));
  EXPECT_EQ(read_file(Fichero("otra/h3.TREN")), "VELANTRA2012_TRADUCIR 4000000 1 1000 100 3\r\n" +
                                              Linea2(h3, Fichero("otra/h3.mdb")) + LineaRecinto(h3, "000007"));
  EXPECT_EQ(read_file(Fichero("BINaDGNv7.txt")), "FICHERO VEXO:  " + h1 + "\r\n" + InformeRecinto(h1, "000042") +
                                               Construido(Fichero("h1.MDT")) + "FICHERO VEXO:  " + h3 + "\r\n" +
                                               InformeRecinto(h3, "000007") + Construido(Fichero("otra/h3.MDT")));
  EXPECT_EQ(Titulo(), Q(Fichero("BINaDGNv7.txt")));
  for (const char* tabla : {"Ulmeda.TAB", "Recintos.TAB", "Colores.TAB", "otra/Ulmeda.TAB", "otra/Colores.TAB"}) {
    EXPECT_TRUE(std::filesystem::exists(Fichero(tabla))) << tabla;
  }
  for (const char* nombre : {"DGNs.BAT", "BINaDGNv7.txt", "h1.TREN", "h1.DGN.BAT", "otra/h3.DGN.BAT"}) {
    EXPECT_TRUE(Registrado(Fichero(nombre))) << nombre;
  }

  // The program makes each map's copies and starts the CAD program on it,
  // one map after the other, without a shell.
  EsperarCAD();
  EXPECT_EQ(read_file(registroCad), "-waulmeda\n" + Fichero("h1.TREN") + "\n-waulmeda\n" + Fichero("otra/h3.TREN") + "\n");
  for (const char* copia : {"h1.DGN", "h1AMDT.DGN", "h1DMDT.DGN", "otra/h3CMDT.DGN"}) {
    EXPECT_EQ(read_file(Fichero(copia)), read_file(semilla)) << copia;
  }
  EXPECT_EQ(read_file(Fichero("otra/cel.cel")), "celulas");
  // The missing terrain models were built (message mode: no box for 0).
  const std::string registro = falsa.Registro();
  EXPECT_NE(registro.find("CrearMDT " + h1), std::string::npos);
  EXPECT_NE(registro.find("CrearMDT " + h3), std::string::npos);
}

TEST_F(DGNv7, ClosingTheProgramAsksWhileTheCadProgramRuns) {
  // A CAD program that takes a while on each map.
  write_file(cad, "#!/bin/sh\nsleep 1\nprintf '%s\\n' \"$@\" >> '" + registroCad + "'\n");
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  auto* forma = Abrir<FrmBinDGNv7>("mnuDGNv7", "frmBinDGNv7");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_1");
  ASSERT_EQ(CadenaCAD::EnCurso(), 1);
  // "No": the program stays and every map is translated.
  ResponderPregunta(false);
  EXPECT_FALSE(w->close());
  ASSERT_EQ(preguntas.size(), 1);
  EXPECT_TRUE(preguntas[0].startsWith("Hay una traducción a DGN v7 en curso"));
  EXPECT_TRUE(w->isVisible());
  EsperarCAD();
  EXPECT_EQ(read_file(registroCad), "-waulmeda\n" + Fichero("h1.TREN") + "\n-waulmeda\n" + Fichero("otra/h3.TREN") + "\n");

  // "Sí": the sequence stops with the window, and no CAD program is left
  // behind to be destroyed with the application.
  write_file(cad, "#!/bin/sh\nsleep 30\n");
  Pulsar(forma, "cmdTraducir_1");
  ASSERT_EQ(CadenaCAD::EnCurso(), 1);
  ResponderPregunta(true);
  EXPECT_TRUE(w->close());
  EXPECT_EQ(preguntas.size(), 2);
  QApplication::processEvents();
  EXPECT_EQ(CadenaCAD::EnCurso(), 0);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
}

TEST_F(DGNv7, ACadSettingThatNamesNoProgramIsAMessage) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  auto* forma = Abrir<FrmBinDGNv7>("mnuDGNv7", "frmBinDGNv7");
  for (const QString& ruta : {QString("USTATION"), Q(Fichero("no_existe/ustation")), Q(Fichero("semilla.dgn"))}) {
    mensajes.clear();
    Module1::RutaUstation = ruta;
    Pulsar(forma, "cmdTraducir_0");
    ASSERT_EQ(mensajes.size(), 1u) << ruta.toStdString();
    EXPECT_EQ(mensajes[0].texto, "El programa de CAD \"" + ruta +
                                     "\" no se encuentra o no es un ejecutable; elíjalo en Configuración, Programa "
                                     "Ustation v7");
    // The batch files are written all the same.
    EXPECT_EQ(read_file(Fichero("h1.DGN.BAT")), Lote(h1));
  }
  EsperarCAD();
  EXPECT_EQ(falsa.Registro().find("CopiarFichero"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(registroCad));
}

TEST_F(DGNv7, MapsWithoutSeedOrCellsGetNoBatch) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  auto* forma = Abrir<FrmBinDGNv7>("mnuDGNv7", "frmBinDGNv7");
  std::filesystem::remove(semilla);
  Pulsar(forma, "cmdTraducir_1");
  ASSERT_EQ(mensajes.size(), 2u);
  EXPECT_EQ(mensajes[0].texto, Q("NO Existe el fichero semilla <" + semilla + ">"));
  EXPECT_EQ(read_file(Fichero("DGNs.BAT")), "REM  BAT de Velantra\r\n");
  EXPECT_FALSE(std::filesystem::exists(Fichero("h1.DGN.BAT")));
  EXPECT_EQ(read_file(Fichero("h1.TREN")).substr(0, 44), "VELANTRA2012_TRADUCIR 4000000 0 1000 100 3\r\n");
  std::filesystem::remove(celulas);
  mensajes.clear();
  Pulsar(forma, "cmdTraducir_0");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, Q("NO Existe el fichero de células <" + celulas + ">"));
  EsperarCAD();
}

// ---- DGN V8 --------------------------------------------------------------------------

class DGNv8 : public Traducir {
 protected:
  void SetUp() override {
    Traducir::SetUp();
    rsc = Fichero("fuentes.rsc");
    write_file(rsc, "rsc");
    Ejecutar(bdMapas, "INSERT INTO FicherosRscDGN VALUES ('" + rsc + "')");
    forma = Abrir<FrmBinDGNv8>("mnuDGNv8", "frmBinDGNv8");
    ASSERT_NE(forma, nullptr);
    connect = QObject::connect(forma->ProgressBar1(), &QProgressBar::valueChanged,
                               [this](int valor) { posiciones.push_back(valor); });
  }
  // Both maps with their models, each map's translation taking `espera` ms.
  void DosMapasLentos(Falsa& falsa, int32_t espera) {
    SinErroresDeTopologia(falsa);
    write_file(Fichero("h1.MDT"), "");
    write_file(Fichero("otra/h3.MDT"), "");
    falsa.Resultado("runBINDGN8Espera", espera);
  }
  FrmBinDGNv8* forma = nullptr;
  std::string rsc;
  std::vector<int> posiciones;
  QMetaObject::Connection connect;
};

// The control file names the seed: the translation reads each DGN file from
// it when it reaches the map, so the window copies only the cells and a
// map's previous DGN files stay until the translation replaces them.
TEST_F(DGNv8, ControlFileResourceListCopiesAndProgress) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  ASSERT_EQ(forma->msflex()->rowCount(), 2);
  EXPECT_EQ(R::Texto(forma->msflex(), 1, 3), "000007");
  emit forma->msflex()->cellClicked(1, 2);
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(read_file(Fichero("h1.RSCs")), "\"" + rsc + "\"\r\n");
  const std::string linea2 = Linea2(h1, Fichero("h1.mdb"));
  EXPECT_EQ(read_file(Fichero("h1.TREN")), "VELANTRA2012_TRADUCIR 4000000 1 1000 100 15 6\r\n" +
                                               linea2.substr(0, linea2.size() - 2) + "  \"" + semilla + "\"\r\n" +
                                               "* 7 \r\n" + LineaRecinto(h1, "000042"));
  EXPECT_EQ(read_file(Fichero("BinDGNv8.txt")),
            Construido(Fichero("h1.MDT")) + InformeRecinto(h1, "000042") + h1 + ": traducido (ret=0)\r\n");
  const std::string registro = falsa.Registro();
  EXPECT_EQ(registro.substr(registro.find("runBINDGN8")),
            "runBINDGN8Mapas " + Fichero("h1.TREN") + " " + Fichero("h1.RSCs") + " progreso\n");
  // The cells are copied byte for byte, not as drawing files; no seed is
  // copied over the map's DGN files.
  EXPECT_EQ(registro.find("CopiarFichero"), std::string::npos);
  for (const char* dgn : {"h1MDT.DGN", "h1.DGN", "h1IDX.DGN"}) EXPECT_FALSE(std::filesystem::exists(Fichero(dgn))) << dgn;
  EXPECT_EQ(read_file(Fichero("cel.cel")), "celulas");
  EXPECT_EQ(registro.substr(0, registro.find('\n')), "CrearMDT " + h1 + " " + Fichero("Relvo.tab") + " " + Fichero("h1.MDT") +
                                                          " 1000");
  // The library moved the bar, the map's end took it to its share of the
  // run, and the window set it back.
  EXPECT_EQ(posiciones, std::vector<int>({40, 100, 0}));
  EXPECT_EQ(Titulo(), Q(Fichero("BinDGNv8.txt")));
}

// The translation runs off the window's thread: while it runs the window
// repaints, the status bar names the map and the bar shows the library's
// progress; its result comes back as before.
TEST_F(DGNv8, ALongTranslationKeepsTheWindowAliveAndPassesOnItsResult) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  write_file(Fichero("h1.MDT"), "");
  falsa.Resultado("runBINDGN8Espera", 400);
  const auto vistos = VistoDurante([&] { return std::pair{w->TextoEstado(), forma->ProgressBar1()->value()}; },
                                   [&] { Pulsar(forma, "cmdTraducir_0"); });
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(vistos.count({Q("Traduciendo a DGN: " + h1), 40}), 1u);
  EXPECT_EQ(posiciones, std::vector<int>({40, 100, 0}));
  EXPECT_TRUE(w->TextoEstado().isEmpty());
  EXPECT_EQ(Titulo(), Q(Fichero("BinDGNv8.txt")));
}

// "Todos los Mapas" translates every map in one run: while it runs the
// status bar names each map in turn, each map's end takes the bar to its
// share of the run, and the bar goes back to 0 after the run.
TEST_F(DGNv8, AllMapsAreOneRunNamingEachMapInTurn) {
  Falsa falsa(CARPETA_FALSA_MDT);
  DosMapasLentos(falsa, 300);
  const auto vistos = VistoDurante([&] { return std::pair{w->TextoEstado(), forma->ProgressBar1()->value()}; },
                                   [&] { Pulsar(forma, "cmdTraducir_1"); });
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(vistos.count({Q("Traduciendo a DGN: " + h1), 40}), 1u);
  EXPECT_EQ(vistos.count({Q("Traduciendo a DGN: " + h3), 40}), 1u);
  EXPECT_EQ(posiciones, std::vector<int>({40, 50, 40, 100, 0}));
  const std::string registro = falsa.Registro();
  EXPECT_EQ(registro.substr(registro.find("runBINDGN8")), "runBINDGN8Mapas " + Fichero("h1.TREN") + " " + Fichero("h1.RSCs") +
                                                              " " + Fichero("otra/h3.TREN") + " " + Fichero("otra/h3.RSCs") +
                                                              " progreso\n");
  EXPECT_EQ(read_file(Fichero("BinDGNv8.txt")), InformeRecinto(h1, "000042") + h1 + ": traducido (ret=0)\r\n" +
                                                  InformeRecinto(h3, "000007") + h3 + ": traducido (ret=0)\r\n");
}

TEST_F(DGNv8, TheSeedIsFoundByItsCaseVariantAndTheMapsFilesStay) {
  // The job names its seed SEMILLA.DGN while semilla.dgn lies on disk, and
  // the map's design file is there as h1.dgn, from a run before.
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  write_file(Fichero("h1.dgn"), "viejo");
  Ejecutar(bdMapas, "UPDATE Config999 SET FicheroSemillaDGN = '" + Fichero("SEMILLA.DGN") + "'");
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_NE(read_file(Fichero("h1.TREN")).find("  \"" + Fichero("SEMILLA.DGN") + "\"\r\n"), std::string::npos);
  EXPECT_EQ(read_file(Fichero("h1.dgn")), "viejo");
  EXPECT_FALSE(std::filesystem::exists(Fichero("h1MDT.DGN")));
}

TEST_F(DGNv8, OnlyTheTerrainModelTicked) {
  Falsa falsa(CARPETA_FALSA_MDT);
  write_file(Fichero("h1.MDT"), "");  // not rebuilt
  for (int b : {1, 2, 3, 4}) forma->chk(b)->setChecked(false);
  Pulsar(forma, "cmdTraducir_0");
  const std::string linea2 = Linea2(h1, Fichero("h1.mdb"));
  EXPECT_EQ(read_file(Fichero("h1.TREN")), "VELANTRA2012_TRADUCIR 4000000 0 1000 100 1 6\r\n" +
                                               linea2.substr(0, linea2.size() - 2) + "  \"" + semilla + "\"\r\n* \r\n");
  EXPECT_EQ(falsa.Registro(), "runBINDGN8Mapas " + Fichero("h1.TREN") + " " + Fichero("h1.RSCs") + " progreso\n");
  for (const char* dgn : {"h1MDT.DGN", "h1IDX.DGN", "h1.DGN"}) EXPECT_FALSE(std::filesystem::exists(Fichero(dgn))) << dgn;
  EXPECT_EQ(read_file(Fichero("BinDGNv8.txt")), h1 + ": traducido (ret=0)\r\n");
}

// A terrain model built for the translation (none was there) puts what its
// build told, from the log beside the model, into the report, counted as
// warnings and with the job's northing offset in its places; a model built
// without some break segments is no failure (no message box).
TEST_F(DGNv8, WhatTheModelsBuildToldIsInTheReport) {
  Falsa falsa(CARPETA_FALSA_MDT);
  falsa.Resultado("CrearMDT", 9);
  const std::string tramo = "Tramo de línea de ruptura que no se puede conservar en el MDT: (1.000, 2.000) - (3.000, 4.000)";
  write_file(Fichero("h1.MDT.err"), tramo + "\r\n");
  for (int b : {1, 2, 3, 4}) forma->chk(b)->setChecked(false);
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(read_file(Fichero("BinDGNv8.txt")),
            Construido(Fichero("h1.MDT"), 9) + "MDT generado sin algunos tramos de línea de ruptura\r\n"
            "Avisos del MDT " + Fichero("h1.MDT") + " (no son errores): 1\r\n"
            "Tramo de línea de ruptura que no se puede conservar en el MDT: (1.000, 4000002.000) - (3.000, "
            "4000004.000)\r\n" + h1 + ": traducido (ret=0)\r\n");
  EXPECT_NE(falsa.Registro().find("CrearMDT " + h1), std::string::npos);
}

// The report names each map's translation result in words, after the map's
// enclosure lines.
TEST_F(DGNv8, EachMapsResultIsNamedInTheReport) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  write_file(Fichero("h1.MDT"), "");
  write_file(Fichero("otra/h3.MDT"), "");
  const struct {
    int32_t ret;
    std::string palabras;
  } casos[] = {{0, "traducido (ret=0)"},
               {14, "no se pudo escribir ningún elemento en los ficheros DGN (vea el fichero .err) (ret=14)"},
               {15, "un fichero DGN no recibió ninguno de sus elementos (vea el fichero .err) (ret=15)"},
               {9, "fallo al abrir o guardar un fichero DGN o la biblioteca de células (vea el fichero .err) (ret=9)"},
               {13, "no se pudo crear o escribir el fichero .err o el dibujo de errores (ret=13)"},
               {104, "la topología de un recinto está dañada (ret=104)"},
               {107, "la topología de un recinto no corresponde al dibujo (ret=107)"},
               {99, "error desconocido (ret=99)"}};
  for (const auto& caso : casos) {
    falsa.Resultado("runBINDGN8", caso.ret);
    Pulsar(forma, "cmdTraducir_1");
    EXPECT_EQ(read_file(Fichero("BinDGNv8.txt")), InformeRecinto(h1, "000042") + h1 + ": " + caso.palabras + "\r\n" +
                                                    InformeRecinto(h3, "000007") + h3 + ": " + caso.palabras + "\r\n");
  }
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(Titulo(), Q(Fichero("BinDGNv8.txt")));
}

// A map translated without some entities has their count from its log in
// the report, after its result.
TEST_F(DGNv8, EntitiesLeftOutAreCountedInTheReport) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  write_file(Fichero("h1.MDT"), "");
  write_file(Fichero("otra/h3.MDT"), "");
  write_file(Fichero("h1.err"), "VERSION 27-03-2012\r\nError: 3 entidades no se escriben en el fichero DGN\r\n");
  falsa.Resultado("runBINDGN8", 16);
  Pulsar(forma, "cmdTraducir_1");
  const std::string palabras =
      ": traducido sin algunas entidades que no escribe ninguna pasada (vea el fichero .err, que las cuenta y las "
      "nombra) (ret=16)\r\n";
  EXPECT_EQ(read_file(Fichero("BinDGNv8.txt")),
            InformeRecinto(h1, "000042") + h1 + palabras + h1 + ": Error: 3 entidades no se escriben en el fichero DGN\r\n" +
                InformeRecinto(h3, "000007") + h3 + palabras);
}

// Each map's lines reach the report as the map ends, in map order, and no
// part file is made: what the report holds at any moment is what a kill
// then leaves, up to the last map ended.
TEST_F(DGNv8, EachMapsLinesReachTheReportAsTheMapEnds) {
  Falsa falsa(CARPETA_FALSA_MDT);
  DosMapasLentos(falsa, 300);
  const auto partes = [this] {
    int n = 0;
    for (const char* carpeta : {"", "otra/"}) {
      for (const auto& f : std::filesystem::directory_iterator(Fichero(carpeta))) {
        n += f.path().filename().string().starts_with("BinDGNv8.txt.");
      }
    }
    return n;
  };
  const auto vistos = VistoDurante([&] { return std::pair{read_file(Fichero("BinDGNv8.txt")), partes()}; },
                                   [&] { Pulsar(forma, "cmdTraducir_1"); });
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string primero = InformeRecinto(h1, "000042") + h1 + ": traducido (ret=0)\r\n";
  const std::string todo = primero + InformeRecinto(h3, "000007") + h3 + ": traducido (ret=0)\r\n";
  EXPECT_EQ(read_file(Fichero("BinDGNv8.txt")), todo);
  std::set<std::pair<std::string, int>> esperados{{"", 0}, {primero, 0}, {todo, 0}};
  for (const auto& visto : vistos) EXPECT_EQ(esperados.count(visto), 1u) << visto.first << " parts: " << visto.second;
  EXPECT_EQ(vistos.count({primero, 0}), 1u);
  EXPECT_EQ(partes(), 0);
}

// A model that cannot be built (a damaged sheet, 98) is no box to wait on:
// the failure naming the sheet goes into that map's report, and the run
// goes on to translate every map.
TEST_F(DGNv8, AModelThatCannotBeBuiltIsInTheMapsReportAndTheRunGoesOn) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  falsa.Resultado("CrearMDT", 98);
  write_file(Fichero("h1.MDT.err"), "ERROR: El fichero " + h1 + " está dañado\r\n");
  Pulsar(forma, "cmdTraducir_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const auto fallo = [](const std::string& mapa, const std::string& mdt, const std::string& mensajes_del_mdt) {
    return Construido(mdt, 98) + "No se pudo abrir el fichero de Vexo o está dañado\r\n" + mensajes_del_mdt +
           "Error al crear el RELVO de " + mapa +
           ": No se pudo abrir el fichero de Vexo o está dañado (ret=98)\r\n";
  };
  EXPECT_EQ(read_file(Fichero("BinDGNv8.txt")),
            fallo(h1, Fichero("h1.MDT"), "Mensajes del MDT " + Fichero("h1.MDT") + " que no se pudo crear: 1\r\nERROR: El fichero " +
                                             h1 + " está dañado\r\n") +
                InformeRecinto(h1, "000042") + h1 + ": traducido (ret=0)\r\n" +
                fallo(h3, Fichero("otra/h3.MDT"), "") + InformeRecinto(h3, "000007") + h3 + ": traducido (ret=0)\r\n");
  const std::string registro = falsa.Registro();
  EXPECT_NE(registro.find("runBINDGN8Mapas " + Fichero("h1.TREN")), std::string::npos) << registro;
}

TEST_F(DGNv8, RefusedMapsAreMessagesAndTheRunGoesOn) {
  Falsa falsa(CARPETA_FALSA_MDT);
  write_file(Fichero("h1.MDT"), "");
  write_file(Fichero("otra/h3.MDT"), "");
  // A seed that is no 3-D design file.
  write_file(semilla, std::string("\x08\x09", 2));
  Pulsar(forma, "cmdTraducir_1");
  ASSERT_EQ(mensajes.size(), 2u);
  EXPECT_EQ(mensajes[0].texto, Q("El fichero semilla <" + semilla +
                                 "> no es un fichero DGN de 3 dimensiones; la traducción a DGN v8 necesita una "
                                 "semilla DGN 3D"));
  write_file(semilla, std::string("\xC8\x09", 2));
  // An empty resource table leaves one empty entry, which does not exist.
  Ejecutar(bdMapas, "DELETE FROM FicherosRscDGN");
  mensajes.clear();
  Pulsar(forma, "cmdTraducir_0");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "NO Existe el fichero rsc <>");
  std::filesystem::remove(h1);
  mensajes.clear();
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_EQ(UltimoMensaje(), Q("No Existe " + h1));
  EXPECT_EQ(falsa.Registro(), "");
  EXPECT_TRUE(FrmBinDGNv8::EsSemillaDGN3D(Q(semilla)));
  EXPECT_FALSE(FrmBinDGNv8::EsSemillaDGN3D(Q(Fichero("no_existe.dgn"))));
}

// ---- BCN and BTA ---------------------------------------------------------------------

TEST_F(Traducir, BcnNeedsItsHeaderFile) {
  Falsa falsa(CARPETA_FALSA_MDT);
  auto* forma = Abrir<FrmBinBCN>("mnuBinBCN", "frmBinBCN");
  Pulsar(forma, "cmdTraducir_1");
  EXPECT_EQ(UltimoMensaje(), Q("No Existe el fichero CABECERA =" + Fichero("cabecera.txt")));
  EXPECT_FALSE(std::filesystem::exists(Fichero("BinBCN.txt")));
  EXPECT_EQ(falsa.Registro(), "");
}

TEST_F(Traducir, BcnControlFilesNameEachMapsOwnTableAndResultsAreReported) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  write_file(Fichero("cabecera.txt"), "cabecera");
  write_file(Fichero("otra/h3.BCN.err"), "registro");
  auto* forma = Abrir<FrmBinBCN>("mnuBinBCN", "frmBinBCN");
  const struct {
    int32_t ret;
    std::string linea;
  } casos[] = {{0, ""},
               {5, "No se pudo Abrir el fichero BIN o está dañado (ver .BCN.err)  Error=5\r\n"},
               {902, "Error en el nombre del fichero BIN: No tiene 1 o 5  Error=902\r\n"},
               {10, "Superficies con tramos que no están en el fichero de lineas (ver .err)  Error=10\r\n"},
               {11, "Un valor no cabe en su columna: conjunto no escrito (ver .err)  Error=11\r\n"},
               {104, "Error en el fichero topológico  Error=104\r\n"}};
  for (const auto& caso : casos) {
    falsa.Resultado("BinBCN", caso.ret);
    Pulsar(forma, "cmdTraducir_1");
    EXPECT_EQ(read_file(Fichero("BinBCN.txt")), "FICHERO VEXO:  " + h1 + "\r\n" + InformeRecinto(h1, "000042") +
                                              caso.linea + "FICHERO VEXO:  " + h3 + "\r\n" +
                                              InformeRecinto(h3, "000007") + caso.linea);
  }
  auto cabecera = [&](const std::string& mapa, const std::string& atributos, const std::string& carpeta) {
    return "\"" + mapa + "\"\r\n\"" + atributos + "\"\r\n\"" + modelo + "\"\r\n\"" + Fichero("cabecera.txt") + "\"\r\n\"" +
           carpeta + "Ulmeda.TAB\"\r\n";
  };
  EXPECT_EQ(read_file(Fichero("h1.TREN")), cabecera(h1, Fichero("h1.mdb"), Fichero("")) + LineaRecinto(h1, "000042"));
  EXPECT_EQ(read_file(Fichero("otra/h3.TREN")), cabecera(h3, Fichero("otra/h3.mdb"), Fichero("otra/")) + LineaRecinto(h3, "000007"));
  EXPECT_TRUE(std::filesystem::exists(Fichero("otra/Ulmeda.TAB")));
  // Every map in one run, for each press.
  const std::string registro = falsa.Registro();
  const std::string llamada = "BinBCNMapas " + Fichero("h1.TREN") + " " + Fichero("otra/h3.TREN") + "\n";
  EXPECT_NE(registro.find(llamada), std::string::npos) << registro;
  EXPECT_EQ(registro.find("BinBCN "), std::string::npos) << registro;
  // The library's log of h3 is shown after each run, then the report.
  EXPECT_EQ(Documentos().count(Q(Fichero("otra/h3.BCN.err"))), std::ssize(casos));
  EXPECT_EQ(Titulo(), Q(Fichero("BinBCN.txt")));
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

TEST_F(Traducir, BtaSwitchesFollowTheBoxes) {
  Falsa falsa(CARPETA_FALSA_MDT);
  SinErroresDeTopologia(falsa);
  auto* forma = Abrir<FrmBINBTA>("mnuBINBTA", "frmBINBTA");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_EQ(read_file(Fichero("h1.TREN")), "4000000  1000 6\r\n\"" + h1 + "\"   \"" + Fichero("h1.mdb") + "\"  \"" + modelo +
                                         "\" 1 1 1 1\r\n" + LineaRecinto(h1, "000042"));
  const std::string traducido = h1 + ": traducido (ret=0)\r\n";
  EXPECT_EQ(read_file(Fichero("BinBTA.txt")), InformeRecinto(h1, "000042") + traducido);
  forma->chk(2)->setChecked(false);
  forma->chk(0)->setChecked(false);
  Pulsar(forma, "cmdTraducir_0");
  EXPECT_EQ(read_file(Fichero("h1.TREN")), "4000000  1000 6\r\n\"" + h1 + "\"   \"" + Fichero("h1.mdb") + "\"  \"" + modelo +
                                         "\" 0 1 0 1\r\n");
  EXPECT_EQ(read_file(Fichero("BinBTA.txt")), traducido);
  // No topology without "recintos"; the translation is called both times.
  const std::string llamada = "runBINBTA " + Fichero("h1.TREN") + "\n";
  EXPECT_EQ(falsa.Registro(), "Nodalex2004 " + h1 + " " + Fichero("h1.000042.TAB") + " " + Fichero("h1.000042.TAB") + " " +
                                  Fichero("h1.000042.TAB") + " 1 1 0 1\n" + llamada + llamada);

  std::filesystem::remove(h3);
  Pulsar(forma, "cmdTraducir_1");
  EXPECT_EQ(UltimoMensaje(), Q("No Existe " + h3));
}

// The result of the active map's translation is in the report, in words.
TEST_F(Traducir, BtaOfTheActiveMapReportsItsResult) {
  Falsa falsa(CARPETA_FALSA_MDT);
  auto* forma = Abrir<FrmBINBTA>("mnuBINBTA", "frmBINBTA");
  ASSERT_NE(forma, nullptr);
  forma->chk(2)->setChecked(false);
  const struct {
    int32_t ret;
    const char* palabras;
  } casos[] = {{5, "no se pudo abrir el dibujo o está dañado (vea el fichero .BTA.err)"},
               {13, "no se pudo crear o escribir una salida (vea el fichero .BTA.err)"},
               {104, "la topología de un recinto está dañada"},
               {107, "la topología de un recinto no corresponde al dibujo"},
               {77, "error desconocido"}};
  for (const auto& caso : casos) {
    falsa.Resultado("runBINBTA", caso.ret);
    Pulsar(forma, "cmdTraducir_0");
    EXPECT_EQ(read_file(Fichero("BinBTA.txt")), h1 + ": " + caso.palabras + " (ret=" + std::to_string(caso.ret) + ")\r\n");
    EXPECT_EQ(Titulo(), Q(Fichero("BinBTA.txt")));
  }
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// "Todos los Mapas" hands every map's control file to one run, in list
// order, and writes the run's report lines into the report.
TEST_F(Traducir, BtaOfAllMapsIsOneRun) {
  Falsa falsa(CARPETA_FALSA_MDT);
  auto* forma = Abrir<FrmBINBTA>("mnuBINBTA", "frmBINBTA");
  ASSERT_NE(forma, nullptr);
  forma->chk(2)->setChecked(false);
  Pulsar(forma, "cmdTraducir_1");
  const std::string llamada = "runBINBTAMapas " + Fichero("h1.TREN") + " " + Fichero("otra/h3.TREN");
  EXPECT_EQ(falsa.Registro(), llamada + "\n");
  EXPECT_EQ(read_file(Fichero("BinBTA.txt")), llamada + "\r\n");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// A map of "Todos los Mapas" that did not translate, and a run that failed
// with no map to blame, are in the report in words, as the active map's
// result is, and a message names them.
TEST_F(Traducir, BtaOfAllMapsReportsWhatFailedInWords) {
  Falsa falsa(CARPETA_FALSA_MDT);
  auto* forma = Abrir<FrmBINBTA>("mnuBINBTA", "frmBINBTA");
  ASSERT_NE(forma, nullptr);
  forma->chk(2)->setChecked(false);
  const std::string llamada = "runBINBTAMapas " + Fichero("h1.TREN") + " " + Fichero("otra/h3.TREN") + "\r\n";
  const struct {
    int32_t mapa, run;
    std::string informe;
  } casos[] = {
      {13, 13, llamada + Fichero("h1.TREN") + ": no se pudo crear o escribir una salida (vea el fichero .BTA.err) (ret=13)\r\n"},
      {104, 104, llamada + Fichero("h1.TREN") + ": la topología de un recinto está dañada (ret=104)\r\n"},
      {0, 10, llamada + "Todos los Mapas: error interno en la traducción (ret=10)\r\n"},
      {0, 0, llamada},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.run);
    mensajes.clear();
    falsa.Resultado("runBINBTAMapasMapa", caso.mapa);
    falsa.Resultado("runBINBTAMapas", caso.run);
    Pulsar(forma, "cmdTraducir_1");
    EXPECT_EQ(read_file(Fichero("BinBTA.txt")), caso.informe);
    if (caso.run == 0) {
      EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
      continue;
    }
    // The message: how many of the run's maps failed, then their report lines.
    ASSERT_EQ(mensajes.size(), 1u);
    const std::string fallidos = caso.informe.substr(llamada.size(), caso.informe.size() - llamada.size() - 2);
    EXPECT_EQ(UltimoMensaje().toStdString(), "La traducción a BTA no se completó en 1 de 2 mapas:\n\n" + fallidos);
    EXPECT_EQ(mensajes.back().icono, Dialogos::Icono::Exclamacion);
  }
}

TEST_F(Traducir, CatastroMeetsTheMissingEntryPoint) {
  auto* forma = Abrir<FrmCatastro>("mnuCatasrtro", "frmCatastro");
  ASSERT_NE(forma, nullptr);
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(UltimoMensaje(), "No se encuentra el punto de entrada G_PUNTOS en la biblioteca libdiredazivu.so");
  EXPECT_EQ(mensajes.back().icono, Dialogos::Icono::Critico);
  // The program goes on.
  Disparar(w, "mnuFileNew");
  EXPECT_NE(w->DocumentoActivo(), nullptr);
}

}  // namespace
