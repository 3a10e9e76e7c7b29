// Connection holder and field-to-text conversion.
#include "bd/conexion_bd.h"

#include <cstdio>
#include <cstring>

#include "vfs/numbers.h"

// Wraps one jet connection so that a failed open, query, table or schema read becomes a message on
// standard output and a false result, which callers test. Queries, appends and schema reads all go
// through conexion_, so Abre has to succeed first. The free functions at the end keep no state and
// work on columns or fields already read.
bool CConexionBD::Abre(const char* ruta, const char* /*usuario*/, const char* /*clave*/) {
  // No path: nothing to open, and a database already open stays open.
  if (ruta == nullptr || ruta[0] == '\0') return false;
  if (!conexion_.open_file(ruta)) {
    std::printf("%s\n", conexion_.error().c_str());
    return false;
  }
  return true;
}

bool CConexionBD::AbreConsulta(const char* sql, jet::Recordset& rs, int32_t /*opciones*/) {
  // A null sql becomes the empty text, since a std::string cannot be built from a null pointer.
  std::string texto = sql != nullptr ? sql : "";
  return AbreConsulta(texto, {}, rs, texto);
}

bool CConexionBD::AbreConsulta(const std::string& sql, const std::vector<jet::Value>& parametros,
                               jet::Recordset& rs, const std::string& texto) {
  // rs is replaced even when the query fails, and its error() then supplies the message.
  rs = conexion_.query(sql, parametros);
  if (!rs.is_open()) {
    std::printf("%s\n", rs.error().c_str());
    std::printf("Consulta=%s\n", texto.c_str());
    return false;
  }
  return true;
}

bool CConexionBD::AbreTabla(const std::string& tabla, jet::Appender& rs) {
  if (!rs.open(conexion_, tabla)) {
    std::printf("%s\n", rs.error().c_str());
    std::printf("Consulta=%s\n", tabla.c_str());
    return false;
  }
  return true;
}

bool CConexionBD::VuelcaEsquema(std::string& salida, const char* tabla, const char* columna) {
  // Cleared first, so a failed read never leaves the caller's old text; true with an empty salida
  // can also mean a null name or an unknown column.
  salida.clear();
  std::vector<jet::ColumnInfo> columnas;
  if (!LeeEsquema(columnas)) return false;
  if (tabla != nullptr && columna != nullptr) salida = descripcion_columna(columnas, tabla, columna);
  return true;
}

bool CConexionBD::LeeEsquema(std::vector<jet::ColumnInfo>& columnas) {
  if (conexion_.schema_columns(columnas)) return true;
  std::printf("ERROR: No se pudo abrir el esquema de la Base de Datos\n");
  return false;
}

std::string descripcion_columna(const std::vector<jet::ColumnInfo>& esquema, const std::string& tabla,
                                const std::string& columna) {
  for (const jet::ColumnInfo& c : esquema) {
    if (c.table == tabla && c.name == columna) return c.description;
  }
  return {};
}

std::string texto_campo(const jet::Field& campo) {
  const jet::Value& v = campo.value;
  if (v.is_null()) return std::string();
  jet::Type tipo = campo.type;
  // Without a declared type, the kind of the value held decides: an Integer 7 goes the Long way
  // and gives "7".
  if (tipo == jet::Type::Unknown) {
    switch (v.kind()) {
      case jet::Value::Kind::Integer: tipo = jet::Type::Long; break;
      case jet::Value::Kind::Real: tipo = jet::Type::Double; break;
      case jet::Value::Kind::Text: tipo = jet::Type::Text; break;
      default: return std::string();
    }
  }
  switch (tipo) {
    case jet::Type::Byte:
    case jet::Type::Short:
    case jet::Type::Long:
    case jet::Type::Counter:
      return vfs::cformat("%d", static_cast<int32_t>(v.to_integer()));
    case jet::Type::Single:
    case jet::Type::Double:
    case jet::Type::Decimal:
      // "%f" writes six decimals, so 2.5 gives "2.500000".
      return vfs::cformat("%f", v.to_real());
    case jet::Type::Text:
    case jet::Type::Memo:
      return v.to_text();
    default:
      return std::string();
  }
}

std::string nombre_campo(const jet::Field& campo) { return campo.name; }
