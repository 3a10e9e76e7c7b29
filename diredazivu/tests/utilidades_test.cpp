// Drawing-file utilities: copy, selection, compaction, extents, code
// search, dates, link order, repeated vertices and centroid numbering.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "utilidades/utilidades.h"
#include "dibujo_prueba.h"

namespace {

using dibujo_prueba::Dibujo;
using dibujo_prueba::resumen_de_texto;

// Drawings are built from record text, passed to one utility, and compared with text that
// describes the expected result, both made by the same small builders. Comparison uses a summary
// of the records where their content matters, and raw bytes where the layout, or a file left
// alone, has to be proved. Failure cases also check the return code, and several list the folder
// so that a leftover work file shows. Loops over calls that change record contents build a fresh
// drawing for each case, while cases that expect a refusal can share one.
std::string linea(const std::string& cabecera, const std::vector<std::string>& puntos,
                  const std::vector<std::string>& enlaces = {}) {
  std::string t = "record " + cabecera + "\n";
  for (const auto& p : puntos) t += "  point " + p + "\n";
  for (const auto& l : enlaces) t += "  link " + l + "\n";
  return t + "end\n";
}

// The content is put between quotes without escaping, so it must not hold a quote itself. Blanks
// at its ends are kept, which lets the tests see which utilities trim a text and which copy it as
// stored.
std::string texto(const std::string& cabecera, const std::string& contenido,
                  const std::vector<std::string>& enlaces = {}, const std::string& punto = "0 0 0",
                  const std::string& palabras = "100 0 0") {
  std::string t = "record kind=T " + cabecera + "\n  words " + palabras + "\n  point " + punto +
                  "\n  text \"" + contenido + "\"\n";
  for (const auto& l : enlaces) t += "  link " + l + "\n";
  return t + "end\n";
}

// The bytes of the drawing the text describes.
std::string bytes_de(const std::string& texto) {
  const std::vector<unsigned char> b = vexotext::build(texto);
  return std::string(b.begin(), b.end());
}

// ---- CopiarFichero -------------------------------------------------------------

TEST(CopiarFichero, CopiesLiveRecordsAsAnadeWritesThemAndReplacesTheTarget) {
  Dibujo d(linea("code=\"100\"", {"0 0 0", "10 0 0"}) +
           linea("code=\"100\" status=\" \"", {"5 5 5", "6 6 6"}) +
           texto("code=\"7\"", "  abc  "));
  const std::string destino = d.escribe("copia.bin", "something that is replaced");
  // Here 1 means copied and 0 refused, unlike the calls below that return 0 on success. The
  // deleted line is missing from the expected copy.
  EXPECT_EQ(CopiarFichero(d.ruta.c_str(), destino.c_str()), 1);
  // The text is trimmed and its box recomputed, as Anade stores it.
  EXPECT_EQ(dibujo_prueba::resumen_de(vexotext::dump_file(destino), true),
            resumen_de_texto(linea("code=\"100\"", {"0 0 0", "10 0 0"}) + texto("code=\"7\"", "abc"), true));
}

TEST(CopiarFichero, RefusesAMissingSourceAndTheSameFileUnderAnyName) {
  Dibujo d(linea("code=\"100\"", {"0 0 0", "10 0 0"}));
  const std::string antes = d.bytes();
  // Two names for one file: comparing path strings would not reveal that source and target are the
  // same, and opening the target for writing would empty the source.
  ASSERT_EQ(::link(d.ruta.c_str(), d.dir.file("enlace.bin").c_str()), 0);
  struct Caso {
    const char* nombre;
    std::string origen, destino;
  } casos[] = {
      {"missing source", d.dir.file("no_existe.bin"), d.dir.file("nueva.bin")},
      {"same path", d.ruta, d.ruta},
      {"same file, other letter case", d.ruta, d.dir.file("HOJA.BIN")},
      {"same file through a hard link", d.ruta, d.dir.file("enlace.bin")},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(CopiarFichero(c.origen.c_str(), c.destino.c_str()), 0);
    EXPECT_EQ(d.bytes(), antes);
  }
  // Neither nueva.bin nor HOJA.BIN may appear, so a refused copy must not create its target.
  EXPECT_EQ(d.ficheros(), (std::vector<std::string>{"enlace.bin", "hoja.bin"}));
}

// ---- Binselec2 -------------------------------------------------------------------

const std::string kSeleccion =
    linea("code=\"120\"", {"0 0 0", "1 1 1"}) +                    // main code
    linea("code=\"5\"", {"0 0 0", "2 2 2"}, {"1 0 \"120\""}) +     // secondary code of table 1
    linea("code=\"6\"", {"0 0 0", "3 3 3"}, {"2 0 \"120\""}) +     // code of a table-2 link
    linea("code=\"120\" status=\" \"", {"0 0 0", "4 4 4"}) +       // deleted
    linea("code=\"7\"", {"0 0 0", "5 5 5"});

// Output follows the order of the drawing, not of the list: the list 7, 000120 yields codes 120, 5
// and 7. Leading zeros do not matter. Code 5 is chosen through its table 1 link, whereas code 6
// has 120 only in table 2 and stays out.
TEST(Binselec2, SelectsLiveEntitiesByMainOrTableOneCode) {
  struct Caso {
    const char* nombre;
    std::string lista;
    std::string esperado;
  } casos[] = {
      {"CR LF", "120\r\n",
       linea("code=\"120\"", {"0 0 0", "1 1 1"}) + linea("code=\"5\"", {"0 0 0", "2 2 2"}, {"1 0 \"120\""})},
      // The code-list reader skips codes below 1, negative ones included.
      {"codes below 1 only", "0\n-120\nabc\n", ""},
      {"last line without a line end", "7\n000120",
       linea("code=\"120\"", {"0 0 0", "1 1 1"}) + linea("code=\"5\"", {"0 0 0", "2 2 2"}, {"1 0 \"120\""}) +
           linea("code=\"7\"", {"0 0 0", "5 5 5"})},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dibujo d(kSeleccion);
    const std::string lista = d.escribe("lista.txt", c.lista);
    std::string dibujo = d.ruta, salida = d.dir.file("sel.out");
    EXPECT_EQ(Binselec2(dibujo.data(), salida.data(), lista.c_str()), 0);
    // Same length: the extension is replaced in the caller's buffer.
    EXPECT_EQ(salida, d.dir.file("sel.bin"));
    // A list with no usable code is not an error: the call returns 0 and still writes a drawing,
    // which holds no records.
    EXPECT_EQ(dibujo_prueba::resumen_de(vexotext::dump_file(salida)), resumen_de_texto(c.esperado));
  }
}

// The GUI pads a path without extension with blanks so that ".bin" fits in
// its buffer: the blanks are room, not part of the name.
TEST(Binselec2, PaddedDrawingPathWithoutExtension) {
  Dibujo d(kSeleccion);
  const std::string lista = d.escribe("lista.txt", "120\n");
  // The four blanks are exactly the length of ".bin", so the extension fits without growing the
  // caller's buffer.
  std::string dibujo = d.dir.file("hoja") + "    ";
  std::string salida = d.dir.file("sel.out");
  EXPECT_EQ(Binselec2(dibujo.data(), salida.data(), lista.c_str()), 0);
  // The string object keeps its length whatever the call writes, so the comparison stops at the
  // first NUL. When the extension fills the blanks exactly there is none inside, find gives npos
  // and substr returns the whole string.
  EXPECT_EQ(dibujo.substr(0, dibujo.find('\0')), d.ruta);
  EXPECT_FALSE(testsupport::read_file(d.dir.file("sel.bin")).empty());
}

// A failed call leaves the drawing and an earlier output as they were.
TEST(Binselec2, FailuresLeaveTheDrawingAndTheEarlierOutputAlone) {
  Dibujo d(kSeleccion);
  const std::string antes = d.bytes();
  const std::string lista = d.escribe("lista.txt", "120\n");
  const std::string lista_bin = d.escribe("codigos.bin", "120\n");
  // Result 2 stands for an output that cannot be used, 3 for the drawing and 4 for the code list.
  // In the second row the output is named Codigos.txt, but with its extension replaced it becomes
  // Codigos.bin, which matches codigos.bin when letter case is ignored. The clash therefore has to
  // be looked for after the extension is changed.
  struct Caso {
    const char* nombre;
    std::string dibujo, salida, lista;
    int32_t resultado;
    bool salida_anterior;  // an earlier output stands there and stays
  } casos[] = {
      {"output is the drawing", d.ruta, d.dir.file("HOJA.bin"), lista, 2, false},
      {"output is the code list", d.ruta, d.dir.file("Codigos.txt"), lista_bin, 2, false},
      {"drawing missing", d.dir.file("otra.bin"), d.dir.file("sal1.bin"), lista, 3, true},
      {"code list missing", d.ruta, d.dir.file("sal2.bin"), d.dir.file("no.txt"), 4, true},
      {"output folder missing", d.ruta, d.dir.file("no/sal3.bin"), lista, 2, false},
  };
  // Taken by non-const reference because the call may rewrite the extension inside the dibujo and
  // salida strings.
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Set just for the rows with a usable output path of their own: in the last row the folder
    // does not exist, and in the first two the output stands for one of the inputs.
    if (c.salida_anterior) testsupport::write_file(c.salida, "anterior");
    EXPECT_EQ(Binselec2(c.dibujo.data(), c.salida.data(), c.lista.c_str()), c.resultado);
    EXPECT_EQ(d.bytes(), antes);
    if (c.salida_anterior) {
      EXPECT_EQ(testsupport::read_file(c.salida), "anterior");
    }
  }
  EXPECT_EQ(testsupport::read_file(lista_bin), "120\n");
}

// ---- OrdenarFicheroVexo --------------------------------------------------------------

TEST(OrdenarFicheroVexo, WritesLinesThenTextsThenPointFeaturesByteForByte) {
  // Code 2 has a single point and so goes to the last group, although it is a line record. The
  // order within a group is that of the file, as texts 1 and 5 show. The deleted line and the 'A'
  // record are dropped, and the blanks around "dos" survive because records are copied as they
  // are, not trimmed as CopiarFichero does.
  Dibujo d(texto("code=\"1\"", "uno") + linea("code=\"2\"", {"7 7 7"}) +
           linea("code=\"3\"", {"0 0 0", "1 1 1"}, {"5 77 \"\""}) +
           linea("code=\"4\" status=\" \"", {"0 0 0", "2 2 2"}) + texto("code=\"5\"", "  dos  ") +
           "record kind=A code=\"6\" points=1\nend\n");
  const std::string esperado = linea("code=\"3\"", {"0 0 0", "1 1 1"}, {"5 77 \"\""}) +
                               texto("code=\"1\"", "uno") + texto("code=\"5\"", "  dos  ") +
                               linea("code=\"2\"", {"7 7 7"});
  struct Caso {
    const char* nombre;
    std::string argumento;  // as the caller passes it
    std::string despues;    // the caller's buffer after the call
  } casos[] = {
      {"other letter case", d.dir.file("HOJA.BIN"), d.dir.file("HOJA.bin")},
      {"a longer extension does not fit the buffer", d.dir.file("hoja.b"), d.dir.file("hoja.b")},
      {"padded buffer", d.dir.file("hoja.x") + "  ", d.dir.file("hoja.bin")},
  };
  for (Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The buffer has exactly the length of the argument plus its NUL. "hoja.b" has no room for the
    // two extra letters of ".bin", so the caller's text stays as it was, yet hoja.bin is still the
    // file sorted. "hoja.x" with two blanks has room and is rewritten.
    std::vector<char> buffer(c.argumento.begin(), c.argumento.end());
    buffer.push_back('\0');
    EXPECT_EQ(OrdenarFicheroVexo(buffer.data()), 0);
    EXPECT_STREQ(buffer.data(), c.despues.c_str());
    // Sorting an already sorted file changes nothing.
    EXPECT_EQ(d.bytes(), bytes_de(esperado));
    EXPECT_EQ(d.ficheros(), std::vector<std::string>{"hoja.bin"});
  }
}

// 15000 points and 255 links must still be accepted; the next test refuses 15001 points. The
// one-point record in front has to end up last, so the large record really is moved.
TEST(OrdenarFicheroVexo, KeepsRecordsAtTheLimitsOfTheFormat) {
  std::vector<std::string> puntos, enlaces;
  for (int i = 0; i < 15000; ++i) puntos.push_back(std::to_string(i) + " 0 0");
  for (int i = 0; i < 255; ++i) enlaces.push_back("5 " + std::to_string(i + 1) + " \"\"");
  const std::string grande = linea("code=\"9\"", puntos, enlaces);
  Dibujo d(linea("code=\"1\"", {"3 3 3"}) + grande);
  std::string ruta = d.ruta;
  EXPECT_EQ(OrdenarFicheroVexo(ruta.data()), 0);
  EXPECT_EQ(d.bytes(), bytes_de(grande + linea("code=\"1\"", {"3 3 3"})));
}

TEST(OrdenarFicheroVexo, ADamagedDrawingIsLeftUntouched) {
  const std::string base = texto("code=\"1\"", "uno") + linea("code=\"2\"", {"0 0 0", "1 1 1"});
  std::string muchos;
  for (int i = 0; i < 15001; ++i) muchos += "  point 0 0 0\n";
  // The cuts follow from the sizes: a 48-byte header, then 12 bytes for each point and link. Two
  // points make 72 bytes, so a cut at 70 falls in the second point; one point ends at 60, so a cut
  // at 61 falls in the link. The last row announces a point and a link, 24 bytes, but holds 12,
  // which a plain seek past the end would not notice.
  struct Caso {
    const char* nombre;
    std::string texto;
  } casos[] = {
      {"cut inside a header", base + "raw 433d313030000000000001000000\n"},
      {"cut inside a point block", base + "record\n point 1 1 1\n point 2 2 2\n cut 70\nend\n"},
      {"cut inside a link block", base + "record\n point 1 1 1\n link 1 0 \"5\"\n cut 61\nend\n"},
      {"more than 15000 points", base + "record\n" + muchos + "end\n" + base},
      {"a stepped-over record cut short", base + "raw 5a3d31" + std::string(12, '0') + "010100" +
                                              std::string(72 + 24, '0') + "\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dibujo d(c.texto);
    const std::string antes = d.bytes();
    std::string ruta = d.ruta;
    EXPECT_EQ(OrdenarFicheroVexo(ruta.data()), 2);
    EXPECT_EQ(d.bytes(), antes);
    EXPECT_EQ(d.ficheros(), std::vector<std::string>{"hoja.bin"});
  }
  // A drawing that cannot be opened gives the same result as a damaged one.
  std::string ausente = "/no/such/folder/hoja.bin";
  EXPECT_EQ(OrdenarFicheroVexo(ausente.data()), 2);
}

// Records without points, of an unknown kind or with a status other than
// '=' and ' ' are not lines or texts: the pass steps over them by their
// counts and the compacted file leaves them out.
TEST(OrdenarFicheroVexo, StepsOverRecordsThatAreNeitherLinesNorTexts) {
  const std::string texto_uno = texto("code=\"1\"", "uno");
  const std::string linea_dos = linea("code=\"2\"", {"0 0 0", "1 1 1"});
  // Lengths here are in hex digits, two to a byte: 72 digits are 36 bytes, which complete the
  // 48-byte header after the first 12, and the 48 digits of bloque are 24 bytes.
  const std::string cabecera_resto(72, '0');  // header bytes 12 to 47
  const std::string bloque(48, '0');          // one point and one link
  // The text after the two raw records is the real check: if either were stepped over by a wrong
  // length, reading would resume in the middle of a record and the second copy of texto_uno would
  // not come out.
  Dibujo d(texto_uno + "record points=0\n  link 5 7 \"\"\nend\n" + linea_dos +
           // kind 'Z', one link, one point
           "raw 5a3d31" + std::string(12, '0') + "010100" + cabecera_resto + bloque + "\n" +
           // kind 'C', status 'x', one link, one point
           "raw 437831" + std::string(12, '0') + "010100" + cabecera_resto + bloque + "\n" + texto_uno);
  std::string ruta = d.ruta;
  EXPECT_EQ(OrdenarFicheroVexo(ruta.data()), 0);
  EXPECT_EQ(d.bytes(), bytes_de(linea_dos + texto_uno + texto_uno));
}

TEST(OrdenarFicheroVexo, AFailedWriteKeepsTheOriginal) {
  Dibujo d(texto("code=\"1\"", "uno") + linea("code=\"2\"", {"0 0 0", "1 1 1"}));
  const std::string antes = d.bytes();
  std::string ruta = d.ruta;
  {
    // Half the size makes the write fail after it has begun. The inner block limits the life of
    // this object to the call, so the checks below run after it is gone. Result 3 tells a failed
    // write from the 2 of a drawing that cannot be read.
    dibujo_prueba::LimiteDeTamano limite(antes.size() / 2);
    EXPECT_EQ(OrdenarFicheroVexo(ruta.data()), 3);
  }
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_EQ(d.ficheros(), std::vector<std::string>{"hoja.bin"});
}

// ---- DameMaxMinBIN and EstaEsteCodigo ----------------------------------------------

TEST(DameMaxMinBIN, WidensOverTheStoredExtentsOfLiveRecords) {
  // Values come as xmin, ymin, xmax, ymax. In the second row the line gives -3, -7, 10, 4 and the
  // stored extents of the 'A' record raise xmax to 20. The deleted line reaching 5000 leaves the
  // first row unchanged. With nothing live the starting values come back, minimum above maximum,
  // and the call still returns 0, so a caller has to test for that.
  struct Caso {
    const char* nombre;
    std::string texto;
    int32_t esperado[4];
  } casos[] = {
      {"a turned text alone", texto("code=\"1\"", "ab", {}, "0 0 0", "100 0 9000") +
                                  linea("code=\"2\" status=\" \"", {"-5000 -5000 0", "5000 5000 0"}),
       {-100, 0, 0, 199}},
      {"lines and an 'A' record", linea("code=\"1\"", {"-3 4 0", "10 -7 0"}) +
                                      "record kind=A code=\"9\" points=1\n extents 0 0 0 20 1 0\nend\n",
       {-3, -7, 20, 4}},
      {"nothing live", "", {INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dibujo d(c.texto);
    // Preset to values that no row expects, so an output left unwritten fails the comparison.
    int32_t v[4] = {1, 2, 3, 4};
    EXPECT_EQ(DameMaxMinBIN(d.ruta.c_str(), &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(std::vector<int32_t>(v, v + 4), std::vector<int32_t>(c.esperado, c.esperado + 4));
  }
  int32_t v[4];
  EXPECT_EQ(DameMaxMinBIN("/no/such/hoja.bin", &v[0], &v[1], &v[2], &v[3]), 1);
}

// Unlike the selection above, deleted records count: code 100 exists only in one. The sign of the
// code asked for is ignored, and 300 is not found because its link belongs to table 2.
TEST(EstaEsteCodigo, LooksAtEveryRecordMainAndTableOneCodes) {
  Dibujo d(linea("code=\"100\" status=\" \"", {"0 0 0", "1 1 1"}) +
           linea("code=\"1\"", {"0 0 0", "1 1 1"}, {"1 0 \"200\"", "2 0 \"300\""}) +
           "record kind=A code=\"400\" points=1\nend\n");
  struct Caso {
    int32_t codigo;
    int32_t esperado;
  } casos[] = {{100, 1}, {-100, 1}, {200, 1}, {300, 0}, {400, 1}, {5, 0}};
  for (const Caso& c : casos) {
    EXPECT_EQ(EstaEsteCodigo(d.ruta.c_str(), c.codigo), c.esperado) << c.codigo;
  }
  EXPECT_EQ(EstaEsteCodigo("/no/such/hoja.bin", 100), kCodigoNoLeido);
}

// ---- CambiarFecha and OrdenarAtrVexo ------------------------------------------------

TEST(CambiarFecha, RedatesLinesMoreThan100EncodedFromToday) {
  dibujo_prueba::ConRelojFijo reloj;  // today is 1100315
  // Needed because linea has no way to set the words, where the date is the first value.
  auto l = [](const std::string& cab, const std::string& palabras) {
    return "record " + cab + "\n  words " + palabras + "\n  point 0 0 0\n  point 10 10 10\nend\n";
  };
  // The distance is a plain subtraction of the encoded numbers: 1100315 - 1100215 = 100 is kept,
  // 1100315 - 1100214 = 101 is re-dated. It works in both directions, so 1100415 is kept too.
  // Re-dating also sets the second word to 0, as codes 2 and 6 show. Deleted lines and texts keep
  // their words however old they look.
  Dibujo d(l("code=\"1\"", "1100215 101010 0") +    // 100 apart: kept
           l("code=\"2\"", "1100214 101010 0") +    // 101 apart: re-dated
           l("code=\"3\"", "1100415 101010 7") +    // 100 ahead: kept
           l("code=\"4\" status=\" \"", "1000315 101010 0") + texto("code=\"5\"", "t", {}, "0 0 0", "1 2 3") +
           l("code=\"6\"", "0 5 0"));
  EXPECT_EQ(CambiarFecha(d.ruta.c_str()), 0);
  EXPECT_EQ(d.resumen(true),
            resumen_de_texto(l("code=\"1\"", "1100215 101010 0") + l("code=\"2\"", "1100315 0 0") +
                                 l("code=\"3\"", "1100415 101010 7") +
                                 l("code=\"4\" status=\" \"", "1000315 101010 0") +
                                 texto("code=\"5\"", "t", {}, "0 0 0", "1 2 3") + l("code=\"6\"", "1100315 0 0"),
                             true));
}

// Links sorted and rewritten in place: nothing moves, so offsets and
// ordinals stay; a text whose trimmed text needs fewer slots cannot be
// rewritten in place and stays as stored.
TEST(OrdenarAtrVexo, SortsLinksInPlaceAndMovesNothing) {
  // Links are ordered by table number first: 5, 1, 2 becomes 1, 2, 5. Text 2 would shrink from 15
  // characters to 11 and need fewer slots, so even its links stay unsorted; text 5 shrinks from 6
  // to 2 within the same slots and is both trimmed and sorted. The deleted line is skipped.
  Dibujo d(linea("code=\"1\"", {"0 0 0", "1 1 1"}, {"5 77 \"\"", "1 0 \"200\"", "2 3 \"\""}) +
           texto("code=\"2\"", "  abcdefghijk  ", {"3 1 \"\"", "1 0 \"9\""}) +
           texto("code=\"4\"", "  abcdefghijk  ") +
           texto("code=\"5\"", "  ab  ", {"3 1 \"\"", "1 0 \"9\""}) +
           linea("code=\"3\" status=\" \"", {"0 0 0", "1 1 1"}, {"5 1 \"\"", "1 0 \"2\""}));
  EXPECT_EQ(OrdenarAtrVexo(d.ruta.c_str()), 0);
  EXPECT_EQ(d.resumen(),
            resumen_de_texto(linea("code=\"1\"", {"0 0 0", "1 1 1"}, {"1 0 \"200\"", "2 3 \"\"", "5 77 \"\""}) +
                             texto("code=\"2\"", "  abcdefghijk  ", {"3 1 \"\"", "1 0 \"9\""}) +
                             texto("code=\"4\"", "  abcdefghijk  ") +
                             texto("code=\"5\"", "ab", {"1 0 \"9\"", "3 1 \"\""}) +
                             linea("code=\"3\" status=\" \"", {"0 0 0", "1 1 1"}, {"5 1 \"\"", "1 0 \"2\""})));
}

// Every live entity is rewritten: a line whose links are already in order
// gets its stale extents recomputed as its neighbour does.
TEST(OrdenarAtrVexo, RecomputesExtentsOfEntitiesWithLinksInOrder) {
  // The extents are given by hand so that they can contradict the points, and the links as raw
  // text so that their order can differ. Both records must end up identical, with the extents 0 0
  // 0 to 10 20 30 taken from their points.
  auto l = [](const std::string& extension, const std::string& enlaces) {
    return "record code=\"1\"\n  extents " + extension + "\n  point 0 0 0\n  point 10 20 30\n" + enlaces + "end\n";
  };
  Dibujo d(l("5 5 5 6 6 6", "  link 1 0 \"200\"\n  link 2 3 \"\"\n") + l("5 5 5 6 6 6", "  link 2 3 \"\"\n  link 1 0 \"200\"\n"));
  EXPECT_EQ(OrdenarAtrVexo(d.ruta.c_str()), 0);
  const std::string bien = l("0 0 0 10 20 30", "  link 1 0 \"200\"\n  link 2 3 \"\"\n");
  EXPECT_EQ(d.resumen(true), resumen_de_texto(bien + bien, true));
}

// ---- QuitaPuntosDobles ----------------------------------------------------------------

TEST(QuitaPuntosDobles, RemovesVerticesRepeatingXYOfListedLines) {
  // Only neighbouring vertices are compared, and z is ignored: 0 0 0 and 0 0 5 are a repeat, while
  // a line that returns to its start keeps all its points. The first vertex of a run stays. A
  // shortened line is appended and the old record marked deleted. When fewer than two points would
  // remain nothing is appended and all the points are counted, hence 3 and not 2 for three points
  // on one place. Code 0100 matches 100.
  struct Caso {
    const char* nombre;
    std::string antes;
    int32_t cuenta;
    std::string despues;
  } casos[] = {
      {"two repeats", linea("code=\"100\"", {"0 0 0", "0 0 5", "10 0 0", "10 0 0"}), 2,
       linea("code=\"100\" status=\" \"", {"0 0 0", "0 0 5", "10 0 0", "10 0 0"}) +
           linea("code=\"100\"", {"0 0 0", "10 0 0"})},
      {"one point: deleted in place", linea("code=\"0100\"", {"1 1 1"}), 1,
       linea("code=\"0100\" status=\" \"", {"1 1 1"})},
      {"all points on one place: deleted in place", linea("code=\"100\"", {"5 5 1", "5 5 2", "5 5 3"}), 3,
       linea("code=\"100\" status=\" \"", {"5 5 1", "5 5 2", "5 5 3"})},
      {"no repeat", linea("code=\"100\"", {"0 0 0", "1 0 0", "0 0 0"}), 0,
       linea("code=\"100\"", {"0 0 0", "1 0 0", "0 0 0"})},
      {"code not listed", linea("code=\"7\"", {"0 0 0", "0 0 0", "1 1 1"}), 0,
       linea("code=\"7\"", {"0 0 0", "0 0 0", "1 1 1"})},
      {"listed only as a secondary code", linea("code=\"8\"", {"0 0 0", "0 0 0"}, {"1 0 \"100\""}), 0,
       linea("code=\"8\"", {"0 0 0", "0 0 0"}, {"1 0 \"100\""})},
      {"beyond the given count", linea("code=\"300\"", {"0 0 0", "0 0 0"}), 0,
       linea("code=\"300\"", {"0 0 0", "0 0 0"})},
      {"texts untouched", texto("code=\"100\"", "x"), 0, texto("code=\"100\"", "x")},
      {"deleted lines untouched", linea("code=\"100\" status=\" \"", {"1 1 1"}), 0,
       linea("code=\"100\" status=\" \"", {"1 1 1"})},
  };
  // The array holds three codes but the calls pass a count of 2, so reading one too many would
  // make the 300 row fail.
  const int32_t codigos[] = {100, 200, 300};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    Dibujo d(c.antes);
    EXPECT_EQ(QuitaPuntosDobles(d.ruta.c_str(), codigos, 2), c.cuenta);
    EXPECT_EQ(d.resumen(), resumen_de_texto(c.despues));
  }
  // Zero and above are counts of removed points, so the failure has to be negative.
  EXPECT_EQ(QuitaPuntosDobles("/no/such/hoja.bin", codigos, 2), -2);
}

// ---- RenumerarDiredazivu ----------------------------------------------------------------

TEST(RenumerarDiredazivu, NumbersMatchingTextsInFileOrderAndAppendsThem) {
  // The counter advances only for live texts with code 50, main or in table 1: a, b and the long
  // text get 7, 8 and 9, while the line, the deleted text and code 51 use up no number. Each
  // original is marked deleted and its replacement appended with the same code, links and point.
  // The new texts match the code as well, so the pass must end at the records that were there at
  // the start, or it would number its own output again.
  Dibujo d(texto("code=\"50\"", "a") + linea("code=\"50\"", {"0 0 0", "1 1 1"}) +
           texto("code=\"9\"", "b", {"1 0 \"50\""}, "5 5 5") + texto("code=\"50\" status=\" \"", "x") +
           texto("code=\"51\"", "c") + texto("code=\"50\"", "a very long old text", {}, "9 9 9"));
  // The negative code selects the same texts as 50 would.
  EXPECT_EQ(RenumerarDiredazivu(d.ruta.c_str(), -50, 7), 0);
  EXPECT_EQ(d.resumen(),
            resumen_de_texto(texto("code=\"50\" status=\" \"", "a") + linea("code=\"50\"", {"0 0 0", "1 1 1"}) +
                             texto("code=\"9\" status=\" \"", "b", {"1 0 \"50\""}, "5 5 5") +
                             texto("code=\"50\" status=\" \"", "x") + texto("code=\"51\"", "c") +
                             texto("code=\"50\" status=\" \"", "a very long old text", {}, "9 9 9") +
                             texto("code=\"50\"", "7") + texto("code=\"9\"", "8", {"1 0 \"50\""}, "5 5 5") +
                             texto("code=\"50\"", "9", {}, "9 9 9")));
  EXPECT_EQ(RenumerarDiredazivu("/no/such/hoja.bin", 50, 1), 2);
}

}  // namespace
