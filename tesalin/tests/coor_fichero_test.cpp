// Coordinate records in every output flavour, and reading them back.
#include <gtest/gtest.h>

#include <clocale>

#include "ayuda_ficheros.h"
#include "coor.h"
#include "test_support.h"

using namespace Nodera;
using prueba::Bytes;
using prueba::F64;
using prueba::I32;

namespace {

// Held in hundredths for scale 100: x stands for 1234.56, y for -78.90 and z for 45.50.
const CCoor3D<int> kC3(123456, -7890, 4550);

}  // namespace

TEST(CoordenadasEscritura, BinaryFlavours) {
  // The integer flavour holds hundredths. The double twin multiplies by 100 and divides by the
  // scale before rounding: 123.6 at scale 1000 is 12.36 and gives 12, and 2.5 at scale 1 gives
  // 250. For doubles in the file the int twin divides by the scale, while the double twin writes
  // its values as they are.
  struct Caso {
    const char* nombre;
    std::function<void(CFile*)> escribe;
    std::string esperado;
  } casos[] = {
      {"int 3-D flavour 0", [](CFile* f) { kC3.Write(f, 100, 0, BinarioEntero, 0); },
       I32({123456, -7890, 4550})},
      {"int 3-D flavour 9", [](CFile* f) { kC3.Write(f, 100, 1, BinarioNativo, 0); },
       I32({123456, -7890, 4550})},
      {"int 3-D flavour 42", [](CFile* f) { kC3.Write(f, 100, 0, BinarioReal, 0); },
       F64({1234.56, -78.9, 45.5})},
      {"int 2-D flavour 0", [](CFile* f) { CCoor2D<int>(5, -6).Write(f, 10, BinarioEntero, 0); },
       I32({5, -6})},
      {"int 2-D flavour 42", [](CFile* f) { CCoor2D<int>(5, -6).Write(f, 10, BinarioReal, 0); },
       F64({0.5, -0.6})},
      {"double 3-D flavour 0, scale 100",
       [](CFile* f) { CCoor3D<double>(123.6, 0, -0.4).Write(f, 100, 0, BinarioEntero, 0); },
       I32({124, 0, 0})},
      {"double 3-D flavour 0, scale 1000",
       [](CFile* f) { CCoor3D<double>(123.6, 0, -0.4).Write(f, 1000, 0, BinarioEntero, 0); },
       I32({12, 0, 0})},
      {"double 3-D flavour 9",
       [](CFile* f) { CCoor3D<double>(123.6, 0, -0.4).Write(f, 100, 0, BinarioNativo, 0); },
       F64({123.6, 0, -0.4})},
      {"double 3-D flavour 42",
       [](CFile* f) { CCoor3D<double>(123.6, 0, -0.4).Write(f, 100, 0, BinarioReal, 0); },
       F64({123.6, 0, -0.4})},
      {"double 2-D flavour 0",
       [](CFile* f) { CCoor2D<double>(2.5, -2.5).Write(f, 1, BinarioEntero, 0); }, I32({250, -250})},
  };
  for (const Caso& c : casos) EXPECT_EQ(Bytes(c.escribe), c.esperado) << c.nombre;
}

TEST(CoordenadasEscritura, FlavoursWithoutCoordinatesWriteNothing) {
  // These values are not an error: the call returns without writing. The file is in text mode, so
  // a refusal of binary files cannot interfere.
  for (int tipo : {1, 5, 6, 46, 7, 100}) {
    EXPECT_EQ(Bytes([&](CFile* f) { kC3.Write(f, 100, 0, static_cast<CTipoFichero>(tipo), 0); }, true),
              "")
        << tipo;
    EXPECT_EQ(Bytes([&](CFile* f) { CCoor2D<double>(1, 2).Write(f, 1, static_cast<CTipoFichero>(tipo), 0); },
                    true),
              "")
        << tipo;
  }
}

TEST(CoordenadasEscritura, TextFlavoursWriteCrLfLines) {
  // The third argument of the 3-D Write drops z when it is 1, but only for group codes: the
  // columns row passes 1 and still gets its height, as does the flavour 9 row of the binary test.
  // The last argument is added to the codes, so base 1 turns 10, 20, 30 into 11, 21, 31. Group
  // codes have three decimals, columns two.
  struct Caso {
    const char* nombre;
    std::function<void(CFile*)> escribe;
    std::string esperado;
  } casos[] = {
      {"group codes", [](CFile* f) { kC3.Write(f, 100, 0, TextoCodigos, 0); },
       " 10\r\n1234.560\r\n 20\r\n-78.900\r\n 30\r\n45.500\r\n"},
      {"group codes, plan only", [](CFile* f) { kC3.Write(f, 100, 1, TextoCodigosBis, 0); },
       " 10\r\n1234.560\r\n 20\r\n-78.900\r\n"},
      {"group codes, base 1", [](CFile* f) { kC3.Write(f, 100, 0, TextoCodigos, 1); },
       " 11\r\n1234.560\r\n 21\r\n-78.900\r\n 31\r\n45.500\r\n"},
      {"columns 3-D", [](CFile* f) { kC3.Write(f, 100, 1, TextoColumnas, 0); },
       "    1234.56\t      -78.90\t   45.50\r\n"},
      {"columns 2-D", [](CFile* f) { CCoor2D<int>(123456, -7890).Write(f, 100, TextoColumnas, 0); },
       "    1234.56\t      -78.90\r\n"},
      {"2-D group codes, double",
       [](CFile* f) { CCoor2D<double>(0.5, -2).Write(f, 1, TextoCodigos, 0); },
       " 10\r\n0.500\r\n 20\r\n-2.000\r\n"},
  };
  for (const Caso& c : casos) EXPECT_EQ(Bytes(c.escribe, true), c.esperado) << c.nombre;
}

TEST(CoordenadasEscritura, TextFlavourIntoABinaryFileIsRefused) {
  // Bytes is called without its second argument here, so the file is binary; text written there
  // must throw and not end up mixed with binary records.
  EXPECT_THROW(Bytes([](CFile* f) { kC3.Write(f, 100, 0, TextoCodigos, 0); }), CFileException);
}

namespace {

// Reads one 2-D coordinate from a file holding the given bytes.
template <class T>
bool Lee(const std::string& bytes, double escala, CTipoFichero tipo, CCoor2D<T>& c) {
  // Declared before the file, so that the file is destroyed first and the directory after it.
  testsupport::TempDir dir;
  const std::string ruta = dir.file("entrada.bin");
  testsupport::write_file(ruta, bytes);
  CFile f(ruta, CFile::modeRead);
  // The coordinate belongs to the caller, who can therefore inspect what a failed read left in it.
  return c.Read(&f, escala, tipo);
}

}  // namespace

TEST(CoordenadasLectura, EachTwinReadsWhatItsWriterWrote) {
  for (CTipoFichero tipo : {BinarioEntero, BinarioNativo, BinarioReal}) {
    for (double escala : {1.0, 100.0, 1000.0}) {
      const CCoor2D<int> ci(123456, -7890);
      std::string b = Bytes([&](CFile* f) { ci.Write(f, escala, tipo, 0); });
      // The number is not part of the record, so the 5 set here must still be there after reading.
      CCoor2D<int> li(0, 0, 5);
      ASSERT_TRUE(Lee(b, escala, tipo, li)) << tipo;
      EXPECT_EQ(li, ci) << "int flavour " << tipo << " scale " << escala;
      EXPECT_EQ(li.Num(), 5);

      const CCoor2D<double> cd(1234.56, -7.89);
      b = Bytes([&](CFile* f) { cd.Write(f, escala, tipo, 0); });
      CCoor2D<double> ld;
      ASSERT_TRUE(Lee(b, escala, tipo, ld));
      // One step of the integer flavour is scale / 100, so the error may reach half of that. At
      // scale 1000, 1234.56 is stored as 123 and read back as 1230, which is 4.56 off with 5
      // allowed.
      EXPECT_NEAR(ld.x, cd.x, escala / 100 / 2 + 1e-9) << "double flavour " << tipo;
      EXPECT_NEAR(ld.y, cd.y, escala / 100 / 2 + 1e-9);
    }
  }
}

TEST(CoordenadasLectura, ConversionsOfTheReaders) {
  CCoor2D<int> ci;
  // Flavour 42 into int rounds: 0.29 x 100 is 28.999999999999996.
  ASSERT_TRUE(Lee(F64({0.29, -0.29}), 100, BinarioReal, ci));
  EXPECT_EQ(ci, CCoor2D<int>(29, -29));
  CCoor2D<double> cd;
  // Hundredths go back through the scale: 12345 * 10 / 100 = 1234.5.
  ASSERT_TRUE(Lee(I32({12345, -50}), 10, BinarioEntero, cd));
  EXPECT_DOUBLE_EQ(cd.x, 1234.5);
  EXPECT_DOUBLE_EQ(cd.y, -5.0);
}

TEST(CoordenadasLectura, ShortAndUnreadableRecordsGiveFalse) {
  for (CTipoFichero tipo : {BinarioEntero, BinarioNativo, BinarioReal}) {
    CCoor2D<int> ci(1, 2);
    EXPECT_FALSE(Lee("", 100, tipo, ci)) << tipo;
    CCoor2D<double> cd(1, 2);
    EXPECT_FALSE(Lee("", 100, tipo, cd)) << tipo;
  }
  // A cut record: the bytes read stand, the rest of the coordinate keeps its value.
  CCoor2D<int> cortado(0, 77);
  // Four bytes are enough for x only, so x becomes 9 and y stays 77. After false the coordinate
  // may thus be half replaced and must not be used as if it were unchanged.
  EXPECT_FALSE(Lee(I32({9}), 100, BinarioEntero, cortado));
  EXPECT_EQ(cortado, CCoor2D<int>(9, 77));

  // There are bytes enough for a coordinate, so it is the flavour that makes the call fail. In
  // this case, unlike a cut record, nothing is changed.
  for (int tipo : {2, 3, 4, 6, 46, 5}) {
    CCoor2D<int> ci(1, 2);
    EXPECT_FALSE(Lee(I32({5, 6, 7, 8}), 100, static_cast<CTipoFichero>(tipo), ci)) << tipo;
    EXPECT_EQ(ci, CCoor2D<int>(1, 2));
    CCoor2D<double> cd(1, 2);
    EXPECT_FALSE(Lee(I32({5, 6, 7, 8}), 100, static_cast<CTipoFichero>(tipo), cd)) << tipo;
    EXPECT_EQ(cd, CCoor2D<double>(1, 2));
  }
}

TEST(CoordenadasLectura, SeekSkipsOneRecordOfTheTwin) {
  testsupport::TempDir dir;
  const std::string ruta = dir.file("s.bin");
  testsupport::write_file(ruta, std::string(40, 'x'));
  CFile f(ruta, CFile::modeRead);
  // Seek returns the position reached, so the steps add up: 16 bytes for two doubles, then 8 for
  // two ints. The 3-D int twin moves on by 8 as well, from 24 to 32: the step follows the number
  // type and not the dimensions.
  EXPECT_EQ(CCoor2D<double>::Seek(&f), 16);
  EXPECT_EQ(CCoor2D<int>::Seek(&f), 24);
  EXPECT_EQ(CCoor3D<int>::Seek(&f), 32);
}

TEST(CoordenadasEscritura, TextUsesAFullStopUnderASpanishLocale) {
  // Copied into a string because the pointer setlocale returns may be overwritten by the next call
  // to it.
  const std::string previo = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "es_ES.UTF-8"), nullptr) << "locale es_ES.UTF-8 missing (locales-all)";
  // Under this locale printf would put a comma in 1234,56, and readers of the file expect a full
  // stop.
  const std::string texto = Bytes([](CFile* f) { kC3.Write(f, 100, 0, TextoColumnas, 0); }, true);
  // The locale belongs to the whole process, so it is put back before the check, leaving later
  // tests unaffected.
  std::setlocale(LC_ALL, previo.c_str());
  EXPECT_EQ(texto, "    1234.56\t      -78.90\t   45.50\r\n");
}
