#include "control/frm_cod.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QXmlStreamReader>

#include "cambiar/bucle_de_mapas.h"
#include "comando.h"
#include "dialogos.h"
#include "frm_main.h"
#include "module1.h"
#include "modulo_de_mapas.h"
#include "puntos_de_entrada.h"
#include "util_bd.h"
#include "vb.h"
#include "vfs/paths.h"
#include "vfs/text_writer.h"

namespace {

// The items of a task file as lines a person reads: "<n>. <title>", then
// the point and the entities it names. False when it cannot be read.
bool ListaDeTareas(const QString& tareas, QStringList& lineas) {
  QFile fichero(tareas);
  if (!fichero.open(QIODevice::ReadOnly)) return false;
  QXmlStreamReader xml(&fichero);
  int n = 0;
  QString detalle;
  auto cierra = [&] {
    if (!detalle.isEmpty()) lineas << detalle;
    detalle.clear();
  };
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto atributos = xml.attributes();
    if (atributos.hasAttribute("title")) {
      cierra();
      lineas << QString::number(++n) + ". " + atributos.value("title").toString().trimmed();
      if (atributos.hasAttribute("point")) detalle = "    punto " + atributos.value("point").toString();
    } else if (xml.name() == u"Entity") {
      detalle += (detalle.isEmpty() ? "    entidad " : ", entidad ") + atributos.value("index").toString();
    }
  }
  cierra();
  if (n == 0) lineas << "Sin errores";
  return !xml.hasError();
}

}  // namespace

FrmCod::FrmCod(QWidget* parent) : QWidget(parent) {
  setObjectName("frmCod");
  setWindowTitle("Control de codificación");
  auto* layout = new QHBoxLayout(this);
  BucleDeMapas::BotonesDeMapas(this, layout, [this](int Index) { Command1_Click(Index); });
  move(Vb::TwipsAPixeles(2000), Vb::TwipsAPixeles(1000));
  resize(Vb::TwipsAPixeles(3945), Vb::TwipsAPixeles(1995));
  EscribirTablaDeCodigos();
}

void FrmCod::EscribirTablaDeCodigos() {
  Module1::ExigirFicheroVexoActivo();
  tabla_ = Module1::DirectorioDeFichero(Module1::FicheroVexoActivo) + "ErrCod.tab";
  Module1::RegistrarFicheroTemporal(tabla_);
  jet::Connection modelo = UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo());
  Module1::MostrarEstado("Creando la tabla de códigos");
  jet::Recordset filas =
      UtilBD::Consultar(modelo, "SELECT  mslink,[Tipo grafico],[Tabla Geographics],Justificacion FROM Catalogo ");
  vfs::CrlfWriter tabla;
  BucleDeMapas::Crear(tabla, tabla_);
  for (; !filas.eof(); filas.move_next()) {
    // Every field as a 32-bit number, so that no catalogue value overflows.
    QString linea;
    for (int c = 0; c < 4; ++c) linea += Vb::NumeroPrint(Vb::CLng(Vb::Val(UtilBD::TextoCampo(filas.field(c)))));
    BucleDeMapas::Linea(tabla, linea);
  }
  BucleDeMapas::Cerrar(tabla, tabla_);
  Module1::MostrarEstado("");
}

void FrmCod::Command1_Click(int Index) {
  BucleDeMapas::Recorrer(Index, [&](std::size_t i) {
    QString& mapa = ModuloDeMapas::ListaMapas[i].FicheroVexo;
    const QString tareas = mapa + ".COD.task.xml";
    Module1::RegistrarFicheroTemporal(tareas);
    int32_t unidades = ModuloDeMapas::LeerUnidadesVexo();
    int32_t desplazamiento = ModuloDeMapas::LeerDesplazamientoDGN();
    const QString atributos = ModuloDeMapas::LeerBaseDatosAtributos(mapa);
    // A task file of an earlier run must not pass for this run's.
    vfs::remove_file(tareas.toStdString());
    const int32_t ret = SinCongelar("Control de codificación: " + mapa, [&] {
      return Dll::GR2Cod(atributos, mapa, tareas, tabla_, unidades, desplazamiento);
    });
    // A run that failed says why; its task file, empty or partial, is not
    // shown as if the map had been checked.
    if (ret != 0 || !vfs::exists(tareas.toStdString())) {
      QString texto = ret != 0 ? "El control de codificación de " + mapa + " no se ha hecho"
                               : "El control de codificación no creó el fichero de tareas " + tareas;
      texto += ": " + Dll::Resultado(ret, Dll::kEstadosGR2Cod);
      if (const QString problema = Module1::ProblemaDelDibujo(mapa); !problema.isEmpty()) {
        texto += "\nEl fichero VEXO " + mapa + " " + problema;
      }
      Dialogos::Mensaje(texto, Dialogos::Icono::Exclamacion);
      return;
    }
    // The items as a list in a report beside the task file, opened as the
    // other reports are.
    QStringList lineas{"Control de codificación de " + mapa, "Fichero de tareas " + tareas, QString()};
    if (!ListaDeTareas(tareas, lineas)) lineas << "No se pudo leer el fichero de tareas";
    const QString lista = mapa + ".COD.txt";
    Module1::RegistrarFicheroTemporal(lista);
    vfs::CrlfWriter informe;
    BucleDeMapas::Crear(informe, lista);
    for (const QString& linea : lineas) BucleDeMapas::Linea(informe, linea);
    BucleDeMapas::Cerrar(informe, lista);
    if (Module1::FormPrincipal) Module1::FormPrincipal->AbrirDocumento(lista);
  });
}
