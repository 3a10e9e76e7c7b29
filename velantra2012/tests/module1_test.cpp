// The shared routines of the program: path and text helpers, the
// temporary-file register and the number conversions of the dialogs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "comando.h"
#include "entorno_prueba.h"
#include "module1.h"
#include "test_support.h"
#include "vb.h"
#include "vexo/codec.h"

using testsupport::read_file;
using testsupport::write_file;

// The folder part is everything up to and including the last separator, so a file name can be
// joined to it directly. Either kind of slash counts: "/trabajo\j1/h12.bin" gives "/trabajo\j1/".
// A name without a separator gives an empty folder rather than "." or a lone slash.
TEST(Module1, DirectorioDeFicheroKeepsTheLastSeparator) {
  const struct {
    const char* ruta;
    const char* carpeta;
  } casos[] = {
      {"C:\\a\\b\\c.bin", "C:\\a\\b\\"},
      {"/trabajo/j1/h12.bin", "/trabajo/j1/"},
      {"/trabajo\\j1/h12.bin", "/trabajo\\j1/"},
      {"c.bin", ""},
      {"", ""},
      {"/", "/"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(Module1::DirectorioDeFichero(caso.ruta), QString(caso.carpeta)) << caso.ruta;
  }
}

// The routine edits its argument in place. The first row has blanks outside the NUL and the last
// has NULs outside the blanks, so trimming the ends once for each kind, one after the other, would
// fail one of the two. Tabs are not blanks here, and blanks inside the text stay.
TEST(Module1, QuitarBlancosRemovesNulsAndBlanksAtBothEnds) {
  const struct {
    QString texto;
    QString limpio;
  } casos[] = {
      {QString("  C:\\a\\b.DGN") + QChar(0) + "    ", "C:\\a\\b.DGN"},
      {"     ", ""},
      {"", ""},
      {"\tx\t", "\tx\t"},
      {QString(QChar(0)) + " a b " + QChar(0), "a b"},
  };
  for (const auto& caso : casos) {
    QString texto = caso.texto;
    Module1::QuitarBlancos(texto);
    EXPECT_EQ(texto, caso.limpio) << caso.texto.toStdString();
  }
}

// Each comma becomes a full stop one for one, also when there are several. No comma is dropped as
// a thousands mark.
TEST(Module1, ComaAPuntoKeepsTheLength) {
  QString texto = "1,5,2";
  Module1::ComaAPunto(texto);
  EXPECT_EQ(texto, "1.5.2");
}

// Comma, blank, tab and double quote all separate, and a run of them counts as one, so no empty
// field comes out. Quotes do not hold a text together: "San Juan" in quotes gives two fields.
TEST(Module1, SepararCamposSplitsAtRunsOfSeparators) {
  const struct {
    QString linea;
    QStringList campos;
  } casos[] = {
      {" 12, \"abc\" ,7", {"12", "abc", "7"}},
      {",,a  b,,c", {"a", "b", "c"}},
      {" , ,, ", {}},
      {"", {}},
      {"x", {"x"}},
      {"\"San Juan\"\t4", {"San", "Juan", "4"}},
      {"\t\"5\" 6", {"5", "6"}},  // no empty first field before a leading quote or tab
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(Module1::SepararCampos(caso.linea), caso.campos) << caso.linea.toStdString();
  }
}

// The line ends in a comma after 999. That last separator must not add an empty field number 1001.
TEST(Module1, SepararCamposHasNoFieldLimit) {
  QStringList esperados;
  QString linea;
  for (int i = 0; i < 1000; ++i) {
    esperados << QString::number(i);
    linea += QString::number(i) + ",";
  }
  EXPECT_EQ(Module1::SepararCampos(linea), esperados);
}

// What keeps a drawing from being checked, as the control reports word it.
// A folder or a FIFO under the drawing's name is no file to read: it is
// refused at once (opening a FIFO would wait for a writer).
TEST(Module1, ProblemaDelDibujoNamesWhatCannotBeRead) {
  testsupport::TempDir tmp;
  vexo::Record marca;
  // One record made and encoded by the drawing library serves as the whole file, and the damaged
  // files below are built by adding part of a second copy to it.
  ASSERT_TRUE(vexo::make_error_marker({100, 200, 300}, 10, 0, marca));
  std::vector<unsigned char> registro;
  vexo::encode_record(marca, registro);
  const std::string sano(registro.begin(), registro.end());
  write_file(tmp.file("sano.bin"), sano);
  write_file(tmp.file("vacio.bin"), "");
  write_file(tmp.file("cortado.bin"), sano + sano.substr(0, 10));
  // Cut inside the second record's points: read zero-filled to the file's
  // end, its records whole only up to where that record starts.
  write_file(tmp.file("puntos.bin"), sano + sano.substr(0, vexo::kHeaderSize + 5));
  std::filesystem::create_directory(tmp.file("carpeta.bin"));
  ASSERT_EQ(::mkfifo(tmp.file("fifo.bin").c_str(), 0600), 0);
  // The first number is where the last whole record ends, the second the size of the file. In both
  // damaged files the first record is intact, so the first number is the size of sano for each.
  const auto danado = [](std::size_t byte, std::size_t tamano) {
    return "está dañado: sus registros se leen hasta el byte " + std::to_string(byte) + " de " + std::to_string(tamano);
  };
  const struct {
    const char* dibujo;
    std::string problema;
  } casos[] = {
      {"sano.bin", ""},
      {"SANO.BIN", ""},  // found as the resolver finds it
      {"falta.bin", "no existe o no se puede leer"},
      {"vacio.bin", "está vacío"},
      {"cortado.bin", danado(sano.size(), sano.size() + 10)},
      {"puntos.bin", danado(sano.size(), sano.size() + vexo::kHeaderSize + 5)},
      {"carpeta.bin", "no existe o no se puede leer"},
      {"fifo.bin", "no existe o no se puede leer"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(Module1::ProblemaDelDibujo(QString::fromStdString(tmp.file(caso.dibujo))).toStdString(), caso.problema)
        << caso.dibujo;
  }
}

// These tests look for the register as Basura.bat in the fixture's temporary folder, and take it
// that nothing has been registered when a test begins.
class Registro : public EntornoGui {};

// Registration does not look for duplicates: the same path given twice gives two lines. Paths are
// quoted because of blanks, the ñ is written as UTF-8, and lines end in CR LF.
TEST_F(Registro, EachRegistrationAppendsOneLine) {
  Module1::RegistrarFicheroTemporal("/t/h12.TREN");
  Module1::RegistrarFicheroTemporal("/t/h12.TREN");
  Module1::RegistrarFicheroTemporal("/t/con blanco/ñ.txt");
  EXPECT_EQ(read_file(tmp.file("Basura.bat")),
            "del \"/t/h12.TREN\"\r\ndel \"/t/h12.TREN\"\r\ndel \"/t/con blanco/ñ.txt\"\r\n");
}

TEST_F(Registro, ARegisterThatCannotBeWrittenIsIgnored) {
  // Two folders of this path are missing, and registering must not create them. The file that
  // could not be registered is simply not listed for deletion.
  Module1::RutaBasura = QString::fromStdString(tmp.file("no/existe/Basura.bat"));
  Module1::RegistrarFicheroTemporal("/t/a.txt");  // no report, no exception
  EXPECT_FALSE(std::filesystem::exists(tmp.file("no/existe/Basura.bat")));
}

// The clean-up works from the register alone: it takes the path out of each deletion line, deletes
// that file if it finds it, and at the end deletes the register too. The file queda.txt is never
// registered, so it has to survive.
TEST_F(Registro, CleanUpDeletesTheListedFilesAndTheRegister) {
  write_file(tmp.file("a.txt"), "a");
  write_file(tmp.file("con blanco.TREN"), "b");
  write_file(tmp.file("queda.txt"), "c");
  Module1::RegistrarFicheroTemporal(QString::fromStdString(tmp.file("a.txt")));
  // This file never existed. It is registered between two real ones, so the test also shows that a
  // missing file does not stop the deletions after it.
  Module1::RegistrarFicheroTemporal(QString::fromStdString(tmp.file("falta.txt")));
  Module1::RegistrarFicheroTemporal(QString::fromStdString(tmp.file("CON BLANCO.tren")));  // case differs
  // A hand-written line with LF only and a line that is no deletion.
  write_file(tmp.file("Basura.bat"), read_file(tmp.file("Basura.bat")) + "echo hola\n");
  Module1::BorrarFicherosTemporales();
  EXPECT_FALSE(std::filesystem::exists(tmp.file("a.txt")));
  EXPECT_FALSE(std::filesystem::exists(tmp.file("con blanco.TREN")));
  EXPECT_TRUE(std::filesystem::exists(tmp.file("queda.txt")));
  EXPECT_FALSE(std::filesystem::exists(tmp.file("Basura.bat")));
}

// A missing register is a normal state: no file is created and no message is shown.
TEST_F(Registro, CleanUpWithoutRegisterDoesNothing) {
  Module1::BorrarFicherosTemporales();
  EXPECT_FALSE(std::filesystem::exists(tmp.file("Basura.bat")));
  EXPECT_TRUE(mensajes.empty());
}

// Blanks, tabs and line breaks are skipped even between digits, so "1 000" is 1000 and "1\n2" is
// 12. A comma ends the number, D is an exponent mark like E, and an exponent without digits is
// dropped ("3e" is 3). The texts "inf" and "0x10" give 0, whereas strtod would read them as
// infinity and 16, so the text cannot go to it unchecked.
TEST(Vb, ValReadsTheLeadingNumber) {
  const struct {
    const char* texto;
    double valor;
  } casos[] = {
      {"", 0},        {"abc", 0},       {"  0.02", 0.02}, {"1,5", 1},     {"-2.5m", -2.5},
      {"1 000", 1000}, {"1e3", 1000},   {"1D2", 100},     {".5", 0.5},    {"3e", 3},
      {"+7", 7},      {"12abc", 12},    {"inf", 0},       {"0x10", 0},    {"\t4\n", 4},
      {"12\r\n5", 12},  {"1\n2", 12},
  };
  for (const auto& caso : casos) EXPECT_DOUBLE_EQ(Vb::Val(caso.texto), caso.valor) << caso.texto;
}

// Only exact halves go to the even neighbour: 2.5 gives 2, but 2.51 gives 3. The last row is the
// largest value that still fits in 32 bits.
TEST(Vb, CLngRoundsHalvesToEven) {
  const struct {
    double valor;
    int32_t entero;
  } casos[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.51, 3}, {-0.4, 0}, {2147483647, 2147483647}};
  for (const auto& caso : casos) EXPECT_EQ(Vb::CLng(caso.valor), caso.entero) << caso.valor;
}

TEST(Vb, OutOfRangeStopsTheCommand) {
  EXPECT_THROW(Vb::CLng(2147483648.0), ComandoDetenido);
  // NaN compares false with both limits, so a check written as "below the minimum or above the
  // maximum" would let it through.
  EXPECT_THROW(Vb::CLng(std::nan("")), ComandoDetenido);
  EXPECT_THROW(Vb::CInt(32768), ComandoDetenido);
  // CInt has the 16-bit range. The value is rounded before the range is checked, so -32768.4
  // becomes -32768 and is accepted.
  EXPECT_EQ(Vb::CInt(-32768.4), -32768);
  try {
    Vb::CLng(1e12);
  } catch (const ComandoDetenido& e) {
    EXPECT_EQ(e.mensaje(), "Desbordamiento");
  }
}

// A number that is not negative gets a blank where the minus sign would stand. The zero before the
// decimal point is dropped (.25), and 1e16 is written with an exponent. The control files and code
// lists contain numbers in this form, so each blank matters.
TEST(Vb, NumeroPrintHasASignPlaceAndATrailingBlank) {
  EXPECT_EQ(Vb::NumeroPrint(5), " 5 ");
  EXPECT_EQ(Vb::NumeroPrint(-5), "-5 ");
  EXPECT_EQ(Vb::NumeroPrint(0), " 0 ");
  EXPECT_EQ(Vb::NumeroPrint(0.25), " .25 ");
  EXPECT_EQ(Vb::NumeroPrint(-2.5), "-2.5 ");
  EXPECT_EQ(Vb::NumeroPrint(1e16), " 1E+16 ");
  EXPECT_EQ(Vb::NumeroPrint(100.0), " 100 ");
}

// There are 1440 twips to the inch, so pixels are twips * dpi / 1440, rounded: 1000 * 96 / 1440 =
// 66.67 gives 67, and 6500 * 120 / 1440 = 541.67 gives 542. The way back returns a double and is
// not rounded.
TEST(Vb, TwipsAndPixels) {
  EXPECT_EQ(Vb::TwipsAPixeles(1440, 96), 96);
  EXPECT_EQ(Vb::TwipsAPixeles(1000, 96), 67);
  EXPECT_EQ(Vb::TwipsAPixeles(6500, 120), 542);
  EXPECT_DOUBLE_EQ(Vb::PixelesATwips(96, 96), 1440);
}
