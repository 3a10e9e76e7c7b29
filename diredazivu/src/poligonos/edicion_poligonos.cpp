/*
 * Carries out single edits on a loaded drawing and reduces their storage results to done, skipped
 * or failed. A replacement clones the live entity, changes the clone, saves it through the
 * descriptor and only then marks the loaded entity deleted. Callers share that in-memory status:
 * an entity replaced once is skipped when a later step meets it again. The rest are console
 * messages that pass a status through, and readers for codes and table texts.
 */
#include "poligonos/edicion_poligonos.h"

#include <cstdio>

#include "cambios/tabla_cambios.h"
#include "texto/texto_entrada.h"
#include "utilidades/edicion_dibujo.h"
#include "vexo/registros_vexo.h"
#include "vfs/numbers.h"

namespace {

Edicion edicion_de(Guardado g) {
  switch (g) {
    case Guardado::kHecho: return Edicion::kHecha;
    case Guardado::kRehusado: return Edicion::kOmitida;
    case Guardado::kFallo: return Edicion::kFallo;
  }
  // A value outside the three cases counts as a failure, so it cannot pass for a finished edit.
  return Edicion::kFallo;
}

// A copy that names the loaded entity's record.
std::unique_ptr<CEntidad> copia_de(const CEntidad& entidad) {
  auto copia = entidad.Clona();
  // The save functions get only the copy and the descriptor, so this offset is their link to the
  // old record.
  copia->offset = entidad.offset;
  return copia;
}

}  // namespace

int32_t escritura_fallida(const CFicheroVexo& fichero) {
  std::printf("ERROR: No se pudo escribir el fichero %s\n", fichero.ruta.c_str());
  std::fflush(stdout);
  return kEscrituraFallida;
}

int32_t no_se_puede_abrir(const std::string& ruta, int32_t estado) {
  std::printf("ERROR: No se puede abrir el fichero %s\n", ruta.c_str());
  std::fflush(stdout);
  return estado;
}

int32_t no_se_puede_leer(const CFicheroVexo& fichero, int32_t estado) {
  if (!fichero.Danado()) return no_se_puede_abrir(fichero.ruta, estado);
  avisa_dibujo_danado(fichero.ruta, fichero.FinDeCarga());
  return estado;
}

Edicion anade(CFicheroVexo& fichero, CEntidad& nueva) {
  return edicion_de(clasifica_grabacion(nueva.Anade(fichero.descriptor)));
}

Edicion graba(CFicheroVexo& fichero, CEntidad& entidad) {
  return edicion_de(guarda_en_sitio(entidad, fichero));
}

Edicion borra(CFicheroVexo& fichero, CEntidad& entidad) {
  if (borra_registro(entidad.offset, fichero.descriptor) != kGrabado) return Edicion::kFallo;
  // Changed after the file write succeeded; on failure the entity stays live in memory, as in the
  // file.
  entidad.cabecera.status = vexo::kStatusDeleted;
  return Edicion::kHecha;
}

Edicion reemplaza(CFicheroVexo& fichero, CEntidad& entidad, const std::function<bool(CEntidad&)>& cambia) {
  if (!entidad.Viva()) return Edicion::kOmitida;
  auto copia = copia_de(entidad);
  if (!cambia(*copia)) return Edicion::kOmitida;
  const Edicion e = edicion_de(guarda_reemplazando(*copia, fichero.descriptor));
  if (e == Edicion::kHecha) entidad.cabecera.status = vexo::kStatusDeleted;
  return e;
}

Edicion reemplaza_con_codigos(CFicheroVexo& fichero, CEntidad& entidad, const std::vector<CFilaCodigo>& filas) {
  if (!entidad.Viva()) return Edicion::kOmitida;
  auto copia = copia_de(entidad);
  const Edicion e = edicion_de(guarda_con_codigos(*copia, fichero.descriptor, filas));
  if (e == Edicion::kHecha) entidad.cabecera.status = vexo::kStatusDeleted;
  return e;
}

bool lee_codigos(const char* ruta, std::vector<int32_t>& codigos) {
  if (ruta == nullptr) return false;
  // Values are appended, so codes already in the vector stay.
  return lee_entrada_texto(ruta, [&](const Campos& campos) { codigos.push_back(vfs::c_atoi(campos[0])); });
}

std::string texto_de_tabla(const std::string& campo, std::size_t maximo) {
  std::string texto = texto_de_dibujo(campo);
  // The cut comes after the conversion, so the limit applies to the bytes of the drawing text.
  if (texto.size() > maximo) texto.resize(maximo);
  return texto;
}

std::string codigo_de_argumento(const char* codigo) {
  std::string c = codigo != nullptr ? codigo : "";
  if (c.size() > 6) c.resize(6);
  return c;
}
