// Database creation, checked with the sqlite3 program, and the grid
// routines, with a printed grid checked in the PDF by pdftotext.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableWidget>

#include <filesystem>

#include "comando.h"
#include "entorno_prueba.h"
#include "util_bd.h"
#include "vb.h"

using testsupport::have_program;
using testsupport::read_file;
using testsupport::run_command;
using testsupport::write_file;

namespace {

// Runs the sqlite3 program on the file, so the checks read what was really written to disk rather
// than asking UtilBD about its own work. A non-zero exit is recorded with EXPECT, so the test goes
// on and the output is still returned.
std::string Sqlite(const std::string& bd, const std::string& orden) {
  const auto resultado = run_command({"sqlite3", bd, orden});
  EXPECT_EQ(resultado.status, 0) << resultado.output;
  return resultado.output;
}

// Files left in a folder (names).
std::vector<std::string> Contenido(const std::string& carpeta) {
  std::vector<std::string> nombres;
  for (const auto& entrada : std::filesystem::directory_iterator(carpeta)) {
    nombres.push_back(entrada.path().filename().string());
  }
  // A directory iterator gives entries in no fixed order, so the names are sorted before a test
  // compares them with a literal list.
  std::sort(nombres.begin(), nombres.end());
  return nombres;
}

}  // namespace

class CrearBD : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    // A missing program is a failure, not a skip. It is fatal inside SetUp, so GoogleTest does not
    // run the test body.
    if (!have_program("sqlite3")) GTEST_FAIL() << "sqlite3 is needed";
  }
};

TEST_F(CrearBD, ModelDatabase) {
  // The test has a folder of its own, so the listing at its end sees only what CrearBaseDatos put
  // there.
  testsupport::TempDir carpeta;
  const std::string bd = carpeta.file("modelo.mdb");
  ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(bd), UtilBD::kModelo), 0);
  // The whole schema text is compared, so a change in table order, column order, spelling,
  // declared type or collation fails here.
  EXPECT_EQ(Sqlite(bd, ".schema"),
            "CREATE TABLE [Catalogo] ([MSLINK] LONG, [CC] LONG, [Descripcion] TEXT(100) COLLATE NOCASE, "
            "[Tipo 3-D] TEXT(12) COLLATE NOCASE, [Tipo grafico] TEXT(12) COLLATE NOCASE, [Nivel] TEXT(36) COLLATE "
            "NOCASE, [Color] TEXT(36) COLLATE NOCASE, [Estilo] TEXT(36) COLLATE NOCASE, [Peso] TEXT(36) COLLATE "
            "NOCASE, [Cell] TEXT(36) COLLATE NOCASE, [Fuente] TEXT(36) COLLATE NOCASE, [Tamaño ancho] SINGLE, "
            "[Tamaño alto] SINGLE, [Justificacion] TEXT(36) COLLATE NOCASE, [Color Relleno] TEXT(36) COLLATE "
            "NOCASE, [Tabla Geographics] LONG, [RegDef] LONG, [TipoSHP] LONG, [Estilo Linea Usuario] TEXT(36) "
            "COLLATE NOCASE, [Tabla DBF] LONG);\n"
            "CREATE TABLE [Lineas Recinto] ([MSLINK] LONG, [IDC_R] LONG);\n"
            "CREATE TABLE [Recinto] ([ID Recinto] LONG, [Descripcion Recinto] TEXT(100) COLLATE NOCASE, [Borde] "
            "LONG, [Centroide] LONG, [Recinto] LONG, [Orden] LONG);\n"
            "CREATE TABLE [Tipos3D] ([Tipo 3-D] TEXT(12) COLLATE NOCASE, [Descripcion] TEXT(100) COLLATE NOCASE);\n"
            "CREATE TABLE [TiposSHP] ([TipoSHP] LONG, [Descripcion] TEXT(100) COLLATE NOCASE);\n"
            "CREATE TABLE [TiposGraficos] ([Tipo grafico] TEXT(12) COLLATE NOCASE, [Descripcion] TEXT(100) COLLATE "
            "NOCASE);\n");
  // Six scalar subqueries make one output row with the counts joined by bars. The first three
  // tables start empty and the three lookup tables come filled with 4, 5 and 7 rows.
  EXPECT_EQ(Sqlite(bd,
                   "SELECT (SELECT count(*) FROM Catalogo), (SELECT count(*) FROM [Lineas Recinto]), "
                   "(SELECT count(*) FROM Recinto), (SELECT count(*) FROM Tipos3D), "
                   "(SELECT count(*) FROM TiposSHP), (SELECT count(*) FROM TiposGraficos)"),
            "0|0|0|4|5|7\n");
  // There is no ORDER BY, so the expected text also depends on the order in which the rows were
  // inserted.
  EXPECT_EQ(Sqlite(bd, "SELECT * FROM TiposGraficos"),
            "0|NO se traduce\n1|punto, Line de longitud 0\n2|Celulas\n4|LineString\n6|Shape\n14|Complex Shape\n"
            "17|Textos\n");
  EXPECT_EQ(Sqlite(bd, "SELECT * FROM Tipos3D"),
            "3DT|Elemento 3D con Z sobre el terreno utilizados para generar el MDT\n"
            "3D|Su Z está elevada sobre el terreno Ej.Edificio\nMDT|Elenmento a proyectar sobre MDT\n"
            "CALC|Calculado, Ej el recinto de cubierta\n");
  // typeof shows the storage class SQLite really used: these codes must be held as integers, not
  // as digits in text.
  EXPECT_EQ(Sqlite(bd, "SELECT typeof(TipoSHP), TipoSHP, Descripcion FROM TiposSHP"),
            "integer|0|no se traduce\ninteger|1|punto\ninteger|2|lineal\ninteger|3|poligono\ninteger|4|texto\n");
  // The graphic type codes look like numbers but belong to a TEXT column, so they must be stored
  // as text.
  EXPECT_EQ(Sqlite(bd, "SELECT typeof([Tipo grafico]) FROM TiposGraficos LIMIT 1"), "text\n");
  EXPECT_EQ(Contenido(carpeta.path()), std::vector<std::string>{"modelo.mdb"});  // nothing else left
}

TEST_F(CrearBD, MapDatabase) {
  const std::string bd = tmp.file("mapas.mdb");
  ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(bd), UtilBD::kMapas), 0);
  EXPECT_EQ(Sqlite(bd, ".schema"),
            "CREATE TABLE [Mapas] ([Estado] YESNO DEFAULT 0, [FicheroVexo] TEXT(128) COLLATE NOCASE, [Corona] "
            "TEXT(128) COLLATE NOCASE);\n"
            "CREATE TABLE [Config999] ([DirectorioAntiguo] TEXT(128) COLLATE NOCASE, [DirectorioNuevo] TEXT(128) "
            "COLLATE NOCASE, [BaseDatosModelo] TEXT(128) COLLATE NOCASE, [BaseDatosAtributos] TEXT(128) COLLATE "
            "NOCASE, [nDigitos] LONG, [UnidadesVEXO] LONG, [UnidadesDGN] LONG, [DesplazamientoDGN] LONG, "
            "[FicheroSemillaDGN] TEXT(128) COLLATE NOCASE, [FicheroCelulasDGN] TEXT(128) COLLATE NOCASE, "
            "[FicheroCabeceraBCN] TEXT(128) COLLATE NOCASE);\n"
            "CREATE TABLE [Etiquetas] ([nTabla] LONG);\n"
            "CREATE TABLE [FicherosRscDGN] ([RSC] TEXT(255) COLLATE NOCASE);\n");
  EXPECT_EQ(Sqlite(bd,
                   "SELECT (SELECT count(*) FROM Mapas), (SELECT count(*) FROM Config999), "
                   "(SELECT count(*) FROM Etiquetas), (SELECT count(*) FROM FicherosRscDGN)"),
            "0|0|0|0\n");
}

TEST_F(CrearBD, OtherKindGivesADatabaseWithoutTables) {
  const std::string bd = tmp.file("vacia.mdb");
  // A kind that is neither model nor maps is not an error: the call returns 0 and the file is
  // created without user tables.
  ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(bd), 3), 0);
  EXPECT_TRUE(std::filesystem::exists(bd));
  // In LIKE a bare underscore matches any character, so it is escaped to mean itself. Tables whose
  // names begin with _jet are left out of the count.
  EXPECT_EQ(Sqlite(bd, "SELECT count(*) FROM sqlite_master WHERE name NOT LIKE '\\_jet%' ESCAPE '\\'"), "0\n");
}

TEST_F(CrearBD, AnExistingFileIsRefusedAndKept) {
  const struct {
    const char* existe;
    const char* pedida;
  } casos[] = {{"modelo.mdb", "modelo.mdb"}, {"MODELO.MDB", "modelo.mdb"}};
  // The second case asks for a name that differs from the existing file only in case. It must be
  // refused too, even on a file system that would accept both names side by side.
  for (const auto& caso : casos) {
    testsupport::TempDir carpeta;
    write_file(carpeta.file(caso.existe), "no es una base de datos");
    for (int tipo : {UtilBD::kModelo, UtilBD::kMapas}) {
      EXPECT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(carpeta.file(caso.pedida)), tipo), 1) << caso.existe;
    }
    EXPECT_EQ(read_file(carpeta.file(caso.existe)), "no es una base de datos");
    // The listing proves that no second file was created next to the first, which matters when the
    // two names differ in case.
    EXPECT_EQ(Contenido(carpeta.path()), std::vector<std::string>{caso.existe});
  }
}

TEST_F(CrearBD, AFolderThatIsNotThereLeavesNothing) {
  // The missing parent folder makes the call return 1, and the call must not create that folder on
  // the way.
  EXPECT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(tmp.file("falta/modelo.mdb")), UtilBD::kModelo), 1);
  EXPECT_EQ(UtilBD::CrearBaseDatos("", UtilBD::kModelo), 1);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("falta")));
}

// Adds nothing to the base fixture, but keeps the grid tests apart from CrearBD and its demand for
// sqlite3.
class Rejillas : public EntornoGui {};

TEST_F(Rejillas, LlenarRejillaCopiesNamesAndRows) {
  const std::string bd = tmp.file("mapas.mdb");
  CrearBDMapas(bd, {{true, "/j/h1.bin", "/j/c1.bin"}, {false, "/j/h2.bin", {}}});
  jet::Connection conexion = UtilBD::AbrirBaseDatos(QString::fromStdString(bd));
  QTableWidget rejilla;
  jet::Recordset datos = UtilBD::Consultar(conexion, "SELECT * FROM Mapas");
  UtilBD::LlenarRejilla(datos, &rejilla);
  // Column 0 is an extra one before the data, so the three fields of Mapas give four columns and
  // field n, counted from 1, sits in column n.
  ASSERT_EQ(rejilla.columnCount(), 4);
  EXPECT_EQ(rejilla.horizontalHeaderItem(1)->text(), "Estado");
  EXPECT_EQ(rejilla.horizontalHeaderItem(3)->text(), "Corona");
  ASSERT_EQ(rejilla.rowCount(), 2);
  EXPECT_EQ(rejilla.item(0, 1)->text(), "True");
  EXPECT_EQ(rejilla.item(1, 1)->text(), "False");
  EXPECT_EQ(rejilla.item(0, 3)->text(), "/j/c1.bin");
  EXPECT_EQ(rejilla.item(1, 3)->text(), "");
  EXPECT_EQ(rejilla.columnWidth(0), Vb::TwipsAPixeles(150));

  // WHERE 0 matches no row but still yields the field names. The same grid is filled again, so the
  // two old rows must go and the columns must grow to the 11 fields of Config999 plus column 0.
  jet::Recordset vacio = UtilBD::Consultar(conexion, "SELECT * FROM Config999 WHERE 0");
  UtilBD::LlenarRejilla(vacio, &rejilla);
  EXPECT_EQ(rejilla.rowCount(), 0);  // the title row only
  EXPECT_EQ(rejilla.columnCount(), 12);
}

TEST_F(Rejillas, FieldsAsTheGridsShowThem) {
  // Each case pairs a field type and value with its text. A null Boolean differs from False, and
  // 0.1f must be written with single precision, since widened to double it would show as
  // 0.10000000149.
  const struct {
    jet::Type tipo;
    jet::Value valor;
    const char* texto;
  } casos[] = {
      {jet::Type::Boolean, -1, "True"},       {jet::Type::Boolean, 0, "False"},
      {jet::Type::Boolean, nullptr, ""},      {jet::Type::Long, 42, "42"},
      {jet::Type::Single, 0.1f, "0.1"},       {jet::Type::Double, 0.5, "0.5"},
      {jet::Type::Text, "Río", "Río"},        {jet::Type::Unknown, 2.25, "2.25"},
  };
  for (const auto& caso : casos) {
    jet::Field campo;
    campo.type = caso.tipo;
    campo.value = caso.valor;
    EXPECT_EQ(UtilBD::TextoCampo(campo), QString(caso.texto)) << caso.texto;
  }
}

TEST_F(Rejillas, RepartirColumnasGivesEveryDataColumnTheSameWidth) {
  QTableWidget rejilla;
  rejilla.setColumnCount(4);
  rejilla.resize(Vb::TwipsAPixeles(6600), 200);
  UtilBD::RepartirColumnas(&rejilla);
  // Of the 6600 twips, the three data columns get 2000 each, 6000 in all, and 600 are left over.
  // One pixel of tolerance covers rounding.
  for (int c = 1; c < 4; ++c) EXPECT_NEAR(rejilla.columnWidth(c), Vb::TwipsAPixeles(2000), 1) << c;

  // With column 0 alone there are no data columns to divide the width among, and the existing
  // width must stay as it was.
  QTableWidget sin_datos;
  sin_datos.setColumnCount(1);
  sin_datos.setColumnWidth(0, 33);
  UtilBD::RepartirColumnas(&sin_datos);
  EXPECT_EQ(sin_datos.columnWidth(0), 33);
}

namespace {

struct Palabra {
  int pagina;
  double x, y;  // millimetres
  std::string texto;
};

// The words of a PDF with their page and top-left corner, by pdftotext.
std::vector<Palabra> Palabras(const std::string& pdf) {
  const auto salida = run_command({"pdftotext", "-bbox", pdf, "-"});
  EXPECT_EQ(salida.status, 0) << salida.output;
  std::vector<Palabra> palabras;
  int pagina = 0;
  // Captures xMin, yMin and the word. The text is kept as pdftotext writes it, so an escaped
  // character would stay escaped.
  static const QRegularExpression palabra(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">([^<]*)</word>)re");
  for (const QString& linea : QString::fromStdString(salida.output).split('\n')) {
    // The count starts at 0 and rises at each page tag, before the words of that page, so pages
    // are numbered from 1.
    if (linea.contains("<page ")) ++pagina;
    const auto m = palabra.match(linea);
    if (m.hasMatch()) {
      // pdftotext gives points, 72 to the inch, so 28.35 becomes 28.35 * 25.4 / 72, about 10 mm.
      palabras.push_back({pagina, m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72,
                          m.captured(3).toStdString()});
    }
  }
  return palabras;
}

// Compares whole words, so c1 does not find c10, and returns the first match or null. The pointer
// refers into the vector and is good only while that vector lives unchanged.
const Palabra* Buscar(const std::vector<Palabra>& palabras, const std::string& texto) {
  for (const Palabra& p : palabras) {
    if (p.texto == texto) return &p;
  }
  return nullptr;
}

}  // namespace

// A printer that cannot be opened prints nothing, and says so.
TEST_F(Rejillas, APrinterThatCannotBeOpenedSaysNothingWasPrinted) {
  QTableWidget rejilla(1, 2);
  rejilla.setItem(0, 1, new QTableWidgetItem("c1"));
  QPrinter impresora;
  impresora.setOutputFormat(QPrinter::PdfFormat);
  // The folder does not exist, so the printer cannot open its output file.
  impresora.setOutputFileName(QString::fromStdString(tmp.file("no_existe/rejilla.pdf")));
  try {
    UtilBD::ImprimirRejilla("Recintos", &rejilla, &impresora);
    // Reached only when no exception was thrown, which would mean the failure went unreported.
    ADD_FAILURE() << "printed to a printer that cannot be opened";
  } catch (const ComandoDetenido& e) {
    EXPECT_TRUE(e.mensaje().startsWith("No se ha impreso nada")) << e.mensaje().toStdString();
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.file("no_existe")));
}

TEST_F(Rejillas, PrintedGridPlacesColumnsAndSpillsOntoASecondPage) {
  if (!have_program("pdftotext")) GTEST_FAIL() << "pdftotext (poppler-utils) is needed";
  QTableWidget rejilla(60, 3);
  rejilla.setHorizontalHeaderLabels({"", "Codigo", "Descripcion"});
  rejilla.setColumnWidth(1, 1000);
  rejilla.setColumnWidth(2, 1000);
  for (int r = 0; r < 60; ++r) {
    rejilla.setItem(r, 1, new QTableWidgetItem(QString("c%1").arg(r + 1)));
    rejilla.setItem(r, 2, new QTableWidgetItem(QString("d%1").arg(r + 1)));
  }
  const std::string pdf = tmp.file("rejilla.pdf");
  QPrinter impresora(QPrinter::HighResolution);
  impresora.setOutputFormat(QPrinter::PdfFormat);
  impresora.setOutputFileName(QString::fromStdString(pdf));
  impresora.setPageSize(QPageSize(QPageSize::A4));
  // Without margins, the positions pdftotext reports can be compared with millimetres from the
  // paper's corner.
  impresora.setPageMargins(QMarginsF(0, 0, 0, 0));
  UtilBD::ImprimirRejilla("Recintos", &rejilla, &impresora);

  // The PDF is read while the printer object is still alive, so ImprimirRejilla must have finished
  // the document before returning.
  const std::vector<Palabra> palabras = Palabras(pdf);
  // Rows are 5 mm apart from 25 mm down, so c50 lies at 25 + 49 * 5 = 270. Row 51 opens page 2 at
  // 10 mm, which puts d60 at 10 + 9 * 5 = 55.
  const struct {
    const char* texto;
    int pagina;
    double x, y;  // top-left corner in mm
  } esperadas[] = {
      {"Recintos", 1, 10, 10}, {"Codigo", 1, 10, 20}, {"Descripcion", 1, 100, 20},
      {"c1", 1, 10, 25},       {"d1", 1, 100, 25},     {"c50", 1, 10, 270},
      {"c51", 2, 10, 10},      {"d60", 2, 100, 55},
  };
  for (const auto& e : esperadas) {
    const Palabra* p = Buscar(palabras, e.texto);
    // Fatal on purpose, because the pointer is dereferenced just below.
    ASSERT_NE(p, nullptr) << e.texto;
    EXPECT_EQ(p->pagina, e.pagina) << e.texto;
    EXPECT_NEAR(p->x, e.x, 0.8) << e.texto;
    EXPECT_NEAR(p->y, e.y, 1.2) << e.texto;  // the top of the glyphs sits a little below the line's top
  }
  int paginas = 0;
  // Takes the highest page that holds a word, so a blank page at the end would not be noticed.
  for (const Palabra& p : palabras) paginas = std::max(paginas, p.pagina);
  EXPECT_EQ(paginas, 2);
}
