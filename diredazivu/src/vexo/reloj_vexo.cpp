#include "vexo/reloj_vexo.h"

#include <atomic>
#include <ctime>

namespace {

FechaHoraVexo reloj_del_sistema() {
  std::time_t ahora = std::time(nullptr);
  std::tm local{};
  localtime_r(&ahora, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

// The clock that stamps records: the system's, or one a test sets. Atomic,
// so that a test's change and the calls that read it never race.
std::atomic<RelojVexo> reloj_actual{reloj_del_sistema};

}  // namespace

RelojVexo pon_reloj_vexo(RelojVexo reloj) {
  return reloj_actual.exchange(reloj ? reloj : reloj_del_sistema);
}

FechaHoraVexo ahora_vexo() { return reloj_actual.load()(); }

int32_t fecha_vexo(const FechaHoraVexo& t) {
  return (t.anio - 1900) * 10000 + t.mes * 100 + t.dia;
}

int32_t hora_vexo(const FechaHoraVexo& t) { return t.hora * 10000 + t.minuto * 100 + t.segundo; }
