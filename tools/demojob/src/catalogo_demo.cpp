// The databases of the demonstration job: the model database (catalogue,
// enclosure rules), the attribute database and the map database.
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "jet/connection.h"
#include "jet/transaction.h"
#include "trabajo_demo.h"
#include "util_bd.h"

namespace demo {

namespace {

struct Entrada {
  int mslink;
  int cc;
  const char* descripcion;
  const char* tipo3d;
  const char* tipo_grafico;
  const char* nivel;
  const char* color;
  const char* estilo;
  const char* peso;
  const char* fuente;
  double tamano;  // text size in metres, 0 when none
  const char* justificacion;
  int tabla;      // attribute table (Tabla DBF, and Tabla Geographics unless given), 0 when none
  int tipo_shp;   // 1 point, 2 line, 3 polygon, 4 text; 0 none (centroids: their enclosure is the feature)
  // Tabla Geographics when it is not `tabla`: the labels that link to a
  // table's rows without being written into it.
  int tabla_geo = -1;
};

// Quality bits of CC: 1 geometric control, 2 hydrography with falling z,
// 8 axis, 1024 index contour, 2048 contour, 4096 spot height, 8192 spot
// height text, 32768 scale 1:1000, 65536 scale 1:5000. The mapped zone's
// frame is a line of the geometric control: the lines cut at the sheet's
// edge end on it.
const Entrada kCatalogo[] = {
    {10101, 32777, "Eje de calle", "MDT", "4", "11", "2", "0", "1", "", 0, "", 5, 2},
    {10102, 32769, "Borde de calzada", "3DT", "4", "12", "3", "0", "2", "", 0, "", 0, 2},
    {10104, 32768, "Centroide de manzana", "", "1", "13", "3", "0", "0", "", 0, "", 0, 1},
    {20101, 32769, "Edificio", "3D", "6", "21", "1", "0", "2", "", 0, "", 0, 3},
    {20102, 32768, "Centroide de edificio", "3D", "1", "22", "1", "0", "0", "", 0, "", 3, 0},
    {20103, 32768, "Número de plantas", "", "17", "23", "1", "0", "0", "1", 2.0, "7", 0, 4, 3},
    {30101, 32769, "Límite de parcela", "MDT", "4", "31", "6", "2", "0", "", 0, "", 0, 2},
    {30102, 32768, "Centroide de parcela", "MDT", "1", "32", "6", "0", "0", "", 0, "", 4, 0},
    {30103, 32768, "Referencia de parcela", "", "17", "33", "6", "0", "0", "1", 1.8, "1", 0, 4, 4},
    {40101, 32779, "Eje de río", "3DT", "4", "41", "5", "0", "2", "", 0, "", 0, 2},
    {40102, 32771, "Margen de río", "3DT", "4", "42", "5", "0", "1", "", 0, "", 0, 2},
    {50101, 33793, "Curva de nivel directora", "3DT", "4", "51", "4", "0", "2", "", 0, "", 0, 2},
    {50102, 34817, "Curva de nivel", "3DT", "4", "52", "4", "0", "0", "", 0, "", 0, 2},
    {50201, 36864, "Punto acotado", "3DT", "1", "53", "4", "0", "3", "", 0, "", 0, 1},
    {50202, 40960, "Texto de punto acotado", "CALC", "17", "54", "4", "0", "0", "1", 1.8, "1", 0, 4},
    // A surveyed height written as a text at its point, at that height: the
    // height "Poner cota a textos calculados" gives the computed ones.
    // A terrain line the geometric control gives the contours' heights where
    // it crosses them when asked to mend errors.
    {50301, 49152, "Línea 3DT", "", "4", "53", "4", "0", "0", "", 0, "", 0, 2},
    {50203, 32768, "Cota", "3D", "17", "54", "4", "0", "0", "1", 1.8, "1", 0, 4},
    {60101, 32768, "Nombre de calle", "", "17", "61", "0", "0", "0", "1", 2.5, "1", 0, 4},
    {60102, 32768, "Topónimo", "", "17", "62", "0", "0", "1", "1", 4.0, "1", 0, 4},
    {90101, 32769, "Límite de zona cartografiada", "", "4", "63", "0", "2", "0", "", 0, "", 0, 2},
    {90102, 32768, "Centroide de zona cartografiada", "", "1", "63", "0", "0", "0", "", 0, "", 0, 1},
    // Tipo grafico 0: not translated; the BCN header takes its corners.
    {90103, 32768, "Marco de hoja", "", "0", "63", "0", "0", "0", "", 0, "", 0, 0},
    // A line drawn for "Partir recintos" to cut enclosures along: a working
    // line, neither checked nor translated.
    {70101, 32768, "Línea de corte", "", "0", "71", "0", "0", "0", "", 0, "", 0, 0},
    // A 1:1000 zone fitted into 1:5000 cartography, the codes the sheet
    // integration control names by default. They carry no quality bit but
    // their scale's: the geometric control leaves them to that control.
    {1930, 32768, "Límite zona cartografiada 1:1.000", "", "4", "55", "0", "2", "1", "", 0, "", 0, 2},
    {1010, 32768, "Curva de nivel directora 1:1.000", "3DT", "4", "56", "4", "0", "2", "", 0, "", 0, 2},
    {1011, 32768, "Curva de nivel fina 1:1.000", "3DT", "4", "57", "4", "0", "0", "", 0, "", 0, 2},
    {5010, 65536, "Curva de nivel directora 1:5.000", "3DT", "4", "58", "4", "0", "2", "", 0, "", 0, 2},
    {5011, 65536, "Curva de nivel fina 1:5.000", "3DT", "4", "59", "4", "0", "0", "", 0, "", 0, 2},
};

// The attribute columns a street axis carries, filled from the axis's row
// when its table's default record is read.
const std::pair<const char*, const char*> kCamposPorConsulta[] = {{"Calles", "Nombre"}};

bool Fallo(jet::Connection& bd, std::string& error) {
  error = bd.error();
  return false;
}

}  // namespace

bool CrearModelo(const std::string& ruta, std::string& error) {
  if (UtilBD::CrearBaseDatos(QString::fromStdString(ruta), UtilBD::kModelo) != 0) {
    error = "No se puede crear " + ruta;
    return false;
  }
  jet::Connection bd;
  if (!bd.open_file(ruta)) return Fallo(bd, error);
  jet::Transaction transaccion(bd);
  for (const Entrada& e : kCatalogo) {
    const jet::Value tamano = e.tamano > 0 ? jet::Value(e.tamano) : jet::Value();
    if (!bd.execute("INSERT INTO Catalogo (MSLINK, CC, Descripcion, [Tipo 3-D], [Tipo grafico], Nivel, Color, "
                    "Estilo, Peso, Fuente, [Tamaño ancho], [Tamaño alto], Justificacion, [Tabla Geographics], "
                    "RegDef, TipoSHP, [Tabla DBF]) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?11, ?12, "
                    "?15, 0, ?14, ?13)",
                    {e.mslink, e.cc, e.descripcion, e.tipo3d, e.tipo_grafico, e.nivel, e.color, e.estilo, e.peso,
                     e.fuente, tamano, e.justificacion, e.tabla, e.tipo_shp, e.tabla_geo < 0 ? e.tabla : e.tabla_geo})) {
      return Fallo(bd, error);
    }
  }
  // The mapped zone comes first: the sheet-edge control takes the first
  // enclosure kind as the zone every line must lie in. Each kind's polygons
  // are features of its border code (Recinto).
  const char* recintos =
      "INSERT INTO Recinto VALUES (4, 'Zona cartografiada', 90101, 90102, 90101, 0);"
      "INSERT INTO Recinto VALUES (1, 'Edificios', 20101, 20102, 20101, 1);"
      "INSERT INTO Recinto VALUES (2, 'Parcelas', 30101, 30102, 30101, 2);"
      "INSERT INTO Recinto VALUES (3, 'Manzanas', 10102, 10104, 10102, 3);"
      // The lines each kind is formed of.
      "INSERT INTO [Lineas Recinto] VALUES (90101, 4);"
      "INSERT INTO [Lineas Recinto] VALUES (20101, 1);"
      "INSERT INTO [Lineas Recinto] VALUES (30101, 2);"
      "INSERT INTO [Lineas Recinto] VALUES (10102, 3);";
  if (!bd.execute_script(recintos)) return Fallo(bd, error);
  if (!transaccion.commit()) {
    error = transaccion.error();
    return false;
  }
  return true;
}

bool CrearAtributos(const std::string& ruta, std::string& error) {
  using jet::Type;
  const std::vector<jet::TableDef> tablas = {
      {"mscatalog", {{"entitynum", Type::Long}, {"tablename", Type::Text, 255}, {"TipoSHP", Type::Long}}},
      {"Edificios",
       {{"mslink", Type::Long, 0, "clave del registro"},
        {"Plantas", Type::Short, 0, "plantas sobre rasante"},
        {"Uso", Type::Text, 30},
        {"Hoja", Type::Text, 20}}},
      {"Parcelas",
       {{"mslink", Type::Long, 0, "clave del registro"},
        {"Referencia", Type::Text, 14},
        // "@<length> <decimals>": the dBASE field the BTA translation writes.
        {"Superficie", Type::Double, 0, "@10 1 metros cuadrados"},
        {"Hoja", Type::Text, 20},
        {"tmapa", Type::Text, 64, "texto de la etiqueta"}}},
      {"Calles", {{"mslink", Type::Long, 0, "clave del registro"}, {"Nombre", Type::Text, 60}}},
      {"TablaSQL", {{"Id", Type::Text, 50}, {"ConsultaSQL", Type::Memo}}},
  };
  if (!jet::create_database(ruta, tablas, error)) return false;
  jet::Connection bd;
  if (!bd.open_file(ruta)) return Fallo(bd, error);
  // Each table's default record (RegDef 0 of the catalogue). Building and
  // parcel centroids and street axes link to their rows of the table that
  // is both their geographics table and the one the BTA translation writes
  // them into, which reads those rows as they are. The default record stands
  // in for an entity without a row of its own: each of its fields names a
  // stored query ("@<table>.<column>") that gives the field's value from the
  // row of the entity's link number: the query ends in "mslink =", that
  // number follows it.
  for (const char* tabla : {"Edificios", "Parcelas", "Calles"}) {
    if (!bd.execute("INSERT INTO " + jet::quote_identifier(tabla) + " (mslink) VALUES (0)")) return Fallo(bd, error);
  }
  for (const auto& [tabla, columna] : kCamposPorConsulta) {
    const std::string id = std::string("@") + tabla + "." + columna;
    const std::string consulta = "SELECT " + jet::quote_identifier(columna) + " FROM " + jet::quote_identifier(tabla) +
                                 " WHERE mslink =";
    if (!bd.execute("UPDATE " + jet::quote_identifier(tabla) + " SET " + jet::quote_identifier(columna) +
                        " = ?1 WHERE mslink = 0",
                    {id}) ||
        !bd.execute("INSERT INTO TablaSQL (Id, ConsultaSQL) VALUES (?1, ?2)", {id, consulta})) {
      return Fallo(bd, error);
    }
  }
  if (!bd.execute_script("INSERT INTO mscatalog VALUES (3, 'Edificios', 3);"
                         "INSERT INTO mscatalog VALUES (4, 'Parcelas', 3);"
                         "INSERT INTO mscatalog VALUES (5, 'Calles', 2);")) {
    return Fallo(bd, error);
  }
  // The translations look rows up by mslink, entity by entity.
  for (const char* tabla : {"Edificios", "Parcelas", "Calles"}) {
    if (!bd.execute("CREATE INDEX " + jet::quote_identifier(std::string(tabla) + "_mslink") + " ON " +
                    jet::quote_identifier(tabla) + " (mslink)")) {
      return Fallo(bd, error);
    }
  }
  return true;
}

bool CrearMapas(const std::string& ruta, const std::string& destino, std::string& error) {
  if (UtilBD::CrearBaseDatos(QString::fromStdString(ruta), UtilBD::kMapas) != 0) {
    error = "No se puede crear " + ruta;
    return false;
  }
  jet::Connection bd;
  if (!bd.open_file(ruta)) return Fallo(bd, error);
  const std::string origen = kCarpetaOriginal;
  for (const Hoja& hoja : Hojas()) {
    if (!bd.execute("INSERT INTO Mapas (Estado, FicheroVexo, Corona) VALUES (?1, ?2, NULL)",
                    {jet::Value::yes_no(hoja.activa), origen + "\\hojas\\" + hoja.nombre + ".bin"})) {
      return Fallo(bd, error);
    }
  }
  // The DGN V8 translation's line-style resource.
  if (!bd.execute("INSERT INTO FicherosRscDGN (RSC) VALUES (?1)", {origen + "\\estilos.rsc"})) return Fallo(bd, error);
  // The parcel references are the labels of table 4.
  if (!bd.execute("INSERT INTO Etiquetas (nTabla) VALUES (4)")) return Fallo(bd, error);
  if (!bd.execute("INSERT INTO Config999 (DirectorioAntiguo, DirectorioNuevo, BaseDatosModelo, BaseDatosAtributos, "
                  "nDigitos, UnidadesVEXO, UnidadesDGN, DesplazamientoDGN, FicheroSemillaDGN, FicheroCelulasDGN, "
                  "FicheroCabeceraBCN) VALUES (?1, ?2, ?3, ?4, 6, ?8, 1000, 4000000, ?5, ?6, ?7)",
                  {origen, destino, origen + "\\Modelo.mdb", origen + "\\Atributos.mdb", origen + "\\semilla.dgn",
                   origen + "\\celulas.cel", origen + "\\cabecera.bcn", kUnidadesVexo})) {
    return Fallo(bd, error);
  }
  return true;
}

}  // namespace demo
