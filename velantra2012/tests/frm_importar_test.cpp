// The dBASE import and the DGN re-coding dialogs: the calls with the boxes'
// texts, the result messages, and the refusals of empty paths and of a new
// DGN that is its source.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <filesystem>

#include "cambiar/frm_dbf2mdb.h"
#include "cambiar/frm_dgn_a_dgn.h"
#include "trabajo_prueba.h"

namespace {

using Importar = TrabajoGui;

TEST_F(Importar, DbfToMdbPassesItsBoxesAndShowsTheResult) {
  auto* forma = Abrir<FrmDBF2MDB>("mnuDBF2MDB", "frmDBF2MDB");
  ASSERT_NE(forma, nullptr);
  // No path has been chosen yet, so cmdOK must be off. It still is after the cancelled chooser
  // below.
  EXPECT_FALSE(forma->findChild<QPushButton*>("cmdOK")->isEnabled());
  const std::string campos = Fichero("campos.txt");
  testsupport::write_file(campos, "NOMBRE nombre\r\n");
  // The answers are used up in the order of the presses. The empty one is the cancelled first
  // press of cmd_2; the other three go to cmd_0, cmd_1 and the second press of cmd_2.
  Responder({"", QString::fromStdString(Fichero("a.dbf")), QString::fromStdString(Fichero("b.mdb")),
             QString::fromStdString(campos)});
  Pulsar(forma, "cmd_2");  // cancelled: nothing to load, OK stays off
  EXPECT_FALSE(forma->findChild<QPushButton*>("cmdOK")->isEnabled());
  Pulsar(forma, "cmd_0");
  Pulsar(forma, "cmd_1");
  Pulsar(forma, "cmd_2");
  // mid(1) drops the cancelled chooser, which was recorded as well, leaving the three that
  // returned a path.
  EXPECT_EQ(dialogos_vistos.mid(1), (QStringList{" | *.dbf|*.dbf", " | *.mdb|*.mdb", " | *.txt|*.txt"}));
  EXPECT_EQ(forma->findChild<QTextEdit*>("RichTextBox1")->toPlainText(), "NOMBRE nombre\n");
  Escribir(forma, "txt_3", "Casas");

  // Falsa takes the library's place: Resultado sets what a function returns and Registro gives
  // back the calls with their arguments, one per line.
  Falsa falsa;
  falsa.Resultado("runDBF2MDB", 4);
  // The box is tried empty and filled. The empty one must reach the library as 0 and "120" as 120,
  // which are the two lines expected in the log.
  for (const char* primero : {"", "120"}) {
    Escribir(forma, "txt_4", primero);
    Pulsar(forma, "cmdOK");
  }
  const std::string resto = " " + Fichero("b.mdb") + " Casas " + campos + "\n";
  EXPECT_EQ(falsa.Registro(), "runDBF2MDB " + Fichero("a.dbf") + " 0" + resto + "runDBF2MDB " + Fichero("a.dbf") +
                                  " 120" + resto);
  EXPECT_EQ(UltimoMensaje(), "ret=4");
  // A long import keeps the window repainting and says what it imports.
  falsa.Resultado("runDBF2MDBEspera", 300);
  // The status texts are gathered while the call runs, and a count of 1 means that the import's
  // text was among them. Afterwards the bar must be empty again.
  EXPECT_EQ(EstadosAlPulsar(forma, "cmdOK")
                .count(QString::fromStdString("Importando " + Fichero("a.dbf") + " en " + Fichero("b.mdb"))),
            1u);
  EXPECT_EQ(UltimoMensaje(), "ret=4");
  EXPECT_TRUE(w->TextoEstado().isEmpty());

  // An empty path or table name is refused before the call.
  Escribir(forma, "txt_3", "");
  Falsa otra;
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(otra.Registro(), "");
  EXPECT_EQ(UltimoMensaje(), "Falta \"Tabla MDB\"");
}

TEST_F(Importar, DgnToDgn) {
  auto* forma = Abrir<FrmDGNaDGN>("mnuDGNaDGN", "frmDGNaDGN");
  ASSERT_NE(forma, nullptr);
  const std::string viejo = Fichero("viejo.dgn");
  testsupport::write_file(viejo, "x");
  // The new DGN is chosen without an extension on purpose: the call below must receive nuevo.dgn,
  // while the messages go on naming "nuevo" as chosen.
  Responder({QString::fromStdString(viejo), QString::fromStdString(Fichero("nuevo")),
             QString::fromStdString(Fichero("tabla.tab"))});
  for (const char* boton : {"cmdBuscar_0", "cmdBuscar_1", "cmdBuscar_2"}) Pulsar(forma, boton);
  EXPECT_EQ(dialogos_vistos, (QStringList{"Abrir DGN | DGN (*.dgn)|*.dgn", "Guardar DGN | DGN (*.dgn)|*.dgn",
                                          "Abrir TABLA | Tabla (*.tab)|*.tab"}));
  Falsa falsa;
  falsa.Resultado("DGNaDGN", 3);
  Pulsar(forma, "cmdOK");
  // The stand-in sets ".dgn" in place, as the library does, within the room given.
  EXPECT_EQ(falsa.Registro(), "DGNaDGN " + viejo + " " + Fichero("nuevo.dgn") + " " + Fichero("tabla.tab") + "\n");
  EXPECT_EQ(UltimoMensaje(), QString::fromStdString(Fichero("nuevo")) + ": no se pudo abrir la tabla de equivalencias (ret=3)");
  falsa.Resultado("DGNaDGN", 4);
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(UltimoMensaje(), QString::fromStdString(Fichero("nuevo")) + ": el DGN antiguo está dañado; no se ha escrito nada (ret=4)");

  // Each case puts one text into the box of the new DGN. An empty answer, as from a cancelled
  // chooser, empties the box. VIEJO.txt becomes VIEJO.dgn, which counts as the source viejo.dgn
  // although the case differs.
  const struct {
    const char* caso;
    QString nuevo;
    QString mensaje;
  } rechazos[] = {
      {"cancelled chooser of the new DGN", "", "Falta el DGN antiguo, el DGN nuevo o la tabla de equivalencias"},
      {"same file after the extension change", QString::fromStdString(Fichero("VIEJO.txt")),
       "El DGN nuevo es el mismo fichero que el DGN antiguo"},
  };
  // The link has another name but leads to the source, so comparing the names is not enough to
  // find it out. It is used after the loop, typed into the box instead of chosen.
  std::filesystem::create_symlink(viejo, Fichero("enlace.dgn"));
  for (const auto& r : rechazos) {
    SCOPED_TRACE(r.caso);
    Responder({r.nuevo});
    Pulsar(forma, "cmdBuscar_1");
    Falsa otra;
    Pulsar(forma, "cmdOK");
    EXPECT_EQ(otra.Registro(), "");
    EXPECT_EQ(UltimoMensaje(), r.mensaje);
  }
  // Writing through this link would overwrite the DGN being read, hence the same refusal as for
  // the plain name.
  Escribir(forma, "txtDGN_1", QString::fromStdString(Fichero("enlace.dgn")));
  Pulsar(forma, "cmdOK");
  EXPECT_EQ(UltimoMensaje(), "El DGN nuevo es el mismo fichero que el DGN antiguo");
}

}  // namespace
