// RejillaCajas: on random segments, some of them reaching far off the
// sheet, the boxes a query finds that meet its box are exactly those the
// loop over every box finds, and the index holds at most four entries per
// box.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "geored/rejilla_cajas.h"

namespace {

using geored::Caja;

std::vector<uint32_t> por_el_indice(const geored::RejillaCajas& rejilla, const std::vector<Caja>& cajas,
                                    const Caja& q) {
  std::vector<uint32_t> ids;
  rejilla.busca(q, ids);
  std::vector<uint32_t> salida;
  for (const uint32_t id : ids) {
    if (cajas[id].toca(q)) salida.push_back(id);
  }
  std::sort(salida.begin(), salida.end());
  salida.erase(std::unique(salida.begin(), salida.end()), salida.end());
  return salida;
}

std::vector<uint32_t> por_pares(const std::vector<Caja>& cajas, const Caja& q) {
  std::vector<uint32_t> salida;
  for (uint32_t id = 0; id < cajas.size(); ++id) {
    if (cajas[id].toca(q)) salida.push_back(id);
  }
  return salida;
}

TEST(RejillaCajas, HallaLoMismoQueElBucleDePares) {
  std::mt19937 azar(11);
  std::uniform_int_distribution<int32_t> en_hoja(-5000, 5000);
  std::uniform_int_distribution<int32_t> corto(-60, 60);
  std::uniform_int_distribution<int32_t> lejos(-2000000000, 2000000000);
  std::uniform_int_distribution<int> tipo(0, 99);
  for (const int64_t lado : {1, 4, 21}) {
    SCOPED_TRACE(lado);
    std::vector<Caja> cajas;
    geored::RejillaCajas rejilla(lado);
    for (uint32_t id = 0; id < 3000; ++id) {
      const vexo::Point a{en_hoja(azar), en_hoja(azar), 0};
      const int t = tipo(azar);
      // Mostly short segments; some across the sheet; a few to a vertex far
      // off it.
      const vexo::Point b = t < 90   ? vexo::Point{a.x + corto(azar), a.y + corto(azar), 0}
                            : t < 97 ? vexo::Point{en_hoja(azar), en_hoja(azar), 0}
                                     : vexo::Point{lejos(azar), lejos(azar), 0};
      cajas.push_back(geored::caja_segmento(a, b, 2));
      rejilla.anade(id, cajas.back());
    }
    rejilla.ordena();
    EXPECT_LE(rejilla.entradas(), 4 * cajas.size());
    for (int k = 0; k < 2000; ++k) {
      const int64_t x = k % 10 == 0 ? lejos(azar) : en_hoja(azar);
      const int64_t y = k % 10 == 0 ? lejos(azar) : en_hoja(azar);
      const int64_t r = k % 3 == 0 ? 0 : lado / 2;
      const Caja q{x - r, y - r, x + r, y + r};
      ASSERT_EQ(por_el_indice(rejilla, cajas, q), por_pares(cajas, q)) << x << " " << y << " " << r;
    }
    // A query much larger than the cells reads whole levels.
    const Caja grande{-6000, -6000, 6000, 6000};
    EXPECT_EQ(por_el_indice(rejilla, cajas, grande), por_pares(cajas, grande));
  }
}

}  // namespace
