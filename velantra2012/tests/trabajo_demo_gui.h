// The demonstration job (tools/demojob) opened in the program with the real
// libraries bound: the tests drive windows over it end to end and read back
// what the libraries wrote.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTableWidget>

#include <dlfcn.h>

#include <map>
#include <string>
#include <vector>

#include "entorno_prueba.h"
#include "frm_abrir_vexo.h"
#include "frm_base_de_datos.h"
#include "frm_main.h"
#include "frm_tabla.h"
#include "module1.h"
#include "puntos_de_entrada.h"
#include "trabajo_demo.h"
#include "vexo/codec.h"

class TrabajoDemoGui : public EntornoGui {
 protected:
  // A metre in the job's drawing units.
  static constexpr int32_t kMetro = demo::kUnidadesVexo;

  void SetUp() override {
    EntornoGui::SetUp();
    carpeta = tmp.file("demo");
    std::string error;
    ASSERT_TRUE(demo::GenerarTrabajo(carpeta, "", error)) << error;
    w = Arrancar();
    Module1::RutaBDMapas = QString::fromStdString(carpeta + "/Mapas.mdb");
    Module1::FicheroVexoActivo = QString::fromStdString(Hoja("E1-43000-58000-11"));
    Dll::PonerCarpetaBibliotecas(CARPETA_BIBLIOTECAS);
  }
  std::string Hoja(const std::string& nombre) const { return carpeta + "/hojas/" + nombre + ".bin"; }
  std::string EnHojas(const std::string& nombre) const { return carpeta + "/hojas/" + nombre; }
  static QString Q(const std::string& texto) { return QString::fromStdString(texto); }

  // Opens a window by its menu item.
  template <class T = QWidget>
  T* Abrir(const char* opcion, const char* formulario) {
    Disparar(w, opcion);
    QApplication::processEvents();
    return w->findChild<T*>(formulario);
  }
  static void Pulsar(QWidget* forma, const char* boton) {
    ASSERT_NE(forma, nullptr);
    auto* b = forma->findChild<QAbstractButton*>(boton);
    ASSERT_NE(b, nullptr) << boton;
    b->click();
    QApplication::processEvents();
  }
  // Opens a window by its menu item and presses one of its buttons.
  void Ejecutar(const char* opcion, const char* formulario, const char* boton) {
    Pulsar(Abrir(opcion, formulario), boton);
  }
  using EntornoGui::Ejecutar;

  // Lets a sheet of the job take part in the runs and makes it the active
  // file, as a user does: ticks its Estado in the map table's window, then
  // picks it in the map chooser.
  void ActivarHoja(const std::string& nombre) {
    ASSERT_NO_FATAL_FAILURE(MarcarEstado(nombre, true));
    Disparar(w, "mnuAbrirVexo");
    QApplication::processEvents();
    const QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
    auto* selector = marco ? qobject_cast<FrmAbrirVexo*>(marco->widget()) : nullptr;
    ASSERT_NE(selector, nullptr);
    QTableWidget* rejilla = selector->MSFlexGrid1();
    int columna = 0;
    while (columna < rejilla->columnCount() && rejilla->horizontalHeaderItem(columna)->text() != "FicheroVexo") ++columna;
    ASSERT_LT(columna, rejilla->columnCount());
    int fila = 0;
    // The chooser shows the path it opens, where the job lies now.
    while (fila < rejilla->rowCount() && rejilla->item(fila, columna)->text() != Q(Hoja(nombre))) ++fila;
    ASSERT_LT(fila, rejilla->rowCount()) << nombre;
    selector->Activar(fila);
    ASSERT_EQ(Module1::FicheroVexoActivo, Q(Hoja(nombre))) << UltimoMensaje().toStdString();
  }

  // Ticks or clears a sheet's Estado in the map table's window, as a user does.
  void MarcarEstado(const std::string& nombre, bool marcado) {
    const QString fichero = Q(nombre + ".bin");
    w->MostrarNavegadorMapas();
    FrmBaseDeDatos* navegador = Module1::NavegadorMapas;
    ASSERT_NE(navegador, nullptr);
    navegador->List1()->setCurrentItem(navegador->List1()->findItems("Mapas", Qt::MatchExactly).value(0));
    navegador->AbrirTabla();
    const QMdiSubWindow* marco = w->mdiArea()->activeSubWindow();
    auto* tabla = marco ? qobject_cast<FrmTabla*>(marco->widget()) : nullptr;
    ASSERT_NE(tabla, nullptr);
    QStandardItemModel* modelo = tabla->Modelo();
    int estado = -1, ruta = -1;
    for (int c = 0; c < modelo->columnCount(); ++c) {
      if (modelo->horizontalHeaderItem(c)->text() == "Estado") estado = c;
      if (modelo->horizontalHeaderItem(c)->text() == "FicheroVexo") ruta = c;
    }
    ASSERT_GE(estado, 0);
    ASSERT_GE(ruta, 0);
    int fila = 0;
    while (fila < modelo->rowCount() && !modelo->item(fila, ruta)->text().endsWith("\\" + fichero)) ++fila;
    ASSERT_LT(fila, modelo->rowCount()) << nombre;
    modelo->setData(modelo->index(fila, estado), marcado ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    ASSERT_EQ(modelo->item(fila, estado)->text(), marcado ? "True" : "False") << UltimoMensaje().toStdString();
  }

  // True when the real processing library exports the entry point.
  static bool Exporta(const char* nombre) {
    void* biblioteca = dlopen(CARPETA_BIBLIOTECAS "/libdiredazivu.so", RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) return false;
    const bool hay = dlsym(biblioteca, nombre) != nullptr;
    dlclose(biblioteca);
    return hay;
  }

  // The records of a drawing file; a damaged file fails the test.
  static std::vector<vexo::Record> Registros(const std::string& ruta) {
    const std::string bytes = testsupport::read_file(ruta);
    const std::vector<unsigned char> datos(bytes.begin(), bytes.end());
    vexo::LoadEnd fin;
    auto registros = vexo::read_records(datos, &fin);
    EXPECT_FALSE(fin.damaged()) << ruta;
    return registros;
  }
  // The live records of a code.
  static std::vector<vexo::Record> Vivos(const std::string& ruta, const std::string& codigo) {
    std::vector<vexo::Record> vivos;
    for (auto& r : Registros(ruta)) {
      if (r.header.status == vexo::kStatusLive && vexo::code_text(r.header) == codigo) vivos.push_back(std::move(r));
    }
    return vivos;
  }
  static bool Dentro(const vexo::Point& p, const vexo::Extents& e) {
    return p.x > e.min_x && p.x < e.max_x && p.y > e.min_y && p.y < e.max_y;
  }
  // Live records by kind and code ("T020102").
  static std::map<std::string, int> Cuenta(const std::string& ruta) {
    std::map<std::string, int> cuenta;
    for (const auto& r : Registros(ruta)) {
      if (r.header.status == vexo::kStatusLive) ++cuenta[r.header.kind + vexo::code_text(r.header)];
    }
    return cuenta;
  }
  std::string carpeta;
  FrmMain* w = nullptr;
};
