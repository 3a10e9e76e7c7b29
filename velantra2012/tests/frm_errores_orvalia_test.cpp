// The external error database to task files: one task file per drawing,
// items in key order with their escaped titles, checked with xmllint; rows
// without a drawing and files that cannot be created are reported.
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>

#include "control/frm_errores_orvalia.h"
#include "trabajo_prueba.h"

using testsupport::read_file;

namespace {

// The fixture gives a test an error database and an open dialog. The database file and its empty
// Errores table are made before the dialog opens, so a test only has to insert its rows and call
// Convertir.
class ErroresOrvalia : public TrabajoGui {
 protected:
  void SetUp() override {
    // The base set-up comes first because Fichero, Ejecutar and Abrir belong to the base fixture.
    // The ASSERT lines end SetUp at the first failure, so no test body runs with a null forma.
    TrabajoGui::SetUp();
    ASSERT_TRUE(testsupport::have_program("xmllint")) << "xmllint is needed to check the task files";
    bd = Fichero("errores.mdb");
    ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(bd), 0), 0);
    Ejecutar(bd,
             "CREATE TABLE Errores (Id_lError LONG, DGN TEXT(255), dX DOUBLE, dY DOUBLE, dZ DOUBLE, MSLink LONG,"
             " Observaciones MEMO);");
    forma = Abrir<FrmErroresOrvalia>("mnuErroresOrvalia", "frmErroresOrvalia");
    ASSERT_NE(forma, nullptr);
  }
  // The answer is queued before cmbBuscar is pressed, since that press is what consumes it. cmdOK
  // starts out disabled, so the database has to be chosen first. The choice stays in the dialog,
  // and a later press of cmdOK alone runs on the same database.
  void Convertir() {
    Responder({QString::fromStdString(bd)});
    Pulsar(forma, "cmbBuscar");
    Pulsar(forma, "cmdOK");
  }
  // The output of xmllint is added to the failure text, so a malformed file shows the parser's own
  // complaint beside its path. With --noout, only well-formedness is checked and the document is
  // not printed back.
  void Xmllint(const std::string& ruta) {
    const testsupport::CommandResult r = testsupport::run_command({"xmllint", "--noout", ruta});
    EXPECT_EQ(r.status, 0) << ruta << "\n" << r.output;
  }
  // Builds one expected line. The title goes in as given, so the caller must pass it already
  // escaped and in the bytes of the file's ISO-8859-1 encoding. The point is three numbers with
  // three decimals each, separated by blanks.
  std::string Item(const std::string& titulo, const std::string& punto) {
    return "<GotoPoint severity=\"2\" file=\"\" module=\"Errores Orvalia\" title=\"" + titulo + "\" point=\"" + punto +
           "\"></GotoPoint>\r\n";
  }
  std::string bd;
  FrmErroresOrvalia* forma = nullptr;
};

TEST_F(ErroresOrvalia, OneTaskFilePerDrawingWhateverTheRowOrder) {
  EXPECT_TRUE(forma->isWindow());
  EXPECT_FALSE(forma->findChild<QPushButton*>("cmdOK")->isEnabled());
  // Drawing B's rows first; a Windows path for A; a remark with quotes,
  // '&' and '<'; a null remark; a row without drawing.
  const std::string a = Fichero("A");
  const std::string b = Fichero("B");
  QString aWindows = QString::fromStdString(a);
  // Drawing A is stored with backslashes, yet its task file is expected at the path with slashes,
  // so the separators have to be converted before the file is created.
  aWindows.replace('/', '\\');
  // Key order is the order of MSLink, not of insertion: B's rows go in with keys 20 and 10 and
  // must come out as 10, 20. A's rows go in as 30, 5, 40 and must come out as 5, 30, 40.
  Ejecutar(bd, "INSERT INTO Errores VALUES (1, '" + b + "', 1, 2, 3, 20, 'b2');"
               "INSERT INTO Errores VALUES (2, '" + aWindows.toStdString() + "', 10.25, 20.5, -1, 30, 'Falta \"x\" & <y>');"
               "INSERT INTO Errores VALUES (3, '" + b + "', 4, 5, 6, 10, NULL);"
               "INSERT INTO Errores VALUES (4, '" + aWindows.toStdString() + "', 0.25, 0, 0, 5, 'ñandú');"
               "INSERT INTO Errores VALUES (5, NULL, 0, 0, 0, 1, 'sin dgn');"
               "INSERT INTO Errores VALUES (6, '', 0, 0, 0, 2, 'vacío');"
               "INSERT INTO Errores VALUES (7, '" + aWindows.toStdString() + "', 1, 1, 1, 40, 'tres');");
  Convertir();
  const std::string cabecera =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<tareas xmlns=\"http://vexora.invalid/tasks/v1.0\">\r\n";
  // A title is "(MSLink) (Id_lError) remark", so row 4 gives "(5) (4)". Double quotes turn into
  // blanks, while '&' and '<' become entities. The literal is split after \xF1 because the 'a'
  // that follows would otherwise be read as another hexadecimal digit.
  EXPECT_EQ(read_file(a + ".task.xml"),
            cabecera + Item("(5) (4) \xF1" "and\xFA", "0.250 0.000 0.000") +
                Item("(30) (2) Falta  x  &amp; &lt;y&gt;", "10.250 20.500 -1.000") + Item("(40) (7) tres", "1.000 1.000 1.000") +
                "</tareas>\r\n");
  // The null remark of row 3 still gives an item. Its title ends in the blank that follows "(3)".
  EXPECT_EQ(read_file(b + ".task.xml"),
            cabecera + Item("(10) (3) ", "4.000 5.000 6.000") + Item("(20) (1) b2", "1.000 2.000 3.000") + "</tareas>\r\n");
  Xmllint(a + ".task.xml");
  Xmllint(b + ".task.xml");
  // One closing message covers the whole run. Rows 5 and 6, with a null and an empty DGN, make the
  // count of 2.
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "Trabajo terminado\n\nFilas sin DGN, no escritas: 2");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Informacion);
}

TEST_F(ErroresOrvalia, RowsGoToTheFileTheyReachAfterReRooting) {
  // h7.bin lies in the job's folder and is named in two spellings; H9.dgn is
  // named by the Windows path where the job was prepared.
  testsupport::write_file(Fichero("h7.bin"), "x");
  // The file on disk has a capital H while row 4 names h9.dgn, so the task file must take its name
  // from the file found and not from the text of the row.
  testsupport::write_file(Fichero("H9.dgn"), "x");
  // DirectorioAntiguo is the prefix to replace and DirectorioNuevo what replaces it:
  // C:\trabajo\h9.dgn thus leads into the test's own folder.
  Ejecutar(Fichero("mapas.mdb"), "UPDATE Config999 SET DirectorioAntiguo = 'C:\\trabajo', DirectorioNuevo = '" +
                                     tmp.path() + "'");
  // The two spellings alternate in key order: h7, H7, h7. Grouping by the stored text would split
  // the rows over two names, or open the first file again and lose what it already held.
  Ejecutar(bd, "INSERT INTO Errores VALUES (1, '" + Fichero("h7.bin") + "', 1, 1, 1, 10, 'a');"
               "INSERT INTO Errores VALUES (2, '" + Fichero("H7.bin") + "', 2, 2, 2, 20, 'b');"
               "INSERT INTO Errores VALUES (3, '" + Fichero("h7.bin") + "', 3, 3, 3, 30, 'c');"
               "INSERT INTO Errores VALUES (4, 'C:\\trabajo\\h9.dgn', 4, 4, 4, 40, 'd');");
  Convertir();
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado");
  const std::string h7 = read_file(Fichero("h7.bin.task.xml"));
  for (const char* titulo : {"(10) (1) a", "(20) (2) b", "(30) (3) c"}) {
    EXPECT_NE(h7.find(titulo), std::string::npos) << titulo << "\n" << h7;
  }
  // The check tells the two names apart only on a file system that distinguishes case, where a
  // second spelling would leave a second file.
  EXPECT_FALSE(std::filesystem::exists(Fichero("H7.bin.task.xml")));
  EXPECT_NE(read_file(Fichero("H9.dgn.task.xml")).find("(40) (4) d"), std::string::npos);
  Xmllint(Fichero("h7.bin.task.xml"));
  Xmllint(Fichero("H9.dgn.task.xml"));
}

TEST_F(ErroresOrvalia, APathThatReRootsToNothingIsARowWithoutDrawing) {
  // The old prefix alone: re-rooting gives no path, and no task file may be
  // made from the name ".task.xml" alone.
  Ejecutar(Fichero("mapas.mdb"), "UPDATE Config999 SET DirectorioAntiguo = 'C:\\trabajo', DirectorioNuevo = '" +
                                     tmp.path() + "'");
  Ejecutar(bd, "INSERT INTO Errores VALUES (1, 'C:\\trabajo', 1, 1, 1, 10, 'a');"
               "INSERT INTO Errores VALUES (2, '" + Fichero("D") + "', 1, 2, 3, 20, 'd');");
  Convertir();
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado\n\nFilas sin DGN, no escritas: 1");
  // An empty path plus the suffix is a relative name, which would land in the working directory.
  // The job's folder is checked too, in case the name is joined to it.
  EXPECT_FALSE(std::filesystem::exists(".task.xml"));
  EXPECT_FALSE(std::filesystem::exists(Fichero(".task.xml")));
  // The good row next to the bad one still gets its file, so the row without a drawing is counted
  // and passed over without ending the run.
  Xmllint(Fichero("D.task.xml"));
}

TEST_F(ErroresOrvalia, AFileThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  // The folders no/existe are not created, so opening the task file for writing fails there. The
  // drawing itself need not exist: D does not exist either and still gets its task file.
  const std::string falta = Fichero("no/existe/C");
  Ejecutar(bd, "INSERT INTO Errores VALUES (1, '" + falta + "', 1, 2, 3, 20, 'c');"
               "INSERT INTO Errores VALUES (2, '" + Fichero("D") + "', 1, 2, 3, 20, 'd');");
  Convertir();
  // The message still begins with "Trabajo terminado" and adds the full name of the file that
  // failed, suffix included.
  EXPECT_EQ(UltimoMensaje(), QString::fromStdString("Trabajo terminado\n\nNo se pudo crear el fichero de tareas " + falta +
                                                    ".task.xml"));
  Xmllint(Fichero("D.task.xml"));
}

TEST_F(ErroresOrvalia, AnEmptyTableWritesNothing) {
  Convertir();
  EXPECT_EQ(UltimoMensaje(), "Trabajo terminado");
  // With the table gone, the same press of cmdOK has to end in an error. The database stays chosen
  // from Convertir, and the messages are cleared so that the count of 1 refers to this second run
  // alone.
  Ejecutar(bd, "DROP TABLE Errores");
  mensajes.clear();
  Pulsar(forma, "cmdOK");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Critico);
}

}  // namespace
