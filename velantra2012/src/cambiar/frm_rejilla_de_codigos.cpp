/*
 * Base of the dialogs that act on codes picked from a grid. The library lists the codes of the
 * active drawing into a text file beside it; LlenarRejilla parses that file, looks each code up in
 * the catalogue and lets the derived class decide the extra columns or drop the code. OK then
 * hands the picked rows one by one to the derived Procesar and finishes with Terminar.
 */
#include "cambiar/frm_rejilla_de_codigos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "frm_document.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/paths.h"

// LlenarRejilla is not called here: it uses the pure virtual Columnas, which has no override in
// place until the derived constructor runs.
FrmRejillaDeCodigos::FrmRejillaDeCodigos(const char* formulario, const char* titulo, const char* etiqueta)
    : msflex_(new QTableWidget(this)) {
  setObjectName(formulario);
  setWindowTitle(titulo);
  auto* layout = new QVBoxLayout(this);
  if (*etiqueta) layout->addWidget(new QLabel(etiqueta, this));
  msflex_->setObjectName("msflex");
  layout->addWidget(msflex_, 1);
  RejillaDeSeleccion::AlternarAlPulsar(msflex_);
  auto* botones = new QHBoxLayout;
  // Builds one button of the row. The action is a member function pointer, copied into the
  // connection so that it outlasts this lambda.
  auto boton = [this, botones](const char* texto, const char* nombre, const char* ayuda, auto accion) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nombre);
    if (*ayuda) b->setToolTip(ayuda);
    connect(b, &QPushButton::clicked, this, [this, accion] { EjecutarComando([this, accion] { (this->*accion)(); }); });
    botones->addWidget(b);
    return b;
  };
  boton("Todos", "cmdSel", "Seleccionar todos", &FrmRejillaDeCodigos::cmdSel_Click)
      ->setStyleSheet("background-color: rgb(0, 0, 255); color: white;");
  boton("Ninguno", "cmdNoSel", "Deseleccionar todos", &FrmRejillaDeCodigos::cmdNoSel_Click);
  boton("OK", "cmdOK", "", &FrmRejillaDeCodigos::cmdOK_Click);
  layout->addLayout(botones);
  resize(Vb::TwipsAPixeles(7485), Vb::TwipsAPixeles(6000));
}

void FrmRejillaDeCodigos::LlenarRejilla() {
  Module1::ExigirFicheroVexoActivo();
  // The listing is read from the drawing's path with its extension changed to ".inf".
  const QString listado =
      QString::fromStdString(vfs::change_extension(Module1::FicheroVexoActivo.toStdString(), ".inf"));
  const QString modelo = ModuloDeMapas::LeerBaseDatosModelo();
  QStringList fallos;
  {
    const QString mapa = Module1::FicheroVexoActivo;
    Ocupado ocupado("Listando los códigos de " + mapa);
    // The return value is not used; problems are picked up from the error lines of the listing
    // instead.
    SinCongelar([&] { return Dll::BinInfo(mapa, modelo); });
    RejillaDeSeleccion::Preparar(msflex_, {{200, ""},
                                           {800, "Código"},
                                           {3000, "Descripción"},
                                           {800, "Tabla Geo"},
                                           {800, "Tabla Dbf"},
                                           {800, "Reg Def"}});
    jet::Connection catalogo = UtilBD::AbrirBaseDatos(modelo);
    QString texto;
    LeerTextoPlano(listado, texto);
    static const QRegularExpression entero("^-?[0-9]+$");
    for (const QString& linea : texto.split('\n')) {
      // Error lines are set aside and shown together at the end, so one of them does not keep the
      // remaining codes out of the grid.
      if (linea.startsWith("ERROR:") || linea.startsWith("ERRO:")) {
        fallos << linea;
        continue;
      }
      // Without a blank the index is -1, and left(-1) gives the whole line: the code is the full
      // text and the description stays empty.
      const qsizetype blanco = linea.indexOf(' ');
      const QString codigo = linea.left(blanco);
      // Only lines that begin with a whole number list a code.
      if (!entero.match(codigo).hasMatch()) continue;
      QString descripcion = blanco < 0 ? QString() : linea.mid(blanco);
      // Drops at most three leading blanks. "12   Muro" gives code "12" and description "Muro"; a
      // fourth blank would stay as part of the text.
      for (int i = 0; i < 3 && descripcion.startsWith(' '); ++i) descripcion.remove(0, 1);
      jet::Recordset fila = UtilBD::Consultar(
          catalogo, "SELECT [Tabla Geographics],[Tabla DBF],[RegDef] FROM Catalogo where mslink=?1",
          {jet::Value(static_cast<long long>(codigo.toLongLong()))});
      QStringList columnas;
      // A code missing from the catalogue arrives as a recordset at its end, so Columnas must test
      // for that before reading fields.
      if (!Columnas(fila, columnas)) continue;
      RejillaDeSeleccion::AnadirFila(msflex_, false, QStringList{codigo, descripcion} + columnas);
    }
  }
  // Every column in view: the window widens to the grid's columns.
  int columnas = 2 * msflex_->frameWidth() + msflex_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  for (int c = 0; c < msflex_->columnCount(); ++c) columnas += msflex_->columnWidth(c);
  const QMargins margenes = layout()->contentsMargins();
  const int necesario = columnas + margenes.left() + margenes.right();
  // The window is widened when too narrow, never shrunk.
  if (width() < necesario) resize(necesario, height());
  if (!fallos.isEmpty()) Dialogos::Mensaje(fallos.join('\n'), Dialogos::Icono::Exclamacion);
}

void FrmRejillaDeCodigos::cmdSel_Click() { RejillaDeSeleccion::MarcarTodas(msflex_, true); }

void FrmRejillaDeCodigos::cmdNoSel_Click() { RejillaDeSeleccion::MarcarTodas(msflex_, false); }

void FrmRejillaDeCodigos::cmdOK_Click() {
  {
    Ocupado ocupado{QString()};
    for (int fila = 0; fila < msflex_->rowCount(); ++fila) {
      if (RejillaDeSeleccion::Elegida(msflex_, fila)) Procesar(fila);
    }
  }
  // Runs after the busy state has ended, and also when no row was picked.
  Terminar();
}
