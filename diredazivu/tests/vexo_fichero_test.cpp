// CFicheroVexo and the free record writers; a whole edit round trip.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vexo/fichero_vexo.h"
#include "vexo/registros_vexo.h"
#include "vexo_prueba.h"

namespace {

using vexo_prueba::ConRelojFijo;
using vexo_prueba::Dibujo;

using vexo_prueba::kBase;

// A raw header in the text form: kind, status, point count; the rest zero.
std::string cabecera_cruda(const char* tipo_estado_hex, int puntos, std::size_t bytes = 48) {
  static const char* kHex = "0123456789abcdef";
  // Kind and status fill two bytes; the zeros take the header up to byte 10, where the point count
  // begins.
  std::string hex = std::string(tipo_estado_hex) + std::string(14, '0') + "00";
  // The count goes in little-endian, low byte first and high nibble first within each byte: 1
  // point gives "0100", 15001 (0x3a99) would give "993a".
  hex += kHex[(puntos >> 4) & 15];
  hex += kHex[puntos & 15];
  hex += kHex[(puntos >> 12) & 15];
  hex += kHex[(puntos >> 8) & 15];
  hex += std::string(72, '0');
  return "raw " + hex.substr(0, 2 * bytes) + "\n";
}

// The record takes 48 + 12 * puntos bytes, since there are no links: 15000 points make 180048
// bytes, which is where the load stops in the case that uses it.
std::string linea_de(int puntos) {
  std::string t = "record code=\"1\"\n";
  for (int i = 0; i < puntos; ++i) t += "  point " + std::to_string(i) + " 0 0\n";
  return t + "end\n";
}

// Every opening refuses a drawing it does not read whole and says why; only
// the opening for a repair loads the part that reads.
TEST(VexoFichero, OpeningsRefuseADamagedDrawingARepairLoadsUpToTheDamage) {
  struct Caso {
    const char* nombre;
    std::string texto;
    // Entities loaded by the opening for a repair; the other openings keep none when the drawing
    // is damaged.
    std::size_t entidades;
    bool danado;
    // Where the load stopped. A record cut after its first whole point still counts as an entity,
    // and `fin` falls at the cut (204 + 70). One cut right after its header, with no point read,
    // is not loaded, and `fin` stays at its start, 204.
    std::size_t fin;
    // Why a record was refused, as opposed to `corte`, which tells in which block the bytes ran
    // out. In this table a case has one or the other, or neither when the drawing is whole.
    int resultado;
    vexo::CutIn corte;
  } casos[] = {
      {"empty file", "", 0, false, 0, vexo::kNothingRead, vexo::CutIn::kNone},
      {"whole file", kBase, 3, false, 204, vexo::kNothingRead, vexo::CutIn::kNone},
      {"one record without points", "record points=0\nend\n", 0, true, 0, vexo::kNoPoints,
       vexo::CutIn::kNone},
      {"cut inside a header", kBase + cabecera_cruda("433d", 1, 20), 3, true,
       204, vexo::kNothingRead, vexo::CutIn::kHeader},
      {"header without its points", kBase + "record\n point 1 1 1\n cut 48\nend\n", 3, true, 204,
       vexo::kNothingRead, vexo::CutIn::kPoints},
      {"cut inside the point block", kBase + "record\n point 1 1 1\n point 2 2 2\n cut 70\nend\n", 4,
       true, 204 + 70, vexo::kNothingRead, vexo::CutIn::kPoints},
      {"cut inside the link block", kBase + "record\n point 1 1 1\n link 1 0 \"5\"\n cut 61\nend\n", 4,
       true, 204 + 61, vexo::kNothingRead, vexo::CutIn::kLinks},
      {"15000 points, then 15001", linea_de(15000) + linea_de(15001) + linea_de(1), 1, true,
       48 + 12 * 15000, vexo::kTooManyPoints, vexo::CutIn::kNone},
      {"bad kind in the middle", "record\n point 1 1 1\nend\n" + cabecera_cruda("5a3d", 1) + kBase, 1,
       true, 60, vexo::kBadKind, vexo::CutIn::kNone},
      {"bad status", "record status=\"?\"\n point 1 1 1\nend\n" + kBase, 0, true, 0, vexo::kBadStatus,
       vexo::CutIn::kNone},
  };
  for (const Caso& c : casos) {
    Dibujo d(c.texto);
    using Abre = bool (CFicheroVexo::*)(const std::string&);
    // The three openings share one signature, so a member pointer runs them through the same
    // checks, each on a new object so that no state carries over from the last.
    for (const Abre abre : {&CFicheroVexo::Abre, &CFicheroVexo::AbreParaLeer, &CFicheroVexo::AbreParaReemplazar}) {
      CFicheroVexo f;
      EXPECT_EQ((f.*abre)(d.ruta), !c.danado) << c.nombre;
      EXPECT_EQ(f.Danado(), c.danado) << c.nombre;
      // The end of the load is still reported after a refused opening, although the entities and
      // the descriptor are already gone.
      EXPECT_EQ(f.FinDeCarga().offset, c.fin) << c.nombre;
      if (c.danado) {
        EXPECT_TRUE(f.entidades.empty()) << c.nombre;
        EXPECT_EQ(f.descriptor, -1) << c.nombre;
      }
    }
    CFicheroVexo f;
    // The repair opening succeeds in each case, even when nothing could be loaded, so its return
    // value does not tell damage apart; Danado() does.
    ASSERT_TRUE(f.AbreParaReparar(d.ruta)) << c.nombre;
    EXPECT_EQ(f.entidades.size(), c.entidades) << c.nombre;
    EXPECT_EQ(f.Danado(), c.danado) << c.nombre;
    EXPECT_EQ(f.FinDeCarga().offset, c.fin) << c.nombre;
    EXPECT_EQ(f.FinDeCarga().result, c.resultado) << c.nombre;
    EXPECT_EQ(f.FinDeCarga().cut, c.corte) << c.nombre;
  }
}

TEST(VexoFichero, AbreKeepsOffsetsAndTheCutRecordsZeros) {
  // The last record needs 48 + 2 * 12 = 72 bytes and is cut at 68, so the four bytes of the last z
  // are absent.
  Dibujo d(kBase + "record code=\"5\"\n point 1 2 3\n point 4 5 6\n cut 68\nend\n");
  CFicheroVexo f;
  ASSERT_TRUE(f.AbreParaReparar(d.ruta));
  ASSERT_EQ(f.entidades.size(), 4u);
  std::vector<int32_t> offsets;
  for (const auto& e : f.entidades) offsets.push_back(e->offset);
  // Each offset is the sum of the sizes before it: 84, then 84 + 72 = 156, then 156 + 48 = 204.
  // The 'A' record advances by 48 bytes only, although its header gives one link and two points.
  EXPECT_EQ(offsets, (std::vector<int32_t>{0, 84, 156, 204}));
  EXPECT_EQ(f.entidades[2]->Tipo(), 'A');
  // The coordinate that could not be read comes out as 0 instead of the 6 written in the text; the
  // five before it survive.
  EXPECT_EQ(f.entidades[3]->puntos, (PuntosVexo{{1, 2, 3}, {4, 5, 0}}));
  // `cut_offset` is the start of the cut record, not the byte where the data ran out.
  EXPECT_EQ(f.FinDeCarga().cut_offset, 204u);
  EXPECT_EQ(f.ruta, d.ruta);
  EXPECT_GE(f.descriptor, 0);
  f.Cierra();
  EXPECT_TRUE(f.entidades.empty());
  EXPECT_EQ(f.descriptor, -1);
}

TEST(VexoFichero, AbreFindsTheFileWhateverTheCaseAndNeverCreates) {
  Dibujo d(kBase, "Hoja.BIN");
  CFicheroVexo f;
  // The file on disk is "Hoja.BIN"; the name asked for differs from it only in case.
  EXPECT_TRUE(f.Abre(d.dir.file("hoja.bin")));
  EXPECT_EQ(f.entidades.size(), 3u);
  CFicheroVexo g;
  EXPECT_FALSE(g.Abre(d.dir.file("otra.bin")));
  // A failed opening must not leave an empty file behind, because an empty file opens as a whole
  // drawing with no entities.
  EXPECT_NE(::access(d.dir.file("otra.bin").c_str(), F_OK), 0);
  EXPECT_EQ(g.descriptor, -1);
}

TEST(VexoFichero, BuscaOffset) {
  Dibujo d(kBase);
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(d.ruta));
  struct Caso {
    int32_t offset;
    // Offsets match only at the start of a record: 5 lies inside the first one and 204 is the end
    // of the file, so both give -1.
    int indice;
  } casos[] = {{0, 0}, {84, 1}, {156, 2}, {5, -1}, {204, -1}};
  for (const Caso& c : casos) EXPECT_EQ(f.BuscaOffset(c.offset), c.indice) << c.offset;

  ASSERT_EQ(f.entidades[1]->Borra(f.descriptor), kGrabado);
  EXPECT_EQ(f.BuscaOffset(84), -1);
  // Borra sets the entity's own offset to -1 but leaves the entity in the list, so a search for -1
  // finds it at index 1.
  EXPECT_EQ(f.BuscaOffset(-1), 1);
  f.entidades[0]->offset = -1;
  // With two entities at -1 the first in the list wins. The search also has to cope with offsets
  // that are out of order, as the next check shows.
  EXPECT_EQ(f.BuscaOffset(-1), 0);
  EXPECT_EQ(f.BuscaOffset(156), 2);
}

TEST(VexoFichero, CopiaActivasWritesTheLiveRecords) {
  // Records 2 and 4 have a blank status, so they are deleted. The three live ones take 60, 48 and
  // 72 bytes, hence the 180 bytes of the copy.
  Dibujo d(R"(
record code="1"
  point 1 1 1
end
record status=" " code="2"
  point 2 2 2
end
record kind=A code="3"
end
record kind=A status=" " code="4"
end
record kind=T code="5"
  words 10 0 0
  point 0 0 0
  text "  ab  "
end
)");
  CFicheroVexo f;
  const std::string destino = d.dir.file("copia.bin");
  // The target already holds other bytes, so the copy must replace them, not add to them.
  testsupport::write_file(destino, "previous content");
  ASSERT_TRUE(f.CopiaActivas(d.ruta, destino));
  EXPECT_GE(f.descriptor, 0);  // the source stays open
  // Offsets are assigned anew without the deleted records. The text loses its outer blanks, and
  // its extents follow from the two characters left: 2 * 10 wide and 10 high.
  EXPECT_EQ(vexotext::dump_file(destino), R"(# drawing file of 180 bytes
record offset=0 index=0 kind=C status="=" code="1" links=0 points=1
  extents 1 1 1 1 1 1
  words 0 0 0
  point 1 1 1
end
record offset=60 index=1 kind=A status="=" code="3" links=0 points=1
  extents 0 0 0 0 0 0
  words 0 0 0
end
record offset=108 index=2 kind=T status="=" code="5" links=0 points=2
  extents 0 0 0 20 10 0
  words 10 0 0
  point 0 0 0
  text "ab"
end
# end of file at offset 180: every record loaded
)");
}

TEST(VexoFichero, CopiaActivasRefusesWhatItCannotDoSafely) {
  Dibujo d(kBase);
  const std::string antes = d.bytes();
  CFicheroVexo f;
  // Source and target being one file has to be noticed before the target is written, or the
  // drawing would be lost; the bytes are compared below for that reason.
  EXPECT_FALSE(f.CopiaActivas(d.ruta, d.ruta));
  EXPECT_FALSE(f.CopiaActivas(d.ruta, d.dir.file("HOJA.bin")));  // the same file by another case
  EXPECT_EQ(d.bytes(), antes);
  EXPECT_FALSE(f.CopiaActivas(d.dir.file("nada.bin"), d.dir.file("copia.bin")));
  EXPECT_EQ(testsupport::read_file(d.dir.file("copia.bin")), "");

  // A damaged source is not copied: the target keeps what it held, and the
  // load says why.
  Dibujo cortado(kBase + "raw 433d31");
  // A target with content shows that the source is judged before the target is touched.
  testsupport::write_file(cortado.dir.file("copia.bin"), "una copia anterior");
  EXPECT_FALSE(f.CopiaActivas(cortado.ruta, cortado.dir.file("copia.bin")));
  EXPECT_TRUE(f.Danado());
  // The load ends at 204, where the three stray bytes begin.
  EXPECT_EQ(f.FinDeCarga().offset, antes.size());
  EXPECT_EQ(testsupport::read_file(cortado.dir.file("copia.bin")), "una copia anterior");
}

TEST(VexoFichero, NuevoTexto) {
  std::vector<CEnlace> enlaces(1);
  enlaces[0].table = 3;
  enlaces[0].mslink = 44;
  // The last three numbers go to words[0], words[1] and words[2] in that order; the text is
  // trimmed and the z of the point reaches the extents.
  auto t = nuevo_texto("123", "  Río  ", {100, 200, 5}, enlaces, 10, 2, 9000);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->Tipo(), 'T');
  EXPECT_EQ(t->Estado(), '=');
  EXPECT_EQ(t->Codigo(), "123");
  EXPECT_EQ(t->NumEnlaces(), 1);
  EXPECT_EQ(t->DameTexto(), "Río");
  // -1 means that the entity has no place in a file yet.
  EXPECT_EQ(t->offset, -1);
  EXPECT_EQ(t->cabecera.words[0], 10);
  EXPECT_EQ(t->cabecera.words[1], 2);
  EXPECT_EQ(t->cabecera.words[2], 9000);
  EXPECT_EQ(t->cabecera.extents.min_z, 5);

  // A code of seven characters is refused with a null pointer, not shortened; six still fit, as
  // the code "ERROR1" of the error markers shows.
  EXPECT_EQ(nuevo_texto("1234567", "x", {0, 0, 0}, {}, 1, 0, 0), nullptr);
  EXPECT_EQ(nuevo_texto("1", std::string(vexo::kMaxTextLength + 1, 'x').c_str(), {0, 0, 0}, {}, 1,
                        0, 0),
            nullptr);
  // 256 is one more link than a single byte can count.
  std::vector<CEnlace> demasiados(256);
  EXPECT_EQ(nuevo_texto("1", "x", {0, 0, 0}, demasiados, 1, 0, 0), nullptr);
}

TEST(VexoFichero, BorraRegistroWhateverTheKind) {
  struct Caso {
    // 200 is inside the 204-byte file but leaves only 4 bytes, too few for a 48-byte header; -1 is
    // no position at all.
    int32_t offset;
    int resultado;
  } casos[] = {{0, kGrabado}, {84, kGrabado}, {156, kGrabado}, {200, kRegistroIlegible},
               {-1, kRegistroIlegible}};
  for (const Caso& c : casos) {
    Dibujo d(kBase);
    std::string esperado = d.bytes();
    // Deleting changes one byte, the status that follows the kind. The condition matters: for
    // offset -1 the index would be 0, and the expected bytes would wrongly lose the kind of the
    // first record.
    if (c.resultado == kGrabado) esperado[c.offset + 1] = ' ';
    EXPECT_EQ(borra_registro(c.offset, d.fd), c.resultado) << c.offset;
    EXPECT_EQ(d.bytes(), esperado) << c.offset;
  }
}

TEST(VexoFichero, ErrorMarkersAreAppendedToTheStream) {
  Dibujo d(kBase);
  // "r+b" keeps the content and starts at position 0, yet the first marker lands at 204, so the
  // writer itself has to move to the end.
  std::FILE* salida = std::fopen(d.ruta.c_str(), "r+b");
  ASSERT_TRUE(salida);
  // Each marker runs from the centre to a corner of the square, round the other corners and back
  // to the centre. The kind picks the first corner and the digit of the code, 0 giving ERROR1. Six
  // points take 48 + 72 = 120 bytes, so they start at 204, 324 and 444.
  for (int16_t tipo : {0, 1, 2}) EXPECT_TRUE(escribe_marca_error({100, 100, 7}, 10, tipo, salida));
  // An unknown kind must write nothing: the dump ends at 564, right after the third marker.
  EXPECT_FALSE(escribe_marca_error({100, 100, 7}, 10, 3, salida));
  // Closing flushes the stream; before that the dump could miss buffered bytes.
  std::fclose(salida);
  const std::string volcado = d.volcado();
  const std::string esperado = R"(record offset=204 index=3 kind=C status="=" code="ERROR1" links=0 points=6
  extents 90 90 7 110 110 7
  words 0 0 0
  point 100 100 7
  point 90 110 7
  point 110 110 7
  point 110 90 7
  point 90 90 7
  point 100 100 7
end
record offset=324 index=4 kind=C status="=" code="ERROR2" links=0 points=6
  extents 90 90 7 110 110 7
  words 0 0 0
  point 100 100 7
  point 110 110 7
  point 110 90 7
  point 90 90 7
  point 90 110 7
  point 100 100 7
end
record offset=444 index=5 kind=C status="=" code="ERROR3" links=0 points=6
  extents 90 90 7 110 110 7
  words 0 0 0
  point 100 100 7
  point 110 90 7
  point 90 90 7
  point 90 110 7
  point 110 110 7
  point 100 100 7
end
# end of file at offset 564: every record loaded
)";
  // The dump also lists the three records of kBase, so only its tail is compared.
  ASSERT_NE(volcado.find(esperado), std::string::npos) << volcado;
}

// Build a drawing from text, edit it through the library, dump it.
TEST(VexoFichero, EditRoundTrip) {
  // The new line below is stamped with the clock's date and time, so the expected words 1100315
  // and 140509 depend on this object living until that line is saved.
  ConRelojFijo reloj;
  Dibujo d(R"(
record code="100"
  words 1000101 120000 0
  point 0 0 0
  point 10 0 0
  link 5 77 ""
end
record kind=T code="200"
  words 10 0 0
  point 50 50 0
  text "uno"
end
record code="300"
  point 7 7 7
end
)");
  {
    CFicheroVexo f;
    ASSERT_TRUE(f.Abre(d.ruta));
    ASSERT_FALSE(f.Danado());
    ASSERT_EQ(f.entidades.size(), 3u);
    // Recode the line and give it a secondary code: counts change, so the
    // old record is deleted and the changed one appended.
    CEntidad& linea = *f.entidades[0];
    std::vector<CFilaCodigo> filas;
    linea.DameCodigos(filas);
    // The first row is the record's own code; the row added next becomes the link `1 0 "555"`,
    // while the link `5 77 ""` stays.
    filas[0].codigo = "101";
    filas.push_back({"555", 1, 0});
    // One link more makes the record 96 bytes instead of 84, so it cannot go back to offset 0. It
    // is appended at 216, and the old one keeps code "100" with a blank status.
    ASSERT_EQ(linea.ReemplazaConCodigos(f.descriptor, filas), kGrabado);
    // Same slot count: the text is rewritten in place.
    CEntidad& texto = *f.entidades[1];
    ASSERT_TRUE(texto.PonTexto("dos"));
    ASSERT_EQ(texto.Graba(f.descriptor), kGrabado);
    // Delete the point feature; add a new line (stamped by the clock).
    ASSERT_EQ(f.entidades[2]->Borra(f.descriptor), kGrabado);
    vexo::Header h;
    vexo::set_code(h, "400");
    // The repeated first point is dropped by the time the record is stored: the dump shows two
    // points, not three.
    std::vector<vexo::Point> pts = {{1, 1, 0}, {1, 1, 0}, {2, 3, 0}};
    CEntidad nueva(h, pts, {});
    ASSERT_EQ(nueva.Graba(f.descriptor), kGrabado);
  }
  const std::string volcado = d.volcado();
  EXPECT_EQ(volcado, R"(# drawing file of 384 bytes
record offset=0 index=0 kind=C status=" " code="100" links=1 points=2
  extents 0 0 0 10 0 0
  words 1000101 120000 0
  point 0 0 0
  point 10 0 0
  link 5 77 ""
end
record offset=84 index=1 kind=T status="=" code="200" links=0 points=2
  extents 50 50 0 80 60 0
  words 10 0 0
  point 50 50 0
  text "dos"
end
record offset=156 index=2 kind=C status=" " code="300" links=0 points=1
  extents 7 7 7 7 7 7
  words 0 0 0
  point 7 7 7
end
record offset=216 index=3 kind=C status="=" code="101" links=2 points=2
  extents 0 0 0 10 0 0
  words 1000101 120000 0
  point 0 0 0
  point 10 0 0
  link 5 77 ""
  link 1 0 "555"
end
record offset=312 index=4 kind=C status="=" code="400" links=0 points=2
  extents 1 1 0 2 3 0
  words 1100315 140509 0
  point 1 1 0
  point 2 3 0
end
# end of file at offset 384: every record loaded
)");
  // The dump builds the same bytes again.
  const std::string bytes = d.bytes();
  // Building from the dump gives equal bytes only if the dump omits nothing, the deleted records
  // included.
  EXPECT_EQ(vexotext::build(volcado), std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

}  // namespace

namespace {

// Six lines of two points, one after another.
std::string seis_lineas() {
  std::string t;
  for (int i = 0; i < 6; ++i) {
    t += "record code=\"" + std::to_string(100 + i) + "\"\n  words 1 2 3\n  point " + std::to_string(i) +
         " 0 0\n  point 9 9 " + std::to_string(i) + "\nend\n";
  }
  return t;
}

// The same drawing twice: one edited entity by entity through the
// descriptor, the other through CFicheroVexo's gathered writes.
struct DosCopias {
  explicit DosCopias(const std::string& texto)
      : uno_a_uno(texto), agrupado(texto, "otra.bin"), original(agrupado.bytes()) {
    // An ASSERT cannot be used in a constructor, so the result is kept for the test to check.
    abiertos = f.Abre(uno_a_uno.ruta) && g.Abre(agrupado.ruta);
  }
  Dibujo uno_a_uno;
  Dibujo agrupado;
  std::string original;
  CFicheroVexo f, g;
  bool abiertos = false;
};

}  // namespace

TEST(VexoFichero, GrabaGathersRewritesAndWritesWhatEntityGrabaWrites) {
  // Neighbouring records (0, 1, 2), a lone one (4) and record 1 twice.
  const int editados[] = {0, 1, 2, 4, 1};
  DosCopias d(seis_lineas());
  ASSERT_TRUE(d.abiertos);
  auto& [uno_a_uno, agrupado, original, f, g, abiertos] = d;
  for (const int i : editados) {
    for (CFicheroVexo* x : {&f, &g}) {
      CEntidad& e = *x->entidades[static_cast<std::size_t>(i)];
      // The step depends on the record, and record 1 is edited twice: its word goes from 1 to 12
      // and then to 23, so its code ends as 723. The later edit must win over the one already
      // gathered.
      e.cabecera.words[0] += 10 * i + 1;
      vexo::set_code(e.cabecera, std::to_string(700 + e.cabecera.words[0]));
    }
    ASSERT_EQ(f.entidades[static_cast<std::size_t>(i)]->Graba(f.descriptor), kGrabado);
    // kGrabado here means accepted: the bytes reach the file only at Vuelca.
    ASSERT_EQ(g.Graba(*g.entidades[static_cast<std::size_t>(i)]), kGrabado);
  }
  EXPECT_EQ(agrupado.bytes(), original);  // gathered until Vuelca
  EXPECT_TRUE(g.Vuelca());
  EXPECT_EQ(agrupado.bytes(), uno_a_uno.bytes());
  // Without this check the comparison above would also pass if neither side had written anything.
  EXPECT_NE(agrupado.bytes(), original);
}

TEST(VexoFichero, GrabaReadsTheStoredRecordOnceTheFileChangedUnderneath) {
  Dibujo d(seis_lineas());
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(d.ruta));
  // Another writer gives record 1 three points in its header and appends.
  const unsigned char tres[2] = {3, 0};
  // Record 1 starts at 72 and its point count is at bytes 10 and 11, low byte first.
  ASSERT_EQ(::pwrite(d.fd, tres, 2, 72 + 10), 2);
  ASSERT_EQ(::pwrite(d.fd, "x", 1, static_cast<off_t>(d.bytes().size())), 1);
  // The entity in memory still has two points, so the refusal can only come from reading the
  // header in the file again. Record 2 was not altered and is still accepted.
  EXPECT_EQ(f.Graba(*f.entidades[1]), kOtroNumeroDePuntos);
  EXPECT_EQ(f.Graba(*f.entidades[2]), kGrabado);
}

TEST(VexoFichero, CierraWritesWhatGrabaGathered) {
  Dibujo d(seis_lineas());
  {
    CFicheroVexo f;
    ASSERT_TRUE(f.Abre(d.ruta));
    vexo::set_code(f.entidades[3]->cabecera, "999");
    // Nothing calls Vuelca or Cierra: leaving the block has to write the gathered record.
    ASSERT_EQ(f.Graba(*f.entidades[3]), kGrabado);
  }
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(d.ruta));
  EXPECT_EQ(f.entidades[3]->Codigo(), "999");
}

namespace {

// Small lines, a header-only record, and a line of 3000 points, so that
// the deletion marks fall both close together and far apart.
std::string hoja_para_reemplazos() {
  std::string t = seis_lineas() + "record kind=A code=\"9\"\nend\n" + linea_de(3000);
  for (int i = 0; i < 3; ++i) t += "record code=\"200\"\n  point " + std::to_string(i) + " 5 5\n  point 7 7 7\nend\n";
  return t;
}

}  // namespace

TEST(VexoFichero, ReemplazaGathersAndWritesWhatEntityReemplazaWrites) {
  // Each step is made on one file entity by entity through the descriptor
  // and on another through CFicheroVexo (gathered): same results, same
  // bytes once flushed, nothing written before.
  struct Paso {
    int indice;  // -1: a new entity
    enum { kReemplaza, kConCodigos, kGraba } como;
    // Codes for kConCodigos, the record's own first; the other kinds of step leave it empty.
    std::vector<CFilaCodigo> filas;
    int esperado;
  };
  const std::vector<CFilaCodigo> con_secundario = {{"100", 1, 0}, {"55", 1, 0}};
  const std::vector<CFilaCodigo> codigo_largo = {{"1234567", 1, 0}};
  const Paso pasos[] = {
      {0, Paso::kReemplaza, {}, kGrabado},                    // one point more
      {1, Paso::kConCodigos, con_secundario, kGrabado},       // a link more
      {2, Paso::kConCodigos, codigo_largo, kFueraDeFormato},  // refused: nothing written
      {3, Paso::kGraba, {}, kGrabado},                        // in place, between them
      {6, Paso::kReemplaza, {}, kNiLineaNiTexto},             // the header-only record
      {7, Paso::kReemplaza, {}, kGrabado},                    // the long line, far from the rest
      {9, Paso::kConCodigos, con_secundario, kGrabado},
      {0, Paso::kReemplaza, {}, kGrabado},                    // already replaced: appended again
      {-1, Paso::kReemplaza, {}, kGrabado},                   // never stored: appended only
  };
  DosCopias d(hoja_para_reemplazos());
  ASSERT_TRUE(d.abiertos);
  auto& [uno_a_uno, agrupado, original, f, g, abiertos] = d;
  ASSERT_EQ(g.entidades.size(), 11u);
  for (CFicheroVexo* x : {&f, &g}) {
    auto nueva = std::make_unique<CEntidad>();
    nueva->cabecera.kind = vexo::kKindLine;
    vexo::set_code(nueva->cabecera, "300");
    nueva->puntos = {{1, 2, 3}, {4, 5, 6}};
    // The count is set by hand because the points were assigned directly to the member; the two
    // have to agree.
    nueva->cabecera.point_count = 2;
    x->entidades.push_back(std::move(nueva));
  }
  int n = 0;
  for (const Paso& p : pasos) {
    SCOPED_TRACE(n++);
    // The new entity was added after the eleven loaded ones, so it sits at index 11 in both lists.
    const std::size_t i = p.indice < 0 ? 11 : static_cast<std::size_t>(p.indice);
    for (CFicheroVexo* x : {&f, &g}) {
      CEntidad& e = *x->entidades[i];
      // Applied to both copies before each step, refused ones too, so that every accepted write
      // has a change to store.
      e.cabecera.words[0] += 7;
      if (i == 0) {
        // Record 0 comes up in two steps, so it grows from two points to three and then to four.
        e.puntos.push_back({50, 50, 50});
        e.cabecera.point_count = static_cast<uint16_t>(e.puntos.size());
      }
    }
    CEntidad& ef = *f.entidades[i];
    CEntidad& eg = *g.entidades[i];
    switch (p.como) {
      case Paso::kReemplaza:
        EXPECT_EQ(ef.Reemplaza(f.descriptor), p.esperado);
        EXPECT_EQ(g.Reemplaza(eg), p.esperado);
        break;
      case Paso::kConCodigos:
        EXPECT_EQ(ef.ReemplazaConCodigos(f.descriptor, p.filas), p.esperado);
        // The rows go by pointer; the plain replacement above leaves the argument out.
        EXPECT_EQ(g.Reemplaza(eg, &p.filas), p.esperado);
        break;
      case Paso::kGraba:
        EXPECT_EQ(ef.Graba(f.descriptor), p.esperado);
        EXPECT_EQ(g.Graba(eg), p.esperado);
        break;
    }
    // The gathered side has to work out the final offset of an appended record before any byte is
    // written, and it must match the one the direct write obtained.
    EXPECT_EQ(eg.offset, ef.offset);
    EXPECT_EQ(eg.cabecera, ef.cabecera);
  }
  EXPECT_EQ(agrupado.bytes(), original);  // gathered until Vuelca
  EXPECT_TRUE(g.Vuelca());
  EXPECT_EQ(agrupado.bytes(), uno_a_uno.bytes());
  // Both descriptors must also end at the same position, so the flush may not leave the file
  // pointer somewhere else.
  EXPECT_EQ(::lseek(g.descriptor, 0, SEEK_CUR), ::lseek(f.descriptor, 0, SEEK_CUR));
  // Read back once the edit has let the drawing go: the replaced records
  // deleted, their new forms live at the end.
  g.Cierra();
  CFicheroVexo h;
  ASSERT_TRUE(h.AbreParaLeer(agrupado.ruta));
  EXPECT_FALSE(h.Danado());
  // Six steps append a record: those on 0, 1, 7 and 9, the second one on 0 and the new entity. The
  // in-place write and the two refused steps add none.
  EXPECT_EQ(h.entidades.size(), 11u + 6u);
  for (const int borrado : {0, 1, 7, 9}) EXPECT_FALSE(h.entidades[static_cast<std::size_t>(borrado)]->Viva());
}

TEST(VexoFichero, ReemplazaReadsTheStoredRecordOnceTheFileChangedUnderneath) {
  Dibujo d(seis_lineas());
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(d.ruta));
  // Another writer makes record 1 a header-only record and appends.
  ASSERT_EQ(::pwrite(d.fd, "A", 1, 72), 1);
  ASSERT_EQ(::pwrite(d.fd, "x", 1, static_cast<off_t>(d.bytes().size())), 1);
  EXPECT_EQ(f.Reemplaza(*f.entidades[1]), kNiLineaNiTexto);
  EXPECT_EQ(f.Reemplaza(*f.entidades[2]), kGrabado);
}
