// The statuses of the control exports in words, for the reports and
// messages of the control windows.
#pragma once
#include <QString>

#include <cstdint>

namespace ResultadosControl {

QString Topologico(int32_t ret);  // ControlTopologico
QString Bordes(int32_t ret);      // ControlDeBordes

}  // namespace ResultadosControl
