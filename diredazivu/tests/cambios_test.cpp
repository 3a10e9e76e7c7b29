// Change-table edits: codes, texts, links and secondary codes changed in
// bulk from change tables and code lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cambios/cambios.h"
#include "dibujo_prueba.h"
#include "redtopo/patrones.h"
#include "vexo/codec.h"

namespace {

using dibujo_prueba::Dibujo;
using dibujo_prueba::resumen_de_texto;

// Builds one record in the text form that Dibujo and resumen_de_texto take. Each link string reads
// table, key and quoted code, so "1 0 \"100\"" is a secondary code and "5 77 \"\"" an attribute
// link without a code. The points string is pasted in as it stands, so a caller can put an extents
// line ahead of the points.
std::string linea(const std::string& cabecera, const std::vector<std::string>& enlaces = {},
                  const std::string& puntos = "  point 0 0 0\n  point 10 10 0\n") {
  std::string t = "record " + cabecera + "\n" + puntos;
  for (const auto& l : enlaces) t += "  link " + l + "\n";
  return t + "end\n";
}

// The content goes between the quotes unescaped: a test that needs a special byte writes the
// escape itself, as in "AB\\x00CD", and a bare quote in the content would end the text early.
std::string texto(const std::string& cabecera, const std::string& contenido,
                  const std::vector<std::string>& enlaces = {}, const std::string& punto = "0 0 0") {
  std::string t = "record kind=T " + cabecera + "\n  words 100 0 0\n  point " + punto + "\n  text \"" +
                  contenido + "\"\n";
  for (const auto& l : enlaces) t += "  link " + l + "\n";
  return t + "end\n";
}

// A drawing and a table in one folder; `aplica` runs an export on them.
struct Caso {
  // Goes into the failure trace. Tests that keep the name in an outer table leave it empty here.
  const char* nombre;
  std::string antes;
  std::string tabla;
  // The whole drawing expected after the run, in stored order. A record that an edit replaces
  // stays in its place with status " ", and its successor comes after all the original records.
  std::string despues;
};

// Runs one export on a fresh drawing and table, so no case sees another's edits. It compares
// summaries of whole drawings, which catches a record changed, added or dropped by mistake as well
// as a missing edit.
void comprueba(const Caso& c, const std::function<int32_t(const char*, const char*)>& exporta) {
  SCOPED_TRACE(c.nombre);
  Dibujo d(c.antes);
  const std::string tabla = d.escribe("cambios.txt", c.tabla);
  // Status 0 is expected even when no row applies: a skipped row or an unmatched code is not an
  // error.
  EXPECT_EQ(exporta(d.ruta.c_str(), tabla.c_str()), 0);
  EXPECT_EQ(d.resumen(), resumen_de_texto(c.despues));
}

// ---- CambCod --------------------------------------------------------------------

TEST(CambCod, ChangesMainAndLinkCodesWhateverTheTableForm) {
  // One record for each way a code can match or fail to match. The table row says 100, so "0100"
  // has to match by value, while the empty codes and the deleted record must come through
  // unchanged.
  const std::string antes =
      linea("code=\"100\"", {"1 0 \"100\"", "2 5 \"100\"", "5 77 \"\""}) +  // every code field
      linea("code=\"0100\"") +                                              // numeric comparison
      linea("code=\"\"", {"5 9 \"\""}) +                                    // no code anywhere
      linea("code=\"100\" status=\" \"") +                                  // deleted
      texto("code=\"100\"", "  abcdefghijk  ");                             // its text is left as it is
  // The records keep their number and order because the codes are changed in place. "0100" becomes
  // "200" and not "0200": the replaced code's own width is not carried over.
  const std::string despues =
      linea("code=\"200\"", {"1 0 \"200\"", "2 5 \"200\"", "5 77 \"\""}) + linea("code=\"200\"") +
      linea("code=\"\"", {"5 9 \"\""}) + linea("code=\"100\" status=\" \"") +
      texto("code=\"200\"", "  abcdefghijk  ");
  // All the table forms but the last must give the same result. A row with an unusable new code
  // does not count as the first row of its code: in "100 1234567" followed by "100 200" the first
  // is passed over and 100 becomes 200, whereas "100 200" followed by "100 300" stops at 200.
  const Caso casos[] = {
      {"line end after the last row", antes, "100 200\n", despues},
      {"no line end after the last row", antes, "100 200", despues},
      {"blank lines", antes, "\n  \n100 200\n\n", despues},
      {"CR LF and commas", antes, "100,200\r\n", despues},
      {"first row of a code wins", antes, "100 200\n100 300\n", despues},
      {"unreadable rows and code 0 ignored", antes, "abc def\n0 300\n100\n100 200\n", despues},
      {"a 7-digit new code is skipped", antes, "100 1234567\n100 200\n", despues},
      {"only a 7-digit new code", antes, "100 1234567\n", antes},
  };
  for (const Caso& c : casos) comprueba(c, CambCod);
}

// The code edits change the code bytes alone, in place: a text's block
// (a zero inside it, blanks around it) and every record's extents stay as
// stored, and no record is deleted or appended.
TEST(CambCod, ChangesTheCodeBytesAlone) {
  // Each record has something that rebuilding it would disturb: a zero byte inside the text,
  // blanks around the text, and extents 1 to 6 that do not fit points running from 0 to 10. A
  // recomputed box or a trimmed text would show up in the byte comparison.
  const std::string antes =
      texto("code=\"100\"", "AB\\x00CD", {"1 0 \"100\""}) + texto("code=\"100\"", "  ab  ") +
      linea("code=\"100\"", {"5 77 \"\""}, "  extents 1 2 3 4 5 6\n  point 0 0 0\n  point 10 10 0\n");
  const int32_t sin_clave = 1;  // mode 1: entities without the key code 999
  // The CambCodxAtr row reads code, table, key code, new code. No record here carries code 999, so
  // in mode 1 the row applies to all three records.
  const struct {
    const char* nombre;
    std::string tabla;
    std::function<int32_t(const char*, const char*)> exporta;
    bool enlaces;  // link codes change too
  } ediciones[] = {
      {"CambCod", "100 200\n", CambCod, true},
      {"CambCodxAtr", "100 0 999 200\n", [&](const char* d, const char* t) { return CambCodxAtr(d, t, &sin_clave); },
       false},
  };
  for (const auto& e : ediciones) {
    SCOPED_TRACE(e.nombre);
    Dibujo d(antes);
    // The expected bytes start as a copy of the drawing before the edit and are patched by hand.
    // Each replacement is as long as the field it covers, so the record offsets read at the start
    // stay right throughout the loop.
    std::string esperado = d.bytes();
    for (const vexo::Record& r : vexo::read_records(std::span(
             reinterpret_cast<const unsigned char*>(esperado.data()), esperado.size()))) {
      // The length is passed explicitly because a string built from the literal alone would stop
      // at the first zero, and the shorter replacement would shift all the bytes after it. The
      // zeros clear what is left of the old code.
      esperado.replace(r.offset + 2, vexo::kHeaderCodeField, std::string("200\0\0\0\0", vexo::kHeaderCodeField));
      // The links are the last thing in a record, so the first one is found by stepping back from
      // the record's end by the number of links times their size.
      std::size_t enlace = r.offset + vexo::record_size(r.header) - r.links.size() * vexo::kLinkSize;
      for (const vexo::Link& l : r.links) {
        // A link's code takes six bytes, starting at its sixth byte counted from zero. A link with
        // an empty code stays empty, and under CambCodxAtr the link codes keep the value 100 while
        // the main code changes.
        if (e.enlaces && !vexo::link_code_empty(l)) esperado.replace(enlace + 6, 6, std::string("200\0\0\0", 6));
        enlace += vexo::kLinkSize;
      }
    }
    ASSERT_EQ(e.exporta(d.ruta.c_str(), d.escribe("cambios.txt", e.tabla).c_str()), 0);
    // Compares raw bytes, not summaries, so a change in padding, extents or record order fails
    // too.
    EXPECT_EQ(d.bytes(), esperado);
  }
}

// A new code is written in the job's form, read from the whole drawing: six
// figures when a zero-padded code shows it, plain when a short plain code
// shows it or nothing does; never the form of the one code replaced.
TEST(Cambios, NewCodesTakeTheJobsForm) {
  const int32_t modo0 = 0;
  // How the form is decided, by example: "030101" shows a padded job, so 42 is written "000042";
  // "5101" shows a plain job, so 30101 stays "30101". "120101" and "999999" fill six figures
  // without a leading zero and fit either form, so a drawing with just those writes plainly.
  const struct {
    const char* nombre;
    std::function<int32_t(const char*, const char*)> exporta;
    // The drawing must hold every record that shows the form, including ones the table does not
    // touch: in the six-figure case "030101" has no row, yet it is what makes 42 and 43 come out
    // padded.
    Caso caso;
  } casos[] = {
      {"CambCod, a no-op row", CambCod,
       {"", linea("code=\"030101\"", {"1 0 \"030101\""}), "30101 30101\n",
        linea("code=\"030101\"", {"1 0 \"030101\""})}},
      {"CambCod, six-figure job", CambCod,
       {"", linea("code=\"120101\"", {"1 0 \"050151\""}) + linea("code=\"030101\""), "120101 42\n50151 43\n",
        linea("code=\"000042\"", {"1 0 \"000043\""}) + linea("code=\"030101\"")}},
      {"CambCod, plain job", CambCod,
       {"", linea("code=\"120101\"", {"1 0 \"120101\""}) + linea("code=\"5101\""), "120101 30101\n5101 30101\n",
        linea("code=\"30101\"", {"1 0 \"30101\""}) + linea("code=\"30101\"")}},
      {"CambCod, form unknown", CambCod,
       {"", linea("code=\"120101\"") + linea("code=\"999999\""), "120101 30101\n",
        linea("code=\"30101\"") + linea("code=\"999999\"")}},
      {"CambCod, padded and plain codes: the form of the code replaced", CambCod,
       {"", linea("code=\"030101\"") + linea("code=\"5101\""), "30101 42\n",
        linea("code=\"000042\"") + linea("code=\"5101\"")}},
      {"CambCodxAtr, six-figure job", [&](const char* d, const char* t) { return CambCodxAtr(d, t, &modo0); },
       {"", linea("code=\"030101\"", {"5 7 \"\""}), "30101 5 7 42\n", linea("code=\"000042\"", {"5 7 \"\""})}},
      {"CambCodxAtr, plain job", [&](const char* d, const char* t) { return CambCodxAtr(d, t, &modo0); },
       {"", linea("code=\"120101\"", {"5 7 \"\""}) + linea("code=\"5101\""), "120101 5 7 30101\n",
        linea("code=\"30101\"", {"5 7 \"\""}) + linea("code=\"5101\"")}},
      {"AnadirCodBorde, six-figure job", AnadirCodBorde,
       {"", linea("code=\"030101\""), "30101 50151\n",
        linea("code=\"030101\" status=\" \"") + linea("code=\"030101\"", {"1 0 \"050151\""})}},
      {"AnadirCodBorde, plain job", AnadirCodBorde,
       {"", linea("code=\"120101\"") + linea("code=\"5101\""), "120101 30101\n",
        linea("code=\"120101\" status=\" \"") + linea("code=\"5101\"") +
            linea("code=\"120101\"", {"1 0 \"30101\""})}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    comprueba(c.caso, c.exporta);
  }
}

// The job's form is read from the main codes of live records: a deleted
// record or a secondary link cannot flip it, and where live codes disagree
// the new code takes the form of the code it replaces (or, added as a
// secondary code, of the main code it joins). A drawing whose codes show
// no form writes plainly.
TEST(Cambios, AStrayCodeDoesNotFlipTheJobsForm) {
  const int32_t modo0 = 0;
  const struct {
    const char* nombre;
    std::string otras;  // the records after the edited line
    const char* codigo;  // the edited line's code
    // The codes as numbers, for the table rows. viejo is the value of codigo, so "030101" goes
    // with 30101 and the row has to match a padded code by value.
    int32_t viejo, nuevo;
    // The new code as it must be stored. The sign counts towards the six characters, so -42 in a
    // padded job is "-00042".
    const char* escrito;
  } dibujos[] = {
      {"a deleted record coded 7", linea("code=\"020101\"") + linea("code=\"7\" status=\" \""), "030101", 30101, 42,
       "000042"},
      {"a secondary code 5", linea("code=\"020101\"", {"1 0 \"5\""}), "030101", 30101, 42, "000042"},
      {"a code 0", linea("code=\"0\""), "030101", 30101, 42, "000042"},
      {"a negative new code", linea("code=\"020101\""), "030101", 30101, -42, "-00042"},
      {"a plain code replaced among padded ones", linea("code=\"030101\""), "5101", 5101, 42, "42"},
      {"a padded code only in a deleted record", linea("code=\"5101\"") + linea("code=\"030101\" status=\" \""),
       "120101", 120101, 42, "42"},
      {"no form shown", linea("code=\"999999\""), "120101", 120101, 30101, "30101"},
  };
  // Table 5 and key 7 are what the "5 7" columns of the CambCodxAtr row select in mode 0; without
  // this link the row would not apply.
  const std::string atributo = "5 7 \"\"";
  for (const auto& d : dibujos) {
    const std::string codigo = std::string("code=\"") + d.codigo + "\"";
    const std::string escrito = std::string("code=\"") + d.escrito + "\"";
    // The same row serves two exports: CambCod reads it as old and new code, AnadirCodBorde as the
    // code to look for and the secondary code to add.
    const std::string cambio = std::to_string(d.viejo) + " " + std::to_string(d.nuevo) + "\n";
    // All three exports must write the new code in the same form. The first two change the edited
    // line where it stands, ahead of the other records; AnadirCodBorde marks it deleted and adds
    // the copy after them, keeping the main code as it was written.
    const struct {
      const char* nombre;
      std::function<int32_t(const char*, const char*)> exporta;
      Caso caso;
    } casos[] = {
        {"CambCod", CambCod, {"", linea(codigo) + d.otras, cambio, linea(escrito) + d.otras}},
        {"CambCodxAtr", [&](const char* r, const char* t) { return CambCodxAtr(r, t, &modo0); },
         {"", linea(codigo, {atributo}) + d.otras,
          std::to_string(d.viejo) + " 5 7 " + std::to_string(d.nuevo) + "\n", linea(escrito, {atributo}) + d.otras}},
        {"AnadirCodBorde", AnadirCodBorde,
         {"", linea(codigo) + d.otras, cambio,
          linea(codigo + " status=\" \"") + d.otras + linea(codigo, {std::string("1 0 \"") + d.escrito + "\""})}},
    };
    for (const auto& c : casos) {
      SCOPED_TRACE(std::string(d.nombre) + ", " + c.nombre);
      comprueba(c.caso, c.exporta);
    }
  }
}

// In a plain job the changed codes, main and secondary, still match the
// plain pattern that the polygon-topology and line-network tools are given.
TEST(Cambios, NewCodesOfAPlainJobMatchTheToolsPatterns) {
  // Code "5101" makes this a plain job. Both rows lead to 30101, so one pattern can check both
  // records, and each record holds its old code as main and as secondary code.
  Dibujo d(linea("code=\"120101\"", {"1 0 \"120101\""}) + linea("code=\"5101\"", {"1 0 \"5101\""}));
  const std::string tabla = d.escribe("cambios.txt", "120101 30101\n5101 30101\n");
  ASSERT_EQ(CambCod(d.ruta.c_str(), tabla.c_str()), 0);
  const std::string bytes = testsupport::read_file(d.ruta);
  const std::vector<vexo::Record> registros =
      vexo::read_records({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  // A fatal check: the loop below proves nothing about records that are not there, and two records
  // also means the edit appended none.
  ASSERT_EQ(registros.size(), 2u);
  redtopo::ListaPatrones patrones;
  patrones.anade("30101");
  for (const vexo::Record& r : registros) {
    // A copy of the header with an unrelated code. Searching with it leaves the links as the one
    // place where "30101" can be found, so the secondary code is tested apart from the main code.
    vexo::Header otro = r.header;
    ASSERT_TRUE(vexo::set_code(otro, "7"));
    // A secondary code is a link of table 1, which has to count under both settings.
    for (const auto cuentan : {redtopo::EnlacesQueCuentan::kTablaPositiva, redtopo::EnlacesQueCuentan::kTablaUno}) {
      // The empty link list leaves the main code alone to match.
      EXPECT_TRUE(patrones.busca(r.header, {}, cuentan)) << vexo::code_text(r.header);
      EXPECT_TRUE(patrones.busca(otro, r.links, cuentan)) << vexo::code_text(r.links.at(0));
    }
  }
}

// ---- CambCodxAtr ------------------------------------------------------------------

TEST(CambCodxAtr, ChangesCodesOfEntitiesSelectedByLinkOrMissingCode) {
  // Rows read code, table, key, new code. In mode 0 the row needs a link with that table and key,
  // and later rows override earlier ones: 200 and then 300 leaves 300. In mode 1 the third column
  // is a code whose presence protects the entity, and the first row that applies wins: 200 and
  // then 300 leaves 200. In the protected case the table column says 5 although the link carrying
  // 500 is of table 1.
  struct CasoModo {
    Caso caso;
    int32_t modo;
  } casos[] = {
      {{"mode 0: the last row that applies decides", linea("code=\"100\"", {"5 7 \"\"", "6 8 \"\""}),
        "100 5 7 200\n100 6 8 300\n", linea("code=\"300\"", {"5 7 \"\"", "6 8 \"\""})},
       0},
      {{"mode 0: no such link", linea("code=\"100\"", {"5 8 \"\""}), "100 5 7 200\n",
        linea("code=\"100\"", {"5 8 \"\""})},
       0},
      {{"mode 1: carrying the key code keeps the code",
        linea("code=\"100\"", {"1 0 \"500\""}) + linea("code=\"100\""), "100 5 500 200\n",
        linea("code=\"100\"", {"1 0 \"500\""}) + linea("code=\"200\"")},
       1},
      {{"mode 1: the first row that applies decides", linea("code=\"100\""),
        "100 0 7 200\n100 0 8 300\n", linea("code=\"200\"")},
       1},
      {{"mode 1: a non-numeric table column reads as 0", linea("code=\"100\""), "100 - 500 200\n",
        linea("code=\"200\"")},
       1},
      {{"mode 0: a non-numeric table column is table 0", linea("code=\"100\"", {"0 7 \"\""}), "100 x 7 200\n",
        linea("code=\"200\"", {"0 7 \"\""})},
       0},
      {{"a new code beyond 6 characters is skipped", linea("code=\"100\"", {"5 7 \"\""}),
        "100 5 7 -123456\n", linea("code=\"100\"", {"5 7 \"\""})},
       0},
  };
  for (const CasoModo& c : casos) {
    // The export takes the mode by address, hence the wrapper that gives it the two-argument shape
    // comprueba calls.
    comprueba(c.caso, [&](const char* d, const char* t) { return CambCodxAtr(d, t, &c.modo); });
  }
}

// ---- CambTexto ---------------------------------------------------------------------

TEST(CambTexto, ReplacesMatchingTextsByNewTextEntities) {
  // '?' stands for exactly one character: "1?" takes "12" but neither "1" nor "123". "$mayor"
  // matches "calle mayor", and so would the "*" row after it, which must not be reached. The new
  // text keeps the code, links and point of the old one. The two UTF-8 bytes c3 b1 in the table
  // are stored as the single byte f1.
  const Caso casos[] = {
      {"pattern with '?'",
       texto("code=\"300\"", "12", {"5 1 \"\""}, "7 8 9") + texto("code=\"300\"", "1") +
           texto("code=\"300\"", "123") + texto("code=\"301\"", "12"),
       "300 1? X\n",
       texto("code=\"300\" status=\" \"", "12", {"5 1 \"\""}, "7 8 9") + texto("code=\"300\"", "1") +
           texto("code=\"300\"", "123") + texto("code=\"301\"", "12") +
           texto("code=\"300\"", "X", {"5 1 \"\""}, "7 8 9")},
      {"first matching row wins; quoted text; UTF-8 table",
       texto("code=\"300\"", "calle mayor"),
       "300 $mayor \"Calle Mayor\"\n300 * Y\n",
       texto("code=\"300\" status=\" \"", "calle mayor") + texto("code=\"300\"", "Calle Mayor")},
      {"Windows-1252 text from a UTF-8 table", texto("code=\"7\"", "Camino"), "7 Camino \"Cami\xc3\xb1o\"\n",
       texto("code=\"7\" status=\" \"", "Camino") + texto("code=\"7\"", "Cami\\xf1o")},
      {"lines are not texts", linea("code=\"300\""), "300 * X\n", linea("code=\"300\"")},
  };
  for (const Caso& c : casos) comprueba(c, CambTexto);
}

// ---- CambTextoxmslink ------------------------------------------------------------------

TEST(CambTextoxmslink, TakesTheKeyAsTextOrReportsTheCentroid) {
  // The numbers at the right are record indexes. The deleted record comes first on purpose: it is
  // counted, so the indexes in the task file start at 2 for the first reported text. "0300"
  // matches the table's 300 by value.
  Dibujo d(linea("code=\"1\" status=\" \"") +                              // 0
           texto("code=\"300\"", "x", {"5 1234 \"\""}, "1000 2000 3") +     // 1: becomes 1234
           texto("code=\"300\"", "y", {"6 1234 \"\""}, "-1500 0 0") +       // 2: other table
           texto("code=\"0300\"", "z", {}, "2000 4000 0") +                 // 3: no link
           texto("code=\"300\"", "w", {"5 1 \"\"", "5 2 \"\""}) +           // 4: two links
           texto("code=\"301\"", "v"));                                      // 5: no row
  // The first row of a code decides, so 300 belongs to table 5. Record 2 is linked to table 6 and
  // is reported even though the second row names that table.
  const std::string tabla = d.escribe("tabla.txt", "300 5\n300 6\n");
  // Reported coordinates are divided by the units, and the offset is then added to y alone: point
  // 2000 4000 0 becomes 2.000 4000004.000 0.000.
  const int32_t unidades = 1000, desplazamiento = 4000000;
  ASSERT_EQ(CambTextoxmslink(d.ruta.c_str(), tabla.c_str(), &unidades, &desplazamiento), 0);

  // The one good text, record 1, is replaced by a new text holding its key, 1234. The reported
  // texts stay as they were.
  EXPECT_EQ(d.resumen(),
            resumen_de_texto(linea("code=\"1\" status=\" \"") +
                             texto("code=\"300\" status=\" \"", "x", {"5 1234 \"\""}, "1000 2000 3") +
                             texto("code=\"300\"", "y", {"6 1234 \"\""}, "-1500 0 0") +
                             texto("code=\"0300\"", "z", {}, "2000 4000 0") +
                             texto("code=\"300\"", "w", {"5 1 \"\"", "5 2 \"\""}) + texto("code=\"301\"", "v") +
                             texto("code=\"300\"", "1234", {"5 1234 \"\""}, "1000 2000 3")));
  // Builds one expected task entry. The module is a parameter because the two kinds of report do
  // not carry the same one.
  auto con = [&](const std::string& modulo, const std::string& titulo, const std::string& punto, int indice) {
    return "<GotoPoint severity=\"2\" file=\"" + d.ruta + "\" module=\"" + modulo + "\" title=\"" + titulo +
           "\" point=\"" + punto + "\">\r\n<DrawingFile path=\"" + d.ruta + "\"><Entity index=\"" +
           std::to_string(indice) + "\" />\r\n</DrawingFile></GotoPoint>\r\n";
  };
  // For a text whose single link is of another table than its row names, as in record 2.
  const char* kSinEnlace = "El centroide no tiene un enlace con su tabla geographics";
  // For a text that does not have exactly one link: record 3 has none, record 4 has two.
  const char* kErroneo = "El centroide tiene un numero erroneo de atributos";
  EXPECT_EQ(testsupport::read_file(d.ruta + ".task.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
            "<tareas xmlns=\"http://vexora.invalid/tasks/v1.0\">\r\n" +
                con("Velantra Control de Bordes", kSinEnlace, "-1.500 4000000.000 0.000", 2) +
                con("CambTextoxmslink", kErroneo, "2.000 4000004.000 0.000", 3) +
                con("CambTextoxmslink", kErroneo, "0.000 4000000.000 0.000", 4) + "</tareas>\r\n");
  // Fails the test if xmllint is not installed, so the check below cannot be passed over silently.
  ASSERT_TRUE(testsupport::have_program("xmllint"));
  const auto r = testsupport::run_command({"xmllint", "--noout", d.ruta + ".task.xml"});
  EXPECT_EQ(r.status, 0) << r.output;
}

// A table column that is not a number reads as table 0, and that row is the
// first of its code.
TEST(CambTextoxmslink, ANonNumericTableColumnReadsAsTable0) {
  // The link is of table 0. If the "geo" row were skipped as unreadable, the second row would ask
  // for table 5 and the text would not be replaced.
  Dibujo d(texto("code=\"300\"", "x", {"0 1234 \"\""}));
  const std::string tabla = d.escribe("tabla.txt", "300 geo\n300 5\n");
  const int32_t unidades = 1000, desplazamiento = 0;
  ASSERT_EQ(CambTextoxmslink(d.ruta.c_str(), tabla.c_str(), &unidades, &desplazamiento), 0);
  EXPECT_EQ(d.resumen(), resumen_de_texto(texto("code=\"300\" status=\" \"", "x", {"0 1234 \"\""}) +
                                          texto("code=\"300\"", "1234", {"0 1234 \"\""})));
}

// A change table that is the task file's path is not emptied: 99, the
// drawing and the table as they were.
TEST(CambTextoxmslink, ATableAtTheTaskFilesPathIsRefused) {
  Dibujo d(texto("code=\"300\"", "x", {"5 1234 \"\""}));
  // This name has to equal the drawing's path plus ".task.xml" for the clash to happen, so it
  // depends on the file name Dibujo gives its drawing.
  const std::string tabla = d.escribe("hoja.bin.task.xml", "300 5\n");
  const std::string antes = d.bytes();
  const int32_t unidades = 1000, desplazamiento = 0;
  // The row and the link would otherwise turn "x" into 1234, so the unchanged drawing below shows
  // that the refusal comes before any edit.
  EXPECT_EQ(CambTextoxmslink(d.ruta.c_str(), tabla.c_str(), &unidades, &desplazamiento), 99);
  EXPECT_EQ(testsupport::read_file(tabla), "300 5\n");
  EXPECT_EQ(d.bytes(), antes);
}

TEST(CambTextoxmslink, AMissingTableLeavesAWellFormedEmptyTaskFile) {
  Dibujo d(texto("code=\"300\"", "x", {"5 1234 \"\""}));
  const std::string antes = d.bytes();
  const int32_t unidades = 1000, desplazamiento = 0;
  // The task file is expected even though the call fails: its opening and closing tags are written
  // with no entries between them. A missing table gives 97 here.
  EXPECT_EQ(CambTextoxmslink(d.ruta.c_str(), d.dir.file("no.txt").c_str(), &unidades, &desplazamiento), 97);
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_EQ(testsupport::read_file(d.ruta + ".task.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
            "<tareas xmlns=\"http://vexora.invalid/tasks/v1.0\">\r\n</tareas>\r\n");
  ASSERT_TRUE(testsupport::have_program("xmllint"));
  EXPECT_EQ(testsupport::run_command({"xmllint", "--noout", d.ruta + ".task.xml"}).status, 0);
}

// ---- CambRegistro --------------------------------------------------------------------------

TEST(CambRegistro, RepointsLinksOtherThanSecondaryCodesAndCountsWhatWasStored) {
  // The links cover each outcome: two that match, one of them with a code that must survive, a
  // secondary code, a different key, and one in a deleted record.
  Dibujo d(linea("code=\"1\"", {"5 77 \"\"", "1 0 \"200\"", "5 77 \"300\"", "5 78 \"\""}) +
           texto("code=\"2\"", "  abcdefghijk  ", {"5 77 \"\""}) +
           linea("code=\"3\" status=\" \"", {"5 77 \"\""}));
  // Rows read old table, old key, new table, new key. The "1 0" row must leave the secondary code
  // "200" alone, and the first "5 77" row wins, so those links go to 6 88 and not to 7 99.
  const std::string tabla = d.escribe("tabla.txt", "\n1 0 9 9\n5 77 6 88\n5 77 7 99\n");
  // Starts at a value no count can have, so a run that does not set it is noticed.
  int32_t cambiados = -1;
  EXPECT_EQ(CambRegistro(d.ruta.c_str(), tabla.c_str(), &cambiados), 0);
  // Counts links, not records: two in the line and one in the text. The deleted record's link is
  // neither changed nor counted.
  EXPECT_EQ(cambiados, 3);
  // The line is changed in place, but the text is marked deleted and stored again at the end,
  // without the blanks around its content.
  EXPECT_EQ(d.resumen(),
            resumen_de_texto(linea("code=\"1\"", {"6 88 \"\"", "1 0 \"200\"", "6 88 \"300\"", "5 78 \"\""}) +
                             texto("code=\"2\" status=\" \"", "  abcdefghijk  ", {"5 77 \"\""}) +
                             linea("code=\"3\" status=\" \"", {"5 77 \"\""}) +
                             texto("code=\"2\"", "abcdefghijk", {"6 88 \"\""})));
}

// ---- secondary codes and links ------------------------------------------------------------

TEST(AnadirCodBorde, AddsSecondaryCodesToEntitiesCarryingTheCode) {
  // The replacement keeps the first attribute link and the existing secondary codes: of 5 77 and 6
  // 88, just 5 77 remains, followed by the new 900. Presence is tested on the entity as it was
  // read, so an entity that already has 900 is not rewritten, yet two equal rows add 900 twice.
  const Caso casos[] = {
      {"already there: nothing rewritten", linea("code=\"100\"", {"1 0 \"900\""}), "100 900\n",
       linea("code=\"100\"", {"1 0 \"900\""})},
      {"main code; the first attribute link kept",
       linea("code=\"100\"", {"5 77 \"\"", "6 88 \"\""}), "100 900\n",
       linea("code=\"100\" status=\" \"", {"5 77 \"\"", "6 88 \"\""}) +
           linea("code=\"100\"", {"5 77 \"\"", "1 0 \"900\""})},
      {"secondary code; rows tested on the entity as loaded", linea("code=\"7\"", {"1 0 \"100\""}),
       "100 900\n100 900\n",
       linea("code=\"7\" status=\" \"", {"1 0 \"100\""}) +
           linea("code=\"7\"", {"1 0 \"100\"", "1 0 \"900\"", "1 0 \"900\""})},
      {"blank rows and codes beyond 6 characters skipped", linea("code=\"100\""), "\n100 1000000\n",
       linea("code=\"100\"")},
  };
  for (const Caso& c : casos) comprueba(c, AnadirCodBorde);
}

TEST(BorrarCodigoSecundario, RemovesEveryIncompatibleSecondaryCode) {
  // For row "500 600", an entity with secondary code 500 loses each secondary 600, wherever it
  // stands. The adjacent pair would catch a scan that skips the link after a removed one, and the
  // 600 ahead of 500 one that starts at the match. A main code 500 does not trigger the row.
  const Caso casos[] = {
      {"the main code is not examined", linea("code=\"500\"", {"1 0 \"600\""}), "500 600\n",
       linea("code=\"500\"", {"1 0 \"600\""})},
      {"adjacent ones, and one before the code",
       linea("code=\"1\"", {"1 0 \"600\"", "1 0 \"500\"", "1 0 \"600\"", "1 0 \"600\"", "1 0 \"700\""}),
       "500 600\n",
       linea("code=\"1\" status=\" \"", {"1 0 \"600\"", "1 0 \"500\"", "1 0 \"600\"", "1 0 \"600\"", "1 0 \"700\""}) +
           linea("code=\"1\"", {"1 0 \"500\"", "1 0 \"700\""})},
      {"without the code nothing goes", linea("code=\"1\"", {"1 0 \"600\""}), "500 600\n",
       linea("code=\"1\"", {"1 0 \"600\""})},
  };
  for (const Caso& c : casos) comprueba(c, BorrarCodigoSecundario);
}

TEST(BorrarAtrxCod, ListedEntitiesLoseEveryLink) {
  // An entity is listed through its main code or a secondary one. The second record loses the very
  // link that listed it and is left with main code 7. The replacements follow all the originals,
  // in the originals' order.
  const Caso casos[] = {
      {"main and secondary codes",
       linea("code=\"100\"", {"5 77 \"\"", "1 0 \"9\""}) + linea("code=\"7\"", {"1 0 \"100\""}) +
           linea("code=\"8\"", {"5 1 \"\""}),
       "100\n",
       linea("code=\"100\" status=\" \"", {"5 77 \"\"", "1 0 \"9\""}) +
           linea("code=\"7\" status=\" \"", {"1 0 \"100\""}) + linea("code=\"8\"", {"5 1 \"\""}) +
           linea("code=\"100\"") + linea("code=\"7\"")},
  };
  for (const Caso& c : casos) comprueba(c, BorrarAtrxCod);
}

TEST(BorrarAtrACod, RemovesTheAttributeLinksOfACode) {
  // The table text is empty because this export reads its code from an argument. In the second
  // case the entity is still rewritten, as a deleted record and an identical copy, though none of
  // its links go. In the third, the link goes because it carries code 100 in a table other than 1.
  const Caso casos[] = {
      {"main code loses its attribute link", linea("code=\"100\"", {"5 77 \"\""}), "",
       linea("code=\"100\" status=\" \"", {"5 77 \"\""}) + linea("code=\"100\"")},
      {"a secondary code stays, and the attribute link",
       linea("code=\"200\"", {"5 77 \"\"", "1 0 \"100\""}), "",
       linea("code=\"200\" status=\" \"", {"5 77 \"\"", "1 0 \"100\""}) +
           linea("code=\"200\"", {"5 77 \"\"", "1 0 \"100\""})},
      {"a link of another table carrying the code goes", linea("code=\"200\"", {"3 9 \"100\""}), "",
       linea("code=\"200\" status=\" \"", {"3 9 \"100\""}) + linea("code=\"200\"")},
      {"other codes untouched", linea("code=\"200\"", {"5 77 \"\""}), "", linea("code=\"200\"", {"5 77 \"\""})},
  };
  const int32_t codigo = 100;
  // comprueba still writes a table file and passes its path; the wrapper drops it.
  for (const Caso& c : casos) comprueba(c, [&](const char* d, const char*) { return BorrarAtrACod(d, &codigo); });
}

// ---- statuses ----------------------------------------------------------------------------

TEST(Cambios, ReportTheFirstMissingInputInTheirOwnOrder) {
  struct CasoEstado {
    const char* nombre;
    std::function<int32_t(const char*, const char*)> exporta;
    // Expected statuses with both inputs missing, the table alone, and the drawing alone. The
    // first shows which input is checked first: CambCod gives 1, its status for the table, while
    // CambTexto gives 99, its status for the drawing.
    int32_t ambos, sin_tabla, sin_dibujo;
  } casos[] = {
      {"CambCod", CambCod, 1, 1, 99},
      {"CambCodxAtr", [](const char* d, const char* t) { int32_t m = 0; return CambCodxAtr(d, t, &m); }, 1, 1, 99},
      {"CambTexto", CambTexto, 99, 1, 99},
      {"CambRegistro", [](const char* d, const char* t) { int32_t n = 0; return CambRegistro(d, t, &n); }, 1, 1, 99},
      {"AnadirCodBorde", AnadirCodBorde, 98, 1, 98},
      {"BorrarCodigoSecundario", BorrarCodigoSecundario, 98, 1, 98},
      {"BorrarAtrxCod", BorrarAtrxCod, 98, 1, 98},
  };
  Dibujo d(linea("code=\"100\""));
  const std::string tabla = d.escribe("tabla.txt", "100 200\n");
  const std::string no_dibujo = d.dir.file("no.bin"), no_tabla = d.dir.file("no.txt");
  // No call gets both a real drawing and a real table, so no export can edit the shared drawing
  // and the order of the cases does not matter.
  for (const CasoEstado& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(c.exporta(no_dibujo.c_str(), no_tabla.c_str()), c.ambos);
    EXPECT_EQ(c.exporta(d.ruta.c_str(), no_tabla.c_str()), c.sin_tabla);
    EXPECT_EQ(c.exporta(no_dibujo.c_str(), tabla.c_str()), c.sin_dibujo);
  }
  const int32_t codigo = 100;
  // Checked apart from the others because it takes no table, so a missing drawing is the one case
  // to test.
  EXPECT_EQ(BorrarAtrACod(no_dibujo.c_str(), &codigo), 98);
}

}  // namespace
