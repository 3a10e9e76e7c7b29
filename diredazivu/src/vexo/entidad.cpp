/*
 * Loads a drawing record from a descriptor or from memory, refreshes its derived fields and writes
 * it back, with the codec doing the byte layout. The offset ties an entity to its stored record,
 * and -1 means it has none. Loading or writing also notes the stored kind and counts, which a
 * gathering writer can check without reading the file. An edit that keeps both counts can be
 * rewritten in place; otherwise the entity is appended and the old record is then marked deleted.
 */
#include "vexo/entidad.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "texto/texto_entrada.h"
#include "vexo/es_descriptor.h"
#include "vexo/reloj_vexo.h"

CEntidad::CEntidad() = default;

CEntidad::CEntidad(const AsignadorPuntos<vexo::Point>& asignador) : puntos(asignador) {}

CEntidad::CEntidad(const vexo::Header& cab, std::span<const vexo::Point> pts,
                   std::span<const CEnlace> enl)
    : cabecera(cab), enlaces(enl.begin(), enl.end()) {
  cabecera.status = vexo::kStatusLive;
  if (cabecera.kind == vexo::kKindLine) {
    for (const vexo::Point& p : pts) {
      if (puntos.empty() || p != puntos.back()) puntos.push_back(p);
    }
    // Capped, not wrapped: 65537 points would wrap to a count of 1, while 65535 is over the limit
    // and CabeEnFormato refuses it.
    cabecera.point_count = static_cast<uint16_t>(std::min<std::size_t>(puntos.size(), UINT16_MAX));
  } else if (cabecera.kind == vexo::kKindText) {
    std::size_t n = cabecera.point_count;
    puntos.assign(pts.begin(), pts.begin() + std::min(n, pts.size()));
    // When fewer points are given than the header counts, the rest are value-initialised, so held
    // and counted points agree.
    puntos.resize(n);
  }
  Actualiza(true);
}

// The copy starts without a stored record: offset is -1 and the guardado_ fields keep their
// defaults, so saving it cannot overwrite the original's record.
CEntidad::CEntidad(const CEntidad& otra)
    : cabecera(otra.cabecera), puntos(otra.puntos), enlaces(otra.enlaces), offset(-1) {
  hijos.reserve(otra.hijos.size());
  for (const auto& h : otra.hijos) hijos.push_back(h ? h->Clona() : nullptr);
}

CEntidad::~CEntidad() = default;

std::unique_ptr<CEntidad> CEntidad::Clona() const {
  return std::unique_ptr<CEntidad>(new CEntidad(*this));
}

std::span<const CEnlace> CEntidad::Enlaces() const {
  // The vector may hold more links than the header counts, or fewer; the smaller number keeps the
  // span inside the vector.
  return std::span<const CEnlace>(enlaces).first(
      std::min<std::size_t>(cabecera.link_count, enlaces.size()));
}

// ---- reading -----------------------------------------------------------------

int CEntidad::Lee(int fd) {
  off_t posicion = ::lseek(fd, 0, SEEK_CUR);
  // Offsets are kept in 32 bits, so a record starting beyond INT32_MAX is not read; a descriptor
  // that cannot seek ends here too.
  if (posicion < 0 || posicion > INT32_MAX) return vexo::kNothingRead;
  offset = static_cast<int32_t>(posicion);
  // Read the header, then as much of the body as its counts announce; the
  // codec decides on what was read, exactly as on a file held in memory.
  std::vector<unsigned char> bytes(vexo::kHeaderSize);
  std::size_t leidos = lee_todo(fd, bytes.data(), vexo::kHeaderSize);
  if (leidos == vexo::kHeaderSize) {
    vexo::Header h;
    vexo::decode_status_block(bytes.data(), h);
    // The counts are trusted for sizing only when kind, status and point count are valid; any
    // other record reaches the codec as its header alone.
    bool con_cuerpo = (h.kind == vexo::kKindLine || h.kind == vexo::kKindText) &&
                      (h.status == vexo::kStatusLive || h.status == vexo::kStatusDeleted) &&
                      h.point_count >= 1 && h.point_count <= vexo::kMaxPoints;
    if (con_cuerpo) {
      // No room for more than the file holds: a record cut short by the
      // end of the file is read without a buffer of all its counts.
      std::size_t cuerpo = vexo::record_size(h) - vexo::kHeaderSize;
      struct stat st;
      const off_t despues = posicion + static_cast<off_t>(vexo::kHeaderSize);
      // If the counts announce 100 body bytes and 40 remain in the file, 40 are asked for; for
      // anything but a regular file the announced size stands.
      if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        cuerpo = st.st_size > despues ? std::min<std::size_t>(cuerpo, st.st_size - despues) : 0;
      bytes.resize(vexo::kHeaderSize + cuerpo);
      leidos += lee_todo(fd, bytes.data() + vexo::kHeaderSize, cuerpo);
    }
  }
  // Cut to what was really read, so that the codec sees a short record as short and not as padded
  // with zeros.
  bytes.resize(leidos);
  const int r = vexo::read_record(bytes, 0, cabecera, puntos, enlaces).result;
  if (r == vexo::kRead) AnotaGuardado();
  return r;
}

int CEntidad::LeeDe(std::span<const unsigned char> datos, std::size_t desde,
                    vexo::ReadInfo* info) {
  if (desde > INT32_MAX) {
    // A caller's info is reset on refusal, so it does not keep the end of an earlier record.
    if (info) *info = vexo::ReadInfo{};
    return vexo::kNothingRead;
  }
  offset = static_cast<int32_t>(desde);
  vexo::ReadInfo r = vexo::read_record(datos, desde, cabecera, puntos, enlaces);
  if (r.result == vexo::kRead) AnotaGuardado();
  if (info) *info = r;
  return r.result;
}

// ---- extents ------------------------------------------------------------------

void CEntidad::Actualiza(bool sello) {
  if (cabecera.kind == vexo::kKindLine) {
    if (puntos.empty()) return;
    if (sello) {
      // One reading of the clock serves both words, so date and time belong to the same moment
      // even around midnight.
      FechaHoraVexo ahora = ahora_vexo();
      cabecera.words[vexo::kWordDate] = fecha_vexo(ahora);
      cabecera.words[vexo::kWordTime] = hora_vexo(ahora);
    }
    cabecera.extents = vexo::point_extents(puntos);
  } else if (cabecera.kind == vexo::kKindText) {
    std::string texto = vexo::text_of(puntos);
    // Tested before the trim: a text that the trim empties still goes on and gets extents for
    // length 0.
    if (texto.empty()) return;
    quita_blancos(texto);
    // A block full to its last byte cannot take a terminator once trimmed
    // text is this long: it is left as it lies.
    if (vexo::put_text(puntos, texto)) {
      // The block may change size with the trimmed text, and CabeEnFormato refuses an entity whose
      // count differs from the points held.
      cabecera.point_count = static_cast<uint16_t>(puntos.size());
    }
    bool arroba = !texto.empty() && texto[0] == '@';
    cabecera.extents =
        vexo::text_extents(puntos[0], cabecera.words[vexo::kWordSize],
                           cabecera.words[vexo::kWordAngle], texto.size(), arroba);
  }
}

// ---- writing ------------------------------------------------------------------

bool CEntidad::CabeEnFormato() const {
  const vexo::Header& h = cabecera;
  if (h.point_count < 1 || h.point_count > vexo::kMaxPoints) return false;
  // A header-only record passes on its point count alone; its status, code and links are not
  // looked at.
  if (h.kind == vexo::kKindHeaderOnly) return true;
  if (h.kind != vexo::kKindLine && h.kind != vexo::kKindText) return false;
  if (h.status != vexo::kStatusLive && h.status != vexo::kStatusDeleted) return false;
  if (h.code[vexo::kHeaderCodeField - 1] != '\0') return false;  // a 7-character code
  // Points must match the count exactly, whereas surplus links are allowed, since the record's
  // links are the first link_count.
  return puntos.size() == h.point_count && enlaces.size() >= h.link_count;
}

void CEntidad::CodificaEn(std::vector<unsigned char>& salida) const {
  vexo::encode_record(cabecera, puntos, enlaces, salida);
}

int CEntidad::AnadeSinActualizar(int fd) {
  if (!CabeEnFormato()) return kFueraDeFormato;
  std::vector<unsigned char> registro;
  CodificaEn(registro);
  return anade_todo(fd, registro.data(), registro.size()) ? kGrabado : kFalloDeEscritura;
}

int CEntidad::Anade(int fd) {
  Actualiza(false);
  return AnadeSinActualizar(fd);
}

namespace {

// The record being written, reused from call to call.
std::vector<unsigned char>& registro_en_curso() {
  // One buffer per thread, so parallel writers do not share it. Each call empties it, so a
  // reference from an earlier call on the same thread must no longer be in use.
  thread_local std::vector<unsigned char> registro;
  registro.clear();
  return registro;
}

}  // namespace

int CEntidad::Graba(int fd, bool actualiza) {
  int r = PreparaGrabacion(actualiza);
  if (r != kGrabado) return r;
  std::vector<unsigned char>& registro = registro_en_curso();
  if (offset == -1) {
    CodificaEn(registro);
    // The end is taken before the append because that is where the new record will start.
    off_t fin = ::lseek(fd, 0, SEEK_END);
    if (fin < 0) return kFalloDeEscritura;
    if (fin > INT32_MAX) return kFueraDeFormato;  // no 32-bit offset could name it
    if (!anade_todo(fd, registro.data(), registro.size())) return kFalloDeEscritura;
    // Set only once the write has succeeded, so a failed append leaves -1 and a later Graba
    // appends again. AnotaGuardado copies the offset and must follow.
    offset = static_cast<int32_t>(fin);
    AnotaGuardado();
    return kGrabado;
  }
  unsigned char guardado[vexo::kStatusBlockSize];
  if (lee_todo_en(fd, guardado, sizeof guardado, offset) < sizeof guardado) return kRegistroIlegible;
  vexo::Header h;
  vexo::decode_status_block(guardado, h);
  // Other counts would give the record another length and could run into the next one: 6 points
  // held against 5 stored gives kOtroNumeroDePuntos.
  r = ComparaConGuardado(h);
  if (r != kGrabado) return r;
  CodificaComoGuardado(registro);
  return escribe_todo_en(fd, registro.data(), registro.size(), offset) ? kGrabado : kFalloDeEscritura;
}

int CEntidad::PreparaGrabacion(bool actualiza) {
  if (actualiza) Actualiza(false);
  return CabeEnFormato() ? kGrabado : kFueraDeFormato;
}

bool CEntidad::GuardadoConocido(vexo::Header& guardado) const {
  // A note holds only for the offset it was made at, so changing the offset is enough to retire
  // it. On success just the kind and the two counts are filled in.
  if (guardado_offset_ < 0 || guardado_offset_ != offset) return false;
  guardado.kind = guardado_tipo_;
  guardado.link_count = guardado_enlaces_;
  guardado.point_count = guardado_puntos_;
  return true;
}

int CEntidad::ComparaConGuardado(const vexo::Header& h) const {
  if (h.point_count != cabecera.point_count) return kOtroNumeroDePuntos;
  if (h.link_count != cabecera.link_count) return kOtroNumeroDeEnlaces;
  if (h.kind != vexo::kKindLine && h.kind != vexo::kKindText) return kNiLineaNiTexto;
  return kGrabado;
}

void CEntidad::CodificaComoGuardado(std::vector<unsigned char>& salida) {
  CodificaEn(salida);
  AnotaGuardado();
}

void CEntidad::AnotaGuardado() {
  guardado_offset_ = offset;
  guardado_tipo_ = cabecera.kind;
  guardado_enlaces_ = cabecera.link_count;
  guardado_puntos_ = cabecera.point_count;
}

int CEntidad::Borra(int fd) {
  if (offset == -1) return kGrabado;
  unsigned char guardado[vexo::kStatusBlockSize];
  const int r = LeeBloqueEstado(fd, guardado);
  if (r != kGrabado) return r;
  // Only the status changes in the block just read, so unsaved edits of this entity's header do
  // not reach the stored record.
  guardado[vexo::kStatusOffset] = vexo::kStatusDeleted;
  if (!escribe_todo_en(fd, guardado, sizeof guardado, offset)) return kFalloDeEscritura;
  // Dropped after the write, so that a failed Borra still knows its record and can be tried again.
  offset = -1;
  return kGrabado;
}

int CEntidad::AnadeConCodigos(int fd, const std::vector<CFilaCodigo>& filas) {
  Actualiza(false);
  if (PonCodigos(filas) < 0) return kFueraDeFormato;
  return AnadeSinActualizar(fd);
}

int CEntidad::CompruebaGuardado(int fd) const {
  if (offset == -1) return kGrabado;
  unsigned char guardado[vexo::kStatusBlockSize];
  return LeeBloqueEstado(fd, guardado);
}

int CEntidad::LeeBloqueEstado(int fd, unsigned char* guardado) const {
  if (lee_todo_en(fd, guardado, vexo::kStatusBlockSize, offset) < vexo::kStatusBlockSize) return kRegistroIlegible;
  // Byte 0 of the block is the kind; a stored header-only record is refused here and so cannot be
  // marked deleted.
  if (guardado[0] != vexo::kKindLine && guardado[0] != vexo::kKindText) return kNiLineaNiTexto;
  return kGrabado;
}

int CEntidad::CompruebaReemplazo(const std::vector<CFilaCodigo>* filas) {
  Actualiza(false);
  if (filas == nullptr) {
    const char estado = cabecera.status;
    // The replacement is written live, so the check is made with that status and the entity's own
    // is put back afterwards.
    cabecera.status = vexo::kStatusLive;
    const bool cabe = CabeEnFormato();
    cabecera.status = estado;
    return cabe ? kGrabado : kFueraDeFormato;
  }
  // The codes are tried on a copy, so that a refusal changes nothing more.
  std::unique_ptr<CEntidad> prueba = Clona();
  prueba->cabecera.status = vexo::kStatusLive;
  if (prueba->PonCodigos(*filas) < 0) return kFueraDeFormato;
  return prueba->CabeEnFormato() ? kGrabado : kFueraDeFormato;
}

void CEntidad::CodificaReemplazo(const std::vector<CFilaCodigo>* filas, std::vector<unsigned char>& salida) {
  cabecera.status = vexo::kStatusLive;
  if (filas != nullptr) {
    // Borra still needs the offset to find the old record. The result of PonCodigos is not looked
    // at, so CompruebaReemplazo must have accepted the same rows first.
    const int32_t guardado = offset;
    PonCodigos(*filas);  // clears the offset
    offset = guardado;
  }
  CodificaEn(salida);
}

// The changed entity is appended before the stored record is marked deleted,
// so that a failed write never loses the entity.
int CEntidad::ReemplazaEn(int fd, const std::vector<CFilaCodigo>* filas) {
  int r = CompruebaReemplazo(filas);
  // The stored record is checked before the append; found unfit only afterwards, it would stay
  // beside its replacement.
  if (r == kGrabado) r = CompruebaGuardado(fd);
  if (r != kGrabado) return r;
  const char estado = cabecera.status;
  std::vector<unsigned char>& registro = registro_en_curso();
  CodificaReemplazo(filas, registro);
  if (!anade_todo(fd, registro.data(), registro.size())) {
    if (filas == nullptr) cabecera.status = estado;
    return kFalloDeEscritura;
  }
  // If this fails, the appended record is already in the file and the offset still names the old
  // one. On success the offset is -1, not the new record's place, so a later Graba would append
  // once more.
  return Borra(fd);
}

int CEntidad::Reemplaza(int fd) { return ReemplazaEn(fd, nullptr); }

int CEntidad::ReemplazaConCodigos(int fd, const std::vector<CFilaCodigo>& filas) {
  return ReemplazaEn(fd, &filas);
}
