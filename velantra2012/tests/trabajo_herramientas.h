// The job of the editing dialogs' tests made into one for the tool and
// translation windows: the model database gets two enclosure kinds, a map
// database of its own lists h1 (active), h2 (inactive) and otra/h3 (active)
// with drawings of those kinds, and h1 has an attribute database; the
// libraries are the recording stand-ins.
#pragma once
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableWidget>

#include <filesystem>

#include "jet/connection.h"
#include "trabajo_prueba.h"

class TrabajoHerramientas : public TrabajoGui {
 protected:
  void SetUp() override {
    TrabajoGui::SetUp();
    Ejecutar(modelo,
             "INSERT INTO Catalogo (MSLINK, Descripcion, [Tipo 3-D], [Tipo grafico], [Tabla Geographics]) VALUES "
             "(42, 'Límite de parcela', 'MDT', '4', 5),"
             "(43, 'Muro', '3DT', '4', NULL),"
             "(1042, 'Centroide de parcela', '3D', '17', 5),"
             "(50, 'Cota calculada', 'CALC', '17', NULL),"
             "(51, 'Línea calculada', 'CALC', '4', NULL),"
             "(60, 'Referencia', '', '17', -5),"
             "(7, 'Edificio', '3D', '6', NULL),"
             "(1007, 'Centroide de edificio', '3D', '1', 199);"
             "INSERT INTO Recinto VALUES (1, 'Parcelas', 42, 1042, 3, 1);"
             "INSERT INTO Recinto VALUES (2, 'Edificios', 7, 1007, 4, 2);"
             "INSERT INTO [Lineas Recinto] VALUES (42, 1);"
             "INSERT INTO [Lineas Recinto] VALUES (43, 1);"
             "INSERT INTO [Lineas Recinto] VALUES (7, 2);");
    std::filesystem::create_directories(Fichero("otra"));
    h1 = Fichero("h1.bin");
    h2 = Fichero("h2.bin");
    h3 = Fichero("otra/h3.bin");
    // h1 holds a parcel with its centroid, h3 a building only.
    fixtures::escribe_dibujo(h1, {fixtures::linea_xy({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, "000042"),
                                  fixtures::texto(500, 500, "001042")});
    fixtures::escribe_dibujo(h2, {fixtures::linea_xy({{0, 0}, {10, 10}}, "000042")});
    fixtures::escribe_dibujo(h3, {fixtures::linea_xy({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, "000007")});
    bdMapas = Fichero("mapas_herramientas.mdb");
    CrearBDMapas(bdMapas, {{true, Q(h1), {}}, {false, Q(h2), {}}, {true, Q(h3), {}}}, true, "", "", Q(modelo));
    ASSERT_NO_FATAL_FAILURE(CrearBDAtributos(Fichero("h1.mdb"), "Parcelas"));
    Ejecutar(Fichero("h1.mdb"),
             "INSERT INTO mscatalog VALUES (5, 'Parcelas');"
             "INSERT INTO Parcelas VALUES (1, 'P-1');"
             "INSERT INTO Parcelas VALUES (2, '');"
             "INSERT INTO Parcelas VALUES (3, 'Huerta ñ');");
    Module1::RutaBDMapas = Q(bdMapas);
    Module1::FicheroVexoActivo = Q(h1);
    Dll::PonerCarpetaBibliotecas(CARPETA_FALSA_MDT);
  }

  static QString Q(const std::string& texto) { return QString::fromStdString(texto); }

  // A map's attribute database: mscatalog and one empty table of labels'
  // texts (mslink, tmapa).
  static void CrearBDAtributos(const std::string& ruta, const std::string& tabla) {
    std::string error;
    ASSERT_TRUE(jet::create_database(ruta,
                                     {{"mscatalog", {{"entitynum", jet::Type::Long}, {"tablename", jet::Type::Text, 64}}},
                                      {tabla, {{"mslink", jet::Type::Long}, {"tmapa", jet::Type::Text, 255}}}},
                                     error))
        << error;
  }

  std::string bdMapas, h1, h2, h3;
};
