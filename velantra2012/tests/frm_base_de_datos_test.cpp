// The database browser, the table window, the map chooser and the SQL text
// window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>

#include <filesystem>

#include "ajustes.h"
#include "entorno_prueba.h"
#include "frm_abrir_vexo.h"
#include "frm_base_de_datos.h"
#include "frm_consultas.h"
#include "frm_main.h"
#include "frm_tabla.h"
#include "jet/connection.h"
#include "module1.h"
#include "util_bd.h"
#include "vb.h"

using testsupport::write_file;

namespace {

// Reads the list in display order, so comparing the result checks the order of the tables as well
// as their names.
QStringList Tablas(const FrmBaseDeDatos* navegador) {
  QStringList nombres;
  for (int i = 0; i < navegador->List1()->count(); ++i) nombres << navegador->List1()->item(i)->text();
  return nombres;
}

// Column texts of a table window's rows.
QStringList Columna(const FrmTabla* tabla, int columna) {
  QStringList textos;
  // A cell that was not filled has no item and would be a null pointer here, so the column asked
  // for must be filled in every row.
  for (int r = 0; r < tabla->Modelo()->rowCount(); ++r) textos << tabla->Modelo()->item(r, columna)->text();
  return textos;
}

// Goes from the active subwindow to the form inside it. The result is null both when no subwindow
// is active and when the form is of another class, so a non-null result tells that the expected
// kind of window is in front.
template <class T>
T* Activa(const FrmMain* ventana) {
  const QMdiSubWindow* marco = ventana->mdiArea()->activeSubWindow();
  return marco ? qobject_cast<T*>(marco->widget()) : nullptr;
}

}  // namespace

// Builds a database with two tables and a view, then starts the main window. The tests open the
// database themselves: they queue its path with Responder and trigger mnuBD, which takes that path
// as the answer of its file dialog.
class Navegador : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    bd = tmp.file("atributos.mdb");
    std::string error;
    ASSERT_TRUE(jet::create_database(bd,
                                      {{"Parcelas", {{"mslink", jet::Type::Long, 0, "clave"},
                                                     {"Calle", jet::Type::Text, 50},
                                                     {"Urbana", jet::Type::Boolean}}},
                                       {"Red de agua", {{"mslink", jet::Type::Long}}}},
                                      error))
        << error;
    // The rows go in with keys 2, 3, 1, so the three orders the tests compare all differ: Mayor,
    // Alta, Baja as inserted; Baja, Mayor, Alta by mslink; Alta, Baja, Mayor by Calle. Urbana is
    // -1 for true and 0 for false.
    Ejecutar(bd,
             "INSERT INTO Parcelas VALUES (2, 'Mayor', -1);"
             "INSERT INTO Parcelas VALUES (3, 'Alta', 0);"
             "INSERT INTO Parcelas VALUES (1, 'Baja', -1);"
             "INSERT INTO [Red de agua] VALUES (7);"
             "CREATE VIEW Vista AS SELECT * FROM Parcelas;");
    w = Arrancar();
  }
  std::string bd;
  FrmMain* w = nullptr;
};

TEST_F(Navegador, ListsTheUserTablesOnly) {
  Responder({QString::fromStdString(bd)});
  w->findChild<QAction*>("mnuBD")->trigger();
  // The dialog is recorded as its title and its filter, joined by a bar.
  EXPECT_EQ(dialogos_vistos, QStringList{"Abrir Modelo de datos | Base de Datos (*.mdb)|*.mdb"});
  auto* navegador = Activa<FrmBaseDeDatos>(w);
  ASSERT_NE(navegador, nullptr);
  EXPECT_EQ(navegador->windowTitle(), "Base de Datos = " + QString::fromStdString(bd));
  EXPECT_EQ(navegador->findChild<QLabel*>("lblBD")->text(), QString::fromStdString(bd));
  // No view, no description table of the database layer (the column
  // description above made one).
  EXPECT_EQ(Tablas(navegador), (QStringList{"Parcelas", "Red de agua"}));
  // The first table is selected from the start, so the open button works without choosing a row;
  // the sorting test below relies on this to get Parcelas.
  EXPECT_EQ(navegador->List1()->currentRow(), 0);
  // The SQL text window opens with it.
  EXPECT_NE(w->findChild<FrmConsultas*>(), nullptr);
  EXPECT_TRUE(mensajes.empty());
}

// Calls CargaBaseDatos directly on a browser outside the main window, so one object goes through
// good and bad databases in turn and what a failed load leaves behind can be seen.
TEST_F(Navegador, DatabaseWithoutTablesAndDatabasesThatDoNotOpen) {
  const std::string vacia = tmp.file("vacia.mdb");
  ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(vacia), 9), 0);
  const std::string jet = tmp.file("antigua.mdb");
  std::string cabecera(2048, '\0');
  // The 15 characters of the signature go in at offset 4, after four zero bytes, which is enough
  // for the file to be taken for a Jet database rather than for plain rubbish.
  cabecera.replace(4, 15, "Standard Jet DB");
  write_file(jet, cabecera);
  write_file(tmp.file("texto.mdb"), "esto no es una base de datos, es un texto algo largo para sqlite");

  FrmBaseDeDatos navegador;
  navegador.CargaBaseDatos("Base de Datos = ", QString::fromStdString(vacia));
  EXPECT_EQ(navegador.List1()->count(), 0);
  EXPECT_TRUE(mensajes.empty());

  navegador.CargaBaseDatos("Base de Datos = ", QString::fromStdString(jet));
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_TRUE(mensajes[0].texto.startsWith("No se pudo conectar con la base de datos\n"));
  // The local string called jet does not hide the namespace: a name before :: is looked up among
  // namespaces and types, not variables.
  EXPECT_TRUE(mensajes[0].texto.contains(QString::fromStdString(jet::jet_file_message(jet))));
  // The title and sBaseDatos name the database asked for even though it could not be opened.
  EXPECT_EQ(navegador.windowTitle(), "Base de Datos = " + QString::fromStdString(jet));
  EXPECT_EQ(navegador.sBaseDatos(), QString::fromStdString(jet));

  // The reason is the program's own, with the path; no English text of the
  // database engine.
  std::filesystem::create_directories(tmp.file("carpeta.mdb"));
  const struct {
    const char* nombre;
    const char* motivo;
  } casos[] = {{"texto.mdb", "no es una base de datos válida o no se puede leer"},
               {"no_existe.mdb", "no existe"},
               {"carpeta.mdb", "es una carpeta"}};
  for (const auto& caso : casos) {
    // The tables of the database shown before do not stay listed.
    navegador.CargaBaseDatos("Base de Datos = ", QString::fromStdString(bd));
    ASSERT_EQ(navegador.List1()->count(), 2);
    // Cleared after the good load and before the bad one, so the single message expected below
    // belongs to the failed load.
    mensajes.clear();
    const QString ruta = QString::fromStdString(tmp.file(caso.nombre));
    navegador.CargaBaseDatos("Base de Datos = ", ruta);
    EXPECT_EQ(navegador.List1()->count(), 0) << caso.nombre;
    ASSERT_EQ(mensajes.size(), 1u) << caso.nombre;
    // The motive holds accented letters in UTF-8, hence the explicit conversion. For the second
    // case the text ends in "no_existe.mdb: no existe".
    EXPECT_EQ(mensajes[0].texto, "No se pudo conectar con la base de datos\nNo se puede abrir el fichero " + ruta +
                                     ": " + QString::fromUtf8(caso.motivo));
  }
}

// Without brackets the SQL would read "Red" as the table and "de" as its alias, and fail at
// "agua".
TEST_F(Navegador, OpensATableWithBlanksInItsName) {
  Responder({QString::fromStdString(bd)});
  w->findChild<QAction*>("mnuBD")->trigger();
  auto* navegador = Activa<FrmBaseDeDatos>(w);
  navegador->List1()->setCurrentRow(1);
  navegador->AbrirTabla();
  // The table window has taken the front from the browser, so asking for the active window again
  // finds it.
  auto* tabla = Activa<FrmTabla>(w);
  ASSERT_NE(tabla, nullptr);
  EXPECT_EQ(tabla->windowTitle(), QString::fromStdString(bd) + " SELECT * FROM [Red de agua]");
  EXPECT_EQ(Columna(tabla, 0), QStringList{"7"});
  EXPECT_EQ(tabla->Posicion(), "1/1");
}

// Sorting runs the query again with an ORDER BY added, rather than moving rows in the model, so
// both the rows and consultaActual are compared.
TEST_F(Navegador, TableWindowSortsByTheClickedColumn) {
  Responder({QString::fromStdString(bd)});
  w->findChild<QAction*>("mnuBD")->trigger();
  Activa<FrmBaseDeDatos>(w)->findChild<QPushButton*>("cmdAbrirTabla")->click();
  auto* tabla = Activa<FrmTabla>(w);
  ASSERT_NE(tabla, nullptr);
  EXPECT_EQ(Columna(tabla, 1), (QStringList{"Mayor", "Alta", "Baja"}));
  EXPECT_EQ(Columna(tabla, 2), (QStringList{"True", "False", "True"}));
  EXPECT_EQ(tabla->Posicion(), "1/3");
  // Emitting the header's signal stands for the user's click. Were the clause appended each time,
  // the second click would leave two ORDER BY clauses, which is not valid SQL.
  tabla->DataGrid1()->horizontalHeader()->sectionClicked(1);
  tabla->DataGrid1()->horizontalHeader()->sectionClicked(1);  // twice: sorted once
  EXPECT_EQ(Columna(tabla, 1), (QStringList{"Alta", "Baja", "Mayor"}));
  EXPECT_EQ(tabla->consultaActual(), "SELECT * FROM [Parcelas] ORDER BY [Calle]");
  tabla->Ordenar(0);
  EXPECT_EQ(Columna(tabla, 0), (QStringList{"1", "2", "3"}));
  // The new clause replaces the one for Calle: the statement is built from the unsorted query, not
  // from the last one run.
  EXPECT_EQ(tabla->consultaActual(), "SELECT * FROM [Parcelas] ORDER BY [mslink]");
  // Model rows count from 0 and the position shown counts from 1, so row 2 of three reads "3/3".
  tabla->DataGrid1()->setCurrentIndex(tabla->Modelo()->index(2, 0));
  EXPECT_EQ(tabla->findChild<QLabel*>("Adodc1")->text(), "3/3");
}

TEST_F(Navegador, SqlTypedByTheUser) {
  Responder({QString::fromStdString(bd)});
  w->findChild<QAction*>("mnuBD")->trigger();
  auto* navegador = Activa<FrmBaseDeDatos>(w);
  // Urbana alone is the condition: it holds for keys 2 and 1, which in descending order give Mayor
  // and then Baja.
  navegador->txtConsulta()->setPlainText("SELECT Calle FROM Parcelas WHERE Urbana ORDER BY mslink DESC");
  navegador->findChild<QPushButton*>("cmdConsulta")->click();
  auto* tabla = Activa<FrmTabla>(w);
  ASSERT_NE(tabla, nullptr);
  EXPECT_EQ(Columna(tabla, 0), (QStringList{"Mayor", "Baja"}));
  // Sorting a query that already ends in ORDER BY fails and changes nothing.
  tabla->Ordenar(0);
  // Sorted by Calle the rows would be Baja, Mayor; the order kept here shows that the failed query
  // did not touch them.
  EXPECT_EQ(Columna(tabla, 0), (QStringList{"Mayor", "Baja"}));
  EXPECT_TRUE(mensajes.empty());

  // A wrong query: its text as a critical message, and the window closes.
  const int abiertas = static_cast<int>(w->mdiArea()->subWindowList().size());
  navegador->txtConsulta()->setPlainText("SELECT * FROM NoHay");
  navegador->findChild<QPushButton*>("cmdConsulta")->click();
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "SELECT * FROM NoHay");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Critico);
  EXPECT_EQ(mensajes[0].titulo, "Error");
  // The count was taken with the first table window still open, so an equal count means the failed
  // query left no window behind and the earlier one stayed.
  EXPECT_EQ(w->mdiArea()->subWindowList().size(), abiertas);
}

// An UPDATE returns no rows to show, so the window gets a model of one column and one row holding
// the number of rows changed.
TEST_F(Navegador, AStatementThatChangesRowsShowsHowMany) {
  Responder({QString::fromStdString(bd)});
  w->findChild<QAction*>("mnuBD")->trigger();
  auto* navegador = Activa<FrmBaseDeDatos>(w);
  navegador->txtConsulta()->setPlainText("UPDATE Parcelas SET Calle = 'Nueva' WHERE Urbana");
  navegador->findChild<QPushButton*>("cmdConsulta")->click();
  auto* tabla = Activa<FrmTabla>(w);
  ASSERT_NE(tabla, nullptr);
  ASSERT_EQ(tabla->Modelo()->columnCount(), 1);
  EXPECT_EQ(tabla->Modelo()->horizontalHeaderItem(0)->text(), "Filas cambiadas");
  // The heading is not cut short.
  EXPECT_GE(tabla->DataGrid1()->columnWidth(0), tabla->DataGrid1()->horizontalHeader()->sectionSizeHint(0));
  // Mayor and Baja are the rows with Urbana set, hence 2.
  EXPECT_EQ(Columna(tabla, 0), QStringList{"2"});
  // Clicking the column runs nothing again.
  tabla->Ordenar(0);
  EXPECT_EQ(Columna(tabla, 0), QStringList{"2"});
  EXPECT_TRUE(mensajes.empty());
}

// The text goes to the settings when the window closes and comes back when a new one is built. The
// temporary forms in this test show what a new window would start with.
TEST_F(Navegador, SqlTextWindowKeepsItsText) {
  // Nothing has been saved yet, so this is the default text.
  EXPECT_EQ(FrmConsultas().txtConsulta()->toPlainText(),
            "Select MSLINK,Descripcion,TipoGis from catalogo where MSLINK=");
  Responder({QString::fromStdString(bd)});
  w->findChild<QAction*>("mnuBD")->trigger();
  auto* consultas = w->findChild<FrmConsultas*>();
  ASSERT_NE(consultas, nullptr);
  // The comma and the double quotes check that the settings give back such characters unchanged.
  consultas->txtConsulta()->setPlainText("select * from Parcelas, \"comillas\"");
  // The form sits inside a subwindow, and closing that one is what the user does.
  qobject_cast<QMdiSubWindow*>(consultas->parentWidget())->close();
  EXPECT_EQ(Ajustes::Leer("Settings", "Consultas"), "select * from Parcelas, \"comillas\"");
  EXPECT_EQ(FrmConsultas().txtConsulta()->toPlainText(), "select * from Parcelas, \"comillas\"");
}

// Prepares three maps, one for each outcome of an activation: h1 has Estado true and a file, h2
// has Estado false, and h3 has Estado true but no file. The chooser is already open over them when
// a test starts.
class SelectorMapas : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    write_file(tmp.file("h1.bin"), "");
    const std::string mapas = tmp.file("mapas.mdb");
    // Stored as prepared on another machine, re-rooted to the test folder.
    CrearBDMapas(mapas, {{true, "C:\\J1\\h1.bin", {}}, {false, "C:\\J1\\h2.bin", {}}, {true, "C:\\J1\\h3.bin", {}}},
                 true, "C:\\J1", QString::fromStdString(tmp.path()));
    Module1::RutaBDMapas = QString::fromStdString(mapas);
    w = Arrancar();
    // Set again after the start, so that the chooser opened next reads this database whatever
    // value the start left in the variable.
    Module1::RutaBDMapas = QString::fromStdString(mapas);
    w->findChild<QAction*>("mnuAbrirVexo")->trigger();
    selector = Activa<FrmAbrirVexo>(w);
    ASSERT_NE(selector, nullptr);
  }
  FrmMain* w = nullptr;
  FrmAbrirVexo* selector = nullptr;
};

TEST_F(SelectorMapas, ListsTheMapsInPathOrder) {
  EXPECT_EQ(selector->windowTitle(), "Abrir fichero VEXO de: " + Module1::RutaBDMapas);
  const QTableWidget* rejilla = selector->MSFlexGrid1();
  ASSERT_EQ(rejilla->rowCount(), 3);
  EXPECT_EQ(rejilla->horizontalHeaderItem(2)->text(), "FicheroVexo");
  // The drawing file where the program opens it (the job re-rooted).
  EXPECT_EQ(rejilla->item(0, 2)->text(), QString::fromStdString(tmp.path() + "/h1.bin"));
  // Row 1 is h2.bin, the map stored with Estado false.
  EXPECT_EQ(rejilla->item(1, 1)->text(), "False");
  // Estado narrow (its heading whole), FicheroVexo taking the rest.
  EXPECT_GE(rejilla->columnWidth(1), Vb::TwipsAPixeles(500));
  EXPECT_LT(rejilla->columnWidth(1), rejilla->columnWidth(2));
  EXPECT_EQ(rejilla->toolTip(), "Hacer dblclick sobre el fichero que se quiere activar");
}

// A successful activation shows in three places that must agree: the global path, the saved
// setting and the main window's title.
TEST_F(SelectorMapas, ActivatingAMap) {
  selector->MSFlexGrid1()->cellDoubleClicked(0, 2);
  const QString activo = QString::fromStdString(tmp.path() + "/h1.bin");
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(Module1::FicheroVexoActivo, activo);
  EXPECT_EQ(Ajustes::Leer("Settings", "FicheroVexo"), activo);
  EXPECT_EQ(w->windowTitle(), "Velantra - " + activo);
}

TEST_F(SelectorMapas, ColumnsAreFoundByName) {
  // A Mapas table with a leading key column, as tables converted with an
  // autonumber key have.
  const std::string mapas = Module1::RutaBDMapas.toStdString();
  // With Id in front, reading by position would take Id for Estado and Estado for the path. The Id
  // of the second row is 2, not zero, so its refusal below shows that the real Estado was read.
  Ejecutar(mapas,
           "DROP TABLE Mapas; CREATE TABLE Mapas (Id LONG, Estado YESNO, FicheroVexo TEXT(255), Corona TEXT(255));"
           "INSERT INTO Mapas VALUES (1, -1, 'C:\\J1\\h1.bin', NULL);"
           "INSERT INTO Mapas VALUES (2, 0, 'C:\\J1\\h2.bin', NULL);");
  // A new chooser, because the one from SetUp was filled from the old table; the rows are loaded
  // on construction.
  FrmAbrirVexo otro;
  ASSERT_EQ(otro.MSFlexGrid1()->rowCount(), 2);
  otro.Activar(0);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(Module1::FicheroVexoActivo, QString::fromStdString(tmp.path() + "/h1.bin"));
  otro.Activar(1);
  EXPECT_EQ(UltimoMensaje(), "Fila no valida, el estado es False. Cambia el estado en la BD de Mapas");
  EXPECT_GE(otro.MSFlexGrid1()->columnWidth(2), Vb::TwipsAPixeles(500));
}

TEST_F(SelectorMapas, RefusedRows) {
  // A path set beforehand, to show that a refusal leaves the active file as it was.
  Module1::FicheroVexoActivo = "/antes.bin";
  for (int fila : {1, -1}) {  // Estado false, and the title row
    mensajes.clear();
    selector->Activar(fila);
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0].texto, "Fila no valida, el estado es False. Cambia el estado en la BD de Mapas");
  }
  selector->MSFlexGrid1()->horizontalHeader()->sectionDoubleClicked(2);
  // The last round of the loop left one message, so the double click on the heading brings the
  // total to 2.
  EXPECT_EQ(mensajes.size(), 2u);
  EXPECT_EQ(Module1::FicheroVexoActivo, "/antes.bin");
  // The title the window has before any activation.
  EXPECT_EQ(w->windowTitle(), "VEXO=");
}

// Unlike a refused row, a map whose file is missing also drops the file that was active before, in
// the global path and in the settings.
TEST_F(SelectorMapas, AMissingDrawingFileLeavesNoActiveFile) {
  Ajustes::Guardar("Settings", "FicheroVexo", "/antes.bin");
  selector->Activar(2);
  const QString falta = QString::fromStdString(tmp.path() + "/h3.bin");
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_EQ(mensajes[0].texto, "NO EXISTE el fichero <" + falta + ">");
  EXPECT_EQ(mensajes[0].icono, Dialogos::Icono::Critico);
  EXPECT_EQ(mensajes[0].titulo, "ERROR FATAL");
  EXPECT_TRUE(Module1::FicheroVexoActivo.isEmpty());
  // The last argument is the value for an absent key, so getting an empty text means that an empty
  // value was saved.
  EXPECT_EQ(Ajustes::Leer("Settings", "FicheroVexo", "sin valor"), "");
  EXPECT_EQ(w->windowTitle(), "Velantra - ");
}

TEST_F(SelectorMapas, WithoutConfig999TheActivationStops) {
  // The chooser listed its maps before this deletion, so the missing row is met when the
  // activation reads Config999 again, even though h1.bin exists.
  Ejecutar(Module1::RutaBDMapas.toStdString(), "DELETE FROM Config999");
  selector->MSFlexGrid1()->cellDoubleClicked(0, 2);
  EXPECT_EQ(UltimoMensaje(), "La base de datos de mapas no tiene fila Config999");
  EXPECT_TRUE(Module1::FicheroVexoActivo.isEmpty());
  EXPECT_EQ(w->windowTitle(), "VEXO=");
}

// The map table's window changes a map's Estado, and nothing else: the row
// in the database changes and the map chooser lists the map as it is now.
TEST_F(SelectorMapas, EstadoChangesInTheMapTablesWindow) {
  // The second map is activated further down, and that needs its file on disk.
  write_file(tmp.file("h2.bin"), "");
  const std::string mapas = Module1::RutaBDMapas.toStdString();
  // Opens a connection of its own on each call, so it gives what is stored in the database and not
  // what a window shows.
  const auto estado = [&mapas](const char* fichero) {
    jet::Connection bd;
    EXPECT_TRUE(bd.open_file(mapas));
    jet::Recordset fila = bd.query("SELECT Estado FROM Mapas WHERE FicheroVexo = ?1", {jet::Value(fichero)});
    return fila.eof() ? std::string("sin fila") : UtilBD::TextoCampo(fila.fields()[0]).toStdString();
  };
  w->MostrarNavegadorMapas();
  FrmBaseDeDatos* navegador = Module1::NavegadorMapas;
  ASSERT_NE(navegador, nullptr);
  // Finds the table by name, since the database holds other tables such as Config999 and the
  // position of Mapas is not fixed here.
  navegador->List1()->setCurrentItem(navegador->List1()->findItems("Mapas", Qt::MatchExactly).value(0));
  navegador->AbrirTabla();
  auto* tabla = Activa<FrmTabla>(w);
  ASSERT_NE(tabla, nullptr);
  QStandardItemModel* modelo = tabla->Modelo();
  QStringList titulos;
  for (int c = 0; c < modelo->columnCount(); ++c) titulos << modelo->horizontalHeaderItem(c)->text();
  EXPECT_EQ(titulos, (QStringList{"Estado", "FicheroVexo", "Corona"}));
  EXPECT_EQ(Columna(tabla, 0), (QStringList{"True", "False", "True"}));
  // A long path keeps its file name in sight; the whole path is the cell's tooltip.
  EXPECT_EQ(tabla->DataGrid1()->textElideMode(), Qt::ElideMiddle);
  for (int r = 0; r < modelo->rowCount(); ++r) {
    EXPECT_EQ(modelo->index(r, 1).data(Qt::ToolTipRole).toString(), modelo->item(r, 1)->text()) << r;
  }
  // This window shows the path as stored, while the chooser shows it moved to the test folder.
  EXPECT_EQ(modelo->index(1, 1).data(Qt::ToolTipRole).toString(), "C:\\J1\\h2.bin");
  // Only the Estado boxes change; no cell is edited as text.
  for (int r = 0; r < modelo->rowCount(); ++r) {
    for (int c = 0; c < modelo->columnCount(); ++c) {
      const Qt::ItemFlags banderas = modelo->flags(modelo->index(r, c));
      EXPECT_FALSE(banderas & Qt::ItemIsEditable) << r << "," << c;
      EXPECT_EQ(bool(banderas & Qt::ItemIsUserCheckable), c == 0) << r << "," << c;
    }
  }
  // Asking for an editor outright must not open one either; an open text editor would be a line
  // edit under the grid.
  tabla->DataGrid1()->edit(modelo->index(1, 1));
  EXPECT_EQ(tabla->DataGrid1()->findChild<QLineEdit*>(), nullptr);

  // Ticking the second map's box, as a click on it does.
  ASSERT_EQ(modelo->item(1, 0)->checkState(), Qt::Unchecked);
  // The change of the model's check state is what makes the window write to the database, so no
  // button or further call follows.
  modelo->setData(modelo->index(1, 0), Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(estado("C:\\J1\\h2.bin"), "True");
  EXPECT_EQ(Columna(tabla, 0), (QStringList{"True", "True", "True"}));
  ASSERT_EQ(selector->MSFlexGrid1()->rowCount(), 3);
  // The same chooser, not opened again, has the new state; the double click below then activates a
  // map that was refused before.
  EXPECT_EQ(selector->MSFlexGrid1()->item(1, 1)->text(), "True");
  selector->MSFlexGrid1()->cellDoubleClicked(1, 2);
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  EXPECT_EQ(Module1::FicheroVexoActivo, QString::fromStdString(tmp.path() + "/h2.bin"));

  // Clearing the first one's, after sorting by another column.
  tabla->Ordenar(1);
  // The sort runs the query again, yet the model is the same object and each box must still belong
  // to the map in its row. By path the order is h1, h2, h3, so row 0 is h1.
  modelo->setData(modelo->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(estado("C:\\J1\\h1.bin"), "False");
  // Checked as well, to show that the change reached one map and not its neighbours.
  EXPECT_EQ(estado("C:\\J1\\h3.bin"), "True");
  EXPECT_EQ(selector->MSFlexGrid1()->item(0, 1)->text(), "False");

  // A map gone from the database meanwhile: said, and its box stays as it was.
  Ejecutar(mapas, "DELETE FROM Mapas WHERE FicheroVexo LIKE '%h3.bin'");
  // The window has not been reloaded, so row 2 still shows h3.bin, but the change finds no row to
  // update.
  modelo->setData(modelo->index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
  EXPECT_EQ(UltimoMensaje(), "No se pudo cambiar el estado del mapa en " + Module1::RutaBDMapas +
                                 "\nEl mapa ya no está en la tabla Mapas");
  // The box goes back to ticked, and its text with it, so the window does not show a change that
  // the database did not take.
  EXPECT_EQ(modelo->item(2, 0)->checkState(), Qt::Checked);
  EXPECT_EQ(modelo->item(2, 0)->text(), "True");
}
