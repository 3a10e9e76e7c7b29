/*
 * Runs a control on one drawing and writes its findings as items of a task file. ejecuta_control
 * checks the arguments, opens the drawing, reads the code lists and opens the task file, then
 * hands all three to the control's body. The body adds items through Item and Zoom, which share
 * one count; a body that corrects the drawing calls EscribeDibujo after its last item.
 */
#include "controles/salida_control.h"

#include <memory>

#include "texto/texto_entrada.h"
#include "utilidades/avisos.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/paths.h"

namespace {

ItemTarea item_de(int severidad, const std::string& modulo, const std::string& titulo) {
  ItemTarea item;
  item.severidad = severidad;
  item.modulo = modulo;
  item.titulo = titulo;
  return item;
}

}  // namespace

void SalidaControl::Item(int severidad, const std::string& titulo, const vexo::Point& p,
                         const std::vector<int32_t>& entidades) {
  const PuntoTarea punto = punto_tarea_por_escala(p.x, p.y, p.z, escala_, desplazamiento_);
  const ItemTarea item = item_de(severidad, modulo_, titulo);
  if (entidades.empty()) {
    tareas_.GotoPoint(item, punto);
  } else {
    tareas_.GotoPoint(item, punto, {DibujoTarea{ruta_dibujo_, entidades}});
  }
  ++cuenta;
}

void SalidaControl::Zoom(int severidad, const std::string& titulo, const std::vector<int32_t>& entidades) {
  tareas_.ZoomEntity(item_de(severidad, modulo_, titulo), DibujoTarea{ruta_dibujo_, entidades});
  ++cuenta;
}

int32_t SalidaControl::EscribeDibujo(CFicheroVexo& dibujo) {
  // Prepara goes before Vuelca so that a failure here can still drop the corrections held back in
  // the drawing. In the other order the drawing could change without its report.
  if (!tareas_.Prepara()) {
    dibujo.Descarta();
    return kControlTareasNoCreadas;
  }
  // On success the task file is left for Cierra in ejecuta_control to finish.
  if (dibujo.Vuelca()) return kControlHecho;
  // Corrections that did not reach the drawing are not reported as made.
  tareas_.Descarta();
  return kDibujoNoEscrito;
}

int32_t ejecuta_control(
    const EntradaControl& entrada, int32_t* cuenta, bool cuenta_al_final,
    const std::function<int32_t(CFicheroVexo&, std::vector<std::vector<int32_t>>&, SalidaControl&)>& cuerpo) {
  // With cuenta_al_final a failed run leaves *cuenta as the caller had it; otherwise a run refused
  // early reports 0.
  if (cuenta != nullptr && !cuenta_al_final) *cuenta = 0;
  // Declared outside the lambda so that it outlives an exception thrown by the body and can still
  // be closed below.
  std::unique_ptr<SalidaControl> salida;
  AvisosEnConsola consola;
  const int32_t resultado = protege(kControlTareasNoCreadas, [&]() -> int32_t {
    // SalidaControl takes 1.0 / unidades as its scale, so 0 has to be refused before one is made.
    if (entrada.unidades == nullptr || *entrada.unidades <= 0) return kControlArgumentoInvalido;
    for (const int32_t* d : entrada.divisores) {
      if (d == nullptr || *d <= 0) return kControlArgumentoInvalido;
    }
    const std::string ruta = texto_argumento(entrada.dibujo);
    std::vector<std::string> entradas = {ruta};
    for (const char* lista : entrada.listas) entradas.push_back(texto_argumento(lista));
    // A task path that names the drawing or one of the lists is refused before Abre could truncate
    // or replace that input.
    if (vfs::output_is_input({entrada.tareas}, entradas)) return kControlTareasNoCreadas;
    // A control that corrects the drawing must be able to report each
    // correction: refused before anything changes.
    if (entrada.escribe_dibujo && !CFicheroTareas::PuedeNombrar(ruta)) return kControlTareasNoCreadas;
    CFicheroVexo dibujo;
    dibujo.AvisaEn(&consola.avisos);
    const bool abierto = entrada.escribe_dibujo ? abre_para_editar(dibujo, ruta) : abre_para_leer(dibujo, ruta);
    if (ruta.empty() || !abierto) return kControlDibujoNoAbierto;
    // Its corrections wait for EscribeDibujo, however many they are.
    if (entrada.escribe_dibujo) dibujo.RetieneEscrituras();
    std::vector<std::vector<int32_t>> listas(entrada.listas.size());
    for (std::size_t i = 0; i < listas.size(); ++i) {
      // Lists keep their position: listas[i] holds the codes of entrada.listas[i], and the body
      // relies on that order.
      if (entrada.listas[i] == nullptr || lee_lista_codigos(entrada.listas[i], listas[i]) != 0) {
        return kControlListaNoLeida;
      }
    }
    salida = std::make_unique<SalidaControl>(ruta, entrada.modulo, *entrada.unidades,
                                             entrada.desplazamiento == nullptr ? 0 : *entrada.desplazamiento);
    // The task file is opened last, so a failure in any step above leaves the previous one as it
    // was.
    if (entrada.tareas.empty() || !salida->Abre(entrada.tareas, entrada.escribe_dibujo, &consola.carpetas)) {
      return kControlTareasNoCreadas;
    }
    int32_t r = cuerpo(dibujo, listas, *salida);
    // A failed close only replaces a success; an error code from the body is kept.
    if (!salida->Cierra() && r == kControlHecho) r = kControlTareasNoCreadas;
    if (cuenta != nullptr && (!cuenta_al_final || r == kControlHecho)) *cuenta = salida->cuenta;
    return r;
  });
  if (salida) salida->Cierra();  // after an exception: what was written stays readable
  return resultado;
}
