/*
 * One dialog class drives eight table-based edits of the drawing files. A static list of kinds
 * holds what differs between them: titles, column headings, options, the library call and the
 * wording of its results. Crear picks a kind by form name, the constructor builds the window from
 * it, and cmdOK_Click runs its call over the active map or all maps. Most kinds need a table file
 * chosen first; one writes its own from the model database as it opens.
 */
#include "cambiar/frm_tabla_de_cambios.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/text_writer.h"

namespace {

// What one call gets: the map (the export may rewrite it), the table, the
// mode of "Excuyendo", the count that runs over the maps of one press and
// the job's units and DGN offset. The call runs off the window's thread and
// only calls the library.
struct Llamada {
  QString& mapa;
  const QString& tabla;
  int32_t modo;
  // A reference, so a count advanced by the call on one map is carried into the next.
  int32_t& contador;
  int32_t unidades;
  int32_t desplazamiento;
};

}  // namespace

// Describes one kind of dialog. The entries in Tipos are filled by position, so a field added or
// moved here must be matched there.
struct FrmTablaDeCambios::Tipo {
  const char* formulario;
  const char* titulo;
  QStringList encabezados;
  // Adapts the differing parameter lists of the library calls to one signature; each lambda takes
  // from Llamada what its call needs.
  std::function<int32_t(Llamada&)> llamar;
  bool ventanaPropia = false;   // a top-level window, not a child of the main window
  bool excluyendo = false;      // with the check box "Excuyendo"
  bool tablaPropia = false;     // the table is written when the dialog opens
  int ancho = 6225;             // twips
  std::function<QString(int32_t)> significado = BucleDeMapas::SignificadoDeEdicion;  // a result in words
};

namespace {

// Built on the first call and kept for the whole run. The entries are not deleted, so references
// to them stay valid for the dialogs.
const std::vector<FrmTablaDeCambios::Tipo*>& Tipos() {
  static const std::vector<FrmTablaDeCambios::Tipo*> tipos = [] {
    using T = FrmTablaDeCambios::Tipo;
    std::vector<T*> v;
    v.push_back(new T{"frmCambCod", "Cambiar Códigos", {"CODIGO OLD", "CODIGO NEW"},
                      [](Llamada& l) { return Dll::CambCod(l.mapa, l.tabla); }});
    v.push_back(new T{"frmAnadirCodigoDeBorde", "Añadir Código de borde", {"código existente", "código a añadir"},
                      [](Llamada& l) { return Dll::AnadirCodBorde(l.mapa, l.tabla); }});
    // The trailing true is ventanaPropia, which opens this kind as a window of its own.
    v.push_back(new T{"frmBorrarCodigoSecundario", "Códigos secundarios incompatibles",
                      {"código que permanece", "código a eliminar"},
                      [](Llamada& l) { return Dll::BorrarCodigoSecundario(l.mapa, l.tabla); }, true});
    // The flags set excluyendo and leave ventanaPropia off; this is the one call that receives the
    // mode.
    v.push_back(new T{"frmCambCodxAtr", "Cambiar Códigos por Atributos", {"COD OLD", "TABLA", "REG", "->", "COD NEW"},
                      [](Llamada& l) { return Dll::CambCodxAtr(l.mapa, l.tabla, l.modo); }, false, true});
    // The one call that receives the running count.
    v.push_back(new T{"frmCambMslinks", "Cambiar Atributos BD", {"TABLA OLD", "REG OLD", "TABLA NEW", "REG NEW"},
                      [](Llamada& l) { return Dll::CambRegistro(l.mapa, l.tabla, l.contador); }});
    v.push_back(new T{"frmCambTextos", "Cambiar Textos por código", {"COD ", "Texto Old", "->", "Texto New"},
                      [](Llamada& l) { return Dll::CambTexto(l.mapa, l.tabla); }});
    v.push_back(new T{"frmCambTextoxMSlink", "Cambiar txts x mslink", {"Codigo", "Tabla Geo"},
                      [](Llamada& l) {
                        return Dll::CambTextoxmslink(l.mapa, l.tabla, l.unidades, l.desplazamiento);
                      },
                      false, false, true, 3450, [](int32_t ret) -> QString {
                        // Results 97 to 99 have their own wording for this call; the rest fall
                        // back on the general one.
                        switch (ret) {
                          case 97: return "no se pudo abrir la tabla";
                          case 98: return "no se pudo abrir el dibujo o está dañado";
                          case 99: return "no se pudo crear el fichero de tareas";
                          default: return BucleDeMapas::SignificadoDeEdicion(ret);
                        }
                      }});
    v.push_back(new T{"frmBorrarAtr", "Borrar Atributos x código", {"CODIGO "},
                      [](Llamada& l) { return Dll::BorrarAtrxCod(l.mapa, l.tabla); }});
    return v;
  }();
  return tipos;
}

}  // namespace

// Returns null for a name not in the list. The new widget has no parent, so its lifetime is up to
// the caller.
FrmTablaDeCambios* FrmTablaDeCambios::Crear(const QString& formulario) {
  for (const Tipo* tipo : Tipos()) {
    if (formulario == tipo->formulario) return new FrmTablaDeCambios(*tipo);
  }
  return nullptr;
}

FrmTablaDeCambios::FrmTablaDeCambios(const Tipo& tipo) : tipo_(tipo) {
  setObjectName(tipo.formulario);
  setWindowTitle(tipo.titulo);
  if (tipo.ventanaPropia) {
    setWindowFlag(Qt::Window);
    setProperty("ventanaPropia", true);
  }
  auto* layout = new QVBoxLayout(this);

  auto* fila = new QHBoxLayout;
  txtTabla_ = new QLineEdit(this);
  txtTabla_->setObjectName("txtTabla");
  fila->addWidget(txtTabla_);
  // A kind that writes its own table needs no chooser.
  if (!tipo.tablaPropia) {
    auto* cmbBuscar = new QPushButton("...", this);
    cmbBuscar->setObjectName("cmbBuscar");
    connect(cmbBuscar, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmbBuscar_Click(); }); });
    fila->addWidget(cmbBuscar);
  }
  layout->addLayout(fila);

  auto* Label1 = new QLabel(tipo.tablaPropia ? "DIREDAZIVU" : "Tabla de Cambios", this);
  Label1->setObjectName("Label1");
  layout->addWidget(Label1);
  auto* titulos = new QHBoxLayout;
  for (int i = 0; i < tipo.encabezados.size(); ++i) {
    auto* Label2 = new QLabel(tipo.encabezados[i], this);
    Label2->setObjectName(QString("Label2_%1").arg(i));
    titulos->addWidget(Label2);
  }
  layout->addLayout(titulos);

  RichTextBox1_ = new QTextEdit(this);
  RichTextBox1_->setObjectName("RichTextBox1");
  RichTextBox1_->setAcceptRichText(false);
  layout->addWidget(RichTextBox1_, 1);

  if (tipo.excluyendo) {
    chkComo_ = new QCheckBox("Excuyendo", this);
    chkComo_->setObjectName("chkComo");
    layout->addWidget(chkComo_);
  }

  auto* botones = new QHBoxLayout;
  const char* textos[] = {"Cambiar fichero activo", "Cambiar Todos los ficheros"};
  for (int Index = 0; Index < 2; ++Index) {
    cmdOK_[Index] = new QPushButton(textos[Index], this);
    cmdOK_[Index]->setObjectName(QString("cmdOK_%1").arg(Index));
    // Off until cmbBuscar_Click has loaded a table, except where the dialog supplies the table
    // itself.
    cmdOK_[Index]->setEnabled(tipo.tablaPropia);
    connect(cmdOK_[Index], &QPushButton::clicked, this,
            [this, Index] { EjecutarComando([this, Index] { cmdOK_Click(Index); }); });
    botones->addWidget(cmdOK_[Index]);
  }
  layout->addLayout(botones);
  resize(Vb::TwipsAPixeles(tipo.ancho), Vb::TwipsAPixeles(4500));

  // Comes last because it fills the path box and the text box, which must exist by then.
  if (tipo.tablaPropia) EscribirTablaTextos();
}

// Writes tabla.tab in the active drawing's directory from the enclosures whose catalogue row has a
// Geographics table number above 0, then loads it as if it had been chosen. It needs an active
// drawing, since the path is derived from it.
void FrmTablaDeCambios::EscribirTablaTextos() {
  Module1::ExigirFicheroVexoActivo();
  const QString ruta = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + "tabla.tab";
  // Registered before it is created, so the file is already on the list if a later step fails.
  Module1::RegistrarFicheroTemporal(ruta);
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  jet::Recordset filas = UtilBD::Consultar(
      modelo,
      "SELECT centroide,[Tabla Geographics] FROM Recinto,Catalogo WHERE MSLINK = centroide AND "
      "[Tabla Geographics] > 0");
  vfs::CrlfWriter tabla;
  BucleDeMapas::Crear(tabla, ruta);
  for (; !filas.eof(); filas.move_next()) {
    // One line per enclosure: the centroid code, then the table number, matching the headings
    // "Codigo" and "Tabla Geo".
    BucleDeMapas::Linea(tabla, Vb::NumeroPrint(Vb::CLng(filas.field(0).value.to_real())) +
                                   Vb::NumeroPrint(Vb::CLng(filas.field(1).value.to_real())));
  }
  // Closed before the display below, which reads the file back from disk.
  BucleDeMapas::Cerrar(tabla, ruta);
  txtTabla_->setText(ruta);
  BucleDeMapas::MostrarFichero(RichTextBox1_, ruta);
}

void FrmTablaDeCambios::cmbBuscar_Click() {
  const QString ruta = Dialogos::AbrirFichero("Abrir tabla", "Archivos txt (*.txt)|*.txt");
  // A cancelled dialog leaves the earlier table and the state of the buttons untouched.
  if (ruta.isEmpty()) return;
  txtTabla_->setText(ruta);
  BucleDeMapas::MostrarFichero(RichTextBox1_, ruta);
  cmdOK_[0]->setEnabled(true);
  cmdOK_[1]->setEnabled(true);
}

void FrmTablaDeCambios::cmdOK_Click(int Index) {
  // The pointer is tested first because the check box is created for the "Excuyendo" kind alone;
  // the others run with mode 0.
  const int32_t modo = chkComo_ && chkComo_->isChecked() ? 1 : 0;
  // Starts at 0 on each press and lives outside the loop, so it spans the maps of that press.
  int32_t contador = 0;
  std::vector<BucleDeMapas::Resultado> resultados;
  {
    Ocupado ocupado{QString()};
    BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
      QString& mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
      const QString tabla = txtTabla_->text();
      // Holds references to the map, the table text and the count; these outlive the call because
      // SinCongelar hands back its result before the loop step ends.
      Llamada llamada{mapa, tabla, modo, contador, 0, 0};
      // The units and the offset matter to the text change by link alone; for other kinds they
      // stay 0 and are not passed on.
      if (tipo_.tablaPropia) {
        llamada.unidades = ModuloDeMapas::LeerUnidadesVexo();
        llamada.desplazamiento = ModuloDeMapas::LeerDesplazamientoDGN();
      }
      // Copied before the call, which may rewrite the map's path. The closing message uses this
      // name, while the task file's name is built from the path as it stands afterwards.
      const QString nombre = mapa;
      ocupado.Estado(QString(tipo_.titulo) + ": " + nombre);
      const int32_t ret = SinCongelar([&] { return tipo_.llamar(llamada); });
      // The text changes by link write a task file beside the map.
      if (tipo_.tablaPropia) Module1::RegistrarFicheroTemporal(mapa + ".task.xml");
      // A failing result is noted with its meaning and the loop goes on to the next map.
      resultados.push_back({nombre, ret, tipo_.significado(ret)});
    });
  }
  // The busy state has ended by now, and one message covers the results of the whole run.
  Dialogos::Mensaje(BucleDeMapas::TextoFinal(
      tipo_.tablaPropia ? "Trabajo terminado. Se crearon ficheros de errores: FicheroVEXO.task.xml"
                        : "Trabajo terminado",
      resultados));
}
