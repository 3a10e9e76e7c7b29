#include "utilidades/edicion_dibujo.h"

#include <cstdio>
#include <string_view>

#include "texto/texto_entrada.h"
#include "vfs/numbers.h"

bool abre_para_editar(CFicheroVexo& fichero, const std::string& ruta) {
  if (!fichero.Abre(ruta)) return false;
  if (!fichero.Danado()) return true;
  avisa_dibujo_danado(ruta);
  return false;
}

PasadaBruta::Apertura abre_pasada_para_editar(PasadaBruta& pasada, const std::string& ruta, vfs::Access acceso) {
  if (ruta.empty()) return PasadaBruta::Apertura::kNoAbierta;
  const PasadaBruta::Apertura a = pasada.Abre(ruta, acceso);
  if (a == PasadaBruta::Apertura::kDanada) avisa_dibujo_danado(ruta);
  return a;
}

std::string aviso_dibujo_danado(const std::string& ruta) {
  return "ERROR: El fichero " + ruta + " est\xc3\xa1 da\xc3\xb1" "ado y no se modifica\n";
}

namespace {

std::string motivo_de_dano(const vexo::LoadEnd& fin) {
  if (fin.read_error) return vfs::cformat("no se pudo leer a partir del byte %zu", fin.offset);
  if (fin.cut == vexo::CutIn::kHeader) {
    return vfs::cformat("termina dentro de la cabecera del registro del byte %zu", fin.cut_offset);
  }
  if (fin.cut != vexo::CutIn::kNone) {
    return vfs::cformat("termina dentro del registro del byte %zu, a sus %s les faltan bytes", fin.cut_offset,
                        fin.cut == vexo::CutIn::kPoints ? "puntos" : "enlaces");
  }
  switch (fin.result) {
    case vexo::kNoPoints: return vfs::cformat("el registro del byte %zu no tiene puntos", fin.offset);
    case vexo::kTooManyPoints:
      return vfs::cformat("el registro del byte %zu tiene m\xc3\xa1s de %d puntos", fin.offset, vexo::kMaxPoints);
    case vexo::kBadKind: return vfs::cformat("el registro del byte %zu es de un tipo no v\xc3\xa1lido", fin.offset);
    case vexo::kBadStatus:
      return vfs::cformat("el registro del byte %zu tiene un estado no v\xc3\xa1lido", fin.offset);
    default: break;
  }
  return vfs::cformat("los bytes desde el %zu hasta el %zu no forman un registro", fin.offset, fin.size);
}

}  // namespace

std::string aviso_dibujo_danado(const std::string& ruta, const vexo::LoadEnd& fin) {
  return "ERROR: El fichero " + ruta + " est\xc3\xa1 da\xc3\xb1" "ado: " + motivo_de_dano(fin) +
         "; la carga se detuvo en el byte " + std::to_string(fin.offset) + " de " + std::to_string(fin.size) +
         " y no se traduce\n";
}

void avisa_dibujo_danado(const std::string& ruta) {
  std::fputs(aviso_dibujo_danado(ruta).c_str(), stdout);
  std::fflush(stdout);
}

Guardado clasifica_grabacion(int resultado) {
  switch (resultado) {
    case kGrabado: return Guardado::kHecho;
    case kRegistroIlegible:
    case kFalloDeEscritura: return Guardado::kFallo;
    default: return Guardado::kRehusado;
  }
}

namespace {

bool reemplazable(const CEntidad& entidad) {
  return entidad.offset >= 0 &&
         (entidad.Tipo() == vexo::kKindLine || entidad.Tipo() == vexo::kKindText);
}

}  // namespace

Guardado guarda_en_sitio(CEntidad& entidad, CFicheroVexo& fichero) {
  const int r = fichero.Graba(entidad);
  if (r != kOtroNumeroDePuntos && r != kOtroNumeroDeEnlaces) return clasifica_grabacion(r);
  return guarda_reemplazando(entidad, fichero);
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
  std::string nueva = ruta_con_extension(ruta, extension);
  if (ruta != nullptr) cambia_extension(ruta, extension);  // in place only when it fits
  return nueva;
}
