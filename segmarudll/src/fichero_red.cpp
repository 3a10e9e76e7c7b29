/*
 * Gives the stages access to the drawing: it loads the records, finds them by offset and writes
 * changes back in place. The descriptor is either opened here by path or borrowed from the
 * context, and propio_ records which, so that a borrowed one is left open. Every way of opening
 * goes through cierra first, which resets all state. Loaded records and their offsets are kept in
 * two parallel vectors that en depends on.
 */
#include "fichero_red.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "contexto_segmaru.h"
#include "redtopo/aviso_dano.h"
#include "vfs/paths.h"

namespace segmaru {

namespace {

bool avisa_si_danado(const FicheroRed& fichero, const std::string& ruta) {
  // Returns false in every case so that callers can chain it after a failed load with ||. A
  // drawing that merely could not be opened gives no message here.
  if (fichero.danado()) {
    std::fputs(redtopo::aviso_dibujo_danado(ruta, fichero.fin()).c_str(), stdout);
    std::fflush(stdout);
  }
  return false;
}

// The drawing opened under its lock; one opened without (a folder without
// locks) is said on the console, the tool's log.
int abre_con_aviso(std::string_view ruta, vfs::Access acceso) {
  vfs::Notices avisos;
  const int fd = vfs::open_drawing(ruta, acceso, avisos);
  for (const std::string& linea : avisos.lines) std::fputs(linea.c_str(), stdout);
  std::fflush(stdout);
  return fd;
}

}  // namespace

bool abre_dibujo(FicheroRed& fichero, const Contexto& ctx) {
  const bool cargado =
      ctx.fd_dibujo >= 0 ? fichero.carga(ctx.fd_dibujo) : fichero.abre(ctx.dibujo, ctx.acceso_dibujo());
  return cargado || avisa_si_danado(fichero, ctx.dibujo);
}

bool lee_entero(int fd, const std::string& ruta) {
  FicheroRed fichero;
  return fichero.carga(fd) || avisa_si_danado(fichero, ruta);
}

bool abre_dibujo_sin_cargar(FicheroRed& fichero, const Contexto& ctx) {
  if (ctx.fd_dibujo < 0) return fichero.abre_sin_cargar(ctx.dibujo, ctx.acceso_dibujo());
  fichero.usa(ctx.fd_dibujo);
  return true;
}

FicheroRed::~FicheroRed() { cierra(); }

bool FicheroRed::abre(std::string_view ruta, vfs::Access acceso) {
  cierra();
  fd_ = abre_con_aviso(ruta, acceso);
  return fd_ >= 0 && carga_registros();
}

bool FicheroRed::carga(int fd) {
  usa(fd);
  return fd_ >= 0 && carga_registros();
}

void FicheroRed::usa(int fd) {
  // cierra has to come first: it may still own a descriptor to close, and it sets propio_ back to
  // true.
  cierra();
  fd_ = fd;
  propio_ = false;
}

bool FicheroRed::carga_registros() {
  // Decoded block by block, without a copy of the whole file.
  vexo::LoadEnd fin;
  registros_ = vexo::read_records(fd_, &fin);
  if (fin.damaged()) {
    // A damaged file leaves no records behind, not even those read before the damage. fin_ is set
    // after cierra because cierra clears it, and the warning needs it.
    cierra();
    fin_ = fin;
    return false;
  }
  por_offset_.reserve(registros_.size());
  for (const vexo::Record& r : registros_) por_offset_.push_back(static_cast<int64_t>(r.offset));
  return true;
}

bool FicheroRed::abre_sin_cargar(std::string_view ruta, vfs::Access acceso) {
  cierra();
  fd_ = abre_con_aviso(ruta, acceso);
  return fd_ >= 0;
}

void FicheroRed::cierra() {
  if (fd_ >= 0 && propio_) ::close(fd_);
  fd_ = -1;
  propio_ = true;
  fin_ = vexo::LoadEnd{};
  registros_.clear();
  por_offset_.clear();
}

vexo::Record* FicheroRed::en(int64_t offset) {
  // Offsets as loaded, ascending: the index of the loaded record there.
  auto it = std::lower_bound(por_offset_.begin(), por_offset_.end(), offset);
  // The position in one vector is the position in the other. With offsets 100, 250 and 400, a
  // search for 250 gives record 1, while 300 lands on 400 and returns null. The pointer is good
  // only until the next load or close.
  const auto i = static_cast<std::size_t>(it - por_offset_.begin());
  if (it == por_offset_.end() || *it != offset || i >= registros_.size()) return nullptr;
  return &registros_[i];
}

bool FicheroRed::escribe_en(int64_t offset, const unsigned char* bytes, std::size_t n) {
  std::size_t hecho = 0;
  // pwrite may write less than asked, so the loop carries on from where it stopped. A result of 0
  // counts as failure, which avoids looping forever; a failure can leave the first part written.
  while (hecho < n) {
    const ssize_t w = ::pwrite(fd_, bytes + hecho, n - hecho, static_cast<off_t>(offset) + static_cast<off_t>(hecho));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    hecho += static_cast<std::size_t>(w);
  }
  return true;
}

bool FicheroRed::borra(vexo::Record& r) {
  // The loaded copy is marked even if the write then fails, so loops over the same load already
  // treat the record as deleted.
  r.header.status = vexo::kStatusDeleted;
  return borra_en(static_cast<int64_t>(r.offset));
}

bool FicheroRed::borra_en(int64_t offset) {
  const unsigned char estado = static_cast<unsigned char>(vexo::kStatusDeleted);
  return escribe_en(offset + static_cast<int64_t>(vexo::kStatusOffset), &estado, 1);
}

bool FicheroRed::reescribe(const vexo::Record& r) {
  std::vector<unsigned char> bytes;
  // Only the header and the points are written, not the links. The number of points must be the
  // one stored, or the write would run over the bytes that follow them.
  bytes.resize(vexo::kHeaderSize + r.points.size() * vexo::kPointSize);
  vexo::encode_header(r.header, bytes.data());
  for (std::size_t i = 0; i < r.points.size(); ++i) {
    vexo::encode_point(r.points[i], bytes.data() + vexo::kHeaderSize + i * vexo::kPointSize);
  }
  return escribe_en(static_cast<int64_t>(r.offset), bytes.data(), bytes.size());
}

}  // namespace segmaru
