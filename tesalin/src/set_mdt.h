// Zoned containers of a terrain model: one logical array split into zones of
// a fixed largest size, each covering a band of x, so that no allocation
// grows past one zone and appends never move the elements of other zones.
#pragma once
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "coor.h"
#include "geored/paginas_grandes.h"
#include "triangulo.h"

namespace Nodera {

// A stamp that changes on every non-const access to a vertex or triangle set,
// unique across sets, so a structure derived from a set (the triangle search
// index) can tell whether the set may have changed since it was built.
TESALIN_API std::uint64_t SelloNuevo();

// A grid of integers: Filas x Columnas copies of Valor.
class TESALIN_API CIndices {
 public:
  void Inicializa(int filas, int columnas, int valor);

  std::vector<int> Datos;
  int Filas = 0;
  int Columnas = 0;
  int Valor = 0;
};

// Grids in zones of 1,000,000.
class TESALIN_API CSetIndices {
 public:
  static constexpr unsigned int kZona = 1000000;

  void push_back(const CIndices& i);
  unsigned int size() const;
  CIndices* at(unsigned int i);
  CIndices& operator[](unsigned int i) { return *at(i); }
  void Modifica(const CIndices& v, unsigned int i);
  void erase(unsigned int i);
  void clear() { zonas_.clear(); }
  void resize(unsigned int n);
  void reserve(unsigned int n);
  void swap(CSetIndices& otro) { zonas_.swap(otro.zonas_); }

 protected:
  void ZonaNueva();

 private:
  std::vector<std::vector<CIndices>> zonas_;
};

class TESALIN_API CSetPuntosMdt {
 public:
  static constexpr unsigned int kZona = 100000;

  struct CZona {
    // Room for kZona vertices, on huge pages of its own when it is to hold
    // many: a model fills its zones at once.
    geored::VectorReservado<CCoor3D<int>> puntos;
    int superior = INT_MIN + 1;  // exclusive upper bound of its x band
    int inferior = INT_MAX;      // lower bound
  };

  unsigned int size() const;
  CCoor3D<int>* at(unsigned int i);
  const CCoor3D<int>* at(unsigned int i) const;
  CCoor3D<int>& operator[](unsigned int i) { return *at(i); }
  const CCoor3D<int>& operator[](unsigned int i) const { return *at(i); }

  // alFinal: into the last zone (a new one when full); otherwise into the
  // zone of its x, splitting a full zone at the middle of its band.
  void push_back(const CCoor3D<int>& p, bool alFinal);
  void Modifica(const CCoor3D<int>& p, unsigned int i);
  // n vertices, punto(i) the i-th, in place of the present ones: as clear,
  // resize(n) and Modifica(punto(i), i) of each leave them.
  template <class F>
  void Asigna(unsigned int n, F punto) {
    clear();
    resize(n);
    unsigned int i = 0;
    for (CZona& z : zonas_)
      for (CCoor3D<int>& p : z.puntos) {
        p = punto(i++);
        Ensancha(z, p.x);
      }
  }
  // Every vertex's address, in order.
  std::vector<CCoor3D<int>*> Punteros();
  void insert(const CCoor3D<int>& p, unsigned int i);
  void erase(unsigned int i);
  void clear();
  // Each zone sorted by (x, y, z) for axis 0, (y, x, z) otherwise; stable.
  void sort(int eje, bool ascendente);
  void resize(unsigned int n);
  void reserve(unsigned int n, int xMin, int xMax);
  // Global index of the first vertex not less than p, or size().
  unsigned int ColocaIndiceAlto(const CCoor3D<int>& p);
  // Drops the vertices with a negative number.
  int Comprimir(bool = false);
  int GetXMin() const;
  int GetXMax() const;
  int GetCantPuntosNuevos() const { return Nuevos; }
  bool EsModificado() const { return Modificado; }
  void SetModificado(bool m) { Modificado = m; }
  int GetUltimo() const { return Ultimo; }
  void SetUltimo(int u) { Ultimo = u; }
  void swap(CSetPuntosMdt& otro);
  const std::vector<CZona>& Zonas() const { return zonas_; }
  // Changes whenever the vertices may have changed.
  std::uint64_t Sello() const { return sello_; }

 protected:
  // A zone with room for kZona vertices, expected to hold `esperados`.
  void ZonaNueva(unsigned int esperados);

 private:
  // Zone and offset of a global index; false past the end.
  bool Localiza(unsigned int i, unsigned int& zona, unsigned int& pos) const;
  static void Ensancha(CZona& z, int x);

  std::vector<CZona> zonas_;
  std::uint64_t sello_ = SelloNuevo();
  int Ultimo = 0;
  int Nuevos = 0;
  bool Modificado = true;
};

class CHilos;

class TESALIN_API CSetTriangulos {
 public:
  static constexpr unsigned int kZona = 100000;
  static constexpr unsigned int kZonaReserva = 90000;
  // What a zone reserved for a whole model is to hold at most: 39/40 of two
  // huge pages, room to spare where its band holds a few more than the
  // others (its bounds split the vertices, not the triangles).
  static constexpr unsigned int kZonaEnPaginas =
      static_cast<unsigned int>(2 * geored::kPaginaGrande / sizeof(CTriangulo) * 39 / 40);

  struct CZona {
    // Room for kZona triangles, on huge pages when it is to hold many.
    geored::VectorReservado<CTriangulo> triangulos;
    int minimo = INT_MAX;  // lowest minimum x of its triangles (its bound)
    // The one minimum x of all its triangles when it was found full and
    // could not split: it is not scanned again for triangles of that x.
    std::optional<int> unaX;
  };

  // Minimum x of a triangle: 0 when it lacks a vertex or is degenerate.
  static int MinimoX(const CTriangulo& t);

  unsigned int size() const;
  CTriangulo* at(unsigned int i);
  const CTriangulo* at(unsigned int i) const;
  CTriangulo& operator[](unsigned int i) { return *at(i); }

  void push_back(const CTriangulo& t, bool alFinal, bool sinDuplicados);
  // The triangles in their order, each as push_back(t, false, false).
  // `ordenados`: their least x never decreases along them (the runs that go
  // to one zone are then found by halving).
  void push_back(const std::vector<CTriangulo>& triangulos, bool ordenados = false);
  void Modifica(const CTriangulo& t, unsigned int i);
  // Before triangle i in its zone; at the head of a later zone, a triangle
  // below that zone's band goes to the zone of its band. Past the end: nothing.
  void insert(const CTriangulo& t, unsigned int i, bool = false);
  // Grows only, in zones of kZonaReserva empty triangles; gives 1.
  int resize(unsigned int n);
  void erase(unsigned int i);
  void clear();
  // Room for a whole model of n triangles, in ZonasPara(n) zones sharing
  // [xMin, xMax] evenly, each to hold about as many; `poblada`: the room
  // each zone is to fill is faulted in now (see geored::puebla).
  void reserve(unsigned int n, int xMin, int xMax, bool poblada = false);
  // The same in as many zones as bounds given (ascending), zone k's band
  // from minimos[k]: bands that hold about as many triangles each.
  void reserve(unsigned int n, std::span<const int> minimos, bool poblada = false);
  // As many zones as keep each within kZonaEnPaginas, so that a zone filled
  // touches whole huge pages and no more (a zone of kZonaReserva would touch
  // a third page barely used).
  static unsigned int ZonasPara(unsigned int n) { return n / kZonaEnPaginas + 1; }
  // First triangle not less than t (vertex by vertex, (x, y, z)) in the zone
  // of t's minimum x; 0 when that minimum lies below every triangle's, -1
  // without zones. Stored in Ultimo.
  int ColocaIndiceAlto(const CTriangulo& t);
  // Triangle order of the axis per zone, after the bands are put back in
  // order; false when a zone cannot be sorted, reported to `mensajes`
  // (standard error without one).
  bool sort(int eje, bool ascendente, bool = false, CMensajes* mensajes = nullptr);
  int Comprimir(bool = false);
  // Neighbouring triangles of the same three vertices are both deleted.
  void BorraDuplicados(bool ordena, bool comprime);
  void CalculaMaximas();
  int GetXMin() const;
  int GetXMax() const;
  int GetUltimo() const { return Ultimo; }
  void SetUltimo(int u) { Ultimo = u; }
  void swap(CSetTriangulos& otro);
  const std::vector<CZona>& Zonas() const { return zonas_; }
  // Changes whenever the triangles may have changed.
  std::uint64_t Sello() const { return sello_; }
  // The triangle section of the terrain-model file: count patched in place.
  // Encoded on the threads of `hilos` where given, else on threads started
  // for it.
  int Write(CFile* file, CHilos* hilos = nullptr) const;

 protected:
  // A zone with room for kZona triangles, expected to hold `esperados`.
  void ZonaNueva(unsigned int esperados);

 private:
  bool Localiza(unsigned int i, unsigned int& zona, unsigned int& pos) const;
  // What placing triangles one after another keeps from one to the next:
  // whether the set is still empty, and whether the zones' bounds are in
  // order (a zone is then found by halving, not by a scan of every zone).
  struct CColocacion {
    bool vacio;
    bool ordenadas;
  };
  CColocacion Colocacion() const;
  // push_back without the new stamp.
  void Coloca(const CTriangulo& t, bool alFinal, bool sinDuplicados, CColocacion& c);
  // Splits a full zone at the middle of its band; false, the zone left as it
  // is, when all its triangles share one least x and no middle parts them.
  bool Divide(unsigned int zona);
  // The zone whose band holds a minimum x below the last zone's; -1 when none.
  // With the bounds in order there is at most one such zone.
  int ZonaDe(int mx, bool ordenadas) const;
  // XMaxima and XMinima take in a new triangle's minimum x.
  void Anota(int mx, bool vacio);
  // Evenly spaced bands when a zone's bound falls below an earlier zone's
  // triangles; the triangles out of their new band are appended again.
  void RehaceBandas();

  std::vector<CZona> zonas_;
  std::uint64_t sello_ = SelloNuevo();
  int Ultimo = 0;
  int XMaxima = 0;
  int XMinima = 0;
};

}  // namespace Nodera
