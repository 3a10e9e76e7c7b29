// The database layer: any table or column name. Oracles: a name made of
// printable characters is created, listed under its own name and its row
// read back, also one holding the characters Jet itself refuses in names
// (. ! ` [ ]), which the layer quotes; whatever name is refused leaves no
// table behind.
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_comun.h"
#include "jet/connection.h"
#include "jet/recordset.h"

namespace {

// Printable, not starting with a blank, not a name the layer keeps: a name
// the layer takes, whatever its quoting needs.
bool nombre_jet(const std::string& n) {
  if (n.empty() || n.size() > 64 || n[0] == ' ') return false;
  // The store keeps its own tables under "sqlite_" (any case) and refuses
  // that prefix for others.
  if (n.size() >= 7 && strncasecmp(n.c_str(), "sqlite_", 7) == 0) return false;
  // The layer keeps column descriptions in a hidden table of its own and
  // refuses that name for others.
  if (strcasecmp(n.c_str(), jet::kDescriptionTable) == 0) return false;
  for (const unsigned char c : n) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string entrada(reinterpret_cast<const char*>(data), size);
  const std::size_t cero = entrada.find('\0');
  const std::string tabla = entrada.substr(0, cero);
  const std::string columna = cero == std::string::npos ? "c" : entrada.substr(cero + 1);

  const std::string ruta = fuzz::ruta("nombres.mdb");
  std::remove(ruta.c_str());
  std::string error;
  fuzz::comprueba(jet::create_database(ruta, {}, error), "empty database created");
  jet::Connection bd;
  fuzz::comprueba(bd.open_file(ruta), "database opens");
  const bool creada = bd.create_table({tabla, {{columna, jet::Type::Text, 50}}});
  if (nombre_jet(tabla) && nombre_jet(columna)) fuzz::comprueba(creada, "a name the layer takes is created");

  std::vector<jet::TableInfo> tablas;
  fuzz::comprueba(bd.tables(tablas), "tables listed");
  if (!creada) {
    fuzz::comprueba(tablas.empty(), "a refused table leaves nothing");
    return 0;
  }
  fuzz::comprueba(tablas.size() == 1 && tablas[0].name == tabla, "listed under its own name");
  std::vector<jet::ColumnInfo> columnas;
  fuzz::comprueba(bd.columns(tabla, columnas), "columns listed");
  fuzz::comprueba(columnas.size() == 1 && columnas[0].name == columna, "column under its own name");
  const std::string insercion =
      "INSERT INTO " + jet::quote_identifier(tabla) + " (" + jet::quote_identifier(columna) + ") VALUES (?)";
  fuzz::comprueba(bd.execute(insercion, {jet::Value(std::string("valor"))}), "row inserted");
  jet::Recordset rs = bd.query("SELECT " + jet::quote_identifier(columna) + " FROM " + jet::quote_identifier(tabla));
  fuzz::comprueba(rs.is_open() && !rs.eof(), "row read back");
  fuzz::comprueba(rs.field(0).value.to_text() == "valor", "value read back");
  return 0;
}
