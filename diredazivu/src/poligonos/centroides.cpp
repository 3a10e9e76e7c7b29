// PonerDiredazivu and AgruparPoligonos: centroids placed inside closed lines,
// and neighbouring polygons of equal centroid text merged.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "poligonos/edicion_poligonos.h"
#include "poligonos/poligonos.h"
#include "topologia/geometria_plana.h"
#include "topologia/topologia.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/registros_vexo.h"
#include "vfs/numbers.h"

namespace {

constexpr int32_t kDibujoNoAbierto = 2;
constexpr int32_t kJustificacionCentroide = 8;

// A live line that closes on itself (first and last points equal in x and y).
bool es_linea_cerrada(const CEntidad& e) {
  if (!e.Viva() || e.Tipo() != vexo::kKindLine || e.puntos.size() < 4) return false;
  const vexo::Point& a = e.puntos.front();
  const vexo::Point& b = e.puntos.back();
  return a.x == b.x && a.y == b.y;
}

// The code rows of a line without the code (main or secondary), every
// attribute link kept: the main row first (with the first attribute link while
// the main code stays), then the rows of the other codes, whose first takes
// the main code's place when that is the one removed, then every other link
// without a code. No code left: no row kept.
std::vector<CFilaCodigo> filas_sin_codigo(const CEntidad& linea, int32_t codigo) {
  std::vector<CFilaCodigo> filas;
  const bool sin_principal = vexo::code_number(linea.cabecera) == codigo;
  filas.push_back({linea.Codigo(), sin_principal ? 0 : 1, 0});
  bool primer_atributo = true;
  std::vector<CFilaCodigo> atributos;
  bool queda_codigo = !sin_principal;
  for (const CEnlace& e : linea.Enlaces()) {
    if (!vexo::link_code_empty(e)) {
      const bool quitado = vexo::code_number(e) == codigo;
      filas.push_back({vexo::code_text(e), quitado ? 0 : e.table, e.mslink});
      queda_codigo = queda_codigo || (!quitado && e.table > 0);
    } else if (e.table > 0 && e.mslink > 0) {
      if (primer_atributo && !sin_principal) {
        filas.front().tabla = e.table;
        filas.front().mslink = e.mslink;
      } else {
        atributos.push_back({std::string(), e.table, e.mslink});
      }
      primer_atributo = false;
    }
  }
  if (!queda_codigo) return {};
  filas.insert(filas.end(), atributos.begin(), atributos.end());
  return filas;
}

// Replaces a live line by a copy without the code (main or secondary) and
// with every attribute link; a copy left without codes is written deleted.
Edicion quita_codigo_linea(CFicheroVexo& fichero, CEntidad& linea, int32_t codigo) {
  if (!linea.Viva()) return Edicion::kOmitida;
  return reemplaza_con_codigos(fichero, linea, filas_sin_codigo(linea, codigo));
}

}  // namespace

int32_t PonerDiredazivu(const char* dibujo, int32_t codigo_linea, const char* codigo_centroide, int32_t tamano,
                        int32_t tabla_clave) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (!abre_para_editar(fichero, texto_argumento(dibujo))) return kDibujoNoAbierto;
    const std::string codigo = codigo_de_argumento(codigo_centroide);
    const std::size_t n = fichero.entidades.size();  // appended centroids are not examined
    std::vector<CFilaCodigo> filas;
    for (std::size_t i = 0; i < n; ++i) {
      const CEntidad& e = *fichero.entidades[i];
      if (!es_linea_cerrada(e)) continue;
      e.DameCodigos(filas);
      const CFilaCodigo& primera = filas.front();
      if (vfs::c_atoi(primera.codigo.c_str()) != codigo_linea) continue;
      const std::string texto =
          primera.tabla == tabla_clave ? std::to_string(primera.mslink) : texto_argumento(codigo_centroide);
      CEnlace enlace;
      enlace.table = static_cast<int16_t>(tabla_clave);
      enlace.mslink = primera.mslink;
      vexo::Point q;
      punto_interior(&q, e.puntos);
      auto centroide = nuevo_texto(codigo.c_str(), texto.c_str(), q, {&enlace, 1}, tamano,
                                   kJustificacionCentroide, 0);
      if (centroide && anade(fichero, *centroide) == Edicion::kFallo) return escritura_fallida(fichero);
    }
    return 0;
  });
}

int32_t AgruparPoligonos(const char* dibujo, char* topologia, int32_t codigo_quitar, int32_t /*no_leido*/,
                         int32_t codigo_conservar) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (!abre_para_editar(fichero, texto_argumento(dibujo))) return kDibujoNoAbierto;
    CTopologia t;
    if (const int r = t.Carga(fichero, topologia, 0); r > 0) return r;
    auto entidad = [&](int i) -> CEntidad& { return *fichero.entidades[static_cast<std::size_t>(i)]; };

    // Polygons with a centroid grouped by its text; each line's polygons.
    const std::size_t n = t.poligonos.size();
    std::vector<int> grupo(n, -1);
    std::unordered_map<std::string, int> grupos;
    std::unordered_map<int, std::vector<int>> poligonos_de_linea;
    for (std::size_t i = 0; i < n; ++i) {
      const CPoligono& p = t.poligonos[i];
      if (!p.TieneTextoCentroide()) continue;  // no centroid text to compare
      const auto texto = entidad(p.centroide).DameTexto();
      grupo[i] = grupos.try_emplace(texto.value_or(""), static_cast<int>(grupos.size())).first->second;
      for (const int a : p.arcos) {
        auto& lista = poligonos_de_linea[a];
        if (lista.empty() || lista.back() != static_cast<int>(i)) lista.push_back(static_cast<int>(i));
      }
    }

    // Pairs i < j in order; one centroid deleted per pair, every shared
    // line (not of the code to keep) stripped of the code to remove.
    std::vector<std::pair<int, int>> compartidas;  // (j, line) of polygon i
    for (std::size_t i = 0; i < n; ++i) {
      if (grupo[i] < 0) continue;
      compartidas.clear();
      for (const int a : t.poligonos[i].arcos) {
        if (vexo::code_number(entidad(a).cabecera) == codigo_conservar) continue;
        for (const int j : poligonos_de_linea[a]) {
          if (j > static_cast<int>(i) && grupo[static_cast<std::size_t>(j)] == grupo[i]) compartidas.push_back({j, a});
        }
      }
      std::stable_sort(compartidas.begin(), compartidas.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      for (std::size_t k = 0; k < compartidas.size(); ++k) {
        const int j = compartidas[k].first;
        if (k == 0 || compartidas[k - 1].first != j) {
          CEntidad& cj = entidad(t.poligonos[static_cast<std::size_t>(j)].centroide);
          CEntidad& borrado = cj.Viva() ? cj : entidad(t.poligonos[i].centroide);
          if (borrado.Viva() && borra(fichero, borrado) == Edicion::kFallo) return escritura_fallida(fichero);
        }
        if (quita_codigo_linea(fichero, entidad(compartidas[k].second), codigo_quitar) == Edicion::kFallo) {
          return escritura_fallida(fichero);
        }
      }
    }
    return 0;
  });
}
