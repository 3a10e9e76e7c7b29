// Clipping lines and texts against limit rings: the pieces inside (or
// outside) every closed, live line of a limits drawing are appended to the
// receiving drawing; the clipped entities and the limits never change.
#include <cstdlib>
#include <type_traits>

#include "dibujo.h"

namespace Nodera {

namespace {

// Type a crossing carries while the pieces are walked; removed before output.
constexpr short kMarcaCorte = 23;

const char* const kLimiteExterior = "LIMEXT";
const char* const kLimiteInterior = "LIMINT";

template <class T>
bool LineaViva(const CEntidadVexo<T>* e) {
  return e->EsGrafico() && e->GetEstado() == '=';
}

template <class T>
const CLinea<T>* Anillo(const CEntidadVexo<T>* e) {
  if (!LineaViva(e)) return nullptr;
  const auto* l = static_cast<const CLinea<T>*>(e);
  return l->EsCerrada() ? l : nullptr;
}

template <class T>
bool CajasSeparadas(const CMaximas<T>& a, const CMaximas<T>& b) {
  return a.Max.x < b.Min.x || b.Max.x < a.Min.x || a.Max.y < b.Min.y || b.Max.y < a.Min.y;
}

// Points s..j of the walked copy as a new live line of the code, in the
// drawing's twin (rounded for int).
template <class T>
void Emite(const CLinea<double>& p, int s, int j, const std::string& codigo, CDibujo<T>& r) {
  if (j - s < 1) return;
  CLinea<double> trozo(codigo);
  for (int i = s; i <= j; ++i) trozo << p.Punto(i);
  if constexpr (std::is_same_v<T, double>)
    r.Inserta(trozo);
  else
    r.Inserta(CLinea<T>(trozo));
}

// Splits line e at its crossings with the ring and appends to r the pieces on
// the kept side (inside with dentro, outside otherwise); stretches between
// two boundary points are kept by where they run (along a ring edge, or by
// their midpoint) and by borde.
template <class T>
void Trocea(const CLinea<T>& e, const CLinea<T>& anillo, bool dentro, bool borde, CDibujo<T>& r) {
  CLinea<double> p(e);
  CLinea<double> g(anillo);
  p.Intersecta(g, ZPrimera, kMarcaCorte);
  const CTipoDentro corta = dentro ? Fuera : Dentro;
  const CTipoDentro guarda = dentro ? Dentro : Fuera;
  const std::string codigo = e.GetCodigo();
  const int n = static_cast<int>(p.NPuntos());
  int s = 0;
  bool b = false;
  for (int k = 0; k < n; ++k) {
    CTipoDentro lado;
    if (p.Punto(k).GetTipo() == kMarcaCorte) {
      p.ModificaTipoPunto(k, 0);
      lado = EnBorde;
    } else {
      lado = g.EstaDentro(p.Punto(k), false);
    }
    if (lado == corta) {
      if (s < k - 1) Emite(p, s, k - 1, codigo, r);
      s = k + 1;
      b = false;
    } else if (lado == guarda) {
      b = false;
    } else if (lado == EnBorde) {
      bool emite = true;
      if (b) {
        const int i1 = g.BuscaPunto(p.Punto(k - 1), false);
        const int i2 = g.BuscaPunto(p.Punto(k), false);
        if (i1 >= 0 && i2 >= 0 && std::abs(i1 - i2) == 1) {
          emite = borde;
        } else {
          const CPunto<double>& a = p.Punto(k - 1);
          const CPunto<double>& c = p.Punto(k);
          const CPunto<double> medio((a.x + c.x) / 2, (a.y + c.y) / 2, (a.z + c.z) / 2, 0);
          const CTipoDentro m = g.EstaDentro(medio, false);
          emite = m == guarda || (m == EnBorde && borde);
        }
      }
      if (emite) Emite(p, s, k, codigo, r);
      s = k;
      b = true;
    }
  }
  if (s < n - 1) Emite(p, s, n - 1, codigo, r);
}

// Whether the point is inside or on some ring (true), or outside them all.
template <class T>
bool EnAlgunAnillo(const CDibujo<T>& limites, const CPunto<T>& p) {
  for (unsigned int i = 0; i < limites.CantidadTotal(); ++i) {
    const CLinea<T>* g = Anillo(limites[i]);
    if (g != nullptr && g->EstaDentro(p, false) != Fuera) return true;
  }
  return false;
}

}  // namespace

template <class T>
void CDibujo<T>::CortaConLimite(const CDibujo& limites, const CLinea<T>& linea, bool dentro,
                                bool borde) {
  CDibujo w(semilla_);
  if (!w.Inserta(linea)) return;
  // The working copy is live; the given line's status is applied at the end.
  w[0]->SetEstado('=');
  CDibujo r(semilla_);
  if (dentro) {
    const auto& l = static_cast<const CLinea<T>&>(*w[0]);
    for (unsigned int i = 0; i < limites.CantidadTotal(); ++i) {
      const CLinea<T>* g = Anillo(limites[i]);
      if (g == nullptr) continue;
      if (l.NPuntos() == 1) {
        if (g->EstaDentro(l.Punto(0), false) == Fuera) continue;
        r.Inserta(l);
        break;
      }
      if (CajasSeparadas<T>(l, *g)) continue;
      Trocea(l, *g, true, borde, r);
    }
    r.Junta(0, 0, true, true, true, 0, 0);
  } else {
    for (unsigned int i = 0; i < limites.CantidadTotal(); ++i) {
      const CLinea<T>* g = Anillo(limites[i]);
      if (g == nullptr) continue;
      CDibujo fuera(semilla_);
      for (const CEntidadVexo<T>* e : w.entidades_) {
        const auto& l = static_cast<const CLinea<T>&>(*e);
        if (l.NPuntos() == 1) {
          if (g->EstaDentro(l.Punto(0), false) == Fuera) fuera.Inserta(l);
        } else if (CajasSeparadas<T>(l, *g)) {
          CLinea<T> entera(l.GetCodigo());
          entera.SetPuntos(l.Puntos());
          fuera.Inserta(entera);
        } else {
          Trocea(l, *g, false, borde, fuera);
        }
      }
      fuera.Junta(0, 0, true, true, true, 0, 0);
      w.swap(fuera);
    }
    r.swap(w);
  }
  const bool viva = linea.GetEstado() == '=';
  for (CEntidadVexo<T>* e : r.entidades_) {
    e->SetAtributos(linea.Atributos());
    if (!viva) e->SetEstado(' ');
  }
  Suma(r, false, 0);
}

template <class T>
void CDibujo<T>::CortaConLimite(const CDibujo& limites, const CTexto<T>& texto, bool dentro) {
  if (EnAlgunAnillo(limites, texto.PuntoPintar()) == dentro) Inserta(texto);
}

template <class T>
void CDibujo<T>::CortaConLimite(const CLinea<T>& limite, const CLinea<T>& linea, bool dentro,
                                bool borde) {
  CDibujo limites(semilla_);
  limites.Inserta(limite);
  CortaConLimite(limites, linea, dentro, borde);
}

template <class T>
void CDibujo<T>::CortaConLimite(const CLinea<T>& limite, const CTexto<T>& texto, bool dentro) {
  CDibujo limites(semilla_);
  limites.Inserta(limite);
  CortaConLimite(limites, texto, dentro);
}

template <class T>
int CDibujo<T>::CortaConLimite(const CLinea<T>& limite, const CDibujo& origen, bool dentro,
                               bool borde) {
  CDibujo limites(semilla_);
  limites.Inserta(limite);
  for (const CEntidadVexo<T>* e : origen.entidades_) {
    if (e->EsTexto())
      CortaConLimite(limites, static_cast<const CTexto<T>&>(*e), dentro);
    else
      CortaConLimite(limites, static_cast<const CLinea<T>&>(*e), dentro, borde);
  }
  return 1;
}

template <class T>
void CDibujo<T>::CortaConCodigosDeLimite(const CDibujo& limites, const CDibujo& entidades,
                                         bool dentro) {
  MezclaTipoPuntos(entidades.tipo_puntos_);
  CDibujo b(entidades);
  // Every live line of b against every live limit line of the code.
  auto corta = [&limites](const CDibujo& origen, const char* codigo, bool conservaDentro,
                          CDibujo& destino) {
    for (const CEntidadVexo<T>* lim : limites.entidades_) {
      if (!LineaViva(lim) || lim->GetCodigo() != codigo) continue;
      for (const CEntidadVexo<T>* e : origen.entidades_)
        if (LineaViva(e))
          destino.CortaConLimite(static_cast<const CLinea<T>&>(*lim),
                                 static_cast<const CLinea<T>&>(*e), conservaDentro, true);
    }
  };
  CDibujo a(semilla_);
  a.tipo_puntos_ = b.tipo_puntos_;
  if (dentro) {
    for (const CEntidadVexo<T>* lim : limites.entidades_) {
      if (!LineaViva(lim) || lim->GetCodigo() != kLimiteInterior) continue;
      CDibujo d(semilla_);
      for (const CEntidadVexo<T>* e : b.entidades_)
        if (LineaViva(e))
          d.CortaConLimite(static_cast<const CLinea<T>&>(*lim), static_cast<const CLinea<T>&>(*e),
                           false, true);
      b.swap(d);
    }
    if (b.CantidadTotal() == 0) return;
    corta(b, kLimiteExterior, true, a);
  } else {
    corta(b, kLimiteExterior, false, a);
    // A single line that came back whole, points included, is outside every
    // interior limit as well.
    if (a.CantidadTotal() == 1 && entidades.CantidadTotal() > 0 && entidades[0]->EsGrafico() &&
        static_cast<const CLinea<T>&>(*a[0]) == static_cast<const CLinea<T>&>(*entidades[0])) {
      Suma(a, false, 0);
      return;
    }
    corta(CDibujo(entidades), kLimiteInterior, true, a);
  }
  b.swap(a);
  Suma(b, false, 0);
}

template <class T>
void CDibujo<T>::CortaConCodigosDeLimite(const CDibujo& limites, const CLinea<T>& linea,
                                         bool dentro) {
  CDibujo entidades;
  entidades.Inserta(linea);
  CortaConCodigosDeLimite(limites, entidades, dentro);
}

template <class T>
void CDibujo<T>::CortaConCodigosDeLimite(const CDibujo& limites, const CTexto<T>& texto,
                                         bool dentro) {
  // A text stays inside when it is within some exterior limit and outside
  // every interior one; outside is the contrary.
  bool enExterior = false, enInterior = false;
  for (const CEntidadVexo<T>* lim : limites.entidades_) {
    const CLinea<T>* g = Anillo(lim);
    if (g == nullptr || g->EstaDentro(texto.PuntoPintar(), false) == Fuera) continue;
    if (g->GetCodigo() == kLimiteExterior) enExterior = true;
    if (g->GetCodigo() == kLimiteInterior) enInterior = true;
  }
  if ((enExterior && !enInterior) == dentro) Inserta(texto);
}

template class CDibujo<int>;
template class CDibujo<double>;

}  // namespace Nodera
