// AnadirCodBorde and BorrarCodigoSecundario: secondary codes added and
// removed from a change table.
#include <algorithm>

#include "cambios/cambios.h"
#include "cambios/tabla_cambios.h"
#include "utilidades/edicion_dibujo.h"

namespace {

constexpr int32_t kTablaNoAbierta = 1;
constexpr int32_t kDibujoNoAbierto = 98;

}  // namespace

int32_t AnadirCodBorde(const char* dibujo, const char* tabla) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    std::vector<FilaNumerica> leidas;
    if (!lee_tabla_numerica(tabla, 2, leidas)) return kTablaNoAbierta;
    struct Alta {
      int32_t codigo;
      int32_t anadido;
    };
    std::vector<Alta> altas;
    for (const FilaNumerica& f : leidas) {
      // Rows with code 0, or whose added code gives no valid code text, are dropped here once
      // instead of being tested on each entity.
      if (f[0] != 0 && !texto_codigo(f[1]).empty()) altas.push_back({f[0], f[1]});
    }

    const vexo::CodeForm forma = forma_de_codigos(fichero);
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      std::vector<CFilaCodigo> filas;
      bool anadida = false;
      // Both tests are made on the entity as loaded.
      for (const Alta& a : altas) {
        // Codes added in this loop do not count, so rows do not chain: with rows 10, 20 and 20, 30
        // an entity holding only 10 gets 20 but not 30.
        if (!e->TieneCodigo(a.codigo) || e->TieneCodigo(a.anadido)) continue;
        std::string texto = vexo::code_in_form(a.anadido, forma, vexo::code_text(e->cabecera));
        // Empty when the code cannot be written in the drawing's form; that addition is skipped
        // and the others go on.
        if (texto.empty()) continue;
        // The present rows are fetched once, before the first addition, so that the new ones
        // follow them and the main code stays in row 0.
        if (!anadida) e->DameCodigos(filas);
        // Table 1 with key 0 makes the row a secondary code with no attribute link.
        filas.push_back({std::move(texto), 1, 0});
        anadida = true;
      }
      if (anadida && guarda_con_codigos(*e, fichero, filas) == Guardado::kFallo) {
        return kDibujoNoEscrito;
      }
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}

int32_t BorrarCodigoSecundario(const char* dibujo, const char* tabla) {
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    std::vector<FilaNumerica> filas_tabla;
    if (!lee_tabla_numerica(tabla, 2, filas_tabla)) return kTablaNoAbierta;

    // Codes are compared as numbers, so the form in which a drawing writes them does not matter.
    auto lee = [](const CFilaCodigo& f) { return vexo::code_number(f.codigo); };
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      std::vector<CFilaCodigo> filas;
      e->DameCodigos(filas);
      if (filas.size() < 2) continue;  // no secondary row
      bool quitada = false;
      // Here each row sees what earlier rows removed. With secondary codes 10, 20, 30 and rows 10,
      // 20 and 20, 30, the first removes 20, the second no longer finds it, and 30 stays.
      for (const FilaNumerica& t : filas_tabla) {
        // Row 0 is the main code: neither examined nor removed.
        const auto secundarias = filas.begin() + 1;
        // The iterator is taken anew for each row because erase may invalidate it. It stays within
        // range, as row 0 is never erased.
        if (std::none_of(secundarias, filas.end(), [&](const CFilaCodigo& f) { return lee(f) == t[0]; })) {
          continue;
        }
        // remove_if keeps the order of the remaining rows, and its range leaves out the main code
        // even when that equals t[1].
        const auto fin = std::remove_if(secundarias, filas.end(),
                                        [&](const CFilaCodigo& f) { return lee(f) == t[1]; });
        if (fin == filas.end()) continue;
        filas.erase(fin, filas.end());
        quitada = true;
      }
      // An entity that lost no row is not stored again.
      if (quitada && guarda_con_codigos(*e, fichero, filas) == Guardado::kFallo) {
        return kDibujoNoEscrito;
      }
    }
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}
