#include "mensajes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ayuda_locale.h"

using namespace Nodera;

namespace {

// Drawing units in real units read as printf's "%.3f" reads them, at every
// precision a drawing takes (those of its own digits and the others), for
// values of both signs, zero, the ends of the range and values below one unit.
TEST(Mensajes, ThreeDecimalsReadAsPrintfReadsThem) {
  std::mt19937 g(61027);
  std::vector<int> valores = {0, 1, -1, 5, -5, 9, -9, 10, -10, 99, -99, 100, -100, 999, -999, 1000, -1000, 1001, -1001,
                              4301409, -4301409, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1};
  for (int k = 0; k < 20000; ++k) valores.push_back(static_cast<int>(g()));
  for (int k = 0; k < 2000; ++k) valores.push_back(static_cast<int>(g() % 20001) - 10000);
  for (const double precision : {1.0, 10.0, 100.0, 1000.0, 10000.0, 1e6, 0.1, 0.01})
    for (const int v : valores) {
      char esperado[64];
      std::snprintf(esperado, sizeof esperado, "%.3f", v / precision);
      std::string texto = "(";
      AnadeTresDecimales(texto, v, precision);
      ASSERT_EQ(texto, std::string("(") + esperado) << v << " / " << precision;
    }
}

// The numbers keep the full stop under a locale whose decimal separator is a
// comma.
TEST(Mensajes, ThreeDecimalsKeepTheFullStopUnderAnyLocale) {
  std::string texto;
  {
    const prueba::ConComaDecimal coma;
    ASSERT_TRUE(coma.puesta) << "the es_ES.UTF-8 locale is missing (locales-all)";
    AnadeTresDecimales(texto, -4301409, 7.0);
    texto += ' ';
    AnadeTresDecimales(texto, 430140954, 1000.0);
  }
  EXPECT_EQ(texto, "-614487.000 430140.954");
}

}  // namespace
