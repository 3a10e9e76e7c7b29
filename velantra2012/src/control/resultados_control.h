// The statuses of the control exports in words, and a drawing that cannot
// be checked, for the reports and messages of the control windows.
#pragma once
#include <QString>

#include <cstdint>

namespace vfs {
class CrlfWriter;
}

namespace ResultadosControl {

QString Topologico(int32_t ret);  // ControlTopologico
QString Bordes(int32_t ret);      // ControlDeBordes
// The report line of a ControlDeBordes run: "ret = <n> (<words>) Nº errores = <m>".
QString LineaDeBordes(int32_t ret, int32_t errores);

// Writes "ERROR: el fichero VEXO <mapa> <why>" to a control report when the
// drawing file is missing, empty or damaged, and returns true: nothing more
// is checked on that map. Nothing, and false, for a sound one.
bool AnotarProblemaDelDibujo(vfs::CrlfWriter& informe, const QString& mapa);

}  // namespace ResultadosControl
