// The ring a point would have in a generated model: its Delaunay neighbours
// found on the model's vertex set (sorted by x, later additions at the end)
// with the frame points and the pivot of the linking.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "triangulacion.h"

namespace Nodera {

namespace {

bool MismaPosicion(const CCoor3D<int>& a, const CCoor3D<int>& b) { return a.x == b.x && a.y == b.y; }

// a, b and c on one line from a, c at least as far from a as b.
bool MasLejos(const CCoor3D<int>& a, const CCoor3D<int>& c, const CCoor3D<int>& b) {
  const long long cx = static_cast<long long>(c.x) - a.x, cy = static_cast<long long>(c.y) - a.y;
  const long long bx = static_cast<long long>(b.x) - a.x, by = static_cast<long long>(b.y) - a.y;
  return std::llabs(cx) + std::llabs(cy) >= std::llabs(bx) + std::llabs(by);
}

}  // namespace

int CTriangulacion::TriangulaPunto(CCoor3D<int>& c, CSetPuntosMdt& anillo, bool reemplaza) {
  CPuntoMdt N(CPunto<int>(c.x, c.y, c.z, c.Num()));
  N.Tipo(0x1000);
  const int numeroEntrada = c.Num();

  Maximas.Nuevo(c);
  const double marco = std::max(static_cast<double>(Maximas.Max.x) - Maximas.Min.x,
                                static_cast<double>(Maximas.Max.y) - Maximas.Min.y);
  Radio = static_cast<int>(std::trunc(std::min(marco * 0.1, static_cast<double>(INT_MAX / 4))));
  HallarFicticios(N);

  const unsigned int total = Puntos.size();
  const unsigned int nuevos = static_cast<unsigned int>(std::max(0, Puntos.GetCantPuntosNuevos()));
  const unsigned int ordenados = nuevos < total ? total - nuevos : 0;
  const unsigned int i0 = Puntos.ColocaIndiceAlto(c);

  // Nearest real point; a point at c's position gives c its number.
  double mejor = 2147483647.0;
  int cercano = -1;
  bool reemplazado = false;
  auto examina = [&](unsigned int j, bool adelante) {  // 0 go on, 1 leave the scan, 2 refused
    const CCoor3D<int>& p = *Puntos.at(j);
    if (p.Num() < 0) return 0;
    if (MismaPosicion(p, c)) {
      c.Num(p.Num());
      reemplazado = true;
      return reemplaza ? 0 : 2;
    }
    const double dx = static_cast<double>(p.x) - c.x;
    if (j < ordenados && (adelante ? dx > mejor : -dx > mejor)) return 1;
    const double d = std::sqrt(dx * dx + std::pow(static_cast<double>(p.y) - c.y, 2));
    if (d < mejor) {
      mejor = d;
      cercano = static_cast<int>(j);
    }
    return 0;
  };
  for (unsigned int j = i0; j < total; ++j) {
    const int r = examina(j, true);
    if (r == 2) return kMdtPuntoExiste;
    if (r == 1) j = ordenados - 1;  // on to the points added at the end
  }
  for (unsigned int j = i0; j-- > 0;) {
    const int r = examina(j, false);
    if (r == 2) return kMdtPuntoExiste;
    if (r == 1) break;
  }
  if (cercano < 0) return kMdtSinPuntos;
  const int numeroReemplazado = reemplazado ? c.Num() : numeroEntrada;

  const unsigned int inicioAnillo = anillo.size();
  const CCoor3D<int> primero = *Puntos.at(static_cast<unsigned int>(cercano));
  anillo.push_back(primero, true);
  CCoor3D<int> cur = primero;
  unsigned int j = i0;
  // Points that take part in the ring: a replaced point is left out.
  auto cuenta = [&](const CCoor3D<int>& p) {
    const int num = p.Num();
    return num >= 0 && num != numeroEntrada && !(reemplaza && num == numeroReemplazado);
  };
  // A ring holds each point once plus the frame points.
  for (unsigned int paso = 0; paso <= total + 8; ++paso) {
    CCentro circulo;
    const CCoor3D<int>* cand = nullptr;
    unsigned int elegido = j;
    auto prueba = [&](unsigned int k, bool adelante) {  // false: leave this direction
      const CCoor3D<int>& p = *Puntos.at(k);
      const int num = p.Num();
      if (!cuenta(p) || num == cur.Num() || num == cand->Num()) return true;
      if (k < ordenados && (adelante ? p.x > circulo.x + circulo.Alcance() : p.x < circulo.x - circulo.Alcance()))
        return false;
      if (circulo.EstaDentro(N, cur, *cand, p)) {
        cand = &p;
        elegido = k;
      }
      return true;
    };
    auto barre = [&](unsigned int desde) {
      for (unsigned int k = desde; k < total; ++k)
        if (!prueba(k, true)) {
          if (k >= ordenados) break;
          k = ordenados - 1;  // on to the points added at the end
        }
      for (unsigned int k = std::min(desde, total); k-- > 0;)
        if (!prueba(k, false)) break;
    };
    if (cur.Num() < 0) {
      // After a frame point: the next one, or the border point that ends
      // the point's stretch of them, the first clockwise (the nearest of
      // those in one direction).
      CPuntoMdt* desde = Ficticios.Punto(cur.Num());
      int borde = -1;
      for (unsigned int k = 0; k < total; ++k) {
        const CCoor3D<int>& p = *Puntos.at(k);
        if (!cuenta(p) || !Ficticios.ALaDerecha(desde, N, p)) continue;
        if (borde >= 0) {
          const CCoor3D<int>& q = *Puntos.at(static_cast<unsigned int>(borde));
          const int g = Giro(N, q, p);
          if (g < 0 || (g == 0 && MasLejos(N, p, q))) continue;
        }
        borde = static_cast<int>(k);
      }
      if (borde >= 0 && Ficticios.EnCuarto(desde, N, *Puntos.at(static_cast<unsigned int>(borde)))) {
        elegido = static_cast<unsigned int>(borde);
        cand = Puntos.at(elegido);
      } else {
        cand = Ficticios.Siguiente(desde);
      }
    } else {
      cand = CandidatoMarco(N, cur, circulo);
      barre(j);
      // A frame point follows only where no point lies beyond N -> cur;
      // otherwise the search starts again from the farthest such point.
      if (cand->Num() < 0) {
        int lejos = -1;
        __int128 mejor = 0;
        for (unsigned int k = 0; k < total; ++k) {
          const CCoor3D<int>& p = *Puntos.at(k);
          if (!cuenta(p)) continue;
          const __int128 d = -Cruz(N, cur, p);
          if (d > mejor) {
            mejor = d;
            lejos = static_cast<int>(k);
          }
        }
        if (lejos >= 0 && circulo.Centro3P(N, cur, *Puntos.at(static_cast<unsigned int>(lejos)))) {
          elegido = static_cast<unsigned int>(lejos);
          cand = Puntos.at(elegido);
          barre(elegido);
        }
      }
    }
    const CCoor3D<int> siguiente(cand->x, cand->y, cand->z, cand->Num());
    anillo.push_back(siguiente, true);
    cur = siguiente;
    j = elegido;
    if (siguiente.x == primero.x && siguiente.y == primero.y && siguiente.z == primero.z) return kMdtOk;
  }
  // The pivot did not come round: leave the ring as it was.
  while (anillo.size() > inicioAnillo) anillo.erase(anillo.size() - 1);
  return kMdtSinTriangulacion;
}

}  // namespace Nodera
