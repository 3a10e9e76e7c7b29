/*
 * Works on the enclosure kinds of the model database, shown as rows of a grid. The commands run
 * over the selected rows, except cmdAtrDiredazivu_Click, which takes every row, and
 * cmdPartirRecintos_Click, which works on the whole drawing. Small code files named after the
 * kind's id are written beside the active drawing and handed to library calls; where polygons are
 * needed, ConstruirTopologia makes the topology file first and the next call reads it. The active
 * drawing path in Module1 is shared state, and cmdPartirRecintos_Click changes it for a while.
 */
#include "herramientas/frm_recintos.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <functional>
#include <set>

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
#include "vfs/codepage.h"
#include "vfs/text_writer.h"

namespace {

namespace R = Herramientas::Rejilla;

// Columns of the grid.
constexpr int kId = 1, kDescripcion = 2, kBorde = 3, kCentroide = 4, kRecinto = 5, kTabla = 6;

// A light view of one grid row that owns nothing and reads the cells anew at each call, so it is
// valid only while the grid keeps its rows in place.
struct Fila {
  const QTableWidget* rejilla;
  int fila;
  QString Texto(int columna) const { return R::Texto(rejilla, fila, columna); }
  // Going through a number drops padding, so a cell with "0012" gives 12, and Id() then yields
  // "12" for the file names.
  int32_t Numero(int columna) const { return Vb::CLng(Vb::Val(Texto(columna))); }
  QString Id() const { return QString::number(Numero(kId)); }
};

// Runs cuerpo for every selected row, from the first down.
void PorCadaSeleccionada(const QTableWidget* rejilla, const std::function<void(const Fila&)>& cuerpo) {
  for (int fila = 0; fila < rejilla->rowCount(); ++fila) {
    // A return inside cuerpo ends only its own row, which the commands use to skip a kind; an
    // exception leaves the loop and ends the whole run.
    if (RejillaDeSeleccion::Elegida(rejilla, fila)) cuerpo(Fila{rejilla, fila});
  }
}

// Worked out from the active drawing at each call, so the result changes if FicheroVexoActivo
// does. Callers append file names directly, relying on the path ending in a separator.
QString Carpeta() { return Module1::DirectorioDeFichero(Module1::FicheroVexoActivo); }

jet::Connection Modelo() { return UtilBD::AbrirBaseDatos(ModuloDeMapas::LeerBaseDatosModelo()); }

// "code description" of every record (code formatted as nDigitos asks).
void AnadirCodigos(QStringList& lineas, jet::Connection& modelo, const char* consulta, int64_t valor,
                   const QString& antes = {}, const QString& separador = " ") {
  const int32_t digitos = ModuloDeMapas::LeerNDigitos();
  jet::Recordset datos = UtilBD::Consultar(modelo, consulta, {jet::Value(valor)});
  for (; !datos.eof(); datos.move_next()) {
    // With the defaults a code formatted as 0012 and described as Muro gives "0012 Muro"; with
    // "ON=" and an empty separator it gives "ON=0012Muro".
    lineas << antes + ModuloDeModelo::CodigoDeCampo(datos.field(0), digitos) + separador +
                  UtilBD::TextoCampo(datos.field(1));
  }
}

// Looked up by border code and not by kind id, so kinds that share a border each get the centroids
// of all of them.
constexpr const char* kCentroidesDelBorde =
    "SELECT MSLINK,Descripcion FROM Catalogo,Recinto where Recinto.Centroide = Catalogo.MSLINK AND Recinto.Borde=?1";
constexpr const char* kLineasDelTipo =
    "SELECT Catalogo.MSLINK,Descripcion FROM Catalogo,[Lineas Recinto] WHERE [Lineas Recinto].MSLINK = "
    "[Catalogo].MSLINK AND [Lineas Recinto].[IDC_R]=?1";

// The code table of a kind: "L" & id (line form) or "B" & id (border form).
QString EscribirTablaDeCodigos(const Fila& f, bool lineas) {
  // Kind 12 gives L12.TAB in the line form and B12.TAB in the border form, so the two forms do not
  // overwrite each other.
  const QString ruta = Carpeta() + (lineas ? "L" : "B") + f.Id() + ".TAB";
  jet::Connection modelo = Modelo();
  QStringList texto;
  if (lineas) {
    AnadirCodigos(texto, modelo, kLineasDelTipo, f.Numero(kId));
  } else {
    AnadirCodigos(texto, modelo, "SELECT MSLINK,Descripcion FROM Catalogo where MSLINK=?1", f.Numero(kBorde));
  }
  // Both forms end with the centroids, after the lines or the border code.
  AnadirCodigos(texto, modelo, kCentroidesDelBorde, f.Numero(kBorde));
  Herramientas::EscribirFichero(ruta, texto);
  return ruta;
}

// The display filter of a kind, read by the digitising program (its code
// page).
QString EscribirFiltro(const Fila& f, bool lineas) {
  // The @ keeps the filter apart from the code table of the same kind: @L12.ON goes with L12.TAB.
  const QString ruta = Carpeta() + (lineas ? "@L" : "@B") + f.Id() + ".ON";
  jet::Connection modelo = Modelo();
  // Everything is switched off first, so that the ON= lines after it bring back just the codes of
  // this kind.
  QStringList texto{"OFF=*"};
  AnadirCodigos(texto, modelo,
                "SELECT MSLINK,Descripcion FROM Catalogo,Recinto where (Recinto.[ID Recinto]=?1 and Catalogo.Mslink "
                "=Recinto.Borde )  order by MSLINK",
                f.Numero(kId), "ON=", "");
  AnadirCodigos(texto, modelo,
                "Select MSLINK, Descripcion  from catalogo,recinto WHERE MSLINK = Centroide AND [ID Recinto] = ?1",
                f.Numero(kId), "ON=", "");
  // Only the line form adds the kind's lines; border and centroid are switched on in both.
  if (lineas) AnadirCodigos(texto, modelo, kLineasDelTipo, f.Numero(kId), "ON=", "");
  // Names that begin with NO or ERR are switched on for every kind, whatever its codes.
  texto << "ON=NO*" << "ON=ERR*" << "REGENERA";
  vfs::CrlfWriter fichero;
  BucleDeMapas::Crear(fichero, ruta);
  Module1::RegistrarFicheroTemporal(ruta);
  // The lines are converted here one by one, which is why this file is written directly and not
  // through Herramientas::EscribirFichero like the code tables.
  for (const QString& linea : texto) fichero.write_line(vfs::utf8_to_cp1252(linea.toStdString()));
  BucleDeMapas::Cerrar(fichero, ruta);
  return ruta;
}

// The kind table of the grouping and membership commands: border code and
// centroid code.
QString EscribirTablaDeTipo(const Fila& f) {
  // This is the same path as the border form of EscribirTablaDeCodigos but with other contents,
  // and the last writer wins. Commands therefore write the table just before the call that reads
  // it and must not count on an earlier one.
  const QString ruta = Carpeta() + "B" + f.Id() + ".TAB";
  Herramientas::EscribirFichero(ruta, {f.Texto(kBorde), f.Texto(kCentroide)});
  return ruta;
}

// Result and counters of one Nodalex2004 call. noarea and errcen travel both ways: they go in as
// switches and come back as counts, so they mean something only once the call has got as far as
// counting.
struct Topologia {
  int32_t resultado = 0, noarea = 0, nocen = 0, errcen = 0;
};

// Nodalex2004 on the active file with the switches given; registers the
// error drawing and the topology file.
Topologia ConstruirTopologia(const QString& topologia, const QString& lista, int32_t medioLado, int32_t noarea) {
  Topologia t;
  // The caller chooses this switch: cmdAgruparRecintosContiguos_Click passes 1, the other commands
  // 0.
  t.noarea = noarea;
  // Set to 1 on each call, so the value is a count of repeated centroids only after the library
  // has replaced it.
  t.errcen = 1;
  t.resultado = SinCongelar([&] {
    return Dll::Nodalex2004(Module1::FicheroVexoActivo, topologia, topologia, lista, medioLado, t.noarea, t.nocen,
                            t.errcen);
  });
  // Only the extension of the name given is changed: L12.TAB leads to L12.bin and L12.top, and a
  // name already ending in .TOP keeps its base in the same way.
  Module1::RegistrarFicheroTemporal(Herramientas::CambiaExtension(topologia, ".bin"));
  Module1::RegistrarFicheroTemporal(Herramientas::CambiaExtension(topologia, ".top"));
  return t;
}

// "Nodalex ret=" and the text of a failure 2 to 6.
void InformarNodalex(Herramientas::Informe& informe, const Topologia& t, bool cuentas) {
  informe.Linea("Nodalex ret=" + QString::number(t.resultado));
  // The counts are written only for a finished topology; after a failure the fields may still hold
  // the switches.
  if (t.resultado == 0 && cuentas) {
    informe.Linea("Poligonos sin area=" + Vb::NumeroPrint(t.noarea));
    informe.Linea("Diredazivu duplicados=" + Vb::NumeroPrint(t.errcen));
  }
  if (t.resultado >= 2 && t.resultado <= 6) informe.Linea(Dll::Palabras(t.resultado, Dll::kEstadosNodalex2004));
}

// True when the topology can be used: built (result 0) and without repeated
// centroids, which are reported.
bool TopologiaUtil(Herramientas::Informe& informe, const Topologia& t) {
  // Without lines the tool returns before counting: the switch is no count.
  if (t.resultado != 7 && t.errcen > 0) informe.Linea("!!!ERROR Diredazivu duplicados=" + QString::number(t.errcen));
  // With result 0 and errcen 0 the answer is true. With result 0 and errcen 2 the two duplicates
  // are reported and the answer is false; result 7 gives false without that line, even though
  // errcen may still be 1.
  return t.resultado == 0 && t.errcen == 0;
}

// Makes a button whose click runs accion through EjecutarComando, so a handler can stop itself by
// throwing ComandoDetenido. The function is copied into the connection, which makes it fine to
// pass a temporary lambda, and padre as context ends the connection when it is destroyed.
QPushButton* Boton(QWidget* padre, const QString& texto, const QString& nombre, const QString& ayuda,
                   const std::function<void()>& accion) {
  auto* boton = new QPushButton(texto, padre);
  boton->setObjectName(nombre);
  if (!ayuda.isEmpty()) boton->setToolTip(ayuda);
  QObject::connect(boton, &QPushButton::clicked, padre, [accion] { EjecutarComando(accion); });
  return boton;
}

}  // namespace

FrmRecintos::FrmRecintos(QWidget* parent) : QWidget(parent) {
  setObjectName("frmRecintos");
  setWindowTitle("Recintos");
  Module1::BotonesDelMarco(this, Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(this);

  auto* orden = new QHBoxLayout;
  for (int Index = 0; Index <= 6; ++Index) {
    // These buttons are made before the grid exists. That works because the lambda captures this
    // and reads msfRecintos_ at the click, not now. Button 1 sorts by column 1, the id, and button
    // 7 by the last column.
    orden->addWidget(Boton(this, QString::number(Index + 1), QString("cmd_%1").arg(Index), {},
                           [this, Index] { R::Ordenar(msfRecintos_, Index + 1); }));
  }
  layout->addLayout(orden);
  // There are eight widths for seven headings: the first belongs to the unnamed column 0, so the
  // headings start at column 1 and agree with kId to kTabla. Moving a heading means changing those
  // constants and the query in CargarRejilla.
  msfRecintos_ = R::Crear(this, {"IDC_R", "Descripción", "Borde", "Centroide", "Recinto", "Tab Geo", "Orden"},
                          {200, 800, 3000, 700, 700, 700, 700, 600});
  msfRecintos_->setObjectName("msfRecintos");
  msfRecintos_->setToolTip("Seleciona con click los recintos");
  layout->addWidget(msfRecintos_);

  auto* seleccion = new QHBoxLayout;
  seleccion->addWidget(new QLabel("Seleccionar elementos", this));
  seleccion->addWidget(Boton(this, "Todos", "cmdSel", "Seleccionar todos", [this] { cmdSel_Click(true); }));
  seleccion->addWidget(Boton(this, "Ninguno", "cmdNoSel", "Deseleccionar todos", [this] { cmdSel_Click(false); }));
  seleccion->addWidget(Boton(this, "Con centroide", "cmdCen", {}, [this] { cmdCen_Click(); }));
  seleccion->addWidget(Boton(this, "Imprimir", "cmdImprimir", {}, [this] { Imprimir(); }));
  layout->addLayout(seleccion);

  auto* marcos = new QHBoxLayout;
  auto* tablas = new QGroupBox("Generar tablas y arrobas", this);
  auto* tablasLayout = new QVBoxLayout(tablas);
  tablasLayout->addWidget(Boton(tablas, "Entidades geo", "CmdSegmaru_0",
                                "Tabla de las entidades geograficas que pueden formar un recinto y arroba para activar "
                                "sólo esos códigos",
                                [this] { CmdSegmaru_Click(0); }));
  // Read only by the "Entidades geo" command, where it decides whether the lines are also split at
  // the end of each kind's files.
  chkSegmaru_ = new QCheckBox("segmaru", tablas);
  chkSegmaru_->setObjectName("chkSegmaru");
  chkSegmaru_->setChecked(true);
  tablasLayout->addWidget(chkSegmaru_);
  tablasLayout->addWidget(Boton(tablas, "Bordes y centroide", "CmdSegmaru_1",
                                "Tabla de los códigos de borde de recinto y centroide", [this] { CmdSegmaru_Click(1); }));
  marcos->addWidget(tablas);

  auto* atributos = new QGroupBox("Poner atributos", this);
  auto* atributosLayout = new QVBoxLayout(atributos);
  atributosLayout->addWidget(Boton(atributos, "Código de borde", "CmdSegmaru_2",
                                   "(Quintara) Pone el código de borde de recinto a las líneas que forman recintos con "
                                   "los topológicos",
                                   [this] { CmdSegmaru_Click(2); }));
  atributosLayout->addWidget(Boton(atributos, "A diredazivu", "cmdAtrDiredazivu",
                                   "Pone a los diredazivu un atributo con la tabla geographics que le corresponde "
                                   "(excepto 199 y 599) El centroide debe ser númerico",
                                   [this] { cmdAtrDiredazivu_Click(); }));
  atributosLayout->addWidget(Boton(atributos, "Por pertenencia a recinto", "cmdAtributos",
                                   "Pone los mismos atributos que tiene el centroide a todas las entidades que esten "
                                   "dentro del recinto por ejemplo toponimos y ejes de vias",
                                   [this] { cmdAtributos_Click(); }));
  atributosLayout->addWidget(Boton(atributos, "BCN poner atributos a diredazivu", "cmdAtributosDiredazivuBCN",
                                   "Pone como atributo a los diredazivu de volumen las alturas.",
                                   [] { Dialogos::Mensaje("En construcción"); }));
  marcos->addWidget(atributos);

  auto* partir = new QGroupBox(this);
  auto* partirLayout = new QVBoxLayout(partir);
  partirLayout->addWidget(
      Boton(partir, "Partir recintos", "cmdPartirRecintos", {}, [this] { cmdPartirRecintos_Click(); }));
  partirLayout->addWidget(Boton(partir, "Agrupar recintos contiguos", "cmdAgruparRecintosContiguos", {},
                                [this] { cmdAgruparRecintosContiguos_Click(); }));
  marcos->addWidget(partir);

  auto* poner = new QGroupBox("Poner diredazivu", this);
  auto* ponerLayout = new QVBoxLayout(poner);
  ponerLayout->addWidget(Boton(poner, "Diredazivu", "cmdDiredazivu",
                               "Pone centroide a entidades cerradas con el código de borde. El centroide tiene los "
                               "mismos atributos que su borde. Sirve para pasar de geometría duplicada a "
                               "multicodificación",
                               [this] { cmdDiredazivu_Click(); }));
  marcos->addWidget(poner);
  layout->addLayout(marcos);

  resize(Vb::TwipsAPixeles(11475), Vb::TwipsAPixeles(8340));
  move(Vb::TwipsAPixeles(1000), Vb::TwipsAPixeles(1000));
  // Comes last because it fills the grid created above.
  EjecutarComando([this] { CargarRejilla(); });
}

void FrmRecintos::Imprimir() { UtilBD::ImprimirRejilla(windowTitle(), msfRecintos_); }

void FrmRecintos::CargarRejilla() {
  jet::Connection modelo = Modelo();
  // The fields come in the order of the grid headings. The join leaves out kinds whose centroid is
  // null or not in the catalogue, so no command can reach them from this window.
  jet::Recordset datos = UtilBD::Consultar(
      modelo,
      "Select [ID Recinto],[Descripcion Recinto],Borde,Centroide,Recinto,[TABLA GEOGRAPHICS],Orden FROM "
      "Recinto,Catalogo WHERE Recinto.Centroide=Catalogo.MSLINK order by orden");
  R::Llenar(msfRecintos_, datos, ModuloDeMapas::LeerNDigitos());
}

void FrmRecintos::cmdSel_Click(bool seleccionar) {
  RejillaDeSeleccion::MarcarTodas(msfRecintos_, seleccionar);
}

void FrmRecintos::cmdCen_Click() {
  std::set<int64_t> presentes;
  // The drawing is scanned once for all its codes, and each row then needs only a lookup in the
  // set.
  ModuloDeModelo::CodigosDelDibujo(Module1::FicheroVexoActivo, presentes);
  for (int fila = 0; fila < msfRecintos_->rowCount(); ++fila) {
    const int64_t centroide = static_cast<int64_t>(Vb::Val(R::Texto(msfRecintos_, fila, kCentroide)));
    // The sign of the centroid is ignored, so a cell with -120 is found through 120. Every row is
    // marked or unmarked, so the earlier selection is replaced and not extended.
    RejillaDeSeleccion::Marcar(msfRecintos_, fila, presentes.count(std::llabs(centroide)) > 0);
  }
}

// Index 0 writes the tables and filters in the line form and 1 in the border form; 2 writes no
// filter and puts the border code on the lines that form enclosures, in two steps: a topology from
// the line table, then Quintara reading it.
void FrmRecintos::CmdSegmaru_Click(int Index) {
  if (Index == 2) {
    // Border codes to the lines that form enclosures.
    Herramientas::Informe informe("Quintara.txt");
    Ocupado ocupado{QString()};
    const int32_t digitos = ModuloDeMapas::LeerNDigitos();
    PorCadaSeleccionada(msfRecintos_, [&](const Fila& f) {
      const QString tabla = EscribirTablaDeCodigos(f, true);
      Module1::MostrarEstado("Nodalex  " + f.Texto(kId) + ": " + Module1::FicheroVexoActivo);
      informe.Linea("Recinto " + f.Texto(kId) + f.Texto(kDescripcion));
      // The line table serves as both the list of codes and the base name of the topology, so the
      // .top file that Quintara reads below has the table's name.
      const Topologia t = ConstruirTopologia(tabla, tabla, 1, 0);
      InformarNodalex(informe, t, false);
      // Quintara runs only on a usable topology; otherwise this kind is left with its report lines
      // and the next one follows.
      if (!TopologiaUtil(informe, t)) return;
      const int64_t borde = f.Numero(kBorde);
      // With other than six digits the code is padded to four places and the sign put in front
      // afterwards: 12 gives 0012 and -12 gives -0012, where padding the signed number would give
      // 0-12. A longer code such as 12345 is not cut.
      const QString codigo = digitos == 6 ? ModuloDeModelo::FormaCodigo(borde, 6)
                                          : QString::number(std::llabs(borde)).rightJustified(4, '0').prepend(
                                                borde < 0 ? "-" : "");
      Module1::MostrarEstado("Quintara  " + f.Texto(kId) + ": " + Module1::FicheroVexoActivo);
      // Mode 0 is the one for border codes; cmdAtributos_Click calls the same function with mode
      // 2.
      int32_t modo = 0;
      const int32_t ret = SinCongelar([&] {
        return Dll::Quintara(modo, Module1::FicheroVexoActivo, Herramientas::CambiaExtension(tabla, ".top"), codigo,
                             codigo);
      });
      informe.Linea("QUINTARA ret=" + QString::number(ret));
      // PalabrasDe gives null for a result without a text, and then the number alone stays in the
      // report.
      if (const char* texto = Dll::PalabrasDe(ret, Dll::kEstadosQuintara)) informe.Linea(texto);
    });
    Module1::MostrarEstado("");
    informe.Mostrar();
    return;
  }
  Ocupado ocupado{QString()};
  const bool lineas = Index == 0;
  PorCadaSeleccionada(msfRecintos_, [&](const Fila& f) {
    Herramientas::MostrarDocumento(EscribirFiltro(f, lineas));
    const QString tabla = EscribirTablaDeCodigos(f, lineas);
    // The table must already be on disk, since the library receives its path. The border form
    // never gets here, whatever the check box says.
    if (lineas && chkSegmaru_->isChecked()) {
      int32_t modo = -1;
      SinCongelar("Ejecutando SegMaru: " + Module1::FicheroVexoActivo,
                  [&] { return Dll::TRAMIFICAR(Module1::FicheroVexoActivo, tabla, modo); });
    }
    Herramientas::MostrarDocumento(tabla);
  });
}

void FrmRecintos::cmdDiredazivu_Click() {
  // The size follows the drawing's units: with 100 units it is 500, with 1000 it is 5000. It is
  // read once, as it is the same for all kinds.
  const int32_t tamano = 5 * ModuloDeMapas::LeerUnidadesVexo();
  PorCadaSeleccionada(msfRecintos_, [&](const Fila& f) {
    // A row that fails is left and the others go on; a library that cannot
    // be bound stops the command with its message.
    try {
      const QString mapa = Module1::FicheroVexoActivo;
      const int32_t borde = f.Numero(kBorde);
      const QString centroide = f.Texto(kCentroide);
      const int32_t tabla = f.Numero(kTabla);
      SinCongelar("Poniendo centroides " + centroide + ": " + mapa,
                  [&] { return Dll::PonerDiredazivu(mapa, borde, centroide, tamano, tabla); });
    } catch (const ComandoDetenido&) {
      // Both kinds of failure arrive as the same exception, so this test tells them apart. The
      // bare throw passes on the original exception with its message.
      if (!Dll::EstaEnlazada("PonerDiredazivu")) throw;
    }
  });
}

// Writes one table with the pairs of centroid code and table number and makes a single library
// call for the whole drawing, whatever rows are selected.
void FrmRecintos::cmdAtrDiredazivu_Click() {
  const QString tabla = Carpeta() + "Diredazivu.TAB";
  QStringList lineas;
  for (int fila = 0; fila < msfRecintos_->rowCount(); ++fila) {
    const Fila f{msfRecintos_, fila};
    // Kinds without a positive table number have nothing to attach and get no line. No separator
    // is added between the two numbers, so they stay apart only through the blanks NumeroPrint
    // gives them.
    if (f.Numero(kTabla) > 0) lineas << Vb::NumeroPrint(f.Numero(kCentroide)) + Vb::NumeroPrint(f.Numero(kTabla));
  }
  Herramientas::EscribirFichero(tabla, lineas);
  SinCongelar([&] { return Dll::PonerAtributosADiredazivu(Module1::FicheroVexoActivo, tabla); });
  Dialogos::Mensaje("Trabajo terminado");
}

// Builds a topology for each selected kind and then runs Quintara once for every other code that
// shares the kind's table, so that those entities take the attributes of the enclosure they lie
// in.
void FrmRecintos::cmdAtributos_Click() {
  Herramientas::Informe informe("Atributos.txt");
  const int32_t digitos = ModuloDeMapas::LeerNDigitos();
  const QString activo = Module1::FicheroVexoActivo;
  PorCadaSeleccionada(msfRecintos_, [&](const Fila& f) {
    const int16_t numero = Vb::CInt(Vb::Val(f.Texto(kTabla)));
    // Returns before any file is written, so kinds without a table and tables 199 and 599 do not
    // even appear in the report.
    if (numero <= 0 || numero == 199 || numero == 599) return;
    const QString tipo = EscribirTablaDeTipo(f);
    const QString topologia = Carpeta() + "B" + f.Id() + ".TOP";
    Module1::MostrarEstado("Nodalex  " + f.Texto(kId) + ": " + Module1::FicheroVexoActivo);
    informe.Linea("Recinto " + f.Texto(kId) + f.Texto(kDescripcion));
    const Topologia t = ConstruirTopologia(topologia, tipo, 10, 0);
    InformarNodalex(informe, t, true);
    // Stricter than the border command: nocen must be 0 as well, since the attributes are taken
    // from the centroids.
    if (!TopologiaUtil(informe, t) || t.nocen != 0) {
      informe.Linea("Error: No se pueden poner atributos porque Nodalex detecto errores");
      return;
    }
    jet::Connection modelo = Modelo();
    // The kind's own centroid and enclosure codes are left out, as they are not the entities that
    // receive attributes.
    jet::Recordset codigos = UtilBD::Consultar(
        modelo, "Select MSLINK from Catalogo where [Tabla Geographics]=?1 and MSLINK <> ?2 and MSLINK <> ?3",
        {jet::Value(int64_t{numero}), jet::Value(int64_t{f.Numero(kCentroide)}),
         jet::Value(int64_t{f.Numero(kRecinto)})});
    for (; !codigos.eof(); codigos.move_next()) {
      const QString codigo = ModuloDeModelo::CodigoDeCampo(codigos.field(0), digitos);
      Module1::MostrarEstado("Quintara 2  " + codigo + ": " + activo);
      informe.Linea("Quintara 2  " + codigo);
      int32_t modo = 2;
      // Each code gets its own call on the same topology. A failure is shown in a message, and the
      // loop goes on with the next code.
      const int32_t ret = SinCongelar([&] { return Dll::Quintara(modo, activo, topologia, codigo, codigo); });
      if (ret == 2) Dialogos::Mensaje("No se pudo abrir el fichero VEXO " + activo);
      if (ret == 3) Dialogos::Mensaje("No se pudo abrir el fichero topologico " + topologia);
      if (ret == 4) Dialogos::Mensaje("Error al leer el fichero topologico " + topologia);
    }
  });
  informe.Mostrar();
  Module1::MostrarEstado("");
  Dialogos::Mensaje("Trabajo terminado");
}

// Splits enclosures along lines of a given code. The order is fixed: back up the drawing, split
// the lines at their crossings, describe the enclosures of the backup in Tren1 and put border
// codes, then describe those of the active drawing in Tren2 and duplicate the centroids.
void FrmRecintos::cmdPartirRecintos_Click() {
  const int32_t corte =
      Vb::CLng(Vb::Val(Dialogos::Entrada("Código de la línea de corte", "Partir recintos", "0")));
  // Zero is the default answer and ends the command before anything is touched.
  if (corte == 0) return;
  // A copy and not a reference, because escribirTren overwrites the shared path and restores it
  // from here.
  const QString activo = Module1::FicheroVexoActivo;
  const QString dir = Carpeta();
  QDir().mkpath(dir + "Old");
  const QString copia = dir + "Old/Original.bin";
  // Without its backup the drawing is not split.
  if (SinCongelar([&] { return Dll::CopiarFichero(activo, copia); }) != 1) {
    // CopiarFichero reports success with 1, unlike the library calls here whose success is 0.
    throw ComandoDetenido("No se pudo hacer la copia de seguridad " + copia + "; los recintos no se han partido");
  }
  Module1::RegistrarFicheroTemporal(copia);

  const QString segmaru = dir + "segmaru.txt";
  ModuloDeModelo::CargarCodigosCatalogo();
  std::vector<int32_t> codigos{0, corte};
  // The first element of ListaCodigos is a filler, so it is skipped and a new 0 takes its place:
  // {0, 10, 20} with cut code 99 becomes {0, 99, 10, 20}. The list must have been loaded by the
  // call above, since begin() + 1 needs at least one element.
  codigos.insert(codigos.end(), ModuloDeModelo::ListaCodigos.begin() + 1, ModuloDeModelo::ListaCodigos.end());
  ModuloDeModelo::EscribirListaNumerica(segmaru, codigos);
  int32_t modo = -2;
  SinCongelar("Ejecutando SegMaru: " + activo, [&] { return Dll::TRAMIFICAR(activo, segmaru, modo); });

  Herramientas::Informe informe("PartirRecintos.txt");
  const QString tren1 = dir + "Tren1";
  const QString tren2 = dir + "Tren2";
  Module1::RegistrarFicheroTemporal(tren1);
  Module1::RegistrarFicheroTemporal(tren2);
  // TopologiaDeRecintos takes no drawing path and works on the active one, so the shared path is
  // switched for that call.
  auto escribirTren = [&](const QString& ruta, const QStringList& cabecera, const QString& dibujo) {
    vfs::CrlfWriter tren;
    BucleDeMapas::Crear(tren, ruta);
    for (const QString& linea : cabecera) tren.write_line(linea.toStdString());
    // The enclosure lines of the drawing given, which is active for the call.
    Module1::FicheroVexoActivo = dibujo;
    try {
      ModuloDeModelo::TopologiaDeRecintos(-1, informe.Escritor(), tren);
    } catch (...) {
      // The path must be restored on this way out too; otherwise the rest of the program would go
      // on working on the backup. The exception then continues unchanged.
      Module1::FicheroVexoActivo = activo;
      throw;
    }
    Module1::FicheroVexoActivo = activo;
    BucleDeMapas::Cerrar(tren, ruta);
  };
  const QString asteriscos(18, '*');
  // The library call is passed as an argument, so it has finished before the first line of
  // asterisks is written.
  auto resultado = [&](const QString& texto, int32_t ret) {
    informe.Linea(asteriscos);
    informe.Linea(asteriscos);
    informe.Linea(texto + QString::number(ret));
    informe.Linea(asteriscos);
    informe.Linea(asteriscos);
  };
  // The enclosures come from the backup, that is, from the drawing as it was before SegMaru split
  // its lines. The header names the active drawing, the backup and the cut code, in that order.
  escribirTren(tren1,
               {ModuloDeModelo::Entrecomillada(activo), ModuloDeModelo::Entrecomillada(copia), Vb::NumeroPrint(corte)},
               copia);
  resultado("Partir Poligonos Poner Codigo De Borde: ret=",
            SinCongelar([&] { return Dll::PartirPoligonosPonerCodigoDeBorde(tren1); }));
  // Written only after the first step, so that it describes the active drawing as that step left
  // it. The next call then gets both the earlier and the later enclosures.
  escribirTren(tren2, {ModuloDeModelo::Entrecomillada(activo)}, activo);
  resultado("Partir Poligonos Duplicar Diredazivu: ret=",
            SinCongelar([&] { return Dll::PartirPoligonosDuplicarDiredazivu(tren1, tren2); }));
  informe.Mostrar();
  Module1::MostrarEstado("");
}

void FrmRecintos::cmdAgruparRecintosContiguos_Click() {
  // Asked once and used for every selected kind. Unlike the cut code, a 0 here does not cancel: it
  // is passed on to the library.
  const int32_t islas = Vb::CLng(Vb::Val(Dialogos::Entrada("Código de resolver islas", "Agrupar recintos", "0")));
  Herramientas::Informe informe("Agrupar.txt");
  PorCadaSeleccionada(msfRecintos_, [&](const Fila& f) {
    const QString tipo = EscribirTablaDeTipo(f);
    Module1::RegistrarFicheroTemporal(tipo);
    const QString topologia = Carpeta() + "B" + f.Id() + ".TOP";
    Module1::MostrarEstado("Nodalex  " + f.Texto(kId) + ": " + Module1::FicheroVexoActivo);
    informe.Linea("Recinto " + f.Texto(kId) + f.Texto(kDescripcion));
    // The list and the topology share the base name, B12.TAB and B12.TOP for kind 12. This is the
    // one command that turns the noarea switch on.
    const Topologia t = ConstruirTopologia(topologia, tipo, 10, 1);
    InformarNodalex(informe, t, true);
    const int32_t borde = f.Numero(kBorde);
    const int32_t centroide = f.Numero(kCentroide);
    Module1::MostrarEstado("Agrupando recintos " + f.Texto(kId) + ": " + Module1::FicheroVexoActivo);
    const int32_t ret = SinCongelar(
        [&] { return Dll::AgruparPoligonos(Module1::FicheroVexoActivo, topologia, borde, centroide, islas); });
    informe.Linea("Agrupar poligonos terminó con ret=" + QString::number(ret));
  });
  informe.Mostrar();
  Module1::MostrarEstado("");
  Dialogos::Mensaje("Trabajo terminado");
}
