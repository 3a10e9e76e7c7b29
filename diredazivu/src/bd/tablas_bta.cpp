// Data-model tables of the BTA translation.
#include "bd/tablas_bta.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <regex>

#include "bd/filas_por_mslink.h"
#include "bd/marcadores.h"
#include "bd/tabla_sql.h"
#include "vexo/codec.h"
#include "vfs/codepage.h"
#include "vfs/numbers.h"

namespace {

int32_t numero(const jet::Field& campo) { return vfs::c_atoi(texto_campo(campo).c_str()); }

int32_t absoluto(int32_t v) { return v < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(v)) : v; }

// The value as a number: a number, or a text that is one whole (blanks
// around allowed).
std::optional<double> numero_de_valor(const jet::Value& v) {
  if (v.kind() == jet::Value::Kind::Integer || v.kind() == jet::Value::Kind::Real) return v.to_real();
  if (v.kind() != jet::Value::Kind::Text) return std::nullopt;
  const std::string& t = v.bytes();
  const auto a = t.find_first_not_of(' ');
  if (a == std::string::npos) return std::nullopt;
  char* fin = nullptr;
  const double d = vfs::c_strtod(t.c_str() + a, &fin);
  if (fin == t.c_str() + a || std::string_view(fin).find_first_not_of(' ') != std::string_view::npos)
    return std::nullopt;
  return d;
}

// Whether a column of the field's declared type can hold the value: a
// number (in range, once rounded, for the integer types) for the numeric
// types, a text of at most the column's characters for TEXT(n).
bool admite(const jet::Field& campo, const jet::Value& v) {
  if (v.is_null()) return true;
  auto entero_entre = [&](double minimo, double maximo) {
    const auto d = numero_de_valor(v);
    return d && std::nearbyint(*d) >= minimo && std::nearbyint(*d) <= maximo;
  };
  switch (campo.type) {
    case jet::Type::Byte: return entero_entre(0, 255);
    case jet::Type::Short: return entero_entre(-32768, 32767);
    case jet::Type::Long:
    case jet::Type::Counter: return entero_entre(-2147483648.0, 2147483647.0);
    case jet::Type::Boolean:
    case jet::Type::Single:
    case jet::Type::Double:
    case jet::Type::Decimal:
    case jet::Type::Currency: {
      const auto d = numero_de_valor(v);
      return d && std::isfinite(*d);
    }
    case jet::Type::Text: {
      if (campo.size <= 0) return true;
      return vfs::utf8_length(v.to_text()) <= static_cast<std::size_t>(campo.size);
    }
    default: return true;
  }
}

// The select list and table of a stored query "SELECT list FROM table WHERE
// mslink =" (any case, blanks between; the table as a name, [name] or
// "name"): its first row for an mslink is the list over the table's first
// row of that mslink. A list with parentheses, quotes or a semicolon (an
// aggregate, a sub-query, a literal, a second statement) is not taken:
// such a query runs as it is written.
std::optional<std::pair<std::string, std::string>> consulta_de_fila(const std::string& sql) {
  static const std::regex forma(
      R"(^\s*SELECT\s+([^()'";]+?)\s+FROM\s+(\[[^\]]+\]|"[^"]+"|[A-Za-z_][A-Za-z0-9_]*)\s+WHERE\s+(mslink|\[mslink\])\s*=\s*$)",
      std::regex::icase);
  std::smatch m;
  if (!std::regex_match(sql, m, forma)) return std::nullopt;
  std::string tabla = m[2].str();
  if (tabla.front() == '[' || tabla.front() == '"') tabla = tabla.substr(1, tabla.size() - 2);
  return std::make_pair(m[1].str(), tabla);
}

}  // namespace

int32_t clase_3d(const std::string& texto) {
  if (texto == "Calc." || texto == "CALC") return 2;
  if (texto == "MDT") return 1;
  return 0;
}

bool CTablasBTA::CargaMscatalog() {
  mscatalog.clear();
  indice_mscatalog_.clear();
  jet::Recordset rs;
  if (!atributos_.AbreConsulta("SELECT entitynum,tablename,TipoSHP FROM mscatalog ", rs, 8)) {
    log_.printf("ERROR: No se pudo cargar la tabla mscatalog\n");
    return false;
  }
  for (; !rs.eof(); rs.move_next()) {
    CFilaMscatalog fila;
    fila.entitynum = numero(rs.field(0));
    fila.TipoSHP = numero(rs.field(2));
    if (fila.entitynum <= 2) continue;
    fila.tablename = texto_campo(rs.field(1));
    indice_mscatalog_.emplace(fila.entitynum, static_cast<int>(mscatalog.size()));
    mscatalog.push_back(std::move(fila));
  }
  if (!rs.error().empty()) {
    std::printf("%s\n", rs.error().c_str());
    log_.printf("ERROR: No se pudo cargar la tabla mscatalog\n");
    return false;
  }
  return true;
}

bool CTablasBTA::CargaCatalogo() {
  log_.printf("Cargando la tabla catalogo del Modelo de Datos\n");
  jet::Recordset rs;
  if (!modelo_.AbreConsulta(
          "SELECT MSLINK,[TipoSHP],[Tipo 3-D],[Tabla DBF],[RegDef],[Tabla Geographics] FROM catalogo",
          rs, 8)) {
    log_.printf("ERROR: No se pudo cargar la tabla catalogo del Modelo de Datos\n");
    return false;
  }
  for (; !rs.eof(); rs.move_next()) {
    CFilaCatalogo fila;
    fila.codigo = texto_campo(rs.field(0));
    fila.TipoSHP = numero(rs.field(1));
    fila.tipo_3d = clase_3d(texto_campo(rs.field(2)));
    fila.tabla_dbf = numero(rs.field(3));
    fila.RegDef = numero(rs.field(4));
    fila.tabla_geographics = absoluto(numero(rs.field(5)));
    const int indice = static_cast<int>(catalogo.size());
    indice_catalogo_.emplace(vfs::c_atoi(fila.codigo.c_str()), indice);
    catalogo.push_back(std::move(fila));
  }
  if (!rs.error().empty()) {
    std::printf("%s\n", rs.error().c_str());
    log_.printf("ERROR: No se pudo cargar la tabla catalogo del Modelo de Datos\n");
    return false;
  }
  return true;
}

bool CTablasBTA::CargaRecinto() {
  log_.printf("Cargando la tabla Recinto del Modelo de Datos\n");
  jet::Recordset rs;
  if (!modelo_.AbreConsulta("SELECT [ID Recinto],[Borde],[Centroide],[Recinto] FROM Recinto ORDER BY orden",
                            rs, 8)) {
    log_.printf("ERROR: No se pudo cargar la tabla Recinto del Modelo de Datos\n");
    return false;
  }
  for (; !rs.eof(); rs.move_next()) {
    CFilaRecinto fila{numero(rs.field(0)), numero(rs.field(1)), numero(rs.field(2)), numero(rs.field(3))};
    indice_recinto_.emplace(fila.centroide, static_cast<int>(recintos.size()));
    recintos.push_back(fila);
  }
  if (!rs.error().empty()) {
    std::printf("%s\n", rs.error().c_str());
    log_.printf("ERROR: No se pudo cargar la tabla Recinto del Modelo de Datos\n");
    return false;
  }
  return true;
}

std::string texto_tabla_sin_consulta(CConexionBD& bd, const std::string& tabla, const std::string& ruta) {
  std::vector<jet::ColumnInfo> columnas;
  const bool existe = bd.Conexion().columns(tabla, columnas);
  return "La tabla " + tabla + " que nombra mscatalog " + (existe ? "no se puede consultar" : "no existe") +
         " en la Base de Datos de Atributos=" + ruta;
}

int CTablasBTA::BuscaMscatalog(int32_t entitynum) const {
  auto it = indice_mscatalog_.find(entitynum);
  return it == indice_mscatalog_.end() ? -1 : it->second;
}

int CTablasBTA::BuscaCatalogo(int32_t codigo) const {
  auto it = indice_catalogo_.find(codigo);
  return it == indice_catalogo_.end() ? -1 : it->second;
}

int CTablasBTA::BuscaRecinto(int32_t codigo) const {
  auto it = indice_recinto_.find(codigo);
  return it == indice_recinto_.end() ? -1 : it->second;
}

int CTablasBTA::ConsultaSQL(const std::string& id, std::string& salida) {
  return consulta_tabla_sql(atributos_, log_, id, salida);
}

void CTablasBTA::VaciaTablas() {
  mscatalog = {};
  catalogo = {};
  recintos = {};
  indice_mscatalog_ = {};
  indice_catalogo_ = {};
  indice_recinto_ = {};
  formas_ = {};
  tablas_sin_consulta_ = {};
  registro_actual = jet::Recordset();
}

void CTablasBTA::EscribeTarea(const CEntidad& /*entidad*/, int /*indice*/, const std::string& mensaje) {
  log_.write(mensaje);
}

int CTablasBTA::Informa(const CEntidad& entidad, int indice, const std::string& mensaje) {
  EscribeTarea(entidad, indice, mensaje);
  return -1;
}

bool CTablasBTA::AbreRegistro(const std::string& tabla, int32_t mslink, const std::string& mostrada) {
  return filas_.AbreFila(atributos_, tabla, "*", mslink, registro_actual, mostrada);
}

bool CTablasBTA::AbreConsultaAlmacenada(const std::string& almacenada, int32_t mslink, jet::Recordset& rs,
                                        const std::string& sql) {
  auto forma = formas_.find(almacenada);
  if (forma == formas_.end()) forma = formas_.emplace(almacenada, consulta_de_fila(almacenada)).first;
  if (!forma->second) return atributos_.AbreConsulta(sql.c_str(), rs, 8);
  const auto& [columnas, tabla] = *forma->second;
  return filas_.AbreFila(atributos_, tabla, columnas, mslink, rs, sql);
}

int CTablasBTA::CompruebaAtributos(const CEntidad& entidad, int indice, const CFilaCodigo& fila) {
  const std::string codigo = vfs::cp1252_to_utf8(fila.codigo);
  int32_t registro = fila.mslink;

  // Codes are numbers: a job may write 20102 as "020102".
  const int k = BuscaCatalogo(vexo::code_number(fila.codigo));
  if (k < 0) {
    return Informa(entidad, indice, vfs::cformat("ERROR:El c\xC3\xB3" "digo (%s) no est\xC3\xA1 en el catalogo \n",
                                                 codigo.c_str()));
  }
  const CFilaCatalogo& cat = catalogo[k];
  if (cat.tabla_dbf == 0) return -1;

  // A link to a row of the table the entity is written into is its own
  // row, also when that table is its geographics table too: the default
  // record stands in only for an entity without a row of its own there.
  const bool fila_propia = fila.tabla == cat.tabla_dbf && fila.mslink > 0;
  if (fila.tabla == 0 || fila.tabla == 1 || (fila.tabla == cat.tabla_geographics && !fila_propia)) {
    registro = cat.RegDef;
  } else if (fila.tabla != cat.tabla_dbf) {
    return Informa(entidad, indice,
                   vfs::cformat("ERROR:El c\xC3\xB3" "digo (%s) Esta mal enlazado con la tabla %d \n",
                                codigo.c_str(), fila.tabla));
  }

  const int t = BuscaMscatalog(cat.tabla_dbf);
  if (t < 0) {
    return Informa(entidad, indice,
                   vfs::cformat("ERROR: no existe la tabla de atributos n\xC2\xBA= %d del cod=%s\n",
                                cat.tabla_dbf, codigo.c_str()));
  }
  const std::string& tabla = mscatalog[t].tablename;
  const std::string mostrada = vfs::cformat("SELECT * FROM [%s] WHERE mslink=%d", tabla.c_str(), registro);
  if (!AbreRegistro(tabla, registro, mostrada)) {
    // Not a missing row: the table itself cannot be queried.
    tablas_sin_consulta_.insert(tabla);
    return Informa(entidad, indice,
                   vfs::cformat("ERROR: No se puede realizar la consulta: %s\n", mostrada.c_str()));
  }
  if (registro_actual.eof()) {
    return Informa(entidad, indice,
                   vfs::cformat("ERROR: No existe el registro %d en la tabla=%d en la BD de Atributos\n",
                                registro, fila.tabla));
  }

  for (int i = 0; i < registro_actual.field_count(); ++i) {
    jet::Field& campo = registro_actual.field(i);
    if (!puede_ser_marcador(campo)) continue;
    const std::string texto = texto_campo(campo);
    // A value the column cannot hold is logged (a height or an angle as a
    // real, any other as its text) and never leaves the marker in the
    // field: a text is cut to the column, anything else leaves it null.
    auto asigna = [&](const jet::Value& valor, bool real = false) {
      if (admite(campo, valor)) {
        campo.value = valor;
        return;
      }
      const std::string mostrado = real ? vfs::cformat("%f", valor.to_real()) : valor.to_text();
      log_.printf("ERROR: No se puede asignar el valor %s el campo n\xC2\xBA%d de la tabla %s registro %d\n",
                  mostrado.c_str(), i + 1, tabla.c_str(), registro);
      campo.value = campo.type == jet::Type::Text
                        ? jet::Value(vfs::utf8_prefix(valor.to_text(), static_cast<std::size_t>(campo.size)))
                        : jet::Value();
    };
    switch (marcador_de(texto, entidad)) {
      case Marcador::Cota:
        asigna(jet::Value(cota_marcador(entidad)), true);
        break;
      case Marcador::Texto:
        asigna(jet::Value(texto_marcador(entidad)));
        break;
      case Marcador::NombreDibujo:
        asigna(jet::Value(nombre_dibujo));
        break;
      case Marcador::Angulo:
        asigna(jet::Value(angulo_marcador(entidad)), true);
        break;
      case Marcador::Consulta: {
        std::string almacenada;
        if (ConsultaSQL(texto, almacenada) != 0) break;  // logged; the field keeps its value
        const std::string sql = vfs::cformat("%s %d", almacenada.c_str(), fila.mslink);
        jet::Recordset rs;
        if (!AbreConsultaAlmacenada(almacenada, fila.mslink, rs, sql)) {
          log_.printf("ERROR: en la consulta SQL %s\n", sql.c_str());
          return -1;
        }
        if (rs.eof() || rs.field_count() == 0) {
          const std::string mensaje =
              vfs::cformat("ERROR: No se encontr\xC3\xB3 nig\xC3\xBAn registro en la consulta SQL %s\n", sql.c_str());
          log_.write(mensaje);
          return Informa(entidad, indice, mensaje);
        }
        asigna(rs.field(0).value);
        break;
      }
      case Marcador::Ninguno:
        break;
    }
  }
  return k;
}
