// Database helpers of the program (module UtilBD): creation of empty model
// and map databases, opening a database, and the grid routines that copy a
// record set into a grid, spread its columns and print it.
//
// Grids are QTableWidgets laid out like the program's flex grids: column 0
// is a narrow marker column, data columns are 1 to columnCount() - 1, and
// the column titles (the flex grid's row 0) are the horizontal header.
#pragma once
#include <QString>

#include <cstdint>
#include <vector>

#include "jet/connection.h"

class QPrinter;
class QTableWidget;

namespace UtilBD {

// Kinds of CrearBaseDatos.
inline constexpr int32_t kModelo = 1;
inline constexpr int32_t kMapas = 2;

// Creates a new database: kind 1 the model database (its tables and lookup
// rows), kind 2 the map database (four empty tables), any other kind a
// database without tables. The database is built in a temporary file and
// moved to its name only at the end, without replacing anything: 0 when
// created, 1 when it was not (the file exists, or a step failed; nothing is
// left behind and an existing file is not touched).
int16_t CrearBaseDatos(const QString& ruta, int32_t tipo);

// Opens an existing database; a failure stops the command
// (ComandoDetenido) with "No se pudo conectar con la base de datos" and the
// reason (a Jet file gets the layer's message naming the converter).
jet::Connection AbrirBaseDatos(const QString& ruta);
// Why a database did not open, in the program's words: the file that cannot
// be opened, with its path, and whether it is missing, a folder or not a
// database (a Jet file keeps the layer's message naming the converter).
QString MotivoSinConexion(const QString& ruta, const jet::Connection& conexion);
// Runs a query; a failure stops the command with the reason and the query.
// Values from data go in as bound parameters (?1, ?2, ...).
jet::Recordset Consultar(jet::Connection& conexion, const QString& consulta,
                         const std::vector<jet::Value>& parametros = {});

// A field as the grids show it: yes/no as "True"/"False", null as empty,
// reals with up to 7 (single) or 15 (double) significant digits.
QString TextoCampo(const jet::Field& campo);

// Copies the field names and every record of the record set into the grid
// (column 0 left for markers, 150 twips wide) and shows the grid.
void LlenarRejilla(jet::Recordset& datos, QTableWidget* rejilla);
// Gives every data column the width (grid width - 600 twips) / data columns,
// rounded half to even. A grid without data columns is left unchanged.
void RepartirColumnas(QTableWidget* rejilla);
// Prints the title and the grid's data columns, positions in millimetres:
// title in bold at (10, 10), column titles at row 20, rows from 25 every 5,
// a new page after 270. Without a printer, the default printer is used; a
// printer that cannot be opened (none there) stops the command, saying that
// nothing was printed.
void ImprimirRejilla(const QString& titulo, const QTableWidget* rejilla, QPrinter* impresora = nullptr);

}  // namespace UtilBD
