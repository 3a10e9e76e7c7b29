/*
 * Exercises the table of codes and its elements through their public calls, from default values to
 * sorting. Many cases build a small table, change it and compare the listing from Codigos with the
 * expected order. Two pieces of state run through them: the flag that says the table is sorted,
 * and the deleted mark of an entry. Deleting by kind only sets the mark, and the entry keeps its
 * place until Comprimir drops it, while Borra takes entries out at once.
 */
#include "vexo_tab.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ayuda_ficheros.h"

using namespace Nodera;

namespace {

const CTipoDat::CTipoEntidad L = CTipoDat::Grafico;
const CTipoDat::CTipoEntidad T = CTipoDat::Texto;

// Lists the codes in table order, with "/T" after those of text entries so that one code in both
// kinds can be told apart. Deleted entries are listed too, with nothing to show it.
std::vector<std::string> Codigos(const CVexoTab& t) {
  std::vector<std::string> r;
  for (unsigned i = 0; i < t.Cantidad(); ++i) r.push_back(t[i].GetCodigo() + (t[i].EsTexto() ? "/T" : ""));
  return r;
}

// Builds a table of graphic entries in the order given, unsorted. The result of Inserta is
// ignored, so a repeated code would be dropped silently: pass distinct ones.
CVexoTab Tabla(std::initializer_list<const char*> codigos) {
  CVexoTab t;
  for (const char* c : codigos) t.Inserta(CElementoVexoTab(L, c), false);
  return t;
}

}  // namespace

TEST(ElementoVexoTab, FieldsAndSetters) {
  const CElementoVexoTab e;
  EXPECT_EQ(e.GetCodigo(), "nuevo");
  EXPECT_EQ(e.GetColor(), 0x464646u);
  EXPECT_EQ(e.EsVisible(), 1);

  // Out-of-range values are adjusted, not refused: an empty code becomes "nuevo", red 300 keeps
  // its low eight bits (300 - 256 = 44) and style -3 becomes 0.
  CElementoVexoTab f(T, "", 300, 0, 0, 4, -3, "m", 0);
  EXPECT_EQ(f.GetCodigo(), "nuevo");
  EXPECT_EQ(f.GetColor(), 44u);
  EXPECT_EQ(f.GetEstilo(), 0);
  EXPECT_EQ(f.GetGrosor(), 4);
  EXPECT_TRUE(f.EsTexto());
  f.SetColor(255, 128, 64);
  EXPECT_EQ(f.GetColor(), 0x4080FFu);
  // A colour given as one number is kept whole, top byte included.
  f.SetColor(0xFF123456ul);
  EXPECT_EQ(f.GetColor(), 0xFF123456ul);
  // Modifica takes the style before the thickness, the reverse of the constructor.
  f.Modifica(7ul, -1, 9);
  EXPECT_EQ(f.GetEstilo(), 0);
  EXPECT_EQ(f.GetGrosor(), 9);

  CTipoDat borrado(L, "X");
  borrado.SetBorrado(true);
  CElementoVexoTab desdeDat(borrado, 1, 2, 3, 0, 5, "", 1);
  EXPECT_TRUE(desdeDat.EsBorrado());
  EXPECT_EQ(desdeDat.GetEstilo(), 5);

  // Eight letters are cut to six: "C=", "INTERN" and four zero bytes make 12. The explicit length
  // is needed because a string built from the bare literal would end at the first zero.
  EXPECT_EQ(prueba::Bytes([](CFile* fi) { CElementoVexoTab(L, "INTERNAS").Write(fi); }),
            std::string("C=INTERN\0\0\0\0", 12));
}

TEST(VexoTab, InsertRefusesLiveDuplicatesOnly) {
  CVexoTab t;
  EXPECT_TRUE(t.HayOrden());
  EXPECT_TRUE(t.Inserta(CElementoVexoTab(L, "B"), true));
  EXPECT_TRUE(t.HayOrden());
  // Inserting with false appends and lowers the flag, even though the table was sorted before.
  EXPECT_TRUE(t.Inserta(CElementoVexoTab(L, "A"), false));
  EXPECT_FALSE(t.HayOrden());
  EXPECT_FALSE(t.Inserta(CElementoVexoTab(L, "A"), false));
  EXPECT_TRUE(t.Inserta(CElementoVexoTab(T, "A"), false));
  // Inserting with true sorts the whole table, including the entries appended out of order
  // earlier.
  EXPECT_TRUE(t.Inserta(CElementoVexoTab(T, "A0"), true));
  EXPECT_EQ(Codigos(t), (std::vector<std::string>{"A", "A/T", "A0/T", "B"}));

  CElementoVexoTab borrado(L, "C");
  borrado.SetBorrado(true);
  EXPECT_TRUE(t.Inserta(borrado, true));
  EXPECT_FALSE(t[4].EsBorrado());  // stored live

  // Both text entries are now marked deleted, so a new "A" text is accepted beside the old one: 5
  // + 1 = 6. Comprimir then drops the two marked ones and leaves 4.
  t.BorraTextos();
  EXPECT_TRUE(t.Inserta(CElementoVexoTab(T, "A"), true));
  EXPECT_EQ(t.Cantidad(), 6u);
  t.Comprimir();
  EXPECT_EQ(Codigos(t), (std::vector<std::string>{"A", "A/T", "B", "C"}));
  EXPECT_TRUE(t.HayOrden());
}

// An entry renamed through operator[] leaves the table out of order while
// it still counts as sorted; Inserta finds the entry all the same.
TEST(VexoTab, InsertFindsAnEntryRenamedInPlace) {
  CVexoTab t;
  t.Inserta(CElementoVexoTab(L, "B"), true);
  t.Inserta(CElementoVexoTab(L, "C"), true);
  t[1].SetCodigo("A");
  // A search that trusted the flag would look for "A" before "B" and miss it at index 1.
  EXPECT_FALSE(t.Inserta(CElementoVexoTab(L, "A"), false));
  EXPECT_EQ(Codigos(t), (std::vector<std::string>{"B", "A"}));
}

TEST(VexoTab, LookupsByPatternAndKind) {
  CVexoTab t;
  t.Inserta(CElementoVexoTab(T, "FINAS"), false);
  t.Inserta(CElementoVexoTab(L, "*"), false);
  // Wildcards count on both sides: the stored "*" answers for FINAS among graphics, and a searched
  // "*" finds the stored FINAS among texts. An empty code matches nothing, not even the stored
  // "*".
  EXPECT_EQ(t.Busca("FINAS", L), 1);
  EXPECT_EQ(t.Busca("FINAS", T), 0);
  EXPECT_EQ(t.Busca("", L), -1);
  EXPECT_EQ(t.Busca("*", T), 0);
  EXPECT_EQ(t.Busca("OTRO", T), -1);

  CElementoVexoTab salida(L, "sin tocar");
  EXPECT_FALSE(t.GetElemento("OTRO", T, salida));
  EXPECT_EQ(salida.GetCodigo(), "sin tocar");
  EXPECT_TRUE(t.GetElemento(CTipoDat(T, "FIN?S"), salida));
  EXPECT_EQ(salida.GetCodigo(), "FINAS");

  CElementoVexoTab exacto(L, "*");
  EXPECT_EQ(t.Busca(exacto), 1);
  // The same code and kind no longer match once the element searched for is marked deleted.
  exacto.SetBorrado(true);
  EXPECT_EQ(t.Busca(exacto), -1);
}

// Both ends of the range are removed, and a last index of 0 means the first one alone: {3, 0}
// takes out D, {2, 4} takes out C, D and E. A reversed range or one past the end is refused whole,
// not clipped.
TEST(VexoTab, BorraByIndexesAndCode) {
  struct Caso {
    unsigned primero, ultimo;
    bool resultado;
    std::vector<std::string> queda;
  } casos[] = {
      {3, 0, true, {"A", "B", "C", "E", "F"}},
      {2, 4, true, {"A", "B", "F"}},
      {2, 2, true, {"A", "B", "D", "E", "F"}},
      {4, 2, false, {"A", "B", "C", "D", "E", "F"}},
      {6, 0, false, {"A", "B", "C", "D", "E", "F"}},
      {1, 6, false, {"A", "B", "C", "D", "E", "F"}},
  };
  for (const Caso& c : casos) {
    CVexoTab t = Tabla({"A", "B", "C", "D", "E", "F"});
    EXPECT_EQ(t.Borra(c.primero, c.ultimo), c.resultado) << c.primero << "-" << c.ultimo;
    EXPECT_EQ(Codigos(t), c.queda);
  }
  CVexoTab t = Tabla({"AB", "AC", "B"});
  // A pattern removes only the first match: AB goes, AC stays.
  EXPECT_TRUE(t.Borra(std::string("A*")));
  EXPECT_EQ(Codigos(t), (std::vector<std::string>{"AC", "B"}));
  EXPECT_FALSE(t.Borra(std::string("Z")));
  EXPECT_FALSE(CVexoTab().Borra(std::string("*")));
}

TEST(VexoTab, ModificaElemento) {
  CVexoTab t = Tabla({"A", "B"});
  t.Ordenar();
  EXPECT_FALSE(t.ModificaElemento(2, 0ul, 0, 0, true));
  EXPECT_TRUE(t.ModificaElemento(0, 0x10ul, -4, 3, false));
  EXPECT_EQ(t[0].GetEstilo(), 0);
  EXPECT_EQ(t[0].GetColor(), 0x10u);

  // Taking the code and kind of another live entry is refused, and the
  // ordered flag may already be lowered.
  EXPECT_FALSE(t.ModificaElemento(0, CElementoVexoTab(L, "B"), false));
  EXPECT_EQ(t[0].GetCodigo(), "A");
  EXPECT_FALSE(t.HayOrden());

  CElementoVexoTab nuevo(L, "C", 1, 2, 3);
  nuevo.SetBorrado(true);
  // With true the table is sorted again after the change, so the entry moves from index 0 to 1.
  EXPECT_TRUE(t.ModificaElemento(0, nuevo, true));
  EXPECT_TRUE(t.HayOrden());
  EXPECT_EQ(Codigos(t), (std::vector<std::string>{"B", "C"}));
  EXPECT_TRUE(t[1].EsBorrado());  // the status is taken as given
}

TEST(VexoTab, CopySwapAndSelfAssignment) {
  CVexoTab t = Tabla({"B", "A"});
  CVexoTab& alias = t;
  t = alias;
  EXPECT_EQ(Codigos(t), (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(t.HayOrden());

  CVexoTab otra;
  otra = t;
  EXPECT_EQ(Codigos(otra), Codigos(t));
  EXPECT_FALSE(otra.HayOrden());
  CVexoTab vacia;
  // The flag travels with the contents: otra receives the raised flag of the empty table.
  vacia.swap(otra);
  EXPECT_EQ(otra.Cantidad(), 0u);
  EXPECT_TRUE(otra.HayOrden());
  EXPECT_EQ(vacia.Cantidad(), 2u);
  // clear leaves the flag as it was, so an empty table may count as unsorted; Comprimir, below,
  // ends with it raised.
  vacia.clear();
  EXPECT_EQ(vacia.Cantidad(), 0u);
  EXPECT_FALSE(vacia.HayOrden());

  t.BorraLineas();
  EXPECT_TRUE(t[0].EsBorrado());
  t.Comprimir();
  EXPECT_EQ(t.Cantidad(), 0u);
  EXPECT_TRUE(t.HayOrden());
}

TEST(VexoTab, SortIsByteOrderThenKindAndStable) {
  CVexoTab t;
  const CElementoVexoTab b2(L, "B", 2, 0, 0);
  t.Inserta(CElementoVexoTab(L, "Linea"), false);
  t.Inserta(CElementoVexoTab(T, "LIMITE"), false);
  t.Inserta(CElementoVexoTab(L, "LIMITE"), false);
  t.Inserta(CElementoVexoTab(L, "\xC1rbol"), false);  // a Windows-1252 letter sorts after ASCII
  t.Inserta(b2, false);
  // Marking the first B deleted lets the second one in; their colours, 2 and 3, tell them apart
  // after the sort.
  t[4].SetBorrado(true);
  t.Inserta(CElementoVexoTab(L, "B", 3, 0, 0), false);
  // Bytes compare as unsigned: 0xC1 is 193 and goes last, where a signed comparison would put it
  // first.
  t.Ordenar();
  EXPECT_EQ(Codigos(t), (std::vector<std::string>{"B", "B", "LIMITE", "LIMITE/T", "Linea", "\xC1rbol"}));
  EXPECT_EQ(t[0].GetColor(), 2u);  // the deleted one stood first
  EXPECT_EQ(t[1].GetColor(), 3u);
}
