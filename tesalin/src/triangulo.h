// One triangle of a terrain model: three shared vertex pointers, the break
// codes of its sides, flags, and the plane geometry one triangle answers by
// itself.
#pragma once
#include <cstdint>
#include <vector>

#include <mdt/codec.h>

#include "coor.h"
#include "maximas.h"
#include "tesalin_api.h"

namespace Nodera {

template <class T>
class CLinea;
template <class T>
class CPunto;
template <class T>
class CDibujo;
class CVexoTab;
class CMensajes;

class TESALIN_API CTriangulo {
 public:
  CTriangulo();
  // Side codes are break-code indexes, -1 for none.
  CTriangulo(CCoor3D<int>* a, CCoor3D<int>* b, CCoor3D<int>* c, short r1 = -1, short r2 = -1,
             short r3 = -1);
  CTriangulo(CCoor3D<int>* const p[3], short r1, short r2, short r3);
  // Three vertices known pairwise different in (x, y, z): as the first
  // constructor, without looking whether the triangle is valid.
  struct CValidos {};
  CTriangulo(CValidos, CCoor3D<int>* a, CCoor3D<int>* b, CCoor3D<int>* c, int r1, int r2, int r3);
  CTriangulo(const CTriangulo&) = default;
  CTriangulo& operator=(const CTriangulo&) = default;
  // Plain data: arrays of triangles are copied and dropped as bytes.
  ~CTriangulo() = default;

  // Same three vertex objects in any order.
  bool operator==(const CTriangulo& o) const;
  bool operator!=(const CTriangulo& o) const { return !(*this == o); }
  // Vertex pair by vertex pair, (x, y, z); a triangle with a missing vertex
  // never comes first.
  bool operator<(const CTriangulo& o) const;
  // Same with the key order of the axis (0 x,y,z; 1 y,x,z; 2 z,x,y).
  bool Ordena(const CTriangulo& o, int eje, bool ascendente) const;

  void SetPuntos(CCoor3D<int>* a, CCoor3D<int>* b, CCoor3D<int>* c, short r1, short r2, short r3,
                 bool recalcula);

  CCoor3D<int>* P1() const { return p_[0]; }
  CCoor3D<int>* P2() const { return p_[1]; }
  CCoor3D<int>* P3() const { return p_[2]; }
  int N1() const { return p_[0] ? p_[0]->Num() : 0; }
  int N2() const { return p_[1] ? p_[1]->Num() : 0; }
  int N3() const { return p_[2] ? p_[2]->Num() : 0; }
  bool SetPunto1(CCoor3D<int>* v) { return SetPunto(0, v); }
  bool SetPunto2(CCoor3D<int>* v) { return SetPunto(1, v); }
  bool SetPunto3(CCoor3D<int>* v) { return SetPunto(2, v); }
  void SetZ1(int z) { SetZ(0, z); }
  void SetZ2(int z) { SetZ(1, z); }
  void SetZ3(int z) { SetZ(2, z); }
  // 0 all axes, 1 x, 2 y, 3 z.
  void ActualizaMaxMin(int eje);
  CMaximas<int> GetMaximas() const;
  int GetMinX() const { return Extremo(vMin_[0], 0); }
  int GetMinY() const { return Extremo(vMin_[1], 1); }
  int GetMinZ() const { return Extremo(vMin_[2], 2); }
  int GetMaxX() const { return Extremo(vMax_[0], 0); }
  int GetMaxY() const { return Extremo(vMax_[1], 1); }
  int GetMaxZ() const { return Extremo(vMax_[2], 2); }
  // Of a valid triangle: its vertex of least (greatest) value on the axis
  // (0 x, 1 y, 2 z).
  const CCoor3D<int>& VerticeMinimo(int eje) const { return *p_[vMin_[eje]]; }
  const CCoor3D<int>& VerticeMaximo(int eje) const { return *p_[vMax_[eje]]; }
  // Three vertices, pairwise different in (x, y, z).
  bool EsValido() const {
    if (!p_[0] || !p_[1] || !p_[2]) return false;
    return !MismoPunto(*p_[0], *p_[1]) && !MismoPunto(*p_[1], *p_[2]) && !MismoPunto(*p_[0], *p_[2]);
  }

  void SetBorrado(bool b) { borrado_ = b; }
  bool Borrado() const { return borrado_; }
  // Break codes: stored as index + 1 in 16 bits (0 none).
  bool HayRuptura1() const { return ruptura_[0] != 0; }
  bool HayRuptura2() const { return ruptura_[1] != 0; }
  bool HayRuptura3() const { return ruptura_[2] != 0; }
  short Ruptura1() const { return Ruptura(0); }
  short Ruptura2() const { return Ruptura(1); }
  short Ruptura3() const { return Ruptura(2); }
  // Index 0..65534, or -1 for none.
  int Ruptura(int lado) const { return static_cast<int>(ruptura_[lado]) - 1; }
  void Ruptura1(int r) { SetRuptura(0, r); }
  void Ruptura2(int r) { SetRuptura(1, r); }
  void Ruptura3(int r) { SetRuptura(2, r); }
  void SetRuptura(int lado, int r) { ruptura_[lado] = static_cast<std::uint16_t>(r + 1); }
  void SetVer1(bool v) { ver_[0] = v; }
  void SetVer2(bool v) { ver_[1] = v; }
  void SetVer3(bool v) { ver_[2] = v; }
  bool Ver(int lado) const { return ver_[lado]; }
  void SetLim1(bool v) { lim_[0] = v; }
  void SetLim2(bool v) { lim_[1] = v; }
  void SetLim3(bool v) { lim_[2] = v; }
  bool Lim(int lado) const { return lim_[lado]; }
  short GetTipoTex() const { return tipoTex_; }
  void SetTipoTex(short v) { tipoTex_ = v & 0x3; }
  short GetIndexTex() const { return indexTex_; }
  void SetIndexTex(short v) { indexTex_ = v & 0x7F; }
  short GetFilaTex() const { return filaTex_; }
  void SetFilaTex(short v) { filaTex_ = v & 0x3F; }
  short GetColTex() const { return colTex_; }
  void SetColTex(short v) { colTex_ = v & 0x3F; }
  // Side 0 p1-p2, 1 p2-p3, 2 p3-p1 with these end numbers; -1 none.
  int DameLado(int n1, int n2) const;

  // ---- geometry -------------------------------------------------------------
  double Distancia12(bool espacial) const { return std::sqrt(Distancia2_12(espacial)); }
  double Distancia23(bool espacial) const { return std::sqrt(Distancia2_23(espacial)); }
  double Distancia31(bool espacial) const { return std::sqrt(Distancia2_31(espacial)); }
  double Distancia2_12(bool espacial) const { return Distancia2(0, 1, espacial); }
  double Distancia2_23(bool espacial) const { return Distancia2(1, 2, espacial); }
  double Distancia2_31(bool espacial) const { return Distancia2(2, 0, espacial); }
  // In the plan box widened by one unit.
  bool Dentro(const CCoor3D<int>& p) const;
  // Height of the plane at the point's x, y into its z: 0 outside or vertical,
  // 1 on a side within the tolerance, 2 inside or on a vertex.
  int Proyecta(CCoor3D<int>& p, bool tolerancia) const;
  int Proyecta(CCoor3D<double>& p, bool tolerancia) const;
  // Inserts into the polyline its crossings with the break-line sides (or
  // with every side), each at the side's height there.
  void Proyecta(CLinea<int>& linea, bool todos) const;
  double CalculaSuperficie(double escala) const;
  double CalculaSuperficieEspacial(double escala) const;
  void CentroMasas(CCoor3D<int>& salida) const;
  CCoor3D<double> DameVectorNormal() const;
  double Pendiente() const;            // degrees
  double Pendiente(int numero) const;  // radians, from the vertex with that number
  double DameOrientacion() const;      // grads
  CCoor3D<double> DameVectorGradiente(int lado) const;
  bool PendienteSube(int lado) const;
  double Angulo(const CTriangulo& o) const;
  // The 24-byte record of the terrain-model file; nothing for an invalid one.
  void Write(CFile* file) const;
  // That record of a valid triangle, at `registro`.
  void Codifica(unsigned char* registro) const;

  // ---- against lines and triangles -------------------------------------------
  // Where the line through the first two points of the polyline pierces the
  // plane: 0 in the triangle (or on its edge), 1 fewer than two points, 2
  // parallel, 3 outside or degenerate, 4 a missing vertex. The point is
  // written with 0 and with 3 when a piercing point exists.
  int Interseccion(const CLinea<int>& linea, CCoor3D<double>& punto) const;
  // Against a closed polygon: 0 outside, 1 crossing its boundary, 2 inside
  // (also for a polygon that is not closed). ensancha: the polygon grown by
  // one unit; porPunto: by the centroid (centroide) or the incentre alone.
  int Dentro(const CLinea<int>& poligono, bool ensancha, bool porPunto, bool centroide) const;
  int Dentro(const CLinea<double>& poligono, bool ensancha, bool porPunto, bool centroide) const;
  // Some segment's plan box meets the triangle's plan box.
  bool InterMax(const CLinea<int>& linea) const;
  // The line common to both planes crosses this triangle and, within it, the
  // other's outline twice. With a drawing the report goes to `mensajes`
  // (standard error without one) and the stretch and both outlines are added
  // to the drawing.
  bool Interseccion(const CTriangulo& otro, CDibujo<int>* dibujo, CMensajes* mensajes = nullptr) const;
  // The break-line sides as two-point lines typed by the code table; with a
  // limit drawing only the pieces inside (dentro) or outside its polygons.
  void Rupturas(CDibujo<int>& dibujo, const CVexoTab& codigos, const CDibujo<int>* limite, bool dentro) const;

  // ---- division (the outputs point at this triangle's vertices and at the
  // caller's points, which must stay where they are while the outputs live)
  // Three triangles around the rounded centroid p; false for an invalid one.
  bool DivideTriangulo(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, CPunto<int>& p) const;
  // Cut along the level z = 0 (q1, q2 on it); nothing written for an invalid
  // triangle or one the level does not cross.
  void DivideTriangulo(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, CPunto<int>& q1,
                       CPunto<int>& q2) const;
  // Cut along the plane x = X (y = Y), each output in canonical order; false,
  // nothing written, when the plane does not divide the triangle.
  bool DivideTrianguloX(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, int X, CPunto<int>& q1,
                        CPunto<int>& q2) const;
  bool DivideTrianguloY(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, int Y, CPunto<int>& q1,
                        CPunto<int>& q2) const;
  // Least vertex (x, y, z) first; without mantieneGiro also not
  // counter-clockwise. Side attributes move with their edges.
  void ColocaPuntos(bool mantieneGiro);

 protected:
  // Appends the crossings of the levels k x paso with side lado (0 p1-p2,
  // 1 p2-p3, other p3-p1), in ascending z; paso must be positive.
  void CortaLado(std::vector<CPunto<int>>& puntos, short lado, int paso, bool marca) const;

 private:
  bool DivideVertical(CTriangulo& t1, CTriangulo& t2, CTriangulo& t3, int valor, int eje,
                      CPunto<int>& q1, CPunto<int>& q2) const;
  bool SetPunto(int k, CCoor3D<int>* v);
  void SetZ(int k, int z);
  static bool MismoPunto(const CCoor3D<int>& a, const CCoor3D<int>& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
  int Extremo(int k, int eje) const {
    if (!EsValido()) return 0;
    const CCoor3D<int>& p = *p_[k];
    return eje == 0 ? p.x : eje == 1 ? p.y : p.z;
  }
  double Distancia2(int a, int b, bool espacial) const;
  // ActualizaMaxMin of a valid triangle.
  void Extremos(int eje);
  // Plane height at (x, y) relative to the minimum corner; false when vertical.
  bool Plano(double x, double y, double& z) const;
  template <class C>
  int ProyectaEn(C& p, bool tolerancia, CCoor3D<int> enteros) const;
  // Height at the probe point of a side (see DameVectorGradiente).
  void Sonda(int lado, double& mx, double& my, double& mz, double& qx, double& qy, double& qz) const;

  std::uint8_t vMin_[3] = {0, 0, 0};
  std::uint8_t vMax_[3] = {0, 0, 0};
  bool borrado_ = false;
  std::uint16_t ruptura_[3] = {0, 0, 0};
  bool ver_[3] = {true, true, true};
  bool lim_[3] = {false, false, false};
  std::uint8_t tipoTex_ = 0, indexTex_ = 0, filaTex_ = 0, colTex_ = 0;
  CCoor3D<int>* p_[3] = {nullptr, nullptr, nullptr};
};

// Inline: generation makes every triangle of a model through these.
inline CTriangulo::CTriangulo(CCoor3D<int>* a, CCoor3D<int>* b, CCoor3D<int>* c, short r1, short r2, short r3) {
  SetPuntos(a, b, c, r1, r2, r3, true);
}

inline void CTriangulo::SetPuntos(CCoor3D<int>* a, CCoor3D<int>* b, CCoor3D<int>* c, short r1, short r2,
                           short r3, bool recalcula) {
  p_[0] = a;
  p_[1] = b;
  p_[2] = c;
  if (recalcula) ActualizaMaxMin(0);
  SetRuptura(0, r1);
  SetRuptura(1, r2);
  SetRuptura(2, r3);
  ver_[0] = ver_[1] = ver_[2] = true;
}

inline CTriangulo::CTriangulo(CValidos, CCoor3D<int>* a, CCoor3D<int>* b, CCoor3D<int>* c, int r1, int r2, int r3)
    : p_{a, b, c} {
  Extremos(0);
  SetRuptura(0, r1);
  SetRuptura(1, r2);
  SetRuptura(2, r3);
}

inline void CTriangulo::ActualizaMaxMin(int eje) {
  if (!EsValido()) {
    for (int k = 0; k < 3; ++k) vMin_[k] = vMax_[k] = 0;
    return;
  }
  Extremos(eje);
}

inline void CTriangulo::Extremos(int eje) {
  if (eje < 0 || eje > 3) return;
  // The first vertex of least and of greatest value on the axis.
  auto extremos = [this](int a, int c0, int c1, int c2) {
    const bool menor1 = c1 < c0, mayor1 = c1 > c0;
    vMin_[a] = static_cast<std::uint8_t>(c2 < (menor1 ? c1 : c0) ? 2 : menor1 ? 1 : 0);
    vMax_[a] = static_cast<std::uint8_t>(c2 > (mayor1 ? c1 : c0) ? 2 : mayor1 ? 1 : 0);
  };
  const CCoor3D<int>& p0 = *p_[0];
  const CCoor3D<int>& p1 = *p_[1];
  const CCoor3D<int>& p2 = *p_[2];
  if (eje == 0 || eje == 1) extremos(0, p0.x, p1.x, p2.x);
  if (eje == 0 || eje == 2) extremos(1, p0.y, p1.y, p2.y);
  if (eje == 0 || eje == 3) extremos(2, p0.z, p1.z, p2.z);
}

// Inline: a model's triangles are encoded by the million.
inline void CTriangulo::Codifica(unsigned char* registro) const {
  mdt::Triangle t;
  for (int k = 0; k < 3; ++k) {
    t.vertex[k] = p_[k]->Num();
    t.code[k] = Ruptura(k);
  }
  mdt::encode_triangle(t, registro);
}

// Three 16-bit fields, stored and returned only.
class TESALIN_API CTriangulosVecinos {
 public:
  std::uint16_t v1 = 0, v2 = 0, v3 = 0;
};

}  // namespace Nodera
