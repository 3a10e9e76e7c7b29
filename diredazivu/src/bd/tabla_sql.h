// Stored queries of the attribute database (table TablaSQL).
#pragma once
#include <string>

#include "bd/conexion_bd.h"
#include "vfs/text_writer.h"

// The stored query text of `id` (compared as the database compares texts).
// 0 with the text in salida; 4 when the query fails and 6 when no row has
// that Id, each with its line in the log. salida is emptied first.
int consulta_tabla_sql(CConexionBD& atributos, vfs::CrlfWriter& log, const std::string& id,
                       std::string& salida);
