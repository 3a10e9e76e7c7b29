/*
 * Holds what the editing dialogs have in common, in two independent halves. The first turns a
 * button index into a list of maps, runs the caller's job on them and wraps the report files and
 * closing message; it ends a command by throwing ComandoDetenido. The second keeps a grid's picked
 * rows as the background of column 0, which Marcar writes and Elegida and Alternar read back.
 * Preparar has to run before AnadirFila, which fills only columns that exist.
 */
#include "cambiar/bucle_de_mapas.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextEdit>

#include "comando.h"
#include "frm_document.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "vb.h"
#include "vfs/text_writer.h"

namespace BucleDeMapas {

// Slot 0 of ListaMapas is skipped, so the indices handed to trabajo start at 1. The choice is
// complete before the first call, which lets both checks stop the command with no map touched. An
// exception from trabajo leaves the later maps unprocessed.
void Recorrer(int Index, const std::function<void(std::size_t i)>& trabajo) {
  ModuloDeMapas::CargarMapas();
  std::vector<std::size_t> elegidos;
  for (std::size_t i = 1; i < ModuloDeMapas::ListaMapas.size(); ++i) {
    if (Index == 1 || ModuloDeMapas::ListaMapas[i].FicheroVexo == Module1::FicheroVexoActivo) elegidos.push_back(i);
  }
  // "Sólo Mapa activo" on a drawing that takes no part in the runs would do
  // nothing: the user is told why before anything runs.
  if (Index == 0 && elegidos.empty()) {
    Module1::ExigirFicheroVexoActivo();
    throw ComandoDetenido("El fichero VEXO activo " + Module1::FicheroVexoActivo +
                          " no está entre los mapas activos de la BD de Mapas: no se ha hecho nada.\n"
                          "Marque su Estado en la tabla Mapas o active otro fichero.");
  }
  // Nor would "Todos los Mapas" on a job with no active map.
  if (Index == 1) ExigirMapasActivos();
  for (const std::size_t i : elegidos) trabajo(i);
}

void ExigirMapasActivos() {
  if (ModuloDeMapas::ListaMapas.size() > 1) return;
  throw ComandoDetenido("No hay ningún mapa activo en la BD de Mapas " + Module1::RutaBDMapas +
                        ": no se ha hecho nada.\nMarque el Estado de los mapas en la tabla Mapas.");
}

void BotonesDeMapas(QWidget* forma, QBoxLayout* layout, const std::function<void(int Index)>& click) {
  const char* textos[] = {"Sólo Mapa activo", "Todos los Mapas"};
  for (int Index = 0; Index < 2; ++Index) {
    auto* boton = new QPushButton(textos[Index], forma);
    boton->setObjectName(QString("Command1_%1").arg(Index));
    // click and Index are copied because the caller's function object and the loop variable may be
    // gone when the button is pressed. With forma as context, the connection ends with the form.
    QObject::connect(boton, &QPushButton::clicked, forma, [click, Index] { EjecutarComando([&] { click(Index); }); });
    layout->addWidget(boton);
  }
}

QString TextoFinal(const QString& base, const std::vector<Resultado>& resultados) {
  QString texto = base;
  bool primero = true;
  for (const Resultado& r : resultados) {
    if (r.ret == 0) continue;
    // The first failure adds the empty line: "Trabajo terminado" with results 0 and 8 for "código
    // 5" and "código 7" gives the base, an empty line and "código 7 ret=8".
    if (primero) texto += "\n";
    primero = false;
    texto += "\n" + r.nombre + " ret=" + QString::number(r.ret);
    if (!r.significado.isEmpty()) texto += " (" + r.significado + ")";
  }
  return texto;
}

QString SignificadoDeEdicion(int32_t ret) {
  switch (ret) {
    case 1: return "no se pudo abrir la tabla";
    case 8: return "no se pudo escribir el dibujo";
    case 97: case 98: case 99: return "no se pudo abrir el dibujo o está dañado";
    default: return "error desconocido";
  }
}

void MostrarFichero(QTextEdit* vista, const QString& ruta) {
  QString texto;
  LeerTextoPlano(ruta, texto);
  vista->setPlainText(texto);
}

void Crear(vfs::CrlfWriter& fichero, const QString& ruta) {
  if (!fichero.open(ruta.toStdString())) throw ComandoDetenido("No se pudo crear el fichero " + ruta);
}

// Linea passes on no error, so this is where a caller learns that the text did not reach the disk.
void Cerrar(vfs::CrlfWriter& fichero, const QString& ruta) {
  if (!fichero.close()) throw ComandoDetenido("No se pudo escribir el fichero " + ruta);
}

void Linea(vfs::CrlfWriter& fichero, const QString& texto) { fichero.write_line(texto.toStdString()); }

}  // namespace BucleDeMapas

namespace RejillaDeSeleccion {

namespace {
const QColor kAzul(0, 0, 255);
const QColor kBlanco(255, 255, 255);

// Widens a column, never narrows it, so that the text shows whole.
void Ensanchar(QTableWidget* rejilla, int columna, const QString& texto) {
  // With a focus margin of 3 pixels this is 18, so a text 50 wide needs 68: a column of 60 grows
  // to 68, one of 80 stays.
  const int margen = 2 * rejilla->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 12;
  const int necesario = rejilla->fontMetrics().horizontalAdvance(texto) + margen;
  if (rejilla->columnWidth(columna) < necesario) rejilla->setColumnWidth(columna, necesario);
}
}  // namespace

void Preparar(QTableWidget* rejilla, const std::vector<Columna>& columnas) {
  rejilla->clear();
  rejilla->setRowCount(0);
  rejilla->setColumnCount(static_cast<int>(columnas.size()));
  rejilla->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Qt's own selection highlight would hide or imitate the blue that marks a picked row.
  rejilla->setSelectionMode(QAbstractItemView::NoSelection);
  rejilla->verticalHeader()->hide();
  QStringList titulos;
  for (std::size_t c = 0; c < columnas.size(); ++c) {
    titulos << columnas[c].titulo;
    rejilla->setColumnWidth(static_cast<int>(c), Vb::TwipsAPixeles(columnas[c].ancho));
  }
  rejilla->setHorizontalHeaderLabels(titulos);
  // Designed widths at least; wider where a heading needs it.
  for (int c = 0; c < titulos.size(); ++c) Ensanchar(rejilla, c, titulos[c]);
  rejilla->setCurrentCell(-1, 0);
}

void AnadirFila(QTableWidget* rejilla, bool elegida, const QStringList& textos) {
  const int fila = rejilla->rowCount();
  rejilla->insertRow(fila);
  // The item must exist before Marcar, which does nothing on an empty cell.
  rejilla->setItem(fila, 0, new QTableWidgetItem);
  Marcar(rejilla, fila, elegida);
  // Text c lands in column c + 1. Texts beyond the last column are dropped, and columns without a
  // text get no item, so item() returns null there.
  for (int c = 0; c < textos.size() && c + 1 < rejilla->columnCount(); ++c) {
    rejilla->setItem(fila, c + 1, new QTableWidgetItem(textos[c]));
    Ensanchar(rejilla, c + 1, textos[c]);
  }
}

void Marcar(QTableWidget* rejilla, int fila, bool elegida) {
  if (QTableWidgetItem* celda = rejilla->item(fila, 0)) celda->setBackground(elegida ? kAzul : kBlanco);
}

bool Elegida(const QTableWidget* rejilla, int fila) {
  const QTableWidgetItem* celda = rejilla->item(fila, 0);
  return celda && celda->background().color() == kAzul;
}

void Alternar(QTableWidget* rejilla, int fila) {
  const QTableWidgetItem* celda = rejilla->item(fila, 0);
  if (!celda) return;
  Marcar(rejilla, fila, celda->background().color() == kBlanco);
}

void MarcarTodas(QTableWidget* rejilla, bool elegida) {
  for (int fila = 0; fila < rejilla->rowCount(); ++fila) Marcar(rejilla, fila, elegida);
}

// Call it once per grid: a second connection would toggle each clicked row twice and leave it as
// it was.
void AlternarAlPulsar(QTableWidget* rejilla) {
  QObject::connect(rejilla, &QTableWidget::cellClicked, rejilla, [rejilla](int fila, int) {
    rejilla->setCurrentCell(fila, 0);
    Alternar(rejilla, fila);
  });
}

}  // namespace RejillaDeSeleccion
