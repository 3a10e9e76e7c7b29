// Stored queries of the attribute database.
#include "bd/tabla_sql.h"

int consulta_tabla_sql(CConexionBD& atributos, vfs::CrlfWriter& log, const std::string& id,
                       std::string& salida) {
  salida.clear();
  // The Id is bound; the text shown is the query as written with it.
  const std::string mostrada = "SELECT ConsultaSQL FROM TablaSQL WHERE Id = \"" + id + "\"";
  jet::Recordset rs;
  if (!atributos.AbreConsulta("SELECT ConsultaSQL FROM TablaSQL WHERE Id = ?", {id}, rs, mostrada)) {
    log.printf("ERROR: No se pudo ejecutar la consulta SQL %s\n", mostrada.c_str());
    return 4;
  }
  if (rs.eof()) {
    log.printf("ERROR: No se encontro el Id %s en TablaSQL\n", id.c_str());
    return 6;
  }
  salida = texto_campo(rs.field(0));
  return 0;
}
