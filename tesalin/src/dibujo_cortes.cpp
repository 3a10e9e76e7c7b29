// Cutting the lines of a drawing at their crossings.
#include "dibujo.h"

namespace Nodera {

namespace {

constexpr short kMarcaCorte = 23;

template <class T>
bool LineaViva(const CEntidadVexo<T>* e) {
  return e->EsGrafico() && e->GetEstado() == '=';
}

}  // namespace

template <class T>
int CDibujo<T>::BuscaCortes(ZCorteLineas z, bool corta, unsigned int, short marca) {
  if (lineas_ < 2) return 1;
  if (orden_ != 1) Sort(0, true);
  if (z == ZPrimera || z == ZSegunda) z = ZPropia;
  CDibujo antes(semilla_);
  short etiqueta = marca;
  if (corta) {
    antes = *this;
    for (CEntidadVexo<T>* e : entidades_) {
      if (!LineaViva(e)) continue;
      auto& l = static_cast<CLinea<T>&>(*e);
      for (unsigned int i = 0; i < l.NPuntos(); ++i) {
        if (l.Punto(static_cast<int>(i)).GetTipo() == 0) continue;
        CPunto<T> p = l.Punto(static_cast<int>(i));
        p.SetTipo(0);
        l.ModificaPunto(static_cast<int>(i), p, true);
      }
    }
    etiqueta = kMarcaCorte;
  }
  for (std::size_t i = 0; i < entidades_.size(); ++i) {
    if (!LineaViva(entidades_[i])) continue;
    auto& p = static_cast<CLinea<T>&>(*entidades_[i]);
    p.AutoIntersecta(z == ZMedia, etiqueta);
    for (std::size_t j = i + 1; j < entidades_.size(); ++j) {
      if (!LineaViva(entidades_[j])) continue;
      auto& q = static_cast<CLinea<T>&>(*entidades_[j]);
      if (p.Max.x < q.Min.x) break;
      p.Intersecta(q, z, etiqueta);
    }
  }
  if (!corta) return 1;

  CDibujo trozos(semilla_);
  for (std::size_t i = 0; i < entidades_.size(); ++i) {
    const CEntidadVexo<T>* e = entidades_[i];
    if (!LineaViva(e)) {
      trozos.Inserta(e);
      continue;
    }
    const auto& linea = static_cast<const CLinea<T>&>(*e);
    const auto& original = static_cast<const CLinea<T>&>(*antes[static_cast<unsigned int>(i)]);
    CLinea<T> trozo(linea.GetCodigo());
    trozo.SetAtributos(linea.Atributos());
    unsigned int k = 0;
    const unsigned int n = linea.NPuntos();
    for (unsigned int x = 0; x < n; ++x) {
      CPunto<T> punto = linea.Punto(static_cast<int>(x));
      const bool corte = punto.GetTipo() == kMarcaCorte;
      if (corte) punto.SetTipo(0);
      // The type the point had before the crossings were inserted.
      for (unsigned int o = k; o <= x && o < original.NPuntos(); ++o)
        if (original.Punto(static_cast<int>(o)).x == punto.x &&
            original.Punto(static_cast<int>(o)).y == punto.y) {
          punto.SetTipo(original.Punto(static_cast<int>(o)).GetTipo());
          k = o;
          break;
        }
      auto ultimo_igual = [&] {
        const CPunto<T>& u = trozo.end();
        return u.x == punto.x && u.y == punto.y;
      };
      if (corte && trozo.NPuntos() > 0) {
        if (!ultimo_igual()) trozo << punto;
        if (trozo.NPuntos() >= 2) trozos.Inserta(trozo);
        trozo.Clear();
        trozo.SetAtributos(linea.Atributos());
      }
      if (trozo.NPuntos() == 0 || !ultimo_igual()) trozo << punto;
    }
    if (trozo.NPuntos() >= 2) trozos.Inserta(trozo);
  }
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
    for (int a = 1; a < static_cast<int>(l.NPuntos()) - 2; ++a) {
      for (int j = a + 1; j < static_cast<int>(l.NPuntos()) - 1; ++j) {
        if (!CLinea<T>::IgualesXYZ(l.Punto(j), l.Punto(a))) continue;
        CLinea<T> lazo(l.GetCodigo());
        lazo.SetAtributos(l.Atributos());
        lazo.SetEstado(l.GetEstado());
        for (int k = a + 1; k < j; ++k) lazo << l.Punto(k);
        if (lazo.NPuntos() >= 2 && !CLinea<T>::IgualesXY(lazo.begin(), lazo.end())) {
          const CPunto<T> primero = lazo.begin();
          lazo << primero;
        }
        Inserta(lazo);
        l.BorraPunto(a, j);
        alguno = true;
        j = a;
      }
    }
  }
  return alguno;
}

template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
