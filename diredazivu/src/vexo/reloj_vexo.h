// The clock that date-stamps lines. Tests set their own clock so that stamps
// do not depend on today.
#pragma once
#include <cstdint>

struct FechaHoraVexo {
  int anio = 1900;  // full year
  int mes = 1;      // 1-12
  int dia = 1;      // 1-31
  int hora = 0;
  int minuto = 0;
  int segundo = 0;
};

using RelojVexo = FechaHoraVexo (*)();

// Sets the clock (nullptr: the system's local time); returns the previous one.
RelojVexo pon_reloj_vexo(RelojVexo reloj);
FechaHoraVexo ahora_vexo();

// (year - 1900) * 10000 + month * 100 + day
int32_t fecha_vexo(const FechaHoraVexo& t);
// hours * 10000 + minutes * 100 + seconds
int32_t hora_vexo(const FechaHoraVexo& t);
