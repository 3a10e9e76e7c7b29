#include "bd/filas_por_mslink.h"

#include <sys/stat.h>

namespace {

// The database file by its device and inode, so that two spellings of one
// file name one database; its path when it cannot be read.
std::string clave_de_base(const jet::Connection& bd) {
  struct stat st;
  return ::stat(bd.path().c_str(), &st) == 0 ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)
                                            : bd.path();
}

// Table names compare as the database compares them: ASCII letters ignoring
// case.
std::string nombre_de_tabla(std::string tabla) {
  for (char& c : tabla) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return tabla;
}

}  // namespace

std::optional<FilasPorMslink> lee_filas_por_mslink(jet::Connection& bd, const std::string& tabla) {
  if (bd.has_index_on(tabla, "mslink")) return std::nullopt;
  // Read in slices of rows in rowid order, so that the whole table is never
  // held as one record set.
  constexpr int kFilasPorVez = 4096;
  const std::string consulta = "SELECT _rowid_, mslink FROM " + jet::quote_identifier(tabla);
  const std::string orden = " ORDER BY _rowid_ LIMIT " + std::to_string(kFilasPorVez);
  FilasPorMslink filas;
  std::optional<int64_t> ultima;  // rowid of the last row read
  for (int leidas = kFilasPorVez; leidas == kFilasPorVez;) {
    jet::Recordset rs = ultima ? bd.query(consulta + " WHERE _rowid_ > ?" + orden,
                                          {jet::Value(static_cast<long long>(*ultima))})
                               : bd.query(consulta + orden);
    if (!rs.is_open()) return std::nullopt;
    for (leidas = 0; !rs.eof(); rs.move_next(), ++leidas) {
      const jet::Value& v = rs.field(1).value;
      ultima = rs.field(0).value.to_integer();
      if (v.is_null()) continue;
      if (v.kind() != jet::Value::Kind::Integer) return std::nullopt;
      if (!filas.primera.try_emplace(v.to_integer(), *ultima).second) filas.repetidas.insert(v.to_integer());
    }
    if (!rs.error().empty()) return std::nullopt;
  }
  return filas;
}

const FilasPorMslink* CFilasPorMslink::Filas(jet::Connection& bd, const std::string& tabla) {
  if (bd.path() != ruta_ || base_.empty()) {
    ruta_ = bd.path();
    base_ = clave_de_base(bd);
  }
  const std::string clave = base_ + "\n" + nombre_de_tabla(tabla);
  auto hecha = tablas_.find(clave);
  if (hecha == tablas_.end()) {
    hecha = tablas_.emplace(clave, lee_filas_por_mslink(bd, tabla)).first;
    if (hecha->second) ++lecturas_;
  }
  return hecha->second ? &*hecha->second : nullptr;
}

bool CFilasPorMslink::AbreFila(CConexionBD& bd, const std::string& tabla, const std::string& columnas,
                               int64_t mslink, jet::Recordset& rs, const std::string& mostrada) {
  const std::string consulta = "SELECT " + columnas + " FROM " + jet::quote_identifier(tabla);
  const FilasPorMslink* filas = Filas(bd.Conexion(), tabla);
  if (filas == nullptr)
    return bd.AbreConsulta(consulta + " WHERE mslink=?", {jet::Value(static_cast<long long>(mslink))}, rs, mostrada);
  const auto fila = filas->primera.find(mslink);
  // The row's mslink is asked again: a row changed since the table was
  // read is not taken for another.
  if (fila != filas->primera.end() &&
      !bd.AbreConsulta(consulta + " WHERE _rowid_=? AND mslink=?",
                       {jet::Value(static_cast<long long>(fila->second)), jet::Value(static_cast<long long>(mslink))},
                       rs, mostrada))
    return false;
  if (fila != filas->primera.end() && !rs.eof()) return true;
  // A row another program added, or deleted and added again, since the table
  // was read is not in the map or has another rowid: asked by mslink.
  return bd.AbreConsulta(consulta + " WHERE mslink=?", {jet::Value(static_cast<long long>(mslink))}, rs, mostrada);
}
