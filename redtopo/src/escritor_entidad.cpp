/*
 * Appends a line to an open drawing as one or more records. escribe_entidad cleans the points
 * through puntos_a_escribir, dates the header, encodes the pieces into one buffer and gives it to
 * anade_al_final, which tries to cut the file back to its old length if the write fails. The date
 * comes from a clock shared by the whole process, which pon_reloj_fecha swaps.
 */
#include "redtopo/escritor_entidad.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace redtopo {

namespace {

int32_t fecha_del_sistema() {
  std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 15 March 2010 gives 110 * 10000 + 3 * 100 + 15
  // = 1100315.
  return local.tm_year * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The clock that dates records: the system's, or one a test sets. Atomic,
// so that a test's change and the calls that read it never race.
std::atomic<RelojFecha> reloj_actual{fecha_del_sistema};

bool menos_de_dos_unidades(const vexo::Point& a, const vexo::Point& b) {
  // The subtraction is done in 64 bits because two int32_t coordinates can lie further apart than
  // int32_t holds. z plays no part.
  return std::llabs(int64_t{a.x} - b.x) < 2 && std::llabs(int64_t{a.y} - b.y) < 2;
}

}  // namespace

RelojFecha pon_reloj_fecha(RelojFecha reloj) {
  return reloj_actual.exchange(reloj ? reloj : fecha_del_sistema);
}

int32_t fecha_actual() { return reloj_actual.load()(); }

std::vector<vexo::Point> puntos_a_escribir(std::span<const vexo::Point> puntos) {
  std::vector<vexo::Point> limpios;
  limpios.reserve(puntos.size());
  for (const vexo::Point& p : puntos) {
    if (limpios.empty() || !(limpios.back() == p)) limpios.push_back(p);
  }
  if (limpios.size() < 2) return {};
  // Three points whose ends nearly meet go out and back, so the third is dropped; the next test
  // then judges the two left.
  if (limpios.size() == 3 && menos_de_dos_unidades(limpios[0], limpios[2])) limpios.resize(2);
  if (limpios.size() == 2 && menos_de_dos_unidades(limpios[0], limpios[1])) return {};
  return limpios;
}

int64_t anade_al_final(int fd, std::span<const unsigned char> bytes) {
  const off_t fin = ::lseek(fd, 0, SEEK_END);
  if (fin < 0) return -1;
  std::size_t hecho = 0;
  while (hecho < bytes.size()) {
    const ssize_t n = ::pwrite(fd, bytes.data() + hecho, bytes.size() - hecho, fin + static_cast<off_t>(hecho));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (::ftruncate(fd, fin) != 0) {
        // Nothing more can be done: the caller reports the failure.
      }
      return -1;
    }
    hecho += static_cast<std::size_t>(n);
  }
  return static_cast<int64_t>(fin);
}

ResultadoEscritura escribe_entidad(int fd, const vexo::Header& parte, std::span<const vexo::Point> puntos,
                                   std::span<const vexo::Link> enlaces,
                                   std::vector<RegistroEscrito>* escritos) {
  const std::vector<vexo::Point> linea = puntos_a_escribir(puntos);
  if (linea.empty()) return ResultadoEscritura::kNada;

  vexo::Header cabecera = parte;
  cabecera.words[0] = fecha_actual();
  cabecera.words[1] = 0;
  cabecera.words[2] = 0;

  // The records of the line, one after the other, in one buffer: a failed
  // write then leaves none of them behind.
  std::vector<unsigned char> bytes;
  std::vector<RegistroEscrito> nuevos;
  const std::size_t limite = static_cast<std::size_t>(vexo::kMaxPoints);
  std::size_t inicio = 0;
  while (true) {
    const std::size_t cuenta = std::min(limite, linea.size() - inicio);
    std::span<const vexo::Point> trozo(linea.data() + inicio, cuenta);
    cabecera.point_count = static_cast<uint16_t>(cuenta);
    cabecera.extents = vexo::point_extents(trozo);
    nuevos.push_back({static_cast<int64_t>(bytes.size()), trozo.front(), trozo.back()});
    vexo::encode_record(cabecera, trozo, enlaces, bytes);
    if (inicio + cuenta >= linea.size()) break;
    // The next piece starts on the last point of this one, so the line stays joined: 15001 points
    // give pieces of 15000 and 2. A further piece thus has at least two points.
    inicio += cuenta - 1;
  }

  const int64_t donde = anade_al_final(fd, bytes);
  if (donde < 0) return ResultadoEscritura::kFallo;
  if (escritos) {
    for (RegistroEscrito& r : nuevos) {
      // Until here the offsets count from the start of the buffer; adding donde makes them file
      // positions.
      r.offset += donde;
      escritos->push_back(r);
    }
  }
  return ResultadoEscritura::kEscrito;
}

}  // namespace redtopo
