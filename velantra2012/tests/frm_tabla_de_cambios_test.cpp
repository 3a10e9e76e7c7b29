// The change-table dialogs and the map-driven edits without a table: which
// maps a press processes, the arguments of each call, the tables written
// for the library and the closing message.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "cambiar/frm_edicion_de_mapas.h"
#include "cambiar/frm_renumerar_diredazivu.h"
#include "cambiar/frm_tabla_de_cambios.h"
#include "trabajo_prueba.h"

using testsupport::read_file;

namespace {

// Drives the dialogs that apply an edit to the active map or to all the active ones, most of them
// with a table of changes. The fixture writes a small table; a test opens a form, hands the table
// to the chooser, presses a button and compares the log of Falsa and the messages shown. The
// chooser's answer has to be set before cmbBuscar is pressed, and the run buttons stay disabled
// until a table is chosen. The messages pile up in mensajes, so tests that count them clear it
// first. Later tests cover a table written on opening, edits without a table and the renumbering
// of centroids.
class TablaDeCambios : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    tabla = QString::fromStdString(Fichero("cambios.txt"));
    testsupport::write_file(tabla.toStdString(), "100 200\r\n300 400\r\n");
  }
  QString tabla;
};

// One dialog of the family: its menu item, form name and the call it makes
// for a map with the table (args after the map and the table).
struct Dialogo {
  const char* opcion;
  const char* formulario;
  const char* llamada;
  const char* resto;
};
// The last field is what the call carries after the table. Only CambCodxAtr has something there:
// the 0 of its unticked chkComo box.
const Dialogo kDialogos[] = {
    {"mnuCambCod", "frmCambCod", "CambCod", ""},
    {"mnuAnadirCodBorde", "frmAnadirCodigoDeBorde", "AnadirCodBorde", ""},
    {"mnuBorrarCodigoSecundario", "frmBorrarCodigoSecundario", "BorrarCodigoSecundario", ""},
    {"mnuCambCodxAtr", "frmCambCodxAtr", "CambCodxAtr", " 0"},
    {"mnuCambTextos", "frmCambTextos", "CambTexto", ""},
    {"mnuBorrarAtr", "frmBorrarAtr", "BorrarAtrxCod", ""},
};

// Takes every dialog of the list through the same steps: a cancelled chooser, a chosen table, then
// a press for the active map and one for all maps.
TEST_F(TablaDeCambios, EachDialogRunsItsEditOnTheChosenMaps) {
  for (const Dialogo& d : kDialogos) {
    SCOPED_TRACE(d.formulario);
    auto* forma = Abrir<FrmTablaDeCambios>(d.opcion, d.formulario);
    ASSERT_NE(forma, nullptr);
    auto* activo = forma->findChild<QPushButton*>("cmdOK_0");
    auto* todos = forma->findChild<QPushButton*>("cmdOK_1");
    // Nothing to run until a table is chosen; a cancelled chooser changes nothing.
    EXPECT_FALSE(activo->isEnabled());
    EXPECT_FALSE(todos->isEnabled());
    // An empty answer stands for a cancelled chooser.
    Responder({""});
    Pulsar(forma, "cmbBuscar");
    EXPECT_FALSE(activo->isEnabled());
    EXPECT_EQ(dialogos_vistos.last(), "Abrir tabla | Archivos txt (*.txt)|*.txt");
    Responder({tabla});
    Pulsar(forma, "cmbBuscar");
    EXPECT_TRUE(activo->isEnabled() && todos->isEnabled());
    EXPECT_EQ(forma->findChild<QLineEdit*>("txtTabla")->text(), tabla);
    // The file has CR LF line ends, while the text box gives back its lines separated by a bare
    // LF.
    EXPECT_EQ(forma->findChild<QTextEdit*>("RichTextBox1")->toPlainText(), "100 200\n300 400\n");

    // Expected log line for map i: the call, the map, the table and the dialog's own ending.
    auto linea = [&](int i) {
      return std::string(d.llamada) + " " + Mapa(i) + " " + tabla.toStdString() + d.resto + "\n";
    };
    Falsa falsa;
    // The list still holds messages of the dialogs tested before; without clearing it the count of
    // two below would fail.
    mensajes.clear();
    Pulsar(forma, "cmdOK_0");
    EXPECT_EQ(falsa.Registro(), linea(2));
    // Takes over the log, so the calls for all maps are compared apart from the earlier one for
    // map 2.
    Falsa otra;
    Pulsar(forma, "cmdOK_1");
    EXPECT_EQ(otra.Registro(), linea(1) + linea(2) + linea(3));
    // One message for each press, however many maps it ran over.
    ASSERT_EQ(mensajes.size(), 2u);
    EXPECT_EQ(mensajes[0].texto, "Trabajo terminado");
    EXPECT_EQ(mensajes[1].texto, "Trabajo terminado");
    EXPECT_EQ(mensajes[1].icono, Dialogos::Icono::Ninguno);
  }
}

// The three names tried are the active map with a capital H, a map outside the active ones and an
// empty name. The first shows that the comparison is case sensitive.
TEST_F(TablaDeCambios, TheActiveMapIsMatchedExactly) {
  auto* forma = Abrir<FrmTablaDeCambios>("mnuCambCod", "frmCambCod");
  Responder({tabla});
  Pulsar(forma, "cmbBuscar");
  // A file no active map names exactly is told, and nothing runs.
  for (const QString& activo : {QString(mapas[1]).replace("h2.bin", "H2.bin"), mapas[3], QString()}) {
    Falsa falsa;
    mensajes.clear();
    // Changed with the form already open: the active file is read at the press, not at opening.
    Module1::FicheroVexoActivo = activo;
    Pulsar(forma, "cmdOK_0");
    EXPECT_EQ(falsa.Registro(), "") << activo.toStdString();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, activo.isEmpty() ? "No hay fichero VEXO activo"
                                                  : "El fichero VEXO activo " + activo +
                                                        " no está entre los mapas activos de la BD de Mapas: no se "
                                                        "ha hecho nada.\nMarque su Estado en la tabla Mapas o active "
                                                        "otro fichero.");
  }
}

TEST_F(TablaDeCambios, FailedMapsAreNamedInTheClosingMessage) {
  auto* forma = Abrir<FrmTablaDeCambios>("mnuCambCod", "frmCambCod");
  Responder({tabla});
  Pulsar(forma, "cmbBuscar");
  Falsa falsa;
  // Each failed map with its result in words.
  falsa.Resultado("CambCod", 99);
  Pulsar(forma, "cmdOK_1");
  const QString danado = " ret=99 (no se pudo abrir el dibujo o está dañado)";
  // After the usual text and a blank line comes one line for each failed map, in map order, with
  // the code and its meaning.
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado\n\n" + mapas[0] + danado + "\n" + mapas[1] + danado + "\n" + mapas[2] + danado);
}

TEST_F(TablaDeCambios, ExcluyendoAndTheRecordCountReachTheLibrary) {
  auto* atr = Abrir<FrmTablaDeCambios>("mnuCambCodxAtr", "frmCambCodxAtr");
  Responder({tabla});
  Pulsar(atr, "cmbBuscar");
  // The ticked box turns the last argument from 0 into 1.
  atr->findChild<QCheckBox*>("chkComo")->setChecked(true);
  {
    Falsa falsa;
    Pulsar(atr, "cmdOK_0");
    EXPECT_EQ(falsa.Registro(), "CambCodxAtr " + Mapa(2) + " " + tabla.toStdString() + " 1\n");
  }
  // The count starts at 0 for each press and runs on over its maps.
  auto* registros = Abrir<FrmTablaDeCambios>("mnuCambMslinks", "frmCambMslinks");
  Responder({tabla});
  Pulsar(registros, "cmbBuscar");
  // Two presses on the same form: the calls carry 0, 1 and 2 both times. A count kept between
  // presses would make the second run begin above 0.
  for (int vez = 0; vez < 2; ++vez) {
    Falsa falsa;
    Pulsar(registros, "cmdOK_1");
    std::string esperado;
    for (int i = 1; i <= 3; ++i) {
      esperado += "CambRegistro " + Mapa(i) + " " + tabla.toStdString() + " " + std::to_string(i - 1) + "\n";
    }
    EXPECT_EQ(falsa.Registro(), esperado);
  }
}

TEST_F(TablaDeCambios, TextsByMslinkWriteTheirTableWhenOpened) {
  // Code 55 has 0 as its table, so it must be left out of the file; -8 shows how a negative code
  // is written.
  Ejecutar(modelo,
           "INSERT INTO Catalogo (MSLINK, [Tabla Geographics]) VALUES (1234, 7), (55, 0), (-8, 3);"
           "INSERT INTO Recinto ([ID Recinto], Borde, Centroide) VALUES (1, 10, 1234), (2, 11, 55), (3, 12, -8);");
  const std::string ruta = Fichero("tabla.tab");
  auto* forma = Abrir<FrmTablaDeCambios>("mnuCambTextoxmslink", "frmCambTextoxMSlink");
  ASSERT_NE(forma, nullptr);
  // Each number has a sign position in front and a blank behind: 1234 starts with a blank and -8
  // with its minus. Hence the two blanks between code and table.
  EXPECT_EQ(read_file(ruta), " 1234  7 \r\n-8  3 \r\n");
  EXPECT_TRUE(Registrado(ruta));
  // The table is ready on opening, so the button is enabled at once and the form has no chooser
  // button.
  EXPECT_TRUE(forma->findChild<QPushButton*>("cmdOK_1")->isEnabled());
  EXPECT_EQ(forma->findChild<QPushButton*>("cmbBuscar"), nullptr);

  Falsa falsa;
  Pulsar(forma, "cmdOK_1");
  std::string esperado;
  for (int i = 1; i <= 3; ++i) {
    esperado += "CambTextoxmslink " + Mapa(i) + " " + ruta + " 1000 4000000\n";
    // An error file is registered for each map, though the closing message names them all by one
    // general pattern.
    EXPECT_TRUE(Registrado(Mapa(i) + ".task.xml")) << i;
  }
  EXPECT_EQ(falsa.Registro(), esperado);
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado. Se crearon ficheros de errores: FicheroVEXO.task.xml");

  // Opened again after closing, the table follows the model database.
  forma->parentWidget()->close();
  QApplication::processEvents();
  Ejecutar(modelo, "UPDATE Catalogo SET [Tabla Geographics] = 9 WHERE MSLINK = 55");
  ASSERT_NE(Abrir<FrmTablaDeCambios>("mnuCambTextoxmslink", "frmCambTextoxMSlink"), nullptr);
  // Code 55 now has table 9 and appears between the other two.
  EXPECT_EQ(read_file(ruta), " 1234  7 \r\n 55  9 \r\n-8  3 \r\n");
}

// Unlike the forms that live inside a parent window, this one is a top-level window, though still
// found among the children of w.
TEST_F(TablaDeCambios, IncompatibleSecondaryCodesIsAWindowOfItsOwn) {
  auto* forma = Abrir<FrmTablaDeCambios>("mnuBorrarCodigoSecundario", "frmBorrarCodigoSecundario");
  ASSERT_NE(forma, nullptr);
  EXPECT_TRUE(forma->isWindow());
  EXPECT_TRUE(forma->isVisible());
  EXPECT_EQ(forma->windowTitle(), "Códigos secundarios incompatibles");
  // The menu item again brings the same window forward.
  Disparar(w, "mnuBorrarCodigoSecundario");
  // A second form would make this 2.
  EXPECT_EQ(w->findChildren<FrmTablaDeCambios*>("frmBorrarCodigoSecundario").size(), 1);
}

TEST_F(TablaDeCambios, EditsWithoutATable) {
  const struct {
    const char* opcion;
    const char* formulario;
    const char* llamada;
  } casos[] = {{"mnuOrdenarAtr", "frmOrdenarAtr", "OrdenarAtrVexo"},
               {"mnuInsertarVertices", "frmInsertarVertices", "InsertarVertices"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.formulario);
    auto* forma = Abrir<FrmEdicionDeMapas>(caso.opcion, caso.formulario);
    ASSERT_NE(forma, nullptr);
    Falsa falsa;
    falsa.Resultado(caso.llamada, 5);
    mensajes.clear();
    Pulsar(forma, "Command1_0");
    EXPECT_EQ(falsa.Registro(), std::string(caso.llamada) + " " + Mapa(2) + "\n");
    EXPECT_EQ(UltimoMensaje(), "Trabajo terminado\n\n" + mapas[1] + " ret=5");
    // The same Falsa now returns 0, so the press over all maps must close without a list of
    // failures.
    falsa.Resultado(caso.llamada, 0);
    Pulsar(forma, "Command1_1");
    EXPECT_EQ(UltimoMensaje(), "Trabajo terminado");
    // The status text and the wait cursor must both be gone once a run ends.
    EXPECT_TRUE(w->TextoEstado().isEmpty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(TablaDeCambios, RenumberingReadsItsBoxesAsWholeNumbers) {
  auto* forma = Abrir<FrmRenumerarDiredazivu>("mnuRenumerarDiredazivu", "frmRenumerarDiredazivu");
  ASSERT_NE(forma, nullptr);
  // Each row has the two boxes and the end of the expected call. Reading stops at the first
  // character that is no part of a number, so 7x gives 7; an empty box gives 0. Neither 12.5 nor
  // 2.5 is rounded up: they give 12 and 2.
  const struct {
    const char* codigo;
    const char* inicial;
    const char* argumentos;
  } casos[] = {{"1234", "00", " 1234 0"}, {" 12.5", "", " 12 0"}, {"7x", "2.5", " 7 2"}, {"", "31", " 0 31"}};
  for (const auto& caso : casos) {
    Falsa falsa;
    Escribir(forma, "txtCodCent", caso.codigo);
    Escribir(forma, "txtValorInicial", caso.inicial);
    Pulsar(forma, "cmdOK");
    EXPECT_EQ(falsa.Registro(), "RenumerarDiredazivu " + Mapa(2) + caso.argumentos + "\n") << caso.codigo;
  }
  // A renumbering that succeeds shows no message at all.
  EXPECT_TRUE(mensajes.empty());
}

TEST_F(TablaDeCambios, AFailedRenumberingIsReported) {
  auto* forma = Abrir<FrmRenumerarDiredazivu>("mnuRenumerarDiredazivu", "frmRenumerarDiredazivu");
  ASSERT_NE(forma, nullptr);
  Escribir(forma, "txtCodCent", "1234");
  Escribir(forma, "txtValorInicial", "1");
  Falsa falsa;
  // Any result other than 0 would do to fail the call; 2 also has a text of its own, which the
  // message must show beside the map and the code.
  falsa.Resultado("RenumerarDiredazivu", 2);
  Pulsar(forma, "cmdOK");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, QString::fromStdString(Mapa(2)) +
                                   ": no se renumeraron los centroides de código 1234: no se pudo abrir el dibujo (ret=2)");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Exclamacion);
}

}  // namespace
