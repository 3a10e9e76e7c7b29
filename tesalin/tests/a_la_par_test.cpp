#include "a_la_par.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Nodera::CHilos;
using Nodera::EnPartes;
using Nodera::EnTandas;

namespace {

// Every part of every round runs once, each on a thread of its own, the
// first on the caller's; a part's range is its share of the whole.
TEST(Hilos, EachRoundRunsEveryPartOnceAtOnceOnThreadsOfItsOwn) {
  CHilos hilos(4);
  ASSERT_EQ(hilos.Cantidad(), 4u);
  for (unsigned partes : {1u, 2u, 3u, 4u, 4u, 2u}) {
    std::vector<std::atomic<int>> vistas(partes);
    std::vector<std::thread::id> quien(partes);
    std::vector<std::size_t> tamano(partes);
    EnPartes(&hilos, 1000, partes, [&](unsigned p, std::size_t desde, std::size_t hasta) {
      ++vistas[p];
      quien[p] = std::this_thread::get_id();
      tamano[p] = hasta - desde;
    });
    std::size_t total = 0;
    for (unsigned p = 0; p < partes; ++p) {
      EXPECT_EQ(vistas[p].load(), 1) << partes << " parts, part " << p;
      total += tamano[p];
    }
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(quien[0], std::this_thread::get_id());
    EXPECT_EQ(std::set<std::thread::id>(quien.begin(), quien.end()).size(), partes);
  }
}

// A part's exception reaches the caller once the round has ended, and the
// threads take the next round as before.
TEST(Hilos, APartsErrorReachesTheCallerAndTheThreadsGoOn) {
  CHilos hilos(3);
  std::atomic<int> corridas{0};
  for (unsigned falla : {0u, 1u, 2u}) {
    EXPECT_THROW(EnPartes(&hilos, 3, 3,
                          [&](unsigned p, std::size_t, std::size_t) {
                            ++corridas;
                            if (p == falla) throw std::runtime_error("part");
                          }),
                 std::runtime_error);
  }
  EXPECT_EQ(corridas.load(), 9);
  std::atomic<int> despues{0};
  EnPartes(&hilos, 3, 3, [&](unsigned, std::size_t, std::size_t) { ++despues; });
  EXPECT_EQ(despues.load(), 3);
}

// Work the threads cannot take as a round of theirs (a round given out by
// a part of another, more parts than threads) runs all the same, on
// threads started for it.
TEST(Hilos, WorkBeyondTheRoundsThreadsRunsOnThreadsOfItsOwn) {
  CHilos hilos(2);
  std::atomic<int> internas{0}, externas{0};
  EnPartes(&hilos, 2, 2, [&](unsigned, std::size_t, std::size_t) {
    ++externas;
    EnPartes(&hilos, 3, 3, [&](unsigned, std::size_t, std::size_t) { ++internas; });
  });
  EXPECT_EQ(externas.load(), 2);
  EXPECT_EQ(internas.load(), 6);
  std::atomic<int> muchas{0};
  EnPartes(&hilos, 5, 5, [&](unsigned, std::size_t, std::size_t) { ++muchas; });
  EXPECT_EQ(muchas.load(), 5);
}

// Every run of EnTandas is taken once, by one part, with its own stretch
// of the whole: the runs cover it once, with the build's threads and
// without, and where there are more parts than runs or nothing to share.
TEST(Hilos, EachRunIsTakenOnceAndTheRunsCoverTheWholeOnce) {
  struct Caso {
    std::size_t cantidad, tanda;
    unsigned partes;
  };
  const Caso casos[] = {{1000, 64, 4}, {1000, 1000, 3}, {1000, 7, 2}, {5, 64, 4}, {0, 16, 4}, {999, 1, 1}};
  CHilos hilos(4);
  for (CHilos* h : {&hilos, static_cast<CHilos*>(nullptr)})
    for (const Caso& c : casos) {
      const std::size_t tandas = (c.cantidad + c.tanda - 1) / c.tanda;
      std::vector<std::atomic<int>> vistos(c.cantidad), tomadas(tandas);
      std::atomic<bool> fueraDeParte{false}, fueraDeTanda{false};
      EnTandas(h, c.cantidad, c.partes, c.tanda, [&](unsigned parte, std::size_t t, std::size_t desde, std::size_t hasta) {
        if (parte >= c.partes) fueraDeParte = true;
        if (t >= tandas || desde != t * c.tanda || hasta != std::min(c.cantidad, desde + c.tanda)) {
          fueraDeTanda = true;
          return;
        }
        ++tomadas[t];
        for (std::size_t i = desde; i < hasta; ++i) ++vistos[i];
      });
      const std::string caso = std::to_string(c.cantidad) + " in runs of " + std::to_string(c.tanda) + " on " +
                               std::to_string(c.partes) + (h != nullptr ? " of the build's threads" : " threads");
      EXPECT_FALSE(fueraDeParte.load()) << caso;
      EXPECT_FALSE(fueraDeTanda.load()) << caso;
      for (std::size_t t = 0; t < tandas; ++t) EXPECT_EQ(tomadas[t].load(), 1) << caso << ", run " << t;
      for (std::size_t i = 0; i < c.cantidad; ++i) EXPECT_EQ(vistos[i].load(), 1) << caso << ", item " << i;
    }
}

// Both sides of ALaPar run; the caller's exception goes first.
TEST(Hilos, BothSidesRunAndTheCallersErrorGoesFirst) {
  CHilos hilos(2);
  int otro = 0, aqui = 0;
  Nodera::ALaPar(&hilos, [&] { ++otro; }, [&] { ++aqui; });
  EXPECT_EQ(otro + aqui, 2);
  try {
    Nodera::ALaPar(
        &hilos, [] { throw std::logic_error("otro"); }, [] { throw std::runtime_error("aqui"); });
    FAIL() << "no error";
  } catch (const std::runtime_error&) {
  }
}

}  // namespace
