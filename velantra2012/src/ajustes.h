// The program's persisted per-user settings: an INI file under the
// application title "Velantra2012" with the sections "Settings" and
// "Control Geometrico". Every value is kept as text and read back as the
// text its line holds, so that values edited by hand mean what they say.
#pragma once
#include <QString>

namespace Ajustes {

inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kControlGeometrico = "Control Geometrico";

// The stored text of a key, or the default when the key is missing.
QString Leer(const QString& seccion, const QString& clave, const QString& defecto = {});
void Guardar(const QString& seccion, const QString& clave, const QString& valor);

// Path of the INI file (for messages and tests).
QString Fichero();

}  // namespace Ajustes
