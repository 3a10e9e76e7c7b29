// The twelve checks of the geometric control on one map: the code lists
// each needs (selected by the catalogue's quality-control bits), the calls
// to the line-network tool and to the processing library, and their lines
// in the run report.
#pragma once
#include <QString>

#include <array>
#include <cstdint>

namespace vfs {
class CrlfWriter;
}

namespace ControlGeometrico {

inline constexpr int kComprobaciones = 12;
// CC bits of the two scales: 1:1000 and 1:5000.
inline constexpr int32_t kBitEscala[2] = {32768, 65536};

// The dialog's parameters in drawing units, computed once per run. Indexes
// [0] and [1] are the 1:1000 and 1:5000 values.
struct Valores {
  int32_t unidades = 0;        // UnidadesVEXO
  int32_t desplazamiento = 0;  // DesplazamientoDGN
  int32_t medioLado = 0;       // half side of the error markers
  std::array<int32_t, 2> intervalo{};
  std::array<int32_t, 2> decimales{};
  std::array<double, 2> extremoMax{}, extremoMin{};  // free-end tolerances
  std::array<double, 2> zMax{}, zMin{};              // contour / 3DT height tolerances
  int32_t distanciaTalud = 0;
  int32_t toleranciaHidrografia = 0;
};

// What a run does: the ticked checks and scales. Every ticked check is
// called; the library refuses by itself where a contour interval it needs is
// not positive, and its status goes into the report.
struct Seleccion {
  std::array<bool, kComprobaciones> comprobacion{};
  std::array<bool, 2> escala{};
};
// Checks that run once per ticked scale.
bool TieneEscala(int comprobacion);

// Writes the codes whose CC shares a bit with mascara1 (and with mascara2
// when it is not 0) into mapa + "." + mascara1 + ".tab", registers it and
// returns its path. The lists of the line-network tool hold the codes in
// the project's code form (formaDelProyecto), the others in the numeric
// line form. A file that cannot be written stops the calling check.
QString EscribirListaCC(const QString& mapa, int32_t mascara1, int32_t mascara2, bool formaDelProyecto = false);

// Runs the selected checks on map i of ModuloDeMapas::ListaMapas in order.
// A check that stops (a missing entry point, a file that cannot be made)
// writes why into the report and the next check runs.
void ComprobarMapa(int16_t i, const Valores& valores, const Seleccion& seleccion, vfs::CrlfWriter& informe);

}  // namespace ControlGeometrico
