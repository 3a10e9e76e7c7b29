// Tables of the map and model databases.
#include "jet/schemas.h"

namespace jet {

// Holds the fixed table layouts of the model and map databases as data, together with the rows of
// three lookup tables. The two table functions return definitions for a caller to create;
// write_model_lookup_rows then fills TiposGraficos, Tipos3D and TiposSHP through a connection, so
// those tables must exist first. Table and column names in the lookup rows have to match the
// definitions here, as they go straight into the INSERT text.
std::vector<TableDef> model_database_tables() {
  // Names outside ASCII are spelled as UTF-8 bytes. A hex escape runs on over following hex
  // digits, so the letter after one matters: the o after \xB1 ends it, while an a would be taken
  // into it.
  return {
      {"Catalogo",
       {{"MSLINK", Type::Long},
        {"CC", Type::Long},
        {"Descripcion", Type::Text, 100},
        {"Tipo 3-D", Type::Text, 12},
        {"Tipo grafico", Type::Text, 12},
        {"Nivel", Type::Text, 36},
        {"Color", Type::Text, 36},
        {"Estilo", Type::Text, 36},
        {"Peso", Type::Text, 36},
        {"Cell", Type::Text, 36},
        {"Fuente", Type::Text, 36},
        {"Tama\xC3\xB1o ancho", Type::Single},
        {"Tama\xC3\xB1o alto", Type::Single},
        {"Justificacion", Type::Text, 36},
        {"Color Relleno", Type::Text, 36},
        {"Tabla Geographics", Type::Long},
        {"RegDef", Type::Long},
        {"TipoSHP", Type::Long},
        {"Estilo Linea Usuario", Type::Text, 36},
        {"Tabla DBF", Type::Long}}},
      {"Lineas Recinto", {{"MSLINK", Type::Long}, {"IDC_R", Type::Long}}},
      {"Recinto",
       {{"ID Recinto", Type::Long},
        {"Descripcion Recinto", Type::Text, 100},
        {"Borde", Type::Long},
        {"Centroide", Type::Long},
        {"Recinto", Type::Long},
        {"Orden", Type::Long}}},
      {"Tipos3D", {{"Tipo 3-D", Type::Text, 12}, {"Descripcion", Type::Text, 100}}},
      {"TiposSHP", {{"TipoSHP", Type::Long}, {"Descripcion", Type::Text, 100}}},
      {"TiposGraficos", {{"Tipo grafico", Type::Text, 12}, {"Descripcion", Type::Text, 100}}},
  };
}

// Text columns give their length as the third value; the Long and Boolean ones leave it out.
std::vector<TableDef> map_database_tables() {
  return {
      {"Mapas", {{"Estado", Type::Boolean}, {"FicheroVexo", Type::Text, 128}, {"Corona", Type::Text, 128}}},
      {"Config999",
       {{"DirectorioAntiguo", Type::Text, 128},
        {"DirectorioNuevo", Type::Text, 128},
        {"BaseDatosModelo", Type::Text, 128},
        {"BaseDatosAtributos", Type::Text, 128},
        {"nDigitos", Type::Long},
        {"UnidadesVEXO", Type::Long},
        {"UnidadesDGN", Type::Long},
        {"DesplazamientoDGN", Type::Long},
        {"FicheroSemillaDGN", Type::Text, 128},
        {"FicheroCelulasDGN", Type::Text, 128},
        {"FicheroCabeceraBCN", Type::Text, 128}}},
      {"Etiquetas", {{"nTabla", Type::Long}}},
      {"FicherosRscDGN", {{"RSC", Type::Text, 255}}},
  };
}

std::vector<LookupRow> model_database_lookup_rows() {
  const char* g = "TiposGraficos";
  const char* t = "Tipos3D";
  const char* s = "TiposSHP";
  // The keys follow the type of their column: text such as "14" for [Tipo grafico] and [Tipo 3-D],
  // whole numbers for the Long column TipoSHP.
  return {
      {g, "Tipo grafico", "0", "NO se traduce"},
      {g, "Tipo grafico", "1", "punto, Line de longitud 0"},
      {g, "Tipo grafico", "2", "Celulas"},
      {g, "Tipo grafico", "4", "LineString"},
      {g, "Tipo grafico", "6", "Shape"},
      {g, "Tipo grafico", "14", "Complex Shape"},
      {g, "Tipo grafico", "17", "Textos"},
      {t, "Tipo 3-D", "3DT", "Elemento 3D con Z sobre el terreno utilizados para generar el MDT"},
      {t, "Tipo 3-D", "3D", "Su Z est\xC3\xA1 elevada sobre el terreno Ej.Edificio"},
      {t, "Tipo 3-D", "MDT", "Elenmento a proyectar sobre MDT"},
      {t, "Tipo 3-D", "CALC", "Calculado, Ej el recinto de cubierta"},
      {s, "TipoSHP", 0, "no se traduce"},
      {s, "TipoSHP", 1, "punto"},
      {s, "TipoSHP", 2, "lineal"},
      {s, "TipoSHP", 3, "poligono"},
      {s, "TipoSHP", 4, "texto"},
  };
}

// Stops at the first row that fails and leaves the message in the connection. It opens no
// transaction itself, so undoing the rows already written is up to the caller.
bool write_model_lookup_rows(Connection& connection) {
  for (const LookupRow& row : model_database_lookup_rows()) {
    // Quoting is needed because of names with blanks: the first row gives INSERT INTO
    // [TiposGraficos] ([Tipo grafico], [Descripcion]) VALUES (?, ?).
    const std::string sql = "INSERT INTO " + quote_identifier(row.table) + " (" +
                            quote_identifier(row.key_column) + ", [Descripcion]) VALUES (?, ?)";
    if (!connection.execute(sql, {row.key, row.description})) return false;
  }
  return true;
}

}  // namespace jet
