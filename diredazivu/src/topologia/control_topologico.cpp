/*
 * Checks that the lines around each border's polygons carry one of that border's codes. Ejecuta
 * reads the rows, opens the task file and then the drawing, and takes the borders one by one: it
 * loads the topology against the drawing, then LineasxRecinto writes the error items and leaves
 * the area in area_total_ for the notice. The first result other than done stops the loop and is
 * what the caller gets.
 */
#include "topologia/control_topologico.h"

#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vfs/numbers.h"
#include "vfs/paths.h"

namespace {

constexpr char kModulo[] = "LineasxRecinto";

}  // namespace

bool lee_filas_topologicas(const std::string& ruta, FilasTopologicas& filas) {
  // Rows count by position and every line adds one, even a blank one, whose missing fields read as
  // empty texts.
  return lee_entrada_texto(ruta, [&filas](const Campos& campos) {
    auto fila = std::make_unique<CFilaTopologica>();
    fila->codigo = vfs::c_atoi(campos[0]);
    fila->ruta_topologia = campos[1];
    fila->ruta_tabla = campos[2];
    filas.push_back(std::move(fila));
  });
}

// unidades must be above 0, which ControlTopologico checks beforehand. With 1000 units a metre
// escala_ is 0.001.
CControlTopologico::CControlTopologico(int32_t unidades, int32_t desplazamiento)
    : escala_(1.0 / unidades), desplazamiento_(desplazamiento) {}

int CControlTopologico::Ejecuta(const std::string& ruta_parametros, const std::string& ruta_tareas) {
  // The rows must be read first: the check of the task path needs the file names they hold.
  if (!lee_filas_topologicas(ruta_parametros, filas_)) return kTopologicoParametrosNoLeidos;
  // The task file takes its name only when the check ends: a drawing that
  // does not open or is not read whole leaves the earlier one as it was.
  if (TareasSobreUnaEntrada(ruta_parametros, ruta_tareas) ||
      !tareas_.Abre(ruta_tareas, vfs::CrlfWriter::Mode::Replace, &consola_.carpetas)) {
    return kTopologicoTareasNoCreadas;
  }
  dibujo_.AvisaEn(&consola_.avisos);

  int resultado = kTopologicoHecho;
  // A parameter file without lines names no drawing file.
  if (filas_.empty() || !abre_para_leer(dibujo_, filas_[0]->ruta_topologia)) {
    tareas_.Descarta();
    return kTopologicoDibujoNoAbierto;
  }
  ruta_dibujo_ = filas_[0]->ruta_topologia;
  // Row 0 only names the drawing, so the borders start at 1.
  for (std::size_t i = 1; i < filas_.size() && resultado == kTopologicoHecho; ++i) {
    CBordeTopologico& borde = *filas_[i];
    // Loaded against dibujo_, because the arcs of its polygons are used as positions in
    // dibujo_.entidades.
    resultado = borde.topologia.Carga(dibujo_, borde.ruta_topologia, 0);
    if (resultado == kTopologicoHecho) resultado = LineasxRecinto(borde);
    if (resultado == kTopologicoHecho) {
      ItemTarea aviso;
      aviso.severidad = 0;
      aviso.modulo = kModulo;
      aviso.titulo = vfs::cformat("Area total %1.4f del borde=%d ", area_total_, borde.codigo);
      tareas_.MessageBox(aviso);
    }
  }
  // Items that never reached the disk leave no complete task file.
  if (!tareas_.Cierra() && resultado == kTopologicoHecho) resultado = kTopologicoTareasNoCreadas;
  return resultado;
}

bool CControlTopologico::TareasSobreUnaEntrada(const std::string& ruta_parametros,
                                               const std::string& ruta_tareas) const {
  std::vector<std::string> entradas = {ruta_parametros};
  for (std::size_t i = 0; i < filas_.size(); ++i) {
    const CBordeTopologico& fila = *filas_[i];
    // Line 1 names the drawing; the others a topology file and a table.
    if (i == 0) {
      entradas.push_back(fila.ruta_topologia);
    } else {
      // The topology is compared under the extension .top, whatever extension the row gives.
      entradas.push_back(vfs::change_extension(fila.ruta_topologia, ".top"));
      entradas.push_back(fila.ruta_tabla);
    }
  }
  return vfs::output_is_input({ruta_tareas}, entradas);
}

int CControlTopologico::LineasxRecinto(CBordeTopologico& borde) {
  std::vector<int32_t> codigos;
  if (lee_lista_codigos(borde.ruta_tabla.c_str(), codigos) != 0) return kTopologicoTablaNoLeida;
  // Reset for each border, so that its notice does not include the area of the one before.
  area_total_ = 0;
  ItemTarea error;
  // One item serves all the errors of the border; only the point and the entity change between
  // them.
  error.severidad = 2;
  error.modulo = kModulo;
  error.titulo = vfs::cformat("Error la entidad no tiene nigún código valido para éste recinto de borde=%d",
                              borde.codigo);
  for (const CPoligono& p : borde.topologia.poligonos) {
    if (!p.TieneCentroide()) continue;
    // An area takes the scale twice: at 1000 units a metre, 2,500,000 square units add 2.5 square
    // metres.
    area_total_ += p.AreaNeta() * escala_ * escala_;
    for (const int indice : p.arcos) {
      const CEntidad& linea = *dibujo_.entidades[static_cast<std::size_t>(indice)];
      // One listed code is enough. A line that bounds two polygons with centroids is tested, and
      // if need be reported, once for each.
      if (linea.BuscaCodigoEnLista(codigos) >= 0) continue;
      const vexo::Point& q = linea.puntos.front();
      tareas_.GotoPoint(error, punto_tarea_por_escala(q.x, q.y, q.z, escala_, desplazamiento_),
                        {DibujoTarea{ruta_dibujo_, {indice}}});
      ++errores_;
    }
  }
  return kTopologicoHecho;
}

int32_t ControlTopologico(char* parametros, char* tareas, int32_t* count, int32_t* unidades,
                          int32_t* desplazamiento) {
  // Declared outside the lambda so that the error count can still be read when the run is cut
  // short by an exception.
  std::unique_ptr<CControlTopologico> control;
  // Out of memory: the task file is closed with what was written.
  const int32_t resultado = protege(kTopologicoTareasNoCreadas, [&]() -> int32_t {
    if (unidades != nullptr && *unidades <= 0) return kTopologicoUnidadesNoValidas;
    // A null pointer stands for its default: 1 unit a metre, no offset.
    control = std::make_unique<CControlTopologico>(unidades == nullptr ? 1 : *unidades,
                                                   desplazamiento == nullptr ? 0 : *desplazamiento);
    return control->Ejecuta(texto_argumento(parametros), texto_argumento(tareas));
  });
  // Refused units leave control empty, and the count is then 0.
  if (count != nullptr) *count = control ? control->Errores() : 0;
  return resultado;
}
