// Duplicated entities: markers and deletions.
#include "segmaru_prueba.h"

namespace {

using prueba::Llamada;
using prueba::resumen;

struct CasoDuplicadas {
  const char* nombre;
  // The code list, one pattern a line. Its order matters: when lines are deleted, the one matching
  // the later entry goes.
  const char* lista;
  const char* dibujo;
  // Above zero marks duplicates and leaves the drawing alone, below zero deletes them and writes
  // no marker.
  int16_t interruptor;
  // Deleted records stay in the file and show in the summary with "borrado" in front, so their
  // place and points can still be checked.
  const char* registros;  // summary of the drawing afterwards
  const char* marcas;     // summary of the error drawing
};

class Duplicadas : public prueba::Segmaru, public testing::WithParamInterface<CasoDuplicadas> {};

// Compares both the drawing and the error drawing in each case, so marking must not alter the
// drawing and deleting must not leave markers. The ERROR3 count has to match the records written.
TEST_P(Duplicadas, Resultado) {
  dibujo(GetParam().dibujo);
  lista(GetParam().lista);
  Llamada l;
  l.duplicadas = GetParam().interruptor;
  l.medio_lado = 1;
  const prueba::Resultado r = llama(l);
  ASSERT_EQ(r.estado, 0);
  EXPECT_EQ(resumen(registros()), GetParam().registros);
  EXPECT_EQ(resumen(marcas()), GetParam().marcas);
  EXPECT_EQ(static_cast<std::size_t>(r.n3), marcas().size());
}

// The same four points in opposite directions, one line at height 0 and the other at 5: neither
// direction nor height keeps them from being duplicates. The middle segment runs from (10, 0) to
// (20, 10), so the marker is at (15, 5), with the first line's height 0.
constexpr const char* kInversas = R"(
record code="100"
  point 0 0 0
  point 10 0 0
  point 20 10 0
  point 31 10 0
end
record code="100"
  point 31 10 5
  point 20 10 5
  point 10 0 5
  point 0 0 5
end)";

// Three equal lines form three pairs, yet marking gives two markers, because a line starts one at
// most and the last has none after it. Deleting leaves one line.
constexpr const char* kTresIguales = R"(
record code="100"
  point 0 0 0
  point 10 10 0
end
record code="100"
  point 0 0 0
  point 10 10 0
end
record code="100"
  point 0 0 0
  point 10 10 0
end)";

// Texts are compared by place and not by wording, so "uno" and "otro distinto" at (50, 60) are
// duplicates. Lines need all their points to agree in one direction: equal ends with (10, 10)
// against (10, 8) between them are not enough. A record already deleted, or with a code outside
// the list, is no partner, so the one remaining line in borradas_y_no_listadas_no_cuentan gets no
// marker.
INSTANTIATE_TEST_SUITE_P(
    Casos, Duplicadas,
    testing::Values(
        // One marker at the midpoint of the first line's middle segment.
        CasoDuplicadas{"inversas_marcadas", "100\n", kInversas, 1,
                       "100: 0 0 0, 10 0 0, 20 10 0, 31 10 0\n100: 31 10 5, 20 10 5, 10 0 5, 0 0 5\n",
                       "ERROR3: 15 5 0, 16 4 0, 14 4 0, 14 6 0, 16 6 0, 15 5 0 [0 0]\n"},
        CasoDuplicadas{"inversas_borrada_la_posterior", "100\n", kInversas, -1,
                       "100: 0 0 0, 10 0 0, 20 10 0, 31 10 0\nborrado 100: 31 10 5, 20 10 5, 10 0 5, 0 0 5\n", ""},
        CasoDuplicadas{"textos_en_el_mismo_punto", "7\n", R"(
record kind=T code="7"
  words 10 0 0
  point 50 60 0
  text "uno"
end
record kind=T code="7"
  words 10 0 0
  point 50 60 0
  text "otro distinto"
end)",
                       1, "7: 50 60 0\n7: 50 60 0\n",
                       "ERROR3: 50 60 0, 51 59 0, 49 59 0, 49 61 0, 51 61 0, 50 60 0 [0 0]\n"},
        // The line matching the later list entry goes, whatever the file order.
        CasoDuplicadas{"borra_la_de_entrada_posterior", "5\n7\n9\n", R"(
record code="5"
  point 0 0 0
  point 10 10 0
end
record code="9"
  point 0 0 0
  point 10 10 0
end)",
                       -1, "5: 0 0 0, 10 10 0\nborrado 9: 0 0 0, 10 10 0\n", ""},
        CasoDuplicadas{"borra_la_de_entrada_posterior_aunque_vaya_antes", "5\n7\n9\n", R"(
record code="9"
  point 0 0 0
  point 10 10 0
end
record code="5"
  point 0 0 0
  point 10 10 0
end)",
                       -1, "borrado 9: 0 0 0, 10 10 0\n5: 0 0 0, 10 10 0\n", ""},
        // Each entity starts at most one marker; deleting keeps the first.
        CasoDuplicadas{"tres_iguales_marcadas", "100\n", kTresIguales, 1,
                       "100: 0 0 0, 10 10 0\n100: 0 0 0, 10 10 0\n100: 0 0 0, 10 10 0\n",
                       "ERROR3: 5 5 0, 6 4 0, 4 4 0, 4 6 0, 6 6 0, 5 5 0 [0 0]\n"
                       "ERROR3: 5 5 0, 6 4 0, 4 4 0, 4 6 0, 6 6 0, 5 5 0 [0 0]\n"},
        CasoDuplicadas{"tres_iguales_borradas", "100\n", kTresIguales, -1,
                       "100: 0 0 0, 10 10 0\nborrado 100: 0 0 0, 10 10 0\nborrado 100: 0 0 0, 10 10 0\n", ""},
        // Points matching partly in order and partly reversed are no duplicate.
        CasoDuplicadas{"mezcla_de_orden_e_inverso", "1\n", R"(
record code="1"
  point 0 0 0
  point 10 5 0
  point 20 -5 0
  point 30 0 0
end
record code="1"
  point 0 0 0
  point 20 -5 0
  point 10 5 0
  point 30 0 0
end)",
                       1, "1: 0 0 0, 10 5 0, 20 -5 0, 30 0 0\n1: 0 0 0, 20 -5 0, 10 5 0, 30 0 0\n", ""},
        // A point feature and a text at the same place are of different kinds.
        CasoDuplicadas{"punto_y_texto", "1\n", R"(
record code="1"
  point 5 5 0
end
record kind=T code="1"
  words 10 0 0
  point 5 5 0
  text "a"
end)",
                       -1, "1: 5 5 0\n1: 5 5 0\n", ""},
        CasoDuplicadas{"borradas_y_no_listadas_no_cuentan", "1\n", R"(
record code="1" status=" "
  point 0 0 0
  point 10 10 0
end
record code="2"
  point 0 0 0
  point 10 10 0
end
record code="1"
  point 0 0 0
  point 10 10 0
end)",
                       1, "borrado 1: 0 0 0, 10 10 0\n2: 0 0 0, 10 10 0\n1: 0 0 0, 10 10 0\n", ""},
        CasoDuplicadas{"mismas_claves_puntos_distintos", "1\n", R"(
record code="1"
  point 0 0 0
  point 10 10 0
  point 20 0 0
end
record code="1"
  point 0 0 0
  point 10 8 0
  point 20 0 0
end)",
                       1, "1: 0 0 0, 10 10 0, 20 0 0\n1: 0 0 0, 10 8 0, 20 0 0\n", ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
