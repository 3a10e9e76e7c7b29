// The attribute database change: the state sqlite3 finds in the database
// after change tables of one table, two tables, a table split over two runs
// and chained renumberings, with the report the run writes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "cambiar/frm_cambiar_bd_atributos.h"
#include "trabajo_prueba.h"

using testsupport::read_file;

namespace {

class CambiarBDAtributos : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    ASSERT_TRUE(testsupport::have_program("sqlite3")) << "sqlite3 is needed to check the database";
    // h2.mdb, the attribute database of the active map h2.bin: table 3
    // Casas and table 5 Arboles, keys 1 to 5 each, and a table name that is
    // not a plain word.
    bd = Fichero("h2.mdb");
    Sqlite(
        "CREATE TABLE mscatalog (entitynum SHORT, tablename TEXT(64));"
        "INSERT INTO mscatalog VALUES (3, 'Casas'), (5, 'Arboles'), (7, 'Casas; DROP TABLE Arboles'),"
        " (8, 'Zonas [x]');"
        "CREATE TABLE Casas (mslink LONG PRIMARY KEY, nombre TEXT(20));"
        "CREATE TABLE Arboles (mslink LONG PRIMARY KEY, nombre TEXT(20));"
        "CREATE TABLE \"Zonas [x]\" (mslink LONG PRIMARY KEY);"
        "INSERT INTO Casas VALUES (1, 'c1'), (2, 'c2'), (3, 'c3'), (4, 'c4'), (5, 'c5');"
        "INSERT INTO Arboles VALUES (1, 'a1'), (2, 'a2'), (3, 'a3'), (4, 'a4'), (5, 'a5');"
        "INSERT INTO \"Zonas [x]\" VALUES (1), (2);");
    forma = Abrir<FrmCambiarBDAtributos>("mnuCambiarBDAtributos", "frmCambiarBDAtributos");
    ASSERT_NE(forma, nullptr);
  }
  std::string Sqlite(const std::string& sql) {
    const testsupport::CommandResult r = testsupport::run_command({"sqlite3", bd, sql});
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
  }
  // mslink and name of a table, one "key=name" a line, by key.
  std::string Estado(const std::string& tabla) {
    return Sqlite("SELECT mslink || '=' || nombre FROM " + tabla + " ORDER BY mslink");
  }
  void Ejecutar(const std::string& tabla) {
    testsupport::write_file(Fichero("cambios.txt"), tabla);
    Responder({QString::fromStdString(Fichero("cambios.txt"))});
    Pulsar(forma, "cmbBuscar_0");
    Pulsar(forma, "cmdOK");
  }
  std::string Informe() { return read_file(Fichero("InformeBD.txt")); }

  const std::string kPrimera = "Comprobando atributos de la tabla que NO están en la BD de atributos\r\n";
  const std::string kSegunda = "Comprobando atributos de la BD que NO están en la tabla de cambios\r\n";
  std::string bd;
  FrmCambiarBDAtributos* forma = nullptr;
};

TEST_F(CambiarBDAtributos, OneTableRenumbersWhatItNamesAndDeletesTheRest) {
  EXPECT_FALSE(forma->findChild<QPushButton*>("cmdOK")->isEnabled());
  // Key 9 is missing; key 2 stands twice and its first row wins.
  Ejecutar("3 1 3 10\r\n3,2,3,20\r\n3 9 3 90\r\n\"3\" 2 3 30\r\n");
  EXPECT_EQ(Estado("Casas"), "10=c1\n20=c2\n");
  EXPECT_EQ(Estado("Arboles"), "1=a1\n2=a2\n3=a3\n4=a4\n5=a5\n");
  EXPECT_EQ(Informe(), kPrimera + "No exite el MSLINK=9 en la tabla = 3\r\n" + kSegunda +
                           "No exite MSLINK=3 tabla = 3\r\nNo exite MSLINK=4 tabla = 3\r\nNo exite MSLINK=5 tabla = 3\r\n");
  EXPECT_EQ(Titulo(), QString::fromStdString(Fichero("InformeBD.txt")));
  EXPECT_TRUE(Registrado(Fichero("InformeBD.txt")));
  EXPECT_TRUE(w->TextoEstado().isEmpty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CambiarBDAtributos, TwoTablesAndATableSplitOverTwoRuns) {
  // Table 3 is named again after table 5: its later rows are not deleted.
  Ejecutar("3 1 3 11\r\n5 4 5 44\r\n5 5 5 55\r\n3 2 3 22\r\n");
  EXPECT_EQ(Estado("Casas"), "11=c1\n22=c2\n");
  EXPECT_EQ(Estado("Arboles"), "44=a4\n55=a5\n");
  EXPECT_EQ(Informe(), kPrimera + kSegunda +
                           "No exite MSLINK=3 tabla = 3\r\nNo exite MSLINK=4 tabla = 3\r\nNo exite MSLINK=5 tabla = 3\r\n"
                           "No exite MSLINK=1 tabla = 5\r\nNo exite MSLINK=2 tabla = 5\r\nNo exite MSLINK=3 tabla = 5\r\n");
}

TEST_F(CambiarBDAtributos, ChainedAndSwappedKeys) {
  const struct {
    const char* caso;
    const char* tabla;
    const char* casas;
  } casos[] = {
      {"chain A->B, B->C", "3 1 3 2\r\n3 2 3 3\r\n3 3 3 4\r\n3 4 3 5\r\n3 5 3 6\r\n", "2=c1\n3=c2\n4=c3\n5=c4\n6=c5\n"},
      {"swap", "3 1 3 2\r\n3 2 3 1\r\n3 3 3 3\r\n3 4 3 4\r\n3 5 3 5\r\n", "1=c2\n2=c1\n3=c3\n4=c4\n5=c5\n"},
      {"onto a key that is deleted", "3 1 3 5\r\n", "5=c1\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    Sqlite("DELETE FROM Casas; INSERT INTO Casas VALUES (1, 'c1'), (2, 'c2'), (3, 'c3'), (4, 'c4'), (5, 'c5');");
    Ejecutar(caso.tabla);
    EXPECT_EQ(Estado("Casas"), caso.casas);
  }
}

TEST_F(CambiarBDAtributos, BadRowsAndTablesAreReportedAndTheRunGoesOn) {
  // A blank row, short rows (which keep the records they name), a table
  // mscatalog lacks, a name that is no table of the database, a collision,
  // and a name that needs quoting.
  Ejecutar("3 1 3 10\r\n\r\n3 2\r\n3 4 3\r\n9 1 9 1\r\n7 1 7 1\r\n5 1 5 7\r\n5 2 5 7\r\n8 2 8 20\r\n");
  EXPECT_EQ(Estado("Casas"), "2=c2\n4=c4\n10=c1\n");
  // Both records of table 5 want key 7: the second keeps its old key.
  EXPECT_EQ(Estado("Arboles"), "2=a2\n7=a1\n");
  EXPECT_EQ(Sqlite("SELECT mslink FROM \"Zonas [x]\""), "20\n");
  const std::string informe = Informe();
  for (const char* linea : {"Línea 2 de la tabla de cambios sin cuatro campos, no se usa: \r\n",
                            "Línea 3 de la tabla de cambios sin cuatro campos, se conserva el MSLINK=2 de la tabla 3: 3 2\r\n",
                            "Línea 4 de la tabla de cambios sin cuatro campos, se conserva el MSLINK=4 de la tabla 3: 3 4 3\r\n",
                            "No existe la tabla 9 en mscatalog\r\n",
                            "No existe la tabla Casas; DROP TABLE Arboles (7) en la BD de atributos\r\n",
                            "No se pudo poner el MSLINK=7 al registro 2 de la tabla 5: "}) {
    EXPECT_NE(informe.find(linea), std::string::npos) << linea << "\n" << informe;
  }
}

// A new key that is no number keeps its record; a table without a unique
// key on mslink still ends with no two records sharing one key.
TEST_F(CambiarBDAtributos, NoKeyIsLostOrShared) {
  Sqlite("INSERT INTO mscatalog VALUES (6, 'Parcelas');"
         "CREATE TABLE Parcelas (mslink LONG, nombre TEXT(20));"
         "INSERT INTO Parcelas VALUES (1, 'p1'), (2, 'p2'), (3, 'p3'), (4, 'p4'), (5, 'p5'), (6, 'p6');");
  // Casas: key 1 gets "abc", key 2 "7x". Parcelas: 5 is kept by a short row
  // and 1 is renumbered onto it; 2 and 3 both want 9; 4 wants 1, which 1
  // gives up only if it leaves, so 4 keeps its key too; 6 wants 3, which 3
  // keeps.
  Ejecutar("3 1 3 abc\r\n3 2 3 7x\r\n3 3 3 30\r\n"
           "6 5\r\n6 1 6 5\r\n6 2 6 9\r\n6 3 6 9\r\n6 4 6 1\r\n6 6 6 3\r\n");
  EXPECT_EQ(Estado("Casas"), "1=c1\n2=c2\n30=c3\n");
  EXPECT_EQ(Sqlite("SELECT mslink || '=' || nombre FROM Parcelas ORDER BY nombre"),
            "1=p1\n9=p2\n3=p3\n4=p4\n5=p5\n6=p6\n");
  const std::string informe = Informe();
  for (const char* linea :
       {"Línea 1 de la tabla de cambios con una clave nueva que no es un número, se conserva el MSLINK=1 de la tabla 3: "
        "3 1 3 abc\r\n",
        "Línea 2 de la tabla de cambios con una clave nueva que no es un número, se conserva el MSLINK=2 de la tabla 3: "
        "3 2 3 7x\r\n",
        "No se pudo poner el MSLINK=5 al registro 1 de la tabla 6: ",
        "No se pudo poner el MSLINK=9 al registro 3 de la tabla 6: ",
        "No se pudo poner el MSLINK=1 al registro 4 de la tabla 6: ",
        "No se pudo poner el MSLINK=3 al registro 6 de la tabla 6: "}) {
    EXPECT_NE(informe.find(linea), std::string::npos) << linea << "\n" << informe;
  }
}

TEST_F(CambiarBDAtributos, ATableThatFailsToLoadLeavesNothingArmed) {
  // A good table is loaded first; then one with a key past 32 bits, and one
  // that is not there: OK is off and no rows of the first table remain.
  testsupport::write_file(Fichero("cambios.txt"), "3 1 3 10\r\n");
  testsupport::write_file(Fichero("grande.txt"), "3 1 3 4294967296\r\n");
  for (const std::string& mala : {Fichero("grande.txt"), Fichero("no_esta.txt")}) {
    SCOPED_TRACE(mala);
    Responder({QString::fromStdString(Fichero("cambios.txt"))});
    Pulsar(forma, "cmbBuscar_0");
    ASSERT_TRUE(forma->findChild<QPushButton*>("cmdOK")->isEnabled());
    mensajes.clear();
    Responder({QString::fromStdString(mala)});
    Pulsar(forma, "cmbBuscar_0");
    EXPECT_EQ(mensajes.size(), 1u);
    EXPECT_FALSE(forma->findChild<QPushButton*>("cmdOK")->isEnabled());
    EXPECT_TRUE(forma->findChild<QLineEdit*>("txtTabla_0")->text().isEmpty());
    EXPECT_TRUE(forma->findChild<QTextEdit*>("RichTextBox1")->toPlainText().isEmpty());
    forma->cmdOK_Click();
    EXPECT_EQ(Estado("Casas"), "1=c1\n2=c2\n3=c3\n4=c4\n5=c5\n");
  }
}

TEST_F(CambiarBDAtributos, AnEmptyChangeTableChangesNothing) {
  Ejecutar("");
  EXPECT_EQ(Informe(), kPrimera + kSegunda);
  EXPECT_EQ(Estado("Casas"), "1=c1\n2=c2\n3=c3\n4=c4\n5=c5\n");
}

}  // namespace
