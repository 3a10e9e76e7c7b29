// Code and link listings.
#include "bd/listados.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bd/conexion_bd.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/fichero_vexo.h"
#include "vfs/line_reader.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace {

// Writes two text listings from drawing files: the catalogue codes one drawing uses, and the
// attribute links of a list of drawings. Both exports refuse an output that is one of their
// inputs, then load the entities and skip those not alive. BinInfo matches catalogue rows held in
// memory against the set of codes seen in the drawing, while ListaAtributos gathers the links of
// all drawings before it prints them. Exceptions stop at the exports and become status 4.
struct FilaCatalogo {
  bool presente = false;
  int32_t codigo = 0;
  std::string descripcion;
};

int32_t escribe_listado_codigos(vfs::CrlfWriter& listado, const char* ruta_bin, const char* ruta_modelo) {
  CFicheroVexo fichero;
  if (!fichero.AbreParaLeer(ruta_bin)) {
    listado.printf("ERRO: No se puede abrir el archivo... %s\n", ruta_bin);
    // Part of a drawing lists no code of it: where and why reading stopped.
    if (fichero.Danado()) listado.write(aviso_dibujo_danado(ruta_bin, fichero.FinDeCarga()));
    return 1;
  }
  CConexionBD modelo;
  if (!modelo.Abre(ruta_modelo, "Admin", "")) {
    listado.printf("ERRO: No se pudo abrir la Base de Datos=%s\n", ruta_modelo != nullptr ? ruta_modelo : "");
    return 3;
  }
  static const char kConsulta[] = "SELECT MSLINK,Descripcion FROM Catalogo";
  std::vector<FilaCatalogo> filas;
  {
    jet::Recordset rs;
    bool leido = modelo.AbreConsulta(kConsulta, rs, 8);
    for (; leido && !rs.eof(); rs.move_next()) {
      filas.push_back({false, vfs::c_atoi(texto_campo(rs.field(0)).c_str()), texto_campo(rs.field(1))});
    }
    // The loop can also end because reading failed partway; without this check a shortened
    // catalogue would pass for a whole one.
    if (leido && !rs.error().empty()) {
      std::printf("%s\n", rs.error().c_str());
      leido = false;
    }
    if (!leido) {
      listado.printf("ERROR: No se pudo ejecutar la consulta SQL %s\n", kConsulta);
      return 4;
    }
  }
  // Codes of the live entities, then one look-up per catalogue row.
  std::unordered_set<int32_t> presentes;
  std::vector<CFilaCodigo> codigos;
  for (const auto& entidad : fichero.entidades) {
    if (!entidad->Viva()) continue;
    entidad->DameCodigos(codigos);
    // Codes are compared as numbers because the catalogue side was read with c_atoi; the set keeps
    // one copy however many entities carry the code.
    for (const CFilaCodigo& c : codigos) presentes.insert(vexo::code_number(c.codigo));
  }
  fichero.Cierra();
  // Two catalogue rows with the same code print two lines; a drawing code that the catalogue lacks
  // prints none.
  for (const FilaCatalogo& f : filas) {
    if (presentes.count(f.codigo) != 0) listado.printf("%d   %s\n", f.codigo, f.descripcion.c_str());
  }
  return 0;
}

}  // namespace

int32_t BinInfo(const char* ruta_bin, const char* ruta_modelo) {
  if (ruta_bin == nullptr || ruta_bin[0] == '\0') return 2;
  try {
    vfs::CrlfWriter listado;
    const std::string ruta_listado = cambia_extension(std::string_view(ruta_bin), ".inf");
    const std::vector<std::string> entradas = {ruta_bin, ruta_modelo == nullptr ? "" : ruta_modelo};
    if (vfs::output_is_input({ruta_listado}, entradas) || !listado.open(ruta_listado)) return 2;
    int32_t r = escribe_listado_codigos(listado, ruta_bin, ruta_modelo);
    // A failed close turns success into 2 but keeps an earlier 1, 3 or 4, which names the first
    // failure.
    if (!listado.close() && r == 0) r = 2;
    return r;
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 4;
  } catch (...) {
    return 4;
  }
}

int32_t ListaAtributos(const char* ruta_lista, const char* ruta_salida) {
  try {
    // The list is read whole first: the output must be none of the files it
    // names, nor the list itself.
    vfs::LineReader lista;
    const bool lista_abierta = ruta_lista != nullptr && lista.open(ruta_lista);
    std::vector<std::string> entradas;
    std::string ruta;
    while (lista_abierta && lista.next(ruta)) entradas.push_back(ruta);
    lista.close();
    if (lista_abierta) entradas.push_back(ruta_lista);

    vfs::CrlfWriter salida;
    // Tested before the list's own failure, so an output that cannot be opened gives 4 even when
    // the list did not open either.
    if (ruta_salida == nullptr || vfs::output_is_input({ruta_salida}, entradas) || !salida.open(ruta_salida)) {
      return 4;
    }
    if (!lista_abierta) {
      salida.close();
      return 5;
    }
    // Takes the list's own path back off, leaving the drawings. The vector is not empty here,
    // since that path was added when the list opened.
    entradas.pop_back();
    std::vector<std::pair<int32_t, int32_t>> pares;
    for (const std::string& ruta : entradas) {
      CFicheroVexo fichero;
      if (!fichero.AbreParaLeer(ruta)) {
        salida.write_line("ERROR no se pudo abrir:" + ruta);
        if (fichero.Danado()) salida.write(aviso_dibujo_danado(ruta, fichero.FinDeCarga()));
        continue;
      }
      salida.write_line(ruta);
      for (const auto& entidad : fichero.entidades) {
        if (!entidad->Viva()) continue;
        for (const CEnlace& enlace : entidad->Enlaces()) {
          if (enlace.table > 2) pares.emplace_back(enlace.table, enlace.mslink);
        }
      }
    }
    // unique drops only neighbouring equals, so the sort must come first: (5,7), (3,9), (5,7) is
    // sorted to (3,9), (5,7), (5,7) and ends as (3,9), (5,7).
    std::sort(pares.begin(), pares.end());
    pares.erase(std::unique(pares.begin(), pares.end()), pares.end());
    salida.write_line("TABLA    MSLINK ");
    for (const auto& [tabla, mslink] : pares) salida.printf("%9d %12d\n", tabla, mslink);
    return salida.close() ? 0 : 4;
  } catch (const std::exception& e) {
    std::printf("%s\n", e.what());
    return 4;
  } catch (...) {
    return 4;
  }
}
