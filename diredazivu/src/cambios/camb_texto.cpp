// CambTexto and CambTextoxmslink: texts replaced by new text entities.
#include <unordered_map>

#include "cambios/cambios.h"
#include "cambios/tabla_cambios.h"
#include "task/fichero_tareas.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/registros_vexo.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

// Appends a text entity like `viejo` (code, insertion point, links, size,
// justification, angle) holding `texto`, then marks the old record deleted.
Guardado sustituye_texto(CEntidad& viejo, const std::string& texto, int fd) {
  const int32_t* palabras = viejo.cabecera.words;
  const std::string codigo = viejo.Codigo();
  // The new entity takes everything but the text from the old one; a null result is reported as
  // refused and leaves the old record untouched.
  auto nuevo = nuevo_texto(codigo.c_str(), texto.c_str(), viejo.puntos.at(0), viejo.Enlaces(),
                           palabras[vexo::kWordSize], palabras[vexo::kWordJustification],
                           palabras[vexo::kWordAngle]);
  if (!nuevo) return Guardado::kRehusado;
  const Guardado anadido = clasifica_grabacion(nuevo->Anade(fd));
  // The old record is deleted only after the new one is stored, so a failed or refused append does
  // not lose the text.
  if (anadido != Guardado::kHecho) return anadido;
  return clasifica_grabacion(viejo.Borra(fd));
}

}  // namespace

int32_t CambTexto(const char* dibujo, const char* tabla) {
  constexpr int32_t kTablaNoAbierta = 1;
  constexpr int32_t kDibujoNoAbierto = 99;
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, dibujo)) return kDibujoNoAbierto;
    std::vector<FilaTabla> tabla_leida;
    if (!lee_tabla(tabla, tabla_leida)) return kTablaNoAbierta;
    struct Cambio {
      std::string patron;
      std::string nuevo;
    };
    // Rows are grouped by code but keep their table order, which decides between several patterns
    // for one code.
    std::unordered_map<int32_t, std::vector<Cambio>> por_codigo;
    for (FilaTabla& fila : tabla_leida) {
      int32_t codigo = 0;
      if (fila.empty() || !lee_numero(fila[0], codigo)) continue;  // blank or unreadable
      // Short rows are padded with empty fields and longer ones cut, so that fila[1] and fila[2]
      // can be read below. A row with a code alone gives an empty pattern and an empty new text.
      fila.resize(3);
      por_codigo[codigo].push_back({texto_de_dibujo(fila[1]), texto_de_dibujo(fila[2])});
    }

    // Replacements go to the descriptor and are not added to entidades, so the walk does not meet
    // its own new texts.
    for (auto& e : fichero.entidades) {
      if (!e->Viva() || e->Tipo() != vexo::kKindText) continue;
      auto it = por_codigo.find(vexo::code_number(e->cabecera));
      if (it == por_codigo.end()) continue;
      const std::string texto = e->DameTexto().value_or(std::string());
      for (const Cambio& c : it->second) {
        // Zero from compara_codigo means that the text does not fit the pattern, and the next row
        // is tried.
        if (compara_codigo(texto.c_str(), c.patron.c_str()) == 0) continue;
        // Only a failure stops the run. A refused replacement also reaches the break, so later
        // rows are not tried for that entity.
        if (sustituye_texto(*e, c.nuevo, fichero.descriptor) == Guardado::kFallo) {
          return kDibujoNoEscrito;
        }
        break;
      }
    }
    return 0;
  });
}

int32_t CambTextoxmslink(const char* dibujo, const char* tabla, const int32_t* unidades,
                         const int32_t* desplazamiento) {
  constexpr int32_t kTablaNoAbierta = 97;
  constexpr int32_t kDibujoNoAbierto = 98;
  constexpr int32_t kTareasNoCreadas = 99;
  return protege(kDibujoNoAbierto, [&]() -> int32_t {
    // Both arguments are optional: null stands for a unit of 1 and an offset of 0.
    const double u = unidades ? *unidades : 1;
    const double d = desplazamiento ? *desplazamiento : 0;
    const std::string ruta = texto_argumento(dibujo);
    CFicheroVexo fichero;
    if (dibujo == nullptr || !abre_para_editar(fichero, ruta)) return kDibujoNoAbierto;
    CFicheroTareas tareas;
    const std::string ruta_tareas = ruta + ".task.xml";
    const std::vector<std::string> entradas = {ruta, tabla == nullptr ? "" : tabla};
    // The task file takes its name from the drawing: "plano" gives "plano.task.xml". The
    // comparison with the inputs has to come before Abre, so that a change table of that very name
    // is refused instead of being opened for output.
    if (vfs::output_is_input({ruta_tareas}, entradas) || !tareas.Abre(ruta_tareas)) return kTareasNoCreadas;
    std::vector<FilaNumerica> filas;
    if (!lee_tabla_numerica(tabla, 2, filas)) {
      // The task file is already open when the table turns out unreadable, so it is closed before
      // returning.
      tareas.Cierra();
      return kTablaNoAbierta;
    }
    std::unordered_map<int32_t, int16_t> tabla_de_codigo;  // first row of each code
    for (const FilaNumerica& f : filas) {
      if (f[0] != 0) tabla_de_codigo.try_emplace(f[0], static_cast<int16_t>(f[1]));
    }

    for (std::size_t i = 0; i < fichero.entidades.size(); ++i) {
      CEntidad& e = *fichero.entidades[i];
      if (!e.Viva() || e.Tipo() != vexo::kKindText) continue;
      auto it = tabla_de_codigo.find(vexo::code_number(e.cabecera));
      if (it == tabla_de_codigo.end()) continue;
      const auto enlaces = e.Enlaces();
      // Replaced only when the entity has exactly one link and it points to the table given for
      // its code. The new text is the link's key in decimal: mslink 1234 gives "1234".
      if (enlaces.size() == 1 && enlaces[0].table == it->second) {
        const std::string clave = vfs::cformat("%d", enlaces[0].mslink);
        if (sustituye_texto(e, clave, fichero.descriptor) == Guardado::kFallo) {
          return kDibujoNoEscrito;
        }
        // A refused replacement also ends here, with no task item.
        continue;
      }
      ItemTarea item;
      item.severidad = 2;
      item.fichero = ruta;
      // Two cases are left: a single link to some other table, or a number of links other than
      // one, none included.
      if (enlaces.size() == 1) {
        item.modulo = "Velantra Control de Bordes";
        item.titulo = "El centroide no tiene un enlace con su tabla geographics";
      } else {
        item.modulo = "CambTextoxmslink";
        item.titulo = "El centroide tiene un numero erroneo de atributos";
      }
      const vexo::Point& p = e.puntos.at(0);
      // The item refers to the entity by its index in entidades, which replacements do not shift.
      // The point is its first one, passed on with the unit and the offset.
      tareas.GotoPoint(item, punto_tarea_por_unidades(p.x, p.y, p.z, u, d),
                       {DibujoTarea{ruta, {static_cast<int32_t>(i)}}});
    }
    // Closing can fail after texts have been replaced, so 99 here does not mean that the drawing
    // is unchanged.
    return tareas.Cierra() ? 0 : kTareasNoCreadas;
  });
}
