/*
 * Exercises what lines and texts inherit from their common entity base: the link list, equality
 * and order, and swapping or converting between the int and double twins. A minimal entity
 * supplies the members the base leaves open, with points the tests fill in directly. Its extents
 * do not follow the points by themselves, so a test that needs them calls CalculaMaximas after
 * changing the list, or feeds the box through Nuevo.
 */
#include "entidad_vexo.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Nodera;

namespace {

// The smallest concrete entity: a list of points.
template <class T>
class EntidadPrueba : public CEntidadVexo<T> {
 public:
  std::vector<CPunto<T>> puntos;

  using CEntidadVexo<T>::CEntidadVexo;
  void CalculaMaximas() override {
    // Without this reset the old box would remain and could only grow. With no points the box ends
    // up empty.
    this->Borra();
    for (const auto& p : puntos) this->Nuevo(p);
  }
  // No range check: the index must be below NPuntos, and the reference lasts only until the list
  // changes.
  const CPunto<T>& Punto(int i) const override { return puntos[static_cast<std::size_t>(i)]; }
  unsigned int NPuntos() const override { return static_cast<unsigned int>(puntos.size()); }
  void Write(CFile*, double, int, CTipoFichero, int, int*, const std::string*, const CCoor3D<double>*,
             const double*) const override {}
};

// Lets a braced list be passed to the test macros, which would otherwise split it at its commas.
std::vector<CAtrVexo> Lista(std::initializer_list<CAtrVexo> l) { return l; }

}  // namespace

TEST(EntidadVexo, BorraAtrCases) {
  const std::string texto = "t";
  // The same key and text appear under tables 2 and 3, so a filter that ignored the table would
  // remove too much.
  const std::vector<CAtrVexo> inicial = {{2, 7, "t"}, {1, 3, ""}, {2, 7, "u"}, {2, 8, ""}, {3, 7, "t"}};
  struct Caso {
    const char* nombre;
    // A table of -1 matches every link whatever the key, a key of -1 matches the whole table, and
    // a null text matches any text.
    int tabla, clave;
    const std::string* texto;
    bool resultado;
    std::vector<CAtrVexo> queda;
  } casos[] = {
      {"every link", -1, 5, nullptr, true, {}},
      {"whole table 2", 2, -1, nullptr, true, Lista({{1, 3, ""}, {3, 7, "t"}})},
      {"key of table 2", 2, 7, nullptr, true, Lista({{1, 3, ""}, {2, 8, ""}, {3, 7, "t"}})},
      {"key and text", 2, 7, &texto, true, Lista({{1, 3, ""}, {2, 7, "u"}, {2, 8, ""}, {3, 7, "t"}})},
      {"nothing matched", 4, -1, nullptr, false, inicial},
  };
  for (const Caso& c : casos) {
    EntidadPrueba<int> e;
    e.SetAtributos(inicial);
    EXPECT_EQ(e.BorraAtr(c.tabla, c.clave, c.texto), c.resultado) << c.nombre;
    EXPECT_EQ(e.Atributos(), c.queda) << c.nombre;
  }
  EntidadPrueba<double> vacia;
  // Removing every link succeeds even when there are none, unlike a filter that matches nothing.
  EXPECT_TRUE(vacia.BorraAtr(-1, 0, nullptr));
}

TEST(EntidadVexo, LookupsAndDuplicates) {
  EntidadPrueba<int> e;
  e.InsertaAtr({3, 20, ""});
  e.InsertaAtr({3, 10, ""});
  EXPECT_EQ(e.DameRegistro(3), 20);  // first in list order
  EXPECT_EQ(e.DameRegistro(4), -1);
  EXPECT_TRUE(e.TieneAtr({3, 10, ""}));
  EXPECT_FALSE(e.TieneAtr({3, 10, "x"}));

  // Equal links separated by one of the same table and key but another text
  // are still found as duplicates.
  EntidadPrueba<int> d;
  d.SetAtributos({{1, 5, "b"}, {1, 5, "a"}, {1, 5, "b"}, {0, 9, ""}, {0, 9, ""}, {1, 5, "a"}});
  // The survivors come out ordered by table, key and then text: six links shrink to three.
  d.BorraAtrDuplicados();
  EXPECT_EQ(d.Atributos(), Lista({{0, 9, ""}, {1, 5, "a"}, {1, 5, "b"}}));

  EntidadPrueba<int> s;
  s.SetAtributos({{2, 1, "z"}, {1, 9, ""}, {2, 1, "a"}, {1, 2, ""}});
  s.SortAtr();  // stable: equal keys keep their order
  // The text is not part of this order, so "z" stays ahead of "a".
  EXPECT_EQ(s.Atributos(), Lista({{1, 2, ""}, {1, 9, ""}, {2, 1, "z"}, {2, 1, "a"}}));
  EXPECT_EQ(s.NAtr(), 4u);
}

TEST(EntidadVexo, EqualityOrderAndClear) {
  EntidadPrueba<int> a(CCabVexo<int>(CTipoDat::Grafico, "X")), b(CCabVexo<int>(CTipoDat::Grafico, "X"));
  a.puntos = {{0, 0, 0, 0}, {5, 5, 5, 0}};
  b.puntos = {{1, 1, 1, 0}, {9, 9, 9, 0}};
  a.CalculaMaximas();
  b.CalculaMaximas();
  a.InsertaAtr({1, 2, "c"});
  b.InsertaAtr({1, 2, "c"});
  EXPECT_TRUE(a == b);  // extents and points take no part
  // Holds together with a == b above, so equality cannot be replaced by checking that neither
  // entity is less than the other.
  EXPECT_TRUE(a < b);
  EXPECT_FALSE(b < a);

  b.SetEstado('x');
  a.SetBorrado(true);
  EXPECT_TRUE(a == b);  // both not live
  b.InsertaAtr({1, 2, "c"});
  EXPECT_FALSE(a == b);
  // Makes the links equal again, so the missing point is the only difference: coordinates are not
  // compared, but their number is.
  b.SetAtributos(a.Atributos());
  b.puntos.pop_back();
  EXPECT_FALSE(a == b);

  a.Clear();
  EXPECT_EQ(a.NAtr(), 0u);
  EXPECT_TRUE(a.EstanVacias());
  // Clear empties the links and the box but keeps the code and the deleted status.
  EXPECT_EQ(a.GetCodigo(), "X");
  EXPECT_TRUE(a.EsBorrado());
}

TEST(EntidadVexo, SwapAndAssignAcrossTwins) {
  EntidadPrueba<int> i(CCabVexo<int>(CTipoDat::Grafico, "INT"));
  i.Nuevo(CCoor3D<int>(1, 2, 3));
  i.Nuevo(CCoor3D<int>(4, 5, 6));
  i.InsertaAtr({1, 1, "i"});
  EntidadPrueba<double> d(CCabVexo<double>(CTipoDat::Texto, "DBL"));
  d.Nuevo(CCoor3D<double>(1.4, 2.5, 3));
  d.Nuevo(CCoor3D<double>(4, 5, 6.6));
  d.InsertaAtr({2, 2, "d"});
  d.InsertaAtr({2, 3, "d"});

  // Codes, kinds, extents and links change places across the units without any scaling. Reals are
  // rounded to the nearest integer: 1.4 gives 1, 2.5 gives 3 and 6.6 gives 7.
  i.swap(d);
  EXPECT_EQ(i.GetCodigo(), "DBL");
  EXPECT_TRUE(i.EsTexto());
  EXPECT_EQ(i.Min, CCoor3D<int>(1, 3, 3));
  EXPECT_EQ(i.Max, CCoor3D<int>(4, 5, 7));
  EXPECT_EQ(i.NAtr(), 2u);
  EXPECT_EQ(d.GetCodigo(), "INT");
  EXPECT_EQ(d.Min, CCoor3D<double>(1, 2, 3));
  EXPECT_EQ(d.Max, CCoor3D<double>(4, 5, 6));
  EXPECT_EQ(d.Atributos(), Lista({{1, 1, "i"}}));

  i.swap(i);
  EXPECT_EQ(i.NAtr(), 2u);

  EntidadPrueba<int> copia;
  EXPECT_EQ(copia.Asigna(&d), &copia);
  EXPECT_EQ(copia.GetCodigo(), "INT");
  EXPECT_EQ(copia.Max, CCoor3D<int>(4, 5, 6));
  EXPECT_EQ(copia.Atributos(), d.Atributos());
  EXPECT_EQ(copia.Asigna(&copia), &copia);
  EXPECT_EQ(copia.GetCodigo(), "INT");

  const EntidadPrueba<double> convertida(i);
  EXPECT_EQ(convertida.GetCodigo(), "DBL");
  // The 7 shows that the rounding is final: converting back to double does not recover the 6.6.
  EXPECT_EQ(convertida.Max, CCoor3D<double>(4, 5, 7));
  EXPECT_EQ(convertida.NAtr(), 2u);
}
