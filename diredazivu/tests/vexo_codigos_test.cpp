// Codes, links and texts of entities; raw link arrays; geometric helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "vexo/enlaces_crudos.h"
#include "vexo/entidad.h"
#include "vexo/geometria_vexo.h"

namespace {

// Builds one link record for the tests to store or compare. A table of 1 with mslink 0 and a code
// makes a secondary code; a table and mslink with an empty code make an attribute link. Codes
// passed here have at most six characters, the width of the code field.
CEnlace enlace(int16_t tabla, int32_t mslink, const char* codigo) {
  CEnlace e;
  e.table = tabla;
  e.mslink = mslink;
  vexo::set_code(e, codigo);
  return e;
}

// Builds a line entity of a single point with both header counts filled in by hand. The counts
// matter because NumEnlaces answers from the header, not from the vector. The 8-bit link count
// limits a consistent entity to 255 links.
CEntidad entidad(const char* codigo, std::vector<CEnlace> enlaces = {}) {
  CEntidad e;
  e.cabecera.kind = vexo::kKindLine;
  vexo::set_code(e.cabecera, codigo);
  e.puntos = {{0, 0, 0}};
  e.cabecera.point_count = 1;
  e.enlaces = std::move(enlaces);
  // Counted from the member, since the parameter has just been moved from and its size can no
  // longer be relied on.
  e.cabecera.link_count = static_cast<uint8_t>(e.enlaces.size());
  return e;
}

// The sign is ignored and each code is read as a whole number: "0500" answers to 500 and -500,
// "12A" reads as 12, and 5000 is not found although it starts with the same digits. A link in
// table 1 counts as a code even with an mslink, as "12A" does with mslink 9.
TEST(VexoCodigos, CodesCompareAsNumbersOnMainCodeAndTableOneLinks) {
  const CEntidad e = entidad("0500", {enlace(2, 0, "600"), enlace(1, 0, "700"), enlace(1, 9, "12A")});
  struct Caso {
    int32_t codigo;
    bool tiene;
  } casos[] = {{500, true}, {-500, true}, {700, true}, {-700, true}, {12, true},
               {600, false},  // table 2 is no secondary code
               {0, false},   {5000, false}};
  for (const Caso& c : casos) EXPECT_EQ(e.TieneCodigo(c.codigo), c.tiene) << c.codigo;

  struct CasoLista {
    std::vector<int32_t> lista;
    int indice;
  } listas[] = {
      {{7, -500, 500}, 1}, {{600, 700}, 1}, {{600}, -1}, {{}, -1}, {{12, 500}, 0},
  };
  // The result is a position in the list, or -1. The order of the list decides, not that of the
  // codes: {7, -500, 500} gives 1 because -500 already matches the main code, and {12, 500} gives
  // 0 through a secondary code although 500 is the main one.
  for (const CasoLista& c : listas) EXPECT_EQ(e.BuscaCodigoEnLista(c.lista), c.indice);

  EXPECT_EQ(entidad("").TieneCodigo(0), true);  // an empty code reads as 0
}

// Without a wildcard the pattern has to cover the whole code, so "123" fails on 1234 while "12*"
// and "1?34" match it. "$23" finds its digits inside the code. 500 sits in table 2 and stays out
// of reach of both "500" and "5*".
TEST(VexoCodigos, PatternsLookAtMainCodeAndTableOneLinks) {
  const CEntidad e = entidad("1234", {enlace(2, 0, "500"), enlace(1, 0, "777")});
  struct Caso {
    const char* patron;
    bool cumple;
  } casos[] = {{"12*", true}, {"1?34", true}, {"$23", true}, {"777", true},
               {"7*", true},  {"500", false}, {"5*", false}, {"123", false}};
  for (const Caso& c : casos) EXPECT_EQ(e.CumpleCodigo(c.patron), c.cumple) << c.patron;
  EXPECT_FALSE(e.CumpleCodigo(nullptr));
}

// TieneEnlace needs table and mslink to agree, so 77 is found under table -3 and 78 is not. A line
// answers DameTexto with nullopt, which keeps "not a text" apart from a text that is empty.
TEST(VexoCodigos, LinkQueries) {
  const CEntidad e = entidad("1", {enlace(-3, 77, ""), enlace(5, 8, "")});
  EXPECT_TRUE(e.TieneEnlace(-3, 77));
  EXPECT_FALSE(e.TieneEnlace(-3, 78));
  EXPECT_TRUE(e.TieneTabla(5));
  EXPECT_TRUE(e.TieneTabla(-3));
  EXPECT_TRUE(e.TieneTabla(65536 + 5));  // compared as 16 bits
  EXPECT_FALSE(e.TieneTabla(1));
  EXPECT_EQ(e.DameTexto(), std::nullopt);
}

TEST(VexoCodigos, AppendsRefuseDuplicatesLongCodesAndA256thLink) {
  CEntidad e = entidad("100", {enlace(1, 0, "200")});
  EXPECT_FALSE(e.AnadeCodigoSecundario(100, vexo::CodeForm::kPlain));   // the main code
  EXPECT_FALSE(e.AnadeCodigoSecundario(-200, vexo::CodeForm::kPlain));  // already a secondary code
  EXPECT_FALSE(e.AnadeCodigoSecundario(1234567, vexo::CodeForm::kPlain));  // refused, never cut to 123456
  EXPECT_FALSE(e.AnadeCodigoSecundario(-123456, vexo::CodeForm::kPlain));  // "-123456" has 7 characters
  EXPECT_FALSE(e.AnadeCodigoSecundario(std::string_view("2*")));  // matches 200 as a pattern
  EXPECT_FALSE(e.AnadeCodigoSecundario(std::string_view("1234567")));
  // None of the refusals above may leave a partial link behind: the count is still that of the one
  // link given at the start.
  EXPECT_EQ(e.NumEnlaces(), 1);

  EXPECT_TRUE(e.AnadeCodigoSecundario(123456, vexo::CodeForm::kPlain));
  EXPECT_TRUE(e.AnadeCodigoSecundario(std::string_view("0300")));
  EXPECT_TRUE(e.AnadeEnlace(4, 9));
  EXPECT_FALSE(e.AnadeEnlace(4, 9));
  ASSERT_EQ(e.NumEnlaces(), 4);
  EXPECT_EQ(e.enlaces[1], enlace(1, 0, "123456"));
  EXPECT_EQ(e.enlaces[2], enlace(1, 0, "0300"));
  EXPECT_EQ(e.enlaces[3], enlace(4, 9, ""));

  // Runs from 4 to 254 and adds 251 links, reaching 255. The mslinks 1004 to 1254 all differ, so
  // no append is turned down as a duplicate.
  for (int i = e.NumEnlaces(); i < 255; ++i) ASSERT_TRUE(e.AnadeEnlace(7, i + 1000));
  EXPECT_EQ(e.NumEnlaces(), 255);
  // Neither this pair nor the codes 999 and 998 below are present yet, so the refusals come from
  // the limit of 255 and not from the duplicate check.
  EXPECT_FALSE(e.AnadeEnlace(7, 1));
  EXPECT_FALSE(e.AnadeCodigoSecundario(999, vexo::CodeForm::kPlain));
  EXPECT_FALSE(e.AnadeCodigoSecundario(std::string_view("998")));
  EXPECT_EQ(e.NumEnlaces(), 255);
  EXPECT_EQ(e.enlaces.size(), 255u);
}

// A code added by number takes the job's form, whatever the main code's.
TEST(VexoCodigos, AnAddedCodeTakesTheJobsForm) {
  CEntidad seis = entidad("120101", {});
  ASSERT_TRUE(seis.AnadeCodigoSecundario(50151, vexo::CodeForm::kSixFigures));
  // 50151 has five digits, so the six-figure form puts one zero in front. The main code is the
  // same in both entities; the form passed in is what makes the difference.
  EXPECT_EQ(seis.enlaces[0], enlace(1, 0, "050151"));
  CEntidad simple = entidad("120101", {});
  ASSERT_TRUE(simple.AnadeCodigoSecundario(50151, vexo::CodeForm::kPlain));
  EXPECT_EQ(simple.enlaces[0], enlace(1, 0, "50151"));
}

// Row 0 pairs the main code with the first attribute link (5, 77); each later row is a link that
// carries a code. The second attribute link (6, 88) and the empty link get no row, so a round trip
// through the rows drops them: five links go in and three come out.
TEST(VexoCodigos, DameCodigosThenPonCodigosKeepsCodesAndTheFirstAttributeLink) {
  CEntidad e = entidad("100", {enlace(5, 77, ""), enlace(6, 88, ""), enlace(1, 0, "200"),
                               enlace(2, 0, "500"), enlace(0, 0, "")});
  e.offset = 84;
  // Starts with a stale row to show that DameCodigos replaces the contents of the vector and does
  // not append to them.
  std::vector<CFilaCodigo> filas = {{"basura", 9, 9}};
  ASSERT_EQ(e.DameCodigos(filas), 3);
  ASSERT_EQ(filas.size(), 3u);
  EXPECT_EQ(filas[0].codigo, "100");
  EXPECT_EQ(filas[0].tabla, 5);
  EXPECT_EQ(filas[0].mslink, 77);
  EXPECT_EQ(filas[1].codigo, "200");
  EXPECT_EQ(filas[1].tabla, 1);
  EXPECT_EQ(filas[2].codigo, "500");
  EXPECT_EQ(filas[2].tabla, 2);

  ASSERT_EQ(e.PonCodigos(filas), 3);
  // Rebuilt links may no longer fit the stored record, so the entity lets go of its offset; with
  // -1 the next Graba appends.
  EXPECT_EQ(e.offset, -1);
  EXPECT_EQ(e.Codigo(), "100");
  EXPECT_EQ(e.enlaces, (std::vector<CEnlace>{enlace(5, 77, ""), enlace(1, 0, "200"),
                                             enlace(2, 0, "500")}));
}

// Rows with table 0 are dropped. The first row kept gives the main code, plus an attribute link if
// its mslink is not 0; each further row gives a link. The result is the number of links, or -1 for
// a refusal that leaves the entity as it was. If no row is kept, the status becomes a blank and
// codes and links stay.
TEST(VexoCodigos, PonCodigosEditsThroughTheRows) {
  const CEntidad original = entidad("100", {enlace(5, 77, ""), enlace(1, 0, "200")});
  struct Caso {
    const char* nombre;
    std::vector<CFilaCodigo> filas;
    int resultado;
    char estado;
    const char* codigo;
    std::vector<CEnlace> enlaces;
  } casos[] = {
      {"no row with a table: deleted, nothing else", {{"100", 0, 77}, {"200", 0, 0}}, 2, ' ', "100",
       {enlace(5, 77, ""), enlace(1, 0, "200")}},
      {"code removed", {{"100", 5, 77}, {"200", 0, 0}}, 1, '=', "100", {enlace(5, 77, "")}},
      {"attribute removed", {{"100", 5, 0}, {"200", 1, 0}}, 1, '=', "100", {enlace(1, 0, "200")}},
      {"code added", {{"100", 5, 77}, {"300", 1, 0}}, 2, '=', "100",
       {enlace(5, 77, ""), enlace(1, 0, "300")}},
      {"first kept row gives the code", {{"100", 0, 0}, {"900", 1, 0}, {"901", 1, 0}}, 1, '=', "900",
       {enlace(1, 0, "901")}},
      {"main code of 7 characters refused", {{"1234567", 1, 0}}, -1, '=', "100",
       {enlace(5, 77, ""), enlace(1, 0, "200")}},
      {"link code of 7 characters refused", {{"100", 1, 0}, {"1234567", 1, 0}}, -1, '=', "100",
       {enlace(5, 77, ""), enlace(1, 0, "200")}},
      {"table beyond 16 bits refused", {{"100", 1, 0}, {"5", 40000, 0}}, -1, '=', "100",
       {enlace(5, 77, ""), enlace(1, 0, "200")}},
  };
  for (const Caso& c : casos) {
    auto e = original.Clona();
    e->offset = 12;
    EXPECT_EQ(e->PonCodigos(c.filas), c.resultado) << c.nombre;
    EXPECT_EQ(e->Estado(), c.estado) << c.nombre;
    EXPECT_EQ(e->Codigo(), c.codigo) << c.nombre;
    EXPECT_EQ(e->enlaces, c.enlaces) << c.nombre;
    EXPECT_EQ(e->NumEnlaces(), static_cast<int>(c.enlaces.size())) << c.nombre;
    // The sign of the result is not enough here: the deletion case returns 2 and still keeps
    // offset 12, since Borra needs it to find the stored record. Only a rebuilt entity loses its
    // offset.
    EXPECT_EQ(e->offset, c.resultado > 0 && c.estado == '=' ? -1 : 12) << c.nombre;
  }

  // 256 links are refused too.
  std::vector<CFilaCodigo> muchas = {{"1", 5, 7}};
  // The first row yields the attribute link (5, 7) and these 255 rows one link each, 256 in all.
  // Removing one row brings it to the limit of 255, and the same entity then accepts the rows, so
  // the refusal did it no harm.
  for (int i = 0; i < 255; ++i) muchas.push_back({std::to_string(i + 2), 1, 0});
  auto e = original.Clona();
  EXPECT_EQ(e->PonCodigos(muchas), -1);
  muchas.pop_back();
  EXPECT_EQ(e->PonCodigos(muchas), 255);
}

// The three comparisons ignore the order of the links but differ in what they look at.
// MismosEnlaces wants table, mslink and code text equal. MismosAtributos takes table and mslink of
// attribute links and ignores their codes. MismosCodigosSecundarios takes codes as numbers and
// ignores tables, yet counts repeats: {5, 5} is not {5, 6}.
TEST(VexoCodigos, LinkComparisons) {
  struct Caso {
    const char* nombre;
    std::vector<CEnlace> a, b;
    bool enlaces, atributos, secundarios;
  } casos[] = {
      {"same links in another order", {enlace(1, 0, "200"), enlace(5, 7, "")},
       {enlace(5, 7, ""), enlace(1, 0, "200")}, true, true, true},
      {"other counts", {enlace(5, 7, "")}, {enlace(5, 7, ""), enlace(1, 0, "9")}, false, true, false},
      {"code in another table", {enlace(1, 0, "500")}, {enlace(2, 0, "500")}, false, true, true},
      {"codes compared as numbers", {enlace(1, 0, "0500")}, {enlace(1, 0, "500")}, false, true, true},
      {"duplicates count", {enlace(1, 0, "5"), enlace(2, 0, "5")}, {enlace(1, 0, "5"), enlace(3, 0, "6")},
       false, true, false},
      {"attributes whatever their code", {enlace(5, 7, "1")}, {enlace(5, 7, "")}, false, true, false},
      {"other attribute", {enlace(5, 7, "")}, {enlace(5, 8, "")}, false, false, true},
      {"negative tables sort first", {enlace(-2, 1, ""), enlace(3, 1, "")},
       {enlace(3, 1, ""), enlace(-2, 1, "")}, true, true, true},
  };
  for (const Caso& c : casos) {
    CEntidad a = entidad("1", c.a);
    CEntidad b = entidad("1", c.b);
    EXPECT_EQ(a.MismosEnlaces(b), c.enlaces) << c.nombre;
    EXPECT_EQ(a.MismosAtributos(b), c.atributos) << c.nombre;
    EXPECT_EQ(a.MismosCodigosSecundarios(b), c.secundarios) << c.nombre;
  }

  // The sort goes by signed table, then mslink, then code as text. That is why -1 comes first and
  // "10" precedes "9", the reverse of their order as numbers.
  CEntidad e = entidad("1", {enlace(5, 2, ""), enlace(-1, 9, ""), enlace(5, 1, "9"), enlace(5, 1, "10")});
  e.OrdenaEnlaces();
  EXPECT_EQ(e.enlaces, (std::vector<CEnlace>{enlace(-1, 9, ""), enlace(5, 1, "10"), enlace(5, 1, "9"),
                                             enlace(5, 2, "")}));
  EXPECT_TRUE(entidad("0100").MismoCodigo(entidad("0100")));
  EXPECT_FALSE(entidad("0100").MismoCodigo(entidad("100")));  // byte for byte
}

// Point 0 of a text is its insertion point and the letters follow in slots of 12 bytes with a
// closing zero. The count is therefore 2 + length / 12: 11 letters plus the zero fill one slot (2
// points), 12 need a second (3 points), 24 a third (4 points).
TEST(VexoCodigos, TextsAndLineGeometry) {
  CEntidad t;
  t.cabecera.kind = vexo::kKindText;
  t.puntos = {{4, 5, 6}};
  struct Caso {
    std::string texto;
    int puntos;
  } casos[] = {{"", 2}, {"abc", 2}, {std::string(11, 'x'), 2}, {std::string(12, 'x'), 3},
               {std::string(24, 'x'), 4}};
  for (const Caso& c : casos) {
    ASSERT_TRUE(t.PonTexto(c.texto));
    EXPECT_EQ(t.NumPuntos(), c.puntos) << c.texto;
    EXPECT_EQ(t.puntos.size(), static_cast<std::size_t>(c.puntos));
    EXPECT_EQ(t.puntos[0], (vexo::Point{4, 5, 6}));
    EXPECT_EQ(t.DameTexto(), c.texto);
  }
  EXPECT_FALSE(t.PonTexto(std::string(vexo::kMaxTextLength + 1, 'x')));

  CEntidad l = entidad("1");
  EXPECT_FALSE(l.PonTexto("abc"));
  // Only the vector changes and the header still says one point, so the results below show that
  // Longitud and Invierte go by the vector. The length is 5 for the 3-4-5 leg, 0 for the step in z
  // and 4 for the last leg.
  l.puntos = {{0, 0, 0}, {3, 4, 100}, {3, 4, 200}, {3, 0, 0}};
  EXPECT_DOUBLE_EQ(l.Longitud(), 9.0);  // z does not count
  l.Invierte();
  EXPECT_EQ(l.puntos, (PuntosVexo{{3, 0, 0}, {3, 4, 200}, {3, 4, 100}, {0, 0, 0}}));
  l.puntos.resize(1);
  EXPECT_EQ(l.Longitud(), 0.0);
  EXPECT_EQ(t.Longitud(), 0.0);
}

// A raw link takes 12 bytes: table in 2, mslink in 4, both low byte first, and code in 6. Link 1
// thus starts at byte 12, and -2 is stored as fe ff.
TEST(VexoCodigos, RawLinkArrays) {
  unsigned char crudos[24] = {};
  pon_tabla_enlace(crudos, 1, -2);
  pon_mslink_enlace(crudos, 1, 0x01020304);
  EXPECT_TRUE(pon_codigo_enlace(crudos, 1, "123456"));
  const unsigned char esperado[12] = {0xfe, 0xff, 0x04, 0x03, 0x02, 0x01, '1', '2', '3', '4', '5', '6'};
  EXPECT_EQ(0, std::memcmp(crudos + 12, esperado, 12));
  EXPECT_EQ(dame_tabla_enlace(crudos, 1), -2);
  EXPECT_EQ(dame_mslink_enlace(crudos, 1), 0x01020304);
  // A code of six characters fills its field and leaves no room for a zero byte, so the length has
  // to be given; reading it as a C string would run past the field.
  EXPECT_EQ(std::string(dame_codigo_enlace(crudos, 1), 6), "123456");
  EXPECT_FALSE(pon_codigo_enlace(crudos, 1, "1234567"));
  EXPECT_EQ(std::string(dame_codigo_enlace(crudos, 1), 6), "123456");
  // A shorter code must clear the rest of the field, or "23456" from the earlier code would still
  // follow the 7.
  EXPECT_TRUE(pon_codigo_enlace(crudos, 1, "7"));
  EXPECT_EQ(std::string(dame_codigo_enlace(crudos, 1), 6), std::string("7\0\0\0\0\0", 6));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(crudos[i], 0);  // link 0 untouched
}

// Angles run clockwise from the y axis in radians: +x gives pi/2 and -x gives 1.5 pi. Due north
// gives 1e-8 instead of 0, and 0.0 is the answer for two equal points. The tolerance of 1e-12 is
// fine enough to tell those two apart.
TEST(VexoCodigos, Acimut) {
  const double pi = std::acos(-1.0);
  struct Caso {
    double x1, y1, x2, y2, esperado;
  } casos[] = {{0, 0, 0, 10, 1e-8},   {0, 0, 10, 0, pi / 2},     {0, 0, 0, -10, pi},
               {0, 0, -10, 0, 1.5 * pi}, {0, 0, 0, 0, 0.0},      {5, 5, 6, 6, pi / 4}};
  for (const Caso& c : casos) {
    EXPECT_NEAR(acimut(c.x1, c.y1, c.x2, c.y2), c.esperado, 1e-12) << c.x2 << "," << c.y2;
  }
  EXPECT_EQ(acimut(0, 0, 0, 10), 1e-8);
  EXPECT_EQ(acimut(1, 1, 1, 1), 0.0);
}

// z is taken in proportion to the distance in plan from a to b: halfway between 100 and 201 is
// 150.5, stored as 150, and the negative case gives -150 where rounding down would give -151. When
// a and b coincide in plan there is no proportion to take, and the z of a is used.
TEST(VexoCodigos, InterpolaZAndDistinctPoints) {
  struct Caso {
    vexo::Point p, a, b;
    int32_t z;
  } casos[] = {
      {{5, 0, 0}, {0, 0, 100}, {10, 0, 201}, 150},  // 150.5 truncated
      {{0, 0, 0}, {0, 0, 100}, {10, 0, 200}, 100},
      {{10, 0, 0}, {0, 0, 100}, {10, 0, 200}, 200},
      {{5, 0, 0}, {0, 0, -100}, {10, 0, -201}, -150},  // toward zero
      {{7, 7, 9}, {7, 7, 30}, {7, 7, 40}, 30},          // no distance at all
  };
  for (const Caso& c : casos) {
    vexo::Point p = c.p;
    interpola_z(p, c.a, c.b);
    EXPECT_EQ(p.z, c.z);
    EXPECT_EQ(p.x, c.p.x);
  }
  EXPECT_FALSE(puntos_distintos({1, 2, 3}, {1, 2, 3}));
  EXPECT_TRUE(puntos_distintos({1, 2, 3}, {1, 2, 4}));
  EXPECT_TRUE(puntos_distintos({1, 2, 3}, {0, 2, 3}));
}

// The tables 1 to 4 serve as tags to follow the rows. "abc" reads as 0 and goes first, then 20,
// 100 and 300, hence 4, 2, 3, 1; sorted as text, "abc" would go last.
TEST(VexoCodigos, OrdenaFilasCodigoByNumber) {
  std::vector<CFilaCodigo> filas = {{"300", 1, 0}, {"0020", 2, 0}, {"100", 3, 0}, {"abc", 4, 0}};
  ordena_filas_codigo(filas);
  std::vector<int32_t> tablas;
  for (const auto& f : filas) tablas.push_back(f.tabla);
  EXPECT_EQ(tablas, (std::vector<int32_t>{4, 2, 3, 1}));
  std::vector<CFilaCodigo> una = {{"7", 1, 2}};
  ordena_filas_codigo(una);
  EXPECT_EQ(una[0].codigo, "7");
}

}  // namespace
