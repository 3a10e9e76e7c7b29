// One triangle against other geometry: the piercing point of a line, the
// triangle against a polygon, box overlap with a line, the stretch two
// triangles share, and the break-line sides as lines of a drawing.
#include <cmath>
#include <string>

#include "dibujo.h"
#include "linea.h"
#include "mensajes.h"
#include "triangulo.h"
#include "vexo_tab.h"
#include "vfs/numbers.h"

namespace Nodera {

namespace {

CCoor3D<double> Doble(const CCoor3D<int>& v) { return CCoor3D<double>(v.x, v.y, v.z); }

double Punto3(const CCoor3D<double>& a, const CCoor3D<double>& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

CCoor3D<double> Vectorial(const CCoor3D<double>& a, const CCoor3D<double>& b) {
  return CCoor3D<double>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The closed outline p1, p2, p3, p1 with the vertices' numbers, live.
CLinea<double> Contorno(const CTriangulo& t) {
  CLinea<double> l("nuevo");
  for (const CCoor3D<int>* v : {t.P1(), t.P2(), t.P3(), t.P1()}) l << CPunto<double>(v->x, v->y, v->z, v->Num());
  return l;
}

// Written in the C locale: the report is read back with a full stop.
void AnadeInforme(std::string& informe, const CLinea<double>& l) {
  for (const CPunto<double>& p : l.Puntos()) informe += vfs::cformat("%.7lf %.7lf %.7lf\n", p.x, p.y, p.z);
}

// Cuts the line by the outline (crossings at the mean height), rounds it to
// integers and drops repeated points; false unless more than three remain.
bool CortaYLimpia(CLinea<double>& linea, CLinea<double>& contorno) {
  linea.Intersecta(contorno, ZMedia, -1);
  CLinea<int> entera(linea);
  entera.BorraPuntosDobles(true);
  if (entera.NPuntos() <= 3) return false;
  linea = CLinea<double>(entera);
  return true;
}

// Drops the point at position 4 (index 3) and the first one.
void QuitaExtremos(CLinea<double>& linea) {
  if (linea.NPuntos() > 3) linea.BorraPunto(3, 0);
  linea.BorraPunto(0, 0);
}

}  // namespace

int CTriangulo::Interseccion(const CLinea<int>& linea, CCoor3D<double>& punto) const {
  if (linea.NPuntos() < 2) return 1;
  if (!p_[0] || !p_[1] || !p_[2]) return 4;
  // Two equal vertices span no plane: there is no piercing point. Such a
  // triangle answers 3 (not in the triangle) before any plane is formed, so
  // the point is left as it was; its zero normal would otherwise make every
  // line "parallel" (2).
  if (!EsValido()) return 3;
  const CCoor3D<double> a = Doble(*p_[0]), b = Doble(*p_[1]), c = Doble(*p_[2]);
  const CCoor3D<double> n = Vectorial(c - a, b - a);
  const CPunto<int>& p0 = linea.Punto(0);
  const CPunto<int>& p1 = linea.Punto(1);
  const CCoor3D<double> A(p0.x, p0.y, p0.z);
  const CCoor3D<double> v(static_cast<double>(p1.x) - p0.x, static_cast<double>(p1.y) - p0.y,
                          static_cast<double>(p1.z) - p0.z);
  const double nv = Punto3(n, v);
  if (nv == 0.0) return 2;
  const double t = -(Punto3(n, A) - Punto3(n, a)) / nv;
  punto.x = A.x + t * v.x;
  punto.y = A.y + t * v.y;
  punto.z = A.z + t * v.z;
  // In the triangle as a height query with the edge tolerance would take it.
  CCoor3D<double> prueba(punto.x, punto.y, 0.0);
  return Proyecta(prueba, true) == 0 ? 3 : 0;
}

int CTriangulo::Dentro(const CLinea<int>& poligono, bool ensancha, bool porPunto, bool centroide) const {
  CLinea<double> copia("nuevo");
  for (const CPunto<int>& p : poligono.Puntos()) {
    CPunto<double> q(p.x, p.y, p.z, p.Num());
    q.Tipo(p.Tipo());
    copia << q;
  }
  return Dentro(copia, ensancha, porPunto, centroide);
}

int CTriangulo::Dentro(const CLinea<double>& poligono, bool ensancha, bool porPunto, bool centroide) const {
  if (!EsValido()) return 0;
  const unsigned int n = poligono.NPuntos();
  if (n < 3) return 2;
  const CPunto<double>&f = poligono.Punto(0), &l = poligono.Punto(static_cast<int>(n) - 1);
  if (std::fabs(f.x - l.x) > kEpsilon || std::fabs(f.y - l.y) > kEpsilon) return 2;

  CLinea<double> trabajo = poligono;
  if (ensancha) {
    CLinea<double> izquierda("nuevo"), derecha("nuevo");
    poligono.Paralela(izquierda, 1.0, true);
    poligono.Paralela(derecha, 1.0, false);
    trabajo = derecha.Area(100, false, false) > izquierda.Area(100, false, false) ? derecha : izquierda;
  }
  trabajo.CalculaMaximas();
  if (trabajo.NPuntos() == 0) return 0;
  const CMaximas<int> caja(static_cast<const CMaximas<double>&>(trabajo));
  const CMaximas<int> propia = GetMaximas();
  if (caja.Max.x < propia.Min.x || caja.Min.x > propia.Max.x || caja.Max.y < propia.Min.y ||
      caja.Min.y > propia.Max.y)
    return 0;

  if (porPunto) {
    double x, y;
    if (centroide) {
      x = (static_cast<double>(p_[0]->x) + p_[1]->x + p_[2]->x) / 3;
      y = (static_cast<double>(p_[0]->y) + p_[1]->y + p_[2]->y) / 3;
    } else {
      const double a = Distancia23(false), b = Distancia31(false), c = Distancia12(false);
      x = (a * p_[0]->x + b * p_[1]->x + c * p_[2]->x) / (a + b + c);
      y = (a * p_[0]->y + b * p_[1]->y + c * p_[2]->y) / (a + b + c);
    }
    switch (trabajo.EstaDentro(CPunto<double>(x, y, 0.0, 0), false)) {
      case Fuera: return 0;
      case Nodera::Dentro: return 2;
      default: return 1;
    }
  }
  switch (trabajo.EstaDentro(Contorno(*this))) {
    case Fuera:
    case FueraTocando:
      return 0;
    case Nodera::Dentro:
    case EnBorde:
    case DentroTocando:
      return 2;
    default:
      return 1;
  }
}

bool CTriangulo::InterMax(const CLinea<int>& linea) const {
  if (!EsValido()) return false;
  const CMaximas<int> caja = GetMaximas();
  const std::vector<CPunto<int>>& v = linea.Puntos();
  for (std::size_t i = 0; i + 1 < v.size(); ++i) {
    const CPunto<int>&a = v[i], &b = v[i + 1];
    if (std::min(a.x, b.x) <= caja.Max.x && std::max(a.x, b.x) >= caja.Min.x && std::min(a.y, b.y) <= caja.Max.y &&
        std::max(a.y, b.y) >= caja.Min.y)
      return true;
  }
  return false;
}

bool CTriangulo::Interseccion(const CTriangulo& otro, CDibujo<int>* dibujo, CMensajes* mensajes) const {
  if (!EsValido() || !otro.EsValido()) return false;
  const CMaximas<int> m1 = GetMaximas(), m2 = otro.GetMaximas();
  if (m1.Max.x < m2.Min.x || m1.Min.x > m2.Max.x || m1.Max.y < m2.Min.y || m1.Min.y > m2.Max.y) return false;
  int comunes = 0;
  for (const CCoor3D<int>* a : {p_[0], p_[1], p_[2]})
    for (const CCoor3D<int>* b : {otro.p_[0], otro.p_[1], otro.p_[2]})
      comunes += a->x == b->x && a->y == b->y && a->z == b->z;
  if (comunes >= 2) return false;
  const CCoor3D<double> u = DameVectorNormal(), w = otro.DameVectorNormal();
  const CCoor3D<double> d = Vectorial(u, w);
  if (std::fabs(d.x) <= kEpsilon && std::fabs(d.y) <= kEpsilon && std::fabs(d.z) <= kEpsilon) return false;

  // The line common to the planes u.X = hu and w.X = hw: its point nearest
  // the origin, then two far points along it. Any orientation works,
  // horizontal planes and horizontal common lines included.
  const double hu = Punto3(u, Doble(*p_[0])), hw = Punto3(w, Doble(*otro.p_[0]));
  const double d2 = Punto3(d, d);
  const CCoor3D<double> wd = Vectorial(w, d), du = Vectorial(d, u);
  const CCoor3D<double> o((hu * wd.x + hw * du.x) / d2, (hu * wd.y + hw * du.y) / d2, (hu * wd.z + hw * du.z) / d2);
  const double bajo = std::min(m1.Min.z, m2.Min.z) - 100000.0, alto = std::max(m1.Max.z, m2.Max.z) + 100000.0;
  double s0, s1;
  if (std::fabs(d.z) > kEpsilon * std::sqrt(d2)) {
    // Through the heights below and above both triangles, lower first.
    s0 = (bajo - o.z) / d.z;
    s1 = (alto - o.z) / d.z;
  } else {
    // A horizontal common line: far beyond both triangles' boxes.
    const double cx = (std::min(m1.Min.x, m2.Min.x) + static_cast<double>(std::max(m1.Max.x, m2.Max.x))) / 2;
    const double cy = (std::min(m1.Min.y, m2.Min.y) + static_cast<double>(std::max(m1.Max.y, m2.Max.y))) / 2;
    const double ancho = std::hypot(std::max(m1.Max.x, m2.Max.x) - static_cast<double>(std::min(m1.Min.x, m2.Min.x)),
                                    std::max(m1.Max.y, m2.Max.y) - static_cast<double>(std::min(m1.Min.y, m2.Min.y)));
    const double largo = std::sqrt(d2);
    const double centro = ((cx - o.x) * d.x + (cy - o.y) * d.y) / d2;
    const double extra = (ancho + 100000.0) / largo;
    s0 = centro - extra;
    s1 = centro + extra;
  }
  CLinea<double> tramo("1");
  tramo << CPunto<double>(o.x + s0 * d.x, o.y + s0 * d.y, o.z + s0 * d.z)
        << CPunto<double>(o.x + s1 * d.x, o.y + s1 * d.y, o.z + s1 * d.z);

  CLinea<double> contorno = Contorno(*this);
  if (!CortaYLimpia(tramo, contorno)) return false;
  std::string informe = "1\n";
  AnadeInforme(informe, tramo);
  QuitaExtremos(tramo);
  informe += "borrado\n";
  AnadeInforme(informe, tramo);

  CLinea<double> contornoOtro = Contorno(otro);
  if (!CortaYLimpia(tramo, contornoOtro)) return false;
  informe += "2\n";
  if (dibujo != nullptr) {
    AnadeInforme(informe, tramo);
    QuitaExtremos(tramo);
    informe += "borrado\n";
    AnadeInforme(informe, tramo);
    Mensaje(mensajes, informe);
    dibujo->Inserta(CLinea<int>(tramo));
    dibujo->Inserta(CLinea<int>(contorno));
    dibujo->Inserta(CLinea<int>(contornoOtro));
  }
  return true;
}

void CTriangulo::Rupturas(CDibujo<int>& dibujo, const CVexoTab& codigos, const CDibujo<int>* limite,
                          bool dentro) const {
  if (!EsValido()) return;
  CDibujo<int> piezas(dibujo.Semilla());
  for (int k = 0; k < 3; ++k) {
    const unsigned int b = ruptura_[k];
    if (b == 0 || b - 1 >= codigos.Cantidad()) continue;
    CLinea<int> lado;
    static_cast<CTipoDat&>(lado) = codigos[b - 1];
    lado << CPunto<int>(*p_[k]) << CPunto<int>(*p_[(k + 1) % 3]);
    if (limite == nullptr)
      dibujo.Inserta(lado);
    else
      piezas.CortaConLimite(*limite, lado, dentro, true);
  }
  if (limite == nullptr) return;
  for (unsigned int i = 0; i < piezas.Cantidad(); ++i) {
    const CEntidadVexo<int>* e = piezas[i];
    if (e->GetCaracterTipo() == 'C')
      dibujo.Inserta(static_cast<const CLinea<int>&>(*e));
    else if (e->GetCaracterTipo() == 'T')
      dibujo.Inserta(static_cast<const CTexto<int>&>(*e));
  }
}

}  // namespace Nodera
