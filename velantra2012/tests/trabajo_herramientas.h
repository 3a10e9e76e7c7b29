// A small job for the tests of the tool and translation windows: a model
// database with two enclosure kinds, a map database listing h1 (active),
// h2 (inactive) and otra/h3 (active), their drawings, and h1's attribute
// database; the libraries are the recording stand-ins.
#pragma once
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>

#include "entorno_prueba.h"
#include "fixtures_nodalex.h"
#include "frm_main.h"
#include "jet/connection.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"

class TrabajoHerramientas : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    modelo = tmp.file("modelo.mdb");
    ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(modelo), UtilBD::kModelo), 0);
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
    std::filesystem::create_directories(tmp.file("otra"));
    h1 = tmp.file("h1.bin");
    h2 = tmp.file("h2.bin");
    h3 = tmp.file("otra/h3.bin");
    // h1 holds a parcel with its centroid, h3 a building only.
    fixtures::escribe_dibujo(h1, {fixtures::linea_xy({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, "000042"),
                                  fixtures::texto(500, 500, "001042")});
    fixtures::escribe_dibujo(h2, {fixtures::linea_xy({{0, 0}, {10, 10}}, "000042")});
    fixtures::escribe_dibujo(h3, {fixtures::linea_xy({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, "000007")});
    mapas = tmp.file("mapas.mdb");
    CrearBDMapas(mapas, {{true, Q(h1), {}}, {false, Q(h2), {}}, {true, Q(h3), {}}}, true, "", "", Q(modelo));
    Module1::RutaBDMapas = Q(mapas);
    Module1::FicheroVexoActivo = Q(h1);
    std::string error;
    ASSERT_TRUE(jet::create_database(tmp.file("h1.mdb"),
                                     {{"mscatalog", {{"entitynum", jet::Type::Long}, {"tablename", jet::Type::Text, 64}}},
                                      {"Parcelas", {{"mslink", jet::Type::Long}, {"tmapa", jet::Type::Text, 255}}}},
                                     error))
        << error;
    Ejecutar(tmp.file("h1.mdb"),
             "INSERT INTO mscatalog VALUES (5, 'Parcelas');"
             "INSERT INTO Parcelas VALUES (1, 'P-1');"
             "INSERT INTO Parcelas VALUES (2, '');"
             "INSERT INTO Parcelas VALUES (3, 'Huerta ñ');");
    w = Arrancar();
    Module1::RutaBDMapas = Q(mapas);
    Module1::FicheroVexoActivo = Q(h1);
    Dll::PonerCarpetaBibliotecas(CARPETA_FALSA_MDT);
  }

  static QString Q(const std::string& texto) { return QString::fromStdString(texto); }
  std::string F(const std::string& nombre) { return tmp.file(nombre); }

  // Opens the window of a menu item and gives it.
  template <class Ventana>
  Ventana* Abrir(const char* opcion, const char* formulario) {
    Disparar(w, opcion);
    return w->findChild<Ventana*>(formulario);
  }
  static void Pulsar(QWidget* ventana, const QString& boton) {
    auto* b = ventana->findChild<QPushButton*>(boton);
    ASSERT_NE(b, nullptr) << boton.toStdString();
    b->click();
    QApplication::processEvents();
  }
  // Caption of the active window.
  QString Activa() const {
    const QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
    return marco ? marco->windowTitle() : QString();
  }
  // Captions of every document window, in opening order.
  QStringList Documentos() const {
    QStringList titulos;
    for (const QMdiSubWindow* marco : w->mdiArea()->subWindowList()) {
      if (marco->widget()->inherits("FrmDocument")) titulos << marco->windowTitle();
    }
    return titulos;
  }
  bool Registrado(const std::string& ruta) {
    return testsupport::read_file(F("Basura.bat")).find("del \"" + ruta + "\"\r\n") != std::string::npos;
  }

  std::string modelo, mapas, h1, h2, h3;
  FrmMain* w = nullptr;
};
