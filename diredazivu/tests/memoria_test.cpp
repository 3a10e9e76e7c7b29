// The line searches of InsertarVertices and BuscarArcosColgantes under a
// memory cap: a vertex digitised far off the sheet costs no more than a
// short line, and memory that runs out has a status of its own. The
// replaced operator new refuses what would pass the cap while one is set,
// or the one allocation asked to fail.
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <set>

#include "controles/controles.h"
#include "mdt/mdt.h"
#include "red/tramificador.h"
#include "red_prueba.h"

namespace {

// The library allocates from threads of its own too: every count is atomic.
std::atomic<int64_t> vivos = 0;       // bytes allocated by operator new and not freed
std::atomic<int64_t> limite = -1;     // -1: no cap
std::atomic<int64_t> falla_tras = 0;  // allocations still to pass before one fails (0: none)

void* reserva(std::size_t n) {
  if (limite >= 0 && vivos + static_cast<int64_t>(n) > limite) return nullptr;
  if (falla_tras > 0 && --falla_tras == 0) return nullptr;
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p != nullptr) vivos += static_cast<int64_t>(malloc_usable_size(p));
  return p;
}

void libera(void* p) {
  if (p == nullptr) return;
  vivos -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

// Exported (the build hides symbols by default), so the standard library's
// own calls reach them too and every delete matches its new.
#define REEMPLAZO __attribute__((visibility("default")))

REEMPLAZO void* operator new(std::size_t n) {
  if (void* p = reserva(n)) return p;
  throw std::bad_alloc();
}
REEMPLAZO void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return reserva(n); }
REEMPLAZO void operator delete(void* p) noexcept { libera(p); }
REEMPLAZO void operator delete(void* p, std::size_t) noexcept { libera(p); }
REEMPLAZO void operator delete(void* p, const std::nothrow_t&) noexcept { libera(p); }

namespace {

using red_prueba::Dibujo;
using red_prueba::linea;

constexpr int kLado = 100;  // pairs per row and rows

std::string punto(int x, int y) { return std::to_string(x) + " " + std::to_string(y) + " 0"; }

// 10,000 pairs 200 units apart: a horizontal line and a vertical one that
// starts on its middle and stops 5 units short of the next row's line.
// `lejana`: one more line, last, from below the sheet to a vertex a
// thousand million units away.
std::string hoja(bool lejana) {
  std::string t;
  for (int f = 0; f < kLado; ++f) {
    for (int c = 0; c < kLado; ++c) {
      const int x = 200 * c, y = 200 * f;
      t += linea("100", {punto(x, y), punto(x + 100, y)}) + linea("100", {punto(x + 50, y), punto(x + 50, y + 195)});
    }
  }
  return lejana ? t + linea("100", {punto(-5000, -5000), punto(-1000000000, -1000000000)}) : t;
}

// The call with at most `margen` more bytes allocated.
template <typename Llamada>
int32_t con_limite(int64_t margen, Llamada&& llamada) {
  limite = vivos + margen;
  const int32_t r = llamada();
  limite = -1;
  return r;
}

constexpr int64_t kMargen = int64_t{256} << 20;

TEST(LineasLejanas, InsertarVerticesSinRejillaDesbocada) {
  Dibujo d(hoja(true));
  ASSERT_EQ(con_limite(kMargen, [&] { return InsertarVertices(d.ruta.c_str()); }), 0);
  // Every horizontal line takes the start of its vertical one.
  std::string esperado;
  for (int k = 0; k < kLado * kLado; ++k) {
    const int x = 200 * (k % kLado), y = 200 * (k / kLado);
    esperado += linea("100", {punto(x, y), punto(x + 100, y)}, " ") +
                linea("100", {punto(x + 50, y), punto(x + 50, y + 195)});
  }
  esperado += linea("100", {punto(-5000, -5000), punto(-1000000000, -1000000000)});
  for (int k = 0; k < kLado * kLado; ++k) {
    const int x = 200 * (k % kLado), y = 200 * (k / kLado);
    esperado += linea("100", {punto(x, y), punto(x + 50, y), punto(x + 100, y)});
  }
  EXPECT_EQ(d.resumen(), red_prueba::resumen(esperado));
}

TEST(LineasLejanas, ArcosColgantesSinRejillaDesbocada) {
  Dibujo d(hoja(true));
  const std::string codigos = red_prueba::lista(d, {100});
  const double fleco = 0, busqueda = 10;
  int32_t cuenta = -1;
  const int32_t r = con_limite(kMargen, [&] {
    return BuscarArcosColgantes(d.ruta.c_str(), codigos.c_str(), "ext1", &fleco, &busqueda, &cuenta,
                                &red_prueba::kUnidades, nullptr);
  });
  ASSERT_EQ(r, 0);
  // Each vertical line but those of the last row stops 5 units short of a
  // line; the far line's ends are ends of the network.
  EXPECT_EQ(cuenta, kLado * (kLado - 1));
}

TEST(LineasLejanas, SinMemoriaSuEstado) {
  const std::string texto = linea("100", {"0 0 0", "100 0 0"}) + linea("100", {"50 0 0", "50 50 0"});
  Dibujo d(texto);
  const std::string codigos = red_prueba::lista(d, {100});
  EXPECT_EQ(con_limite(0, [&] { return InsertarVertices(d.ruta.c_str()); }), 3);
  const double fleco = 0, busqueda = 10;
  int32_t cuenta = -1;
  EXPECT_EQ(con_limite(0,
                       [&] {
                         return BuscarArcosColgantes(d.ruta.c_str(), codigos.c_str(), "ext1", &fleco, &busqueda,
                                                     &cuenta, &red_prueba::kUnidades, nullptr);
                       }),
            102);
  EXPECT_EQ(con_limite(0, [&] { return TRAMIFICAR(d.ruta.c_str(), codigos.c_str(), nullptr); }), 102);
  const double correccion = 0, error = 50;
  const int32_t equidistancia = 5000;
  EXPECT_EQ(con_limite(0,
                       [&] {
                         return ErroresZ2(d.ruta.c_str(), codigos.c_str(), "errZalti1", &correccion, &error, &cuenta,
                                          &red_prueba::kUnidades, nullptr, &equidistancia);
                       }),
            102);
  EXPECT_EQ(d.resumen(), red_prueba::resumen(texto));
}

// CrearMDT with its k-th allocation failing, for every k: the model is
// written whole, or the call fails; a failed write leaves the model that was
// there whole, a failed build leaves it or (once the build has started)
// removes it, and nothing is left beside it but the log of what the build
// told. A point that could not be stored in a line never gives a model built
// from less.
TEST(SinMemoria, CrearMDTWritesTheWholeModelOrNothing) {
  const std::string texto = linea("100", {"0 0 5000", "1000 0 5100", "2000 0 5200", "3000 0 5300", "4000 0 5400"}) +
                            linea("100", {"0 3000 6000", "1000 3100 6100", "2000 3000 6200", "3000 3100 6300"}) +
                            linea("100", {"1500 1500 7000"});
  Dibujo d(texto);
  const std::string codigos = red_prueba::lista(d, {100});
  const std::string modelo = d.dir.file("m.mdt");
  const int32_t unidades = 100;
  ASSERT_EQ(CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades), 0);
  const std::string completo = testsupport::read_file(modelo);
  const std::string previo = "a model from before";
  bool fallo = true;
  for (int64_t k = 1; fallo; ++k) {
    d.escribe("m.mdt", previo);
    falla_tras = k;
    const int32_t r = CrearMDT(d.ruta.c_str(), codigos.c_str(), modelo.c_str(), &unidades);
    fallo = falla_tras == 0;
    falla_tras = 0;
    if (r == 0) {
      ASSERT_EQ(testsupport::read_file(modelo), completo) << "allocation " << k;
    } else {
      ASSERT_TRUE(fallo) << "allocation " << k << ": " << r;
      // 4 when the build ran out, 1 when the writer did, 2 when the log's.
      EXPECT_TRUE(r == 4 || r == 1 || r == 2) << "allocation " << k << ": " << r;
      if (r != 4 || std::filesystem::exists(modelo)) {
        ASSERT_EQ(testsupport::read_file(modelo), previo) << "allocation " << k;
      }
    }
    std::set<std::string> ficheros;
    for (const auto& e : std::filesystem::directory_iterator(d.dir.path())) ficheros.insert(e.path().filename());
    ficheros.erase("m.mdt.err");
    std::set<std::string> esperados{"hoja.bin", "lista.tab"};
    if (std::filesystem::exists(modelo)) esperados.insert("m.mdt");
    ASSERT_EQ(ficheros, esperados) << "allocation " << k;
  }
}

}  // namespace
