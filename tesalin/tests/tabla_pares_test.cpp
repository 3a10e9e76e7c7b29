#include "tabla_pares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

using namespace Nodera;

namespace {

// Keys of the kinds the table meets and some it must not trip on: node
// pairs, 0, the largest key, keys alike in their high or low words only.
std::vector<std::uint64_t> Claves(std::mt19937_64& g) {
  std::vector<std::uint64_t> v = {0, 1, UINT64_MAX, UINT64_MAX - 1, std::uint64_t{1} << 63};
  for (std::uint64_t k = 0; k < 300; ++k) {
    v.push_back(k << 32);        // high word only
    v.push_back((7ull << 32) | k);  // one low node, many high ones
    v.push_back(k << 56);        // top bits only: one start slot for many
  }
  for (int k = 0; k < 3000; ++k) {
    const std::uint64_t u = g() % 100000 + 1, w = g() % 100000 + 1;
    v.push_back((std::min(u, w) << 32) | std::max(u, w));
  }
  return v;
}

// Every look-up answers as a node-based map given the same entries and
// increments, while the table grows from empty, and again after clear.
TEST(TablaPares, AnswersAsAMapWhileItGrows) {
  std::mt19937_64 g(4177);
  CTablaPares<int> tabla;
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    std::unordered_map<std::uint64_t, int> mapa;
    const std::vector<std::uint64_t> claves = Claves(g);
    for (std::size_t i = 0; i < claves.size(); ++i) {
      const std::uint64_t k = claves[i];
      ++tabla[k];
      ++mapa[k];
      // An earlier key, and one not entered (odd high word, even low one).
      const std::uint64_t antes = claves[g() % (i + 1)];
      ASSERT_NE(tabla.Busca(antes), nullptr) << antes;
      EXPECT_EQ(*tabla.Busca(antes), mapa[antes]) << antes;
      const std::uint64_t nunca = (((g() % 1000) * 2 + 1) << 33) | ((g() % 1000) * 2 + 1000001);
      EXPECT_EQ(tabla.Busca(nunca) != nullptr, mapa.count(nunca) != 0) << nunca;
    }
    EXPECT_EQ(tabla.size(), mapa.size());
    for (const auto& [k, n] : mapa) {
      ASSERT_TRUE(tabla.Contiene(k)) << k;
      EXPECT_EQ(*tabla.Busca(k), n) << k;
    }
    tabla.clear();
    EXPECT_TRUE(tabla.empty());
    for (const auto& entrada : mapa) EXPECT_FALSE(tabla.Contiene(entrada.first)) << entrada.first;
  }
}

// A value entered by the index operator starts as the value type's own.
TEST(TablaPares, ANewKeyTakesTheDefaultValue) {
  CTablaPares<std::size_t> tabla;
  EXPECT_EQ(tabla.Busca(5), nullptr);
  EXPECT_EQ(tabla[5], 0u);
  tabla[0] = 9;
  EXPECT_EQ(*tabla.Busca(0), 9u);
  EXPECT_EQ(*tabla.Busca(5), 0u);
  EXPECT_EQ(tabla.size(), 2u);
}

// Lists put, replaced and dropped at random answer as a node-based map of
// vectors holding only the non-empty ones, and again after clear.
TEST(ListasPares, AnswerAsAMapOfListsWhileReplacedAndDropped) {
  std::mt19937_64 g(9029);
  CListasPares listas;
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> mapa;
    const std::vector<std::uint64_t> claves = Claves(g);
    for (int paso = 0; paso < 20000; ++paso) {
      const std::uint64_t k = claves[g() % claves.size()];
      if (g() % 4 == 0) {
        listas.Quita(k);
        mapa.erase(k);
      } else {
        std::vector<std::uint64_t> lista(g() % 4);
        for (std::uint64_t& v : lista) v = g();
        listas.Pon(k, lista);
        if (lista.empty())
          mapa.erase(k);
        else
          mapa[k] = lista;
      }
      const std::uint64_t otra = claves[g() % claves.size()];
      const auto esperada = mapa.find(otra);
      const std::span<const std::uint64_t> hallada = listas.Busca(otra);
      ASSERT_EQ(listas.Contiene(otra), esperada != mapa.end()) << otra;
      if (esperada != mapa.end()) {
        EXPECT_TRUE(std::equal(hallada.begin(), hallada.end(), esperada->second.begin(), esperada->second.end())) << otra;
      }
      EXPECT_EQ(listas.empty(), mapa.empty());
    }
    for (const auto& [k, lista] : mapa) {
      const std::span<const std::uint64_t> hallada = listas.Busca(k);
      EXPECT_TRUE(std::equal(hallada.begin(), hallada.end(), lista.begin(), lista.end())) << k;
    }
    listas.clear();
    EXPECT_TRUE(listas.empty());
    for (const auto& entrada : mapa) EXPECT_FALSE(listas.Contiene(entrada.first)) << entrada.first;
  }
}

}  // namespace
