#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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
  void Mezcla(const CPunto<T>& p) {
    Mezcla(p.x), Mezcla(p.y), Mezcla(p.z), Mezcla(p.Num()), Mezcla(p.Tipo());
  }
  template <class T>
  void Mezcla(const CLinea<T>& l) {
    Mezcla(l.NPuntos());
    for (const CPunto<T>& p : l.Puntos()) Mezcla(p);
    Mezcla(l.Min.x), Mezcla(l.Min.y), Mezcla(l.Max.x), Mezcla(l.Max.y);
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
        Mezcla(e.Punto(static_cast<int>(k)));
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

// Short lines on a small square, so that every pair meets: some closed,
// some with a repeated vertex, some with a vertical step (same x and y,
// another height), typed vertices and links.
template <class T>
std::vector<CLinea<T>> Pares(unsigned semilla) {
  const CDibujo<T> d = prueba::LineasAlAzar<T>(10, 40, 3000, semilla);
  std::vector<CLinea<T>> lineas;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i) {
    CLinea<T> l = static_cast<const CLinea<T>&>(*d[i]);
    if (i % 4 == 0) l.Cierra();
    if (i % 5 == 1) l.Inserta(7, l.Punto(7));
    if (i % 3 == 2) {
      CPunto<T> p = l.Punto(11);
      p.z = p.z + 5;
      l.Inserta(11, p);
    }
    if (i % 2 == 0) l.InsertaAtr(CAtrVexo(2, static_cast<int>(i % 3), ""));
    for (unsigned k = 3; k < l.NPuntos(); k += 9) l.ModificaTipoPunto(static_cast<int>(k), 4);
    lineas.push_back(l);
  }
  return lineas;
}

// Every pair of lines through one crossing operation; a hash of the results
// and of both lines afterwards.
template <class T, class Operacion>
std::uint64_t HuellaDePares(Operacion operacion) {
  Huella h;
  for (unsigned semilla : {3u, 4u}) {
    const std::vector<CLinea<T>> lineas = Pares<T>(semilla);
    for (std::size_t i = 0; i < lineas.size(); ++i)
      for (std::size_t j = 0; j < lineas.size(); ++j) {
        CLinea<T> a = lineas[i], b = lineas[j];
        operacion(a, b, h);
        h.Mezcla(a);
        h.Mezcla(b);
      }
  }
  return h.Valor();
}

template <class T>
std::uint64_t HuellaDoble() {
  return HuellaDePares<T>([](CLinea<T>& a, CLinea<T>& b, Huella& h) {
    for (int z = 0; z <= 5; ++z) {
      CLinea<T> x = a, y = b;
      h.Mezcla(x.Intersecta(y, static_cast<ZCorteLineas>(z), static_cast<short>(z % 2 == 0 ? 9 : -1)));
      h.Mezcla(x), h.Mezcla(y);
    }
  });
}

template <class T>
std::uint64_t HuellaSimple() {
  return HuellaDePares<T>([](CLinea<T>& a, CLinea<T>& b, Huella& h) {
    for (int z = 0; z <= 5; ++z) {
      CLinea<T> x = a;
      h.Mezcla(x.Intersecta(static_cast<const CLinea<T>&>(b), static_cast<ZCorteLineas>(z),
                            static_cast<short>(z % 2 == 0 ? 9 : -1)));
      h.Mezcla(x);
    }
  });
}

template <class T>
std::uint64_t HuellaPrueba() {
  return HuellaDePares<T>([](CLinea<T>& a, CLinea<T>& b, Huella& h) {
    h.Mezcla(static_cast<const CLinea<T>&>(a).Intersecta(static_cast<const CLinea<T>&>(b)));
    std::vector<CPunto<T>> puntos;
    std::vector<unsigned> mios, suyos;
    a.DameIntersecciones(b, puntos, mios, suyos);
    for (std::size_t k = 0; k < puntos.size(); ++k) h.Mezcla(puntos[k]), h.Mezcla(mios[k]), h.Mezcla(suyos[k]);
  });
}

template <class T>
std::uint64_t HuellaAlturas() {
  return HuellaDePares<T>([](CLinea<T>& a, CLinea<T>& b, Huella& h) {
    for (int modo = 1; modo <= 3; ++modo) {
      CLinea<T> x = a, y = b;
      std::vector<CPunto<T>> puntos;
      std::vector<T> diferencias;
      h.Mezcla(x.PuntosDeCorte(y, puntos, 700.0, &diferencias, 3, modo));
      for (const CPunto<T>& p : puntos) h.Mezcla(p);
      for (T d : diferencias) h.Mezcla(d);
      h.Mezcla(x), h.Mezcla(y);
    }
  });
}

template <class T>
std::uint64_t HuellaAuto() {
  return HuellaDePares<T>([](CLinea<T>& a, CLinea<T>&, Huella& h) {
    for (bool media : {true, false})
      for (short etiqueta : {short{7}, short{-1}}) {
        CLinea<T> x = a;
        h.Mezcla(x.AutoIntersecta(media, etiqueta));
        h.Mezcla(x);
      }
  });
}

}  // namespace

// Every crossing operation on pairs of short tangled lines, as the halving
// search that copies its halves answers it: results, the lines' points and
// boxes, the crossings listed.
TEST(CortesLineas, SameAnswersOnTangledPairs) {
  struct Caso {
    const char* que;
    std::uint64_t (*huella)();
    std::uint64_t esperada;
  };
  const Caso casos[] = {
      {"int, both lines cut", &HuellaDoble<int>, 17497978859213255458ull},
      {"double, both lines cut", &HuellaDoble<double>, 18216910020739427683ull},
      {"int, this line cut", &HuellaSimple<int>, 17132191861834407209ull},
      {"double, this line cut", &HuellaSimple<double>, 9545730135946242711ull},
      {"int, test and list", &HuellaPrueba<int>, 8418278971612483098ull},
      {"double, test and list", &HuellaPrueba<double>, 11756741222919100480ull},
      {"int, crossing heights", &HuellaAlturas<int>, 16488655538767282917ull},
      {"double, crossing heights", &HuellaAlturas<double>, 11144574127058250878ull},
      {"int, own crossings", &HuellaAuto<int>, 7705004326902287419ull},
      {"double, own crossings", &HuellaAuto<double>, 16836947376985678047ull},
  };
  for (const Caso& c : casos) EXPECT_EQ(c.huella(), c.esperada) << c.que;
}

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

// A polyline without points (Modifica can store one) takes no place in the
// record of types before the cut: every other line gets its own types back.
TEST(CortesDibujo, EmptyLineKeepsTypesInPlace) {
  CDibujo<int> d;
  CLinea<int> a("A"), b("B"), c("C");
  a << CPunto<int>(0, 0, 0) << CPunto<int>(10, 0, 0);
  b << CPunto<int>(5, -5, 0) << CPunto<int>(5, 5, 0);
  c << CPunto<int>(20, 0, 0) << CPunto<int>(20, 9, 0);
  a.ModificaTipoPunto(0, 3);
  b.ModificaTipoPunto(1, 5);
  c.ModificaTipoPunto(0, 6);
  CLinea<int> x("X");
  x << CPunto<int>(-9, 0, 0) << CPunto<int>(-8, 0, 0);
  d.Inserta(x);
  d.Inserta(a);
  d.Inserta(b);
  d.Inserta(c);
  d.Sort(0, true);
  ASSERT_TRUE(d.Modifica(0, CLinea<int>("X")));  // the first line, now without points
  d.BuscaCortes(ZPropia, true, 0, 0);
  std::string tipos;
  for (unsigned i = 0; i < d.CantidadTotal(); ++i) {
    tipos += d[i]->GetCodigo() + ":";
    for (unsigned k = 0; k < d[i]->NPuntos(); ++k) tipos += std::to_string(d[i]->Punto(static_cast<int>(k)).GetTipo());
    tipos += " ";
  }
  EXPECT_EQ(tipos, "A:30 A:00 B:00 B:05 C:60 ");
}
