// CambRegistro: attribute links re-pointed from a change table.
#include <map>
#include <utility>

#include "cambios/cambios.h"
#include "cambios/tabla_cambios.h"
#include "utilidades/edicion_dibujo.h"

int32_t CambRegistro(const char* dibujo, const char* tabla, int32_t* cambiados) {
  constexpr int32_t kTablaNoAbierta = 1;
  constexpr int32_t kDibujoNoAbierto = 99;
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    std::vector<FilaNumerica> filas;
    if (!lee_tabla_numerica(tabla, 4, filas)) return kTablaNoAbierta;
    // Set to zero only once the table has been read; with status 1 the caller's value is left
    // untouched.
    if (cambiados) *cambiados = 0;
    // {table, key} -> {new table, new key}; the first row of a link wins.
    std::map<std::pair<int16_t, int32_t>, std::pair<int16_t, int32_t>> destinos;
    for (const FilaNumerica& f : filas) {
      // Tables are narrowed to 16 bits to compare with the table held in a link. A row 3, 17, 5,
      // 40 turns the link of table 3, key 17 into table 5, key 40.
      destinos.try_emplace({static_cast<int16_t>(f[0]), f[1]},
                           std::pair{static_cast<int16_t>(f[2]), f[3]});
    }

    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    int32_t cuenta = 0;
    for (auto& e : fichero.entidades) {
      if (!e->Viva()) continue;
      int32_t en_esta = 0;
      for (int i = 0; i < e->NumEnlaces() && i < static_cast<int>(e->enlaces.size()); ++i) {
        CEnlace& enlace = e->enlaces[i];
        if (enlace.table == 1) continue;  // secondary codes are never re-pointed
        // Each link is looked up once, so changes do not chain: with a second row 5, 40, 6, 1 the
        // link above still ends at table 5, key 40.
        auto it = destinos.find({enlace.table, enlace.mslink});
        if (it == destinos.end()) continue;
        enlace.table = it->second.first;
        enlace.mslink = it->second.second;
        ++en_esta;
      }
      if (en_esta == 0) continue;
      const Guardado g = guarda_en_sitio(*e, fichero);
      if (g == Guardado::kFallo) {
        // On a failed write the caller still learns how many links were stored before it.
        if (cambiados) *cambiados = cuenta;
        return kDibujoNoEscrito;
      }
      // Links of an entity whose save was refused are not counted, though the run goes on.
      if (g == Guardado::kHecho) cuenta += en_esta;
    }
    if (cambiados) *cambiados = cuenta;
    return fichero.Vuelca() ? 0 : kDibujoNoEscrito;
  });
}
