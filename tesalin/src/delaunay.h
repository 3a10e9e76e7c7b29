// Incremental Delaunay triangulation of integer points: a plain array of
// triangles with their vertices and neighbours, the hull closed by triangles
// on one vertex at infinity. Points are entered by a walk from the last
// triangle made and the Bowyer-Watson cavity of the triangles whose circles
// hold them strictly; every decision is taken by the exact predicates.
// Points on one circle are told apart by predicados::Desempata, one lifting
// of the points alone: the triangles are the same whatever the order of
// entry, the zones or a whole offset of the points. A large
// triangulation enters most of its points in zones side by side (see
// Triangula); which zone enters a point is decided by the points alone,
// never by the threads there are.
#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "geored/paginas_grandes.h"
#include "tesalin_api.h"

namespace Nodera {

class CHilos;

class TESALIN_API CDelaunay {
 public:
  // The vertex at infinity. Real vertices are numbered from 1.
  static constexpr int kInfinito = 0;

  // Room for the vertices numbered up to n, made at once where their count
  // is known, so that the arrays are not moved and touched again as they fill.
  void Reserva(int n);
  // Vertex k (1 or more) stands at x, y; it is entered by Triangula or Inserta.
  void Vertice(int k, int x, int y);
  // The same for a vertex within the room reserved, without widening the
  // box the vertices span, so that many may be placed from several threads
  // at once: Abarca then widens it by the box they span.
  bool Cabe(int k) const { return k > 0 && static_cast<std::size_t>(k) < deVertice_.size(); }
  void Coloca(int k, int x, int y) {
    xy_[2 * static_cast<std::size_t>(k)] = x;
    xy_[2 * static_cast<std::size_t>(k) + 1] = y;
  }
  void Abarca(int xMin, int yMin, int xMax, int yMax);
  // Room for the triangles of the vertices reserved, faulted in now: from a
  // thread that has time before Triangula, so that it fills the room without
  // page faults.
  void ReservaTriangulos();
  // Triangulates the vertices in the order given (each once). False when
  // they do not span a triangle: fewer than three, or all on one line.
  // From kVerticesEnZonas vertices on, the first sixteenth of them are
  // entered one by one, the rest in batches of growing size, each by kZonas
  // zones at once, strips across x holding as many of them each: a zone
  // enters its vertices in their order, each whose walk or cavity would
  // reach a triangle it does not own (one whose circle does not lie inside
  // its strip) left for after the zones, when the batch's vertices left are
  // entered in their order. The zones run on the threads of `hilos` where
  // given, as many as it has, else on threads started for them; the result
  // is the same on any number of threads.
  bool Triangula(std::span<const int> orden, CHilos* hilos = nullptr);
  static constexpr std::size_t kVerticesEnZonas = 65536;
  static constexpr int kZonas = 4;
  // The vertices the zones of the last Triangula entered (the rest were
  // entered one by one).
  std::size_t EntradosEnZonas() const { return enZonas_; }
  // Enters vertex k into the triangulation made. The vertices whose rings
  // change, k included, are appended to `tocados`. False when a vertex
  // already stands at its place (nothing changes).
  bool Inserta(int k, std::vector<int>& tocados);
  // The same, the search for k's place starting at vertex `cerca` (entered,
  // near k) instead of at the last triangle made.
  bool Inserta(int k, int cerca, std::vector<int>& tocados);
  // Vertex k's neighbours clockwise; kInfinito stands for the stretch of
  // the hull's outside. A hull vertex's ring begins just after it.
  void Anillo(int k, std::vector<int>& anillo) const;
  // The third corner of the triangle on the left of side a -> b (kInfinito
  // for the hull's outside); -1 when a-b is no side. Reads a's triangles up
  // to that one only.
  int Tercero(int a, int b) const;
  // The triangles made lie in the slots [0, Sitios()). The vertices of the
  // triangle in slot t, counter-clockwise, kInfinito (when there) last;
  // false for a slot not in use.
  std::size_t Sitios() const { return t_.size(); }
  bool VerticesDe(std::size_t t, int v[3]) const {
    const Triangulo& T = t_[t];
    if (T.v[0] == kLibre) return false;
    v[0] = T.v[0];
    v[1] = T.v[1];
    v[2] = T.v[2];
    return true;
  }
  // Vertex k has been entered.
  bool Contiene(int k) const {
    return k > 0 && static_cast<std::size_t>(k) < deVertice_.size() && deVertice_[static_cast<std::size_t>(k)] >= 0;
  }
  // No triangulation is made.
  bool Vacia() const { return ultimo_ < 0; }
  // Drops everything.
  void Libera();

  // The order of entry of the vertices given (placed) that keeps the walks
  // and the cavities small: rounds of growing size, each along a Hilbert
  // curve, both drawn from the coordinates taken from the box's minimum, so
  // that a whole offset of every point leaves the order unchanged. Its
  // parts run on the threads of `hilos` where given.
  geored::VectorGrande<int> OrdenDeEntrada(std::span<const int> vertices, CHilos* hilos = nullptr) const;

 private:
  // The first vertex of a slot not in use.
  static constexpr int kLibre = -1;
  struct Triangulo {
    int v[3];  // counter-clockwise; kInfinito, when there, is v[2]
    int n[3];  // n[i] lies across the side opposite v[i]
  };
  struct Lado {
    int a, b;     // the side a -> b of the cavity, the cavity on its left
    int fuera;    // the triangle across it
    int enFuera;  // the side's index in that triangle
    signed char dueno;  // while zones run: the new triangle's on it (see Entra)
  };
  struct Pendiente {
    int t, i;  // side i of cavity triangle t, still to look across
  };

  // What entering vertices needs of its own, one for the whole
  // triangulation and one for each zone: the cavity's scratch, the slots
  // freed, and for a zone the slots it may fill and the triangle it made last.
  // Each on cache lines of its own: a zone's is written at every vertex.
  struct alignas(64) Obra {
    int zona = -1;  // -1: the whole triangulation
    int ultimo = -1;
    std::vector<int> libres;
    std::size_t sitio = 0, finSitios = 0;  // a zone's slots not yet filled
    // Room for the cavity (its slots, then the new triangles'), its sides
    // and the sides still to look across, all of one size.
    std::vector<int> cavidad;
    std::vector<Lado> lados;
    std::vector<Pendiente> pila;
  };
  static constexpr std::size_t kObraInicial = 64;
  // The obra's scratch grown to n of each; n.
  static std::size_t Agranda(Obra& obra, std::size_t n);
  // How an entry ended.
  // kLejano: left for after the zones, its walk past kPasosEnZona.
  enum class Entrada { kEntrado, kEnSuSitio, kAplazado, kLejano };
  static constexpr int kAjeno = -3;  // Localiza in a zone: a triangle it does not own reached
  static constexpr int kLejos = -4;  // Localiza in a zone: the walk past kPasosEnZona
  // The most triangles a zone's walk crosses before it leaves the vertex.
  static constexpr std::size_t kPasosEnZona = 1024;

  // The triangle whose circle holds vertex k strictly (or whose open hull
  // side it lies beyond or on); -1 when a vertex stands at its place.
  int Localiza(int k, int desde, const Obra& obra) const;
  // `tocados` null: the touched vertices are not wanted.
  bool InsertaDesde(int k, int desde, std::vector<int>* tocados);
  Entrada Entra(int k, int desde, std::vector<int>* tocados, Obra& obra);
  bool Conflicto(int t, int k) const;
  bool Conflicto(const Triangulo& T, int k, long long x, long long y) const;
  bool ConflictoEnBorde(const Triangulo& T, int k) const;
  int Giro(int a, int b, int c) const;
  int Nuevo(Obra& obra);
  void Une(int t, int i, int u);
  // The zones' part of Triangula: the vertices of `orden` after its first
  // `primeros`, entered one by one, entered in zones.
  void EntraEnZonas(std::span<const int> orden, std::size_t primeros, CHilos* hilos);
  // The zone whose strip holds the triangle's circle, closed, inside it
  // with room to spare; kNadie for none (a hull triangle's included). Taken
  // in floating point with a margin beyond its rounding: a triangle near a
  // strip's edge may be owned by none, never by a zone it does not lie in.
  static constexpr signed char kNadie = -1;
  signed char Dueno(const Triangulo& T) const;
  // A slot's owner, read and written whole: a zone reads the owner of the
  // slot a hint points to, which another zone may be changing meanwhile.
  signed char DuenoDe(int t) const {
    return std::atomic_ref<signed char>(const_cast<signed char&>(dueno_[static_cast<std::size_t>(t)]))
        .load(std::memory_order_relaxed);
  }
  void PonDueno(int t, signed char d) {
    std::atomic_ref<signed char>(dueno_[static_cast<std::size_t>(t)]).store(d, std::memory_order_relaxed);
  }
  class Memoria;
  int ZonaDe(int k) const;
  // Where a zone's walk to vertex k starts: `cerca`, the triangle it made
  // last in k's cell, or the one it made last.
  int Inicio(int k, int cerca, const Obra& obra) const;

  // The large arrays lie on huge pages of their own: the walks read them all
  // over, and filling them takes a fraction of the page faults.
  geored::VectorGrande<int> xy_;  // x, y of vertex k at 2k, 2k+1
  // The box of the vertices placed; below 2^30 across every in-circle test
  // is taken in integers at once.
  int xMin_ = 0, yMin_ = 0, xMax_ = -1, yMax_ = -1;
  bool corto_ = false;
  geored::VectorGrande<Triangulo> t_;
  geored::VectorGrande<int> deVertice_;  // a triangle of each vertex entered, -1
  int ultimo_ = -1;
  Obra obra_;
  // While zones enter vertices: the zone owning each slot's triangle, and
  // the strips' edges in x from xMin_ (kZonas + 1, the first and last
  // infinite).
  std::vector<signed char> dueno_;
  double limites_[kZonas + 1] = {};
  std::size_t enZonas_ = 0;
};

}  // namespace Nodera
