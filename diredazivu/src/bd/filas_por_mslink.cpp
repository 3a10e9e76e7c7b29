#include "bd/filas_por_mslink.h"

std::optional<FilasPorMslink> lee_filas_por_mslink(jet::Connection& bd, const std::string& tabla,
                                                   const std::string& columnas) {
  if (bd.has_index_on(tabla, "mslink")) return std::nullopt;
  jet::Recordset rs = bd.query("SELECT " + columnas + " FROM " + jet::quote_identifier(tabla));
  const int enlace = rs.field_index("mslink");
  if (!rs.is_open() || enlace < 0) return std::nullopt;
  FilasPorMslink filas;
  for (; !rs.eof(); rs.move_next()) {
    const jet::Value& v = rs.field(enlace).value;
    if (v.is_null()) continue;
    if (v.kind() != jet::Value::Kind::Integer) return std::nullopt;
    filas.try_emplace(v.to_integer(), rs.fields());
  }
  if (!rs.error().empty()) return std::nullopt;
  return filas;
}
