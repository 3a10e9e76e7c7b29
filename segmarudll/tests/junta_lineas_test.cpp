// Joining lines: the worked cases, the point limit of a chain, and the order
// of the pairs against a literal joint tree.
#include <functional>
#include <memory>
#include <random>

#include "junta_lineas.h"
#include "segmaru_prueba.h"

namespace {

using prueba::Llamada;
using prueba::resumen;
using vexo::Point;

struct CasoUnion {
  const char* nombre;
  const char* dibujo;
  int16_t interruptor;
  const char* vivos;  // live records afterwards
};

class Union : public prueba::Segmaru, public testing::WithParamInterface<CasoUnion> {};

TEST_P(Union, Resultado) {
  dibujo(GetParam().dibujo);
  lista("100\n200\n");
  Llamada l;
  l.union_lineas = GetParam().interruptor;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(resumen(registros(), true), GetParam().vivos);
  EXPECT_EQ(r.n1 + r.n2 + r.n3, 0);
}

constexpr const char* kDCBA = R"(
record code="100" links=1
  point 0 0 1
  point 100 0 2
  link 3 44 ""
end
record code="100" links=1
  point 100 100 3
  point 100 0 4
  link 3 44 ""
end
record code="100" links=1
  point 0 100 5
  point 100 100 6
  link 3 44 ""
end)";

constexpr const char* kTresCodigos = R"(
record code="100"
  point 0 0 0
  point 50 50 0
end
record code="200"
  point 100 0 0
  point 50 50 0
end
record code="100"
  point 50 50 0
  point 50 100 0
end)";

INSTANTIATE_TEST_SUITE_P(
    Casos, Union,
    testing::Values(
        // A to B, C to B and D to C make one line D, C, B, A (the joint keeps
        // the height of the chain's own point at its start, of the added line's
        // at its end).
        CasoUnion{"d_c_b_a", kDCBA, -1, "100: 0 100 5, 100 100 3, 100 0 2, 0 0 1 [3 44]\n"},
        CasoUnion{"codigos_distintos_nunca", R"(
record code="100"
  point 0 0 0
  point 50 0 0
end
record code="200"
  point 50 0 0
  point 90 0 0
end)",
                  1, "100: 0 0 0, 50 0 0\n200: 50 0 0, 90 0 0\n"},
        CasoUnion{"cien_doscientos_cien_signo_negativo", kTresCodigos, -1,
                  "100: 0 0 0, 50 50 0\n200: 100 0 0, 50 50 0\n100: 50 50 0, 50 100 0\n"},
        CasoUnion{"cien_doscientos_cien_signo_positivo", kTresCodigos, 1,
                  "200: 100 0 0, 50 50 0\n100: 0 0 0, 50 50 0, 50 100 0\n"},
        CasoUnion{"enlaces_distintos_nunca", R"(
record code="100" links=1
  point 0 0 0
  point 50 0 0
  link 3 44 ""
end
record code="100" links=1
  point 50 0 0
  point 90 0 0
  link 3 45 ""
end)",
                  1, "100: 0 0 0, 50 0 0 [3 44]\n100: 50 0 0, 90 0 0 [3 45]\n"},
        CasoUnion{"enlaces_en_otro_orden_si", R"(
record code="100" links=2
  point 0 0 0
  point 50 0 0
  link 3 44 ""
  link 1 0 "7"
end
record code="100" links=2
  point 90 0 0
  point 50 0 0
  link 1 0 "7"
  link 3 44 ""
end)",
                  1, "100: 0 0 0, 50 0 0, 90 0 0 [3 44] [1 0]\n"},
        CasoUnion{"tres_de_un_codigo_en_un_punto", R"(
record code="100"
  point 0 0 0
  point 50 50 0
end
record code="100"
  point 100 0 0
  point 50 50 0
end
record code="100"
  point 50 50 0
  point 50 100 0
end)",
                  -1, "100: 0 0 0, 50 50 0\n100: 100 0 0, 50 50 0\n100: 50 50 0, 50 100 0\n"},
        CasoUnion{"anillo_de_dos", R"(
record code="100"
  point 0 0 0
  point 50 0 0
  point 50 50 0
end
record code="100"
  point 0 0 0
  point 0 50 0
  point 50 50 0
end)",
                  -1, "100: 50 50 0, 0 50 0, 0 0 0, 50 0 0, 50 50 0\n"},
        // The chain starts with the second line; the third and the first join
        // it reversed, two of three parts: the chain is turned round.
        CasoUnion{"mayoria_invertida_invierte_la_cadena", R"(
record code="100"
  point 10 0 0
  point 0 0 0
end
record code="100"
  point 10 0 0
  point 20 0 0
end
record code="100"
  point 30 0 0
  point 20 0 0
end)",
                  -1, "100: 30 0 0, 20 0 0, 10 0 0, 0 0 0\n"},
        CasoUnion{"linea_cerrada_no_se_une", R"(
record code="100"
  point 0 0 0
  point 50 0 0
  point 50 50 0
  point 0 0 0
end
record code="100"
  point 0 0 0
  point -50 0 0
end)",
                  -1, "100: 0 0 0, 50 0 0, 50 50 0, 0 0 0\n100: 0 0 0, -50 0 0\n"}),
    [](const auto& info) { return std::string(info.param.nombre); });

class UnionLarga : public prueba::Segmaru {};

std::string linea(const char* codigo, Point desde, Point hasta, int puntos, int fila) {
  std::string t = std::string("record code=\"") + codigo + "\"\n";
  t += " point " + std::to_string(desde.x) + " " + std::to_string(desde.y) + " 0\n";
  for (int i = 1; i + 1 < puntos; ++i) {
    t += " point " + std::to_string(desde.x + i % 5) + " " + std::to_string(1000 + fila * 100000 + i) + " 0\n";
  }
  t += " point " + std::to_string(hasta.x) + " " + std::to_string(hasta.y) + " 0\nend\n";
  return t;
}

// L1 to L8 follow one another. The first chain starts at L2-L3, grows on the
// side of L3 and stops at the 75,000-point limit before L8; the pair L1-L2 is
// then left, with L2 already in the chain: it is skipped, so L2's points are
// written once.
TEST_F(UnionLarga, ElLimiteDePuntosDejaLasLineasComoEstanYNadaSeEscribeDosVeces) {
  const Point s{0, 0, 0}, j12{10, 0, 0}, j78{20, 0, 0}, e{30, 0, 0}, j67{40, 0, 0}, j56{50, 0, 0}, j45{60, 0, 0},
      j34{70, 0, 0}, j23{80, 0, 0};
  std::string t;
  t += linea("100", s, j12, 3, 1);
  t += linea("100", j78, e, 15000, 8);
  t += linea("100", j67, j78, 15000, 7);
  t += linea("100", j56, j67, 15000, 6);
  t += linea("100", j45, j56, 15000, 5);
  t += linea("100", j34, j45, 15000, 4);
  t += linea("100", j23, j34, 15000, 3);
  t += linea("100", j12, j23, 2, 2);
  dibujo(t);
  lista("100\n");
  Llamada l;
  l.union_lineas = -1;
  ASSERT_EQ(llama(l).estado, 0);

  const auto r = registros();
  ASSERT_EQ(r.size(), 14u);
  // L1 and L8 stay; L2 to L7 are deleted and come back as one chain of
  // 74,997 points in records of 15,000 that meet end to end.
  EXPECT_EQ(r[0].header.status, '=');
  EXPECT_EQ(r[1].header.status, '=');
  for (std::size_t i = 2; i < 8; ++i) EXPECT_EQ(r[i].header.status, ' ') << i;
  std::size_t puntos = 0;
  int segmentos_de_l2 = 0;
  for (std::size_t i = 8; i < r.size(); ++i) {
    EXPECT_EQ(r[i].header.status, '=');
    puntos += r[i].points.size() - (i > 8 ? 1 : 0);
    for (std::size_t k = 0; k + 1 < r[i].points.size(); ++k) {
      const Point& a = r[i].points[k];
      const Point& b = r[i].points[k + 1];
      if ((a.x == 10 && b.x == 80 && a.y == 0 && b.y == 0) || (a.x == 80 && b.x == 10 && a.y == 0 && b.y == 0)) {
        ++segmentos_de_l2;
      }
    }
  }
  EXPECT_EQ(puntos, 74997u);
  EXPECT_EQ(segmentos_de_l2, 1);
  EXPECT_EQ(r[8].points.size(), 15000u);
  EXPECT_EQ(r.back().points.size(), 2u);
}

// ---- pair order ------------------------------------------------------------------

// The joints as a search tree on x (equal x to the left), each end walking
// down from the root; pairs collected by a post-order walk.
std::vector<std::pair<std::size_t, std::size_t>> pares_literales(const std::vector<vexo::Record>& registros,
                                                                 bool seguir) {
  struct Nodo {
    int32_t x, y;
    int64_t primera, segunda;
    std::unique_ptr<Nodo> izq, der;
  };
  std::unique_ptr<Nodo> raiz;
  auto inserta = [&](const Point& p, std::size_t idx) {
    std::unique_ptr<Nodo>* sitio = &raiz;
    while (*sitio) {
      Nodo& n = **sitio;
      if (n.x == p.x && n.y == p.y) {
        if (n.primera == -1) return;
        const auto& otra = registros[static_cast<std::size_t>(n.primera)];
        if (static_cast<std::size_t>(n.primera) == idx) {
          n.primera = -1;
          return;
        }
        if (vexo::code_text(registros[idx].header) == vexo::code_text(otra.header) &&
            segmaru::enlaces_iguales(registros[idx].links, otra.links)) {
          if (n.segunda == -1) {
            n.segunda = static_cast<int64_t>(idx);
          } else {
            n.primera = -1;
          }
          return;
        }
        if (!seguir) {
          n.primera = -1;
          return;
        }
      }
      sitio = p.x > n.x ? &n.der : &n.izq;
    }
    *sitio = std::make_unique<Nodo>(Nodo{p.x, p.y, static_cast<int64_t>(idx), -1, nullptr, nullptr});
  };
  for (std::size_t i = 0; i < registros.size(); ++i) {
    inserta(registros[i].points.front(), i);
    inserta(registros[i].points.back(), i);
  }
  std::vector<std::pair<std::size_t, std::size_t>> pares;
  std::function<void(const Nodo*)> recorre = [&](const Nodo* n) {
    if (!n) return;
    recorre(n->izq.get());
    recorre(n->der.get());
    if (n->primera != -1 && n->segunda != -1) {
      pares.emplace_back(static_cast<std::size_t>(n->primera), static_cast<std::size_t>(n->segunda));
    }
  };
  recorre(raiz.get());
  return pares;
}

TEST(ParesDeUnion, EnElOrdenDelArbolLiteral) {
  std::mt19937 azar(3);
  for (int vuelta = 0; vuelta < 40; ++vuelta) {
    SCOPED_TRACE(vuelta);
    std::uniform_int_distribution<int> coord(0, 4 + vuelta / 4);
    std::uniform_int_distribution<int> codigo(1, 3);
    std::vector<vexo::Record> registros;
    std::vector<std::size_t> lineas;
    for (int i = 0; i < 120; ++i) {
      vexo::Record r;
      vexo::set_code(r.header, std::to_string(codigo(azar)));
      r.points = {{coord(azar), coord(azar), 0}, {coord(azar), coord(azar), 0}};
      if (codigo(azar) == 1) {
        vexo::Link l;
        l.table = 1;
        vexo::set_code(l, "9");
        r.links.push_back(l);
      }
      registros.push_back(r);
      lineas.push_back(lineas.size());
    }
    for (bool seguir : {false, true}) {
      EXPECT_EQ(segmaru::pares_union(registros, lineas, seguir), pares_literales(registros, seguir));
    }
  }
}

// Lines entered in ascending x make the literal tree a single branch; the
// pairs still come out without deep recursion.
TEST(ParesDeUnion, EntradaOrdenadaSinRecursion) {
  std::vector<vexo::Record> registros;
  std::vector<std::size_t> lineas;
  for (int i = 0; i < 200000; ++i) {
    vexo::Record r;
    vexo::set_code(r.header, "1");
    r.points = {{i, 0, 0}, {i + 1, 0, 0}};
    registros.push_back(r);
    lineas.push_back(lineas.size());
  }
  const auto pares = segmaru::pares_union(registros, lineas, false);
  ASSERT_EQ(pares.size(), 199999u);
  EXPECT_EQ(pares.front(), (std::pair<std::size_t, std::size_t>{199998, 199999}));
  EXPECT_EQ(pares.back(), (std::pair<std::size_t, std::size_t>{0, 1}));
}

}  // namespace
