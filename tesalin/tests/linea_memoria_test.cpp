// An allocation failure while a point is appended loses the point and
// nothing else: the replaced operator new fails on request. It also counts
// the bytes held, for the tests that measure a peak (ayuda_memoria.h).
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "ayuda_memoria.h"
#include "linea.h"

namespace {
// The library allocates from threads of its own too: every count is atomic.
std::atomic<bool> falla_reserva = false;
// How many allocations of 4 MB or more still fail (-1: none).
std::atomic<int> falla_grande = -1;

std::atomic<std::int64_t> vivos = 0;
std::atomic<std::int64_t> pico = 0;
std::atomic<std::int64_t> reservas = 0;
// Allocations still to pass before one fails (0: none fails).
std::atomic<std::int64_t> falla_tras = 0;

void* Reserva(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p != nullptr) {
    const std::int64_t ahora = vivos += static_cast<std::int64_t>(malloc_usable_size(p));
    std::int64_t visto = pico.load();
    while (visto < ahora && !pico.compare_exchange_weak(visto, ahora)) {
    }
  }
  return p;
}

void Libera(void* p) {
  if (p == nullptr) return;
  vivos -= static_cast<std::int64_t>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

std::int64_t prueba::BytesVivos() { return vivos; }
std::int64_t prueba::PicoDeBytes() { return pico; }
void prueba::ReiniciaPico() { pico = vivos.load(); }
std::int64_t prueba::Reservas() { return reservas; }
void prueba::FallaReserva(std::int64_t n) { falla_tras = n; }

// The replacements are exported (the build hides symbols by default), so the
// standard library's own calls reach them too and every delete matches its new.
#define REEMPLAZO __attribute__((visibility("default")))

REEMPLAZO void* operator new(std::size_t n) {
  ++reservas;
  if (falla_reserva) throw std::bad_alloc();
  if (falla_tras > 0 && --falla_tras == 0) throw std::bad_alloc();
  if (n >= (std::size_t{4} << 20) && falla_grande > 0 && falla_grande-- > 0) throw std::bad_alloc();
  if (void* p = Reserva(n)) return p;
  throw std::bad_alloc();
}
REEMPLAZO void operator delete(void* p) noexcept { Libera(p); }
REEMPLAZO void operator delete(void* p, std::size_t) noexcept { Libera(p); }
// The nothrow forms (used by std::stable_sort's buffer) share the same heap,
// so every form of delete matches every form of new.
REEMPLAZO void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
REEMPLAZO void operator delete(void* p, const std::nothrow_t&) noexcept { Libera(p); }

// A point that cannot be stored leaves the line, its box included, as it
// was, and the caller is told.
TEST(LineaMemoria, AFailedAppendLeavesTheLineAsItWas) {
  Nodera::CLinea<int> l("7");
  l << Nodera::CPunto<int>(1, 1, 1);
  const Nodera::CLinea<int> antes(l);
  bool avisado = false;
  falla_reserva = true;
  try {
    l << Nodera::CPunto<int>(5, 6, 7);
  } catch (const std::bad_alloc&) {
    avisado = true;
  }
  falla_reserva = false;
  EXPECT_TRUE(avisado);
  EXPECT_EQ(l.NPuntos(), 1u);
  EXPECT_EQ(l.Max.x, 1);  // the box has not grown
  EXPECT_TRUE(l == antes);
  l << Nodera::CPunto<int>(5, 6, 7);
  EXPECT_EQ(l.NPuntos(), 2u);
  EXPECT_EQ(l.Max.x, 5);
}

// ---- Junta's memory recovery: allocations from a size up fail on request.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dibujo.h"
#include "mensajes.h"

namespace {

// Points of each line: a line's room stays below the size that fails, the
// union's lies above it.
constexpr int kLargo = 150000;

Nodera::CDibujo<int> DosLargas() {
  Nodera::CDibujo<int> d;
  for (int l = 0; l < 2; ++l) {
    Nodera::CLinea<int> linea("L");
    for (int i = 0; i < kLargo; ++i) linea << Nodera::CPunto<int>(l * kLargo + i, 0, 0);
    if (l == 1) linea.PunteroAPunto(0)->x = kLargo - 1;
    d.Inserta(linea);
  }
  return d;
}

}  // namespace

TEST(LineaMemoria, JuntaRetriesOnceAfterAFailedUnion) {
  Nodera::CMensajes mensajes;
  Nodera::CDibujo<int> d = DosLargas();
  falla_grande = 1;  // the first union fails, the repeated call succeeds
  EXPECT_EQ(d.Junta(0, 0, false, false, true, 0, 0, &mensajes), 1);
  falla_grande = -1;
  ASSERT_EQ(mensajes.Textos().size(), 1u);
  EXPECT_EQ(mensajes.Textos()[0], "std::bad_alloc. Uniendo 150000 + 150000");
  EXPECT_EQ(d.CantidadTotal(), 1u);
  EXPECT_EQ(d[0]->NPuntos(), 2u * kLargo - 1);

  Nodera::CMensajes otros;
  Nodera::CDibujo<int> e = DosLargas();
  falla_grande = 1000;  // every union fails: after one retry it propagates
  EXPECT_THROW(e.Junta(0, 0, false, false, true, 0, 0, &otros), std::bad_alloc);
  falla_grande = -1;
  EXPECT_EQ(otros.Textos().size(), 1u);
}

// ---- A drawing that cannot store an entity, whichever allocation fails
// (the copy, its points or the growth of the entity list), throws and keeps
// nothing of it: counts, extents and memory stay as they were.

TEST(LineaMemoria, AFailedStoreKeepsNothingOfTheEntity) {
  using Nodera::CDibujo;
  using Nodera::CLinea;
  using Nodera::CPunto;
  CLinea<int> entera("L");
  CLinea<double> real("R");
  for (int i = 0; i < 20; ++i) {
    entera << CPunto<int>(100 + i, 200, 3);
    real << CPunto<double>(1.0 + i, 2.0, 3.0);
  }
  const Nodera::CTexto<int> texto(Nodera::CCoor3D<int>(50, 60, 0), "rotulo", "T", 9, 0, 0,
                                  Nodera::CTexto<int>::Principio, Nodera::CTexto<int>::Base);
  struct Caso {
    const char* nombre;
    std::function<bool(CDibujo<int>&)> guarda;
  };
  const Caso casos[] = {
      {"a line", [&](CDibujo<int>& d) { return d.Inserta(entera); }},
      {"a line of the other twin", [&](CDibujo<int>& d) { return d.Inserta(real); }},
      {"a line taken over", [&](CDibujo<int>& d) { return d.Inserta(std::make_unique<CLinea<int>>(entera)); }},
      {"a text", [&](CDibujo<int>& d) { return d.Inserta(texto); }},
      {"a replaced line", [&](CDibujo<int>& d) { return d.Modifica(0, real); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    bool fallo = true;
    for (std::int64_t k = 1; fallo; ++k) {
      const std::int64_t antes = prueba::BytesVivos();
      {
        CDibujo<int> d;
        d.Inserta(CLinea<int>(entera));  // one entity: the list is full
        const unsigned int total = d.Cantidad(), lineas = d.CantidadLineas(), textos = d.CantidadTextos();
        const Nodera::CMaximas<int> caja = d.GetMaximasInt();
        const unsigned int puntos = d[0]->NPuntos();
        fallo = false;
        falla_tras = k;
        try {
          EXPECT_TRUE(c.guarda(d));
        } catch (const std::bad_alloc&) {
          fallo = true;
        }
        falla_tras = 0;
        if (fallo) {
          EXPECT_EQ(d.Cantidad(), total) << "allocation " << k;
          EXPECT_EQ(d.CantidadLineas(), lineas) << "allocation " << k;
          EXPECT_EQ(d.CantidadTextos(), textos) << "allocation " << k;
          EXPECT_TRUE(d.GetMaximasInt() == caja) << "allocation " << k;
          EXPECT_EQ(d[0]->NPuntos(), puntos) << "allocation " << k;
        }
      }
      EXPECT_EQ(prueba::BytesVivos(), antes) << "allocation " << k;
    }
  }
}

// ---- A copy of a drawing that fails at any allocation keeps nothing.

TEST(LineaMemoria, AFailedCopyOfADrawingKeepsNothing) {
  using Nodera::CDibujo;
  using Nodera::CLinea;
  using Nodera::CPunto;
  CDibujo<int> fuente;
  for (int l = 0; l < 3; ++l) {
    CLinea<int> linea("L");
    for (int i = 0; i < 5; ++i) linea << CPunto<int>(10 * l + i, i, 0);
    fuente.Inserta(linea);
  }
  fuente.Inserta(Nodera::CTexto<int>(Nodera::CCoor3D<int>(50, 60, 0), "rotulo", "T", 9, 0, 0,
                                     Nodera::CTexto<int>::Principio, Nodera::CTexto<int>::Base));
  const CDibujo<double> real(fuente);
  struct Caso {
    const char* nombre;
    std::function<unsigned int()> copia;
  };
  const Caso casos[] = {
      {"same twin", [&] { return CDibujo<int>(fuente).Cantidad(); }},
      {"other twin", [&] { return CDibujo<int>(real).Cantidad(); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    bool fallo = true;
    for (std::int64_t k = 1; fallo; ++k) {
      const std::int64_t antes = prueba::BytesVivos();
      unsigned int cantidad = 0;
      fallo = false;
      falla_tras = k;
      try {
        cantidad = c.copia();
      } catch (const std::bad_alloc&) {
        fallo = true;
      }
      falla_tras = 0;
      if (!fallo) {
        EXPECT_EQ(cantidad, fuente.Cantidad());
      }
      EXPECT_EQ(prueba::BytesVivos(), antes) << "allocation " << k;
    }
  }
}

// ---- Assignment of a drawing when copying the source's precision object fails.

TEST(LineaMemoria, AFailedAssignmentKeepsTheDrawingsOwnPrecisionObject) {
  const Nodera::CDibujo<int> fuente;  // each owns its precision object
  const Nodera::CDibujo<double> otroGemelo;
  struct Caso {
    const char* nombre;
    std::function<void(Nodera::CDibujo<int>&)> asigna;
    double precisionFuente;
  };
  const Caso casos[] = {
      {"same twin", [&](Nodera::CDibujo<int>& d) { d = fuente; }, fuente.Precision()},
      {"other twin", [&](Nodera::CDibujo<int>& d) { d = otroGemelo; }, otroGemelo.Precision()},
  };
  for (const Caso& c : casos) {
    Nodera::CDibujo<int> d;
    const double precision = d.Precision();
    bool fallo = false;
    falla_reserva = true;
    try {
      c.asigna(d);
    } catch (const std::bad_alloc&) {
      fallo = true;
    }
    falla_reserva = false;
    EXPECT_TRUE(fallo) << c.nombre;
    EXPECT_EQ(d.Precision(), precision) << c.nombre;
    // Assigned again, the drawing lets its own object go once (and its
    // destructor the copy).
    c.asigna(d);
    EXPECT_EQ(d.Precision(), c.precisionFuente) << c.nombre;
  }
}

// ---- A join that cannot allocate leaves both lines as they were, whichever
// end it joins and whether it copies the other's points or takes them.

TEST(LineaMemoria, AFailedJoinLeavesBothLines) {
  using Nodera::CLinea;
  using Nodera::CPunto;
  // Points along the x axis, each with its own code, so that a joint point
  // taken from the wrong line shows.
  auto linea = [](const char* codigo, std::initializer_list<int> xs) {
    CLinea<int> l(codigo);
    short k = 0;
    for (const int x : xs) {
      CPunto<int> p(x, 0, 0);
      p.SetCodigo(static_cast<short>(10 * (codigo[0] - 'A' + 1) + k++));
      l << p;
    }
    return CLinea<int>(l);  // a copy holds no spare room: the join must allocate
  };
  auto igual = [](const CLinea<int>& a, const CLinea<int>& b) {
    if (a.NPuntos() != b.NPuntos()) return false;
    for (unsigned int k = 0; k < a.NPuntos(); ++k)
      if (!CLinea<int>::IgualesXYZ(a.Punto(k), b.Punto(k)) || a.Punto(k).Tipo() != b.Punto(k).Tipo()) return false;
    return true;
  };
  const CLinea<int> esta = linea("A", {1, 2});
  struct Caso {
    const char* nombre;
    bool alFinal, toma;
  };
  const Caso casos[] = {{"in front", false, false}, {"at the end", true, false},
                        {"in front, taking", false, true}, {"at the end, taking", true, true}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The other line is the longer, and shares the end it is joined at.
    const CLinea<int> suya = c.alFinal ? linea("B", {2, 3, 4}) : linea("B", {-1, 0, 1});
    CLinea<int> l(esta), otra(suya);
    falla_reserva = true;
    if (c.toma)
      EXPECT_THROW(l.Une(std::move(otra), c.alFinal), std::bad_alloc);
    else
      EXPECT_THROW(l.Une(otra, c.alFinal), std::bad_alloc);
    falla_reserva = false;
    EXPECT_TRUE(igual(l, esta));
    EXPECT_TRUE(igual(otra, suya));
  }
}
