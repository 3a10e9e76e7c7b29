// The triangulated terrain model: built from the points and break lines of
// integer drawings (Run), kept as a vertex set, a triangle set and boundary
// lines, and written as a terrain-model file (Write).
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "centro.h"
#include "contorno_nodos.h"
#include "data_semilla.h"
#include "data_triangulacion.h"
#include "delaunay.h"
#include "dibujo.h"
#include "indice_nodos.h"
#include "lado.h"
#include "lista_puntos.h"
#include "mensajes.h"
#include "objeto_fichero.h"
#include "pasada_rupturas.h"
#include "punto_mdt.h"
#include "set_mdt.h"
#include "tabla_pares.h"
#include "vecinos_recientes.h"

namespace Nodera {

// The points of break lines as they were digitised, before the crossings cut
// them: all of them in one array with room of its own, given back whole when
// the cutting is done; each line's points a stretch of it.
class TESALIN_API CDigitalizadas {
 public:
  explicit CDigitalizadas(const std::vector<CLinea<int>*>& lineas);
  std::size_t size() const { return desde_.size() - 1; }
  // The points of every line.
  std::size_t TotalPuntos() const { return desde_.back(); }
  std::span<const CPunto<int>> operator[](std::size_t i) const {
    return {puntos_.data() + desde_[i], desde_[i + 1] - desde_[i]};
  }

 private:
  geored::VectorGrande<CPunto<int>> puntos_;
  std::vector<std::size_t> desde_;  // line i: [desde_[i], desde_[i + 1])
};

// Status codes of a build beyond those of the file format.
inline constexpr int kMdtOk = 1;
inline constexpr int kMdtPuntoExiste = 15054;
inline constexpr int kMdtSinPuntos = 15055;
inline constexpr int kMdtSinFichero = 15059;
inline constexpr int kMdtSinRejilla = 15065;
// Fewer than three nodes, or all nodes on one line: no triangulation exists;
// or a linking around points entered into a model gave no sound model
// (DefectoDeLosAnillos), or a reopened model generated again is no sound
// model (DefectoDelModelo).
inline constexpr int kMdtSinTriangulacion = 15066;
// The nodes span more than 2^31 - 1 units, which the model's extents cannot
// hold; or no frame point fits around them to link again around a node
// entered into a linked model (they reach an end of the 32-bit range).
inline constexpr int kMdtMarcoFueraDeRango = 15068;
// The model was built, without some break segments that could not become
// edges of it (each crosses another break segment once the crossings are
// cut and rounded): each is reported by a message and listed by
// TramosNoConservados.
inline constexpr int kMdtRupturaSinLados = 15069;
// More break-line codes than a triangle side can index.
inline constexpr int kMdtDemasiadasRupturas = 15067;
// No entry of the break-code table matched.
inline constexpr int kMdtSinCodigo = 15091;
// A draped polyline lay partly outside the model.
inline constexpr int kMdtFueraDelModelo = 23006;

// Lines to triangulate as plain records, without a drawing: the points of
// every line one after another, and each line's stretch of points, range of
// heights and kind, mark and code (each of these once, in `tipos`). A build
// takes them as it takes a drawing of these lines (each line a graphic
// entity, live).
class TESALIN_API CLineasCarga {
 public:
  // Small: a sheet of spot heights has a line for every point.
  struct CLineaCarga {
    std::uint32_t desde = 0, hasta = 0;  // its points: [desde, hasta)
    std::uint32_t tipo = 0;              // its place in `tipos`
    int zMin = 0, zMax = 0;              // its lowest and highest point's height
    // Each point a line of its own: spot heights one after another under
    // one code are kept as one run.
    bool sueltos = false;
  };
  // A point of a line: its coordinates alone.
  struct CPuntoCarga {
    CPuntoCarga(int x_ = 0, int y_ = 0, int z_ = 0) : x(x_), y(y_), z(z_) {}
    int x, y, z;
  };
  // The points added since `desde` become one line under the code; none
  // when there are none. With `sueltos`, each of them is a line of its own
  // (spot heights), as if each had been added alone.
  void Linea(const std::string& codigo, std::size_t desde, bool sueltos = false);
  // The points of every line: how many, and their extents.
  std::size_t PuntosEnLineas() const { return puntosEnLineas_; }
  const CMaximas<int>& Caja() const { return caja_; }

  geored::VectorGrande<CPuntoCarga> puntos;
  geored::VectorGrande<CLineaCarga> lineas;
  std::vector<CTipoDat> tipos;

 private:
  std::unordered_map<std::string, std::uint32_t> tipoDe_;  // by code
  std::string ultimo_;                                     // the last line's code
  std::uint32_t ultimoTipo_ = 0;                           // and its place in `tipos`
  std::size_t puntosEnLineas_ = 0;
  CMaximas<int> caja_;
};

class CHilos;

class TESALIN_API CTriangulacion : public CObjetoFichero {
 public:
  // The four frame points: north (-3), south (-1), east (-4), west (-2).
  class TESALIN_API CFicticio {
   public:
    CFicticio();
    CFicticio(const CFicticio& otro);
    CFicticio& operator=(const CFicticio& otro);
    // The frame point a clockwise search around p from q starts at.
    CPuntoMdt* PrimerFicticio(const CCoor3D<int>& p, const CCoor3D<int>& q);
    // The next one clockwise (north, east, south, west).
    CPuntoMdt* Siguiente(const CPuntoMdt* f);
    // Seen from p, which the frame points stand around: r lies strictly to
    // the right of the direction of f.
    bool ALaDerecha(const CPuntoMdt* f, const CCoor3D<int>& p, const CCoor3D<int>& r);
    // r lies within the quarter turn clockwise from f to the next frame
    // point, its end included: r comes before that frame point.
    bool EnCuarto(const CPuntoMdt* f, const CCoor3D<int>& p, const CCoor3D<int>& r);
    void Clear();
    CPuntoMdt* Punto(int numero);

    CPuntoMdt Norte, Sur, Este, Oeste;
  };

  // One band of the search grid.
  class TESALIN_API CDivisiones : public CListaPuntosX {};

  // Largest number of break-line codes a triangle side can index.
  static constexpr unsigned int kMaxRupturas = 65534;
  // Room kept for vertices added to a model after it is built or copied.
  static constexpr unsigned int kVerticesLibres = 10000;

  CTriangulacion(const CDataSemilla* semilla, const CDataTriangulacion& data, bool = true);
  explicit CTriangulacion(const CDataSemilla* semilla, bool = true);
  CTriangulacion(const CTriangulacion& otra);
  CTriangulacion& operator=(const CTriangulacion& otra);
  using CObjetoFichero::operator=;
  ~CTriangulacion() override;
  // Same vertex and triangle counts and extents.
  bool operator==(const CTriangulacion& o) const;

  void Clear() override;
  CMaximas<double> GetMaximasDouble() const override;

  // ---- build -----------------------------------------------------------------
  // Loads the points and break lines of the drawing (and of the further
  // drawings), links them and generates the model. 1 or a status code.
  int Run(CDibujo<int>& dibujo, bool vacia, std::vector<CDibujo<int>*>* otros, double tolerancia,
          int = 0);
  // The same from plain lines, which it empties once loaded, as Run with
  // `vacia` empties the drawing.
  int Run(CLineasCarga& lineas, double tolerancia);
  // The terrain-model file: header, vertices, codes, triangles, boundary
  // lines. 1, or 15055 when the model has no vertex.
  int Write(CFile* file) const;
  // The file the model of the builds that follow goes to (null: none),
  // from where it stands now: a large build without break lines writes its
  // vertices there, and waits until they are on disk, while it
  // triangulates; Write to that file right after the build adds the rest
  // and writes the header last, on the build's threads, which stay for it
  // until EscribeEn is called again or the model goes. Write to it
  // otherwise writes the whole model there anew. The caller keeps the file
  // open while it is set.
  void EscribeEn(CFile* file);
  // Where the messages of the builds and edits that follow go (a break
  // segment left out, break lines crossing at other heights); the caller
  // keeps it alive while it is set. Null, as made and as copied: standard
  // error.
  void SetMensajes(CMensajes* mensajes) { mensajes_ = mensajes; }

  // ---- accessors ---------------------------------------------------------------
  void LiberaTriangulos();
  void SetPuntosMdt(CSetPuntosMdt& puntos);
  CSetPuntosMdt GetPuntosMdt() const { return Puntos; }
  void ModificaPunto(unsigned int i, const CCoor3D<int>& p) { Puntos.Modifica(p, i); }
  void Inserta(const CTriangulo& t, bool alFinal, bool maximas, bool sinDuplicados);
  void BorraTriangulosDuplicados() { Triangulos.BorraDuplicados(true, true); }
  CCoor3D<int>* GetPuntoMdt(unsigned int i) { return Puntos.at(i); }
  CCoor3D<int>* PunteroAPunto(unsigned int i) { return Puntos.at(i); }
  CCoor3D<int> Punto(unsigned int i) const;
  CTriangulo Triangulo(unsigned int i) const { return *Triangulos.at(i); }
  const CSetTriangulos& GetTriangulos() const { return Triangulos; }
  // What is wrong with the generated model, found with exact predicates;
  // empty when nothing is. A sound model: every live triangle turns
  // clockwise, each side is in one triangle each way at most, the sides of
  // one triangle only run along the convex hull of the points, the
  // triangles' area is the hull's (so they cover it once), every point is a
  // vertex, and across every side that is no break edge the far corner lies
  // outside the circle, ties taken by the build's rule
  // (DentroDelCirculoSinEmpates): the one model the points and the break
  // edges define.
  std::string DefectoDelModelo() const;
  unsigned int CantidadPuntos() const { return Puntos.size(); }
  unsigned int CantidadTriangulos() const { return Triangulos.size(); }
  bool Es3D() const { return TipoModelo == 1; }
  bool EsCubicacion() const { return TipoModelo == 2; }
  void Set3D(bool on) { TipoModelo = on ? 1 : 0; }
  CMaximas<int> GetMaximasInt() const { return Maximas; }
  void Nuevo(const CCoor3D<int>& p) { Maximas.Nuevo(p); }
  double Precision() const { return Semilla_->Precision(); }
  const CDataSemilla* Semilla() const { return Semilla_; }
  CDataTriangulacion& Data() { return Data_; }
  const CDataTriangulacion& Data() const { return Data_; }
  CDibujo<int>& Limites() { return Limites_; }
  const CDibujo<int>& Limites() const { return Limites_; }
  double MaxDistancia() const { return MaxDistancia_; }
  void SetMaxDistancia(int d) { MaxDistancia_ = d; }
  std::string CodLimites() const;
  // z of vertex i = z x precision, rounded.
  void SetZ(unsigned int i, double z);
  void RenomCodTri(const std::string& codigo) { Data_.Codigo = codigo; }
  // Appends a break code the table does not match yet; existing indexes
  // keep their meaning.
  void CodigoRupturaNuevo(const std::string& codigo);
  // Kind, live mark and code of entry i of the break-code table.
  CTipoDat GetCodigo(int i) const;
  bool Generado() const { return Generado_ == 1; }
  // The break segments the last build could not hold: how many, and the
  // message that named each.
  int RupturasNoConservadas() const { return RupturasSinLados; }
  const std::vector<std::string>& TramosNoConservados() const { return tramosNoConservados_; }

  // ---- queries and edits of a generated model ---------------------------------
  // Point indexes are 0-based positions in the vertex set; point numbers
  // (DameTriangulosDelLado, EsLado, ModificaLineaRuptura) are index + 1.
  // Sides are numbered 1 (p1-p2), 2 (p2-p3) and 3 (p3-p1).
  // First index from `desde` of a live point strictly inside the box; -1.
  int BuscaPunto(const CMaximas<int>& caja, unsigned int desde) const;
  // First index from `desde` of a point at p's x and y; -1.
  int BuscaPunto(const CPunto<int>& p, unsigned int desde) const;
  // Appends the points inside the closed line (and on it with `borde`).
  void BuscaPunto(const CLinea<int>& linea, std::vector<unsigned int>& indices, bool borde) const;
  // How many live triangles (0 to 2) have a-b as a side; their indexes and
  // side numbers are written for those found.
  unsigned int DameTriangulosDelLado(unsigned int a, unsigned int b, unsigned int& t1, unsigned int& t2,
                                     unsigned int& lado1, unsigned int& lado2);
  bool EsLado(unsigned int a, unsigned int b);
  // Adds the live triangles around point i to the sorted vector, once each;
  // a negative `inicio` looks the point's triangle up.
  void TriangulosImplicados(int i, std::vector<unsigned int>& triangulos, int inicio);
  // Adds the edges of point i with their break-code index (-1 none), then
  // sorts the vector and keeps one record per index pair.
  void DameLadosDelPunto(int i, std::vector<CLado>& lados);
  // Point i ends a break side of a live triangle.
  bool EsPuntoRuptura(int i);
  // Appends the deleted or invalid triangles and sorts the vector; 1.
  int DameTriangulosBorrados(std::vector<unsigned int>& triangulos) const;
  bool HayRupturas() const;
  // a-b (either order, equal in x, y and z) is a segment of a limit line.
  bool EsLimite(const CPunto<int>& a, const CPunto<int>& b) const;
  void Borra(unsigned int t);
  void Borra(const std::vector<unsigned int>& triangulos);
  // The source's vertex heights and texture fields into live triangle t.
  void ModificaTriangulo(const CTriangulo& fuente, unsigned int t);
  // Height of point i in stored units (the double form takes map units).
  void SetZ(unsigned int i, int z);
  void CalculaMaximasZonas() { Triangulos.CalculaMaximas(); }
  // Where the infinite line through the line's first two points meets the
  // surface (model units); false when it meets no triangle.
  bool Interseccion(const CLinea<int>& linea, CCoor3D<double>& punto);

  // ---- break codes and reopening ------------------------------------------------
  // Gives the side a-b break code index `codigo` (-1 removes it); sides whose
  // code begins with "$%&#" keep theirs.
  bool ModificaLineaRuptura(unsigned int a, unsigned int b, int codigo);
  // Removes the matching entries of the break-code table and renumbers the
  // triangles' side codes; 1.
  int BorraCodigoRuptura(const CVexoTab& codigos);
  int BorraCodigoRuptura(const std::string& codigo);
  // Renames the entries matching the pattern; 1, or 15091 when none matched.
  int CambiaCodigoRuptura(const std::string& patron, const std::string& nuevo);
  // Turns the triangles back into nodes joined by break links, ready to be
  // linked and generated again; sets `hayRupturas` when a break side was
  // found. 1, 15065 (no grid) or 15055 (no node).
  int GenerarVueltasHorizonte(bool& hayRupturas, bool = false);
  // One two-point line per break link of every node.
  void SacaRupturasVueltasHorizonte(CDibujo<int>& dibujo) const;
  // Adds a node to a reopened or linked model and links its neighbourhood
  // (the whole model where it has break links); 1, or the linking's status
  // (15065 without a grid).
  int Inserta(const CPunto<int>& p);
  // ---- projection onto the model ---------------------------------------------
  // The terrain height at the point's x, y into its z; false (point unchanged)
  // when no triangle holds it or, with dentroLimite, when it lies outside
  // every boundary line. Sets the triangle set's Ultimo to the triangle used.
  bool Proyecta(CCoor3D<int>& p, bool dentroLimite);
  // The same for a point in map units.
  bool Proyecta(CCoor3D<double>& p, bool dentroLimite);
  // Index of the triangle holding the point (inside the boundary), or -1.
  int BuscaTriangulo(const CCoor3D<int>& p);
  int BuscaTriangulo(const CCoor3D<double>& p);
  // Appends the triangles the segment a-b passes through. ta and tb: the
  // triangles of a and b, searched (and stored) when below -1.
  void BuscaTriangulo(const CCoor3D<int>& a, const CCoor3D<int>& b, std::vector<unsigned int>& encontrados,
                      int& ta, int& tb, bool sinRepetidos);
  // Drapes the polyline over the model: with todos a vertex at every crossed
  // triangle side, with rupturas at every crossed break side (heights between
  // them re-interpolated), with diferencias the line's height minus the
  // terrain's. 1, or 23006 when part of the line lay outside the model.
  int Proyecta(CLinea<int>& linea, bool todos, bool rupturas, bool diferencias, int = 0, int = 0);
  int Proyecta(CLinea<double>& linea, bool todos, bool rupturas, bool diferencias, int = 0, int = 0);

 protected:
  // The clockwise ring the point would have in the generated model, from its
  // nearest point back to it. 1; 15054 when a model point stands at c's x
  // and y and `reemplaza` is false; 15055 without a point to start from;
  // 15066 when the ring does not close.
  int TriangulaPunto(CCoor3D<int>& c, CSetPuntosMdt& anillo, bool reemplaza);
  // Dump of one node and its ring to "triangul.err" in the temporary folder;
  // false when the file cannot be written.
  bool ImprimeError(const CPuntoMdt& n, const std::string& texto) const;

  // ---- loading (1, 15055 or 15065) -------------------------------------------
  int Rellena(CDibujo<int>& dibujo, std::vector<CDibujo<int>*>* otros, bool vacia);
  int Rellena(CDibujo<int>& dibujo, CMaximas<int>& caja, CVexoTab& codigos, unsigned int& vertices,
              bool vacia, bool cuenta);
  // Loading of lines of any source: `pasada(caja, codigos, vertices, cuenta)`
  // goes once over every line (counting, then loading).
  template <class Recorrido>
  int RellenaCon(Recorrido&& pasada);
  // One line (a drawing's or a plain one, through a view): counted into the
  // box and the vertices (and, once the bands are set, into porBanda_), or
  // loaded into nodes and break lines.
  template <class Linea>
  int RellenaLinea(Linea& linea, bool rupturas, double zMin, double zMax, CMaximas<int>& caja, CVexoTab& codigos,
                   unsigned int& vertices, bool cuenta);
  // Run from the loading `rellena` does.
  int RunCon(const std::function<int()>& rellena, double tolerancia);
  // The grid for n nodes within the box; false when too flat.
  bool EstableceDivisiones(unsigned int n, const CMaximas<int>& caja);
  bool EstableceDivisiones(const CMaximas<int>& caja);
  // Whether the box's spans fit the model's 32-bit extents (2^31 - 1 units
  // each); a box that does not is reported by a message with its corners.
  bool ExtensionCabe(const CMaximas<int>& caja) const;
  void LiberaDivisiones();

  // ---- grid and nodes ------------------------------------------------------------
  unsigned int BuscaLista(const CCoor3D<int>& p) const { return BuscaLista(p.y); }
  // The band of a y.
  unsigned int BuscaLista(int y) const {
    if (CantidadDivisiones == 0 || AltoDivision <= 0) return 0;
    const long long b = (static_cast<long long>(y) - Maximas.Min.y) / AltoDivision;
    if (b < 0) return 0;
    if (b >= CantidadDivisiones) return CantidadDivisiones - 1;
    return static_cast<unsigned int>(b);
  }
  CPuntoMdt* Busca(const CCoor3D<int>& p) const;
  // A new node for c (true), or the node already at c's x and y (false).
  bool Inserta(CCoor3D<int>& c, CPuntoMdt*& n);
  // The same while loading: the bands are chained (Encadena) once at the
  // end; the caller forgets the indexes of the nodes once, before.
  bool Carga(CCoor3D<int>& c, CPuntoMdt*& n);
  // Many nodes entered by Inserta at once: each band chains its new nodes
  // when the batch closes (CListaPuntosX::AbreLote, CierraLote).
  void LoteDeNodos(bool abre);
  void SetConLista(bool on);
  void HallarFicticios(const CCoor3D<int>& p);

  // ---- linking ----------------------------------------------------------------
  int EnlazaLista(CPuntoMdt* inicio, int contador, double tolerancia);
  // DefectoDelModelo for the linked rings of the nodes, whose triangles
  // every ring of their corners must hold alike.
  std::string DefectoDeLosAnillos() const;
  // P's next neighbour clockwise after Q, with P's frame points placed: the
  // node strictly right of P -> Q whose circle through P and Q holds no
  // other such node, ties taken by the candidate test; a frame point when
  // none lies there. With saltaMarcados nodes at height -999999 are passed over.
  CPuntoMdt* HallarVecino(const CCoor3D<int>& P, const CCoor3D<int>& Q, bool saltaMarcados);
  // HallarVecino's search itself, over the node tree, neither kept nor taken
  // from the answers kept.
  CPuntoMdt* BuscaVecino(const CCoor3D<int>& P, const CCoor3D<int>& Q, bool saltaMarcados);
  bool RellenaTercerPunto(CPuntoMdt* h, CPuntoMdt* L, CPuntoMdt* m);
  CPuntoMdt* PuntoCercano(const CCoor3D<int>& P, bool saltaMarcados);
  bool EnlazaPunto(CPuntoMdt* n, bool saltaMarcados, CPuntoMdt* primero);
  int BorraListaDePuntosVecinos(CPuntoMdt* n, CPuntoMdt** izquierdo, std::vector<CPuntoMdt*> conserva);

  // ---- break lines --------------------------------------------------------------
  // Node by its number (1-based), null outside the node list.
  CPuntoMdt* Nodo(int numero) const {
    return numero >= 1 && static_cast<std::size_t>(numero) <= Nodos.size() ? Nodos[numero - 1] : nullptr;
  }
  // Brings the whole of a node's room (its ring and break links with it,
  // three cache lines at most) towards the cache. Always inlined: the
  // compiler takes a function that only prefetches for one without effects.
  [[gnu::always_inline]] static void AnticipaNodoEntero(const CPuntoMdt* n) {
    const char* p = reinterpret_cast<const char*>(n);
    for (std::size_t b = 0; b < sizeof(CPuntoMdt) + 63; b += 64) __builtin_prefetch(p + b);
  }
  // Brings the entry of node `numero` in the node list towards the cache;
  // nothing outside the list.
  [[gnu::always_inline]] void AnticipaEntrada(int numero) const {
    if (numero >= 1 && static_cast<std::size_t>(numero) <= Nodos.size()) __builtin_prefetch(&Nodos[numero - 1]);
  }
  // The entries of the nodes n's break links reach.
  [[gnu::always_inline]] void AnticipaEnlaces(const CPuntoMdt& n) const {
    for (const CRuptura& r : n.ListaRupturas) AnticipaEntrada(r.PuntoOpuesto);
  }
  int CortaRupturas();
  // Records each piece that the crossings cut from a digitised segment as
  // lying on that segment, so that it is split against the segment and not
  // against its own rounded ends.
  // tramos: each line's digitised segment at each vertex (TramosDeLasLineas).
  void AnotaTramosCortados(const std::vector<CLinea<int>*>& lineas, const CDigitalizadas& digitalizadas,
                           const std::vector<std::vector<int>>& tramos);
  // Splits each break segment of n that is no edge. While all nodes are
  // triangulated (EnlazaTodos) the split nodes enter the triangulation and
  // null is returned; otherwise the rings around them are emptied and the
  // leftmost node of those is returned, to be linked again from.
  CPuntoMdt* ConservaRuptura(CPuntoMdt* n, int& contador);
  int PuntoMitad(CPuntoMdt* a, CPuntoMdt* b, std::vector<CPuntoMdt*>& partidos, const CPunto<int>* corte);
  // What passes by a-b, looked for among the break links of the nodes
  // around the way from a to b over the triangles and of a's and b's
  // neighbours: a break segment crossing a-b (kCruzada), else one at neither
  // a nor b nearer to c than half the length of a-b, the way read whole
  // (kCercana), else neither or the way not read whole (kLejana).
  static constexpr int kLejana = 0, kCercana = 1, kCruzada = 2;
  // The rings it reads, by number and by node: its scratch.
  struct CAnillosCercana {
    std::vector<int> numeros;
    std::vector<CPuntoMdt*> anillo;
  };
  int RupturaCercana(const CPuntoMdt& a, const CPuntoMdt& b, const CCoor3D<int>& c) {
    return RupturaCercana(a, b, c, anillosCercana_);
  }
  // The same with scratch of the caller's: it changes nothing else, so that
  // several may run at once.
  int RupturaCercana(const CPuntoMdt& a, const CPuntoMdt& b, const CCoor3D<int>& c, CAnillosCercana& obra) const;
  // Brings the nodes given and the far ends of their break links towards
  // the cache, for a search about to read them.
  void AdelantaRupturas(std::span<CPuntoMdt* const> nodos) const;
  // The segments left to the flips because a segment passed near that
  // crosses them now are split after all, checked again from their ends.
  // True when there was one.
  bool RevisaRehusados();
  // A node at another corner of the unit square whose diagonal is a-b; null
  // when a-b is no such diagonal or neither corner is a node.
  CPuntoMdt* EsquinaDeDiagonal(const CPuntoMdt& a, const CPuntoMdt& b) const;
  // Gives the text to the collector set, or to standard error.
  void Mensaje(const std::string& texto) const { Nodera::Mensaje(mensajes_, texto); }
  // Reports by a message a crossing of break lines at n's place where the
  // lines have heights z1 and z2.
  void CruceADistintaAltura(const CCoor3D<int>& n, int z1, int z2) const;
  // The halves a-M and M-b lie on the digitised segment of a-b (a-b itself
  // when it is one).
  void AnotaMitades(const CPuntoMdt& a, const CPuntoMdt& b, const CPuntoMdt& M);
  // Drops the break segment a-b. Without drawn segments to check (links
  // given by hand) it counts it and names the digitised segment it lies on;
  // else NombraFueraDelPasillo names the drawn segments left unheld.
  void RupturaSinLados(CPuntoMdt& a, CPuntoMdt& b);
  // Counts a break segment not held and names it by its ends.
  void NombraTramo(const CCoor3D<int>& u, const CCoor3D<int>& v);
  // Every drawn break segment that no chain of break edges holds within
  // kPasillo units of it is counted and named once, by its drawn ends; one
  // whose own pieces strayed off that corridor is first dropped and entered
  // again straight by flips, and named only where that fails.
  void NombraFueraDelPasillo();
  // When a break link of drawn segment t alone (itself, or a piece split
  // from it on no other line) has a node off its corridor, drops every such
  // link, appends them to quitadas and their codes to codigos, and returns
  // true.
  bool QuitaFueraDelPasillo(std::size_t t, std::vector<std::pair<CPuntoMdt*, CPuntoMdt*>>& quitadas,
                            std::vector<int>& codigos);
  // Fills the pass's drawn segments from the digitised lines; returns, for each
  // digitised point (numbered across the lines), the drawn segment that starts
  // there, or all ones.
  std::vector<std::uint32_t> AnotaTramosDibujados(const std::vector<CLinea<int>*>& lineas,
                                                  const CDigitalizadas& digitalizadas);
  // Records the pass's chains of the drawn segments once the lines' vertices are nodes.
  void AnotaCadenasDibujadas(const std::vector<CLinea<int>*>& lineas, const CDigitalizadas& digitalizadas,
                             const std::vector<std::vector<int>>& tramos, const std::vector<std::uint32_t>& tramoDibujado);
  // The links of a-b move onto a-M and M-b, with their codes.
  void MueveRupturas(CPuntoMdt* a, CPuntoMdt* b, CPuntoMdt* M);

  // ---- break segments made edges by flips -----------------------------------------
  using AristaMdt = std::pair<CPuntoMdt*, CPuntoMdt*>;
  // Once the linking has ended: every break segment that is no edge of the
  // rings becomes one by flips of the edges it crosses; one that crosses
  // another break segment is dropped and reported.
  void ConservaPorVolteo();
  // a-b made an edge, or dropped and reported; the edges the flips made
  // are appended to nuevas.
  void SostienePorVolteo(CPuntoMdt* a, CPuntoMdt* b, std::vector<AristaMdt>& nuevas);
  // False when a-b crosses a break edge or the rings do not show its way.
  bool InsertaPorVolteo(CPuntoMdt* a, CPuntoMdt* b, std::vector<AristaMdt>& nuevas);
  // The edges made by flips, and those the flips reach, flipped towards
  // empty circles; break edges stay.
  void AristasVacias(std::vector<AristaMdt> nuevas);

  // ---- generation -----------------------------------------------------------------
  int GenerarMDT(int = 0, const CDibujo<int>* = nullptr);

  CFicticio Ficticios;
  CArbolBinario* Arbol = nullptr;
  std::string Nombre2;
  // The room of every band's nodes, released with the bands.
  CReservaNodos ReservaNodos;
  CDivisiones* Divisiones = nullptr;
  std::vector<CPuntoMdt*> Nodos;
  CDibujo<int> Rupturas;
  int AltoDivision = 0;
  int Radio = 0;
  unsigned int CantidadNodos = 0;
  unsigned int CantidadDivisiones = 0;
  const CDataSemilla* Semilla_;
  CMaximas<int> Maximas;
  char TipoModelo = 0;
  CDataTriangulacion Data_;
  CSetPuntosMdt Puntos;
  CSetTriangulos Triangulos;
  int MaxDistancia_ = 0;
  CDibujo<int> Limites_;
  // How often one node pair may be split in a linking pass: a split only
  // shortens links, so a pair split more often goes round without end.
  int MaxPartidosPorPar = 8;
  // The break segments dropped and reported in the build.
  int RupturasSinLados = 0;
  // How far a split node of a half on several lines may lie from each line
  // besides its record's. A crossing vertex, rounded to whole units, can lie
  // half a unit's diagonal off each line it cuts, so a node within
  // 2 - sqrt(2)/2 of a cut segment stays within 2 units of the line as
  // digitised; the 1 unit of a single line leaves no point between two
  // lines 2 units apart.
  Alcance AlcanceOtrasLineas{2, -1};
  // The break-line pass of the call under way, null between calls. Each
  // call that links break lines makes one (CConPasada) unless its caller's
  // is under way, and the pass goes with the call that made it.
  CPasadaRupturas* pasada_ = nullptr;
  CPasadaRupturas& Pasada() const { return *pasada_; }
  class CConPasada {
   public:
    // The pass under way, or a new one bound to three times the nodes now.
    explicit CConPasada(CTriangulacion& t);
    ~CConPasada();
    CConPasada(const CConPasada&) = delete;
    CConPasada& operator=(const CConPasada&) = delete;
    CPasadaRupturas& operator*() const { return *t_.pasada_; }

   private:
    CTriangulacion& t_;
    std::unique_ptr<CPasadaRupturas> propia_;
  };
  // By node number, set for the nodes that were spot heights when the break
  // lines were entered (no vertex of a break line): their heights never
  // change, whatever line is later routed through them, in the build or in
  // a point entered into the model it made.
  std::vector<char> CotasFijas;
  bool CotaFija(const CPuntoMdt& n) const {
    return n.Num() > 0 && static_cast<std::size_t>(n.Num()) < CotasFijas.size() && CotasFijas[n.Num()] != 0;
  }
  int Generado_ = 0;

 private:
  // The grid: `bandas` bands over the box's y range; false when too flat.
  bool Bandas(const CMaximas<int>& caja, long long bandas);
  // Links from `inicio` the nodes whose rings are open, or, without it, all
  // nodes (EnlazaTodos).
  int Enlaza(CPuntoMdt* inicio, int& contador, double tolerancia);
  // Every node's ring from the Delaunay triangulation of all nodes; then
  // each break segment that is no edge is split, its split nodes entered
  // into the triangulation, until every one is an edge or left to the flips.
  int EnlazaTodos(int& contador, double tolerancia);
  // The split nodes of a-b that are new enter the triangulation; the rings
  // that change are read again and their nodes' break segments are checked
  // again, as are a's, b's and the split nodes'.
  void EntranPartidos(const std::vector<CPuntoMdt*>& partidos, CPuntoMdt* a, CPuntoMdt* b);
  // Closes h's ring; false when it does not close within the bound.
  bool CierraAnillo(CPuntoMdt* h);
  // The largest frame margin that fits within 32 bits on every side of the
  // nodes (frame points beyond it stand at the range's end); below 1 when
  // the nodes reach an end of the range.
  long long RadioMaximo() const;
  // Every node is a corner of a triangle: two real entries follow each other
  // in its ring. Frame points too near the data take the place of the long
  // thin triangles on the hull and can leave a node in none.
  bool TodosEnTriangulos() const;
  bool Pendiente(CPuntoMdt* n);
  // The next pending node whose ring is to be closed; closed rings met on
  // the way are finished, their break segments checked.
  CPuntoMdt* SiguientePendiente(int& contador);
  // The Delaunay triangulation of all nodes, and every node's ring from it
  // unless the generation reads them there (anillosEnDelaunay_); false when
  // they do not span a triangle. When the generation reads the rings there
  // and the nodes are many, its vertices are made beside it, on a thread of
  // their own, and the nodes go once copied.
  bool Triangula();
  // What generation reads of the nodes, copied from them, and the model's
  // vertices in node order (copiados_); the nodes go after the copy, before
  // the model's sets take their room. `aparte`: on a thread beside the
  // triangulation, which also faults in the room for the triangles, so that
  // the generation fills it without page faults.
  void PreparaVertices(bool aparte = false);
  // n's ring from the triangulation, the hull's outside as frame points.
  void RellenaAnillo(CPuntoMdt& n);
  // Every node's ring from the triangulation.
  void RellenaAnillos();
  // n's ring from the triangulation in `vecinos`, `anillo` for scratch;
  // it changes nothing else, so that several may run at once.
  void AnilloDe(const CPuntoMdt& n, std::vector<int>& anillo, std::vector<CPuntoMdt*>& vecinos);
  // n's ring made of `vecinos`, and marked complete.
  static void PonAnillo(CPuntoMdt& n, std::span<CPuntoMdt* const> vecinos);
  // Heights of the nodes of point type 16 (generation, with InterpolaCotas).
  void EstimaCotas();
  void TomaFiltros();
  // The hull of the nodes, worked out when it is not up to date.
  void ContornoAlDia();
  // P's next neighbour after the frame point F, P being a border node: the
  // next frame point, or P's border neighbour when it comes first. Null
  // when P is no border node.
  CPuntoMdt* TrasMarco(const CCoor3D<int>& P, const CCoor3D<int>& F);
  // The first candidate of the pivot around P from Q: a frame point, with
  // the circle through P, Q and it.
  CPuntoMdt* CandidatoMarco(const CCoor3D<int>& P, const CCoor3D<int>& Q, CCentro& circulo);
  // Start of a downward walk of the triangle set: the position of the probe
  // triangle, lowered to the last index; -1 with no triangle.
  int InicioBajada(const CCoor3D<int>& a, const CCoor3D<int>& b, const CCoor3D<int>& c);
  void Copia(const CTriangulacion& otra);
  // Outside every boundary line (false without boundary lines).
  bool FueraDeLimites(const CCoor3D<int>& p) const;

  // The plan boxes of the triangles in a search grid; rebuilt when the vertex
  // or triangle set has changed since. A copied model builds its own.
  class CIndiceTriangulos;
  CIndiceTriangulos& IndiceTriangulos();
  std::shared_ptr<CIndiceTriangulos> indice_;

  std::vector<std::string> tramosNoConservados_;
  // The collector of the call that set it; never copied with the model.
  CMensajes* mensajes_ = nullptr;
  // The nodes for the neighbour search; forgotten when the nodes go or are
  // loaded anew, built when next asked.
  CIndiceNodos indiceNodos_;
  // The latest neighbour searches; forgotten whenever a node is entered, a
  // linking starts or the grid goes.
  CVecinosRecientes recientes_;
  // The hull of the nodes, for the searches that end on a frame point.
  CContornoNodos contorno_;
  // The triangulation of the nodes while they are linked, and a ring's scratch.
  CDelaunay delaunay_;
  // The threads of a build that shares its work out, from the linking to
  // the end of the generation; never copied with the model. CFinHilos ends
  // them as the call that made them ends, unless they stay for the Write to
  // the model's file that is to follow.
  std::unique_ptr<CHilos> hilos_;
  struct CFinHilos {
    CTriangulacion& t;
    bool quedan;
    ~CFinHilos();
  };
  // The file EscribeEn gave; where the model goes in it, once a build has
  // written there (-1: none has); the end of the vertices the last build
  // wrote (-1: none), and the stamp they had when it ended, or its error.
  // Never copied with the model.
  CFile* destino_ = nullptr;
  struct CAdelantado {
    std::int64_t inicio = -1, fin = -1;
    std::uint64_t sello = 0;
    std::exception_ptr error;
  } adelantado_;
  // Writes the header's room and the vertices to destino_ and waits until
  // they are on disk, when it is set; an error is kept for Write.
  void AdelantaVertices();
  // The header of the model file, and its vertex section.
  void EscribeCabecera(CFile* file) const;
  void EscribeVertices(CFile* file) const;
  // A build asks that the generation read the rings from delaunay_ (without
  // a copy into every node and one out of them); the linking grants it when
  // no node has break segments, whose handling reads and changes the rings
  // of the nodes. delaunay_ then stays until the generation.
  bool pideAnillosEnDelaunay_ = false;
  bool anillosEnDelaunay_ = false;
  // Set by the reopening until the next build: the generation of a reopened
  // model (linked again, given points) calls it good only when it passes
  // DefectoDelModelo, whoever linked it.
  bool reabierto_ = false;
  // Made by PreparaVertices, taken by the generation.
  struct CVerticesCopiados;
  std::shared_ptr<CVerticesCopiados> copiados_;
  std::vector<int> anillo_;
  std::vector<CPuntoMdt*> vecinos_;
  std::vector<int> tocados_;
  CAnillosCercana anillosCercana_;
  // The nodes whose break segments are to be checked, leftmost first, each
  // node waiting once (marked by its number): those with break segments when
  // the checks begin in a list sorted once, those entered since in a heap
  // (few at a time: the nodes around the latest splits).
  struct PorRevisar {
    int x, y;
    CPuntoMdt* n;
    // The heap's order: the one more to the right goes below.
    bool operator<(const PorRevisar& o) const { return x != o.x ? x > o.x : y > o.y; }
  };
  // A node whose break segments are all edges when the checks begin has
  // nothing to do at its place in the list and is left out of it, marked
  // kSinNada: it comes in at that place when its ring or its break links
  // change before (a check takes nodes leftmost first, so its place has
  // passed once a node to its right was taken).
  static constexpr char kSinNada = 2;
  std::vector<PorRevisar> revisarAlEmpezar_;
  std::size_t siguienteAlEmpezar_ = 0;
  std::vector<PorRevisar> porRevisar_;
  std::vector<char> enRevision_;
  PorRevisar masALaDerecha_{};  // the rightmost node taken yet
  bool algunoTomado_ = false;
  // n is to be checked, when it has break segments.
  void ARevisar(CPuntoMdt* n);
  // n's break links changed: a node left out of the list comes in, if its
  // place has not passed.
  void RupturasCambiadas(CPuntoMdt* n);
  // The nodes with break segments that are not all edges or given up on.
  void ListaARevisar();
  // Set by node (Nodos' order), while the flips hold the break segments, for
  // the nodes with a break link that is no edge, and those whose links moved.
  std::vector<char> sinSostener_;
  void MarcaSinSostener();
  // The leftmost node waiting to be checked, taken out, its ring up to date;
  // null when none waits.
  CPuntoMdt* SiguienteARevisar();
  // The nodes whose rings changed in the triangulation since they were read
  // (marked by number), read again when next needed.
  std::vector<char> anilloViejo_;
  std::vector<CPuntoMdt*> anillosViejos_;
  void AnilloCambiado(CPuntoMdt& n);
  void AnilloAlDia(CPuntoMdt& n);

  // The caller's break-line patterns (tables 2 and 4), kept across runs, and
  // table 2 as the last run left it.
  bool filtrosTomados_ = false;
  CVexoTab filtroRupturas_;
  CVexoTab filtroExcluidas_;
  CVexoTab tablaProducida_;
  // Index of the break-code table being loaded: kind, mark and code.
  std::unordered_map<std::string, int> indiceRupturas_;
  // While loading: the vertices each band will be given, at most.
  std::vector<std::uint32_t> porBanda_;
};

}  // namespace Nodera
