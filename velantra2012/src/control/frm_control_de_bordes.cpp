/*
 * Compares the borders of the active maps two by two and gathers the outcome in one report.
 * cmdOK_Click first checks that there are two maps to compare, then has PrepararMapa write a
 * control file for every map, and last hands each pair of control files to Dll::ControlDeBordes
 * with the class mask and the tolerances. ListaMapas[i].Estado links the steps: PrepararMapa sets
 * it, and a map where it is false enters no pair. The constructor reads ticks and tolerances from
 * the settings and the destructor saves them.
 */
#include "control/frm_control_de_bordes.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ajustes.h"
#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "control/resultados_control.h"
#include "frm_main.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "modulo_de_modelo.h"
#include "puntos_de_entrada.h"
#include "vb.h"
#include "vfs/text_writer.h"

namespace {

// The position of a text is its class number: it gives the check box, the setting ChkBordes<i> and
// bit i of the mask. Moving a text would attach it to another class and to another saved tick.
const char* const kTextosClases[FrmControlDeBordes::kClases] = {
    "Dos tramos comunes con diferentes códigos",
    "Dos tramos comunes con diferentes atributos",
    "Dos tramos comunes con diferentes codigos secundarios",
    "Dos tramos comunes del borde con diferente número de puntos",
    "CORREGIDO (Z): Mismo punto de dos tramos comunes con las coordenadas diferentes",
    "Mismo punto de dos tramos comunes con las coordenadas diferentes",
    "Dos entidades en borde con coordenadas diferentes",
    "Dos diredazivu de polígonos colindantes con diferente codigo",
    "Dos diredazivu de polígonos colindantes con diferentes atributos",
    "Dos diredazivu de polígonos colindantes con diferentes codigos secundarios",
    "Centroide de polígono en el borde sin correspondiente al otro lado",
    "Punto de borde con número distinto de entidades a cada lado",
    "Dos entidades que llegan al mismo punto del borde con diferentes atributos",
    "Dos entidades que llegan al mismo punto del borde con diferentes códigos secundarios",
    "CORREGIDO: Dos entidades que llegaban al mismo punto del borde con diferentes Z ",
    "Dos entidades que llegan al mismo punto del borde con diferentes Z ",
    "Entidad que llega al borde sin continuidad a otro lado",
    "Punto fuera de zona cartografiada",
};

// Same order as txtTol_: 0 is the XY tolerance, 1 the Z tolerance. Constructor and destructor
// share these keys, so what one saves the other finds.
const char* const kClavesTolerancia[2] = {"tolXY", "tolZ"};

void Linea(vfs::CrlfWriter& informe, const QString& texto) { informe.write_line(texto.toStdString()); }

// The control file of map i in the map's own folder: its first line and the
// recinto lines of its enclosure topology. A map whose control file cannot
// be made is reported and left out of every pair.
QString PrepararMapa(int16_t i, vfs::CrlfWriter& informe) {
  // A reference, because Estado must change in the shared list, where cmdOK_Click looks it up for
  // the pairs.
  ModuloDeMapas::RegistroMapa& mapa = ModuloDeMapas::ListaMapas[i];
  // The map number keeps the names apart when several maps lie in one folder: Tren-1.txt,
  // Tren-2.txt.
  const QString control = Module1::DirectorioDeFichero(mapa.FicheroVexo) + "Tren-" + QString::number(i) + ".txt";
  vfs::CrlfWriter tren;
  if (!tren.open(control.toStdString())) {
    Linea(informe, "No se pudo crear el fichero " + control);
    mapa.Estado = false;
    return control;
  }
  Module1::RegistrarFicheroTemporal(control);
  tren.write_line(ModuloDeModelo::LineaMapaDeControl(i, mapa.FicheroVexo).toStdString());
  // A drawing that cannot be checked is named and left out of every pair.
  mapa.Estado = !ResultadosControl::AnotarProblemaDelDibujo(informe, mapa.FicheroVexo);
  if (mapa.Estado) ModuloDeModelo::TopologiaDeRecintos(i, informe, tren);
  // Buffered text may fail to reach the disk as late as the close, and a control file cut short
  // must not be compared.
  if (!tren.close()) {
    Linea(informe, "No se pudo escribir el fichero " + control);
    mapa.Estado = false;
  }
  // The path is returned even after a failure; Estado, not the path, tells whether the file may be
  // used.
  return control;
}

}  // namespace

FrmControlDeBordes::FrmControlDeBordes(QWidget* parent) : QWidget(parent) {
  setObjectName("frmControlDeBordes");
  setWindowTitle("Control de bordes");
  Module1::BotonesDelMarco(this, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);
  // The error kinds scroll in a window too small for them; the tolerances
  // and the command stay in view below.
  auto* clases = new QWidget;
  auto* lista = new QVBoxLayout(clases);
  for (int i = 0; i < kClases; ++i) {
    Check1_[i] = new QCheckBox(QString::fromUtf8(kTextosClases[i]), clases);
    Check1_[i]->setObjectName(QString("Check1_%1").arg(i));
    // A class without a saved setting starts ticked; a saved value that is zero or not a whole
    // number leaves it unticked.
    Check1_[i]->setChecked(Ajustes::Leer(Ajustes::kSettings, QString("ChkBordes%1").arg(i), "1").toInt() != 0);
    lista->addWidget(Check1_[i]);
  }
  auto* desplazable = new QScrollArea(this);
  desplazable->setObjectName("scrClases");
  desplazable->setWidget(clases);
  desplazable->setWidgetResizable(true);
  layout->addWidget(desplazable, 1);
  auto* tolerancias = new QGridLayout;
  const char* textos[2] = {"Tolerancia máxima en XY", "Tolerancia mínima en Z para CORREGIR"};
  for (int i = 0; i < 2; ++i) {
    txtTol_[i] = new QLineEdit(Ajustes::Leer(Ajustes::kSettings, kClavesTolerancia[i], "0.02"), this);
    txtTol_[i]->setObjectName(QString("txtTol_%1").arg(i));
    tolerancias->addWidget(new QLabel(QString::fromUtf8(textos[i]), this), i, 0);
    tolerancias->addWidget(txtTol_[i], i, 1);
    tolerancias->addWidget(new QLabel("mts.", this), i, 2);
  }
  layout->addLayout(tolerancias);
  auto* boton = new QPushButton("Todos los Mapas", this);
  boton->setObjectName("cmdOK_1");
  connect(boton, &QPushButton::clicked, this, [this] { EjecutarComando([this] { cmdOK_Click(); }); });
  layout->addWidget(boton);
  resize(Vb::TwipsAPixeles(7830), Vb::TwipsAPixeles(8190));
}

// The child controls can still be read here, since Qt deletes them in the base destructor, which
// runs after this body. The tolerances are saved as typed, with no check or conversion.
FrmControlDeBordes::~FrmControlDeBordes() {
  for (int i = 0; i < kClases; ++i) {
    Ajustes::Guardar(Ajustes::kSettings, QString("ChkBordes%1").arg(i), Check1_[i]->isChecked() ? "1" : "0");
  }
  for (int i = 0; i < 2; ++i) Ajustes::Guardar(Ajustes::kSettings, kClavesTolerancia[i], txtTol_[i]->text());
}

// Classes 0 and 4 ticked give 1 + 16 = 17; all 18 give 262143, well inside 32 bits. With nothing
// ticked the mask is 0.
int32_t FrmControlDeBordes::MascaraDeClases() const {
  int32_t mascara = 0;
  for (int i = 0; i < kClases; ++i) {
    if (Check1_[i]->isChecked()) mascara += int32_t{1} << i;
  }
  return mascara;
}

void FrmControlDeBordes::cmdOK_Click() {
  // The report lies beside the active drawing file.
  Module1::ExigirFicheroVexoActivo();
  int32_t mascara = MascaraDeClases();
  // Edges are compared between two maps: with fewer no report is opened.
  ModuloDeMapas::CargarMapas();
  BucleDeMapas::ExigirMapasActivos();
  // Entry 0 of the list is not a map, as the loops below start at 1, so two maps need a size of 3.
  if (ModuloDeMapas::ListaMapas.size() < 3) {
    throw ComandoDetenido("Sólo hay un mapa activo en la BD de Mapas " + Module1::RutaBDMapas +
                          ": el control de bordes compara los bordes de dos mapas y no hay ninguno que comparar; "
                          "no se ha hecho nada.\nMarque el Estado de los mapas vecinos en la tabla Mapas.");
  }
  const QString ruta = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + "ControlDeBordes.txt";
  vfs::CrlfWriter informe;
  if (!informe.open(ruta.toStdString())) throw ComandoDetenido("No se pudo crear el fichero " + ruta);
  Module1::RegistrarFicheroTemporal(ruta);
  Ocupado ocupado{QString()};

  int32_t unidades = ModuloDeMapas::LeerUnidadesVexo();
  int32_t desplazamiento = ModuloDeMapas::LeerDesplazamientoDGN();
  // Before any work, so that a tolerance beyond 32 bits stops the run at once.
  int32_t toleranciaXY = Vb::CLng(Vb::ValMetrico(txtTol_[0]->text()) * unidades);
  // Both tolerances go from metres to drawing units: with 1000 units per metre, 0.02 becomes 20.
  int32_t toleranciaZ = Vb::CLng(Vb::ValMetrico(txtTol_[1]->text()) * unidades);
  const QString modelo = ModuloDeMapas::LeerBaseDatosModelo();

  auto& mapas = ModuloDeMapas::ListaMapas;
  std::vector<QString> controles(mapas.size());
  // Every map is prepared before the first pair, because map 1 is compared with all the later ones
  // and needs their control files and their final Estado. The paths keep the list's numbering,
  // with entry 0 unused.
  for (std::size_t i = 1; i < mapas.size(); ++i) controles[i] = PrepararMapa(static_cast<int16_t>(i), informe);

  // Each pair is taken once, lower number first: three maps give 1/2, 1/3 and 2/3.
  for (std::size_t q = 1; q + 1 < mapas.size(); ++q) {
    if (!mapas[q].Estado) continue;
    for (std::size_t i = q + 1; i < mapas.size(); ++i) {
      if (!mapas[i].Estado) continue;
      Module1::MostrarEstado("Control de BORDES " + controles[q] + " / " + controles[i]);
      Linea(informe, mapas[q].FicheroVexo + "  CONTRA   " + mapas[i].FicheroVexo);
      // The name joins the drawing of the first map and the number of the second, so pairs 1/2 and
      // 1/3 write separate task files.
      const QString tareas = mapas[q].FicheroVexo + "-" + QString::number(i) + ".task.xml";
      int32_t errores = 0;
      const int32_t ret = SinCongelar([&] {
        return Dll::ControlDeBordes(controles[q], controles[i], tareas, errores, unidades, desplazamiento, mascara,
                                    toleranciaXY, toleranciaZ, modelo);
      });
      // A failed pair shows its status even when it wrote no error item.
      if (ret != 0 || errores > 0) {
        Linea(informe, ResultadosControl::LineaDeBordes(ret, errores));
      }
      if (errores > 0) Linea(informe, "FICHERO DE ERRORES: " + tareas);
      Module1::RegistrarFicheroTemporal(tareas);
    }
  }
  // The report is closed before it is opened as a document, so that its last lines are already on
  // disk.
  informe.close();
  if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(ruta);
  Module1::MostrarEstado("");
}
