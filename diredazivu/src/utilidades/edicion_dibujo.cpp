/*
 * Opens drawings, stores changed entities and prepares path arguments for the exports. A damaged
 * drawing is reported on the console by the opening functions, and the caller still gets the
 * failure. Write results are reduced by clasifica_grabacion to done, refused or failed, and the
 * replacing functions first ask reemplazable, so an unsuitable entity is refused before the file
 * is touched.
 */
#include "utilidades/edicion_dibujo.h"

#include <cstdio>
#include <string_view>

#include "texto/texto_entrada.h"
#include "vfs/numbers.h"

bool abre_para_editar(CFicheroVexo& fichero, const std::string& ruta) {
  if (fichero.Abre(ruta)) return true;
  if (fichero.Danado()) avisa_dibujo_danado(ruta, fichero.FinDeCarga());
  return false;
}

bool abre_para_leer(CFicheroVexo& fichero, const std::string& ruta) {
  if (fichero.AbreParaLeer(ruta)) return true;
  if (fichero.Danado()) avisa_dibujo_danado(ruta, fichero.FinDeCarga());
  return false;
}

PasadaBruta::Apertura abre_pasada_para_editar(PasadaBruta& pasada, const std::string& ruta, vfs::Access acceso) {
  if (ruta.empty()) return PasadaBruta::Apertura::kNoAbierta;
  const PasadaBruta::Apertura a = pasada.Abre(ruta, acceso);
  if (a == PasadaBruta::Apertura::kDanada) avisa_dibujo_danado(ruta, pasada.FinDeCarga());
  return a;
}

void avisa_dibujo_danado(const std::string& ruta, const vexo::LoadEnd& fin) {
  std::fputs(aviso_dibujo_danado(ruta, fin).c_str(), stdout);
  std::fflush(stdout);
}

Guardado clasifica_grabacion(int resultado) {
  switch (resultado) {
    case kGrabado: return Guardado::kHecho;
    case kRegistroIlegible:
    case kFalloDeEscritura: return Guardado::kFallo;
    // Any result not listed above counts as a refusal, so a caller that stops only on kFallo goes
    // on with its next entity.
    default: return Guardado::kRehusado;
  }
}

namespace {

// An entity with a negative offset has no stored record that could be marked deleted, so it cannot
// be replaced.
bool reemplazable(const CEntidad& entidad) {
  return entidad.offset >= 0 &&
         (entidad.Tipo() == vexo::kKindLine || entidad.Tipo() == vexo::kKindText);
}

}  // namespace

Guardado guarda_en_sitio(CEntidad& entidad, CFicheroVexo& fichero) {
  const int r = fichero.Graba(entidad);
  // Only a different number of points or links leads to a replacement; any other result, failures
  // included, is final.
  if (r != kOtroNumeroDePuntos && r != kOtroNumeroDeEnlaces) return clasifica_grabacion(r);
  return guarda_reemplazando(entidad, fichero);
}

Guardado guarda_codigos(CEntidad& entidad, CFicheroVexo& fichero) {
  // There is no fallback here: the count mismatches that guarda_en_sitio answers by replacing the
  // record come back as kRehusado.
  return clasifica_grabacion(fichero.Graba(entidad, false));
}

Guardado guarda_reemplazando(CEntidad& entidad, CFicheroVexo& fichero) {
  if (!reemplazable(entidad)) return Guardado::kRehusado;
  return clasifica_grabacion(fichero.Reemplaza(entidad));
}

Guardado guarda_con_codigos(CEntidad& entidad, CFicheroVexo& fichero, const std::vector<CFilaCodigo>& filas) {
  if (!reemplazable(entidad)) return Guardado::kRehusado;
  return clasifica_grabacion(fichero.Reemplaza(entidad, &filas));
}

Guardado guarda_reemplazando(CEntidad& entidad, int fd) {
  if (!reemplazable(entidad)) return Guardado::kRehusado;
  return clasifica_grabacion(entidad.Reemplaza(fd));
}

Guardado guarda_con_codigos(CEntidad& entidad, int fd, const std::vector<CFilaCodigo>& filas) {
  if (!reemplazable(entidad)) return Guardado::kRehusado;
  return clasifica_grabacion(entidad.ReemplazaConCodigos(fd, filas));
}

std::string texto_argumento(const char* ruta) { return ruta ? std::string(ruta) : std::string(); }

std::string ruta_con_extension(const char* ruta, const char* extension) {
  if (ruta == nullptr) return {};
  std::string_view dada(ruta);
  while (!dada.empty() && dada.back() == ' ') dada.remove_suffix(1);
  return cambia_extension(dada, extension);
}

std::string pon_extension_argumento(char* ruta, const char* extension) {
  // The copy is taken first because the next step may rewrite the buffer it is read from. A null
  // path gives an empty string.
  std::string nueva = ruta_con_extension(ruta, extension);
  if (ruta != nullptr) cambia_extension(ruta, extension);  // in place only when it fits
  return nueva;
}
