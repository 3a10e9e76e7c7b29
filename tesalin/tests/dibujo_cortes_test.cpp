#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "ayuda_cortes.h"
#include "ayuda_geometria.h"

using namespace Nodera;

namespace {

// FNV-1a over everything a cut drawing holds: per entity its kind, status,
// code, links and every point (coordinates bit for bit, number and word).
class Huella {
 public:
  template <class V>
  void Mezcla(const V& v) {
    unsigned char b[sizeof(V)];
    std::memcpy(b, &v, sizeof(V));
    for (unsigned char c : b) h_ = (h_ ^ c) * 1099511628211ull;
  }
  template <class T>
  void Mezcla(const CDibujo<T>& d) {
    Mezcla(d.CantidadTotal());
    for (unsigned i = 0; i < d.CantidadTotal(); ++i) {
      const CEntidadVexo<T>& e = *d[i];
      Mezcla(e.EsGrafico());
      Mezcla(e.GetEstado());
      for (char c : e.GetCodigo()) Mezcla(c);
      Mezcla(e.NAtr());
      for (const CAtrVexo& a : e.Atributos()) Mezcla(a.registro);
      Mezcla(e.NPuntos());
      for (unsigned k = 0; k < e.NPuntos(); ++k) {
        const CPunto<T>& p = e.Punto(static_cast<int>(k));
        Mezcla(p.x), Mezcla(p.y), Mezcla(p.z), Mezcla(p.Num()), Mezcla(p.Tipo());
      }
    }
  }
  std::uint64_t Valor() const { return h_; }

 private:
  std::uint64_t h_ = 1469598103934665603ull;
};

// The benchmark's kind of drawing on a smaller square, so that lines cross
// many times; some vertices carry a type and some lines a link.
template <class T>
CDibujo<T> Muestra() {
  CDibujo<T> d = prueba::LineasAlAzar<T>(80, 500, 150000);
  for (unsigned i = 0; i < d.CantidadTotal(); ++i) {
    auto& l = static_cast<CLinea<T>&>(*d[i]);
    if (i % 3 == 0) l.InsertaAtr(CAtrVexo(2, static_cast<int>(i), ""));
    for (unsigned k = 0; k < l.NPuntos(); k += 37) {
      CPunto<T> p = l.Punto(static_cast<int>(k));
      p.SetTipo(static_cast<short>(1 + k % 7));
      l.ModificaPunto(static_cast<int>(k), p, true);
    }
  }
  return d;
}

template <class T>
std::uint64_t HuellaDeCortes(ZCorteLineas z, bool corta) {
  CDibujo<T> d = Muestra<T>();
  d.BuscaCortes(z, corta, 0, 9);
  Huella h;
  h.Mezcla(d);
  return h.Valor();
}

}  // namespace

// The cut drawings of the benchmark's kind of data, as the halving search
// that copies its halves gives them: a faster form of the search must keep
// every answer, vertex for vertex.
TEST(CortesDibujo, SameAnswersOnManyCrossings) {
  struct Caso {
    const char* que;
    std::uint64_t (*huella)(ZCorteLineas, bool);
    ZCorteLineas z;
    bool corta;
    std::uint64_t esperada;
  };
  const Caso casos[] = {
      {"int, own heights, cut", &HuellaDeCortes<int>, ZPropia, true, 11735811123033793856ull},
      {"int, mean heights, cut", &HuellaDeCortes<int>, ZMedia, true, 9297590584431289216ull},
      {"int, higher, crossings only", &HuellaDeCortes<int>, ZMayor, false, 3470074311224811605ull},
      {"double, own heights, cut", &HuellaDeCortes<double>, ZPropia, true, 16665394815698494734ull},
      {"double, mean heights, crossings only", &HuellaDeCortes<double>, ZMedia, false, 11331855013106716177ull},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.huella(c.z, c.corta), c.esperada) << c.que;
}
