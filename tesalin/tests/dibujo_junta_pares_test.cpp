#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "ayuda_geometria.h"
#include "ayuda_lineas.h"
#include "dibujo.h"
#include "dibujo_junta_pares.h"

using namespace Nodera;
using prueba::ConAtr;
using prueba::Linea;
using prueba::Texto;

namespace {

template <class T>
const CLinea<T>& L(const CDibujo<T>& d, unsigned i) {
  return static_cast<const CLinea<T>&>(*d[i]);
}

}  // namespace

template <class T>
class JuntaParesGemelos : public ::testing::Test {};
TYPED_TEST_SUITE(JuntaParesGemelos, prueba::Gemelos);

TYPED_TEST(JuntaParesGemelos, ChainThroughBothEnds) {
  using T = TypeParam;
  CDibujo<T> d;
  d.Inserta(ConAtr(Linea<T>({{10, 0, 1}, {20, 0, 1}}, "A"), 1));  // L
  d.Inserta(ConAtr(Linea<T>({{0, 0}, {10, 0, 2}}, "A"), 2));      // ends at L's start
  d.Inserta(ConAtr(Linea<T>({{20, 0, 3}, {30, 0}}, "A"), 3));     // starts at L's end
  d.Inserta(ConAtr(Linea<T>({{40, 0}, {30, 0, 4}}, "A"), 1));     // reversed, shares a link
  d.Inserta(Linea<T>({{40, 0}, {50, 0}}, "B"));                   // another code
  EXPECT_EQ(d.JuntaSoloLaLinea(0, true), 1);
  EXPECT_EQ(Texto(L(d, 0)), "(0,0,0) (10,0,1) (20,0,3) (30,0,4) (40,0,0)");
  EXPECT_EQ(d[0]->GetEstado(), '=');
  ASSERT_EQ(d[0]->NAtr(), 3u);
  EXPECT_EQ(d[0]->Atributos()[0].registro, 1);  // the line's own first
  EXPECT_EQ(d[0]->Atributos()[1].registro, 2);
  EXPECT_EQ(d[0]->Atributos()[2].registro, 3);
  for (unsigned i = 1; i <= 3; ++i) {
    EXPECT_EQ(d[i]->GetEstado(), ' ');
    EXPECT_EQ(d[i]->NPuntos(), 0u);
  }
  EXPECT_EQ(d[4]->GetEstado(), '=');
  EXPECT_EQ(d.CantidadTotal(), 5u);
}

TYPED_TEST(JuntaParesGemelos, ChainStopsAtForksAndRings) {
  using T = TypeParam;
  CDibujo<T> fork;
  fork.Inserta(Linea<T>({{0, 0}, {10, 0}}));
  fork.Inserta(Linea<T>({{10, 0}, {20, 5}}));  // two continue the end
  fork.Inserta(Linea<T>({{10, 0}, {20, -5}}));
  fork.Inserta(Linea<T>({{-10, 0}, {0, 0}}));  // one continues the start
  fork.Inserta(Linea<T>({{-20, 0}, {-10, 0}}));
  fork.JuntaSoloLaLinea(0, true);
  EXPECT_EQ(Texto(L(fork, 0)), "(-20,0,0) (-10,0,0) (0,0,0) (10,0,0)");
  EXPECT_EQ(fork[1]->GetEstado(), '=');
  EXPECT_EQ(fork[2]->GetEstado(), '=');

  CDibujo<T> anillo;
  anillo.Inserta(Linea<T>({{0, 0}, {10, 0}}));
  anillo.Inserta(Linea<T>({{10, 0}, {10, 10}}));
  anillo.Inserta(Linea<T>({{10, 10}, {0, 0}}));
  anillo.JuntaSoloLaLinea(0, true);
  EXPECT_TRUE(L(anillo, 0).EsCerrada());
  EXPECT_EQ(L(anillo, 0).NPuntos(), 4u);

  // Only later entities unless all are asked for.
  CDibujo<T> despues;
  despues.Inserta(Linea<T>({{-10, 0}, {0, 0}}));
  despues.Inserta(Linea<T>({{0, 0}, {10, 0}}));
  despues.JuntaSoloLaLinea(1, false);
  EXPECT_EQ(despues[0]->GetEstado(), '=');
  EXPECT_EQ(L(despues, 1).NPuntos(), 2u);

  // Lines that cannot grow: deleted, a text, closed, zero length.
  CDibujo<T> nada;
  nada.Inserta(Linea<T>({{0, 0}, {10, 0}}));
  nada.Inserta(Linea<T>({{10, 0}, {20, 0}}));
  nada.Inserta(Linea<T>({{5, 5}, {5, 5}}));
  nada[0]->SetEstado(' ');
  EXPECT_EQ(nada.JuntaSoloLaLinea(0, true), 1);
  EXPECT_EQ(nada.JuntaSoloLaLinea(2, true), 1);
  EXPECT_EQ(nada.JuntaSoloLaLinea(9, true), 1);
  EXPECT_EQ(L(nada, 1).NPuntos(), 2u);
  EXPECT_EQ(nada[1]->GetEstado(), '=');
}

TYPED_TEST(JuntaParesGemelos, SortedDrawingStoresAtTheFirstBox) {
  using T = TypeParam;
  CDibujo<T> d;
  d.Inserta(Linea<T>({{10, 0}, {20, 0}}));
  d.Inserta(Linea<T>({{0, 0}, {10, 0}}));
  d.Inserta(Linea<T>({{50, 0}, {60, 0}}));
  d.Inserta(Linea<T>({{20, 0}, {30, 0}}));  // after an entity wholly to the right
  d.Sort(0, true);
  ASSERT_EQ(d.HayOrden(), 1u);
  // Sorted: (0-10) (10-20) (20-30) (50-60). Grow (10-20).
  d.JuntaSoloLaLinea(1, true);
  EXPECT_EQ(Texto(L(d, 0)), "(0,0,0) (10,0,0) (20,0,0) (30,0,0)");
  EXPECT_EQ(d[0]->GetEstado(), '=');
  EXPECT_EQ(d[1]->GetEstado(), ' ');
  EXPECT_EQ(d[1]->NPuntos(), 0u);
}

TYPED_TEST(JuntaParesGemelos, JoinsAtTheNearestEnds) {
  using T = TypeParam;
  struct Caso {
    const char* que;
    CLinea<T> b;
    const char* esperado;
  };
  const Caso casos[] = {
      {"B's first nearest A's last", Linea<T>({{12, 0}, {20, 0}}), "(0,0,0) (10,0,0) (12,0,0) (20,0,0)"},
      {"B's last nearest A's last", Linea<T>({{20, 0}, {12, 0}}), "(0,0,0) (10,0,0) (12,0,0) (20,0,0)"},
      {"B's first nearest A's first", Linea<T>({{-2, 0}, {-10, 0}}), "(-10,0,0) (-2,0,0) (0,0,0) (10,0,0)"},
      {"B's last nearest A's first", Linea<T>({{-10, 0}, {-2, 0}}), "(-10,0,0) (-2,0,0) (0,0,0) (10,0,0)"},
      {"a shared point is kept once", Linea<T>({{10, 0}, {20, 0}}, "other"), "(0,0,0) (10,0,0) (20,0,0)"},
      {"all four equal: B after A unreversed", Linea<T>({{5, 5}, {5, -5}}), "(0,0,0) (10,0,0) (5,5,0) (5,-5,0)"},
  };
  for (const Caso& c : casos) {
    CDibujo<T> d;
    d.Inserta(Linea<T>({{0, 0}, {10, 0}}, "A"));
    d.Inserta(c.b);
    EXPECT_EQ(d.JuntaEntidades(0, 1), 1) << c.que;
    EXPECT_EQ(Texto(L(d, 0)), c.esperado) << c.que;
    EXPECT_EQ(d[0]->GetCodigo(), "A");
    EXPECT_EQ(d[1]->GetEstado(), ' ');
  }
}

TYPED_TEST(JuntaParesGemelos, RefusedJoins) {
  using T = TypeParam;
  CDibujo<T> d;
  d.Inserta(Linea<T>({{0, 0}, {10, 0}}));
  d.Inserta(Linea<T>({{0, 5}, {10, 5}, {5, 10}, {0, 5}}));  // closed
  d.Inserta(Linea<T>({{20, 0}, {30, 0}}));
  d[2]->SetEstado(' ');
  d.Inserta(CTexto<T>(CCoor3D<T>(0, 0, 0), "t", "T", 9, 0, 0, CTexto<T>::Principio, CTexto<T>::Base));
  d.Inserta(Linea<T>({{40, 0}}));
  for (auto [a, b] : {std::pair{0u, 0u}, {0u, 1u}, {1u, 0u}, {0u, 2u}, {0u, 3u}, {0u, 4u}, {0u, 9u}, {9u, 0u}})
    EXPECT_EQ(d.JuntaEntidades(a, b), 15065) << a << "," << b;
  EXPECT_EQ(L(d, 0).NPuntos(), 2u);
  EXPECT_EQ(d[2]->NPuntos(), 2u);
  CDibujo<T> vacio;
  EXPECT_EQ(vacio.JuntaEntidades(0, 1), 15065);
}

TYPED_TEST(JuntaParesGemelos, ClosesGaps) {
  using T = TypeParam;
  struct Caso {
    const char* que;
    std::vector<CLinea<T>> lineas;
    T distancia;
    const char* esperado;  // the lines after the join, in drawing order
  };
  const Caso casos[] = {
      {"a small gap", {Linea<T>({{0, 0}, {10, 0}}), Linea<T>({{11, 0}, {20, 0}})}, T(2),
       "(0,0,0) (10,0,0) (11,0,0) (20,0,0)"},
      {"codes that do not match", {Linea<T>({{0, 0}, {10, 0}}, "A"), Linea<T>({{11, 0}, {20, 0}}, "B")}, T(2),
       "(0,0,0) (10,0,0) | (11,0,0) (20,0,0)"},
      {"beyond the distance", {Linea<T>({{0, 0}, {10, 0}}), Linea<T>({{13, 0}, {20, 0}})}, T(2),
       "(0,0,0) (10,0,0) | (13,0,0) (20,0,0)"},
      {"a negative distance", {Linea<T>({{0, 0}, {10, 0}}), Linea<T>({{11, 0}, {20, 0}})}, T(-2),
       "(0,0,0) (10,0,0) | (11,0,0) (20,0,0)"},
      {"three ends: the nearest pair",
       {Linea<T>({{0, 0}, {10, 0}}), Linea<T>({{11, 0}, {20, 0}}), Linea<T>({{10, 2}, {10, 20}})}, T(3),
       "(0,0,0) (10,0,0) (11,0,0) (20,0,0) | (10,2,0) (10,20,0)"},
      // The connector (0,0)-(1,0) is absorbed by the line, reversed, before its start.
      {"a line's own ends", {Linea<T>({{0, 0}, {10, 0}, {10, 10}, {1, 0}})}, T(2),
       "(1,0,0) (0,0,0) (10,0,0) (10,10,0) (1,0,0)"},
      // Distance 0: any length, nearest first; here each line's own gap
      // (10 units) is nearer than the gap between them (100 units).
      {"any length with 0: own gaps first",
       {Linea<T>({{0, 0}, {10, 0}}), Linea<T>({{110, 0}, {120, 0}})}, T(0),
       "(10,0,0) (0,0,0) (10,0,0) | (120,0,0) (110,0,0) (120,0,0)"},
      // The long gap (100 units) between two long lines comes first; then
      // the outer ends (2000 apart) close the chain into a ring.
      {"any length with 0: a long gap",
       {Linea<T>({{0, 0}, {0, 50}, {1000, 50}}), Linea<T>({{1100, 50}, {1100, 0}, {2000, 0}})}, T(0),
       "(2000,0,0) (0,0,0) (0,50,0) (1000,50,0) (1100,50,0) (1100,0,0) (2000,0,0)"},
  };
  for (const Caso& c : casos) {
    CDibujo<T> d;
    for (const auto& l : c.lineas) d.Inserta(l);
    d.JuntaProximas(c.distancia);
    std::string s;
    for (unsigned i = 0; i < d.CantidadTotal(); ++i) s += (i ? " | " : "") + Texto(L(d, i));
    EXPECT_EQ(s, c.esperado) << c.que;
  }
}

TEST(JuntaPares, GapKeysAndSkippedEntities) {
  // Ends 0.00005 apart have key 0 like equal ends: the pair whose first end
  // number is smaller (the last point, negative) is taken first.
  CDibujo<double> d;
  d.Inserta(Linea<double>({{0, 0}, {10, 0}}));
  d.Inserta(Linea<double>({{10.00005, 0}, {20, 0}}));
  d.Inserta(Linea<double>({{-0.00005, 0}, {-10, 0}}, "C"));
  d.Inserta(Linea<double>({{30, 0}}));             // one point: its own pair, no connector
  d.Inserta(Linea<double>({{30.5, 0}, {40, 0}}));  // so it stays apart
  d.Inserta(CLinea<double>("E"));                  // no points: skipped
  d.Inserta(Linea<double>({{50, 0}, {50, 10}, {60, 0}, {50, 0}}));  // closed: never paired
  d.Inserta(Linea<double>({{60, 0.5}, {70, 0}}));
  d.JuntaProximas(1.0);
  std::vector<std::string> lineas;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i)
    lineas.push_back(std::to_string(d[i]->NPuntos()) + ":" + d[i]->GetCodigo());
  // (0-10) and (10.00005-20) joined through their connector, C apart;
  // the point alone, (30.5-40), the ring and (60,0.5)-(70,0) unchanged.
  EXPECT_EQ(d.CantidadTotal(), 6u);
  unsigned largas = 0;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i)
    if (d[i]->NPuntos() == 4 && d[i]->GetCodigo() == "100") ++largas;
  EXPECT_EQ(largas, 2u);  // the joined line and the ring
}

// With a limit the grid finds the pairs of the pair loop: random short lines
// of a few codes (one a pattern), some left out, limits small and large,
// ends at exactly the limit included (whole coordinates and distances).
TYPED_TEST(JuntaParesGemelos, GridFindsThePairsOfThePairLoop) {
  using T = TypeParam;
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> lugar(0, 400), paso(-6, 6), puntos(1, 3), eleccion(0, 9);
  const char* const codigos[] = {"A", "B", "1*", "12"};
  for (const double limite : {1.0, 5.0, 37.0, 1000.0}) {
    std::vector<CLinea<T>> lineas;
    for (int i = 0; i < 600; ++i) {
      CLinea<T> l(codigos[eleccion(rng) % 4]);
      T x = T(lugar(rng)), y = T(lugar(rng));
      for (int k = puntos(rng); k > 0; --k, x += T(paso(rng)), y += T(paso(rng)))
        l << CPunto<T>(x, y, 0);
      lineas.push_back(l);
    }
    std::vector<CEntidadVexo<T>*> entidades;
    std::vector<int> participan;
    for (std::size_t i = 0; i < lineas.size(); ++i) {
      entidades.push_back(&lineas[i]);
      if (eleccion(rng) != 0) participan.push_back(static_cast<int>(i));
    }
    auto ordenados = [](std::vector<geo::ParExtremos> v) {
      std::vector<std::tuple<std::int64_t, int, int>> t;
      for (const auto& p : v) t.emplace_back(p.clave, p.e1, p.e2);
      std::sort(t.begin(), t.end());
      return t;
    };
    const double umbral = limite * 10000.0;
    const auto lazo = ordenados(geo::ParesPorLazo(entidades, participan, umbral, false));
    const auto rejilla = ordenados(geo::ParesPorRejilla(entidades, participan, umbral));
    EXPECT_EQ(rejilla, lazo) << limite;
    const auto entre = std::count_if(lazo.begin(), lazo.end(), [](const auto& p) {
      return std::abs(std::get<1>(p)) != std::abs(std::get<2>(p));
    });
    EXPECT_GT(entre, 0) << limite;  // the data hold pairs of ends of two lines
  }
}
