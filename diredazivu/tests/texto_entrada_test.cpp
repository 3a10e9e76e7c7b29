// Field splitting, code lists, code patterns and the path and text helpers.
#include "texto/texto_entrada.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using testsupport::TempDir;
using testsupport::write_file;

struct CasoCampos {
  const char* nombre;
  // A std::string and not a char pointer, so that a line can hold a NUL: the last row gives its
  // length, 7, to keep the "c d" behind it.
  std::string linea;
  std::vector<std::string> esperados;
};

// Joins the numbers with single blanks: numeros(1, 3) gives "1 2 3". It is empty when `hasta` is
// below `desde`.
std::string numeros(int desde, int hasta) {
  std::string s;
  for (int i = desde; i <= hasta; ++i) s += (i > desde ? " " : "") + std::to_string(i);
  return s;
}

// The fields expected from a line of 130 values: 127 split as usual, and a last one that takes the
// rest of the line unsplit, separators included.
std::vector<std::string> cap_128() {
  std::vector<std::string> v;
  for (int i = 1; i <= 127; ++i) v.push_back(std::to_string(i));
  v.push_back("128 129,130");
  return v;
}

// Blank, comma, tab and newline separate fields, and a run of them counts as one. Quotes keep
// separators inside a field and are the only way to get an empty one; a quote also ends the word
// before it, so ab"cd"ef gives three fields.
TEST(SeparaCampos, TablaDeLineas) {
  const std::vector<CasoCampos> casos = {
      {"ejemplo", "10 20,30\t\"a b\"\n", {"10", "20", "30", "a b"}},
      {"linea vacia", "", {}},
      {"solo blancos", "   \t ", {}},
      {"separadores seguidos", ",,a,,b  ,", {"a", "b"}},
      {"comillas conservan separadores", "\"x, y\tz\" w", {"x, y\tz", "w"}},
      {"par de comillas vacio", "a \"\" b", {"a", "", "b"}},
      {"comilla en mitad de palabra", "ab\"cd\"ef", {"ab", "cd", "ef"}},
      {"comilla sin cerrar", "x \"resto, de\tla linea\n", {"x", "resto, de\tla linea\n"}},
      {"comilla al final", "a \"", {"a", ""}},
      {"retorno de carro es caracter", "a\r", {"a\r"}},
      {"tope de 128 campos", numeros(1, 127) + " 128 129,130", cap_128()},
      {"el campo 128 entre comillas acaba en su comilla", numeros(1, 127) + " \"128 129\" 130",
       [] {
         // In quotes the last field stops at its closing quote, so the 130 after it is dropped and
         // not added to the field.
         std::vector<std::string> v = cap_128();
         v.back() = "128 129";
         return v;
       }()},
      {"un NUL acaba la linea", std::string("a b\0c d", 7), {"a", "b"}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    const Campos campos = separa_campos(caso.linea);
    EXPECT_EQ(campos.size(), static_cast<int>(caso.esperados.size()));
    EXPECT_EQ(campos.todos(), caso.esperados);
    // Reading past the last field must give an empty string and never null, up to and including
    // index kMaxCampos; the line after the loop asks the same of -1.
    for (int i = campos.size(); i <= kMaxCampos; ++i) ASSERT_STREQ(campos[i], "") << "campo " << i;
    EXPECT_STREQ(campos[-1], "");
  }
}

TEST(SeparaCampos, ElCampoQueFaltaValeCero) {
  const Campos vacia = separa_campos("");
  EXPECT_EQ(vacia.size(), 0);
  EXPECT_STREQ(vacia[2], "");
  // std::atoi gives 0 for an empty string, so a caller may read a numeric field without first
  // checking that it is there.
  EXPECT_EQ(std::atoi(vacia[0]), 0);
}

TEST(EntradaTexto, LeeCadaLineaSinRetornoNiLimiteYLaUltimaSinFinDeLinea) {
  TempDir dir;
  const std::string largo(300, 'x');
  // Four lines in one file: CR LF endings, a field of 300 characters, an empty line, and a last
  // line with no newline.
  write_file(dir.file("tabla.txt"), "a \"b c\"\r\n" + largo + " 7\r\n\r\nultima 1");
  std::vector<std::vector<std::string>> lineas;
  // The file was written as tabla.txt, so this also checks that the name is found in another case.
  ASSERT_TRUE(lee_entrada_texto(dir.file("TABLA.TXT"), [&](const Campos& c) { lineas.push_back(c.todos()); }));
  // The empty line still reaches the callback, as a Campos with no fields, so a caller can count
  // lines.
  const std::vector<std::vector<std::string>> esperadas = {{"a", "b c"}, {largo, "7"}, {}, {"ultima", "1"}};
  EXPECT_EQ(lineas, esperadas);
  EXPECT_FALSE(lee_entrada_texto(dir.file("no_existe.txt"), [](const Campos&) {}));
  // A folder is refused like a missing file.
  EXPECT_FALSE(lee_entrada_texto(dir.path(), [](const Campos&) {}));
}

struct CasoLista {
  const char* nombre;
  std::string contenido;
  std::vector<int32_t> esperados;
};

TEST(LeeListaCodigos, TablaDeFicheros) {
  // Only the first field of a line counts, and it is kept only if it is a number above zero. In
  // the long row the 77 starts after 255 characters; a reader that cut lines at that length would
  // return it as a code of its own.
  const std::vector<CasoLista> casos = {
      {"descartes y ceros a la izquierda", "0\n-5\nabc\n000125\n125\n", {125, 125}},
      {"ultima linea sin fin de linea", "125", {125}},
      {"CR LF", "7\r\n8\r\n", {7, 8}},
      {"primer campo y resto ignorado", "12 descripcion, 99\n\n   \n3,4\n\"42\" x\n", {12, 3, 42}},
      {"linea de mas de 255 caracteres", "5" + std::string(254, ' ') + "77\n6\n", {5, 6}},
      {"fichero vacio", "", {}},
      {"orden y duplicados", "3\n1\n3\n", {3, 1, 3}},
  };
  TempDir dir;
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    write_file(dir.file("lista.txt"), caso.contenido);
    std::vector<int32_t> codigos;
    // An empty file also gives 0: the status tells whether the file could be read, not whether it
    // held codes.
    EXPECT_EQ(lee_lista_codigos(dir.file("lista.txt").c_str(), codigos), 0);
    EXPECT_EQ(codigos, caso.esperados);
  }
}

// The codes are added after those already in the vector, so a caller can gather several lists but
// must clear the vector to start afresh. A missing file, a folder and a null path all give 201.
TEST(LeeListaCodigos, AnadeALoQueHayYNoAbreLoQueNoEsFichero) {
  TempDir dir;
  write_file(dir.file("Lista.TXT"), "9\n");
  std::vector<int32_t> codigos = {1};
  EXPECT_EQ(lee_lista_codigos(dir.file("lista.txt").c_str(), codigos), 0);
  EXPECT_EQ(codigos, (std::vector<int32_t>{1, 9}));

  EXPECT_EQ(lee_lista_codigos(dir.file("falta.txt").c_str(), codigos), 201);
  EXPECT_EQ(lee_lista_codigos(dir.path().c_str(), codigos), 201);
  EXPECT_EQ(lee_lista_codigos(nullptr, codigos), 201);
  // The three failed calls have left the vector at {1, 9}.
  EXPECT_EQ(codigos.size(), 2u);
}

struct CasoPatron {
  const char* codigo;
  const char* patron;
  int esperado;
};

// "*" needs at least one more character and ignores what follows it in the pattern, so "12" fails
// on "12*" but "1234" passes "12*9". "?" stands for exactly one. "$23" accepts a code with "23"
// anywhere in it. Wildcards work in the code as well, and digits are compared as text, so "000125"
// is not "125".
TEST(ComparaCodigo, TablaDePatrones) {
  const std::vector<CasoPatron> casos = {
      {"123", "12*", 1},   {"12345", "12*", 1}, {"12", "12*", 0},     {"123", "1?3", 1},
      {"1X3", "1?3", 1},   {"13", "1?3", 0},    {"5", "*", 1},        {"", "*", 0},
      {"", "", 1},         {"1", "", 0},        {"1234", "$23", 1},   {"23", "$23", 1},
      {"2", "$23", 0},     {"1324", "$23", 0},  {"abc", "$", 1},      {"", "$", 1},
      {"1*", "123", 1},    {"*", "abc", 1},     {"12?", "123", 1},    {"1*", "2", 0},
      {"123", "1234", 0},  {"1234", "123", 0},  {"1234", "12*9", 1},  {"123", "124", 0},
      {"123", "123", 1},   {"000125", "125", 0}, {"125", "$125", 1},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(compara_codigo(caso.codigo, caso.patron), caso.esperado)
        << "codigo \"" << caso.codigo << "\" patron \"" << caso.patron << "\"";
  }
}

struct CasoCambiaExtension {
  // Its length is also the room in the buffer, so the trailing blanks in some rows are the space
  // the new extension may use.
  std::string ruta;
  const char* extension;
  std::string esperada;
  // The length of the extension plus one for the NUL, so ".bin" gives 5 and ".z" gives 3; 0 means
  // that nothing was changed.
  int32_t resultado;
};

// The result must fit in the length of the original text. "hoja.bin" has 8 characters and
// "hoja.topo" needs 9, so that row returns 0 and keeps its text.
TEST(CambiaExtension, BufferDelLlamanteNuncaSeDesborda) {
  const std::vector<CasoCambiaExtension> casos = {
      {"C:\\a.b\\hoja    ", ".bin", "C:\\a.b\\hoja.bin", 5},
      {"/m/a.b/hoja     ", ".bin", "/m/a.b/hoja.bin", 5},
      {"hoja.BIN", ".top", "hoja.top", 5},
      {"hoja    ", ".top", "hoja.top", 5},
      {"/m/hoja.bin   ", ".MDT", "/m/hoja.MDT", 5},
      {"x.tar.gz", ".z", "x.tar.z", 3},
      // No room: the buffer stays as it was.
      {"hoja", ".top", "hoja", 0},
      {"C:\\a.b\\hoja", ".bin", "C:\\a.b\\hoja", 0},
      {"hoja.bin", ".topo", "hoja.bin", 0},
  };
  const std::string guarda = "####";
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.ruta + " " + caso.extension);
    std::string buffer = caso.ruta;
    // Lays out the path, its NUL and then the guard. A write past the caller's text would land on
    // the "####" that is checked below.
    buffer.push_back('\0');
    buffer += guarda;
    EXPECT_EQ(cambia_extension(buffer.data(), caso.extension), caso.resultado);
    EXPECT_STREQ(buffer.c_str(), caso.esperada.c_str());
    EXPECT_EQ(buffer.substr(caso.ruta.size() + 1), guarda);
  }
  const char* extension = ".bin";
  EXPECT_EQ(cambia_extension(nullptr, extension), 0);
  char hoja[] = "hoja.top";
  EXPECT_EQ(cambia_extension(hoja, nullptr), 0);
  EXPECT_STREQ(hoja, "hoja.top");
}

// The string_view form returns a new string, so room is no limit. A dot in a folder name is not
// taken for an extension, and a path that ends in a separator just gets the extension added.
TEST(CambiaExtension, FormaInterna) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"C:\\a.b\\hoja", "C:\\a.b\\hoja.bin"},
      {"/m/a.b/hoja.top", "/m/a.b/hoja.bin"},
      {"hoja", "hoja.bin"},
      {"/m/x.y/", "/m/x.y/.bin"},
  };
  for (const auto& [ruta, esperada] : casos) EXPECT_EQ(cambia_extension(std::string_view(ruta), ".bin"), esperada);
}

TEST(DameDirectorio, AmbosSeparadores) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"C:\\mapas\\hoja.bin", "C:\\mapas\\"},
      {"hoja.bin", ""},
      {"/m/x/hoja.bin", "/m/x/"},
      {"C:\\m/x\\hoja", "C:\\m/x\\"},
      {"/m/x/", "/m/x/"},
      {"", ""},
  };
  for (const auto& [ruta, esperado] : casos) {
    EXPECT_EQ(dame_directorio(std::string_view(ruta)), esperado);
    // The folder is never longer than the path, so this size is enough even for "/m/x/", which
    // comes back whole. The X filling shows up if the closing NUL is not written.
    std::vector<char> salida(ruta.size() + 1, 'X');
    dame_directorio(ruta.c_str(), salida.data());
    EXPECT_STREQ(salida.data(), esperado.c_str());
  }
}

// Tabs are kept and also stop the trimming, so " \t a\t " loses only its outer blanks.
TEST(QuitaBlancos, SoloElEspacio) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"  a b  ", "a b"}, {"\ta \t", "\ta \t"}, {" \t a\t ", "\t a\t"}, {"   ", ""}, {"", ""}, {"x", "x"},
  };
  for (const auto& [texto, esperado] : casos) {
    std::string s = texto;
    quita_blancos(s);
    EXPECT_EQ(s, esperado);
    std::string buffer = texto;
    quita_blancos(buffer.data());
    // The char pointer form cannot shorten the std::string, so the comparison goes through c_str()
    // and ends at the NUL it wrote.
    EXPECT_STREQ(buffer.c_str(), esperado.c_str());
  }
}

// Positions count from 1: from "ABCDEF", position 2 and length 3 give "BCD". The call always
// writes length + 1 bytes, with zeros where the text runs out or the position lies beyond it.
TEST(Subcadena, RellenaConCerosYCopiaDesdeLaPosicion) {
  struct Caso {
    const char* texto;
    int posicion;
    int longitud;
    std::string esperada;  // longitud + 1 bytes
  };
  const std::vector<Caso> casos = {
      {"ABCDEF", 2, 3, std::string("BCD\0", 4)},
      {"ABC", 3, 1, std::string("C\0", 2)},
      {"ABC", 4, 2, std::string("\0\0\0", 3)},
      {"AB CD", 1, 5, std::string("AB CD\0", 6)},
      {"ABC", 2, 6, std::string("BC\0\0\0\0\0", 7)},
  };
  for (const auto& caso : casos) {
    // One byte more than the call may write; that last X must survive, which is why it is added to
    // the expected text.
    std::string salida(caso.longitud + 2, 'X');
    // The text lives in a buffer of its own size, so a read past its end is
    // caught by the address sanitizer.
    const std::unique_ptr<char[]> texto(new char[std::strlen(caso.texto) + 1]);
    std::memcpy(texto.get(), caso.texto, std::strlen(caso.texto) + 1);
    subcadena(texto.get(), salida.data(), caso.posicion, caso.longitud);
    EXPECT_EQ(salida, caso.esperada + "X") << caso.texto << " " << caso.posicion;
  }
}

// Values close to zero count as zero on both sides: 5e-8 gives 0, while 1e-6 already has a sign.
TEST(Signo, UmbralDeUnaDiezMillonesima) {
  const std::vector<std::pair<double, int>> casos = {
      {-5.0, -1}, {-1e-6, -1}, {-5e-8, 0}, {0.0, 0}, {5e-8, 0}, {1e-6, 1}, {3.0, 1},
  };
  for (const auto& [valor, esperado] : casos) EXPECT_EQ(signo(valor), esperado) << valor;
}

// Returns 0 when the path exists and -1 when it does not, so the result must not be used as a
// truth value. Folders count as existing, and case is ignored for both.
TEST(Existe, FicherosYCarpetasEnCualquierCaja) {
  TempDir dir;
  write_file(dir.file("Hoja.BIN"), "x");
  ASSERT_EQ(::mkdir(dir.file("Mapas").c_str(), 0777), 0);
  EXPECT_EQ(Existe(dir.file("Hoja.BIN").c_str()), 0);
  EXPECT_EQ(Existe(dir.file("hoja.bin").c_str()), 0);
  EXPECT_EQ(Existe(dir.path().c_str()), 0);
  EXPECT_EQ(Existe(dir.file("MAPAS").c_str()), 0);
  EXPECT_EQ(Existe(dir.file("otra.bin").c_str()), -1);
  EXPECT_EQ(Existe(""), -1);
  EXPECT_EQ(Existe(nullptr), -1);
}

// Y2 is a bitwise and of two values passed by pointer. With 32768 + 1024 + 4, the mask 32768 gives
// 32768 and 65536 gives 0. A null first pointer gives 0.
TEST(Y2, YBitABit) {
  int32_t cc = 32768 | 1024 | 4;
  int32_t escala = 32768;
  int32_t otra = 65536;
  // -1 has all its bits set, so the result must be the other value unchanged.
  int32_t todo = -1;
  EXPECT_EQ(Y2(&cc, &escala), 32768);
  EXPECT_EQ(Y2(&cc, &otra), 0);
  EXPECT_EQ(Y2(&todo, &cc), cc);
  EXPECT_EQ(Y2(nullptr, &cc), 0);
}

}  // namespace
