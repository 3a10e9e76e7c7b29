// The BCN translation of a run's maps, for the exports and the tests.
#pragma once
#include <cstdint>

#include "bd/filas_por_mslink.h"
#include "diredazivu/informe_bta.h"

// BinBCNMapas with the run's attribute look-ups in `filas` (a test counts
// the tables read whole); informe may be null.
int32_t traduce_mapas_bcn(int32_t n, const char* const* controles, const InformeBTA* informe, CFilasPorMslink& filas);
