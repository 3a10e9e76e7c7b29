// CambCod and CambCodxAtr: codes changed from a change table.
#include <unordered_map>

#include "cambios/cambios.h"
#include "cambios/tabla_cambios.h"
#include "utilidades/edicion_dibujo.h"

namespace {

constexpr int32_t kTablaNoAbierta = 1;
constexpr int32_t kDibujoNoAbierto = 99;

}  // namespace

int32_t CambCod(const char* dibujo, const char* tabla) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    std::vector<FilaNumerica> filas;
    if (!lee_tabla_numerica(tabla, 2, filas)) return kTablaNoAbierta;
    // Old code -> new code text; the first row of an old code wins. A row
    // whose old code is 0 (no code at all) or whose new code does not fit
    // a code field is left out.
    std::unordered_map<int32_t, std::string> cambios;
    for (const FilaNumerica& f : filas) {
      std::string nuevo = texto_codigo(f[1]);
      if (f[0] != 0 && !nuevo.empty()) cambios.try_emplace(f[0], std::move(nuevo));
    }

    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    if (cambios.empty()) return 0;
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      bool cambiada = false;
      if (auto it = cambios.find(vexo::code_number(e->cabecera)); it != cambios.end()) {
        vexo::set_code(e->cabecera, it->second);
        cambiada = true;
      }
      for (int i = 0; i < e->NumEnlaces() && i < static_cast<int>(e->enlaces.size()); ++i) {
        CEnlace& enlace = e->enlaces[i];
        if (vexo::link_code_empty(enlace)) continue;  // attribute links carry no code
        if (auto it = cambios.find(vexo::code_number(enlace)); it != cambios.end()) {
          vexo::set_code(enlace, it->second);
          cambiada = true;
        }
      }
      if (cambiada && guarda_en_sitio(*e, fichero) == Guardado::kFallo) {
        return kDibujoNoEscrito;
      }
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}

int32_t CambCodxAtr(const char* dibujo, const char* tabla, const int32_t* modo) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    std::vector<FilaNumerica> filas;
    if (!lee_tabla_numerica(tabla, 4, filas)) return kTablaNoAbierta;
    struct Cambio {
      int16_t tabla;
      int32_t clave;
      std::string nuevo;
    };
    // The rows of each old code, in table order.
    std::unordered_map<int32_t, std::vector<Cambio>> por_codigo;
    for (const FilaNumerica& f : filas) {
      std::string nuevo = texto_codigo(f[3]);
      if (f[0] == 0 || nuevo.empty()) continue;
      por_codigo[f[0]].push_back({static_cast<int16_t>(f[1]), f[2], std::move(nuevo)});
    }
    const bool excluyendo = modo != nullptr && *modo == 1;

    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      auto it = por_codigo.find(vexo::code_number(e->cabecera));
      if (it == por_codigo.end()) continue;
      const std::string* nuevo = nullptr;
      for (const Cambio& c : it->second) {
        if (excluyendo) {
          // The key column names a code the entity must not carry; the
          // first such row decides.
          if (!e->TieneCodigo(c.clave)) {
            nuevo = &c.nuevo;
            break;
          }
        } else if (e->TieneEnlace(c.tabla, c.clave)) {
          nuevo = &c.nuevo;  // every row is tried: the last one that applies decides
        }
      }
      if (nuevo == nullptr) continue;
      vexo::set_code(e->cabecera, *nuevo);
      if (guarda_en_sitio(*e, fichero) == Guardado::kFallo) return kDibujoNoEscrito;
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}
