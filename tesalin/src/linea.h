// Polyline entity: an ordered list of points with the entity header and
// attribute links. A line of three or more points whose first and last points
// are equal in plan is a closed ring.
#pragma once
#include <vector>

#include "entidad_vexo.h"

namespace Nodera {

template <class T>
struct CorteLineas;

// Where a point or a line lies against a closed ring.
enum CTipoDentro {
  NoCerrada = 0,      // not a ring of three or more points, or nothing tested
  Fuera = 1,
  Dentro = 2,
  EnBorde = 3,
  Cortada = 4,        // partly inside, partly outside
  FueraTocando = 5,   // outside, touching the boundary
  DentroTocando = 6,  // inside, touching the boundary
};

template <class T>
class TESALIN_API CLinea : public CEntidadVexo<T> {
 public:
  using Otro = GemeloDe<T>;

  // An empty code becomes "nuevo".
  explicit CLinea(const std::string& codigo = "nuevo");
  explicit CLinea(const CTipoDat& dat);
  CLinea(const CLinea& otra);
  CLinea(const CLinea<Otro>& otra);
  ~CLinea() override;
  CLinea& operator=(const CLinea& otra);
  CLinea& operator=(const CLinea<Otro>& otra);

  // ---- virtual interface, in slot order ----------------------------------
  void Clear() override;
  void CalculaMaximas() override;
  // An index out of range gives a shared point (0, 0, 0).
  const CPunto<T>& Punto(int i) const override;
  unsigned int NPuntos() const override { return static_cast<unsigned int>(puntos_.size()); }
  // Drawing-file records (flavour 0) or real records (flavour 42); nothing in
  // other flavours or for a line without points. With divide set, a line of
  // more than 5000 points is written in records of at most 5000 points that
  // share their end points; in flavour 0 a line of more than 15000 points is
  // always divided. More than 255 links throw std::length_error.
  void Write(CFile* file, double escala, int soloPlano, CTipoFichero tipo, int divide,
             int* contador, const std::string* texto, const CCoor3D<double>* origen,
             const double* factor) const override;
  virtual void ModificaPunto(int i, const CPunto<T>& p, bool recalcula);
  // Appends; when the point cannot be stored std::bad_alloc propagates and
  // the line stays as it was.
  virtual CLinea& operator<<(const CPunto<T>& p);
  // Deletes point `primero` (ultimo 0) or the range primero..ultimo.
  virtual bool BorraPunto(int primero, int ultimo);
  // Appends the arc from the angle of inicio to that of fin about the centre,
  // on the circle through fin; clockwise when horario.
  virtual void Arco(const CPunto<T>& inicio, const CPunto<T>& centro, const CPunto<T>& fin, bool horario);
  // Appends the arc from angle a0 to a1 (radians from +x anticlockwise),
  // vertices one unit of chord height apart, at the centre's height; a
  // point equal in plan to the last one is not repeated. Nothing for a
  // radius below 0.5 or an empty sweep.
  virtual void Arco(const CPunto<T>& centro, double radio, double a0, double a1, bool horario);
  // Deletes every point equal to the next one (x, y; and z when conZ).
  virtual void BorraPuntosDobles(bool conZ);

  // A full anticlockwise circle from +x, closed by a copy of its first point.
  void Circulo(const CPunto<T>& centro, double radio);

  // ---- copying and comparison --------------------------------------------
  bool operator==(const CLinea& o) const;
  using CEntidadVexo<T>::swap;
  void swap(std::vector<CPunto<T>>& puntos);
  void swap(CLinea<int>& otra);
  void swap(CLinea<double>& otra);
  void Actualiza(const CLinea<int>& otra, double escala);
  void Actualiza(const CLinea<double>& otra, double escala);
  void Escalar(double fx, double fy, double fz);

  // ---- point access --------------------------------------------------------
  // Null for an index out of range.
  CPunto<T>* PunteroAPunto(int i);
  const CPunto<T>& begin() const { return Punto(0); }
  // The last point (not one past it).
  const CPunto<T>& end() const { return Punto(static_cast<int>(NPuntos()) - 1); }
  const std::vector<CPunto<T>>& Puntos() const { return puntos_; }
  void SetPuntos(const std::vector<CPunto<T>>& puntos);

  // ---- editing -------------------------------------------------------------
  void InsertaAlPrincipio(const CPunto<T>& p);
  // Inserts after point i (-1: at the front); null when i is out of range.
  CPunto<T>* Inserta(int i, const CPunto<T>& p);
  // A point on segment i at a plan distance from point i; null when i or the
  // distance lies outside the segment; point i or i+1 when it falls on one.
  CPunto<T>* Inserta(int i, double distancia);
  void ModificaTipoPunto(int i, short tipo);
  void ModificaCodigoPunto(int i, short codigo);
  // Reverses the order of the points (the box stays).
  void Voltea();
  // Restarts a closed ring at point k.
  bool CambiaOrigen(unsigned int k);
  // Appends the other line's points at the end (alFinal) or before the start;
  // a shared end point (x, y, z) is kept once.
  void Une(const CLinea& otra, bool alFinal);
  // The same for a line about to go: when it is the longer, its points are
  // taken and this line's copied into them. Without memory both lines stay.
  void Une(CLinea&& otra, bool alFinal);
  bool EsCerrada() const;
  bool Cierra();
  // Points 0..k into primera and k..n-1 into segunda (k < 0: the middle);
  // an index beyond the last point does nothing.
  void ParteEnDos(CLinea& primera, CLinea& segunda, int k) const;

  // ---- search --------------------------------------------------------------
  void BuscaPunto(const CMaximas<T>& caja, std::vector<unsigned int>& encontrados) const;
  int BuscaPunto(const CMaximas<T>& caja, unsigned int desde) const;
  int BuscaPunto(const CPunto<T>& p, bool conZ) const;

  // ---- measures ------------------------------------------------------------
  // Length from vertex primero to ultimo (the whole line when they are equal
  // or ultimo is beyond the end; wrapping past the end of a closed ring when
  // ultimo < primero), divided by divisor.
  double Distancia(double divisor = 1.0, bool conZ = false, unsigned int primero = 0,
                   unsigned int ultimo = 0) const;
  // Shoelace area divided by escala squared; positive for a clockwise ring.
  double Area(double escala = 1.0, bool abierta = false, bool conSigno = false) const;
  // A label point inside this ring (outside the hole when one is given and
  // it lies inside the ring): the mean of the box centre and the vertex
  // mean, moved inside along a vertical or horizontal probe when outside.
  // False for a line that is not a ring, or when no point inside was found.
  bool Centroide(CPunto<T>& resultado, const CLinea* hueco) const;
  // The point at half the plan length (segmento: index of its segment's start).
  CPunto<T> PuntoMedio(int* segmento);
  // Plan distance to the nearest segment (2147483647 for no points).
  double DistanciaaPunto(const CPunto<T>& p) const;
  // Foot of the perpendicular on the nearest segment: true when it lies on
  // it. The result takes the given point's height, number and word.
  bool PuntoProyectado(const CPunto<T>& p, CPunto<T>& resultado, bool, unsigned int* segmento) const;
  unsigned int DamePuntoCercano(const CPunto<T>& p) const;
  // 1 left of the nearest segment, -1 right, 0 on its line.
  short CalculaLado(const CPunto<T>& p) const;
  // The library answers true for every line.
  bool Sentido() const { return true; }

  // ---- crossings: 0 none, 1 cross or overlap, 2 touch ------------------------
  // Cuts this line and the other at every crossing; heights by the rule,
  // new and touched vertices tagged (a negative tag changes no type).
  int Intersecta(CLinea& otra, ZCorteLineas z, short etiqueta);
  // Cuts only this line at its crossings with the other.
  int Intersecta(const CLinea& otra, ZCorteLineas z, short etiqueta);
  // Whether the lines cross; changes nothing.
  int Intersecta(const CLinea& otra) const;
  // Appends every crossing with the other line to puntos, with the index of
  // this line's segment (or vertex) to mios and the other's to suyos.
  void DameIntersecciones(const CLinea& otra, std::vector<CPunto<T>>& puntos,
                          std::vector<unsigned>& mios, std::vector<unsigned>& suyos) const;
  // Cuts this line at its own crossings (media: both branches take the mean
  // height); a tag other than -1 marks each crossing's two vertices.
  int AutoIntersecta(bool media, short etiqueta);
  // For each line in order (sorted by the left end of their boxes): its own
  // crossings (AutoIntersecta, mean heights for ZMedia), then its crossings
  // with each later line (Intersecta) until one begins to the right of its
  // end. With listadas (ZPropia only) the crossings with the later lines
  // are listed and each line's list entered at once, sorted along the line:
  // a crossing is then found on the later line as it was before the pass
  // (as digitised), not on the pieces earlier crossings left.
  static void IntersectaEnOrden(const std::vector<CLinea*>& lineas, ZCorteLineas z, short etiqueta,
                                bool listadas = false);

  // Lists where this line and the other cross or touch (with this line's
  // height) and, when given, the height differences there. By the mode one
  // line takes the other's height there: the other line when its first link
  // value is at least this line's or it has no link (this line, when only
  // it has none); 1 when the difference is below umbral, 2 always, 3 when it
  // is umbral or more, moved back towards its own by a spread that repeats
  // every periodo along x (mode 3 with a periodo of 0 or less only
  // records). 1 when the lines meet.
  int PuntosDeCorte(CLinea& otra, std::vector<CPunto<T>>& puntos, double periodo,
                    std::vector<T>* diferencias, T umbral, int modo);

  // ---- containment and offset ----------------------------------------------
  // The point against this ring (0 to 3). For the int twin, exacta false
  // takes a point within half a unit of an edge as on the boundary.
  CTipoDentro EstaDentro(const CPunto<T>& p, bool exacta) const;
  // The other line against this ring (0 to 6), by the midpoints of its
  // pieces between crossings.
  CTipoDentro EstaDentro(const CLinea& otra) const;
  // The parallel line at the distance on the chosen side, appended to
  // salida: one mitred point per vertex. False when the line has fewer than
  // two distinct points.
  bool Paralela(CLinea& salida, T distancia, bool izquierda) const;

  // Equality of two points in plan by the rule of the twin.
  static bool IgualesXY(const CCoor2D<T>& a, const CCoor2D<T>& b);
  static bool IgualesXYZ(const CCoor3D<T>& a, const CCoor3D<T>& b);

 protected:
  // Crossing counts along a ray towards +y (X) or towards +x (Y).
  CTipoDentro EstaDentroX(const CPunto<T>& p, bool exacta) const;
  CTipoDentro EstaDentroY(const CPunto<T>& p, bool exacta) const;

  std::vector<CPunto<T>> puntos_;

  template <class U>
  friend class CLinea;
  template <class U>
  friend struct CorteLineas;

 private:
  // BorraPuntosDobles on a vector of points: true when one was deleted.
  static bool QuitaDobles(std::vector<CPunto<T>>& puntos, bool conZ);
  // Une at the end, on vectors: a first point of suyos equal (x, y, z) to
  // the last of puntos is not repeated, and gives it its type when it has one.
  static void Empalma(std::vector<CPunto<T>>& puntos, const std::vector<CPunto<T>>& suyos);
  // The same for two parts already in one vector, the second from `junta`
  // (both not empty).
  static void EmpalmaEn(std::vector<CPunto<T>>& puntos, std::size_t junta);

  void EscribeRegistro(CFile* file, double escala, int soloPlano, CTipoFichero tipo) const;
  template <class U>
  void CopiaPuntos(const CLinea<U>& otra);
  template <class U>
  void Intercambia(CLinea<U>& otra);
  template <class U>
  void ActualizaDe(const CLinea<U>& otra, double escala);
};

extern template class CLinea<int>;
extern template class CLinea<double>;

}  // namespace Nodera
