// Shapefile writer of the BTA translation.
#include "bta/fichero_shp.h"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "vfs/atomic_set.h"
#include "vfs/paths.h"
#include "vfs/positioned_io.h"

namespace {

// Twice the signed area: negative for a clockwise ring.
double doble_area(const std::vector<shp::Point>& anillo) {
  // Shoelace sum over consecutive pairs. The ring must already be closed, since no term joins the
  // last point to the first. The unit square (0,0), (0,1), (1,1), (1,0), (0,0) gives 0 - 1 - 1 + 0
  // = -2, so it is clockwise.
  double s = 0.0;
  for (std::size_t i = 0; i + 1 < anillo.size(); ++i) {
    s += anillo[i].x * anillo[i + 1].y - anillo[i + 1].x * anillo[i].y;
  }
  return s;
}

// The ring closed by repeating its first point when it is open, and turned
// to the wanted direction. False when it has fewer than 4 points.
bool anillo(const std::vector<CPuntoVexo>& puntos, bool horario, std::vector<shp::Point>& salida) {
  salida.clear();
  for (const CPuntoVexo& p : puntos) salida.push_back({p.x, p.y, p.z});
  if (salida.empty()) return false;
  const shp::Point& a = salida.front();
  const shp::Point& b = salida.back();
  // Only x and y decide whether the ring is closed; ends that differ in z alone count as closed.
  // Three open points become four and pass the test below, while three points already closed stay
  // three and are refused.
  if (a.x != b.x || a.y != b.y) salida.push_back(salida.front());
  if (salida.size() < 4) return false;
  const double area = doble_area(salida);
  // A ring of zero area has no direction and keeps its order. Reversing keeps the ring closed, as
  // both ends lie on the same x and y.
  if ((horario && area > 0.0) || (!horario && area < 0.0)) std::reverse(salida.begin(), salida.end());
  return true;
}

void copia_caja(const CElementoVexo& e, shp::Shape& s) {
  s.xmin = e.Xmin;
  s.ymin = e.Ymin;
  s.xmax = e.Xmax;
  s.ymax = e.Ymax;
  s.zmin = e.Zmin;
  s.zmax = e.Zmax;
}

// The record's shape for the file's type; false (with the reason) when the
// element gives no record.
bool forma(const CElementoVexo& e, int32_t tipo, shp::Shape& s, CFicheroSHP::Resultado& motivo) {
  s.type = tipo;
  // The box is taken from the element's own limits, not worked out again from the points.
  copia_caja(e, s);
  if (e.puntos.empty()) {
    motivo = CFicheroSHP::Resultado::sin_puntos;
    return false;
  }
  if (tipo != shp::kPolygonZ) {
    s.parts = {0};
    for (const CPuntoVexo& p : e.puntos) s.points.push_back({p.x, p.y, p.z});
    return true;
  }
  // The element's own ring must come first: the loop below turns index 0 clockwise and the others,
  // the holes, counter-clockwise.
  std::vector<const CElementoVexo*> anillos{&e};
  if (const auto* c = dynamic_cast<const CComplejoVexoConHuecos*>(&e)) {
    for (const auto& h : c->huecos) anillos.push_back(h.get());
  }
  std::vector<shp::Point> puntos;
  for (std::size_t i = 0; i < anillos.size(); ++i) {
    if (!anillo(anillos[i]->puntos, i == 0, puntos)) {
      // One short ring, even a hole, refuses the whole element; the parts gathered so far stay in
      // the local shape and are not written.
      motivo = CFicheroSHP::Resultado::anillo_corto;
      return false;
    }
    // A part is the index of its first point, so it is taken before the points are added: an outer
    // ring of 5 points and a hole of 4 give parts 0 and 5.
    s.parts.push_back(static_cast<int32_t>(s.points.size()));
    s.points.insert(s.points.end(), puntos.begin(), puntos.end());
  }
  return true;
}

}  // namespace

bool CFicheroSHP::Abre(const std::string& carpeta, const std::string& tabla, int32_t tipo,
                       vfs::FolderNames* carpetas) {
  std::string base = carpeta;
  if (!base.empty() && !vfs::is_separator(base.back())) base += '/';
  base += tabla;
  // Without the run's listings, the pair's own, which carry its notices.
  if (carpetas == nullptr || carpetas->notices() == nullptr) carpetas = &propias_;
  shp_ = std::make_unique<vfs::AtomicFile>(base + ".shp", carpetas);
  shx_ = std::make_unique<vfs::AtomicFile>(base + ".shx", carpetas);
  if (!shp_->ok() || !shx_->ok()) return false;
  cabecera_ = shp::Header{};
  cabecera_.shape_type = tipo;
  registro_ = 0;
  // Both ends start just past the header, so the first record lands at byte 100 of the .shp, which
  // is word 50 in the index.
  fin_shp_ = fin_shx_ = static_cast<int64_t>(shp::kHeaderSize);
  return EscribeCabeceras();
}

CFicheroSHP::Resultado CFicheroSHP::EscribeElemento(const CElementoVexo& e) {
  if (!shp_ || !shp_->ok() || !shx_->ok()) return Resultado::error_escritura;
  shp::Shape s;
  Resultado motivo = Resultado::escrito;
  // The shape is built and encoded before any member changes, so a refused element leaves the box,
  // the record number and both ends as they were.
  if (!forma(e, cabecera_.shape_type, s, motivo)) return motivo;
  const std::vector<unsigned char> contenido = shp::encode_content(s);
  if (contenido.empty()) return Resultado::sin_puntos;

  shp::Box& caja = cabecera_.box;
  caja.xmin = std::min(caja.xmin, e.Xmin);
  caja.ymin = std::min(caja.ymin, e.Ymin);
  caja.zmin = std::min(caja.zmin, e.Zmin);
  caja.xmax = std::max(caja.xmax, e.Xmax);
  caja.ymax = std::max(caja.ymax, e.Ymax);
  caja.zmax = std::max(caja.zmax, e.Zmax);
  // The shape carries no measures, so the M range is held at zero.
  caja.mmin = caja.mmax = 0.0;

  // The format counts lengths in 16-bit words and leaves the record header out: a content of 128
  // bytes is written as 64.
  const int32_t palabras = static_cast<int32_t>(contenido.size() / 2);
  std::vector<unsigned char> registro(shp::kRecordHeaderSize);
  shp::encode_record_header({registro_ + 1, palabras}, std::span(registro).first<shp::kRecordHeaderSize>());
  registro.insert(registro.end(), contenido.begin(), contenido.end());
  std::array<unsigned char, shp::kIndexEntrySize> entrada;
  // The offset is where this record begins, so it has to be read before fin_shp_ moves on below.
  shp::encode_index_entry({static_cast<int32_t>(fin_shp_ / 2), palabras}, entrada);
  // The record goes first; when it fails, its index entry is not tried.
  if (!bloque_shp_.Anade(*shp_, fin_shp_, {reinterpret_cast<const char*>(registro.data()), registro.size()}) ||
      !bloque_shx_.Anade(*shx_, fin_shx_, {reinterpret_cast<const char*>(entrada.data()), entrada.size()})) {
    return Resultado::error_escritura;
  }
  // The counters move only when both blocks took their part. The ends count rows still held in the
  // blocks, so they can run ahead of what is on disk.
  ++registro_;
  fin_shp_ += static_cast<int64_t>(registro.size());
  fin_shx_ += static_cast<int64_t>(entrada.size());
  return Resultado::escrito;
}

bool CFicheroSHP::EscribeCabeceras() {
  std::array<unsigned char, shp::kHeaderSize> bytes;
  // One header serves both files, so file_length is set and encoded twice, in words. With one
  // record of 128 content bytes the .shp has 100 + 8 + 128 = 236 bytes, length 118, and the .shx
  // 100 + 8 = 108 bytes, length 54.
  cabecera_.file_length = static_cast<int32_t>(fin_shp_ / 2);
  shp::encode_header(cabecera_, bytes);
  if (!vfs::write_at(shp_->fd(), bytes.data(), bytes.size(), 0)) return false;
  cabecera_.file_length = static_cast<int32_t>(fin_shx_ / 2);
  shp::encode_header(cabecera_, bytes);
  return vfs::write_at(shx_->fd(), bytes.data(), bytes.size(), 0);
}

bool CFicheroSHP::Vacia() { return shp_ && bloque_shp_.Vacia(*shp_) && bloque_shx_.Vacia(*shx_); }

// The order matters: held records first, then the headers that give their lengths, then the sync
// that takes both to disk.
bool CFicheroSHP::Asegura() { return Vacia() && EscribeCabeceras() && shp_->sync() && shx_->sync(); }

bool CFicheroSHP::Confirma() {
  return Asegura() && vfs::commit_set(Ficheros(), Avisos()).status == vfs::SetStatus::committed;
}

bool CFicheroSHP::VuelveA(const Marca& marca) {
  // The held records are written out first so that the cut below drops them too; left in the
  // blocks, they would be written after it.
  if (!shp_ || !shp_->ok() || !shx_->ok() || !Vacia()) return false;
  cabecera_ = marca.cabecera;
  registro_ = marca.registro;
  fin_shp_ = marca.fin_shp;
  fin_shx_ = marca.fin_shx;
  // The mark must come from this same pair and not lie past its present end, since ftruncate would
  // lengthen the file with zeros. The headers are rewritten because the box and lengths went back
  // as well.
  return ::ftruncate(shp_->fd(), fin_shp_) == 0 && ::ftruncate(shx_->fd(), fin_shx_) == 0 && EscribeCabeceras();
}
