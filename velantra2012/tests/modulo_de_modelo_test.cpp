// The model database turned into code lists, control files, exchange tables
// and topology: bytes of every file written for a small job, the enclosure
// topology against the real polygon-topology tool, and the terrain-model
// build until the library has it.
#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <filesystem>

#include "comando.h"
#include "entorno_prueba.h"
#include "fixtures_nodalex.h"
#include "jet/connection.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vfs/text_writer.h"

using testsupport::read_file;
using testsupport::write_file;
namespace MM = ModuloDeModelo;

namespace {

// The stop message of a command, or empty when it went through.
QString Detenido(const std::function<void()>& cuerpo) {
  // Only ComandoDetenido is caught. Any other exception passes through and fails the test, so an
  // empty result really means that no stop took place.
  try {
    cuerpo();
  } catch (const ComandoDetenido& e) {
    return e.mensaje();
  }
  return {};
}

// The list starts with one empty text because the module's lists count from 1: Textos({"000042"})
// is an empty entry 0 followed by "000042".
std::vector<QString> Textos(std::initializer_list<const char*> textos) {
  std::vector<QString> lista(1);
  for (const char* t : textos) lista.push_back(QString::fromUtf8(t));
  return lista;
}

}  // namespace

// A job: the map database (nDigitos 6), the model database, the map h1.bin
// with its attribute database h1.mdb.
class Modelo : public EntornoGui {
 protected:
  // The rows are picked for their gaps. Border 42 has two enclosures, border 7 is not in the
  // catalogue, one enclosure has a NULL border and one catalogue row has no MSLINK. Many tests
  // below compare whole files made from these rows, so a changed or added row alters several
  // expected texts at once.
  void SetUp() override {
    EntornoGui::SetUp();
    modelo = tmp.file("modelo.mdb");
    ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(modelo), UtilBD::kModelo), 0);
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK, CC, Nivel, Color, Estilo, Peso, Cell, [Estilo Linea Usuario], Fuente, "
             "[Tamaño ancho], [Tamaño alto], Justificacion, [Color Relleno], [Tipo grafico], [Tipo 3-D], "
             "[Tabla Geographics], Descripcion) VALUES "
             "(42, 33792, '3', '5', '0', '2', 'CEL1', 'ELU', '1', 2.5, 1.25, '7', 'O12', '4', '3DT', 5, "
             "'Borde de parcela');"
             "INSERT INTO Catalogo (MSLINK, CC, [Tipo 3-D], [Color Relleno], [Tabla Geographics], Cell) VALUES "
             "(43, 1024, '3DT', 'O20', 9, 'CEL2');"
             "INSERT INTO Catalogo (MSLINK, CC, [Tipo grafico], Descripcion, [Color Relleno], [Tabla Geographics]) "
             "VALUES (1042, 32768, '17', 'Centroide año', 'O30', 6);"
             "INSERT INTO Catalogo (MSLINK, CC) VALUES (1055, 3);"
             "INSERT INTO Catalogo (CC, Descripcion) VALUES (1, 'sin código');"
             "INSERT INTO Recinto ([ID Recinto], Borde, Centroide, Recinto, Orden) VALUES (1, 42, 1042, 3, 1);"
             "INSERT INTO Recinto ([ID Recinto], Borde, Centroide, Recinto, Orden) VALUES (2, 7, 1007, 4, 2);"
             "INSERT INTO Recinto ([ID Recinto], Borde, Centroide, Recinto, Orden) VALUES (3, 42, 1043, 5, 3);"
             "INSERT INTO Recinto ([ID Recinto], Borde, Centroide, Recinto, Orden) VALUES (4, NULL, 1, 6, 4);"
             "INSERT INTO Recinto ([ID Recinto], Borde, Centroide, Recinto, Orden) VALUES (5, 55, 1055, 7, 5);"
             "INSERT INTO [Lineas Recinto] (MSLINK, IDC_R) VALUES (42, 1);"
             "INSERT INTO [Lineas Recinto] (MSLINK, IDC_R) VALUES (43, 1);"
             "INSERT INTO [Lineas Recinto] (MSLINK, IDC_R) VALUES (42, 3);"
             "INSERT INTO [Lineas Recinto] (MSLINK, IDC_R) VALUES (70, 2);");
    mapas = tmp.file("mapas.mdb");
    // The model's functions reach the model database through this row of the map database, which
    // is why its path is passed here and why RutaBDMapas is set next.
    CrearBDMapas(mapas, {}, true, "", "", QString::fromStdString(modelo));
    Module1::RutaBDMapas = QString::fromStdString(mapas);
    // This is only a path: the set-up writes no drawing. Tests that need one draw it themselves,
    // and one test relies on its absence.
    mapa = tmp.file("h1.bin");
    // The attribute database lies beside the map under the same name, where it is looked for when
    // the settings name no other.
    atributos = tmp.file("h1.mdb");
    std::string error;
    ASSERT_TRUE(jet::create_database(atributos,
                                     {{"mscatalog", {{"tablename", jet::Type::Text, 64}, {"entitynum", jet::Type::Long}}},
                                      {"Zonas verdes", {{"mslink", jet::Type::Long},
                                                        {"Color Relleno", jet::Type::Text, 20}}}},
                                     error))
        << error;
    // Two kinds of gap are prepared for the fill colours. Number 6 is listed in mscatalog, but its
    // table Falta does not exist, and number 9, used by catalogue row 43, is not listed at all. Of
    // the four rows in Zonas verdes only two have a colour.
    Ejecutar(atributos,
             "INSERT INTO mscatalog VALUES ('Zonas verdes', 5);"
             "INSERT INTO mscatalog VALUES ('Falta', 6);"
             "INSERT INTO [Zonas verdes] VALUES (1, '7');"
             "INSERT INTO [Zonas verdes] VALUES (2, '');"
             "INSERT INTO [Zonas verdes] VALUES (3, NULL);"
             "INSERT INTO [Zonas verdes] VALUES (4, 'Ñ1');");
  }
  QString Mapa() const { return QString::fromStdString(mapa); }
  // With nDigitos at 0 codes are written without padding, so 42 appears in place of 000042.
  void SinSeisDigitos() { Ejecutar(mapas, "UPDATE Config999 SET nDigitos = 0"); }

  std::string modelo, mapas, mapa, atributos;
};

// Borders come out once each, in the order in which they first appear, and the NULL border is left
// out. Border 42 stands in two enclosure rows but gives one entry.
TEST_F(Modelo, BordersCentroidsAndLineCodes) {
  MM::CargarBordes();
  EXPECT_EQ(MM::ListaBordes, Textos({"000042", "000007", "000055"}));
  // The border goes in as padded text and is matched by its number, so "000042" finds the rows
  // with 42.
  MM::CargarDiredazivuDeBorde("000042");
  EXPECT_EQ(MM::ListaDiredazivu, Textos({"001042", "001043"}));
  MM::CargarLineasDeBorde("000042");
  EXPECT_EQ(MM::ListaLineasBorde, (std::vector<int32_t>{0, 42, 43}));
  // The border is a bound value: SQL in it selects nothing more.
  MM::CargarLineasDeBorde("7 OR 1=1");
  EXPECT_EQ(MM::ListaLineasBorde, (std::vector<int32_t>{0, 70}));

  SinSeisDigitos();
  MM::CargarBordes();
  EXPECT_EQ(MM::ListaBordes, Textos({"42", "7", "55"}));
  MM::CargarDiredazivuDeBorde("42");
  EXPECT_EQ(MM::ListaDiredazivu, Textos({"1042", "1043"}));
  // The catalogue row without an MSLINK has no code to give and is skipped.
  MM::CargarCodigosCatalogo();
  EXPECT_EQ(MM::ListaCodigos, (std::vector<int32_t>{0, 42, 43, 1042, 1055}));

  // Without enclosures the list keeps only its empty entry 0, so code that walks it from 1 does
  // nothing.
  Ejecutar(modelo, "DELETE FROM Recinto");
  MM::CargarBordes();
  EXPECT_EQ(MM::ListaBordes.size(), 1u);
}

// The program's code lists write a code in the form the drawing files take
// in the library: zero-padded to six characters after the sign, so that a
// negative code still fits a code field.
TEST(FormaCodigo, TheSixFigureFormOfTheDrawingFiles) {
  // Only the value 6 turns padding on; 5 and 0 leave the code as it is. The sign takes one of the
  // six places, so -42 is a minus and five figures. Codes that need more than six characters are
  // never cut: -100000 keeps its seven.
  const struct {
    int64_t codigo;
    int32_t digitos;
    const char* texto;
  } casos[] = {
      {42, 6, "000042"},       {-42, 6, "-00042"},  {-99999, 6, "-99999"}, {123456, 6, "123456"},
      {-100000, 6, "-100000"}, {1234567, 6, "1234567"}, {42, 5, "42"},      {-42, 0, "-42"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(MM::FormaCodigo(c.codigo, c.digitos).toStdString(), c.texto) << c.codigo << " " << c.digitos;
  }
}

TEST_F(Modelo, CodesSelectedByQualityControlBits) {
  Dll::PonerCarpetaBibliotecas(CARPETA_FALSA);
  // A mask is met when at least one of its bits is set, and a second mask of 0 sets no condition.
  // Code 42 has 33792 = 32768 + 1024, so it meets both 3072 (2048 + 1024) and 32768. Code 43 has
  // only 1024 and fails the second mask; code 1042 has only 32768 and fails the first. A first
  // mask of 0 selects nothing.
  const struct {
    int32_t mascara1, mascara2;
    std::vector<int32_t> codigos;
  } casos[] = {{3072, 32768, {0, 42}}, {1, 0, {0, 1055}}, {3072, 0, {0, 42, 43}}, {0, 0, {0}}};
  for (const auto& caso : casos) {
    MM::CargarCodigosPorCC(caso.mascara1, caso.mascara2);
    EXPECT_EQ(MM::ListaCodigosCC, caso.codigos) << caso.mascara1 << " " << caso.mascara2;
  }
}

TEST_F(Modelo, TableNameOfAnEntityNumber) {
  EXPECT_EQ(MM::NombreTablaDeEntidad(5, Mapa()), "Zonas verdes");
  // A number that mscatalog does not list gives an empty name and does not stop the command.
  EXPECT_EQ(MM::NombreTablaDeEntidad(77, Mapa()), "");
}

// The numeric list is written from entry 1, since entry 0 is the filler, but a zero further on is
// a real value and is written. The text list is written from its first entry, so whoever calls it
// must pass a list without a filler. Both files are entered in the temporary-file register.
TEST_F(Modelo, CodeListFiles) {
  MM::EscribirListaNumerica(QString::fromStdString(tmp.file("n.tab")), {0, 1234, -5, 0});
  EXPECT_EQ(read_file(tmp.file("n.tab")), " 1234 \r\n-5 \r\n 0 \r\n");
  MM::EscribirListaTexto(QString::fromStdString(tmp.file("t.tab")), {"000042", "1042"});
  EXPECT_EQ(read_file(tmp.file("t.tab")), "000042\r\n1042\r\n");
  EXPECT_EQ(read_file(tmp.file("Basura.bat")),
            "del \"" + tmp.file("n.tab") + "\"\r\ndel \"" + tmp.file("t.tab") + "\"\r\n");
}

// The headers are compared byte for byte, including the number of blanks between fields, because
// each reader has its own layout. Flags are written as 1 and 0, so true, false, true, false gives
// "1 0 1 0". The DGN8 header carries its option bits as one sum (2 + 8 = 10) and lists the codes
// without padding: "000042" becomes 42.
TEST_F(Modelo, ControlFileHeaders) {
  const std::string tren = tmp.file("h1.TREN");
  const std::string d = tmp.file("");
  const std::string comun = "\"" + mapa + "\"   \"" + atributos + "\"  \"" + modelo + "\"";
  const struct {
    const char* lector;
    std::function<void(vfs::CrlfWriter&)> escribir;
    std::string bytes;
  } casos[] = {
      {"BinBCN", [&](vfs::CrlfWriter& f) { MM::CabeceraTrenBCN(f, Mapa()); },
       "\"" + mapa + "\"\r\n\"" + atributos + "\"\r\n\"" + modelo + "\"\r\n\"\"\r\n\"" + d + "Ulmeda.TAB\"\r\n"},
      {"runBINBTA", [&](vfs::CrlfWriter& f) { MM::CabeceraTrenBTA(f, Mapa(), true, false, true, false); },
       "4000000  1000 6\r\n" + comun + " 1 0 1 0\r\n"},
      {"DGN V7", [&](vfs::CrlfWriter& f) { MM::CabeceraTrenDGN7(f, Mapa(), true); },
       "VELANTRA2012_TRADUCIR 4000000 1 1000 100 3\r\n" + comun + "\r\n"},
      {"runBINDGN8",
       [&](vfs::CrlfWriter& f) { MM::CabeceraTrenDGN8(f, Mapa(), false, 2 + 8, {"000042", "55"}, "/s/semilla.dgn"); },
       "VELANTRA2012_TRADUCIR 4000000 0 1000 100 10 6\r\n" + comun + "  \"/s/semilla.dgn\"\r\n* 42 55 \r\n"},
      {"control topológico", [&](vfs::CrlfWriter& f) { f.write_line(MM::LineaMapaDeControl(3, Mapa()).toStdString()); },
       " 3 \"" + mapa + "\"\r\n"},
  };
  for (const auto& caso : casos) {
    // Each case opens the same path with a new writer and has to replace what the last one wrote.
    // The file is closed before it is read back, so that its whole content is on disk.
    vfs::CrlfWriter fichero;
    ASSERT_TRUE(fichero.open(tren));
    caso.escribir(fichero);
    ASSERT_TRUE(fichero.close());
    EXPECT_EQ(read_file(tren), caso.bytes) << caso.lector;
  }
  // A path with a double quote cannot be written into a control line.
  EXPECT_EQ(Detenido([] { MM::LineaMapaDeControl(1, "/t/a\"b.bin"); }),
            "La ruta /t/a\"b.bin tiene comillas dobles y no se puede escribir en un fichero de control; cambie el "
            "nombre");
}

TEST_F(Modelo, ExchangeTablesWithAFullStopWhateverTheLocale) {
  // Spanish writes a decimal comma. Both the C library's locale and Qt's default are switched, so
  // a number formatted through either of them would show up as "2,5" in the table.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "es_ES.UTF-8"), nullptr) << "locales-all is needed";
  const QLocale antes;
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  MM::EscribirTablaUlmeda(Mapa());
  // Both locales belong to the whole process. They are put back before the comparisons, so that
  // later tests do not run with a decimal comma.
  QLocale::setDefault(antes);
  std::setlocale(LC_NUMERIC, "C");
  // Missing values get fixed fillers: 0 for the level, colour, style and weight, 1 for the two
  // sizes, Nulo for the cell and the table. When a row has both a cell and a user line style, the
  // line style is written, as ELU in row 42. The ñ is one byte, in Windows-1252.
  EXPECT_EQ(read_file(tmp.file("Ulmeda.TAB")),
            "MSLNK\tNi\tCo\tEs\tPe\tCell\tFt.\tAn.\tAl.\tJt.\tCR\tTi\t3-D\tTabla\tDescripcion\r\n"
            "000042\t3\t5\t0\t2\tELU\t1\t2.5\t1.25\t7\tO12\t4\t3DT\t5\tBorde de parcela\r\n"
            "000043\t0\t0\t0\t0\tCEL2\t0\t1\t1\t0\tO20\t\t3DT\t9\t\r\n"
            "001042\t0\t0\t0\t0\tNulo\t0\t1\t1\t0\tO30\t17\t\t6\tCentroide a\xf1o\r\n"
            "001055\t0\t0\t0\t0\tNulo\t0\t1\t1\t0\t0\t\t\tNulo\t\r\n");
  // The same call writes this second table. Unlike the list of borders it keeps every enclosure
  // row: border 42 appears twice and the NULL border is written as 0.
  EXPECT_EQ(read_file(tmp.file("Recintos.TAB")),
            " 42  1042  3 \r\n 7  1007  4 \r\n 42  1043  5 \r\n 0  1  6 \r\n 55  1055  7 \r\n");

  SinSeisDigitos();
  EXPECT_EQ(MM::LineaTablaUlmeda(1055), "1055\t0\t0\t0\t0\tNulo\t0\t1\t1\t0\t0\t\t\tNulo\t");
  // A text in a numeric column stops the command and names the column and the value. It is not
  // quietly taken as 0.
  Ejecutar(modelo, "UPDATE Catalogo SET Nivel = 'alto' WHERE MSLINK = 42");
  EXPECT_EQ(Detenido([] { MM::LineaTablaUlmeda(42); }), "La columna Nivel tiene el valor \"alto\", que no es un número");
}

TEST_F(Modelo, FillColourTable) {
  // Colour O12 points to table number 5, Zonas verdes, and each of its rows with a colour gives a
  // line with the fill colour, the row's mslink and its own colour. The empty and the NULL row
  // give none. In the expected text the literal is split after \xd1, because a hexadecimal escape
  // would otherwise take in the digit 1 that follows.
  const QStringList avisos = MM::EscribirTablaColores(Mapa());
  // Rows with their own colour only, in Windows-1252; the table that the
  // database does not have and the number mscatalog does not list are told.
  EXPECT_EQ(read_file(tmp.file("Colores.TAB")), "O12 1 7\r\nO12 4 \xd1" "1\r\n");
  // The two warnings differ: number 9 has no name in mscatalog and is told by its number, while
  // number 6 has a name and is told by it. Neither gap stops the table from being written.
  EXPECT_EQ(avisos, (QStringList{"La tabla 9 del color de relleno O20 no está en " + QString::fromStdString(atributos),
                                 "La tabla Falta del color de relleno O30 no está en " +
                                     QString::fromStdString(atributos)}));

  // Only fill colours of the O form refer to a table. With none left there are no warnings, and
  // the lines of the earlier file must not survive.
  Ejecutar(modelo, "UPDATE Catalogo SET [Color Relleno] = 'X' WHERE [Color Relleno] LIKE 'O%'");
  EXPECT_TRUE(MM::EscribirTablaColores(Mapa()).isEmpty());
  EXPECT_EQ(read_file(tmp.file("Colores.TAB")), "");
}

TEST_F(Modelo, TerrainModelWaitsForTheLibrary) {
  // The libraries of this folder have no CrearMDT, so the build stops at the call, after its
  // preparations are done.
  Dll::PonerCarpetaBibliotecas(CARPETA_FALSA);
  QString corona = QString::fromStdString(tmp.file("no_existe.bin"));
  vfs::CrlfWriter informe;
  ASSERT_TRUE(informe.open(tmp.file("informe.txt")));
  // EjecutarComando catches the stop and shows its text as a message, which is why each of the two
  // runs adds one entry to mensajes.
  EjecutarComando([&] { MM::ConstruirMDT(Mapa(), corona, informe); });
  // The table of codes holds the catalogue rows whose 3-D type is 3DT, that is 42 and 43. It is
  // written before the library is called, so it exists even though the build stopped.
  EXPECT_EQ(read_file(tmp.file("Relvo.tab")), "000042\r\n000043\r\n");
  // The ring path is passed by reference: when there is no such file it is replaced with the map
  // itself, and the caller sees the change.
  EXPECT_EQ(corona, Mapa());
  // A ring path that names a folder is no ring file either.
  corona = QString::fromStdString(tmp.path());
  EjecutarComando([&] { MM::ConstruirMDT(Mapa(), corona, informe); });
  EXPECT_EQ(corona, Mapa());
  ASSERT_EQ(mensajes.size(), 2u);
  EXPECT_EQ(mensajes[0].texto, "No se encuentra el punto de entrada CrearMDT en la biblioteca libdiredazivu.so");
}

// The enclosure topology against the real polygon-topology tool.
class Recintos : public Modelo {
 protected:
  // The base set-up comes first because it makes the databases. After that the library folder is
  // switched to the real one, so that the topology is built by the tool itself.
  void SetUp() override {
    Modelo::SetUp();
    Dll::PonerCarpetaBibliotecas(CARPETA_BIBLIOTECAS);
  }
  void Dibuja(const std::string& ruta, std::vector<fixtures::Elemento> elementos) {
    fixtures::escribe_dibujo(ruta, elementos);
  }
  // Runs the driver for entry indice of ListaMapas; the report and the
  // control file are returned as text.
  void Ejecuta(int16_t indice) {
    vfs::CrlfWriter informe, tren;
    ASSERT_TRUE(informe.open(tmp.file("informe.txt")));
    ASSERT_TRUE(tren.open(tmp.file("control.TREN")));
    MM::TopologiaDeRecintos(indice, informe, tren);
    // Both files are closed here, since the tests read informe.txt and control.TREN as soon as
    // this returns.
    ASSERT_TRUE(informe.close());
    ASSERT_TRUE(tren.close());
  }
};

TEST_F(Recintos, EveryEnclosureKindOfTheMap) {
  // Border 42: a square with its centroid; border 55: only a centroid (the
  // tool has no line to build from); border 7: nothing in the map.
  Dibuja(mapa, {fixtures::linea_xy({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, "000042"),
                fixtures::texto(500, 500, "001042"), fixtures::texto(3000, 3000, "001055")});
  // Entry 0 is the filler, so the map is number 1. Its state starts as true and is expected to
  // turn false below.
  ModuloDeMapas::ListaMapas = {{}, {true, Mapa(), {}}};
  Ejecuta(1);

  const std::string d = tmp.file("h1.");
  // Two code lists belong to each border. The one with R before the code holds the line codes as
  // printed numbers; the other holds the border's own code followed by its centroids, as padded
  // text.
  EXPECT_EQ(read_file(d + "R000042.TAB"), " 42 \r\n 43 \r\n");
  EXPECT_EQ(read_file(d + "000042.TAB"), "000042\r\n001042\r\n001043\r\n");
  EXPECT_EQ(read_file(d + "000055.TAB"), "000055\r\n001055\r\n");
  // Neither 7 nor its centroid 1007 occurs in the drawing, so this border is passed over before a
  // file is written.
  EXPECT_FALSE(std::filesystem::exists(d + "000007.TAB"));
  // A return code other than 0 is followed by a line that explains it, and each border's part ends
  // with an empty line. The failure of border 55 does not undo the result of border 42.
  EXPECT_EQ(read_file(tmp.file("informe.txt")),
            "Nodalex " + d + "000042.top ret=0\r\n\r\n"
            "Nodalex " + d + "000055.top ret=7\r\n"
            "Error NO hay líneas para procesar, pero SI diredazivu\r\n\r\n");
  // Each line names the border, its topology file and its table of line codes. The border that
  // failed gets its line too.
  EXPECT_EQ(read_file(tmp.file("control.TREN")),
            "000042\"" + d + "000042.top\"\"" + d + "R000042.TAB\"\r\n"
            "000055\"" + d + "000055.top\"\"" + d + "R000055.TAB\"\r\n");
  // A clean border loses its error drawing; the map is marked for the
  // border that failed.
  EXPECT_TRUE(std::filesystem::exists(d + "000042.TOP"));
  EXPECT_FALSE(std::filesystem::exists(d + "000042.BIN"));
  // One failed border is enough to turn the state of the whole map to false.
  EXPECT_FALSE(ModuloDeMapas::ListaMapas[1].Estado);

  // The tool names its files in capitals, the register in small letters:
  // deleting the temporary files finds them all.
  Module1::BorrarFicherosTemporales();
  for (const char* resto : {"000042.TOP", "000042.TAB", "R000042.TAB", "000055.TAB", "R000055.TAB"}) {
    EXPECT_FALSE(std::filesystem::exists(d + resto)) << resto;
  }
  // The drawing itself is never entered in the register, so deleting the temporary files must
  // leave it alone.
  EXPECT_TRUE(std::filesystem::exists(mapa));
}

TEST_F(Recintos, ErrorsAreReportedAndTheActiveDrawingKeepsNoState) {
  // Two centroids in one polygon; the active drawing (no map entry).
  Dibuja(mapa, {fixtures::linea_xy({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, "000042"),
                fixtures::texto(400, 400, "001042"), fixtures::texto(600, 600, "001043")});
  // The list holds another map, and the index -1 makes the driver take FicheroVexoActivo instead.
  // That shows the path does not come from the list.
  ModuloDeMapas::ListaMapas = {{}, {true, "/otro.bin", {}}};
  Module1::FicheroVexoActivo = Mapa();
  Ejecuta(-1);
  const std::string d = tmp.file("h1.");
  const std::string informe = read_file(tmp.file("informe.txt"));
  // The tool returns 0 although the drawing has errors. What it found is told only by the lines
  // that follow, so the return code alone does not show that a border is free of errors.
  EXPECT_EQ(informe.substr(0, informe.find("\r\n")), "Nodalex " + d + "000042.top ret=0");
  // The search text begins with a line break, so the error has to stand at the start of a line of
  // its own.
  EXPECT_NE(informe.find("\r\n!!!ERROR Diredazivu duplicados="), std::string::npos) << informe;
  EXPECT_TRUE(std::filesystem::exists(d + "000042.BIN"));  // kept: it shows the errors
  // With no list entry for the active drawing there is no state to change, so entry 1 must keep
  // its value even though errors were found.
  EXPECT_TRUE(ModuloDeMapas::ListaMapas[1].Estado);
}

// Code 999 belongs to no border or centroid. The driver then calls no tool, writes no list and
// registers nothing, and the map keeps its state.
TEST_F(Recintos, AMapWithNoEnclosureKindWritesNothing) {
  Dibuja(mapa, {fixtures::linea_xy({{0, 0}, {10, 10}}, "000999")});
  ModuloDeMapas::ListaMapas = {{}, {true, Mapa(), {}}};
  Ejecuta(1);
  EXPECT_EQ(read_file(tmp.file("informe.txt")), "");
  EXPECT_EQ(read_file(tmp.file("control.TREN")), "");
  EXPECT_TRUE(ModuloDeMapas::ListaMapas[1].Estado);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("Basura.bat")));
}

// The module gathers the codes of a drawing in one pass, while the library is asked for one code
// at a time. Both must agree on the odd cases: a deleted element, a header-only one, codes held in
// links of two tables and a negative code. The test fixes that they agree, not which answer is
// right for each code.
TEST_F(Recintos, CodesOfADrawingAreWhatTheLibraryFinds) {
  fixtures::Elemento borrada = fixtures::linea_xy({{0, 0}, {5, 5}}, "200");
  borrada.estado = vexo::kStatusDeleted;
  fixtures::Elemento cabecera = fixtures::linea_xy({{0, 0}}, "300");
  cabecera.tipo = vexo::kKindHeaderOnly;
  fixtures::Elemento enlazada = fixtures::linea_xy({{0, 0}, {5, 5}}, "400");
  enlazada.enlaces.resize(2);
  enlazada.enlaces[0].table = 1;  // a secondary code
  vexo::set_code(enlazada.enlaces[0], "500");
  enlazada.enlaces[1].table = 5;  // an attribute link
  enlazada.enlaces[1].mslink = 9;
  vexo::set_code(enlazada.enlaces[1], "600");
  Dibuja(mapa, {fixtures::linea_xy({{0, 0}, {5, 5}}, "000100"), borrada, cabecera, enlazada,
                fixtures::texto(1, 1, "-700")});
  std::set<int64_t> codigos;
  ASSERT_TRUE(MM::CodigosDelDibujo(Mapa(), codigos));
  for (int32_t codigo : {100, -100, 200, 300, 400, 500, 600, 700, -700, 999, 0}) {
    // The set holds codes without their sign, so a code is looked up by its absolute value: 700
    // and -700 are the same entry.
    EXPECT_EQ(codigos.count(std::llabs(int64_t{codigo})) > 0, Dll::EstaEsteCodigo(Mapa(), codigo) != 0) << codigo;
  }
  // A drawing that cannot be opened gives false, which keeps it apart from one that has no codes.
  EXPECT_FALSE(MM::CodigosDelDibujo(QString::fromStdString(tmp.file("no_existe.bin")), codigos));
}

TEST_F(Modelo, TerrainModelOutcome) {
  Dll::PonerCarpetaBibliotecas(CARPETA_FALSA_MDT);
  // The object sets what the library's functions return and keeps a record of the calls made to
  // them. It works on the same folder that was just chosen for the libraries.
  Falsa falsa(CARPETA_FALSA_MDT);
  const std::string corona = tmp.file("h1_corona.bin");
  // An empty file is enough, because the build only needs to find that the ring file exists.
  // Without it the path would be replaced with the map's.
  write_file(corona, "");
  const std::string mdt = tmp.file("h1.MDT");
  const std::string relvo = tmp.file("Relvo.tab");
  // Each known status adds its own sentence after the line with the return code. Statuses 0 and 10
  // add none: the first needs no explanation and the second is not known.
  const struct {
    int32_t resultado;
    std::string informe;  // the report's lines after "Creando el MDT: "
  } casos[] = {
      {0, "Triangulación terminó con ret=0\r\n"},
      {2, "Triangulación terminó con ret=2\r\nNo se pudo guardar el mdt\r\n"},
      {3, "Triangulación terminó con ret=3\r\nNo se pudo crear el archivo .mdt\r\n"},
      {4, "Triangulación terminó con ret=4\r\nError al triangular\r\n"},
      {97, "Triangulación terminó con ret=97\r\nNo se pudo abrir la tabla de códigos\r\n"},
      {98, "Triangulación terminó con ret=98\r\nNo se pudo abrir el fichero de Vexo o está dañado\r\n"},
      {5, "Triangulación terminó con ret=5\r\nLos puntos no forman triángulos: son menos de tres o están en una línea\r\n"},
      {6, "Triangulación terminó con ret=6\r\nLos puntos ocupan demasiada extensión para el MDT\r\n"},
      {7, "Triangulación terminó con ret=7\r\nNinguna línea ni punto del dibujo tiene un código de la tabla de "
          "códigos\r\n"},
      {8, "Triangulación terminó con ret=8\r\nDemasiados códigos de línea de ruptura para el MDT\r\n"},
      {9, "Triangulación terminó con ret=9\r\nMDT generado sin algunos tramos de línea de ruptura\r\n"},
      {10, "Triangulación terminó con ret=10\r\n"},  // not a status of CrearMDT
      {1, "Triangulación terminó con ret=1\r\nError al escribir el mdt\r\n"},
      {96, "Triangulación terminó con ret=96\r\nLas unidades del trabajo no son válidas\r\n"},
  };
  for (const auto& caso : casos) {
    falsa.Resultado("CrearMDT", caso.resultado);
    vfs::CrlfWriter informe;
    ASSERT_TRUE(informe.open(tmp.file("informe.txt")));
    QString ruta = QString::fromStdString(corona);
    EXPECT_EQ(MM::ConstruirMDT(Mapa(), ruta, informe), caso.resultado);
    ASSERT_TRUE(informe.close());
    EXPECT_EQ(read_file(tmp.file("informe.txt")), "Creando el MDT: " + mdt + "\r\n" + caso.informe);
    EXPECT_EQ(ruta, QString::fromStdString(corona));  // a crown that exists stays
    // Only 0 and a model built without some break segments made a model.
    EXPECT_EQ(MM::MDTFallido(caso.resultado), caso.resultado != 0 && caso.resultado != 9) << caso.resultado;
  }
  // No message box, whatever the outcome: a run of many maps goes on.
  EXPECT_TRUE(mensajes.empty()) << UltimoMensaje().toStdString();
  const std::string llamada = "CrearMDT " + corona + " " + relvo + " " + mdt + " 1000\n";
  std::string esperado;
  // One identical line is expected for each case, so the comparison also shows that the library is
  // called exactly once per build, whatever it returns.
  for (std::size_t i = 0; i < std::size(casos); ++i) esperado += llamada;
  EXPECT_EQ(falsa.Registro(), esperado);

  // What the build told, from the log beside the model (LF or CR LF), follows
  // its outcome in the report, counted apart from the outcome: as warnings
  // when the model was built, as the failed build's messages when it was
  // not; its places carry the job's northing offset, as the task files do.
  write_file(mdt + ".err", "Tramo de línea de ruptura (1.000, 2.000) - (3.000, -4.500)\r\nsegundo (7, 8)\n");
  // The log is written only now, since the loop above expects reports without its lines. The job's
  // offset of 4000000 is added to the second coordinate alone: 2.000 becomes 4000002.000 and
  // -4.500 becomes 3999995.500. The line with "(7, 8)" passes through unchanged, and the count of
  // 2 is the number of lines in the log.
  const struct {
    int32_t resultado;
    std::string lineas;  // after "Triangulación terminó con ret=N"
  } mensajes_del_log[] = {
      {9, "MDT generado sin algunos tramos de línea de ruptura\r\nAvisos del MDT " + mdt + " (no son errores): 2\r\n"},
      {4, "Error al triangular\r\nMensajes del MDT " + mdt + " que no se pudo crear: 2\r\n"},
  };
  for (const auto& caso : mensajes_del_log) {
    falsa.Resultado("CrearMDT", caso.resultado);
    vfs::CrlfWriter informe;
    ASSERT_TRUE(informe.open(tmp.file("informe.txt")));
    QString ruta = QString::fromStdString(corona);
    MM::ConstruirMDT(Mapa(), ruta, informe);
    ASSERT_TRUE(informe.close());
    EXPECT_EQ(read_file(tmp.file("informe.txt")),
              "Creando el MDT: " + mdt + "\r\nTriangulación terminó con ret=" + std::to_string(caso.resultado) + "\r\n" +
                  caso.lineas + "Tramo de línea de ruptura (1.000, 4000002.000) - (3.000, 3999995.500)\r\nsegundo (7, 8)\r\n");
  }
  // A model without a log beside it gives an empty list and no error.
  EXPECT_EQ(MM::AvisosDelMDT(QString::fromStdString(tmp.file("otro.MDT")), false), QStringList());
}

// A drawing cut inside a record's points gets no topology: its line names
// where its whole records stop, no code list, no control line, no call of
// the topology tool, and the map fails.
TEST_F(Recintos, ACutDrawingGetsNoTopology) {
  Dibuja(mapa, {fixtures::linea_xy({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, "000042"),
                fixtures::texto(500, 500, "001042")});
  // The bytes are kept before the file is cut, because the expected position is worked out from
  // the intact drawing.
  const std::string sano = read_file(mapa);
  const std::size_t corte = sano.size() - 3;  // inside the text's points
  std::filesystem::resize_file(mapa, corte);
  // The second record's offset is where the whole records end once the last three bytes are gone:
  // the first record is untouched, and the second is no longer complete. The report must give that
  // position and the size after the cut.
  const auto registros = vexo::read_records(std::span(reinterpret_cast<const unsigned char*>(sano.data()), sano.size()));
  // An ASSERT, because registros[1] is used below and must exist.
  ASSERT_EQ(registros.size(), 2u);
  ModuloDeMapas::ListaMapas = {{}, {true, Mapa(), {}}};
  Ejecuta(1);
  EXPECT_EQ(read_file(tmp.file("informe.txt")), "ERROR: el fichero VEXO " + mapa +
                                                    " está dañado: sus registros se leen hasta el byte " +
                                                    std::to_string(registros[1].offset) + " de " +
                                                    std::to_string(corte) + "\r\n\r\n");
  EXPECT_EQ(read_file(tmp.file("control.TREN")), "");
  // The drawing holds border 42, which would normally get its lists. Their absence shows that the
  // damage is noticed before any border is handled.
  EXPECT_FALSE(std::filesystem::exists(tmp.file("h1.000042.TAB")));
  EXPECT_FALSE(std::filesystem::exists(tmp.file("h1.000042.TOP")));
  EXPECT_FALSE(ModuloDeMapas::ListaMapas[1].Estado);
}

TEST_F(Recintos, ADrawingThatDoesNotOpenIsReported) {
  // No test step has drawn h1.bin, so opening it fails. The report gets one line and an empty one,
  // and no control line follows.
  ModuloDeMapas::ListaMapas = {{}, {true, Mapa(), {}}};
  Ejecuta(1);
  EXPECT_EQ(read_file(tmp.file("informe.txt")), "No se pudo abrir el fichero de Vexo " + mapa + "\r\n\r\n");
  EXPECT_EQ(read_file(tmp.file("control.TREN")), "");
}

TEST_F(Recintos, TheTopologicalControlReadsTheControlFileWritten) {
  // A map path with blanks: quoted, it stays one token for the reader.
  mapa = tmp.file("hoja 1.bin");
  Dibuja(mapa, {fixtures::linea_xy({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, "000042"),
                fixtures::texto(500, 500, "001042")});
  ModuloDeMapas::ListaMapas = {{}, {true, Mapa(), {}}};
  const std::string control = tmp.file("hoja 1.CTL");
  {
    // The block ends the life of both writers before the library opens the control file. The
    // explicit close calls also check that everything was written.
    vfs::CrlfWriter informe, tren;
    ASSERT_TRUE(informe.open(tmp.file("informe.txt")));
    ASSERT_TRUE(tren.open(control));
    // The line with the map's number and path goes first, and the lines of its borders follow it,
    // so the order of these two calls is part of the file's form.
    tren.write_line(MM::LineaMapaDeControl(1, Mapa()).toStdString());
    MM::TopologiaDeRecintos(1, informe, tren);
    ASSERT_TRUE(informe.close());
    ASSERT_TRUE(tren.close());
  }
  EXPECT_TRUE(ModuloDeMapas::ListaMapas[1].Estado);
  QString tareas = QString::fromStdString(tmp.file("hoja 1.xml"));
  // The count of errors starts at -1, so that the 0 expected below can only come from the library
  // and not from the starting value.
  int32_t errores = -1, unidades = 1000, desplazamiento = 0;
  EXPECT_EQ(Dll::ControlTopologico(QString::fromStdString(control), tareas, errores, unidades, desplazamiento), 0)
      << read_file(control);
  EXPECT_EQ(errores, 0);
  EXPECT_TRUE(std::filesystem::exists(tmp.file("hoja 1.xml")));
}
