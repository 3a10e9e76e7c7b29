// Marker values of attribute fields.
#include "bd/marcadores.h"

#include "vfs/codepage.h"
#include "vfs/numbers.h"

Marcador marcador_de(const std::string& texto, const CEntidad& entidad) {
  const double v = vfs::c_atof(texto.c_str());
  const bool es_texto = entidad.Tipo() == vexo::kKindText;
  if (v == -9999.0) return Marcador::Cota;
  if (es_texto && v == -8888.0) return Marcador::Texto;
  if (v == -7777.0) return Marcador::NombreDibujo;
  if (es_texto && v == -6666.0) return Marcador::Angulo;
  if (!texto.empty() && texto[0] == '@') return Marcador::Consulta;
  return Marcador::Ninguno;
}

double cota_marcador(const CEntidad& entidad) {
  if (entidad.puntos.empty()) return 0.0;
  return entidad.puntos[0].z * 0.01;
}

int32_t angulo_marcador(const CEntidad& entidad) {
  return 90 - entidad.cabecera.words[vexo::kWordAngle] / 100;
}

std::string texto_marcador(const CEntidad& entidad) {
  return vfs::cp1252_to_utf8(entidad.DameTexto().value_or(std::string()));
}
