#include "herramientas/ejecucion.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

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

Informe::Informe(const QString& nombre) : ruta_(Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + nombre) {
  if (!fichero_.open(ruta_.toStdString())) throw ComandoDetenido("No se pudo crear el fichero " + ruta_);
  Module1::RegistrarFicheroTemporal(ruta_);
}

void Informe::Linea(const QString& texto) { fichero_.write_line(texto.toStdString()); }

void Informe::Mostrar() {
  if (!fichero_.close()) throw ComandoDetenido("No se pudo escribir el fichero " + ruta_);
  MostrarDocumento(ruta_);
}

std::vector<int16_t> MapasDelClic(int Index) {
  ModuloDeMapas::CargarMapas();
  std::vector<int16_t> indices;
  const auto& mapas = ModuloDeMapas::ListaMapas;
  for (std::size_t i = 1; i < mapas.size(); ++i) {
    if (Index == 1 || mapas[i].FicheroVexo == Module1::FicheroVexoActivo) indices.push_back(static_cast<int16_t>(i));
  }
  return indices;
}

void BotonesMapas(QWidget* ventana, QBoxLayout* layout, const QString& nombre, const std::function<void(int)>& clic,
                  const QString& activo) {
  const QString textos[] = {activo, "Todos los Mapas"};
  for (int Index = 0; Index < 2; ++Index) {
    auto* boton = new QPushButton(textos[Index], ventana);
    boton->setObjectName(nombre + "_" + QString::number(Index));
    QObject::connect(boton, &QPushButton::clicked, ventana, [clic, Index] { EjecutarComando([&] { clic(Index); }); });
    layout->addWidget(boton);
  }
}

QString CambiaExtension(const QString& ruta, const QString& extension) {
  return QString::fromStdString(vfs::change_extension(ruta.toStdString(), extension.toStdString()));
}

QString SinExtension(const QString& ruta) {
  const std::string cambiada = vfs::change_extension(ruta.toStdString(), ".");
  return QString::fromStdString(cambiada.substr(0, cambiada.size() - 1));
}

bool Existe(const QString& ruta) { return !ruta.isEmpty() && vfs::exists(ruta.toStdString()); }

void MostrarDocumento(const QString& ruta) {
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
}

void EscribirFichero(const QString& ruta, const QStringList& lineas) { ModuloDeModelo::EscribirListaTexto(ruta, lineas); }

namespace Rejilla {

namespace {
const QColor kAzul(0, 0, 255);
const QColor kBlanco(255, 255, 255);

QTableWidgetItem* Marca(const QTableWidget* rejilla, int fila) { return rejilla->item(fila, 0); }
}  // namespace

QTableWidget* Crear(QWidget* padre, const QStringList& cabeceras, const std::vector<int>& anchosTwips) {
  auto* rejilla = new QTableWidget(0, static_cast<int>(cabeceras.size()) + 1, padre);
  rejilla->setHorizontalHeaderLabels(QStringList{QString()} + cabeceras);
  rejilla->verticalHeader()->hide();
  rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rejilla->setSelectionMode(QAbstractItemView::NoSelection);
  for (std::size_t c = 0; c < anchosTwips.size() && c < static_cast<std::size_t>(rejilla->columnCount()); ++c) {
    rejilla->setColumnWidth(static_cast<int>(c), Vb::TwipsAPixeles(anchosTwips[c]));
  }
  QObject::connect(rejilla, &QTableWidget::cellClicked, rejilla, [rejilla](int fila, int) {
    rejilla->setCurrentCell(fila, 0);
    Alternar(rejilla, fila);
  });
  return rejilla;
}

void AnadirFila(QTableWidget* rejilla, const QStringList& textos) {
  const int fila = rejilla->rowCount();
  rejilla->insertRow(fila);
  auto* marca = new QTableWidgetItem;
  marca->setBackground(kBlanco);
  rejilla->setItem(fila, 0, marca);
  for (int c = 0; c < textos.size() && c + 1 < rejilla->columnCount(); ++c) {
    rejilla->setItem(fila, c + 1, new QTableWidgetItem(textos[c]));
  }
}

void Llenar(QTableWidget* rejilla, jet::Recordset& datos, int32_t nDigitos,
            const std::function<bool(const QStringList&)>& mostrar) {
  rejilla->setRowCount(0);
  for (; !datos.eof(); datos.move_next()) {
    QStringList textos;
    for (int c = 0; c < datos.field_count(); ++c) {
      const bool codigo = c >= 2 && c <= 4;
      QString texto;
      // A cell that cannot be read stays empty, the rest of the row is shown.
      try {
        texto = codigo ? ModuloDeModelo::CodigoDeCampo(datos.field(c), nDigitos) : UtilBD::TextoCampo(datos.field(c));
      } catch (const ComandoDetenido&) {
        texto = UtilBD::TextoCampo(datos.field(c));
      }
      textos << texto;
    }
    if (!mostrar || mostrar(textos)) AnadirFila(rejilla, textos);
  }
}

bool Seleccionada(const QTableWidget* rejilla, int fila) {
  const QTableWidgetItem* marca = Marca(rejilla, fila);
  return marca && marca->background().color() == kAzul;
}

void Seleccionar(QTableWidget* rejilla, int fila, bool seleccionada) {
  if (QTableWidgetItem* marca = Marca(rejilla, fila)) marca->setBackground(seleccionada ? kAzul : kBlanco);
}

void Alternar(QTableWidget* rejilla, int fila) {
  QTableWidgetItem* marca = Marca(rejilla, fila);
  if (!marca) return;
  marca->setBackground(marca->background().color() == kBlanco ? kAzul : kBlanco);
}

QString Texto(const QTableWidget* rejilla, int fila, int columna) {
  const QTableWidgetItem* celda = rejilla->item(fila, columna);
  return celda ? celda->text() : QString();
}

}  // namespace Rejilla

}  // namespace Herramientas
