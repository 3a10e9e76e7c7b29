// The windows of the "&Herramientas" menu against the recording stand-ins:
// which maps and rows a click processes, the bytes of the code lists,
// tables, control files and reports they write, the calls they make, the
// settings they keep and the messages they give.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>

#include "ajustes.h"
#include "vb.h"
#include "cambiar/bucle_de_mapas.h"
#include "herramientas/ejecucion.h"
#include "herramientas/frm_construcciones.h"
#include "herramientas/frm_generar_mdts.h"
#include "herramientas/frm_poner_atr_a_etiquetas.h"
#include "herramientas/frm_poner_cota_a_calc.h"
#include "herramientas/frm_proyectar_sobre_mdt.h"
#include "herramientas/frm_recintos.h"
#include "trabajo_herramientas.h"

using testsupport::read_file;
using testsupport::write_file;

namespace {

namespace R = Herramientas::Rejilla;

// An empty subclass gives these tests a suite name of their own over the shared fixture. The
// expectations below show its job: h1 and h3 are active maps, h3 in the folder "otra", while h2 is
// a map that is not active.
class Herramientas_ : public TrabajoHerramientas {};

// ---- Terrain models ------------------------------------------------------------

// The terrain-model windows and the centroid tool keep their size: their
// child-window frames have no minimise or maximise button and cannot be
// resized.
TEST_F(Herramientas_, FixedSizeToolWindowsHaveNoSizeButtons) {
  // Each window is opened through its menu entry, so the frame examined is the one the main window
  // gives it.
  QWidget* formas[] = {Abrir<FrmGenerarMDTs>("mnuMDT", "frmGenerarMDTs"),
                       Abrir<FrmProyectarSobreMDT>("mnuProyectarMDT", "frmProyectarSobreMDT"),
                       Abrir<FrmConstrucciones>("mnuConstrucciones", "frmConstrucciones")};
  for (QWidget* forma : formas) {
    ASSERT_NE(forma, nullptr);
    // The flags and the size limits belong to the child-window frame around the form, which is the
    // form's parent. The cast gives null for a parent of another type, and the assertion then ends
    // the test before the pointer is used.
    auto* marco = qobject_cast<QMdiSubWindow*>(forma->parentWidget());
    ASSERT_NE(marco, nullptr) << forma->objectName().toStdString();
    // The two flags are joined in one mask, so a single button left on the frame is enough to
    // fail.
    EXPECT_FALSE(marco->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        << forma->objectName().toStdString();
    EXPECT_TRUE(marco->windowFlags() & Qt::WindowCloseButtonHint) << forma->objectName().toStdString();
    // Equal minimum and maximum sizes are what fixes the frame: Qt keeps a resize within them, so
    // the attempt to add 100 pixels each way below must leave the size as it was.
    EXPECT_EQ(marco->minimumSize(), marco->maximumSize()) << forma->objectName().toStdString();
    const QSize antes = marco->size();
    marco->resize(antes + QSize(100, 100));
    EXPECT_EQ(marco->size(), antes) << forma->objectName().toStdString();
  }
}

// Both builds are made to fail with result 4, which shows that a failure on h1 does not stop the
// run from going on to h3.
TEST_F(Herramientas_, GenerateRebuildsEveryModelAndReportsTheOutcome) {
  Falsa falsa(CARPETA_FALSA_MDT);
  falsa.Resultado("CrearMDT", 4);
  write_file(Fichero("h1.MDT"), "viejo");  // rebuilt all the same
  auto* forma = Abrir<FrmGenerarMDTs>("mnuMDT", "frmGenerarMDTs");
  ASSERT_NE(forma, nullptr);
  // The button ending in _1 runs over the active maps, here h1 and h3; the one ending in _0, used
  // in later tests, works on the active file alone.
  Pulsar(forma, "cmdGenerarMdt_1");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  // Each map gets its code list and its model in its own folder, so h3 uses otra/Relvo.tab and not
  // the list written for h1.
  EXPECT_EQ(falsa.Registro(), "CrearMDT " + h1 + " " + Fichero("Relvo.tab") + " " + Fichero("h1.MDT") + " 1000\n" +
                                  "CrearMDT " + h3 + " " + Fichero("otra/Relvo.tab") + " " + Fichero("otra/h3.MDT") + " 1000\n");
  const std::string fallo = "Triangulación terminó con ret=4\r\nError al triangular\r\n";
  EXPECT_EQ(read_file(Fichero("GenerarMDTs.txt")), "Creando el MDT: " + Fichero("h1.MDT") + "\r\n" + fallo +
                                                 "Creando el MDT: " + Fichero("otra/h3.MDT") + "\r\n" + fallo);
  EXPECT_EQ(Titulo(), Q(Fichero("GenerarMDTs.txt")));
  EXPECT_TRUE(Registrado(Fichero("GenerarMDTs.txt")));
  // The status text set during the run must be cleared at its end, even when the builds failed.
  EXPECT_TRUE(w->TextoEstado().isEmpty());
}

// Two ways of not being an active map are tried: h2, which the job knows, and a file name made up
// here. Both must give the same message.
TEST_F(Herramientas_, AnActiveFileThatIsNoActiveMapIsToldAndNothingRuns) {
  Falsa falsa(CARPETA_FALSA_MDT);
  for (const std::string& activo : {h2, Fichero("no_listado.bin")}) {
    Module1::FicheroVexoActivo = Q(activo);
    // The messages pile up over the passes; without clearing them the count of one below would
    // fail on the second pass.
    mensajes.clear();
    auto* forma = Abrir<FrmGenerarMDTs>("mnuMDT", "frmGenerarMDTs");
    Pulsar(forma, "cmdGenerarMdt_0");
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].texto.startsWith(Q("El fichero VEXO activo " + activo + " no está entre los mapas activos")))
        << mensajes[0].texto.toStdString();
    EXPECT_TRUE(Documentos().isEmpty());
  }
  // The record of calls also piles up, so one look after the loop covers both passes.
  EXPECT_EQ(falsa.Registro(), "");
}

// A model whose rebuild fails is no model, with the real libraries: no
// terrain line of the catalogue is drawn, so the rebuild selects nothing and
// fails, saying so; "Generar MDT" leaves no model (the old one included), and the slope
// check builds it again and reports the failure and the missing model instead
// of judging the slopes on the old one. What the failed build told is not
// called harmless.
TEST_F(Herramientas_, AModelWhoseRebuildFailsIsNoModel) {
  Dll::PonerCarpetaBibliotecas(CARPETA_BIBLIOTECAS);
  const std::string mdt = Fichero("h1.MDT");
  // The content is no real model; what counts is that a file is there before the build, so that
  // its absence afterwards proves the failed build removed it.
  write_file(mdt, "viejo");
  Pulsar(Abrir<FrmGenerarMDTs>("mnuMDT", "frmGenerarMDTs"), "cmdGenerarMdt_0");
  // The same text is expected twice: as the whole report of "Generar MDT", and inside the slope
  // check's report right before its result line.
  const std::string fallo = "Creando el MDT: " + mdt +
                            "\r\nTriangulación terminó con ret=7\r\nNinguna línea ni punto del dibujo tiene un código "
                            "de la tabla de códigos\r\nMensajes del MDT " + mdt + " que no se pudo crear: 1\r\nERROR: "
                            "Ningún elemento del dibujo " + h1 + " tiene un código de la lista " + Fichero("Relvo.tab") +
                            "\r\n";
  EXPECT_EQ(read_file(Fichero("GenerarMDTs.txt")), fallo);
  EXPECT_FALSE(std::filesystem::exists(mdt));

  Pulsar(Abrir<QWidget>("mnuBuscarDup", "frmControlGeometrico"), "Command1_0");
  const std::string informe = read_file(Fichero("ControlGeometrico.txt"));
  // The slope check shows errores = 0 together with ret = 3: the zero comes from a check that
  // could not read its model, so the two must be read together.
  EXPECT_NE(informe.find(fallo + "--->PatronTalud = " + h1 + ".PatronTalud.task.xml  errores = 0; ret = 3 (No se pudo leer el MDT)\r\n"),
            std::string::npos)
      << informe;
  EXPECT_FALSE(std::filesystem::exists(mdt));
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

TEST_F(Herramientas_, ProjectionBuildsOnlyMissingModelsAndListsItsOwnCodes) {
  Falsa falsa(CARPETA_FALSA_MDT);
  // An empty file is enough for h1 to count as having a model: the projection goes by the file
  // being there, and no CrearMDT call is expected for h1.
  write_file(Fichero("h1.MDT"), "");
  // The result codes cover success, a failure with an explaining line, and 97, which has no text
  // of its own and leaves just the line with the number.
  const struct {
    int32_t ret;
    const char* lineas;
  } casos[] = {{0, ""}, {2, "No se pudo abrir el fichero BIN\r\n"}, {97, ""}};
  for (const auto& caso : casos) {
    falsa.Resultado("ProyectarSobreMDT", caso.ret);
    // Each pass must start with h3 lacking its model, or a file left by the pass before could make
    // the window skip the build. Removing a file that is not there is no error, so the first pass
    // works too.
    std::filesystem::remove(Fichero("otra/h3.MDT"));
    auto* forma = Abrir<FrmProyectarSobreMDT>("mnuProyectarMDT", "frmProyectarSobreMDT");
    Pulsar(forma, "cmdProyectar_1");
    const std::string resultado = "Proyectar terminó con ret=" + std::to_string(caso.ret) + "\r\n" + caso.lineas;
    EXPECT_EQ(read_file(Fichero("ProyectarSobreMDT.txt")),
              "Proyectando sobre el MDT: " + Fichero("h1.MDT") + "\r\n" + resultado +
                  "Creando el MDT: " + Fichero("otra/h3.MDT") + "\r\nTriangulación terminó con ret=0\r\n" +
                  "Proyectando sobre el MDT: " + Fichero("otra/h3.MDT") + "\r\n" + resultado);
  }
  // The model's list of 3DT codes is replaced by the projection's.
  EXPECT_EQ(read_file(Fichero("Relvo.tab")), "000042\r\n000051\r\n");
  EXPECT_EQ(read_file(Fichero("otra/Relvo.tab")), "000042\r\n000051\r\n");
  // The calls of one pass in order: h1 is projected at once, while h3 has its model built first.
  // The record keeps the calls of all three passes, hence the threefold text below.
  const std::string llamadas = "ProyectarSobreMDT " + h1 + " " + Fichero("Relvo.tab") + " " + Fichero("h1.MDT") + "\n" +
                               "CrearMDT " + h3 + " " + Fichero("otra/Relvo.tab") + " " + Fichero("otra/h3.MDT") + " 1000\n" +
                               "ProyectarSobreMDT " + h3 + " " + Fichero("otra/Relvo.tab") + " " + Fichero("otra/h3.MDT") + "\n";
  EXPECT_EQ(falsa.Registro(), llamadas + llamadas + llamadas);

  falsa.Resultado("ProyectarSobreMDT", 3);
  // The setting changes while the window is already open, and the next click must follow it. With
  // 5 the codes lose their padding altogether: 42 was written as 000042 and is now 42, not 00042.
  Ejecutar(bdMapas, "UPDATE Config999 SET nDigitos = 5");
  // The window left open by the loop is looked up by name instead of being opened again, and this
  // button projects h1 alone.
  Pulsar(w->findChild<QWidget*>("frmProyectarSobreMDT"), "cmdProyectar_0");
  EXPECT_EQ(read_file(Fichero("ProyectarSobreMDT.txt")), "Proyectando sobre el MDT: " + Fichero("h1.MDT") +
                                                       "\r\nProyectar terminó con ret=3\r\nNo se pudo abrir el "
                                                       "fichero MDT " + Fichero("h1.MDT") + "\r\n");
  EXPECT_EQ(read_file(Fichero("Relvo.tab")), "42\r\n51\r\n");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// ---- Centroid construction -----------------------------------------------------------

class Construcciones : public TrabajoHerramientas {
 protected:
  // Opens the window through its menu entry. A test that wants the window to show stored settings
  // must write them before this call.
  FrmConstrucciones* Forma() { return Abrir<FrmConstrucciones>("mnuConstrucciones", "frmConstrucciones"); }
};

// The window starts with the kinds found in the drawing, here one, and the check box widens the
// grid to both kinds of the job; the title tells which list is shown.
TEST_F(Construcciones, TheGridListsTheKindsOfTheDrawingOrAll) {
  FrmConstrucciones* forma = Forma();
  ASSERT_NE(forma, nullptr);
  QTableWidget* rejilla = forma->msfRecintos();
  ASSERT_EQ(rejilla->rowCount(), 1);
  EXPECT_EQ(R::Texto(rejilla, 0, 2), "Parcelas");
  EXPECT_EQ(forma->windowTitle(), "Recintos que están en este fichero vexo");
  forma->Check1()->click();
  ASSERT_EQ(rejilla->rowCount(), 2);
  QStringList fila;
  for (int c = 1; c <= 6; ++c) fila << R::Texto(rejilla, 1, c);
  EXPECT_EQ(fila, QStringList({"2", "Edificios", "000007", "001007", "000004", "199"}));
  EXPECT_EQ(forma->windowTitle(), "Todos los recintos");
  // A click toggles the row's marker.
  EXPECT_FALSE(RejillaDeSeleccion::Elegida(rejilla, 1));
  // The signal is emitted directly, with no mouse event. Columns 3 and 0 are used in turn to show
  // that the marker follows the row, whichever of these cells is clicked.
  emit rejilla->cellClicked(1, 3);
  EXPECT_TRUE(RejillaDeSeleccion::Elegida(rejilla, 1));
  emit rejilla->cellClicked(1, 0);
  EXPECT_FALSE(RejillaDeSeleccion::Elegida(rejilla, 1));
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// The same row is run once for each pair of results. The report is written anew by each run, so it
// is compared with a single case, whereas the record of calls grows and is compared at the end.
TEST_F(Construcciones, ARunWritesTheKindsFilesAndReportsEachResult) {
  Falsa falsa(CARPETA_FALSA_MDT);
  FrmConstrucciones* forma = Forma();
  RejillaDeSeleccion::Marcar(forma->msfRecintos(), 0, true);
  const struct {
    int32_t nodalex, construcciones;
    const char* informe;
  } casos[] = {
      {0, 0, "Nodalex ret=0\r\nProceso de construcciones terminado\r\n"},
      {7, 3, "Nodalex ret=7\r\nNo hay bordes\r\nNo se pudo abrir el fichero topológico\r\n"},
      {5, 12, "Nodalex ret=5\r\nSe encontraron puntos dobles\r\nNo se pudo abrir la tabla 2\r\n"},
      {4, 9, "Nodalex ret=4\r\nNo se pudo crear el fichero topológico\r\n"},
      {0, 6, "Nodalex ret=0\r\nError en el fichero topologico\r\n"},
      {0, 90, "Nodalex ret=0\r\nNo se pudo escribir el fichero de Vexo\r\n"},
  };
  for (const auto& caso : casos) {
    falsa.Resultado("Nodalex2004", caso.nodalex);
    falsa.Resultado("Construcciones", caso.construcciones);
    Pulsar(forma, "Command1");
    EXPECT_EQ(read_file(Fichero("Construcciones.txt")), std::string("Construcción 1Parcelas\r\n") + caso.informe);
  }
  const std::string lista = Fichero("C1.TAB");
  // A code with a name is followed by it; 001042 has none and stands alone on its line.
  EXPECT_EQ(read_file(lista), "000042 Límite de parcela\r\n000043 Muro\r\n001042\r\n");
  // No labels were chosen, so the label table is written but stays empty. The file must still
  // exist, because its path is passed to the library.
  EXPECT_EQ(read_file(Fichero("Tab1.tab")), "");
  EXPECT_EQ(read_file(Fichero("Tab2.tab")), "000042\r\n");
  // The three calls are expected in this order for every case, so a failing Nodalex2004 does not
  // keep Construcciones from being called. Of the last three numbers, 50 is the slider and 1000
  // the text height in drawing units, as the test of the text height shows.
  const std::string llamadas = "TRAMIFICAR " + h1 + " " + lista + " -1\nNodalex2004 " + h1 + " " + lista + " " + lista +
                               " " + lista + " 10 0 0 0\nConstrucciones " + h1 + " " + Fichero("C1.top") + " 42 001042 " +
                               Fichero("Tab1.tab") + " " + Fichero("Tab2.tab") + " 50 1000 5\n";
  std::string todas;
  for (std::size_t i = 0; i < std::size(casos); ++i) todas += llamadas;
  EXPECT_EQ(falsa.Registro(), todas);
  for (const char* nombre : {"Construcciones.txt", "C1.TAB", "C1.bin", "C1.top", "Tab1.tab", "Tab2.tab"}) {
    EXPECT_TRUE(Registrado(Fichero(nombre))) << nombre;
  }
  // The code list and the report are shown.
  EXPECT_EQ(Documentos().mid(0, 2), QStringList({Q(lista), Q(Fichero("Construcciones.txt"))}));
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

TEST_F(Construcciones, TheStatusBarNamesEachStep) {
  Falsa falsa(CARPETA_FALSA_MDT);
  FrmConstrucciones* forma = Forma();
  RejillaDeSeleccion::Marcar(forma->msfRecintos(), 0, true);
  falsa.Resultado("TRAMIFICAREspera", 150);
  falsa.Resultado("ConstruccionesEspera", 150);
  const auto vistos = VistoDurante([] { return Module1::FormPrincipal->TextoEstado(); },
                                   [&] { Pulsar(forma, "Command1"); });
  EXPECT_EQ(vistos.count("Ejecutando SegMaru"), 1u);
  EXPECT_EQ(vistos.count("Construcciones de 1"), 1u);
}

// With nothing marked the run still writes and shows its report, so an old report cannot be taken
// for the result of this click, and no library is called.
TEST_F(Construcciones, NoRowSelectedGivesAnEmptyReport) {
  Falsa falsa(CARPETA_FALSA_MDT);
  Pulsar(Forma(), "Command1");
  EXPECT_EQ(read_file(Fichero("Construcciones.txt")), "");
  EXPECT_EQ(Titulo(), Q(Fichero("Construcciones.txt")));
  EXPECT_EQ(falsa.Registro(), "");
}

TEST_F(Construcciones, TextHeightRoundsHalvesToEvenAndSettingsPersist) {
  Falsa falsa(CARPETA_FALSA_MDT);
  Ajustes::Guardar(Ajustes::kSettings, "Seguridad", "70");
  Ajustes::Guardar(Ajustes::kSettings, "altura texto diredazivu", "0.25");
  FrmConstrucciones* forma = Forma();
  EXPECT_EQ(forma->Slider1()->value(), 70);
  EXPECT_EQ(forma->txtaText()->text(), "0.25");
  // Moving the slider stores its value at once, before any run; the calls below then carry 33 in
  // place of the stored 70.
  forma->Slider1()->setValue(33);
  EXPECT_EQ(Ajustes::Leer(Ajustes::kSettings, "Seguridad"), "33");
  RejillaDeSeleccion::Marcar(forma->msfRecintos(), 0, true);
  // UnidadesVEXO is 1000: the height is the text x 10.
  const struct {
    const char* texto;
    int32_t altura;
  } casos[] = {{"0.25", 2}, {"0.75", 8}, {"1,5", 10}, {" 2.5e1", 250}, {"abc", 0}, {"100", 1000}};
  for (const auto& caso : casos) {
    forma->txtaText()->setText(caso.texto);
    Pulsar(forma, "Command1");
    const std::string registro = falsa.Registro();
    // The record holds the calls of the earlier cases as well, so the search goes from the end to
    // reach the call just made.
    const std::string construcciones = registro.substr(registro.rfind("Construcciones "));
    EXPECT_NE(construcciones.find(" 33 " + std::to_string(caso.altura) + " 5\n"), std::string::npos)
        << caso.texto << ": " << construcciones;
    // The setting keeps the text as typed, not the number read from it: "1,5" and "abc" are stored
    // unchanged.
    EXPECT_EQ(Ajustes::Leer(Ajustes::kSettings, "altura texto diredazivu"), caso.texto);
  }
}

TEST_F(Construcciones, WithLabelsTheLabelTableListsTheirTexts) {
  Falsa falsa(CARPETA_FALSA_MDT);
  Ejecutar(bdMapas, "INSERT INTO Etiquetas VALUES (5); INSERT INTO Etiquetas VALUES (8);");
  FrmConstrucciones* forma = Forma();
  // Choosing this option fills the list at once, with no run needed. The number after each quoted
  // text is the key of its row, the same 1 and 3 that the label window passes to its library.
  forma->optEti(1)->click();
  ASSERT_EQ(forma->List1()->count(), 2);
  EXPECT_EQ(forma->List1()->item(0)->text(), "\"P-1\"  1");
  EXPECT_EQ(forma->List1()->item(1)->text(), "\"Huerta ñ\"  3");
  RejillaDeSeleccion::Marcar(forma->msfRecintos(), 0, true);
  Pulsar(forma, "Command1");
  // The file repeats the list line by line. Its ñ is written as in this source, unlike the single
  // byte F1 used in the rows handed to the library by the label window.
  EXPECT_EQ(read_file(Fichero("Tab1.tab")), "\"P-1\"  1\r\n\"Huerta ñ\"  3\r\n");
  forma->optEti(2)->click();
  EXPECT_EQ(forma->List1()->count(), 0);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
}

// The help uses bare carriage returns as line breaks: six of them part the one message into seven
// lines.
TEST_F(Construcciones, HelpTextIsOneMessage) {
  Pulsar(Forma(), "cmdAyuda");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].titulo, "Ayuda");
  EXPECT_TRUE(mensajes[0].texto.startsWith("Ayuda: Poner diredazivu automáticamente\rSelecionar"));
  EXPECT_EQ(mensajes[0].texto.count('\r'), 6);
}

// ---- Labels and spot heights ---------------------------------------------------------

TEST_F(Herramientas_, LabelTablesGetTheirCodesAndRowsForEachMap) {
  Falsa falsa(CARPETA_FALSA_MDT);
  // Table 5 exists in the attribute database and 9 does not. The unknown one is still listed, with
  // an error text for its name, but the run makes no call and gives no message for it.
  Ejecutar(bdMapas, "INSERT INTO Etiquetas VALUES (5); INSERT INTO Etiquetas VALUES (9);");
  // h3 has an attribute database of its own, where table 5 is Lotes; a kind
  // without centroid must not hide the label codes.
  ASSERT_NO_FATAL_FAILURE(CrearBDAtributos(Fichero("otra/h3.mdb"), "Lotes"));
  Ejecutar(Fichero("otra/h3.mdb"), "INSERT INTO mscatalog VALUES (5, 'Lotes'); INSERT INTO Lotes VALUES (7, 'L-7');");
  Ejecutar(modelo, "INSERT INTO Recinto VALUES (3, 'Sin centroide', 43, NULL, 0, 3);");
  auto* forma = Abrir<FrmPonerAtrAEtiquetas>("mnuEtiquetas", "frmPonerAtrAEtiquetas");
  ASSERT_NE(forma, nullptr);
  ASSERT_EQ(forma->lstTablaEti()->count(), 2);
  EXPECT_EQ(forma->lstnEti()->item(1)->text(), "9");
  EXPECT_EQ(forma->lstTablaEti()->item(0)->text(), "Parcelas");
  EXPECT_EQ(forma->lstTablaEti()->item(1)->text(), "ERROR no existe la tabla");
  Pulsar(forma, "cmdOK_1");
  // Label codes of table 5 (the centroid code left out); rows of each map's
  // own attribute database, texts in the drawing's code page.
  auto llamada = [&](const std::string& mapa, const std::string& filas, const std::string& errores) {
    return "PonerAtributosAEtiquetas " + mapa + " [42 60] [" + filas + "] 5 " + errores + "\n";
  };
  // The rows prove which database was read: h1 gives those of Parcelas and h3 the one of Lotes,
  // although both are table 5.
  const std::string llamadas = llamada(h1, "1:P-1|3:Huerta \xF1", Fichero("ErroresEtiquetas5.txt")) +
                               llamada(h3, "7:L-7", Fichero("otra/ErroresEtiquetas5.txt"));
  EXPECT_EQ(falsa.Registro(), llamadas);
  EXPECT_EQ(Documentos(), QStringList({Q(Fichero("ErroresEtiquetas5.txt")), Q(Fichero("otra/ErroresEtiquetas5.txt"))}));
  for (const char* nombre : {"ErroresEtiquetas5.txt", "ErroresEtiquetas5.bin", "otra/ErroresEtiquetas5.bin"}) {
    EXPECT_TRUE(Registrado(Fichero(nombre))) << nombre;
  }
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  // The status bar names each map only while it is worked on.
  EXPECT_TRUE(w->TextoEstado().isEmpty()) << w->TextoEstado().toStdString();

  // A table whose texts are all empty makes no call.
  Ejecutar(tmp.file("h1.mdb"), "UPDATE Parcelas SET tmapa = ''");
  Pulsar(forma, "cmdOK_0");
  EXPECT_EQ(falsa.Registro(), llamadas);

  // A map whose database lacks the table is skipped with a message; the
  // others go on.
  Ejecutar(tmp.file("h1.mdb"), "UPDATE Parcelas SET tmapa = 'P-1' WHERE mslink = 1");
  // Emptying the catalogue is enough to make table 5 unknown for h3, although its Lotes table is
  // still in the database.
  Ejecutar(Fichero("otra/h3.mdb"), "DELETE FROM mscatalog");
  Pulsar(forma, "cmdOK_1");
  EXPECT_EQ(falsa.Registro(), llamadas + llamada(h1, "1:P-1", Fichero("ErroresEtiquetas5.txt")));
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, Q("No se pusieron atributos a las etiquetas de estos mapas:\n" + h3 +
                                 ": no existe la tabla 5 en " + Fichero("otra/h3.mdb")));
}

TEST(FilaEtiqueta, ALongTextIsCutAt63BytesOfItsWindowsForm) {
  // The limit counts bytes after conversion: 70 ñ take one byte each and are cut to 63. With 62
  // letters and two euro signs, the first sign takes byte 63 as 0x80 and the second is dropped. A
  // text of exactly 63 bytes stays whole.
  const struct {
    QString tmapa;
    std::string bytes;
  } casos[] = {
      {"P-1", "P-1"},
      {QString(70, QChar(0xF1)), std::string(63, '\xF1')},
      {QString(62, 'a') + QString::fromUtf8("€€"), std::string(62, 'a') + "\x80"},
      {QString(63, 'b'), std::string(63, 'b')},
  };
  for (const auto& caso : casos) {
    const Dll::FilaClaveTexto fila = FrmPonerAtrAEtiquetas::FilaEtiqueta(7, caso.tmapa);
    EXPECT_EQ(fila.clave, 7);
    // Reading the field as a C string also checks its end: a terminator must follow the 63 bytes,
    // or the comparison would run past the text.
    EXPECT_EQ(std::string(fila.texto), caso.bytes);
  }
}

// Each case pairs a factor typed by the user with a result of the library. The two are
// independent, so one loop checks both how the factor is passed and which message the result
// gives.
TEST_F(Herramientas_, SpotHeightsPassBothCodeListsAndShowTheErrorFile) {
  Falsa falsa(CARPETA_FALSA_MDT);
  auto* forma = Abrir<FrmPonerCotaACalc>("mnuTipoCalc", "frmPonerCotaACalc");
  ASSERT_NE(forma, nullptr);
  const struct {
    const char* factor;
    int32_t ret;
    const char* mensaje;  // null: no box
  } casos[] = {
      {"5", 0, "Trabajo terminado con exito"},
      {"abc", 2, "No se pudo abrir el fichero BIN"},
      {"2.5", 3, "No se pudo crear el archivo de Errores"},
      {"3.5", 4, "No hay codigos de textos con Tipo-3D=CALC"},
      {"7", 9, nullptr},
  };
  const std::string errores = Fichero("ErroresCotaCalc.txt");
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.factor);
    mensajes.clear();
    falsa.Resultado("PonerCotaCalc", caso.ret);
    forma->txtnVecesAT()->setText(caso.factor);
    Pulsar(forma, "cmdOK");
    const std::string registro = falsa.Registro();
    const std::string llamada = registro.substr(registro.rfind("PonerCotaCalc "));
    // The expected factor comes from the same Visual Basic style conversions the window must
    // match: "abc" counts as 0, and halves go to the even number, so 2.5 gives 2 and 3.5 gives 4.
    const int32_t factor = Vb::CLng(Vb::Val(caso.factor));
    EXPECT_EQ(llamada, "PonerCotaCalc " + h1 + " [1042] [50] " + errores + " " + std::to_string(factor) + "\n");
    // Result 9 has no message of its own: no box appears, yet the error file is shown as in the
    // other cases.
    if (caso.mensaje) {
      ASSERT_EQ(mensajes.size(), 1u);
      EXPECT_EQ(mensajes[0].texto, caso.mensaje);
    } else {
      EXPECT_TRUE(mensajes.empty());
    }
    EXPECT_EQ(Titulo(), Q(errores));
  }
  // Unlike the error files of the label window, this one must not be registered, even after five
  // runs that showed it.
  EXPECT_FALSE(Registrado(errores));
}

}  // namespace
