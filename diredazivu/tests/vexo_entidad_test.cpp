// CEntidad: reading, writing, extents and the delete-and-append edit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "vexo/entidad.h"
#include "vexo/fichero_vexo.h"
#include "vexo_prueba.h"

namespace {

using vexo_prueba::ConRelojFijo;
using vexo_prueba::Dibujo;

using vexo_prueba::kBase;

// Reads one entity at a given offset. Lee starts wherever the descriptor stands, so the seek has
// to come first. The result of Lee is dropped unless the caller passes a pointer for it.
CEntidad lee_en(int fd, off_t offset, int* resultado = nullptr) {
  CEntidad e;
  ::lseek(fd, offset, SEEK_SET);
  int r = e.Lee(fd);
  if (resultado) *resultado = r;
  return e;
}

// Loads the file afresh and hands over one entity, so that a check sees what was stored and not
// what the writer holds in memory. The caller owns the entity, which outlives the local file
// object. Null means the file did not open or has no such index; the index must not be negative.
std::unique_ptr<CEntidad> recarga(const std::string& ruta, int indice) {
  CFicheroVexo f;
  if (!f.Abre(ruta) || indice >= static_cast<int>(f.entidades.size())) return nullptr;
  return std::move(f.entidades[indice]);
}

// Gives a line header with kind and code but no counts. The CEntidad constructor sets the point
// count from the points it keeps; a link count would be up to the caller.
vexo::Header cabecera_linea(const char* codigo) {
  vexo::Header h;
  h.kind = vexo::kKindLine;
  vexo::set_code(h, codigo);
  return h;
}

// Each Lee leaves the descriptor at the next record and notes in offset where its own began. The
// line takes 48 bytes of header, 24 of points and 12 of link, so the text starts at 84; the text
// takes 72, so the A starts at 156. The A announces 2 points but is read as its 48-byte header,
// which ends the file at 204.
TEST(VexoEntidad, LeeReadsRecordAfterRecord) {
  Dibujo d(kBase);
  ::lseek(d.fd, 0, SEEK_SET);
  CEntidad linea, texto, a, fin;
  ASSERT_EQ(linea.Lee(d.fd), 0);
  ASSERT_EQ(texto.Lee(d.fd), 0);
  ASSERT_EQ(a.Lee(d.fd), 0);
  EXPECT_EQ(fin.Lee(d.fd), vexo::kNothingRead);

  EXPECT_EQ(linea.offset, 0);
  EXPECT_EQ(linea.Codigo(), "100");
  EXPECT_EQ(linea.puntos, (PuntosVexo{{0, 0, 0}, {10, 10, 0}}));
  ASSERT_EQ(linea.Enlaces().size(), 1u);
  EXPECT_EQ(vexo::code_text(linea.Enlaces()[0]), "200");
  EXPECT_EQ(texto.offset, 84);
  EXPECT_EQ(texto.DameTexto(), "abc");
  EXPECT_EQ(a.offset, 156);
  EXPECT_EQ(a.Tipo(), 'A');
  EXPECT_EQ(a.NumPuntos(), 2);
  EXPECT_TRUE(a.puntos.empty());  // a header alone
}

// The cut leaves 48 + 12 + 8 bytes: the first point is whole, the second has x and y, and its
// missing z loads as 0. Lee still reports success, and the next read finds nothing left.
TEST(VexoEntidad, LeeLoadsACutPointBlockWithZeros) {
  Dibujo d(R"(
record code="1"
  point 5 6 7
  point 8 9 10
  cut 68
end
)");
  ::lseek(d.fd, 0, SEEK_SET);
  CEntidad e;
  ASSERT_EQ(e.Lee(d.fd), 0);
  EXPECT_EQ(e.puntos, (PuntosVexo{{5, 6, 7}, {8, 9, 0}}));
  CEntidad siguiente;
  EXPECT_EQ(siguiente.Lee(d.fd), vexo::kNothingRead);
}

// One call of Graba: the entity is read at leer, changed in memory by cambio and then written.
// cambia_fichero tells whether the bytes of the file should differ afterwards.
struct CasoGraba {
  const char* nombre;
  off_t leer;
  std::function<void(CEntidad&)> cambio;
  int resultado;
  bool cambia_fichero;
};

// Graba compares the entity with the record stored at its offset and rewrites in place only if
// kind and counts allow it. "xyz" fits the slot of "abc"; 13 letters and the closing zero need two
// slots, 3 points against the 2 stored. The entity of 15001 points gets kFueraDeFormato and not
// the count mismatch, so the format is checked first.
TEST(VexoEntidad, GrabaRewritesOnlyWhatKeepsItsCounts) {
  const std::vector<CasoGraba> casos = {
      {"same counts", 0, [](CEntidad& e) { e.puntos[1] = {20, 20, 0}; }, kGrabado, true},
      {"one point more", 0,
       [](CEntidad& e) {
         e.puntos.push_back({30, 30, 0});
         e.cabecera.point_count = 3;
       },
       kOtroNumeroDePuntos, false},
      {"one link more", 0, [](CEntidad& e) { e.AnadeEnlace(5, 77); }, kOtroNumeroDeEnlaces, false},
      {"stored record is an A", 0, [](CEntidad& e) { e.offset = 156; }, kNiLineaNiTexto, false},
      {"stored record beyond the end", 0, [](CEntidad& e) { e.offset = 1000; }, kRegistroIlegible,
       false},
      {"text keeps its slots", 84, [](CEntidad& e) { e.PonTexto("xyz"); }, kGrabado, true},
      {"text needs another slot", 84, [](CEntidad& e) { e.PonTexto("abcdefghijklm"); },
       kOtroNumeroDePuntos, false},
      {"too many points for a record", 0,
       [](CEntidad& e) {
         e.puntos.resize(15001);
         e.cabecera.point_count = 15001;
       },
       kFueraDeFormato, false},
  };
  for (const CasoGraba& c : casos) {
    Dibujo d(kBase);
    const std::string antes = d.bytes();
    CEntidad e = lee_en(d.fd, c.leer);
    c.cambio(e);
    EXPECT_EQ(e.Graba(d.fd), c.resultado) << c.nombre;
    const std::string despues = d.bytes();
    // Holds for the successful cases too: a rewrite in place never changes the length of the file.
    EXPECT_EQ(despues.size(), antes.size()) << c.nombre;
    EXPECT_EQ(despues != antes, c.cambia_fichero) << c.nombre;
  }
}

// A new entity has offset -1, so the first Graba appends it at 204, the end of the base drawing,
// and stores that offset. The second call then finds its own record there and rewrites it, which
// is why the file size stays the same.
TEST(VexoEntidad, GrabaOfANewEntityAppendsThenRewritesInPlace) {
  ConRelojFijo reloj;
  Dibujo d(kBase);
  std::vector<vexo::Point> pts = {{1, 1, 1}, {2, 2, 2}};
  CEntidad e(cabecera_linea("55"), pts, {});
  ASSERT_EQ(e.Graba(d.fd), kGrabado);
  EXPECT_EQ(e.offset, 204);
  EXPECT_EQ(d.bytes().size(), 204u + 48 + 24);

  e.puntos[0] = {-1, -1, -1};
  ASSERT_EQ(e.Graba(d.fd), kGrabado);
  EXPECT_EQ(d.bytes().size(), 204u + 48 + 24);
  auto leida = recarga(d.ruta, 3);
  ASSERT_TRUE(leida);
  EXPECT_EQ(leida->puntos[0], (vexo::Point{-1, -1, -1}));
  // Nothing set these by hand after the edit: Graba computed them again, and the minimum followed
  // the point moved to -1.
  EXPECT_EQ(leida->cabecera.extents, (vexo::Extents{-1, -1, -1, 2, 2, 2}));
  EXPECT_EQ(leida->cabecera.words[vexo::kWordDate], vexo_prueba::kFechaFija);
}

// Borra goes by the offset alone: the entity is read from the line at 0 in each case, yet with
// offset 84 it deletes the text. An entity that is not stored counts as done without a write. At
// 200 only 4 of the 204 bytes remain, too few to read what Borra checks first.
TEST(VexoEntidad, BorraTouchesOnlyTheStatusByte) {
  struct Caso {
    const char* nombre;
    int32_t offset;
    int resultado;
    bool cambia;
  } casos[] = {
      {"not stored", -1, kGrabado, false},
      {"line", 0, kGrabado, true},
      {"text", 84, kGrabado, true},
      {"A record", 156, kNiLineaNiTexto, false},
      {"beyond the end", 1000, kRegistroIlegible, false},
      {"fewer than 12 bytes left", 200, kRegistroIlegible, false},
  };
  for (const Caso& c : casos) {
    Dibujo d(kBase);
    const std::string antes = d.bytes();
    CEntidad e = lee_en(d.fd, 0);
    e.offset = c.offset;
    EXPECT_EQ(e.Borra(d.fd), c.resultado) << c.nombre;
    std::string despues = d.bytes();
    if (c.cambia) {
      EXPECT_EQ(despues[c.offset + 1], ' ') << c.nombre;
      // Puts the old status back in the copy, so that the comparison of the whole file below
      // proves no other byte moved.
      despues[c.offset + 1] = antes[c.offset + 1];
      EXPECT_EQ(e.offset, -1) << c.nombre;
      EXPECT_EQ(e.Estado(), '=') << c.nombre;  // the entity keeps its own status
    }
    EXPECT_EQ(despues, antes) << c.nombre;
  }
}

// Trimming happens inside each writer, so the caller need not do it first. "  abc  " and "abc"
// both take 2 points, which lets Graba rewrite the record in place. With size 10, the three
// letters left give extents 30 wide and 10 high; untrimmed, the width would be 70.
TEST(VexoEntidad, TextsAreStoredTrimmedByEveryWriter) {
  const char* const kTexto = R"(
record kind=T code="7"
  words 10 0 0
  point 0 0 0
  text "  abc  "
end
)";
  using Escritor = std::function<int(CEntidad&, int)>;
  const std::vector<std::pair<const char*, Escritor>> escritores = {
      {"Graba", [](CEntidad& e, int fd) { return e.Graba(fd); }},
      {"Anade", [](CEntidad& e, int fd) { return e.Anade(fd); }},
      {"AnadeConCodigos",
       [](CEntidad& e, int fd) {
         std::vector<CFilaCodigo> filas;
         e.DameCodigos(filas);
         return e.AnadeConCodigos(fd, filas);
       }},
  };
  for (const auto& [nombre, escribe] : escritores) {
    Dibujo d(kTexto);
    CEntidad e = lee_en(d.fd, 0);
    ASSERT_EQ(escribe(e, d.fd), kGrabado) << nombre;
    CFicheroVexo f;
    ASSERT_TRUE(f.Abre(d.ruta));
    // The last record is the written one in each case: Graba rewrites the only record there is,
    // and the other two append after it.
    const CEntidad& escrita = *f.entidades.back();
    EXPECT_EQ(escrita.DameTexto(), "abc") << nombre;
    EXPECT_EQ(escrita.NumPuntos(), 2) << nombre;
    EXPECT_EQ(escrita.cabecera.extents, (vexo::Extents{0, 0, 0, 30, 10, 0})) << nombre;
  }
}

// A text measures letters times size by size, so "ab" at 100 is 200 by 100, and an angle of 9000
// turns it a quarter. "@" gives instead a square centred on the insertion point, 50 to each side.
// An empty text keeps the extents it had. Lines take the bounds of their points, and date and time
// only when a stamp is asked for.
TEST(VexoEntidad, ActualizaComputesExtentsAndStampsLinesOnly) {
  ConRelojFijo reloj;
  struct Caso {
    const char* nombre;
    char tipo;
    std::vector<vexo::Point> puntos;  // a text: its insertion point
    const char* texto;
    int32_t tamano, angulo;
    bool sello;
    vexo::Extents extents;
    int puntos_tras;
    int32_t fecha;
  } casos[] = {
      {"two letters", 'T', {{0, 0, 4}}, "ab", 100, 0, true, {0, 0, 4, 200, 100, 4}, 2, 0},
      {"quarter turn", 'T', {{0, 0, 0}}, "ab", 100, 9000, false, {-100, 0, 0, 0, 199, 0}, 2, 0},
      {"at sign", 'T', {{1000, 1000, 0}}, "@", 100, 0, false, {950, 950, 0, 1050, 1050, 0}, 2, 0},
      {"eleven characters", 'T', {{0, 0, 0}}, "abcdefghijk", 1, 0, false, {0, 0, 0, 11, 1, 0}, 2, 0},
      {"twelve characters", 'T', {{0, 0, 0}}, "abcdefghijkl", 1, 0, false, {0, 0, 0, 12, 1, 0}, 3, 0},
      {"empty text: nothing changes", 'T', {{5, 5, 5}}, "", 100, 0, true, {1, 2, 3, 4, 5, 6}, 2, 0},
      {"line stamped", 'C', {{3, -1, 2}, {-4, 8, 9}}, nullptr, 0, 0, true, {-4, -1, 2, 3, 8, 9}, 2,
       vexo_prueba::kFechaFija},
      {"line not stamped", 'C', {{3, -1, 2}}, nullptr, 0, 0, false, {3, -1, 2, 3, -1, 2}, 1, 77},
  };
  for (const Caso& c : casos) {
    CEntidad e;
    e.cabecera.kind = c.tipo;
    e.cabecera.extents = {1, 2, 3, 4, 5, 6};
    // Known values go in beforehand, so that a word or extent left alone by Actualiza can be told
    // from one it wrote: the unstamped line must still show 77.
    e.cabecera.words[0] = 77;
    e.puntos.assign(c.puntos.begin(), c.puntos.end());
    e.cabecera.point_count = static_cast<uint16_t>(c.puntos.size());
    if (c.texto) {
      ASSERT_TRUE(e.PonTexto(c.texto));
      e.cabecera.words[vexo::kWordSize] = c.tamano;
      e.cabecera.words[vexo::kWordAngle] = c.angulo;
      e.cabecera.extents = {1, 2, 3, 4, 5, 6};
    }
    e.Actualiza(c.sello);
    EXPECT_EQ(e.cabecera.extents, c.extents) << c.nombre;
    EXPECT_EQ(e.NumPuntos(), c.puntos_tras) << c.nombre;
    if (c.tipo == 'C') {
      EXPECT_EQ(e.cabecera.words[vexo::kWordDate], c.fecha) << c.nombre;
      EXPECT_EQ(e.cabecera.words[vexo::kWordTime], c.sello ? vexo_prueba::kHoraFija : 0) << c.nombre;
    } else {
      // The word that holds the date of a line holds the size of a text, so stamping a text would
      // destroy its size.
      EXPECT_EQ(e.cabecera.words[vexo::kWordDate], c.tamano) << c.nombre;  // never stamped
    }
  }
}

TEST(VexoEntidad, TextBlocksWithoutTerminatorOrSlotStaySafe) {
  // Slot 1 full of letters, no zero byte: the text ends with the block, and
  // writing it gives it a terminator in a slot of its own.
  CEntidad lleno;
  lleno.cabecera.kind = vexo::kKindText;
  lleno.cabecera.words[vexo::kWordSize] = 1;
  // Each coordinate is four bytes of 0x41, the letter A, so the three of slot 1 make 12 letters
  // with no room for a zero.
  lleno.puntos = {{0, 0, 0}, {0x41414141, 0x41414141, 0x41414141}};
  lleno.cabecera.point_count = 2;
  EXPECT_EQ(lleno.DameTexto(), std::string(12, 'A'));
  lleno.Actualiza(false);
  // 12 letters and the zero make 13 bytes, hence two slots and the insertion point.
  EXPECT_EQ(lleno.NumPuntos(), 3);
  EXPECT_EQ(lleno.DameTexto(), std::string(12, 'A'));

  // One slot only: an empty text, nothing to trim or measure.
  CEntidad solo;
  solo.cabecera.kind = vexo::kKindText;
  solo.puntos = {{9, 9, 9}};
  solo.cabecera.point_count = 1;
  solo.cabecera.extents = {1, 1, 1, 1, 1, 1};
  EXPECT_EQ(solo.DameTexto(), "");
  solo.Actualiza(true);
  EXPECT_EQ(solo.NumPuntos(), 1);
  EXPECT_EQ(solo.cabecera.extents, (vexo::Extents{1, 1, 1, 1, 1, 1}));
}

// The constructor drops a point equal to the one before it: 4 points go in and 3 stay, the last
// two being distinct by z alone. It also resets a deleted status to '=' and stamps words 0 and 1,
// leaving word 2 as given.
TEST(VexoEntidad, ConstructorKeepsDistinctPointsAndStamps) {
  ConRelojFijo reloj;
  vexo::Header h = cabecera_linea("12");
  h.status = ' ';
  h.words[2] = 99;
  std::vector<vexo::Point> pts = {{0, 0, 0}, {0, 0, 0}, {5, 5, 0}, {5, 5, 1}};
  std::vector<CEnlace> enl(1);
  enl[0].table = 1;
  vexo::set_code(enl[0], "300");
  CEntidad e(h, pts, enl);
  EXPECT_EQ(e.puntos, (PuntosVexo{{0, 0, 0}, {5, 5, 0}, {5, 5, 1}}));
  EXPECT_EQ(e.NumPuntos(), 3);
  EXPECT_EQ(e.Estado(), '=');
  EXPECT_EQ(e.offset, -1);
  EXPECT_EQ(e.enlaces.size(), 1u);
  EXPECT_EQ(e.NumEnlaces(), 0);  // the header's count is the caller's
  EXPECT_EQ(e.cabecera.words[0], vexo_prueba::kFechaFija);
  EXPECT_EQ(e.cabecera.words[1], vexo_prueba::kHoraFija);
  EXPECT_EQ(e.cabecera.words[2], 99);
  EXPECT_EQ(e.cabecera.extents, (vexo::Extents{0, 0, 0, 5, 5, 1}));
}

TEST(VexoEntidad, ReemplazaDeletesTheOldRecordAndAppendsTheChangedOne) {
  // A stored text of 13 characters (3 slots) that trimming shortens to 9 (2
  // slots): rewriting it deleted in place is refused, so the edit deletes it
  // with Borra and appends the trimmed copy.
  Dibujo d(R"(
record kind=T code="7"
  words 10 0 0
  point 0 0 0
  text "  abcdefghi  "
end
)");
  const std::string antes = d.bytes();
  CEntidad e = lee_en(d.fd, 0);
  ASSERT_EQ(e.NumPuntos(), 3);

  auto borrada_con_graba = e.Clona();
  // Clona resets the offset, so it is set again to aim Graba at the stored record; left at -1,
  // Graba would append instead of comparing counts.
  borrada_con_graba->offset = 0;
  borrada_con_graba->cabecera.status = ' ';
  EXPECT_EQ(borrada_con_graba->Graba(d.fd), kOtroNumeroDePuntos);
  EXPECT_EQ(d.bytes(), antes);

  // The old record keeps its 3 points and its untrimmed text, 13 letters by 10 giving 130, and
  // only its status goes blank. It takes 48 + 36 = 84 bytes, where the new one starts; that one
  // takes 72, which ends the file at 156.
  ASSERT_EQ(e.Reemplaza(d.fd), kGrabado);
  EXPECT_EQ(d.volcado(), R"(# drawing file of 156 bytes
record offset=0 index=0 kind=T status=" " code="7" links=0 points=3
  extents 0 0 0 130 10 0
  words 10 0 0
  point 0 0 0
  text "  abcdefghi  "
end
record offset=84 index=1 kind=T status="=" code="7" links=0 points=2
  extents 0 0 0 90 10 0
  words 10 0 0
  point 0 0 0
  text "abcdefghi"
end
# end of file at offset 156: every record loaded
)");
}

// The edit both deletes and appends, so whatever can be refused has to be checked before the
// deletion; a refusal after it would leave the old record deleted and no new one in its place.
// Equal bytes before and after show that not even the status was touched.
TEST(VexoEntidad, ReemplazaRefusesBeforeTouchingTheFile) {
  struct Caso {
    const char* nombre;
    std::function<int(CEntidad&, int)> edita;
    int resultado;
  } casos[] = {
      {"too many points",
       [](CEntidad& e, int fd) {
         e.puntos.resize(15001, {1, 1, 1});
         e.cabecera.point_count = 15001;
         return e.Reemplaza(fd);
       },
       kFueraDeFormato},
      {"code of 7 characters",
       [](CEntidad& e, int fd) {
         return e.ReemplazaConCodigos(fd, {{"1234567", 1, 0}});
       },
       kFueraDeFormato},
      {"secondary code of 7 characters",
       [](CEntidad& e, int fd) {
         return e.ReemplazaConCodigos(fd, {{"100", 1, 0}, {"1234567", 1, 0}});
       },
       kFueraDeFormato},
      {"stored record is an A",
       [](CEntidad& e, int fd) {
         e.offset = 156;
         return e.Reemplaza(fd);
       },
       kNiLineaNiTexto},
  };
  for (const Caso& c : casos) {
    Dibujo d(kBase);
    const std::string antes = d.bytes();
    CEntidad e = lee_en(d.fd, 0);
    EXPECT_EQ(c.edita(e, d.fd), c.resultado) << c.nombre;
    EXPECT_EQ(d.bytes(), antes) << c.nombre;
  }
}

// Row 0 stands for the main code, so editing it renames the entity, while an extra row becomes a
// secondary code. The old record stays at index 0 as deleted and the new one follows the three
// base records at index 3. The existing code 200 survives because its row was passed back.
TEST(VexoEntidad, ReemplazaConCodigosRebuildsTheCodes) {
  Dibujo d(kBase);
  CEntidad e = lee_en(d.fd, 0);
  std::vector<CFilaCodigo> filas;
  e.DameCodigos(filas);
  filas[0].codigo = "101";
  filas.push_back({"300", 1, 0});
  ASSERT_EQ(e.ReemplazaConCodigos(d.fd, filas), kGrabado);
  CFicheroVexo f;
  ASSERT_TRUE(f.Abre(d.ruta));
  ASSERT_EQ(f.entidades.size(), 4u);
  EXPECT_EQ(f.entidades[0]->Estado(), ' ');
  const CEntidad& nueva = *f.entidades[3];
  EXPECT_EQ(nueva.Estado(), '=');
  EXPECT_EQ(nueva.Codigo(), "101");
  EXPECT_TRUE(nueva.TieneCodigo(200));
  EXPECT_TRUE(nueva.TieneCodigo(300));
  EXPECT_EQ(nueva.cabecera.words[0], 1);  // not stamped
}

TEST(VexoEntidad, RecordsHoldAtMost15000Points) {
  for (int n : {15000, 15001}) {
    Dibujo d("");
    std::vector<vexo::Point> pts;
    // Neighbouring points differ, so the constructor drops none and the entity really holds n
    // points.
    for (int i = 0; i < n; ++i) pts.push_back({i, i, 0});
    CEntidad e(cabecera_linea("1"), pts, {});
    EXPECT_EQ(e.Anade(d.fd), n <= 15000 ? kGrabado : kFueraDeFormato) << n;
    CFicheroVexo f;
    ASSERT_TRUE(f.Abre(d.ruta));
    EXPECT_EQ(f.entidades.size(), n <= 15000 ? 1u : 0u) << n;
    // The refused entity writes nothing at all, not even a header, and the empty file still opens
    // as a sound one with no entities.
    EXPECT_FALSE(f.Danado()) << n;
  }
}

// The A announces points it does not carry, so Anade must write the 48 bytes of header and no
// point block. The copy equals the original byte for byte, which also shows that nothing is
// stamped or measured again.
TEST(VexoEntidad, AnadeWritesAnARecordAsItsHeader) {
  Dibujo d(kBase);
  CEntidad a = lee_en(d.fd, 156);
  ASSERT_EQ(a.Anade(d.fd), kGrabado);
  const std::string bytes = d.bytes();
  ASSERT_EQ(bytes.size(), 204u + 48);
  EXPECT_EQ(bytes.substr(204), bytes.substr(156, 48));
  EXPECT_EQ(a.offset, 156);  // Anade keeps the offset
}

// Children are owned by their parent, so the copy needs new ones with equal points; sharing them
// would tie two entities to the same child. The offset does not carry over: the copy has no record
// of its own yet, and a Graba of it appends instead of overwriting that of the source.
TEST(VexoEntidad, ClonaCopiesDeep) {
  CEntidad e;
  e.cabecera.kind = vexo::kKindLine;
  e.puntos = {{1, 2, 3}};
  e.offset = 40;
  e.hijos.push_back(std::make_unique<CEntidad>());
  e.hijos[0]->puntos = {{7, 7, 7}};
  auto copia = e.Clona();
  EXPECT_EQ(copia->offset, -1);
  EXPECT_EQ(copia->puntos, e.puntos);
  ASSERT_EQ(copia->hijos.size(), 1u);
  EXPECT_NE(copia->hijos[0].get(), e.hijos[0].get());
  EXPECT_EQ(copia->hijos[0]->puntos, e.hijos[0]->puntos);
}

}  // namespace
