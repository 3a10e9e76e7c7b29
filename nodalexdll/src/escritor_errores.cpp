/*
 * Encodes error markers, rings and copied lines as drawing records and writes them through an
 * atomic file. Records collect in a memory buffer that goes out in blocks of about 1 MiB, and
 * cierra writes the rest before committing. Write failures don't stop the calls that add records;
 * they set a flag that cierra reports.
 */
#include "escritor_errores.h"

#include <algorithm>
#include <climits>

namespace nodalex {

namespace {
constexpr std::size_t kBloque = std::size_t{1} << 20;
}  // namespace

bool EscritorErrores::crea(const std::string& ruta) {
  // Like every other output: never a FIFO or a device, never waited on, and
  // an earlier error drawing stays whole until this one is.
  fichero_ = std::make_unique<vfs::AtomicFile>(ruta);
  vfs::put_lines(fichero_->notices(), stdout);  // the tool's log is the console
  if (fichero_->ok()) return true;
  fichero_.reset();
  return false;
}

const std::string& EscritorErrores::destino() const {
  static const std::string ninguno;
  return fichero_ ? fichero_->target() : ninguno;
}

void EscritorErrores::vuelca() {
  // The buffer is emptied even when the write fails, so it can't keep growing; fallo_ keeps the
  // failure for cierra.
  if (!fichero_ || !fichero_->write(pendiente_.data(), pendiente_.size())) fallo_ = true;
  pendiente_.clear();
}

void EscritorErrores::anade(const vexo::Header& h, std::span<const vexo::Point> puntos) {
  vexo::encode_record(h, puntos, {}, pendiente_);
  if (pendiente_.size() >= kBloque) vuelca();
}

void EscritorErrores::marca_errcen(const vexo::Point& p, int32_t medio_lado) {
  vexo::Record marca;
  vexo::make_error_marker(p, medio_lado, 0, marca);
  vexo::set_code(marca.header, "ERRCEN");
  anade(marca.header, marca.points);
}

void EscritorErrores::anillo(std::span<const vexo::Point> puntos, const char* codigo) {
  if (puntos.empty()) return;
  const std::size_t maximo = vexo::kMaxPoints;
  std::size_t inicio = 0;
  for (;;) {
    // With a limit of 15000, a ring of 20000 points gives records of points 0 to 14999 and 14999
    // to 19999, the second holding 5001.
    const std::size_t n = std::min(maximo, puntos.size() - inicio);
    const auto tramo = puntos.subspan(inicio, n);
    vexo::Header h;
    h.kind = vexo::kKindLine;
    h.status = vexo::kStatusLive;
    vexo::set_code(h, codigo);
    h.link_count = 0;
    h.point_count = static_cast<uint16_t>(n);
    h.extents = vexo::point_extents(tramo);
    anade(h, tramo);
    if (inicio + n >= puntos.size()) break;
    inicio += n - 1;  // the next record starts with this one's last point
  }
}

void EscritorErrores::linea_noarea(const vexo::Header& cabecera, std::span<const vexo::Point> puntos) {
  vexo::Header h = cabecera;
  vexo::set_code(h, "NOAREA");
  // anade encodes no links, so the count copied from the input line has to be cleared to match.
  h.link_count = 0;
  anade(h, puntos);
}

bool EscritorErrores::cierra() {
  if (!fichero_) return false;
  vuelca();
  if (!fichero_->commit()) fallo_ = true;
  fichero_.reset();
  return !fallo_;
}

int32_t medio_lado_marcas(int64_t metros) {
  // Multiplied in 64 bits before clamping: 30 metres give 3000, and 30000000 metres stop at
  // 2147483647.
  return static_cast<int32_t>(std::clamp<int64_t>(metros * 100, INT32_MIN, INT32_MAX));
}

}  // namespace nodalex
