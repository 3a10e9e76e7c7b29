// A small job for the tests of the editing dialogs: a model database and a
// map database in the test's folder with three active maps and an inactive
// one between them (h1, h4 inactive, h2, h3), each a drawing of one line,
// the stand-in library bound, and helpers to open a dialog by its menu item
// and press its buttons.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <set>

#include "entorno_prueba.h"
#include "fixtures_nodalex.h"
#include "frm_main.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"

class TrabajoGui : public EntornoGui {
 protected:
  void SetUp() override {
    EntornoGui::SetUp();
    modelo = tmp.file("modelo.mdb");
    ASSERT_EQ(UtilBD::CrearBaseDatos(QString::fromStdString(modelo), UtilBD::kModelo), 0);
    for (const char* nombre : {"h1.bin", "h2.bin", "h3.bin", "h4.bin"}) {
      fixtures::escribe_dibujo(tmp.file(nombre), {fixtures::linea_xy({{0, 0}, {1000, 0}}, "000099")});
      mapas.push_back(QString::fromStdString(tmp.file(nombre)));
    }
    CrearBDMapas(tmp.file("mapas.mdb"),
                 {{true, mapas[0], {}}, {false, mapas[3], {}}, {true, mapas[1], {}}, {true, mapas[2], {}}}, true, "",
                 "", QString::fromStdString(modelo));
    w = Arrancar();
    Module1::RutaBDMapas = QString::fromStdString(tmp.file("mapas.mdb"));
    Dll::PonerCarpetaBibliotecas(CARPETA_FALSA);
    Module1::FicheroVexoActivo = mapas[1];
  }
  // Opens the dialog of a menu item and returns it.
  template <class T>
  T* Abrir(const char* opcion, const char* formulario) {
    Disparar(w, opcion);
    QApplication::processEvents();
    return w->findChild<T*>(formulario);
  }
  static void Pulsar(QWidget* forma, const QString& boton) {
    auto* b = forma->findChild<QAbstractButton*>(boton);
    ASSERT_NE(b, nullptr) << boton.toStdString();
    b->click();
    QApplication::processEvents();
  }
  // Clicks the button and gives the status texts seen every 20 ms while it
  // runs: a window that keeps its event loop going shows its steps.
  std::set<QString> EstadosAlPulsar(QWidget* forma, const QString& boton) {
    return VistoDurante([&] { return w->TextoEstado(); }, [&] { Pulsar(forma, boton); });
  }
  static void Escribir(QWidget* forma, const QString& caja, const QString& texto) {
    auto* c = forma->findChild<QLineEdit*>(caja);
    ASSERT_NE(c, nullptr) << caja.toStdString();
    c->setText(texto);
  }
  std::string Fichero(const std::string& nombre) const { return tmp.file(nombre); }
  std::string Mapa(int i) const { return mapas[i - 1].toStdString(); }
  bool Registrado(const std::string& ruta) const {
    return testsupport::read_file(Fichero("Basura.bat")).find("del \"" + ruta + "\"") != std::string::npos;
  }

  std::string modelo;
  std::vector<QString> mapas;  // h1, h2, h3 (listed in this order) and h4 (inactive)
  FrmMain* w = nullptr;
};
