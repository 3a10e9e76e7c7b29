// Cutting the lines of a drawing at their crossings.
#include <vector>

#include "dibujo.h"

namespace Nodera {

namespace {

// Written as the type of the points put in at crossings. BuscaCortes sets the existing types to 0
// first, so this value afterwards marks a cut and not a leftover type.
constexpr short kMarcaCorte = 23;

template <class T>
bool LineaViva(const CEntidadVexo<T>* e) {
  return e->EsGrafico() && e->GetEstado() == '=';
}

}  // namespace

template <class T>
int CDibujo<T>::BuscaCortes(ZCorteLineas z, bool corta, unsigned int, short marca, bool listadas) {
  if (lineas_ < 2) return 1;
  // Sorting has to come before the point copies below, because antes is indexed by position in
  // entidades_ and a later sort would pair lines with the wrong points.
  if (orden_ != 1) Sort(0, true);
  if (z == ZPrimera || z == ZSegunda) z = ZPropia;
  // The points of each live line before the crossings, to restore types.
  std::vector<std::vector<CPunto<T>>> antes(entidades_.size());
  short etiqueta = marca;
  if (corta) {
    for (std::size_t i = 0; i < entidades_.size(); ++i) {
      CEntidadVexo<T>* e = entidades_[i];
      if (!LineaViva(e)) continue;
      auto& l = static_cast<CLinea<T>&>(*e);
      antes[i] = l.Puntos();
      bool tipos = false;
      for (int k = 0; k < static_cast<int>(l.NPuntos()); ++k) {
        CPunto<T>& p = *l.PunteroAPunto(k);
        if (p.GetTipo() == 0) continue;
        p.SetTipo(0);
        tipos = true;
      }
      if (tipos) l.CalculaMaximas();
    }
    etiqueta = kMarcaCorte;
  }
  std::vector<CLinea<T>*> vivas;
  for (CEntidadVexo<T>* e : entidades_)
    if (LineaViva(e)) vivas.push_back(static_cast<CLinea<T>*>(e));
  CLinea<T>::IntersectaEnOrden(vivas, z, etiqueta, listadas);
  if (!corta) return 1;

  CDibujo trozos(semilla_);
  for (std::size_t i = 0; i < entidades_.size(); ++i) {
    const CEntidadVexo<T>* e = entidades_[i];
    if (!LineaViva(e)) {
      trozos.Inserta(e);
      continue;
    }
    const auto& linea = static_cast<const CLinea<T>&>(*e);
    const std::vector<CPunto<T>>& original = antes[i];
    CLinea<T> trozo(linea.GetCodigo());
    trozo.SetAtributos(linea.Atributos());
    unsigned int k = 0;
    const unsigned int n = linea.NPuntos();
    for (unsigned int x = 0; x < n; ++x) {
      CPunto<T> punto = linea.Punto(static_cast<int>(x));
      const bool corte = punto.GetTipo() == kMarcaCorte;
      if (corte) punto.SetTipo(0);
      // The type the point had before the crossings were inserted.
      for (unsigned int o = k; o <= x && o < original.size(); ++o)
        if (original[o].x == punto.x && original[o].y == punto.y) {
          punto.SetTipo(original[o].GetTipo());
          // The next search starts at this same original point, not after it, so a cut inserted on
          // top of a vertex still finds that vertex. With original A B and a cut C the line reads
          // A C B: C matches nothing and keeps type 0, B matches at o = 1.
          k = o;
          break;
        }
      auto ultimo_igual = [&] {
        const CPunto<T>& u = trozo.end();
        return u.x == punto.x && u.y == punto.y;
      };
      // The cut point ends one piece and starts the next: A C B with C cut gives A C, then C B. A
      // cut on the first point finds the piece empty and only starts it.
      if (corte && trozo.NPuntos() > 0) {
        if (!ultimo_igual()) trozo << punto;
        if (trozo.NPuntos() >= 2) trozos.Inserta(trozo);
        trozo.Clear();
        trozo.SetAtributos(linea.Atributos());
      }
      if (trozo.NPuntos() == 0 || !ultimo_igual()) trozo << punto;
    }
    // A cut on the last point leaves a piece of that single point, which is dropped here.
    if (trozo.NPuntos() >= 2) trozos.Inserta(trozo);
  }
  // The old entities may go only now, since linea and e referred to them while the pieces were
  // built.
  Clear();
  Suma(trozos, false, 0);
  return 1;
}

template <class T>
bool CDibujo<T>::AutoIntersecciones(int) {
  bool alguno = false;
  // Loops appended during the walk are walked too.
  for (std::size_t i = 0; i < entidades_.size(); ++i) {
    if (!entidades_[i]->EsGrafico() || entidades_[i]->NPuntos() < 4) continue;
    auto& l = static_cast<CLinea<T>&>(*entidades_[i]);
    l.BorraPuntosDobles(true);
    if (l.AutoIntersecta(true, -1) == 0 || l.NPuntos() <= 3) continue;
    // Both scans leave out the first and last points, so the equal ends of a closed loop never
    // count as a crossing and an appended loop is not split off from itself again.
    for (int a = 1; a < static_cast<int>(l.NPuntos()) - 2; ++a) {
      for (int j = a + 1; j < static_cast<int>(l.NPuntos()) - 1; ++j) {
        if (!CLinea<T>::IgualesXYZ(l.Punto(j), l.Punto(a))) continue;
        // The loop runs from the crossing point back to it; the line keeps
        // the crossing point once.
        if (j > a + 1) {
          CLinea<T> lazo(l.GetCodigo());
          lazo.SetAtributos(l.Atributos());
          lazo.SetEstado(l.GetEstado());
          for (int k = a; k <= j; ++k) lazo << l.Punto(k);
          Inserta(lazo);
          alguno = true;
        }
        l.BorraPunto(a + 1, j);
        // The erased points shift the rest down, so the scan restarts at a + 1. For P X Q R X S, a
        // = 1 and j = 4 give the loop X Q R X and leave P X S.
        j = a;
      }
    }
  }
  return alguno;
}

template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
