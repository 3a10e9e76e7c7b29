// Marker values of attribute fields.
#include "bd/marcadores.h"

#include "vfs/codepage.h"
#include "vfs/numbers.h"

// Recognises fields that stand for a value taken from the entity, and computes the z, angle and
// text values. puede_ser_marcador rules a field out from its typed value, before any text is made;
// marcador_de decides from the text. The text and angle numbers count only on text entities, so
// -8888 on a line is plain data.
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

bool puede_ser_marcador(const jet::Field& campo) {
  const jet::Value& v = campo.value;
  if (v.is_null()) return false;
  // The types texto_campo writes as numbers: integers as their 32 bits.
  jet::Type tipo = campo.type;
  // Without a column type the value's own kind decides; a kind neither integer nor real stays
  // Unknown and returns true below.
  if (tipo == jet::Type::Unknown) {
    tipo = v.kind() == jet::Value::Kind::Integer ? jet::Type::Long
           : v.kind() == jet::Value::Kind::Real  ? jet::Type::Double
                                                 : jet::Type::Unknown;
  }
  constexpr double kMenor = -10000.0, kMayor = -6000.0;  // around -9999 ... -6666
  switch (tipo) {
    case jet::Type::Byte:
    case jet::Type::Short:
    case jet::Type::Long:
    case jet::Type::Counter: {
      // Cut to 32 bits as the text is, so 4294957297 becomes -9999 and stays a candidate.
      const int32_t n = static_cast<int32_t>(v.to_integer());
      return n >= kMenor && n <= kMayor;
    }
    case jet::Type::Single:
    case jet::Type::Double:
    case jet::Type::Decimal: {
      const double d = v.to_real();
      // Written as a negation because both comparisons are false for NaN, which must give true.
      return !(d < kMenor || d > kMayor);  // NaN: its text decides
    }
    default: return true;
  }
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
