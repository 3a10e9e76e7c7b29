// Heights from a built model: the triangle that holds a point and the height
// of its plane there, found through a grid over the triangles' plan boxes.
#include <algorithm>

#include <geored/indice_extensiones.h>

#include "linea.h"
#include "triangulacion.h"

namespace Nodera {

class CTriangulacion::CIndiceTriangulos {
 public:
  geored::CIndiceExtensiones indice;
  std::uint64_t selloPuntos = 0;
  std::uint64_t selloTriangulos = 0;
  bool construido = false;
  std::vector<int> candidatos;  // scratch of one search
};

CTriangulacion::CIndiceTriangulos& CTriangulacion::IndiceTriangulos() {
  if (!indice_) indice_ = std::make_shared<CIndiceTriangulos>();
  CIndiceTriangulos& x = *indice_;
  if (x.construido && x.selloPuntos == Puntos.Sello() && x.selloTriangulos == Triangulos.Sello()) return x;
  const CSetTriangulos& set = Triangulos;
  std::vector<geored::Caja> cajas;
  cajas.reserve(set.size());
  for (const CSetTriangulos::CZona& z : set.Zonas())
    for (const CTriangulo& t : z.triangulos) {
      geored::Caja c{1, 1, 0, 0};  // holds nothing
      if (!t.Borrado() && t.EsValido()) {
        // The plan box widened by the one unit of the edge tolerance.
        c.xmin = static_cast<int64_t>(t.GetMinX()) - 1;
        c.ymin = static_cast<int64_t>(t.GetMinY()) - 1;
        c.xmax = static_cast<int64_t>(t.GetMaxX()) + 1;
        c.ymax = static_cast<int64_t>(t.GetMaxY()) + 1;
      }
      cajas.push_back(c);
    }
  x.indice.Construye(cajas);
  x.selloPuntos = Puntos.Sello();
  x.selloTriangulos = Triangulos.Sello();
  x.construido = true;
  return x;
}

bool CTriangulacion::FueraDeLimites(const CCoor3D<int>& p) const {
  const CPunto<int> punto(p.x, p.y, p.z);
  bool hayLineas = false;
  for (unsigned int i = 0; i < Limites_.Cantidad(); ++i) {
    const CEntidadVexo<int>* e = Limites_[i];
    if (e == nullptr || e->EsTexto()) continue;
    hayLineas = true;
    if (static_cast<const CLinea<int>*>(e)->EstaDentro(punto, false) != Fuera) return false;
  }
  return hayLineas;
}

bool CTriangulacion::Proyecta(CCoor3D<int>& p, bool dentroLimite) {
  if (dentroLimite && FueraDeLimites(p)) return false;
  CIndiceTriangulos& x = IndiceTriangulos();
  x.candidatos.clear();
  x.indice.Busca(p.x, p.y, [&](int i) {
    x.candidatos.push_back(i);
    return false;
  });
  // Highest index first: the first triangle holding the point wins; of those
  // holding it only within the edge tolerance, the lowest index.
  const CSetTriangulos& set = Triangulos;
  int cerca = -1;
  int zCerca = 0;
  for (auto it = x.candidatos.rbegin(); it != x.candidatos.rend(); ++it) {
    CCoor3D<int> q = p;
    const int r = set.at(static_cast<unsigned int>(*it))->Proyecta(q, true);
    if (r == 2) {
      p.z = q.z;
      Triangulos.SetUltimo(*it);
      return true;
    }
    if (r == 1) {
      cerca = *it;
      zCerca = q.z;
    }
  }
  if (cerca < 0) return false;
  p.z = zCerca;
  Triangulos.SetUltimo(cerca);
  return true;
}

bool CTriangulacion::Proyecta(CCoor3D<double>& p, bool dentroLimite) {
  const double s = Precision();
  CCoor3D<int> q(Redondea(p.x * s), Redondea(p.y * s), Redondea(p.z * s));
  q.Num(p.Num());
  if (!Proyecta(q, dentroLimite)) return false;
  p.z = q.z / s;
  return true;
}

int CTriangulacion::BuscaTriangulo(const CCoor3D<int>& p) {
  CCoor3D<int> q = p;
  return Proyecta(q, true) ? Triangulos.GetUltimo() : -1;
}

int CTriangulacion::BuscaTriangulo(const CCoor3D<double>& p) {
  CCoor3D<double> q = p;
  return Proyecta(q, true) ? Triangulos.GetUltimo() : -1;
}

}  // namespace Nodera
