/*
 * Lets the user pick kinds of enclosure from the model database and runs three library routines on
 * the active drawing for each one picked. LlenarRejilla fills the grid and restores the stored
 * settings, then LlenarEtiquetas fills the label list. Command1_Click takes its input from these
 * widgets: for each selected row it writes a code list, calls TRAMIFICAR, Nodalex2004 and
 * Construcciones in that order, and notes the outcome in one report. The calls hand their work on
 * through files in the drawing's folder, so their order matters.
 */
#include "herramientas/frm_construcciones.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>

#include <set>

#include "ajustes.h"
#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "herramientas/ejecucion.h"
#include "jet/connection.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"

namespace {

namespace R = Herramientas::Rejilla;

// Both the reading and the saving of the text height use this key; changing the string would lose
// the stored value.
constexpr const char* kAltura = "altura texto diredazivu";

// The kind's code list: its line codes with their descriptions, then its
// centroid code.
void EscribirListaDeTipo(const QString& ruta, int32_t id, const QString& centroide) {
  const int32_t digitos = ModuloDeMapas::LeerNDigitos();
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  jet::Recordset datos = UtilBD::Consultar(
      modelo,
      "SELECT Catalogo.MSLINK,Catalogo.Descripcion FROM Catalogo,[Lineas Recinto] where [Lineas Recinto].[MSLINK] "
      "= [Catalogo].[MSLINK] AND [Lineas Recinto].[IDC_R]=?1",
      {jet::Value(int64_t{id})});
  QStringList lineas;
  for (; !datos.eof(); datos.move_next()) {
    lineas << ModuloDeModelo::CodigoDeCampo(datos.field(0), digitos) + " " + UtilBD::TextoCampo(datos.field(1));
  }
  // This text comes from the grid, where it was already formatted with the same number of digits.
  // A kind without lines gets a list holding just this code.
  lineas << centroide;
  Herramientas::EscribirFichero(ruta, lineas);
}

}  // namespace

FrmConstrucciones::FrmConstrucciones(QWidget* parent) : QWidget(parent) {
  setObjectName("frmConstrucciones");
  setWindowTitle("Recintos que tiene este fichero vexo");
  Herramientas::VentanaFija(this);
  auto* layout = new QGridLayout(this);
  layout->addWidget(new QLabel("Seleccione los recintos a los que poner diredazivu automáticamente", this), 0, 0, 1, 4);
  // The titles follow the field order of the SELECT in LlenarRejilla, and Command1_Click reads the
  // cells by number: 1 is the kind's id, 3 the border, 4 the centroid, 6 the table. Change all
  // three together.
  msfRecintos_ = R::Crear(this, {"IDC_R", "Descripción", "Borde", "Centroide", "Recinto", "Tab Geo"},
                          {200, 750, 3000, 700, 700, 700, 750});
  msfRecintos_->setObjectName("msfRecintos");
  layout->addWidget(msfRecintos_, 1, 0, 1, 4);
  Check1_ = new QCheckBox("ver sólo los recintos existentes", this);
  Check1_->setObjectName("Check1");
  Check1_->setChecked(true);
  // clicked comes from the user only, so the setChecked above does not start a load while the
  // window is still being built.
  connect(Check1_, &QCheckBox::clicked, this, [this] { EjecutarComando([this] { LlenarRejilla(); }); });
  layout->addWidget(Check1_, 2, 0);

  layout->addWidget(new QLabel("Nivel de seguridad", this), 3, 0);
  layout->addWidget(new QLabel("min", this), 3, 1);
  Slider1_ = new QSlider(Qt::Horizontal, this);
  Slider1_->setObjectName("Slider1");
  Slider1_->setRange(0, 100);
  Slider1_->setToolTip(
      "Tanto por ciento que debe superar la longitud del codigo de borde con respecto al périmetro total del "
      "recinto");
  layout->addWidget(Slider1_, 3, 2);
  layout->addWidget(new QLabel("max", this), 3, 3);

  layout->addWidget(new QLabel("aText", this), 4, 0);
  txtaText_ = new QLineEdit("100", this);
  txtaText_->setObjectName("txtaText");
  layout->addWidget(txtaText_, 4, 1);
  layout->addWidget(new QLabel("cm.", this), 4, 2);

  optEti_[1] = new QRadioButton("con etiquetas", this);
  optEti_[2] = new QRadioButton("sin etiquetas ", this);
  for (int Index : {1, 2}) {
    optEti_[Index]->setObjectName(QString("optEti_%1").arg(Index));
    // LlenarEtiquetas uses List1_, which is created further down. With clicked, the
    // setChecked(true) below does not call it too early; toggled would.
    connect(optEti_[Index], &QRadioButton::clicked, this, [this] { EjecutarComando([this] { LlenarEtiquetas(); }); });
    layout->addWidget(optEti_[Index], 5, Index - 1);
  }
  optEti_[2]->setChecked(true);
  List1_ = new QListWidget(this);
  List1_->setObjectName("List1");
  layout->addWidget(List1_, 6, 0, 1, 4);

  auto* poner = new QPushButton("Poner Diredazivu", this);
  poner->setObjectName("Command1");
  connect(poner, &QPushButton::clicked, this, [this] { EjecutarComando([this] { Command1_Click(); }); });
  layout->addWidget(poner, 7, 0);
  auto* ayuda = new QPushButton("Ayuda", this);
  ayuda->setObjectName("cmdAyuda");
  connect(ayuda, &QPushButton::clicked, this, [this] { cmdAyuda_Click(); });
  layout->addWidget(ayuda, 7, 3);

  resize(Vb::TwipsAPixeles(10035), Vb::TwipsAPixeles(8475));
  move(Vb::TwipsAPixeles(1000), Vb::TwipsAPixeles(1000));
  // Comes after all widgets exist, because the fill reads or sets the check box, slider, height,
  // options and label list.
  EjecutarComando([this] { LlenarRejilla(); });
  // Saved on every change, once the stored value is shown.
  connect(Slider1_, &QSlider::valueChanged, this,
          [](int valor) { Ajustes::Guardar(Ajustes::kSettings, "Seguridad", QString::number(valor)); });
}

void FrmConstrucciones::LlenarRejilla() {
  Ocupado ocupado("Creando la tabla de recintos");
  // A later refill finds the slider already connected to the settings; without the blocker,
  // showing the stored value would save it again.
  const QSignalBlocker bloqueo(Slider1_);
  // The slider keeps the value within its range, so a stored 150 shows as 100.
  Slider1_->setValue(Vb::CLng(Vb::Val(Ajustes::Leer(Ajustes::kSettings, "Seguridad", "50"))));
  // The height is saved when a run starts, so a refill brings back the one last used.
  txtaText_->setText(Ajustes::Leer(Ajustes::kSettings, kAltura, "100"));

  std::set<int64_t> presentes;
  const bool soloExistentes = Check1_->isChecked();
  // The drawing is searched only when the filter is on; otherwise the set stays empty and the
  // filter below lets every row through.
  if (soloExistentes) ModuloDeModelo::CodigosDelDibujo(Module1::FicheroVexoActivo, presentes);
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  // Kinds whose centroid code is not in Catalogo do not appear, owing to the join.
  jet::Recordset datos = UtilBD::Consultar(
      modelo,
      "Select [ID Recinto],[Descripcion Recinto],Borde,Centroide,Recinto,[TABLA GEOGRAPHICS]  FROM "
      "Recinto,Catalogo WHERE Recinto.Centroide=Catalogo.MSLINK");
  R::Llenar(msfRecintos_, datos, ModuloDeMapas::LeerNDigitos(), [&](const QStringList& textos) {
    // textos[2] is Borde, in grid column 3. The sign is dropped before the lookup: a border of -25
    // is present when the drawing has code 25.
    return !soloExistentes || presentes.count(std::llabs(static_cast<int64_t>(Vb::Val(textos[2])))) > 0;
  });
  setWindowTitle(soloExistentes ? "Recintos que están en este fichero vexo" : "Todos los recintos");
  LlenarEtiquetas();
}

void FrmConstrucciones::LlenarEtiquetas() {
  List1_->clear();
  // The list is already cleared, so without labels it stays empty and the run writes an empty
  // Tab1.tab.
  if (!optEti_[1]->isChecked()) return;
  jet::Connection mapas = UtilBD::AbrirBaseDatos(Module1::RutaBDMapas);
  jet::Connection atributos =
      UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosAtributos(Module1::FicheroVexoActivo));
  // The map database gives table numbers, and mscatalog in the drawing's attribute database turns
  // each into a table name, whose rows become the labels.
  jet::Recordset tablas = UtilBD::Consultar(mapas, "Select nTabla FROM Etiquetas");
  for (; !tablas.eof(); tablas.move_next()) {
    jet::Recordset nombre = UtilBD::Consultar(atributos, "Select tablename FROM mscatalog WHERE entitynum =?1",
                                              {tablas.field(0).value});
    // A number that this drawing's catalogue does not know is passed over.
    if (nombre.eof()) continue;
    const QString tabla = UtilBD::TextoCampo(nombre.field(0));
    // A table name cannot be a bound parameter, so it is quoted as an identifier.
    jet::Recordset filas = UtilBD::Consultar(
        atributos, "Select tmapa,mslink from " + QString::fromStdString(jet::quote_identifier(tabla.toStdString())));
    for (; !filas.eof(); filas.move_next()) {
      const QString tmapa = UtilBD::TextoCampo(filas.field(0));
      // A tmapa of A1 with mslink 7 gives "A1" in quotes, two spaces and 7. Command1_Click writes
      // this same text to the file, so its form is more than display.
      if (!tmapa.isEmpty()) List1_->addItem("\"" + tmapa + "\"  " + UtilBD::TextoCampo(filas.field(1)));
    }
  }
}

void FrmConstrucciones::Command1_Click() {
  Ocupado ocupado{QString()};
  // A copy, so the whole run keeps to one drawing even if the active one changes meanwhile.
  const QString activo = Module1::FicheroVexoActivo;
  const QString dir = Module1::DirectorioDeFichero(activo);
  // Created before the loop: with no row selected the report is still shown, without lines.
  Herramientas::Informe informe("Construcciones.txt");
  for (int fila = 0; fila < msfRecintos_->rowCount(); ++fila) {
    if (!RejillaDeSeleccion::Elegida(msfRecintos_, fila)) continue;
    auto columna = [&](int c) { return R::Texto(msfRecintos_, fila, c); };
    const int32_t id = Vb::CLng(Vb::Val(columna(1)));
    const int32_t tabla = Vb::CLng(Vb::Val(columna(6)));
    // Kind 12 gets C12.TAB, and its C12.top and C12.bin take their names from it.
    const QString lista = dir + "C" + QString::number(id) + ".TAB";
    EscribirListaDeTipo(lista, id, columna(4));
    Herramientas::MostrarDocumento(lista);

    Module1::MostrarEstado("Ejecutando SegMaru");
    int32_t modo = -1;
    SinCongelar([&] { return Dll::TRAMIFICAR(activo, lista, modo); });
    informe.Linea("Construcción " + columna(1) + columna(2));

    Module1::MostrarEstado("Nodalex de " + columna(1));
    int32_t medioLado = 10, noarea = 0, nocen = 0, errcen = 0;
    const int32_t nodalex =
        SinCongelar([&] { return Dll::Nodalex2004(activo, lista, lista, lista, medioLado, noarea, nocen, errcen); });
    const QString topologia = Herramientas::CambiaExtension(lista, ".top");
    // EscribirFichero registers the files it writes; these two do not pass through it and are
    // registered here.
    Module1::RegistrarFicheroTemporal(Herramientas::CambiaExtension(lista, ".bin"));
    Module1::RegistrarFicheroTemporal(topologia);
    informe.Linea("Nodalex ret=" + QString::number(nodalex));
    // Result 7 has its own wording here; for the others PalabrasDeFallo supplies the text, and
    // null adds no line.
    if (nodalex == 7) {
      informe.Linea("No hay bordes");
    } else if (const char* texto = Dll::PalabrasDeFallo(nodalex, Dll::kEstadosNodalex2004)) {
      informe.Linea(texto);
    }

    QStringList etiquetas;
    for (int i = 0; i < List1_->count(); ++i) etiquetas << List1_->item(i)->text();
    // Both names are the same for every kind, so each round replaces the files and their content
    // holds for the current kind only.
    const QString tab1 = dir + "Tab1.tab";
    const QString tab2 = dir + "Tab2.tab";
    Herramientas::EscribirFichero(tab1, etiquetas);
    Herramientas::EscribirFichero(tab2, {columna(3)});

    Module1::MostrarEstado("Construcciones de " + columna(1));
    Ajustes::Guardar(Ajustes::kSettings, kAltura, txtaText_->text());
    // The height is typed in centimetres: with 1000 drawing units, 250 gives 250 * 1000 / 100 =
    // 2500.
    const int32_t altura = Vb::CLng(Vb::Val(txtaText_->text()) * ModuloDeMapas::LeerUnidadesVexo() / 100);
    const int32_t codigo = Vb::CLng(Vb::Val(columna(3)));
    const QString tipo = columna(4);
    // This is the slider's percentage, from 0 to 100: the share of the perimeter that the border
    // code must exceed.
    const int32_t pisos = Slider1_->value();
    const int32_t ret = SinCongelar(
        [&] { return Dll::Construcciones(activo, topologia, codigo, tipo, tab1, tab2, pisos, altura, tabla); });
    if (const char* texto = Dll::PalabrasDe(ret, Dll::kEstadosConstrucciones)) informe.Linea(texto);
  }
  Module1::MostrarEstado("");
  informe.Mostrar();
}

void FrmConstrucciones::cmdAyuda_Click() {
  const QStringList lineas{
      "Ayuda: Poner diredazivu automáticamente",
      "Selecionar el o los recintos a los que se les quiere poner diredazivu",
      "El programa seleccionará en la Tabla [Lineas por recinto] los códigos de las entidades que lo pueden formar",
      "1ºSe hace un Segmaru partiendo",
      "2ºun Nodalex con esas lineas y el código del centroide del recinto",
      "3ºSe recorre el topológico y si un polígono tiene diredazivu NO se duplica pero puede cambier su texto según "
      "la opción seleccionada en (sin etiquetas o con etiquetas)",
      "Si no tiene centroide se le añade, siendo su texto lo selecionado en opciones"};
  Dialogos::Mensaje(lineas.join('\r'), Dialogos::Icono::Informacion, "Ayuda");
}

// The main window's print command finds this routine by name, so it must stay invokable. The title
// printed tells whether the rows were filtered by the drawing.
void FrmConstrucciones::Imprimir() { UtilBD::ImprimirRejilla(windowTitle(), msfRecintos_); }
