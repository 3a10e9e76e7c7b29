// CambCod and CambCodxAtr: codes changed from a change table.
#include <unordered_map>

#include "cambios/cambios.h"
#include "cambios/tabla_cambios.h"
#include "utilidades/edicion_dibujo.h"

namespace {

constexpr int32_t kTablaNoAbierta = 1;
constexpr int32_t kDibujoNoAbierto = 99;

// Writes the new code in the job's form (in a mixed drawing, the form of
// the code the field holds); false when it does not fit the field.
template <typename Campo>
bool pon_codigo_en_forma(Campo& campo, int32_t nuevo, vexo::CodeForm forma) {
  const std::string texto = vexo::code_in_form(nuevo, forma, vexo::code_text(campo));
  return !texto.empty() && vexo::set_code(campo, texto);
}

}  // namespace

int32_t CambCod(const char* dibujo, const char* tabla) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    std::vector<FilaNumerica> filas;
    if (!lee_tabla_numerica(tabla, 2, filas)) return kTablaNoAbierta;
    // Old code -> new code; the first row of an old code wins. A row whose
    // old code is 0 (no code at all) or whose new code does not fit a code
    // field is left out.
    std::unordered_map<int32_t, int32_t> cambios;
    for (const FilaNumerica& f : filas) {
      if (f[0] != 0 && !texto_codigo(f[1]).empty()) cambios.try_emplace(f[0], f[1]);
    }

    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    if (cambios.empty()) return 0;
    const vexo::CodeForm forma = forma_de_codigos(fichero);
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      bool cambiada = false;
      if (auto it = cambios.find(vexo::code_number(e->cabecera)); it != cambios.end()) {
        cambiada = pon_codigo_en_forma(e->cabecera, it->second, forma) || cambiada;
      }
      for (int i = 0; i < e->NumEnlaces() && i < static_cast<int>(e->enlaces.size()); ++i) {
        CEnlace& enlace = e->enlaces[i];
        if (vexo::link_code_empty(enlace)) continue;  // attribute links carry no code
        if (auto it = cambios.find(vexo::code_number(enlace)); it != cambios.end()) {
          cambiada = pon_codigo_en_forma(enlace, it->second, forma) || cambiada;
        }
      }
      if (cambiada && guarda_codigos(*e, fichero) == Guardado::kFallo) {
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
      int32_t nuevo;
    };
    // The rows of each old code, in table order.
    std::unordered_map<int32_t, std::vector<Cambio>> por_codigo;
    for (const FilaNumerica& f : filas) {
      if (f[0] == 0 || texto_codigo(f[3]).empty()) continue;
      por_codigo[f[0]].push_back({static_cast<int16_t>(f[1]), f[2], f[3]});
    }
    const bool excluyendo = modo != nullptr && *modo == 1;

    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    const vexo::CodeForm forma = forma_de_codigos(fichero);
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      auto it = por_codigo.find(vexo::code_number(e->cabecera));
      if (it == por_codigo.end()) continue;
      const int32_t* nuevo = nullptr;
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
      if (nuevo == nullptr || !pon_codigo_en_forma(e->cabecera, *nuevo, forma)) continue;
      if (guarda_codigos(*e, fichero) == Guardado::kFallo) return kDibujoNoEscrito;
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}
