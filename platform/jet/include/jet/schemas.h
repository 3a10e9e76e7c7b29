// The tables of the map and model databases that the system creates, and
// the lookup rows of a new model database. One definition for the program
// that creates them and for the tests that build sample databases.
#pragma once
#include <string>
#include <vector>

#include "jet/connection.h"
#include "jet/types.h"

namespace jet {

// Catalogo, Lineas Recinto, Recinto, Tipos3D, TiposSHP, TiposGraficos, in
// creation order. Catalogo ends with "Tabla DBF" (Long), the attribute
// table number of a code.
std::vector<TableDef> model_database_tables();
// Mapas, Config999, Etiquetas, FicherosRscDGN, in creation order.
std::vector<TableDef> map_database_tables();

struct LookupRow {
  std::string table;
  std::string key_column;
  Value key;
  std::string description;  // column Descripcion
};
// The 16 rows of a new model database, in the order they are written.
std::vector<LookupRow> model_database_lookup_rows();

// Writes the lookup rows into an open model database, one by one.
bool write_model_lookup_rows(Connection& connection);

}  // namespace jet
