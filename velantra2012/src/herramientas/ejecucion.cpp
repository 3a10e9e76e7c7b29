/*
 * Gives the tool windows their run report, their map buttons, path helpers and the grid of
 * enclosures. A report is created, takes its lines through Linea and is closed once, by Mostrar
 * for a file or by Cerrar for a part in memory. The grid functions build on RejillaDeSeleccion,
 * which looks after the marker in column 0, so query fields sit one column further right.
 */
#include "herramientas/ejecucion.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "frm_main.h"
#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/paths.h"

namespace Herramientas {

// ruta_ is declared before fichero_ and is ready when the file is created. The name is glued on
// directly, so the folder must come with its closing separator.
Informe::Informe(const QString& nombre) : ruta_(Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + nombre) {
  BucleDeMapas::Crear(fichero_, ruta_);
  Module1::RegistrarFicheroTemporal(ruta_);
}

Informe::Informe(EnMemoria) {
  // ruta_ stays empty here, so a part is ended with Cerrar, not Mostrar.
  if (!fichero_.open_in_memory()) throw ComandoDetenido("No hay memoria para el informe");
}

void Informe::Linea(const QString& texto) { fichero_.write_line(texto.toStdString()); }

void Informe::Mostrar() {
  // Closed first, so that the document window opens a finished file.
  BucleDeMapas::Cerrar(fichero_, ruta_);
  MostrarDocumento(ruta_);
}

std::string Informe::Cerrar() {
  BucleDeMapas::Cerrar(fichero_, ruta_);
  return fichero_.text();
}

void VentanaFija(QWidget* ventana) {
  Module1::BotonesDelMarco(ventana, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  ventana->setProperty("tamanoFijo", true);
}

void BotonesMapas(QWidget* ventana, QBoxLayout* layout, const QString& nombre, const std::function<void(int)>& clic,
                  const QString& activo) {
  const QString textos[] = {activo, "Todos los Mapas"};
  for (int Index = 0; Index < 2; ++Index) {
    auto* boton = new QPushButton(textos[Index], ventana);
    boton->setObjectName(nombre + "_" + QString::number(Index));
    // clic and Index are captured by value because the click comes long after this function and
    // its loop have ended.
    QObject::connect(boton, &QPushButton::clicked, ventana, [clic, Index] { EjecutarComando([&] { clic(Index); }); });
    layout->addWidget(boton);
  }
}

QString CambiaExtension(const QString& ruta, const QString& extension) {
  return QString::fromStdString(vfs::change_extension(ruta.toStdString(), extension.toStdString()));
}

QString SinExtension(const QString& ruta) {
  // "C12.TAB" becomes "C12." and then loses its last character: "C12". A path without extension
  // gains the dot and loses it again.
  const std::string cambiada = vfs::change_extension(ruta.toStdString(), ".");
  return QString::fromStdString(cambiada.substr(0, cambiada.size() - 1));
}

bool Existe(const QString& ruta) { return !ruta.isEmpty() && vfs::exists(ruta.toStdString()); }

void MostrarDocumento(const QString& ruta) {
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
}

void EscribirFichero(const QString& ruta, const QStringList& lineas) { ModuloDeModelo::EscribirListaTexto(ruta, lineas); }

namespace Rejilla {

QTableWidget* Crear(QWidget* padre, const std::vector<const char*>& titulos, const std::vector<int>& anchosTwips) {
  auto* rejilla = new QTableWidget(padre);
  std::vector<RejillaDeSeleccion::Columna> columnas{{anchosTwips.at(0), ""}};
  // There must be one width more than titles, as width 0 belongs to the marker; at() throws when
  // one is missing.
  for (std::size_t c = 0; c < titulos.size(); ++c) columnas.push_back({anchosTwips.at(c + 1), titulos[c]});
  RejillaDeSeleccion::Preparar(rejilla, columnas);
  RejillaDeSeleccion::AlternarAlPulsar(rejilla);
  return rejilla;
}

void Llenar(QTableWidget* rejilla, jet::Recordset& datos, int32_t nDigitos,
            const std::function<bool(const QStringList&)>& mostrar) {
  rejilla->setRowCount(0);
  for (; !datos.eof(); datos.move_next()) {
    QStringList textos;
    for (int c = 0; c < datos.field_count(); ++c) {
      // Counted in fields, not grid columns: fields 2 to 4 land in columns 3 to 5. The filter's
      // texts are counted by field too.
      const bool codigo = c >= 2 && c <= 4;
      QString texto;
      // A cell that cannot be read as a code is shown as it is.
      try {
        texto = codigo ? ModuloDeModelo::CodigoDeCampo(datos.field(c), nDigitos) : UtilBD::TextoCampo(datos.field(c));
      } catch (const ComandoDetenido&) {
        texto = UtilBD::TextoCampo(datos.field(c));
      }
      textos << texto;
    }
    if (!mostrar || mostrar(textos)) RejillaDeSeleccion::AnadirFila(rejilla, false, textos);
  }
}

QString Texto(const QTableWidget* rejilla, int fila, int columna) {
  const QTableWidgetItem* celda = rejilla->item(fila, columna);
  return celda ? celda->text() : QString();
}

void Ordenar(QTableWidget* rejilla, int columna) {
  const int filas = rejilla->rowCount();
  const int columnas = rejilla->columnCount();
  std::vector<double> numeros(filas);
  bool numerica = true;
  for (int f = 0; f < filas && numerica; ++f) {
    const QString texto = Texto(rejilla, f, columna).trimmed();
    // An empty cell counts as minus infinity and sorts first. The first text that is no number
    // clears the flag and ends the loop. As numbers 9 comes before 10; as texts "10" comes before
    // "9".
    numeros[f] = texto.isEmpty() ? -std::numeric_limits<double>::infinity() : texto.toDouble(&numerica);
  }
  std::vector<int> orden(filas);
  std::iota(orden.begin(), orden.end(), 0);
  // Only row numbers are sorted: orden[f] is the old row that goes to row f.
  std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) {
    return numerica ? numeros[a] < numeros[b] : Texto(rejilla, a, columna) < Texto(rejilla, b, columna);
  });
  std::vector<std::vector<QTableWidgetItem*>> celdas(filas, std::vector<QTableWidgetItem*>(columnas));
  for (int f = 0; f < filas; ++f) {
    // All cells are taken out before any is put back, since setItem deletes an item it replaces.
    // Column 0 moves along, so each marker stays with its record.
    for (int c = 0; c < columnas; ++c) celdas[f][c] = rejilla->takeItem(f, c);
  }
  for (int f = 0; f < filas; ++f) {
    for (int c = 0; c < columnas; ++c) rejilla->setItem(f, c, celdas[orden[f]][c]);
  }
}

}  // namespace Rejilla

}  // namespace Herramientas
