// 2-D and 3-D coordinates on int (scaled drawing units) and double, with
// conversion between the twins, comparison, arithmetic and record output.
#pragma once
#include "file.h"
#include "numerico.h"
#include "tesalin_api.h"
#include "tipo_fichero.h"
#include "z_corte_lineas.h"

namespace Nodera {

template <class T>
class TESALIN_API CCoor2D {
 public:
  using Otro = GemeloDe<T>;

  T x;
  T y;

 protected:
  int num_;  // point number, carried by copies and conversions

 public:
  CCoor2D(T x_ = 0, T y_ = 0, int num = 0) : x(x_), y(y_), num_(num) {}
  CCoor2D(const CCoor2D&) = default;
  CCoor2D(const CCoor2D<Otro>& otro);
  ~CCoor2D() = default;
  CCoor2D& operator=(const CCoor2D&) = default;
  CCoor2D& operator=(const CCoor2D<Otro>& otro);

  int Num() const { return num_; }
  void Num(int num) { num_ = num; }

  // int compares exactly; double: == within 1e-7 per axis, != exact.
  bool operator==(const CCoor2D& o) const;
  bool operator!=(const CCoor2D& o) const;
  // Lexicographic (x, y); > is the negation of < (so a > a holds). The
  // double twin compares within 1e-7, so neither is given to a sort.
  bool operator<(const CCoor2D& o) const;
  bool operator>(const CCoor2D& o) const;
  // eje 0: (x, y), otherwise (y, x). inverso true: strictly smaller;
  // inverso false: greater or equal.
  bool Ordena(const CCoor2D& otro, int eje, bool inverso) const;

  CCoor2D& operator+=(const CCoor2D& o);
  CCoor2D& operator-=(const CCoor2D& o);
  CCoor2D& operator*=(double f);
  CCoor2D& operator/=(double f);
  CCoor2D operator+(const CCoor2D& o) const;  // point number 0
  CCoor2D operator-(const CCoor2D& o) const;  // point number 0
  CCoor2D operator*(double f) const;          // keeps the point number
  CCoor2D operator/(double f) const;

  void Actualiza(double x, double y);
  void ActualizaX(double x);
  void ActualizaY(double y);

  double Modulo() const;
  void Normaliza();
  void Media(const CCoor2D& a, const CCoor2D& b);
  bool EsDouble() const { return !std::is_same_v<T, int>; }

  // Record output and input in the given flavour (scale = 10^d).
  void Write(CFile* file, double escala, CTipoFichero tipo, int base) const;
  bool Read(CFile* file, double escala, CTipoFichero tipo);
  // Skips one binary record of the twin's own type (8 or 16 bytes).
  static int Seek(CFile* file);

  // ---- geometry (angles in radians; azimuths from +y clockwise) ----------
  CCoor2D AzD(double acimut, double distancia) const;  // point number 0
  CCoor2D<double> CosenosDirectores(const CCoor2D& q) const;
  double Distancia2(const CCoor2D& q) const;
  double Distancia(const CCoor2D& q) const;
  // Distance to the line AB; angulo (may be null) receives the angle at the
  // end nearer to this point.
  double DistanciaARecta(const CCoor2D& a, const CCoor2D& b, double* angulo) const;
  // 1 left of A->B, -1 right, 0 on it.
  short CalculaLado(const CCoor2D& a, const CCoor2D& b) const;
  bool PuntoEnRecta(const CCoor2D& a, const CCoor2D& b, double distancia);
  // R = foot of the perpendicular on AB; true when it lies on the segment.
  bool PuntoCercanoRecta(const CCoor2D& a, const CCoor2D& b, CCoor2D& r) const;
  bool InterpolaX(const CCoor2D& a, const CCoor2D& b, T valor, bool comprueba);
  bool InterpolaY(const CCoor2D& a, const CCoor2D& b, T valor, bool comprueba);
  double Acimut(const CCoor2D& q) const;
  double Angulo(const CCoor2D& a, const CCoor2D& b) const;
  double Angulo(const CCoor2D& q) const;
  double Coeficiente() const;

  // ---- plan crossings: 0 none, 1 cross, 2 at a given point, 3 outside --
  short InterSegmentoXY(const CCoor2D& a, const CCoor2D& b, const CCoor2D& c, const CCoor2D& d,
                        bool soloDentro);
  short InterSegmentoXY(const CCoor2D& a, const CCoor2D& b, const CCoor2D& c, double acimutC,
                        bool soloDentro);
  short InterSegmentoXY(const CCoor2D& a, double acimutA, const CCoor2D& c, double acimutC,
                        bool soloDentro);

  // ---- circles and arcs ---------------------------------------------------
  bool Centro2P(const CCoor2D& p1, const CCoor2D& p2, double& radio);
  bool Centro3P(const CCoor2D& p1, const CCoor2D& p2, const CCoor2D& p3, double& radio);
  bool Centro3P(const CCoor2D& p1, const CCoor2D& p2, const CCoor2D& p3, double& radio,
                double& radio2);
  CCoor2D CentroArco(double comba, const CCoor2D& fin) const;
  // This is the centre: area of the circular segment and length of the arc
  // running clockwise from p1 to p2.
  bool AreaCircular(const CCoor2D& p1, const CCoor2D& p2, double& area, double& arco) const;
  double DameArco(const CCoor2D& p1, const CCoor2D& p2) const;
  short InterRectaCirculo(double radio, const CCoor2D& a, const CCoor2D& b, CCoor2D& corte1,
                          CCoor2D& corte2) const;
  short InterRectaCirculo(double radio, const CCoor2D& a, double acimut, CCoor2D& corte1,
                          CCoor2D& corte2) const;
  short InterCirculos(double radio1, const CCoor2D& centro2, double radio2, CCoor2D& corte1,
                      CCoor2D& corte2) const;
};

template <class T>
class TESALIN_API CCoor3D : public CCoor2D<T> {
 public:
  using Otro = GemeloDe<T>;

  T z;

  CCoor3D(T x_ = 0, T y_ = 0, T z_ = 0, int num = 0) : CCoor2D<T>(x_, y_, num), z(z_) {}
  CCoor3D(const CCoor3D&) = default;
  CCoor3D(const CCoor3D<Otro>& otro);
  CCoor3D(const CCoor2D<T>& plano) : CCoor2D<T>(plano), z(0) {}
  CCoor3D(const CCoor2D<Otro>& plano);
  ~CCoor3D() = default;
  CCoor3D& operator=(const CCoor3D&) = default;
  CCoor3D& operator=(const CCoor3D<Otro>& otro);
  // From a 2-D coordinate: x, y and point number; z is kept.
  CCoor3D& operator=(const CCoor2D<T>& plano);
  CCoor3D& operator=(const CCoor2D<Otro>& plano);

  bool operator==(const CCoor3D& o) const;
  bool operator!=(const CCoor3D& o) const;
  bool operator<(const CCoor3D& o) const;
  bool operator>(const CCoor3D& o) const;
  // eje 0: (x, y, z); 1: (y, x, z); otherwise (z, x, y).
  bool Ordena(const CCoor3D& otro, int eje, bool inverso) const;

  CCoor3D& operator+=(const CCoor3D& o);
  CCoor3D& operator-=(const CCoor3D& o);
  CCoor3D& operator*=(double f);  // int twin truncates
  CCoor3D& operator/=(double f);
  CCoor3D operator+(const CCoor3D& o) const;
  CCoor3D operator-(const CCoor3D& o) const;
  CCoor3D operator*(double f) const;  // int twin rounds
  CCoor3D operator/(double f) const;
  CCoor3D operator*(const CCoor3D& v) const;  // cross product, point number 0

  void Actualiza(double x, double y, double z);
  void ActualizaXY(double x, double y);
  void ActualizaZ(double z);

  double Modulo() const;
  void Normaliza();
  void Media(const CCoor3D& a, const CCoor3D& b);

  // soloPlano not 0: the text flavours 2 and 3 leave z out.
  void Write(CFile* file, double escala, int soloPlano, CTipoFichero tipo, int base) const;

  // ---- geometry ------------------------------------------------------------
  CCoor3D AzD(double acimut, double distancia) const;  // keeps z, point number 0
  CCoor3D<double> CosenosDirectores(const CCoor3D& q) const;
  double Distancia2(const CCoor3D& q, bool conZ) const;
  double Distancia(const CCoor3D& q, bool conZ) const;
  double DistanciaARecta(const CCoor3D& a, const CCoor3D& b, bool conZ, double* angulo) const;
  // plano 1: (z, y); 2: (x, z); otherwise (x, y).
  short CalculaLado(const CCoor3D& a, const CCoor3D& b, int plano) const;
  bool PuntoEnRecta(const CCoor3D& a, const CCoor3D& b, double distancia, bool prolonga);
  bool PuntoCercanoRecta(const CCoor3D& a, const CCoor3D& b, CCoor3D& r) const;
  bool InterpolaX(const CCoor3D& a, const CCoor3D& b, T valor, bool comprueba);
  bool InterpolaY(const CCoor3D& a, const CCoor3D& b, T valor, bool comprueba);
  double Pendiente(const CCoor3D& q) const;
  double AnguloVectores(const CCoor3D& v) const;
  double DistanciaVerticalARecta(const CCoor3D& a, const CCoor3D& b) const;
  void InterpolaXY(const CCoor3D& a, const CCoor3D& b);
  T InterpolaZ(const CCoor3D& a, const CCoor3D& b) const;
  CCoor3D Rotar(double angulo, const CCoor3D& eje) const;

  short InterSegmentoXY(const CCoor3D& a, const CCoor3D& b, const CCoor3D& c, const CCoor3D& d,
                        ZCorteLineas z, bool soloDentro);
  short InterSegmentoXY(const CCoor3D& a, const CCoor3D& b, const CCoor3D& c, double acimutC,
                        ZCorteLineas z, bool soloDentro);
  short InterSegmentoXY(const CCoor3D& a, double acimutA, const CCoor3D& c, double acimutC,
                        ZCorteLineas z, bool soloDentro);
  short InterSegmentoXZ(const CCoor3D& a, const CCoor3D& b, const CCoor3D& c, const CCoor3D& d);
  short InterSegmentoYZ(const CCoor3D& a, const CCoor3D& b, const CCoor3D& c, const CCoor3D& d);

  // conZ: z becomes the mean height of the points.
  bool Centro2P(const CCoor3D& p1, const CCoor3D& p2, double& radio, bool conZ);
  bool Centro3P(const CCoor3D& p1, const CCoor3D& p2, const CCoor3D& p3, double& radio, bool conZ);
  bool Centro3P(const CCoor3D& p1, const CCoor3D& p2, const CCoor3D& p3, double& radio,
                double& radio2, bool conZ);
  bool Centro4P(const CCoor3D& p1, const CCoor3D& p2, const CCoor3D& p3, const CCoor3D& p4,
                double& radio);
  bool Centro4P(const CCoor3D& p1, const CCoor3D& p2, const CCoor3D& p3, const CCoor3D& p4,
                double& radio, double& radio2);
  CCoor3D CentroArco(double comba, const CCoor3D& fin) const;
  using CCoor2D<T>::AreaCircular;
};

extern template class CCoor2D<int>;
extern template class CCoor2D<double>;
extern template class CCoor3D<int>;
extern template class CCoor3D<double>;

}  // namespace Nodera
