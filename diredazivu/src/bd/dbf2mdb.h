// runDBF2MDB: imports the records of a dBASE table into a table of a
// database, each with a new mslink from the caller's counter.
//
// Two calls of these exports may run at once, on threads of their own (or
// beside any other call of the library): each call keeps its state in objects
// of its own. Two calls that share the caller's mslink counter must not run at
// once (it is the caller's).
#pragma once
#include <cstdint>
#include <string>

#include "export.h"

// One line of the fields file: dBASE field name (a pattern) and column.
struct CFilaCampo {
  std::string nombre_dbf;
  std::string columna;
  std::string valor;
};

// Results: 0 every record imported; 1 fields file not opened; 2 dBASE file
// not opened or not a dBASE table, or it ends inside a record (the records
// before it stay imported); 3 database not opened; 4 a field of the fields
// file is not in the dBASE file (the import stops, what was imported
// stays); 5 every record was processed but the database refused some (each
// refused record still used up its number); 6 the live records would need
// mslinks beyond 2147483647 (nothing imported, *siguiente_mslink
// unchanged). On return *siguiente_mslink holds the number after the last
// one handed out (2147483647 when that one was the last).
VELANTRA_EXPORT int32_t runDBF2MDB(const char* ruta_dbf, int32_t* siguiente_mslink,
                                   const char* ruta_mdb, const char* tabla,
                                   const char* ruta_campos);
