/*
 * Turns the numeric statuses of the two controls into Spanish phrases for the reports. The tables
 * are separate because one number can differ in meaning: 97 is an unreadable control file in
 * Topologico but missing topology or model database in Bordes.
 */
#include "control/resultados_control.h"

#include "module1.h"
#include "vfs/text_writer.h"

namespace ResultadosControl {

QString Topologico(int32_t ret) {
  switch (ret) {
    case 0: return "correcto";
    case 3: return "no se pudo abrir la topología de un recinto";
    case 4: return "la topología de un recinto está dañada";
    case 5: case 6: case 7: case 8: return "la topología de un recinto no corresponde al dibujo";
    case 95: return "no se pudo leer la tabla de códigos de un recinto";
    case 97: return "no se pudo leer el fichero de control";
    case 98: return "no se pudo abrir el dibujo o está dañado";
    case 99: return "no se pudo crear el fichero de errores";
    default: return "error desconocido";
  }
}

QString Bordes(int32_t ret) {
  switch (ret) {
    case 0: return "correcto";
    case 96: return "las unidades del trabajo no son válidas";
    case 97: return "no hay topología de recintos o no se pudo abrir la base de datos del modelo";
    case 98: return "no se pudo abrir el dibujo o está dañado";
    case 99: return "no se pudo crear el fichero de errores";
    // From 1 to 94 the status is a topology that did not load, so 12 gets that text; 95, negative
    // values and those above 99 are unknown.
    default: return ret > 0 && ret < 95 ? "no se pudo cargar la topología de un recinto" : "error desconocido";
  }
}

QString LineaDeBordes(int32_t ret, int32_t errores) {
  // For ret 0 and 3 errors this gives "ret = 0 (correcto) Nº errores = 3".
  return "ret = " + QString::number(ret) + " (" + Bordes(ret) + ") Nº errores = " + QString::number(errores);
}

bool AnotarProblemaDelDibujo(vfs::CrlfWriter& informe, const QString& mapa) {
  // An empty text means no problem; otherwise it continues the sentence after the file name.
  const QString problema = Module1::ProblemaDelDibujo(mapa);
  if (problema.isEmpty()) return false;
  informe.write_line(("ERROR: el fichero VEXO " + mapa + " " + problema).toStdString());
  return true;
}

}  // namespace ResultadosControl
