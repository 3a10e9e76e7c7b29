// CConexionBD: the connection holder through which every database reader
// and writer of the library works, and texto_campo, the text of a field.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "jet/jet.h"

class CConexionBD {
 public:
  CConexionBD() = default;
  ~CConexionBD() { Cierra(); }
  CConexionBD(const CConexionBD&) = delete;
  CConexionBD& operator=(const CConexionBD&) = delete;

  // Opens the database file (user and password are accepted and not
  // checked). An empty path gives false silently and leaves an open
  // database open; any other failure prints
  // its description on standard output and gives false, the holder empty.
  bool Abre(const char* ruta, const char* usuario, const char* clave);
  // Runs sql into rs (a forward record set). On failure prints the
  // description and "Consulta=<sql>" on standard output and gives false.
  // Options: 8 (SQL text) as every caller passes; kept for the callers' sake.
  bool AbreConsulta(const char* sql, jet::Recordset& rs, int32_t opciones = 8);
  // The same with values bound to the ?-marks of sql; `texto` is the query
  // as shown in messages (the values written in).
  bool AbreConsulta(const std::string& sql, const std::vector<jet::Value>& parametros,
                    jet::Recordset& rs, const std::string& texto);
  // Opens a table for appending rows (a table as record source, options 2).
  // On failure prints the description and "Consulta=<table>".
  bool AbreTabla(const std::string& tabla, jet::Appender& rs);
  void Cierra() { conexion_.close(); }
  bool EstaAbierta() const { return conexion_.is_open(); }

  // The description of one column (table and column compared exactly, case
  // included); empty when there is no such column. False, with the message
  // "ERROR: No se pudo abrir el esquema de la Base de Datos" on standard
  // output, when the schema cannot be read.
  bool VuelcaEsquema(std::string& salida, const char* tabla, const char* columna);
  // The columns of every table, with their descriptions, read once for
  // several look-ups (descripcion_columna); false, with VuelcaEsquema's
  // message, when the schema cannot be read.
  bool LeeEsquema(std::vector<jet::ColumnInfo>& columnas);

  jet::Connection& Conexion() { return conexion_; }

 private:
  jet::Connection conexion_;
};

// The description of one column in a schema LeeEsquema read (table and
// column compared exactly, case included); empty when there is no such
// column.
std::string descripcion_columna(const std::vector<jet::ColumnInfo>& esquema, const std::string& tabla,
                                const std::string& columna);

// The text of a field by its column's declared type: integers (Short, Long,
// Byte, Counter) "%d", reals (Single, Double, Decimal) "%f", texts as held;
// null, yes/no, date, currency and binary fields give the empty text.
std::string texto_campo(const jet::Field& campo);
// The field's (column's) name.
std::string nombre_campo(const jet::Field& campo);
